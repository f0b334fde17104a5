#include "base/ui/prompt.h"
#include "booking/ui/manualbookingwindow.h"
#include "common/testdb.h"
#include "registers/ui/priceimportwindow.h"
#include "base/ui/carselectpage.h"
#include "base/ui/radiogroup.h"
#include "base/ui/registerwindow.h"
#include "registers/ui/destinationswindow.h"
#include "shell/ui/mainwindow.h"
#include "shell/ui/windows.h"

#include <QDialog>
#include <QDir>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <functional>
#include <memory>

using namespace zirp;

namespace {

// The smallest laptop screen in use, less a title bar and a task bar.
constexpr int kScreenWidth = 1366;
constexpr int kUsableHeight = 768 - 30 - 40;

class WindowSizeTest : public test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        test::addFuelPrice(1, QStringLiteral("95-ös ólommentes"), QStringLiteral("2005-03-01"),
                           QStringLiteral("2099-12-31"), 450);
        test::addCar(QStringLiteral("ABC123"));
        test::addCar(QStringLiteral("XYZ987"));
        for (int i = 0; i < 40; ++i)
            test::addPartner(QStringLiteral("ABC123"), QStringLiteral("Partner %1 Kft.").arg(i), 2 + i % 10, 10 + i);
    }

    // Checks the window as it is now; with ZIRP_WINDOW_SHOTS set, also keeps a picture of it there.
    void check(QWidget *w, const QString &state)
    {
        QCoreApplication::processEvents();
        const QSize size = w->frameGeometry().size().expandedTo(w->size());
        EXPECT_LE(size.width(), kScreenWidth) << state.toStdString();
        EXPECT_LE(size.height(), kUsableHeight) << state.toStdString();
        const QString dir = qEnvironmentVariable("ZIRP_WINDOW_SHOTS");
        if (!dir.isEmpty()) {
            QDir().mkpath(dir);
            w->grab().save(dir + u'/' + state + QStringLiteral(".png"));
        }
    }
};

} // namespace

TEST_F(WindowSizeTest, EveryWindowFitsTheSmallestScreenInEveryState)
{
    for (const CommandWindow &c : commandWindows()) {
        std::unique_ptr<QDialog> w(c.create(nullptr, nullptr));
        if (!w)
            continue;
        w->show();
        check(w.get(), c.itemName);
        if (auto *kezi = qobject_cast<ManualBookingWindow *>(w.get())) {
            kezi->carList->setCurrentRow(0);
            kezi->periodList->setCurrentItem(kezi->periodList->findItems(QStringLiteral("Új időszak"), Qt::MatchExactly).value(0));
            kezi->nextButton->click();
            check(w.get(), c.itemName + QStringLiteral("-month"));
            kezi->newButton->click();
            check(w.get(), c.itemName + QStringLiteral("-new"));
            kezi->roundTripTab->click();
            check(w.get(), c.itemName + QStringLiteral("-roundtrip"));
        } else if (auto *partner = qobject_cast<DestinationsWindow *>(w.get())) {
            QListWidget *cars = partner->carPage()->plateList;
            cars->setCurrentItem(cars->findItems(QStringLiteral("ABC123"), Qt::MatchExactly).value(0));
            partner->copyAction->trigger();
            check(w.get(), c.itemName + QStringLiteral("-copy"));
            for (int choice : {0, 1}) {
                std::unique_ptr<DestinationsWindow> p(new DestinationsWindow);
                p->show();
                QListWidget *list = p->carPage()->plateList;
                list->setCurrentItem(list->findItems(QStringLiteral("ABC123"), Qt::MatchExactly).value(0));
                p->carPage()->nextButton->click();
                check(p.get(), c.itemName + QStringLiteral("-choice"));
                p->actionChoice->setItemIndex(choice);
                p->nextButton->click();
                if (choice == 0) {
                    check(p.get(), c.itemName + QStringLiteral("-register"));
                    p->onNewClicked();
                    check(p.get(), c.itemName + QStringLiteral("-new"));
                } else {
                    check(p.get(), c.itemName + QStringLiteral("-generator"));
                }
            }
        } else if (auto *reg = qobject_cast<RegisterWindow *>(w.get())) {
            reg->onNewClicked();
            check(w.get(), c.itemName + QStringLiteral("-new"));
        }
        prompt::clearShown();
    }
    // The price reader of "Üzemanyagok" with a year's preview.
    PriceImportWindow reader;
    reader.show();
    reader.showTable(fuelprices::readPriceTableFile(QStringLiteral(ZIRP_SOURCE_DIR "/tests/registers/pricetables/nav-2024.txt")));
    check(&reader, QStringLiteral("Tbezin_beolvasas"));
}

TEST_F(WindowSizeTest, MainWindowFitsTheSmallestScreen)
{
    MainWindow w;
    ASSERT_TRUE(w.startInFolder(database->dir(), {"zirpenda"}, false));
    w.show();
    check(&w, QStringLiteral("mainform"));
}
