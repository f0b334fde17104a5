// The figures of the printouts, read as tables without any window.
#include "data/carheading.h"
#include "reports/allexpenses.h"
#include "reports/selection.h"
#include "reports/summaries.h"
#include "reports/triplog.h"
#include "data/valuerules.h"
#include "reportfixture.h"

using namespace zirp;
using namespace zirp::reports;
using zirp::test::addTrip;
using zirp::test::Trip;

namespace {

// Fixture for the database-backed tests. Each test starts with two cars: "ABC123" from
// addReportCar and a bare "XYZ999". Tests use the second car to check that one plate's rows never
// appear in another plate's results.
class ReportData : public zirp::test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        test::addReportCar();
        // CarHeadingTexts expects this car's registration line to come out with empty parentheses,
        // so it is given no extra data here.
        test::addCar(QStringLiteral("XYZ999"));
    }
};

// These helpers only pair a kind with its text and check nothing. That lets malformed texts such
// as "20x6" be built and then rejected by isValid.
Period year(const QString &y)
{
    return {PeriodKind::Year, y};
}
Period month(const QString &m)
{
    return {PeriodKind::Month, m};
}

// Trip dates are stored with dashes, but month periods come back as "YYYY.MM". Two November trips
// yield a single "2006.11", and the list is ascending even though the trips were added out of
// order. The 2005 trip belongs to XYZ999 and appears only under that plate.
TEST_F(ReportData, MonthsAreTwoDigitSortedAndDistinct)
{
    addTrip({.date = "2006-11-03"});
    addTrip({.date = "2006-01-20"});
    addTrip({.date = "2006-11-25"});
    addTrip({.date = "2005-12-31", .plate = "XYZ999"});
    EXPECT_EQ(periodsFor("ABC123", Content::TripLog, PeriodKind::Month), QStringList({"2006.01", "2006.11"}));
    EXPECT_EQ(periodsFor("ABC123", Content::TripLog, PeriodKind::Year), QStringList({"2006"}));
    EXPECT_EQ(periodsFor("XYZ999", Content::TripLog, PeriodKind::Year), QStringList({"2005"}));
}

// AllExpenses periods are the union of the trips, refuellings, services and vignettes. March 2006
// is held by both a trip and a refuelling and appears once. The 2004 vignette and the 2007 service
// widen the span on either side.
TEST_F(ReportData, AllExpensesListTheUnionOfTheFourRegisters)
{
    addTrip({.date = "2006-03-10"});
    test::addRefuelling("ABC123", "2006-03-28", 40, 20000);  // the same month as the trip
    test::addService("ABC123", "2007-02-01", 15000);
    test::addVignette("ABC123", "2004-07-15", 3000);
    EXPECT_EQ(periodsFor("ABC123", Content::AllExpenses, PeriodKind::Month),
              QStringList({"2004.07", "2006.03", "2007.02"}));
    EXPECT_EQ(periodsFor("ABC123", Content::AllExpenses, PeriodKind::Year), QStringList({"2004", "2006", "2007"}));
    // A single-register content sees only its own rows, so Refuelling ignores the trip, service
    // and vignette months.
    EXPECT_EQ(periodsFor("ABC123", Content::Refuelling, PeriodKind::Month), QStringList({"2006.03"}));
    EXPECT_EQ(periodsFor("ABC123", Content::Vignette, PeriodKind::Year), QStringList({"2004"}));
}

// contentsFor offers only registers that hold rows for the plate, in a fixed order. AllExpenses
// comes last and appears as soon as any one register has a row.
TEST_F(ReportData, ContentsAreOfferedOnlyForRegistersWithRows)
{
    EXPECT_TRUE(contentsFor("ABC123").isEmpty());  // no rows: no "Minden kiadás" either
    test::addRefuelling("ABC123", "2006-03-28", 40, 20000);
    EXPECT_EQ(contentsFor("ABC123"), QList<Content>({Content::Refuelling, Content::AllExpenses}));
    addTrip({.date = "2006-03-10"});
    test::addService("ABC123", "2006-03-01", 100);
    test::addVignette("ABC123", "2006-03-01", 100);
    EXPECT_EQ(contentsFor("ABC123"), QList<Content>({Content::TripLog, Content::Refuelling, Content::Service,
                                                      Content::Vignette, Content::AllExpenses}));
    // XYZ999 still gets nothing while ABC123 has all four registers filled, so the check is per
    // plate.
    EXPECT_TRUE(contentsFor("XYZ999").isEmpty());
}

// Table-driven check of the dispatch. For every content and period kind it checks whether the
// rows-or-summary question is asked, and which routine a Yes and a No answer select.
TEST(ReportDispatch, RoutineForEveryChoice)
{
    struct Case {
        Content content;
        PeriodKind kind;
        bool asks;
        Routine rows, summary;  // the routine for Yes and for No
    };
    // Only year periods of the four single registers ask the question. Month periods and both
    // AllExpenses kinds map to one routine whatever the answer, so their rows and summary fields
    // hold the same value.
    const Case cases[] = {
        {Content::TripLog, PeriodKind::Month, false, Routine::TripLog, Routine::TripLog},
        {Content::TripLog, PeriodKind::Year, true, Routine::TripLog, Routine::TripSummary},
        {Content::Refuelling, PeriodKind::Month, false, Routine::RefuellingListing, Routine::RefuellingListing},
        {Content::Refuelling, PeriodKind::Year, true, Routine::RefuellingListing, Routine::RefuellingSummary},
        {Content::Service, PeriodKind::Month, false, Routine::ServiceListing, Routine::ServiceListing},
        {Content::Service, PeriodKind::Year, true, Routine::ServiceListing, Routine::ServiceSummary},
        {Content::Vignette, PeriodKind::Month, false, Routine::VignetteListing, Routine::VignetteListing},
        {Content::Vignette, PeriodKind::Year, true, Routine::VignetteListing, Routine::VignetteSummary},
        {Content::AllExpenses, PeriodKind::Month, false, Routine::MonthExpenses, Routine::MonthExpenses},
        {Content::AllExpenses, PeriodKind::Year, false, Routine::YearExpenses, Routine::YearExpenses},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(contentText(c.content).toStdString() + (c.kind == PeriodKind::Year ? " year" : " month"));
        EXPECT_EQ(asksRowsOrSummary(c.content, c.kind), c.asks);
        EXPECT_EQ(routineFor(c.content, c.kind, true), c.rows);
        EXPECT_EQ(routineFor(c.content, c.kind, false), c.summary);
        // Mapping a content to its text and back must give the same content, for every case.
        EXPECT_EQ(contentFromText(contentText(c.content)), c.content);
    }
    EXPECT_FALSE(contentFromText("Szerviz").has_value());  // the items are recognised by their exact texts
}

// Listing titles embed the plate and the period text. A year gets a trailing dot ("2006."), while
// a month text is used as given ("2006.11").
TEST(ReportPeriod, TextsAndRanges)
{
    EXPECT_EQ(listingTitle(Content::Refuelling, "ABC123", year("2006")),
              "A(z) ABC123 rendszámú gépjármű tankolásai a(z) 2006. évre");
    EXPECT_EQ(listingTitle(Content::Vignette, "ABC123", month("2006.11")),
              "A(z) ABC123 rendszámú gépjármű matrica vásárlásai a(z) 2006.11 hónapra");
    EXPECT_EQ(listingTitle(Content::Service, "ABC123", month("2006.01")),
              "A(z) ABC123 rendszámú gépjármű szervizelései a(z) 2006.01 hónapra");
    // range() yields the first and last day, both inclusive. February 2008 ends on the 29th
    // because 2008 is a leap year.
    EXPECT_EQ(month("2006.02").range().first, QDate(2006, 2, 1));
    EXPECT_EQ(month("2008.02").range().last, QDate(2008, 2, 29));
    EXPECT_EQ(year("2006").range().last, QDate(2006, 12, 31));
    // Each of these is rejected: a non-digit year, a three-digit year, month 13, a one-digit
    // month, and a dash separator. A valid month text is exactly "YYYY.MM" with a month from 01 to
    // 12.
    for (const Period &bad : {year("20x6"), year("200"), month("2006.13"), month("2006.1"), month("2006-01")})
        EXPECT_FALSE(bad.isValid()) << bad.text.toStdString();
}

// Boundary check: 2006-12-31 belongs to December and to 2006, while 2007-01-01 belongs to neither.
// The 2006-11-30 trip counts in the year but not in December.
TEST_F(ReportData, LastDayOfTheYearCountsFirstDayOfTheNextDoesNot)
{
    addTrip({.date = "2006-12-31", .km = 10, .liter = 0.75, .forint = 100});
    addTrip({.date = "2007-01-01", .km = 1000, .liter = 75, .forint = 9000});
    addTrip({.date = "2006-11-30", .km = 20, .liter = 1.5, .forint = 200});
    EXPECT_EQ(tripLogRows("ABC123", month("2006.12")).rowCount(), 1);
    EXPECT_EQ(tripLogRows("ABC123", year("2006")).rowCount(), 2);

    // A year summary has 12 month rows, with January at index 0, followed by a total row at index
    // 12. Here December holds 10 km and the total is 10 + 20 = 30. January reads 0 because empty
    // months still get a row.
    const report::DataTable summary = yearSummary(SummaryKind::Trip, "ABC123", 2006);
    ASSERT_EQ(summary.rowCount(), 13);
    EXPECT_EQ(summary.value(11, "km").toLongLong(), 10);
    EXPECT_EQ(summary.value(12, "km").toLongLong(), 30);
    EXPECT_EQ(summary.value(0, "km").toLongLong(), 0);
    // yearExpenses uses the same layout: December's trip costs 100 and the total is 100 + 200 =
    // 300. The 9000 Ft trip from 2007-01-01 shows up only in that month's monthExpenses.
    const report::DataTable expenses = yearExpenses("ABC123", 2006);
    EXPECT_EQ(expenses.value(11, "utazas").toLongLong(), 100);
    EXPECT_EQ(expenses.value(12, "osszesen").toLongLong(), 300);
    EXPECT_EQ(monthExpenses("ABC123", 2007, 1).value(0, "utazas").toLongLong(), 9000);
}

// The three legs share round-trip id 12. The plain trip comes first because it is a day earlier.
// Rows without a round trip print an empty korut.
TEST_F(ReportData, TripLogRowsCarryTheirPrintedTexts)
{
    // A round trip of three legs, written out of order, and a plain trip between them.
    addTrip({.date = "2006-05-02", .km = 40, .partner = "Harmadik", .korut = "V", .korutid = 12});
    addTrip({.date = "2006-05-02", .km = 30, .partner = "Első", .korut = "E", .korutid = 12});
    addTrip({.date = "2006-05-01", .km = 0, .partner = "Sima", .town = 13, .bothWays = true, .comment = "megj"});
    addTrip({.date = "2006-05-02", .km = 20, .partner = "Második", .korut = "K", .korutid = 12});
    const report::DataTable t = tripLogRows("ABC123", month("2006.05"));
    ASSERT_EQ(t.rowCount(), 4);
    EXPECT_EQ(t.value(0, "partnernev").toString(), "Sima");
    EXPECT_EQ(t.value(0, "korut").toString(), "");
    // bothWays prints "Igen" when set and "Nem" when not, as row 3 shows. The town id is printed
    // as "(country code) town name".
    EXPECT_EQ(t.value(0, "odavissza").toString(), "Igen");
    EXPECT_EQ(t.value(0, "varos").toString(), "(AUT) Wien");
    EXPECT_EQ(t.value(0, "comment").toString(), "megj");
    // The date column stays a QDate rather than formatted text.
    EXPECT_EQ(t.value(0, "datum").toDate(), QDate(2006, 5, 1));
    // Legs in date and id order: the order they were written in.
    EXPECT_EQ(t.value(1, "korut").toString(), "/ vége (12)");
    EXPECT_EQ(t.value(2, "korut").toString(), "\\ eleje (12)");
    EXPECT_EQ(t.value(3, "korut").toString(), "| állomás (12)");
    EXPECT_EQ(t.value(3, "odavissza").toString(), "Nem");
    EXPECT_EQ(t.value(3, "varos").toString(), "(HUN) Győr");
}

// Each case starts from a default TripLogOptions and switches off one flag. The "none" row shows
// every figure printed, so km, litres and forints are on by default. Figures use a space as the
// thousands separator ("1 234") and a decimal comma with two places ("92,55"), and the amount is
// also written out in words.
TEST(TripLogSummary, SumsWithAndWithoutEachPrintFlag)
{
    const TripLogTotals totals{1234, 92.55, 1100};
    struct Case {
        const char *off;
        // A pointer to member lets one loop clear any bool flag. nullptr leaves every option at
        // its default.
        bool TripLogOptions::*flag;
        QString km, liter, forint, amount;
    };
    const Case cases[] = {
        {"none", nullptr, "1 234", "92,55", "1 100", "azaz egyezeregyszáz Forint"},
        {"printkm", &TripLogOptions::printkm, "", "92,55", "1 100", "azaz egyezeregyszáz Forint"},
        {"printliter", &TripLogOptions::printliter, "1 234", "", "1 100", "azaz egyezeregyszáz Forint"},
        {"printforint", &TripLogOptions::printforint, "1 234", "92,55", "", ""},
        // Partner and comment flags change rows, not the totals.
        {"printpartner", &TripLogOptions::printpartner, "1 234", "92,55", "1 100", "azaz egyezeregyszáz Forint"},
        {"printcommentutazas", &TripLogOptions::printcommentutazas, "1 234", "92,55", "1 100",
         "azaz egyezeregyszáz Forint"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.off);
        TripLogOptions o;
        if (c.flag)
            o.*(c.flag) = false;
        const TripLogSummaryTexts t = tripLogSummaryTexts(totals, o);
        EXPECT_EQ(t.km, c.km);
        // A unit is blanked together with its figure and printed whenever the figure is printed.
        EXPECT_EQ(t.kmUnit.isEmpty(), c.km.isEmpty());
        EXPECT_EQ(t.liter, c.liter);
        EXPECT_EQ(t.literUnit.isEmpty(), c.liter.isEmpty());
        EXPECT_EQ(t.forint, c.forint);
        // Turning off printforint blanks the figure, its "Ft" unit and the amount-in-words line.
        EXPECT_EQ(t.forintUnit, c.forint.isEmpty() ? QString() : QStringLiteral("Ft"));
        EXPECT_EQ(t.amountLine, c.amount);
    }
    // An empty period: the masks print zero as "*", the words as "nulla".
    const TripLogSummaryTexts empty = tripLogSummaryTexts({}, TripLogOptions{});
    EXPECT_EQ(empty.km, "*");
    EXPECT_EQ(empty.forint, "*");
    // Unlike km and forint, the litre figure keeps two decimals and prints "0,00" rather than the
    // star.
    EXPECT_EQ(empty.liter, "0,00");
    EXPECT_EQ(empty.amountLine, "azaz nulla Forint");
}

TEST_F(ReportData, TripLogTotalsAreExactToTheHundredth)
{
    // 0.1 + 0.2 and friends: the total is added in hundredths, so it prints as typed.
    for (double l : {0.1, 0.2, 0.3, 1000.07})
        addTrip({.date = "2006-01-05", .km = 1, .liter = l, .forint = 3});
    // Four trips give 4 × 1 = 4 km and 4 × 3 = 12 Ft. The litres total 0.1 + 0.2 + 0.3 + 1000.07 =
    // 1000.67.
    const TripLogTotals totals = tripLogTotals(tripLogRows("ABC123", year("2006")));
    EXPECT_EQ(totals.km, 4);
    EXPECT_EQ(totals.forint, 12);
    EXPECT_DOUBLE_EQ(totals.liter, 1000.67);
}

TEST_F(ReportData, TripSummaryKeepsTheLitresHundredthsAndRoundsKmAndCost)
{
    // March gets 60.1 + 63.5 = 123.6 L. The year totals are 800 + 850 + 27 + 1 + 2 = 1680 km,
    // 30000 + 31000 + 1000 + 10 + 20 = 62030 Ft and 126.4 L.
    addTrip({.date = "2006-03-01", .km = 800, .liter = 60.1, .forint = 30000});
    addTrip({.date = "2006-03-20", .km = 850, .liter = 63.5, .forint = 31000});
    addTrip({.date = "2006-05-02", .km = 27, .liter = 2.5, .forint = 1000});
    // Hundredths that add up to float noise as doubles (0.1 + 0.2) still sum exactly.
    addTrip({.date = "2006-07-01", .km = 1, .liter = 0.1, .forint = 10});
    addTrip({.date = "2006-07-02", .km = 2, .liter = 0.2, .forint = 20});
    const report::DataTable t = yearSummary(SummaryKind::Trip, "ABC123", 2006);
    EXPECT_EQ(t.columns, QStringList({"honap", "km", "liter", "forint"}));
    EXPECT_EQ(t.value(2, "honap").toString(), "Március");
    EXPECT_DOUBLE_EQ(t.value(2, "liter").toDouble(), 123.6);
    EXPECT_DOUBLE_EQ(t.value(4, "liter").toDouble(), 2.5);
    // July is compared exactly, not with EXPECT_DOUBLE_EQ. Adding in hundredths makes 0.1 + 0.2
    // give exactly the double 0.3, whereas plain double addition gives 0.30000000000000004.
    EXPECT_EQ(t.value(6, "liter").toDouble(), 0.3);
    EXPECT_EQ(t.value(12, "honap").toString(), "Összesen:");
    EXPECT_DOUBLE_EQ(t.value(12, "liter").toDouble(), 126.4);
    EXPECT_EQ(t.value(12, "km").toLongLong(), 1680);
    EXPECT_EQ(t.value(12, "forint").toLongLong(), 62030);
    // The year equals the trip log's totals, litres to the hundredth.
    const TripLogTotals log = tripLogTotals(tripLogRows("ABC123", year("2006")));
    // Both paths must produce identical numbers, so both must total the litres the same way.
    EXPECT_EQ(t.value(12, "liter").toDouble(), log.liter);
    EXPECT_EQ(t.value(12, "km").toLongLong(), log.km);
    EXPECT_EQ(t.value(12, "forint").toLongLong(), log.forint);
    // The year of whole figures is the sum of its months.
    qint64 km = 0, forint = 0;
    // Only the whole-number columns are summed here; the litres are not re-added as doubles.
    for (int m = 0; m < 12; ++m) {
        km += t.value(m, "km").toLongLong();
        forint += t.value(m, "forint").toLongLong();
    }
    EXPECT_EQ(km, t.value(12, "km").toLongLong());
    EXPECT_EQ(forint, t.value(12, "forint").toLongLong());
}

// These summaries keep fractional values. February holds 40.25 + 10 = 50.25 L and 20125.5 + 5000 =
// 25125.5 Ft. The amount column is named "fizetendo" for refuellings and services but "osszeg" for
// vignettes.
TEST_F(ReportData, ExpenseSummariesKeepTheirDecimals)
{
    test::addRefuelling("ABC123", "2006-02-10", 40.25, 20125.5);
    test::addRefuelling("ABC123", "2006-02-20", 10, 5000);
    test::addService("ABC123", "2006-07-01", 15000.75);
    test::addVignette("ABC123", "2006-07-01", 3500);
    const report::DataTable refuel = yearSummary(SummaryKind::Refuelling, "ABC123", 2006);
    EXPECT_EQ(refuel.columns, QStringList({"honap", "liter", "fizetendo"}));
    EXPECT_DOUBLE_EQ(refuel.value(1, "liter").toDouble(), 50.25);
    EXPECT_DOUBLE_EQ(refuel.value(1, "fizetendo").toDouble(), 25125.5);
    // February is the only month with refuellings, so the total row equals it.
    EXPECT_DOUBLE_EQ(refuel.value(12, "fizetendo").toDouble(), 25125.5);
    // Index 6 is July, the month of the service.
    EXPECT_DOUBLE_EQ(yearSummary(SummaryKind::Service, "ABC123", 2006).value(6, "fizetendo").toDouble(), 15000.75);
    EXPECT_DOUBLE_EQ(yearSummary(SummaryKind::Vignette, "ABC123", 2006).value(12, "osszeg").toDouble(), 3500);
    EXPECT_EQ(summaryTitle(SummaryKind::Vignette, "ABC123", 2006),
              "A(z) ABC123 rendszámú gépjármű autópálya matricáinak 2006 éves összesítője");
}

TEST_F(ReportData, MonthExpensesRoundHalvesToEven)
{
    addTrip({.date = "2006-09-01", .km = 120, .liter = 9, .forint = 4500});
    test::addRefuelling("ABC123", "2006-09-03", 40.5, 20000.5);  // 40 L, 20 000 Ft
    test::addService("ABC123", "2006-09-04", 1001.5);           // 1 002 Ft
    test::addVignette("ABC123", "2006-10-01", 3000);             // another month
    // The month comes out as a single row. Its litre column is the rounded refuelling figure (40),
    // not the trip's 9 litres. Its km column comes from the trips.
    const report::DataTable t = monthExpenses("ABC123", 2006, 9);
    ASSERT_EQ(t.rowCount(), 1);
    EXPECT_EQ(t.value(0, "utazas").toLongLong(), 4500);
    EXPECT_EQ(t.value(0, "km").toLongLong(), 120);
    EXPECT_EQ(t.value(0, "liter").toLongLong(), 40);
    EXPECT_EQ(t.value(0, "tankolas").toLongLong(), 20000);
    EXPECT_EQ(t.value(0, "szerviz").toLongLong(), 1002);
    EXPECT_EQ(t.value(0, "matrica").toLongLong(), 0);
    // The total adds the already rounded parts: 4500 + 20000 + 1002 + 0.
    EXPECT_EQ(t.value(0, "osszesen").toLongLong(), 4500 + 20000 + 1002);
    // A month with a vignette only.
    const report::DataTable october = monthExpenses("ABC123", 2006, 10);
    EXPECT_EQ(october.value(0, "utazas").toLongLong(), 0);
    EXPECT_EQ(october.value(0, "osszesen").toLongLong(), 3000);
}

TEST_F(ReportData, YearExpensesTotalIsTheSumOfTheMonths)
{
    addTrip({.date = "2006-01-15", .forint = 1001});
    addTrip({.date = "2006-06-15", .forint = 2002});
    test::addRefuelling("ABC123", "2006-06-20", 10, 0.5);   // rounds to 0
    test::addRefuelling("ABC123", "2006-08-20", 10, 1.5);   // rounds to 2
    test::addService("ABC123", "2006-08-21", 2.5);          // rounds to 2
    test::addVignette("ABC123", "2006-12-31", 7000);
    // Each part is rounded per month before being added, so the total row can be checked against
    // the month rows exactly.
    const report::DataTable t = yearExpenses("ABC123", 2006);
    ASSERT_EQ(t.rowCount(), 13);
    qint64 sum = 0;
    for (int m = 0; m < 12; ++m) {
        const qint64 parts = t.value(m, "utazas").toLongLong() + t.value(m, "tankolas").toLongLong()
                             + t.value(m, "matrica").toLongLong() + t.value(m, "szerviz").toLongLong();
        EXPECT_EQ(t.value(m, "osszesen").toLongLong(), parts) << m + 1;
        sum += parts;
    }
    EXPECT_EQ(t.value(12, "osszesen").toLongLong(), sum);
    // The parts are 1001 and 2002 from the trips, 0 and 2 from the two refuellings, 2 from the
    // service and 7000 from the vignette.
    EXPECT_EQ(sum, 1001 + 2002 + 0 + 2 + 2 + 7000);
    // Index 2 is March, which has no rows, so its total is 0.
    EXPECT_EQ(t.value(2, "osszesen").toLongLong(), 0);
}

// carHeading returns ready-to-print texts. Capacity gets a "ccm" suffix and the norm a decimal
// comma plus "liter". The site is prefixed with the country code in parentheses. Each permit is
// printed as caption, number and expiry date in "YYYY.MM.DD" form inside parentheses. The fuel
// text is only checked to be non-empty.
TEST_F(ReportData, CarHeadingTexts)
{
    const CarHeading h = carHeading("ABC123");
    EXPECT_EQ(h.owner, "Teszt Elek");
    EXPECT_EQ(h.type, "Opel Astra");
    EXPECT_EQ(h.capacity, "1600 ccm");
    EXPECT_EQ(h.norm, "7,5 liter");
    EXPECT_EQ(h.site, "(HUN) Budapest Fő utca 1.");
    EXPECT_EQ(h.registration, "Forgalmi eng.: FE123456 (2027.05.31)");
    EXPECT_EQ(h.inspection, "Környezetvédelmi eng.: ZK98765 (2026.12.31)");
    EXPECT_FALSE(h.fuel.isEmpty());
    // A car without permits prints the captions and empty parentheses.
    EXPECT_EQ(carHeading("XYZ999").registration, "Forgalmi eng.: ()");
}

TEST_F(ReportData, FailingStatementsComeBackWithTheDatabaseReason)
{
    addTrip({.date = "2006-01-05", .km = 1});
    // Renaming the trip table makes every query that reads it fail.
    ASSERT_TRUE(exec("ALTER TABLE utazas RENAME TO utazas_regi"));
    struct Case {
        const char *what;
        std::function<QString()> read;
    };
    // Each reader fills the optional QString out-parameter. The test expects that text to contain
    // the name of the missing table, which shows the database's own reason was passed through.
    const Case cases[] = {
        {"trip log", [] { QString e; tripLogRows("ABC123", year("2006"), &e); return e; }},
        {"summary", [] { QString e; yearSummary(SummaryKind::Trip, "ABC123", 2006, &e); return e; }},
        {"month", [] { QString e; monthExpenses("ABC123", 2006, 1, &e); return e; }},
        {"year", [] { QString e; yearExpenses("ABC123", 2006, &e); return e; }},
        {"periods", [] { QString e; periodsFor("ABC123", Content::AllExpenses, PeriodKind::Year, &e); return e; }},
    };
    for (const Case &c : cases)
        EXPECT_TRUE(c.read().contains("utazas")) << c.what;
    // The car table is renamed only after the trip-table checks, since carHeading reads "auto"
    // instead.
    ASSERT_TRUE(exec("ALTER TABLE auto RENAME TO auto_regi"));
    QString error;
    carHeading("ABC123", &error);
    EXPECT_TRUE(error.contains("auto")) << error.toStdString();
}

} // namespace

// Rows another tool changed: the log stops and names the car, the row and the column instead of
// counting 'abc' as 0, wrapping 1e300 into a negative total, or leaving a trip out.
TEST_F(ReportData, ATripLogStopsAtARowOutOfRangeAndNamesIt)
{
    // Each case damages the 2006-05-10 trip directly through SQL. The log must then return no rows
    // and an error naming the plate, the quoted column and the day, followed by the "nem készült
    // el" phrase.
    struct Case {
        const char *what;
        const char *change;
        const char *column;
        const char *day;
    };
    // A date that does not exist is reported as its stored text, "2024-02-30". A NULL date is
    // reported as "dátum nélküli" instead of a day.
    const Case cases[] = {
        {"km 'abc'", "UPDATE utazas SET km = 'abc' WHERE datum = '2006-05-10'", "„km”", "2006-05-10"},
        {"litres 1e300", "UPDATE utazas SET liter = 1e300 WHERE datum = '2006-05-10'", "„liter”", "2006-05-10"},
        {"no such day", "UPDATE utazas SET datum = '2024-02-30' WHERE datum = '2006-05-10'", "„datum”", "2024-02-30"},
        {"no day at all", "UPDATE utazas SET datum = NULL WHERE datum = '2006-05-10'", "„datum”", "dátum nélküli"},
        {"negative forint", "UPDATE utazas SET forint = -40 WHERE datum = '2006-05-10'", "„forint”", "2006-05-10"},
    };
    for (const Case &c : cases) {
        // The table is emptied before each case, so every case starts from exactly two valid
        // trips.
        EXPECT_TRUE(exec(QStringLiteral("DELETE FROM utazas")));
        addTrip({.date = "2006-05-03", .km = 10, .liter = 1, .forint = 100});
        addTrip({.date = "2006-05-10", .km = 20, .liter = 2, .forint = 200});
        ASSERT_TRUE(exec(QString::fromUtf8(c.change))) << c.what;
        QString error;
        const report::DataTable t = tripLogRows("ABC123", month("2006.05"), &error);
        // The whole log is refused: the valid 2006-05-03 trip is not returned either.
        EXPECT_EQ(t.rowCount(), 0) << c.what;
        EXPECT_TRUE(error.contains(QStringLiteral("ABC123"))) << c.what << ": " << error.toStdString();
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.column))) << c.what << ": " << error.toStdString();
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.day))) << c.what << ": " << error.toStdString();
        EXPECT_TRUE(error.contains(QStringLiteral("nem készült el"))) << c.what;
    }
    // Another car's broken row does not stop this car's log.
    EXPECT_TRUE(exec(QStringLiteral("DELETE FROM utazas")));
    addTrip({.date = "2006-05-03", .km = 10, .liter = 1, .forint = 100});
    addTrip({.date = "2006-05-04", .km = 10, .plate = "XYZ999"});
    EXPECT_TRUE(exec(QStringLiteral("UPDATE utazas SET km = -1 WHERE rendszam = 'XYZ999'")));
    QString error;
    // ABC123's log still gets its one row and no error, because the damaged row belongs to XYZ999.
    EXPECT_EQ(tripLogRows("ABC123", month("2006.05"), &error).rowCount(), 1);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    // outOfRangeRowsEverywhere scans every car, up to kOutOfRangeListLimit rows. It finds only
    // XYZ999's km row, and outOfRangeListing turns the list into text naming the plate, the day
    // and the trip.
    const QList<OutOfRangeRow> listed = outOfRangeRowsEverywhere(kOutOfRangeListLimit);
    ASSERT_EQ(listed.size(), 1);
    EXPECT_EQ(listed.first().plate, QStringLiteral("XYZ999"));
    EXPECT_EQ(listed.first().column, QStringLiteral("km"));
    EXPECT_TRUE(outOfRangeListing(listed).contains(QStringLiteral("XYZ999 gépjármű 2006-05-04 napi utazása")))
        << outOfRangeListing(listed).toStdString();
}
