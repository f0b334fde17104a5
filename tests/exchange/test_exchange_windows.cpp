// The export and import windows driven as a user does, and the main window's hand-over.
#include "exchangefixture.h"

#include "base/appstate.h"
#include "base/codepage.h"
#include "base/ui/prompt.h"
#include "base/ui/radiogroup.h"
#include "exchange/package.h"
#include "exchange/ui/exportwindow.h"
#include "exchange/ui/importwindow.h"
#include "shell/ui/mainwindow.h"
#include "shell/ui/menuitems.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

using namespace zirp;
using namespace zirp::exchange;
using namespace zirp::test;

namespace {

// Each test starts from a fresh DbTest database holding the exchange fixture. The helpers drive
// widgets with real mouse and key events, so selection goes through the widgets' own handlers.
class ExchangeWindows : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // The fixture must come after DbTest::SetUp, because that is where the database it writes
        // to is made.
        fillExchangeFixture();
    }
    void pickPlate(ExportWindow &w, const QString &plate)
    {
        // Exactly one item must match; an ASSERT in a void helper only returns from the helper, so
        // the test itself continues.
        const QList<QListWidgetItem *> items = w.carList->findItems(plate, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1);
        // The click lands at the item's centre on the viewport, the widget that receives the
        // list's mouse events.
        const QRect r = w.carList->visualItemRect(items.first());
        QTest::mouseClick(w.carList->viewport(), Qt::LeftButton, {}, r.center());
    }
    void pick(RadioGroup *group, const QString &item)
    {
        // An unknown item gives -1 from indexOf, which the ASSERT_GE below catches and reports
        // with the item text.
        const int i = int(group->items().indexOf(item));
        ASSERT_GE(i, 0) << item.toStdString();
        // Items made after the window was shown are laid out by the event loop, as on screen.
        QCoreApplication::processEvents();
        ASSERT_TRUE(group->button(i)->isVisible());
        // The space bar, as a user picks an item from the keyboard (two quick mouse clicks
        // would be taken for a double click).
        group->button(i)->setFocus();
        QTest::keyClick(group->button(i), Qt::Key_Space);
        // Reading itemIndex back proves the key press selected the button, not just focused it.
        ASSERT_EQ(group->itemIndex(), i);
    }
    QByteArray readFile(const QString &path)
    {
        QFile f(path);
        // A file that cannot be opened reads as empty bytes, so a missing export makes startsWith
        // checks fail instead of throwing.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

TEST_F(ExchangeWindows, ExportWalksTheThreeStepsAndWritesTheChosenFile)
{
    ExportWindow w;
    w.show();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Adatok exportálása"));
    // The list shows both fixture cars, kCar and kOther.
    EXPECT_EQ(w.carList->count(), 2);
    EXPECT_FALSE(w.exportButton->isEnabled());

    pickPlate(w, kCar);
    EXPECT_EQ(w.ownerLabel->text(), QStringLiteral("O'Neil Ödön (Opel Astra)"));
    // Six export kinds are offered for this car; the format list only fills once a kind is picked.
    EXPECT_EQ(w.kindChoice->items().size(), 6);
    pick(w.kindChoice, QStringLiteral("A gépjármű szervizeléseinek adatait"));
    EXPECT_EQ(w.formatChoice->items(), (QStringList{"CSV", "HTML", "XLSX", "XML"}));
    EXPECT_FALSE(w.exportButton->isEnabled());
    pick(w.formatChoice, QStringLiteral("CSV"));
    ASSERT_TRUE(w.exportButton->isEnabled());

    // Cancelling the save dialog writes nothing and keeps the choices.
    QTest::mouseClick(w.exportButton, Qt::LeftButton);
    ASSERT_EQ(prompt::shown().size(), 1);
    EXPECT_EQ(prompt::shown().first().kind, prompt::Kind::SaveFile);
    // CSV is index 0 in the format list, so the cancelled dialog kept the chosen format.
    EXPECT_EQ(w.formatChoice->itemIndex(), 0);

    const QString csv = database->dir() + QStringLiteral("/szerviz.csv");
    // The queued name answers the next save dialog; without it, the dialog counts as cancelled.
    prompt::queueFileName(csv);
    QTest::mouseClick(w.exportButton, Qt::LeftButton);
    // The expected header is converted to Windows-1250 because the test compares raw file bytes.
    EXPECT_TRUE(readFile(csv).startsWith(codepage::toWindows1250(QStringLiteral("Dátum;Km_óra_állás;Elvégzett_Munka;"))));
    EXPECT_TRUE(w.isVisible());  // the window stays for the next export
    ASSERT_EQ(prompt::shown().size(), 3);  // two save dialogs, then the message
    EXPECT_EQ(prompt::shown().last().kind, prompt::Kind::Information);
    EXPECT_TRUE(prompt::shown().last().text.startsWith(QStringLiteral("Exportálás befejezve")));
    EXPECT_TRUE(prompt::shown().last().text.contains(QDir::toNativeSeparators(csv)));

    // A trip CSV cannot hold the Greek partner: the user is told which row, and no file is left.
    pick(w.kindChoice, QStringLiteral("A gépjármű utazásainak adatait"));
    pick(w.formatChoice, QStringLiteral("CSV"));
    const QString trips = database->dir() + QStringLiteral("/utak.csv");
    prompt::queueFileName(trips);
    QTest::mouseClick(w.exportButton, Qt::LeftButton);
    EXPECT_EQ(prompt::shown().last().kind, prompt::Kind::Error);
    // Row 2 is the fixture's second kCar trip, the first one using the Greek partner p2.
    EXPECT_TRUE(prompt::shown().last().text.contains(QStringLiteral("2. sor"))) << prompt::shown().last().text.toStdString();
    EXPECT_FALSE(QFile::exists(trips));
    EXPECT_TRUE(w.isVisible());

    pick(w.kindChoice, QStringLiteral("Minden adat másik Z.I.R.P. számára"));
    // For the all-data kind, IZD is the only format offered.
    EXPECT_EQ(w.formatChoice->items(), QStringList{QStringLiteral("IZD")});
    pick(w.formatChoice, QStringLiteral("IZD"));
    const QString izd = database->dir() + QStringLiteral("/auto.izd");
    prompt::queueFileName(izd);
    QTest::mouseClick(w.exportButton, Qt::LeftButton);
    EXPECT_TRUE(prompt::shown().last().text.startsWith(QStringLiteral("Exportálás befejezve")));
    EXPECT_TRUE(prompt::shown().last().text.contains(QDir::toNativeSeparators(izd)));
    EXPECT_EQ(packageInfoLines(readFile(izd)).value(1), QStringLiteral("Rendszám: ABC123"));
}

TEST_F(ExchangeWindows, ImportShowsThePackageAndReplacesTheCarsRows)
{
    const QString izd = database->dir() + QStringLiteral("/auto.izd");
    QString err;
    // The package is written before the extra szerviz row is added, so it carries only the
    // fixture's one szerviz row.
    ASSERT_TRUE(writePackage(kCar, izd, &err)) << err.toStdString();
    // The id is left out so that the comparison holds whatever id the reimported car row gets.
    const auto carBefore = tableRows(QStringLiteral("SELECT rsz, tipus, ccm, uzemanyagtipus, norma, embernev, "
                                                    "embervaros, embercim, forgalmi, forgalmierv, zoldk, zoldkerv "
                                                    "FROM auto WHERE rsz = ?"),
                                     {kCar});
    execOrFail(QStringLiteral("INSERT INTO szerviz (rsz, datum, munka) VALUES (?,?,?)"),
               {kCar, QStringLiteral("2025-01-01"), QStringLiteral("később felvett")});

    ImportWindow w(izd);
    w.show();
    const QStringList memo = w.detailsView->toPlainText().split(u'\n');
    ASSERT_EQ(memo.size(), 10);
    EXPECT_TRUE(memo[0].startsWith(QStringLiteral("Exportálás dátuma: ")));
    EXPECT_EQ(memo[1], QStringLiteral("Rendszám: ABC123"));
    // The warning count of 1 comes from the fixture's single figyelmeztetes row.
    EXPECT_EQ(memo[7], QStringLiteral("Figyelmeztetések: 1"));
    EXPECT_EQ(memo[9], QString());

    QTest::mouseClick(w.importButton, Qt::LeftButton);
    EXPECT_FALSE(w.importButton->isEnabled());
    // A successful import shows no dialog; its result is reported in the memo's last line.
    EXPECT_TRUE(prompt::shown().isEmpty());
    EXPECT_EQ(w.detailsView->toPlainText().split(u'\n').last(), QStringLiteral("Feldolgozott sorok száma: 21/21"));
    // The count is back to 1: the row added after the package was written has been replaced by the
    // package's rows.
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT COUNT(*) FROM szerviz WHERE rsz = ?"), {kCar}), 1);
    const QString car = QStringLiteral("SELECT rsz, tipus, ccm, uzemanyagtipus, norma, embernev, embervaros, embercim, "
                                       "forgalmi, forgalmierv, zoldk, zoldkerv FROM auto WHERE rsz = ?");
    // The car record itself comes back with every compared column unchanged.
    EXPECT_EQ(tableRows(car, {kCar}), carBefore);
}

TEST_F(ExchangeWindows, ABrokenPackageIsRefusedWithItsLineAndNothingChanges)
{
    const QString izd = database->dir() + QStringLiteral("/broken.izd");
    QByteArray bytes;
    QString err;
    ASSERT_TRUE(packageBytes(kCar, QDateTime::currentDateTime(), &bytes, &err));
    QFile f(izd);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Cutting 30 bytes off the end breaks the last line, so only the full parse detects the
    // damage.
    f.write(bytes.left(bytes.size() - 30));
    f.close();
    const auto before = snapshot();

    ImportWindow w(izd);
    w.show();
    QTest::mouseClick(w.importButton, Qt::LeftButton);
    ASSERT_EQ(prompt::shown().size(), 1);
    EXPECT_EQ(prompt::shown().first().kind, prompt::Kind::Error);
    // The message must say the database was left as it was, and the snapshot below checks that
    // this is true.
    EXPECT_TRUE(prompt::shown().first().text.contains(QStringLiteral("adatbázis nem változott")));
    EXPECT_EQ(snapshot(), before);

    // A path with no file shows an empty memo, and pressing import gives a second error dialog.
    ImportWindow missing(database->dir() + QStringLiteral("/nincs.izd"));
    missing.show();
    EXPECT_TRUE(missing.detailsView->toPlainText().isEmpty());
    QTest::mouseClick(missing.importButton, Qt::LeftButton);
    EXPECT_EQ(prompt::shown().size(), 2);
    EXPECT_EQ(snapshot(), before);
}

TEST_F(ExchangeWindows, AnExportFromTheMainWindowLeavesTheWindowOpenUntilItIsClosed)
{
    MainWindow main;
    ASSERT_TRUE(main.startInFolder(database->dir(), {"zirpenda"}, false));
    main.refreshMainWindow();
    const QString csv = database->dir() + QStringLiteral("/szerviz.csv");
    bool exported = false;
    bool openAfterExport = false;
    // runCommand keeps its own event loop running while the window is open, so the steps are
    // queued on a zero timer that fires inside that loop. If no ExportWindow child exists, the
    // lambda returns and exported stays false.
    QTimer::singleShot(0, &main, [&] {
        auto *w = main.findChild<ExportWindow *>();
        if (!w)
            return;
        pickPlate(*w, kCar);
        pick(w->kindChoice, QStringLiteral("A gépjármű szervizeléseinek adatait"));
        pick(w->formatChoice, QStringLiteral("CSV"));
        prompt::queueFileName(csv);
        QTest::mouseClick(w->exportButton, Qt::LeftButton);
        // The check runs right after the click, before any later events are processed.
        exported = QFile::exists(csv);
        // Still running when the events after the export come: the main window has not
        // taken over yet.
        QTimer::singleShot(0, w, [&openAfterExport, w] {
            openAfterExport = w->isVisible();
            QTest::mouseClick(w->closeButton, Qt::LeftButton);
        });
    });
    main.runCommand(QString(menu::Export));
    EXPECT_TRUE(exported);
    EXPECT_TRUE(openAfterExport);
    ASSERT_FALSE(prompt::shown().isEmpty());
    // Other dialogs may come first, so any dialog that names the exported path is accepted.
    EXPECT_TRUE(std::any_of(prompt::shown().begin(), prompt::shown().end(), [&](const prompt::Shown &s) {
        return s.text.contains(QDir::toNativeSeparators(csv));
    }));
}

TEST_F(ExchangeWindows, MainWindowOpensBothCommandsWithTheirWindows)
{
    const QString izd = database->dir() + QStringLiteral("/auto.izd");
    QString err;
    ASSERT_TRUE(writePackage(kCar, izd, &err));
    // The trips are deleted after the package is written, so the count of 5 below can only come
    // from the import restoring the fixture's five kCar trips.
    execOrFail(QStringLiteral("DELETE FROM utazas WHERE rendszam = ?"), {kCar});

    MainWindow main;
    ASSERT_TRUE(main.startInFolder(database->dir(), {"zirpenda"}, false));
    main.refreshMainWindow();
    bool exportSeen = false;
    QTimer::singleShot(0, &main, [&] {
        auto *w = main.findChild<ExportWindow *>();
        // Closing the export window lets runCommand return, so the import step can start.
        exportSeen = w != nullptr;
        if (w)
            QTest::mouseClick(w->closeButton, Qt::LeftButton);
    });
    main.runCommand(QString(menu::Export));
    EXPECT_TRUE(exportSeen);

    // The queued name answers the file dialog the Import command shows before opening its window.
    prompt::queueFileName(izd);
    QTimer::singleShot(0, &main, [&] {
        // If no ImportWindow appears, nothing is clicked and the trip count stays at 0.
        if (auto *w = main.findChild<ImportWindow *>()) {
            QTest::mouseClick(w->importButton, Qt::LeftButton);
            QTest::mouseClick(w->closeButton, Qt::LeftButton);
        }
    });
    main.runCommand(QString(menu::Import));
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT COUNT(*) FROM utazas WHERE rendszam = ?"), {kCar}), 5);
}

} // namespace
