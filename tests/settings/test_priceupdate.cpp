/*
 * Checks PriceUpdate, which fetches the yearly fuel price pages over HTTP, falls back to a second
 * CSV source, and builds a fuelprices::PriceTable. It also checks the settings window path that
 * shows that table as an import preview and stores the chosen rows. Each test serves pages from a
 * local PageServer, aims a PriceSources at it through sourcesOf, and runs the fetch through
 * update(), which waits on the finished signal and returns the table. Assertions then read the
 * order of requested paths, the counts of prices and months, the notes and error text, and the
 * import plan built from the table. The window test finds its modal preview with a polling timer
 * and drives it from there.
 */
#include "common/testdb.h"
#include "httpserver.h"
#include "pageserver.h"

#include "base/ui/prompt.h"
#include "data/database.h"
#include "registers/priceimport.h"
#include "registers/ui/priceimportwindow.h"
#include "settings/priceupdate.h"
#include "settings/ui/settingswindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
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

// The 2024 page is served under the "ben" form, the suffix the address test gives 2024, so it is
// found on the first request.
const QByteArray kPath2024 = "/ugyfeliranytu/uzemanyag/2024-ben-alkalmazhato-uzemanyagarak";

// Reads a fixture relative to ZIRP_SOURCE_DIR. A file that fails to open marks the test as failed
// but does not stop it, and the caller gets whatever readAll returns.
QByteArray fixture(const QString &path)
{
    QFile f(QStringLiteral(ZIRP_SOURCE_DIR) + path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

// NAV's 2024 page: January to November, CNG beside the four fuels.
QByteArray page2024()
{
    return fixture(QStringLiteral("/tests/settings/pages/2024-ben-alkalmazhato-uzemanyagarak.html"));
}

// A saved 2025 page: January and February.
QByteArray page2025()
{
    return fixture(QStringLiteral("/tests/registers/pricetables/nav-2025-saved.html"));
}

// The pattern keeps its {ev} and {ben} placeholders, and PriceUpdate fills them per year, as
// pageUrls shows in the address test. An empty fallbackPath leaves the second source as an empty
// QUrl.
PriceSources sourcesOf(const PageServer &server, const QByteArray &fallbackPath = {})
{
    PriceSources s;
    s.pagePattern = server.base() + QStringLiteral("/ugyfeliranytu/uzemanyag/{ev}-{ben}-alkalmazhato-uzemanyagarak");
    s.fallback = fallbackPath.isEmpty() ? QUrl() : QUrl(server.base() + QString::fromUtf8(fallbackPath));
    return s;
}

// Runs one update to its end. The third argument of start is the deadline in milliseconds: the
// silent-server test passes 300 and sees about that much time go by. The 10 s wait outlasts the
// 3000 ms given here. read receives the first argument of the first finished signal, and stays
// false when no signal came.
fuelprices::PriceTable update(const QList<int> &years, const PriceSources &sources, bool *read = nullptr)
{
    PriceUpdate u;
    // The spy is attached before start, so a finished signal emitted during start is still
    // recorded.
    QSignalSpy spy(&u, &PriceUpdate::finished);
    u.start(years, sources, 3000);
    EXPECT_TRUE(spy.wait(10000));
    if (read)
        *read = !spy.isEmpty() && spy.at(0).at(0).toBool();
    return u.table();
}

class PriceUpdateTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    }
};

// Each case pairs a year with the suffix its spoken form takes. pageUrls then lists both addresses
// of a year with that suffix first, so 2026 gives "ban" before "ben".
TEST(PriceUpdateAddress, TheSuffixFollowsTheSpokenYearAndBothAreTried)
{
    const struct {
        int year;
        const char *suffix;
    } cases[] = {{2020, "ban"}, {2021, "ben"}, {2022, "ben"}, {2023, "ban"}, {2024, "ben"}, {2025, "ben"},
                 {2026, "ban"}, {2027, "ben"}, {2028, "ban"}, {2029, "ben"}, {2030, "ban"}, {2040, "ben"},
                 {2050, "ben"}, {2060, "ban"}, {2000, "ben"}, {2100, "ban"}};
    for (const auto &c : cases)
        EXPECT_EQ(yearSuffix(c.year), QLatin1String(c.suffix)) << c.year;
    EXPECT_EQ(pageUrls(PriceSources::defaultPagePattern(), 2026),
              (QList<QUrl>{QUrl(QStringLiteral("https://nav.gov.hu/ugyfeliranytu/uzemanyag/2026-ban-alkalmazhato-uzemanyagarak")),
                           QUrl(QStringLiteral("https://nav.gov.hu/ugyfeliranytu/uzemanyag/2026-ben-alkalmazhato-uzemanyagarak"))}));
}

TEST_F(PriceUpdateTest, ThePatternAndTheSecondSourceAreSettings)
{
    const QString ini = database->dir() + QStringLiteral("/arak.ini");
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[CONFIG]\r\nkmforint=9\r\nNAVarlap=http://127.0.0.1:1/{ev}-{ben}.html\r\narfajl=\r\n");
    f.close();
    // The CONFIG section sets the page pattern through NAVarlap, and the empty arfajl value leaves
    // the second source empty.
    const PriceSources set = PriceSources::fromSettings(ini);
    EXPECT_EQ(set.pagePattern, QStringLiteral("http://127.0.0.1:1/{ev}-{ben}.html"));
    EXPECT_TRUE(set.fallback.isEmpty());
    // A path with no file behind it gives the defaults for both sources: the built-in pattern and
    // the CSV under ZIRP_WEB_ADDRESS.
    const PriceSources unset = PriceSources::fromSettings(database->dir() + QStringLiteral("/nincs.ini"));
    EXPECT_EQ(unset.pagePattern, PriceSources::defaultPagePattern());
    EXPECT_EQ(unset.fallback.toString(), QStringLiteral(ZIRP_WEB_ADDRESS "/uzemanyagarak.csv"));
}

// Each year's page is fetched in turn: 2024 under its spoken suffix, 2025 only under the other
// one, 2026 not at all (named in the notes, the others still read).
TEST_F(PriceUpdateTest, NavsYearlyPagesAreReadYearByYear)
{
    using namespace fuelprices;
    // 2024 is served only under its spoken suffix, 2025 only under "ban" (the form not spoken for
    // 2025), and 2026 not at all.
    PageServer server;
    server.page(kPath2024, page2024());
    server.page("/ugyfeliranytu/uzemanyag/2025-ban-alkalmazhato-uzemanyagarak", page2025());
    bool read = false;
    const PriceTable table = update({2024, 2025, 2026}, sourcesOf(server), &read);
    ASSERT_TRUE(read) << table.error.toStdString();
    // Each year tries its spoken suffix first and moves on at the first page found. So 2024 takes
    // one request, 2025 takes two ("ben" missing, then "ban"), and 2026 fails twice.
    EXPECT_EQ(server.requested(),
              (QStringList{QString::fromUtf8(kPath2024), QStringLiteral("/ugyfeliranytu/uzemanyag/2025-ben-alkalmazhato-uzemanyagarak"),
                           QStringLiteral("/ugyfeliranytu/uzemanyag/2025-ban-alkalmazhato-uzemanyagarak"),
                           QStringLiteral("/ugyfeliranytu/uzemanyag/2026-ban-alkalmazhato-uzemanyagarak"),
                           QStringLiteral("/ugyfeliranytu/uzemanyag/2026-ben-alkalmazhato-uzemanyagarak")}));
    // 2024 yields 11 months × 4 fuels = 44 prices with CNG left out, and 2025 yields 2 months × 4
    // = 8.
    EXPECT_EQ(table.prices.size(), 44 + 8);
    EXPECT_EQ(table.months.size(), 11 + 2);
    EXPECT_EQ(table.leftOut, QStringList{QStringLiteral("CNG autógáz (Ft/kg)")});
    // The missing year becomes one note naming both addresses tried, and the update still counts
    // as read because the other years were.
    ASSERT_EQ(table.notes.size(), 1) << table.notes.join(u'\n').toStdString();
    EXPECT_EQ(table.notes[0], QStringLiteral("nincs ár ebből az évből: 2026: a NAV oldala (%1/ugyfeliranytu/uzemanyag/"
                                             "2026-ban-alkalmazhato-uzemanyagarak, %1/ugyfeliranytu/uzemanyag/"
                                             "2026-ben-alkalmazhato-uzemanyagarak): nincs ilyen oldal")
                                  .arg(server.base()));

    // The fixture stores January to March 2024: the preview and conflicts are the import's.
    const auto plan = planPriceImport(table);
    ASSERT_TRUE(plan);
    // The fixture database holds January to March 2024, so 3 months × 4 fuels = 12 rows are Same.
    // The remaining 8 months × 4 = 32 rows of 2024, plus the 8 of 2025, are New.
    EXPECT_EQ(plan->count(PriceState::Same), 12);
    EXPECT_EQ(plan->count(PriceState::New), 32 + 8);
    EXPECT_TRUE(planSummary(*plan).startsWith(QStringLiteral("13 hónap sora beolvasva (2024. január, február")))
        << planSummary(*plan).toStdString();
}

// Nothing is stored from a page that is refused: cut in a number, another year's table, a page
// without its end; the second source's file is read only when it ends with its row count.
TEST_F(PriceUpdateTest, ACutOrWrongAnswerRefusesTheWholeUpdate)
{
    const QByteArray page = page2024();
    const qsizetype inLpg = page.indexOf("<td>363</td>") + 6;  // "…<td>36" of November's LPG
    // A header and two month rows of four fuels, so a whole file gives 2 × 4 = 8 prices. Each case
    // decides what follows it in the closing rows line.
    const QByteArray csv = "month;esz95;gazolaj;keverek;lpg\n2024-01;583;614;632;317\n2024-12;590;600;640;344\n";
    const struct {
        const char *what;
        QByteArray page;
        // -1 serves the page whole; any other value ends the served bytes at that offset.
        qsizetype cutAt;
        QByteArray fallback;  // the second source's file; the 2024 page is then not served
        // csv.size() - 3 applied to csv + "rows;2\n" ends the bytes inside the last row's 344, so
        // the file stops at ";3" with no rows line.
        qsizetype fallbackCut;
        bool read;
        QString says;
    } cases[] = {
        {"cut in a number", page, inLpg, {}, -1, false, QStringLiteral("egy táblázata nem ér véget (hiányzik a </table>)")},
        {"cut after the table", page, page.indexOf("</body>"), {}, -1, false, QStringLiteral("hiányzik a lap vége (</html>)")},
        {"another year", page2025(), -1, {}, -1, false, QStringLiteral("2025. évi árakat ad")},
        {"a second source cut in a number", {}, -1, csv + "rows;2\n", csv.size() - 3, false,
         QStringLiteral("nem ér véget a zárósorával (rows;N)")},
        {"a second source with a wrong count", {}, -1, csv + "rows;3\n", -1, false,
         QStringLiteral("szerint 3 hónap sora van benne, de 2 olvasható")},
        {"a whole second source", {}, -1, csv + "rows;2\n", -1, true, {}},
    };
    for (const auto &c : cases) {
        // A fresh server per case, so neither the requested list nor the served pages of one case
        // reach the next.
        PageServer server;
        // Cases with no page leave the 2024 address unanswered, which sends the updater on to the
        // CSV.
        if (!c.page.isEmpty())
            server.page(kPath2024, c.page, c.cutAt);
        if (!c.fallback.isEmpty())
            server.page("/uzemanyagarak.csv", c.fallback, c.fallbackCut);
        bool read = false;
        // Every case names the CSV as the second source, but only the last three serve it.
        const fuelprices::PriceTable table = update({2024}, sourcesOf(server, "/uzemanyagarak.csv"), &read);
        EXPECT_EQ(read, c.read) << c.what << ": " << table.error.toStdString();
        if (!c.read) {
            EXPECT_TRUE(table.prices.isEmpty()) << c.what;
            EXPECT_TRUE(table.error.contains(c.says)) << c.what << ": " << table.error.toStdString();
            // The error must also carry the sentence saying no price was kept, with either
            // capitalisation of its first word.
            EXPECT_TRUE(table.error.contains(QStringLiteral("Egyetlen ár sem")) || table.error.contains(QStringLiteral("egyetlen ár sem")))
                << c.what << ": " << table.error.toStdString();
            continue;
        }
        // Two months × four fuels.
        EXPECT_EQ(table.prices.size(), 8) << c.what;
        // The CSV is the last request, so it was reached after the page failed.
        EXPECT_EQ(server.requested().last(), QStringLiteral("/uzemanyagarak.csv")) << c.what;
    }
}

TEST_F(PriceUpdateTest, AServerThatNeverAnswersEndsInTheDeadline)
{
    // The Silent server accepts the connection but never replies, so only the deadline can end the
    // fetch.
    LocalHttpServer server(LocalHttpServer::Mode::Silent);
    PriceSources sources;
    sources.pagePattern = QStringLiteral("http://127.0.0.1:%1/{ev}-{ben}").arg(server.serverPort());
    // With no second source, the deadline's error is the final answer.
    sources.fallback = QUrl();
    QElapsedTimer clock;
    clock.start();
    // fetchAndWait blocks through the whole update. With a 300 ms deadline, the elapsed time must
    // be at least 250 ms, which leaves a margin for timer slack, and well under 3 s.
    const fuelprices::PriceTable table = PriceUpdate::fetchAndWait({2024}, sources, 300);
    EXPECT_GE(clock.elapsed(), 250);
    EXPECT_LT(clock.elapsed(), 3000);
    EXPECT_TRUE(table.error.contains(QStringLiteral("a szerver nem válaszolt időben"))) << table.error.toStdString();
    EXPECT_TRUE(table.prices.isEmpty());
}

// The settings window's button fetches this year's page and shows the preview of
// "Beolvasás...": the conflict is ticked with the space bar and everything is stored in one go.
TEST_F(PriceUpdateTest, TheSettingsWindowShowsThePreviewAndStoresWhatWasChosen)
{
    // The button fetches the current year's page, so the stored rows and the served page both use
    // that year.
    const int year = QDate::currentDate().year();
    // The stored January 95 price of 590 matches the page's 590 and becomes the Same row. The
    // stored February diesel of 600 against the page's 607 becomes the conflict. January diesel
    // 601 and February 95 598 have nothing stored and make the 2 new rows.
    addFuelPrice(1, QStringLiteral("95-ös ólommentes"), QStringLiteral("%1-01-01").arg(year),
                 QStringLiteral("%1-01-31").arg(year), 590);
    addFuelPrice(3, QStringLiteral("Gázolaj"), QStringLiteral("%1-02-01").arg(year), QStringLiteral("%1-02-28").arg(year),
                 600);
    // The page lists February before January and carries a note row spanning all columns. The
    // summary still names the months in calendar order and quotes the note.
    const QByteArray html = QStringLiteral("<html><body><h1>%1-%2 alkalmazható üzemanyagárak</h1><table>"
                                           "<tr><th>%1.év</th><th>ESZ-95 (Ft/l)</th><th>Gázolaj (Ft/l)</th></tr>"
                                           "<tr><td>február</td><td>598</td><td>607</td></tr>"
                                           "<tr><td colspan=\"3\">* A januári ár módosult</td></tr>"
                                           "<tr><td>január</td><td>590</td><td>601</td></tr></table></body></html>")
                                .arg(year)
                                .arg(yearSuffix(year))
                                .toUtf8();
    PageServer server;
    server.page(QStringLiteral("/ugyfeliranytu/uzemanyag/%1-%2-alkalmazhato-uzemanyagarak").arg(year).arg(yearSuffix(year)).toUtf8(),
                html);
    // The version check gets a NotFound answer from a local server and so ends quickly.
    LocalHttpServer version(LocalHttpServer::Mode::NotFound);
    SettingsWindow window;
    window.setVersionUrl(version.url(), 2000);
    window.setPriceSources(sourcesOf(server), 3000);
    window.show();

    QStringList states;
    QString summary;
    // A 20 ms timer looks for the preview as the active modal widget and drives it once it is
    // visible. Stopping the timer first keeps it from acting twice.
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *preview = qobject_cast<PriceImportWindow *>(QApplication::activeModalWidget());
        if (!preview || !preview->isVisible())
            return;
        poll.stop();
        // Column 1 holds the fuel and column 3 the state of each preview row.
        for (int row = 0; row < preview->preview->rowCount(); ++row)
            states << preview->preview->item(row, 1)->text() + u' ' + preview->preview->item(row, 3)->text();
        summary = preview->summary->text();
        // February's diesel: row 3 (months first, then the fuels in the window's order).
        preview->preview->setFocus();
        // Space on column 4 of the conflict row chooses it. The report then counts one replaced
        // row, and the database ends with 607.
        preview->preview->setCurrentCell(3, 4);
        QTest::keyClick(preview->preview, Qt::Key_Space);
        QTest::mouseClick(preview->storeButton, Qt::LeftButton);
    });
    // Earlier prompts are cleared so that only the store report is compared.
    prompt::clearShown();
    poll.start();
    QTest::mouseClick(window.updatePricesButton, Qt::LeftButton);
    // Waits until the preview was read and the update is no longer running. The short wait after
    // it lets queued events run before the checks.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !states.isEmpty() && !window.priceUpdateRunning(); }, 10000));
    QTest::qWait(50);

    ASSERT_EQ(states.size(), 4) << states.join(u'\n').toStdString();
    EXPECT_EQ(states[0], QStringLiteral("95-ös ólommentes már tárolva (kihagyva)"));
    EXPECT_EQ(states[3], QStringLiteral("Gázolaj ütközik (tárolva: 600 Ft)"));
    EXPECT_TRUE(summary.startsWith(QStringLiteral("2 hónap sora beolvasva (%1. január, február): 2 új ár, 1 már tárolva "
                                                  "ugyanezzel az árral (kihagyva), 1 ütközik").arg(year)))
        << summary.toStdString();
    EXPECT_TRUE(summary.contains(QStringLiteral("* A januári ár módosult"))) << summary.toStdString();
    // The ticked conflict is the one replaced row, beside 2 new rows, no kept conflict and 1 row
    // already stored.
    EXPECT_EQ(prompt::shownTexts(), QStringList{QStringLiteral(
                                        "Az üzemanyagárak tárolva: 2 új, 1 lecserélt, 0 megtartott ütközés, 1 már "
                                        "tárolt (kihagyva).")});
    // February's diesel now holds the page's 607 instead of the stored 600.
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT ar FROM uzemanyag WHERE tipus = 3 AND kdatum = '%1-02-01'").arg(year)), 607);
}

} // namespace
