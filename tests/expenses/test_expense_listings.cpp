/*
 * Renders the expense listings for one car (refuellings, services and vignettes) to PDF and checks
 * the text read back from the file. The fixture adds car ABC123 with an owner, one fuel type and
 * permit numbers. render() builds the report with makeExpenseListing, writes it to the database
 * directory and splits the extracted text into lines. Single lines are checked with hasLine, runs
 * of text with contains on the joined lines. The last test drives ServicesWindow's print button
 * with previews captured to a file.
 */
#include "common/testdb.h"
#include "base/ui/registerwindow.h"
#include "common/windowdriver.h"

#include "data/database.h"
#include "expenses/ui/expenselistings.h"
#include "expenses/ui/serviceswindow.h"
#include "base/ui/carselectpage.h"
#include "base/engine/report.h"

#include <QListWidget>
#include <QRegularExpression>
#include <QStackedWidget>

using namespace zirp;
using namespace zirp::test;

namespace {

const QString kCar = QStringLiteral("ABC123");

class ExpenseListings : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        addCar(kCar, 1, 7.5, 1, QStringLiteral("Teszt Elek"), QStringLiteral("Fő utca 1."));
        ASSERT_TRUE(exec(QStringLiteral("INSERT INTO uzemanyag (megnevezes, kdatum, vdatum, ar, tipus) VALUES "
                                        "('95-ös ólommentes', '2024-01-01', '2024-12-31', 500, 1)")));
        // With no WHERE clause this updates every car, which here is only ABC123.
        ASSERT_TRUE(exec(QStringLiteral("UPDATE auto SET forgalmi = 'FE-1234', forgalmierv = '2026-05-01', "
                                        "zoldk = 'ZK-99', zoldkerv = '2025-04-30'")));
    }
    // Every call writes the same listing.pdf, replacing the previous one. A build error is
    // reported but does not stop the test.
    QStringList render(ExpenseListing kind, const ExpenseListingOptions &options = {})
    {
        QString error;
        const std::unique_ptr<report::Report> r = makeExpenseListing(kind, kCar, options, &error);
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        const QString pdf = database->dir() + QStringLiteral("/listing.pdf");
        EXPECT_TRUE(r->renderPdf(pdf));
        return pdfLines(pdfText(pdf));
    }
    // Each row has fuel type 1, unit price 500, invoice SZ-1 and place Győr. Only the date,
    // reading, litres and amount vary.
    static void refuelling(const QString &date, int km, double litres, double amount)
    {
        ASSERT_TRUE(exec(QStringLiteral("INSERT INTO tankolas (rsz, datum, kmoraallas, uzemanyagtipus, liter, egysegar, "
                                        "fizetendo, szamlaszam, helyszin) VALUES (?,?,?,1,?,500,?,'SZ-1','Győr')"),
                         {kCar, date, km, litres, amount}));
    }
};

// Matches a whole extracted line, unlike contains on the joined text, which also matches across
// line breaks.
bool hasLine(const QStringList &lines, const QString &line)
{
    return lines.contains(line);
}

} // namespace

TEST_F(ExpenseListings, RefuellingListingWithOneRowPrintsZeroFigures)
{
    refuelling(QStringLiteral("2024-03-10"), 10000, 40, 20000);
    const QStringList l = render(ExpenseListing::Refuellings);
    const QString all = l.join(u'\n');
    EXPECT_TRUE(hasLine(l, QStringLiteral("A(z) ABC123 rendszámú gépjármű tankolásai"))) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("Tulajdonos: Teszt Elek")));
    EXPECT_TRUE(all.contains(QStringLiteral("95-ös ólommentes")));
    EXPECT_TRUE(all.contains(QStringLiteral("7,5 liter")));
    EXPECT_TRUE(all.contains(QStringLiteral("1600 ccm")));
    // The register prints the bare permit captions.
    EXPECT_TRUE(all.contains(QStringLiteral("Forgalmi eng.: Környezetvédelmi eng.:"))) << all.toStdString();
    // Without the permits option, the numbers stay out of the listing.
    EXPECT_FALSE(all.contains(QStringLiteral("FE-1234")));
    EXPECT_TRUE(all.contains(QStringLiteral("2024.03.10 10000 95-ös ólommentes 40,00 L 500,00 Ft 20000,00 Ft SZ-1")))
        << all.toStdString();
    // No consumption and no cost per km on the only row.
    EXPECT_FALSE(all.contains(QStringLiteral("Ft/Km")));
    // With a single row there is no interval, so each consumption figure prints as 0.
    for (const char *caption : {"Két tankolás közötti minimális fogyasztás:", "Két tankolás közötti maximális fogyasztás:",
                                "Az összes tankolás átlagfogyasztása:", "Km-enkénti átlagfogyasztás:"})
        EXPECT_TRUE(all.contains(QString::fromUtf8(caption) + QStringLiteral(" 0 liter / "))) << caption;
    EXPECT_TRUE(all.contains(QStringLiteral("Megtett távolság: 0 km")));
    EXPECT_TRUE(all.contains(QStringLiteral("Km-enkénti üzemanyagköltség: 0 Ft / km")));
    // The totals print beside "Összesen:" in a smaller font, so they read as a line of their own.
    EXPECT_TRUE(hasLine(l, QStringLiteral("40,00 L 20000,00 Ft"))) << all.toStdString();
    EXPECT_TRUE(hasLine(l, QStringLiteral("Összesen:")));
}

TEST_F(ExpenseListings, RefuellingListingComputesIntervalsAndSkipsZeroLengthOnes)
{
    refuelling(QStringLiteral("2024-03-10"), 10000, 40, 20000);
    // The same date and the same reading give a 0 km interval. Dividing by it would print inf or
    // nan, which is checked below.
    refuelling(QStringLiteral("2024-03-10"), 10000, 5, 2500);   // same reading: no figure for this interval
    refuelling(QStringLiteral("2024-03-20"), 10500, 40, 20000);
    const QString all = render(ExpenseListing::Refuellings).join(u'\n');
    EXPECT_TRUE(all.contains(QStringLiteral("8,00"))) << all.toStdString();          // 40 l over 500 km
    EXPECT_TRUE(all.contains(QStringLiteral("5,00Ft/Km")));                           // 2500 over 500 km
    EXPECT_FALSE(all.contains(QRegularExpression(QStringLiteral("\\b(inf|nan)\\b"),
                                                 QRegularExpression::CaseInsensitiveOption)));
    EXPECT_TRUE(all.contains(QStringLiteral("Két tankolás közötti minimális fogyasztás: 8,00 liter / 100km")));
    EXPECT_TRUE(all.contains(QStringLiteral("Megtett távolság: 500,00 km")));
    // 42500 is the sum of all three amounts: 20000 + 2500 + 20000.
    EXPECT_TRUE(all.contains(QStringLiteral("Km-enkénti üzemanyagköltség: 85,00 Ft / km")));  // 42500 / 500
}

TEST_F(ExpenseListings, YearListingTakesThePermitTextsAndItsPeriod)
{
    refuelling(QStringLiteral("2023-12-31"), 9000, 40, 20000);
    refuelling(QStringLiteral("2024-03-10"), 10000, 40, 20000);
    ExpenseListingOptions year;
    // The period restricts rows to 2024, so the 2023.12.31 refuelling must not appear. The title
    // is taken as given.
    year.period = yearRange(2024);
    year.permits = true;
    year.title = QStringLiteral("A(z) ABC123 rendszámú gépjármű tankolásai a(z) 2024. évre");
    const QString all = render(ExpenseListing::Refuellings, year).join(u'\n');
    EXPECT_TRUE(all.contains(QStringLiteral("2024. évre")));
    // With permits on, each permit prints its number and validity date as yyyy.MM.dd.
    EXPECT_TRUE(all.contains(QStringLiteral("Forgalmi eng.: FE-1234 (2026.05.01)"))) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("Környezetvédelmi eng.: ZK-99 (2025.04.30)")));
    EXPECT_FALSE(all.contains(QStringLiteral("2023.12.31")));
    EXPECT_TRUE(all.contains(QStringLiteral("2024.03.10")));
}

TEST_F(ExpenseListings, ServiceAndVignetteListings)
{
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO szerviz (rsz, datum, kmoraallas, munka, szerviznev, szervizcim, "
                                    "fizetendo, szamlaszam) VALUES (?, '2024-03-10', 10000, 'Olajcsere', 'Gumis Bt.', "
                                    "'Győr', 15000, 'SZ-7')"),
                     {kCar}));
    QString all = render(ExpenseListing::Services).join(u'\n');
    EXPECT_TRUE(all.contains(QStringLiteral("A(z) ABC123 rendszámú gépjármű szervizelései")));
    EXPECT_TRUE(all.contains(QStringLiteral("Olajcsere")));
    EXPECT_TRUE(all.contains(QStringLiteral("Gumis Bt. Győr SZ-7 15000,00 Ft"))) << all.toStdString();
    // With only one service, the minimum and the per-km cost print 0.
    EXPECT_TRUE(all.contains(QStringLiteral("Minimális szervízköltség: 0 Ft")));
    EXPECT_TRUE(all.contains(QStringLiteral("Km-enkénti szervízköltség: 0 Ft / km")));
    // The total is extracted on the line just before "Összesen:".
    EXPECT_TRUE(all.contains(QStringLiteral("\n15000,00 Ft\nÖsszesen:"))) << all.toStdString();

    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO matrica (rsz, datum, tipus, helyszin, szamla, osszeg, fizetesmod, "
                                    "start_date, end_date) VALUES (?, '2024-02-27', 'Éves', 'Online', 'M-1', 42980, "
                                    "'Bankkártya', '2024-03-01', '2025-02-28')"),
                     {kCar}));
    all = render(ExpenseListing::Vignettes).join(u'\n');
    EXPECT_TRUE(all.contains(QStringLiteral("A(z) ABC123 rendszámú gépjármű autópálya matrica vásárlásai")));
    EXPECT_TRUE(all.contains(QStringLiteral("2024.02.27 Éves Online Bankkártya M-1"))) << all.toStdString();
    // Validity start, end and amount are extracted together on one line.
    EXPECT_TRUE(all.contains(QStringLiteral("2024.03.01 2025.02.28 42980,00 Ft")));
}

TEST_F(ExpenseListings, StoredLineBreaksNeverGlueWordsAndHeadersKeepTheirLines)
{
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO szerviz (rsz, datum, kmoraallas, munka, szerviznev, szervizcim, "
                                    "fizetendo, szamlaszam) VALUES (?, '2024-03-10', 10000, ?, 'Gumis Bt.', "
                                    "'Győr', 15000, 'SZ-7')"),
                     {kCar, QStringLiteral("Olajcsere\r\nSzűrőcsere")}));
    refuelling(QStringLiteral("2024-03-10"), 10000, 40, 20000);
    // No WHERE clause is needed: there is a single refuelling row.
    ASSERT_TRUE(exec(QStringLiteral("UPDATE tankolas SET megjegyzes = ?"), {QStringLiteral("Teli tank\nAutópálya")}));

    // The work is two lines high: the break starts its second line.
    const QStringList services = render(ExpenseListing::Services);
    const QString serviceText = services.join(u'\n');
    EXPECT_FALSE(serviceText.contains(QStringLiteral("OlajcsereSzűrőcsere"))) << serviceText.toStdString();
    // Returns the index of the first line containing the word, or -1.
    const auto lineWith = [](const QStringList &lines, const QString &word) {
        for (int i = 0; i < lines.size(); ++i) {
            if (lines[i].contains(word))
                return i;
        }
        return -1;
    };
    const int oil = lineWith(services, QStringLiteral("Olajcsere"));
    const int filter = lineWith(services, QStringLiteral("Szűrőcsere"));
    ASSERT_GE(oil, 0);
    EXPECT_GT(filter, oil) << serviceText.toStdString();

    // The remark is one line: a blank stands for the break. The reading's header keeps "(km)".
    const QStringList refuellings = render(ExpenseListing::Refuellings);
    const QString refuellingText = refuellings.join(u'\n');
    EXPECT_TRUE(refuellingText.contains(QStringLiteral("Teli tank Autópálya"))) << refuellingText.toStdString();
    const int reading = lineWith(refuellings, QStringLiteral("Kmóra"));
    ASSERT_GE(reading, 0) << refuellingText.toStdString();
    // The header may wrap, so the three lines from "Kmóra" on are searched together.
    EXPECT_TRUE(refuellings.mid(reading, 3).join(u' ').contains(QStringLiteral("(km)"))) << refuellingText.toStdString();
}

TEST_F(ExpenseListings, PrintButtonPreviewsTheCarsListing)
{
    const QString pdf = database->dir() + QStringLiteral("/preview.pdf");
    // Previews go to this PDF instead of a window until the capture file is reset to empty below.
    report::Report::setPreviewCaptureFile(pdf);
    ServicesWindow w;
    showWindow(w);
    // A plate must be picked and the car page passed before the print button lists that car.
    w.carPage()->plateList->setCurrentRow(0);
    w.carPage()->nextButton->click();
    const int before = report::Report::previewCount();
    w.printAllButton->click();
    report::Report::setPreviewCaptureFile(QString());
    // Exactly one preview per click.
    EXPECT_EQ(report::Report::previewCount(), before + 1);
    EXPECT_TRUE(pdfText(pdf).contains(QStringLiteral("rendszámú gépjármű szervizelései")));
    // The button is enabled again after the preview.
    EXPECT_TRUE(w.printAllButton->isEnabled());
}
