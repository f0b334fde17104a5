/*
 * Tests for printed register listings. SetUp redirects the report preview into a PDF file in the
 * test database's directory, and `print` presses the print button and reads that file back as
 * text. Page orientation is read from the same file with the external `pdfinfo` tool. Other tests
 * rename a table away so that a listing read fails, then check that the functions return no table
 * together with a reason naming it, and that printing shows one message and previews nothing.
 */
#include "common/testdb.h"
#include "base/ui/registerwindow.h"
#include "common/windowdriver.h"

#include "base/appstate.h"
#include "data/database.h"
#include "registers/ui/carswindow.h"
#include "registers/ui/fuelpriceswindow.h"
#include "registers/listings.h"
#include "registers/partners.h"
#include "base/ui/prompt.h"
#include "base/engine/report.h"

#include <QProcess>
#include <functional>
#include <memory>
#include <QRegularExpression>

using namespace zirp;
using namespace zirp::test;

namespace {

// Page size of a PDF in points, as pdfinfo reports it.
QSizeF pageSize(const QString &pdf)
{
    // If pdfinfo is absent or its output does not match, the default QSizeF is returned. That size
    // is invalid with equal width and height, so both the portrait and the landscape checks fail.
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {pdf});
    // Waits at most 30 seconds for pdfinfo.
    p.waitForFinished(30000);
    const QString info = QString::fromUtf8(p.readAllStandardOutput());
    // Captures width and height in points from pdfinfo's "Page size:" line.
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts")).match(info);
    return m.hasMatch() ? QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()) : QSizeF();
}

// SetUp points every report preview at listing.pdf in the database directory, and TearDown resets
// the capture file before the base teardown runs.
class ListingTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        pdf = database->dir() + QStringLiteral("/listing.pdf");
        report::Report::setPreviewCaptureFile(pdf);
    }
    void TearDown() override
    {
        report::Report::setPreviewCaptureFile(QString());
        DbTest::TearDown();
    }
    // Presses "Nyomtatás" and reads the previewed listing back.
    QString print(RegisterWindow &w)
    {
        // Exactly one preview must be produced per click, and the print button must be enabled
        // again afterwards; the captured PDF is then returned as text.
        const int before = report::Report::previewCount();
        w.printAllButton->click();
        EXPECT_EQ(report::Report::previewCount(), before + 1);
        EXPECT_TRUE(w.printAllButton->isEnabled());
        return pdfText(pdf);
    }
    QString pdf;
};

} // namespace

TEST_F(ListingTest, FuelPriceListingPrintsRowsInStoredOrderWithThePriceHeading)
{
    appState().settings.shortmoney = QStringLiteral("EUR");
    // Leaves only the three rows added below, so the total line reads 3.
    EXPECT_TRUE(exec(QStringLiteral("DELETE FROM uzemanyag")));
    // Stored out of date order: the grid sorts, the listing does not.
    addFuelPrice(3, QStringLiteral("Gázolaj"), QStringLiteral("2024-02-01"), QStringLiteral("2024-02-29"), 606);
    addFuelPrice(1, QStringLiteral("95-ös ólommentes"), QStringLiteral("2024-01-01"), QStringLiteral("2024-01-31"), 583);
    addFuelPrice(5, QStringLiteral("LPG autógáz"), QStringLiteral("2024-01-01"), QStringLiteral("2024-01-31"), 317);
    FuelPricesWindow w;
    showWindow(w);
    // The grid shows the January petrol row first, while the listing below keeps the insertion
    // order, with the February diesel row first.
    EXPECT_EQ(w.model()->index(0, 2).data().toString(), QStringLiteral("95-ös ólommentes"));

    const QStringList text = pdfLines(print(w));
    const QStringList expected{
        "Zirpenda 0.32 build 3",
        "A könyvelés során felhasznált üzemanyagárak",
        "Érvényesség kezdete Érvényesség vége Megnevezés Ár [EUR/liter]:",
        "2024.02.01 2024.02.29 Gázolaj 606",
        "2024.01.01 2024.01.31 95-ös ólommentes 583",
        "2024.01.01 2024.01.31 LPG autógáz 317",
        "Összesen: 3",
    };
    // The size check comes first so the prefix comparison is meaningful; the whole text is printed
    // on failure.
    ASSERT_GE(text.size(), expected.size()) << text.join(u'\n').toStdString();
    EXPECT_EQ(text.mid(0, expected.size()), expected) << text.join(u'\n').toStdString();
    // The last line is the footer, which starts with the page number 1 and ends with the maker's
    // web address.
    EXPECT_TRUE(text.last().startsWith(u'1')) << text.last().toStdString();
    EXPECT_TRUE(text.last().endsWith(QStringLiteral("Bővebb információ a programról: ") + makerWebAddress()))
        << text.last().toStdString();
    const QSizeF size = pageSize(pdf);
    EXPECT_LT(size.width(), size.height()) << "portrait";
}

TEST_F(ListingTest, CarListingIsLandscapeWithTwoLinesPerCar)
{
    // Turns on the setting the car listing's header depends on; the expected first line below is
    // the header shown with it enabled.
    appState().settings.csokk_fejlec = true;
    addCar(QStringLiteral("BBB222"), 1, 5.5, 2, QStringLiteral("Tóth Ede"), QStringLiteral("Kossuth u. 3."));
    addCar(QStringLiteral("AAA111"), 3, 6.5, 1, QStringLiteral("Kiss Anna"), QStringLiteral("Fő utca 1."));
    EXPECT_TRUE(exec(QStringLiteral("UPDATE auto SET forgalmi = 'FE123', forgalmierv = '2026-05-31', zoldk = 'ZK9', "
                        "zoldkerv = '2025-12-31' WHERE rsz = 'AAA111'")));
    // Town 999 has no matching town, so the grid shows three cars while the listing has two.
    addCar(QStringLiteral("NOTOWN"), 3, 6.0, 999);  // owner's town unknown: not listed
    CarsWindow w;
    showWindow(w);
    EXPECT_EQ(w.model()->rowCount(), 3);

    // Each car prints on two lines: the main data, then the registration and environmental papers
    // with country and county. AAA111 is printed first although it was inserted after BBB222.
    const QStringList text = pdfLines(print(w));
    const QStringList expected{
        "Útnyilvántartó program: Vendrik 0.32 build 3",
        "A nyilvántartott gépjárművek adatai",
        "Rendszám Gépjármű típusa CCM Felhasznált üzemanyag Norma Tulajdonos Lakcím",
        "Forgalmi engedély Környezetvédelmi engedély",
        "AAA111 Opel Astra 1600 Gázolaj 6,5 Kiss Anna Budapest Fő utca 1.",
        "FE123 2026.05.31 ZK9 2025.12.31 HUN Budapest",
        "BBB222 Opel Astra 1600 95-ös ólommentes 5,5 Tóth Ede Győr Kossuth u. 3.",
        "HUN Győr-Moson-Sopron",
        "Összesen: 2",
    };
    ASSERT_GE(text.size(), expected.size()) << text.join(u'\n').toStdString();
    EXPECT_EQ(text.mid(0, expected.size()), expected) << text.join(u'\n').toStdString();
    const QSizeF size = pageSize(pdf);
    EXPECT_GT(size.width(), size.height()) << "landscape";
}

// A listing whose table cannot be read is no empty listing: its rows do not come back, the
// database's reason does.
TEST_F(ListingTest, AnUnreadableTableGivesTheReasonNotAnEmptyListing)
{
    // The partner row gives partners::listing something to read for AAA111.
    addCar(QStringLiteral("AAA111"));
    addPartner(QStringLiteral("AAA111"), QStringLiteral("Alfa Kft."), 2, 25);
    const struct {
        const char *table;
        std::function<std::optional<report::DataTable>(QString *)> read;
    } cases[] = {
        {"uzemanyag", [](QString *error) { return listings::fuelPrices(error); }},
        {"auto", [](QString *error) { return listings::cars(error); }},
        {"partner", [](QString *error) { return partners::listing(QStringLiteral("AAA111"), error); }},
    };
    // Each read must succeed first. After the table is renamed to "<name>_el" it must return
    // nullopt with an error naming the table, and the rename is undone so the next case finds the
    // table again.
    for (const auto &c : cases) {
        QString error;
        ASSERT_TRUE(c.read(&error)) << c.table << ": " << error.toStdString();
        ASSERT_TRUE(exec(QStringLiteral("ALTER TABLE %1 RENAME TO %1_el").arg(QLatin1String(c.table))));
        EXPECT_EQ(c.read(&error), std::nullopt) << c.table;
        EXPECT_TRUE(error.contains(QLatin1String(c.table))) << c.table << ": " << error.toStdString();
        ASSERT_TRUE(exec(QStringLiteral("ALTER TABLE %1_el RENAME TO %1").arg(QLatin1String(c.table))));
    }
}

// "Nyomtatás" over a table that cannot be read says why, as the expense listings do, and
// previews nothing.
TEST_F(ListingTest, PrintingAnUnreadableListingShowsTheReason)
{
    // The window is shown before the rename, so loading works and only the print-time read fails.
    addCar(QStringLiteral("AAA111"));
    const struct {
        const char *table;
        std::function<std::unique_ptr<RegisterWindow>()> open;
        const char *saying;
    } cases[] = {
        {"uzemanyag", [] { return std::make_unique<FuelPricesWindow>(); }, "Az üzemanyagárak beolvasása nem sikerült: "},
        {"auto", [] { return std::make_unique<CarsWindow>(); }, "A gépjárművek beolvasása nem sikerült: "},
    };
    for (const auto &c : cases) {
        const std::unique_ptr<RegisterWindow> w = c.open();
        showWindow(*w);
        ASSERT_TRUE(exec(QStringLiteral("ALTER TABLE %1 RENAME TO %1_el").arg(QLatin1String(c.table))));
        prompt::clearShown();
        const int before = report::Report::previewCount();
        w->printAllButton->click();
        // No preview is produced, and exactly one prompt is shown: the window's own message prefix
        // followed by a reason that names the table.
        EXPECT_EQ(report::Report::previewCount(), before) << c.table;
        const QStringList shown = prompt::shownTexts();
        ASSERT_EQ(shown.size(), 1) << c.table;
        EXPECT_TRUE(shown.first().startsWith(QString::fromUtf8(c.saying))) << shown.first().toStdString();
        EXPECT_TRUE(shown.first().contains(QLatin1String(c.table))) << shown.first().toStdString();
        ASSERT_TRUE(exec(QStringLiteral("ALTER TABLE %1_el RENAME TO %1").arg(QLatin1String(c.table))));
    }
}
