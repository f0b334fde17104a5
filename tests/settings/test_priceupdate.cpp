#include "common/testdb.h"
#include "httpserver.h"

#include "base/ui/prompt.h"
#include "data/database.h"
#include "registers/priceimport.h"
#include "registers/ui/priceimportwindow.h"
#include "settings/priceupdate.h"
#include "settings/ui/settingswindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QNetworkProxy>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

using namespace zirp;
using namespace zirp::test;

namespace {

const QByteArray kFile = "uzemanyagarak.csv";
// The fixture stores January to March 2024; March's diesel differs here.
const QByteArray kGood = "month;esz95;gazolaj;keverek;lpg\r\n2024-03;601;638;650;332\r\n2024-04;617;652;666;342\r\n";
const QByteArray kConflict = "month;esz95;gazolaj;keverek;lpg\n2024-03;601;640;650;332\n";
const QByteArray kRefused = "month;esz95;gazolaj;keverek;lpg\n2024-04;617;652;666\n";

class PriceUpdateTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    }
};

TEST_F(PriceUpdateTest, TheFileLiesBesideTheVersionFile)
{
    EXPECT_EQ(PriceUpdate::defaultUrl().toString(), QStringLiteral(ZIRP_WEB_ADDRESS "/uzemanyagarak.csv"));
}

TEST_F(PriceUpdateTest, GoodConflictingRefusedAndMissingFiles)
{
    using namespace fuelprices;
    const struct {
        const char *what;
        LocalHttpServer::Mode mode;
        QByteArray body;
        bool read;
        int fresh, same, conflicts;
        QString says;  // a part of the error
    } cases[] = {
        {"good", LocalHttpServer::Mode::Serve, kGood, true, 4, 4, 0, {}},
        {"conflict", LocalHttpServer::Mode::Serve, kConflict, true, 0, 3, 1, {}},
        {"refused", LocalHttpServer::Mode::Serve, kRefused, false, 0, 0, 0,
         QStringLiteral("A(z) 2. sor („2024-04;617;652;666”) nem érthető: 4 ár helyett 3 áll benne.")},
        {"not there", LocalHttpServer::Mode::NotFound, {}, false, 0, 0, 0,
         QStringLiteral("Az üzemanyagárak nem tölthetők le")},
    };
    for (const auto &c : cases) {
        LocalHttpServer server(c.mode, c.body, kFile);
        PriceUpdate update;
        QSignalSpy spy(&update, &PriceUpdate::finished);
        update.start(server.url(), 3000);
        ASSERT_TRUE(spy.wait(5000)) << c.what;
        EXPECT_EQ(spy.at(0).at(0).toBool(), c.read) << c.what;
        EXPECT_TRUE(server.request().startsWith("GET /uzemanyagarak.csv HTTP/1.1")) << c.what;
        if (!c.read) {
            EXPECT_TRUE(update.table().error.contains(c.says)) << c.what << ": " << update.table().error.toStdString();
            continue;
        }
        const auto plan = planPriceImport(update.table());
        ASSERT_TRUE(plan) << c.what;
        EXPECT_EQ(plan->count(PriceState::New), c.fresh) << c.what;
        EXPECT_EQ(plan->count(PriceState::Same), c.same) << c.what;
        EXPECT_EQ(plan->count(PriceState::Conflict), c.conflicts) << c.what;
    }
}

TEST_F(PriceUpdateTest, AServerThatNeverAnswersEndsInTheDeadline)
{
    LocalHttpServer server(LocalHttpServer::Mode::Silent, {}, kFile);
    QElapsedTimer clock;
    clock.start();
    const fuelprices::PriceTable table = PriceUpdate::fetchAndWait(server.url(), 300);
    EXPECT_GE(clock.elapsed(), 250);
    EXPECT_LT(clock.elapsed(), 3000);
    EXPECT_TRUE(table.error.contains(QStringLiteral("a szerver nem válaszolt"))) << table.error.toStdString();
    EXPECT_TRUE(table.prices.isEmpty());
}

// The settings window's button fetches the file and shows the preview of "Beolvasás...": the
// conflict is ticked with the space bar and everything is stored in one go.
TEST_F(PriceUpdateTest, TheSettingsWindowShowsThePreviewAndStoresWhatWasChosen)
{
    LocalHttpServer version(LocalHttpServer::Mode::NotFound);
    LocalHttpServer server(LocalHttpServer::Mode::Serve, kGood + "2024-02;566;600;616;320\n", kFile);
    SettingsWindow window;
    window.setVersionUrl(version.url(), 2000);
    window.setPriceUrl(server.url(), 3000);
    window.show();

    QStringList states;
    QString summary;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *preview = qobject_cast<PriceImportWindow *>(QApplication::activeModalWidget());
        if (!preview || !preview->isVisible())
            return;
        poll.stop();
        for (int row = 0; row < preview->preview->rowCount(); ++row)
            states << preview->preview->item(row, 0)->text() + u' ' + preview->preview->item(row, 1)->text() + u' '
                    + preview->preview->item(row, 3)->text();
        summary = preview->summary->text();
        // February's diesel: row 1 (months first, then the fuels in the window's order).
        preview->preview->setFocus();
        preview->preview->setCurrentCell(1, 4);
        QTest::keyClick(preview->preview, Qt::Key_Space);
        QTest::mouseClick(preview->storeButton, Qt::LeftButton);
    });
    prompt::clearShown();
    poll.start();
    QTest::mouseClick(window.updatePricesButton, Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !states.isEmpty() && !window.priceUpdateRunning(); }, 5000));
    QTest::qWait(50);

    ASSERT_EQ(states.size(), 12) << states.join(u'\n').toStdString();
    EXPECT_EQ(states[1], QStringLiteral("2024. február Gázolaj ütközik (tárolva: 606 Ft)"));
    EXPECT_EQ(states[4], QStringLiteral("2024. március 95-ös ólommentes már tárolva (kihagyva)"));
    EXPECT_EQ(states[8], QStringLiteral("2024. április 95-ös ólommentes új"));
    EXPECT_TRUE(summary.startsWith(QStringLiteral("4 új ár, 7 már tárolva ugyanezzel az árral (kihagyva), 1 ütközik")))
        << summary.toStdString();
    EXPECT_EQ(prompt::shownTexts(), QStringList{QStringLiteral(
                                        "Az üzemanyagárak tárolva: 4 új, 1 lecserélt, 0 megtartott ütközés, 7 már "
                                        "tárolt (kihagyva).")});
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT ar FROM uzemanyag WHERE tipus = 3 AND kdatum = '2024-02-01'")), 600);
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT COUNT(*) FROM uzemanyag WHERE kdatum = '2024-04-01'")), 4);
}

} // namespace
