// The check ("Ellenőrzés") of a car's period, its window and the check before a trip log prints.
#include "reports/reportfixture.h"

#include "base/appstate.h"
#include "base/ui/prompt.h"
#include "base/ui/radiogroup.h"
#include "booking/triprules.h"
#include "data/readings.h"
#include "reports/auditcheck.h"
#include "reports/readinglines.h"
#include "reports/reprice.h"
#include "reports/selection.h"
#include "reports/ui/summaryreports.h"
#include "reports/ui/auditwindow.h"
#include "reports/ui/reportselectionwindow.h"

#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

using namespace zirp;
using namespace zirp::reports;
using namespace zirp::test;

namespace {

// Matches the start of the item text, so a period like "2024.03" can be found by its prefix. There
// must be exactly one match; otherwise the ASSERT ends only this helper, not the test.
void click(QListWidget *list, const QString &text)
{
    const auto items = list->findItems(text, Qt::MatchStartsWith);
    ASSERT_EQ(items.size(), 1) << text.toStdString();
    // Scrolling first keeps the item's rectangle inside the viewport, so the mouse click lands on
    // it.
    list->scrollToItem(items.first());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(items.first()).center());
}

const QString kCar = QStringLiteral("ABC123");
const DateRange kMarch{QDate(2024, 3, 1), QDate(2024, 3, 31)};

class AuditCheck : public DbTest {
public:
    void SetUp() override
    {
        // The base SetUp runs first, so the database exists before the car is added.
        DbTest::SetUp();
        addReportCar(kCar);
        // The km fee of 9 in the settings matches the 9 passed to auditPeriod and planReprice in
        // these tests.
        appState().settings.kmforint = 9;
    }
    // A trip costed as booking costs it on the fixture's price of its day (95: 601 in March).
    void trip(const QString &date, int km, int price = 601)
    {
        // The cost is computed as booking would compute it. The numbers in these tests fit liters
        // × price + km × 9: for 120 km at 7.5 l there are 9 l, and at 583 that gives 9 × 583 + 120
        // × 9 = 6 327.
        Trip t;
        t.date = date;
        t.km = km;
        t.liter = tripLiters(km, 7.5);
        t.forint = tripCost(km, 7.5, price, 9);
        t.plate = kCar;
        addTrip(t);
    }
    void reading(const char *table, const QString &date, int km, double liter = 40)
    {
        // kmora goes through insertOwnReading. tankolas gets fuel type 1 and the given liters. Any
        // other name writes a szerviz row.
        if (QLatin1String(table) == QLatin1String("kmora"))
            ASSERT_TRUE(insertOwnReading(kCar, QDate::fromString(date, Qt::ISODate), km));
        else if (QLatin1String(table) == QLatin1String("tankolas"))
            ASSERT_TRUE(exec(QStringLiteral("INSERT INTO tankolas (rsz, datum, kmoraallas, uzemanyagtipus, liter) "
                                            "VALUES (?, ?, ?, 1, ?)"), {kCar, date, km, liter}));
        else
            ASSERT_TRUE(exec(QStringLiteral("INSERT INTO szerviz (rsz, datum, kmoraallas) VALUES (?, ?, ?)"),
                             {kCar, date, km}));
    }
    QList<AuditFinding::Kind> kinds(const DateRange &range = kMarch)
    {
        // The kinds come back in the order of the findings, so tests compare their order too.
        const AuditResult r = auditPeriod(kCar, range, 9);
        EXPECT_TRUE(r.ok()) << r.error.toStdString();
        QList<AuditFinding::Kind> out;
        for (const AuditFinding &f : r.findings)
            out << f.kind;
        return out;
    }
};

using K = AuditFinding::Kind;

TEST_F(AuditCheck, ACleanMonthHasNoFinding)
{
    // Each stretch of 500 km covers the trips booked in it (120, then 300), so there is nothing to
    // report.
    reading("kmora", "2024-03-01", 10000);
    trip("2024-03-05", 120);
    reading("tankolas", "2024-03-10", 10500);
    trip("2024-03-12", 300);
    reading("szerviz", "2024-03-31", 11000);
    EXPECT_TRUE(kinds().isEmpty());
}

TEST_F(AuditCheck, BusinessKmBeyondTheDistanceBetweenTwoReadingsNamesBoth)
{
    // 400 + 200 = 600 km is booked between 10 000 and 10 500, which is 500 km. The 100 km on 11
    // March falls in the 200 km stretch up to 10 700.
    reading("tankolas", "2024-03-01", 10000);
    trip("2024-03-05", 400);
    trip("2024-03-10", 200);  // on the day of the second reading: it belongs to the stretch ending there
    reading("tankolas", "2024-03-10", 10500);
    trip("2024-03-11", 100);  // after it: the next stretch
    reading("kmora", "2024-03-20", 10700);
    const AuditResult r = auditPeriod(kCar, kMarch, 9);
    ASSERT_EQ(r.findings.size(), 1);
    const AuditFinding &f = r.findings.first();
    EXPECT_EQ(f.kind, K::Stretch);
    EXPECT_EQ(f.first, QDate(2024, 3, 1));
    EXPECT_EQ(f.last, QDate(2024, 3, 10));
    EXPECT_EQ(f.text, QStringLiteral("A(z) 2024.03.01, 10 000 km (tankolás) és a(z) 2024.03.10, 10 500 km (tankolás) "
                                     "km-óra állás között 500 km a megtett távolság, de 600 km üzleti utat könyveltek. "
                                     "Csökkentse az üzleti utakat, vagy javítsa a km-óra állást!"));
    // line() puts the plate and the date range in front of the text, separated by two spaces.
    EXPECT_EQ(f.line(), QStringLiteral("ABC123  2024.03.01–2024.03.10  ") + f.text);
}

TEST_F(AuditCheck, EachRuleFindsItsFault)
{
    struct Case {
        const char *name;
        std::function<void(AuditCheck &)> setUp;
        QList<K> expected;
    };
    const QList<Case> cases = {
        {"a reading going down across registers",
         [](AuditCheck &t) {
             t.reading("tankolas", "2024-03-01", 10000);
             t.reading("kmora", "2024-03-15", 9000);
         },
         {K::Descending}},
        {"more litres than refuelled (a warning)",
         [](AuditCheck &t) {
             t.reading("tankolas", "2024-03-01", 10000, 5);
             // Only 5 liters were refuelled, against 9 used.
             t.trip("2024-03-05", 120);  // 9 litres
         },
         {K::Litres}},
        {"no refuelling in the period: litres are not compared",
         [](AuditCheck &t) { t.trip("2024-03-05", 120); },
         {}},
        {"a day without a fuel price",
         [](AuditCheck &t) { t.trip("2024-04-02", 120); },
         {K::NoPrice}},
        {"costed with another month's price",
         [](AuditCheck &t) { t.trip("2024-03-05", 120, 566); },
         {K::CostDiffers}},
        {"a cost no stored price gives",
         [](AuditCheck &t) { t.trip("2024-03-05", 120, 1234); },
         {K::CostDiffers}},
        {"a trip of 0 km",
         [](AuditCheck &t) { t.trip("2024-03-05", 0); },
         {K::ZeroKm}},
        {"1 500 km a day is allowed, more is not",
         [](AuditCheck &t) {
             // 1 000 + 500 on 5 March totals exactly 1 500 and passes. The 1 501 km on 6 March is
             // the only LongDay.
             t.trip("2024-03-05", 1000);
             t.trip("2024-03-05", 500);
             t.trip("2024-03-06", 1501);
         },
         {K::LongDay}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (const char *table : {"utazas", "tankolas", "szerviz", "kmora"})
            ASSERT_TRUE(exec(QStringLiteral("DELETE FROM ") + QLatin1String(table)));
        c.setUp(*this);
        // The range includes April, so the April trip of the NoPrice case is checked.
        const DateRange range{QDate(2024, 3, 1), QDate(2024, 4, 30)};
        EXPECT_EQ(kinds(range), c.expected);
    }
}

TEST_F(AuditCheck, OnlyTheFindingsTouchingThePeriodCount)
{
    reading("tankolas", "2024-01-01", 10000);
    trip("2024-01-05", 900, 583);
    // 900 km in January's 500 km stretch is over-booked. March books 100 within 500.
    reading("tankolas", "2024-01-31", 10500);  // January is over-booked, March is not
    reading("tankolas", "2024-03-01", 11000);
    trip("2024-03-05", 100);
    reading("tankolas", "2024-03-31", 11500);
    EXPECT_TRUE(kinds().isEmpty());
    // The January stretch is reported only when the checked range touches it.
    EXPECT_EQ(kinds({QDate(2024, 1, 1), QDate(2024, 1, 31)}), QList<K>{K::Stretch});
}

// January's price replaced after its trips were booked (as "prices import --replace" does): the
// check names each trip with both costs and the difference, and re-pricing puts them right.
TEST_F(AuditCheck, AReplacedPriceIsFoundByTheCheckAndRepriced)
{
    // Each trip is costed at its own month's stored price, so the check finds nothing before the
    // price changes.
    trip("2024-01-10", 120, 583);
    trip("2024-01-20", 80, 583);
    trip("2024-02-05", 100, 566);
    const DateRange winter{QDate(2024, 1, 1), QDate(2024, 2, 29)};
    ASSERT_TRUE(kinds(winter).isEmpty());
    ASSERT_TRUE(exec(QStringLiteral("UPDATE uzemanyag SET ar = 590 WHERE tipus = 1 AND kdatum <= '2024-01-31' "
                                    "AND vdatum >= '2024-01-01'")));

    const AuditResult found = auditPeriod(kCar, winter, 9);
    // Only the two January trips differ, with one CostDiffers each. February keeps its 566.
    ASSERT_EQ(kinds(winter), (QList<K>{K::CostDiffers, K::CostDiffers}));
    // 120 km at 7.5 l: 6 327 Ft at 583, 6 390 Ft at 590.
    EXPECT_EQ(found.findings.first().first, QDate(2024, 1, 10));
    EXPECT_EQ(found.findings.first().text,
              QStringLiteral("A(z) 2024.01.10 napi utazás (Alfa Kft) tárolt költsége 6 327 Ft, de a nap üzemanyagára "
                             "(590 Ft literenként), a gépjármű normája és a km-díj szerint 6 390 Ft; az eltérés +63 Ft. "
                             "Ha az üzemanyagárat javították, "
                             "árazza újra az időszakot („Újraárazás”), különben könyvelje újra az utazást!"));

    const RepricePlan plan = planReprice(kCar, winter, 9);
    ASSERT_TRUE(plan.canApply()) << plan.error.toStdString();
    ASSERT_EQ(plan.changes.size(), 2);
    EXPECT_EQ(plan.changes[0].newCost, 6390);
    // The 80 km trip uses 6 l, and 7 Ft more per liter gives 42. Together with the 63 for 9 l the
    // difference is 105.
    EXPECT_EQ(plan.changes[1].newCost - plan.changes[1].oldCost, 42);
    EXPECT_EQ(plan.difference, 105);
    const QStringList preview = repricePreviewLines(plan);
    // Two change lines and a closing line, which gives the trip count and the total difference.
    ASSERT_EQ(preview.size(), 3);
    EXPECT_EQ(preview[0], QStringLiteral("2024.01.10  Alfa Kft  120 km  9,00 → 9,00 liter  6 327 Ft → 6 390 Ft (+63 Ft)"));
    EXPECT_TRUE(preview[2].contains(QStringLiteral("2 utazás")));
    EXPECT_TRUE(preview[2].contains(QStringLiteral("+105 Ft")));

    // A trip changed since the preview stops the whole of it.
    const QString costs = QStringLiteral("SELECT group_concat(forint, ',') FROM (SELECT forint FROM utazas ORDER BY id)");
    ASSERT_TRUE(exec(QStringLiteral("UPDATE utazas SET forint = forint + 1 WHERE datum = '2024-01-20'")));
    const QString changedMeanwhile = scalar(costs).toString();
    QString error;
    // The plan no longer matches the trip of 20 January. The whole apply is refused, and even the
    // 10 January change is not written.
    EXPECT_FALSE(applyReprice(plan, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("2024.01.20 napi utazás az előnézet óta megváltozott"))) << error.toStdString();
    EXPECT_EQ(scalar(costs).toString(), changedMeanwhile);

    const RepricePlan again = planReprice(kCar, winter, 9);
    ASSERT_TRUE(applyReprice(again, &error)) << error.toStdString();
    // 9 l × 590 + 1 080 = 6 390, and 6 l × 590 + 720 = 4 260. February's 7.5 l × 566 + 900 = 5 145
    // is unchanged.
    EXPECT_EQ(scalar(costs).toString(), QStringLiteral("6390,4260,5145"));  // February kept its own
    EXPECT_TRUE(kinds(winter).isEmpty());
    // After the apply, a new plan has nothing left to change.
    EXPECT_TRUE(planReprice(kCar, winter, 9).changes.isEmpty());
}

TEST_F(AuditCheck, APeriodWithAnUnpricedDayIsNotRepriced)
{
    trip("2024-01-10", 120, 500);
    trip("2024-12-05", 100);  // the fixture has no December price
    const RepricePlan plan = planReprice(kCar, yearRange(2024), 9);
    ASSERT_TRUE(plan.ok());
    // A plan with an unpriced day is still ok, but it cannot be applied. Nothing is written, even
    // for January, whose price exists.
    EXPECT_EQ(plan.unpriced, QList<QDate>{QDate(2024, 12, 5)});
    EXPECT_FALSE(plan.canApply());
    QString error;
    EXPECT_FALSE(applyReprice(plan, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("nincs üzemanyagár rögzítve: 2024.12.05"))) << error.toStdString();
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT forint FROM utazas WHERE datum = '2024-01-10'")), tripCost(120, 7.5, 500, 9));
}

TEST_F(AuditCheck, PeriodTextsAreAYearOrAMonth)
{
    ASSERT_TRUE(auditRange(QStringLiteral("2024")).has_value());
    EXPECT_EQ(auditRange(QStringLiteral("2024"))->last, QDate(2024, 12, 31));
    // A month period ends on its last day, including 29 February in 2024.
    EXPECT_EQ(auditRange(QStringLiteral("2024.02"))->last, QDate(2024, 2, 29));
    // Month 13 and a two-digit year give no range.
    EXPECT_FALSE(auditRange(QStringLiteral("2024.13")).has_value());
    EXPECT_FALSE(auditRange(QStringLiteral("24")).has_value());
}

// ---------------------------------------------------------------- on paper

TEST_F(AuditCheck, ShareLinesOfTheSummary)
{
    OdometerReading start{QDate(2024, 1, 1), 10000, ReadingSource::Own, 1};
    OdometerReading end{QDate(2024, 12, 31), 30000, ReadingSource::Own, 2};
    // The third value is the booked business km, as the lines show. 30 000 − 10 000 = 20 000
    // driven, 20 000 − 17 000 = 3 000 private, and 17 000 / 20 000 = 85,0 %.
    const ShareLines fine = shareLines({start, end, 17000});
    EXPECT_EQ(fine.driven, QStringLiteral("Megtett távolság a km-óra szerint: 20 000 km (10 000 km – 30 000 km)"));
    EXPECT_EQ(fine.business, QStringLiteral("Könyvelt üzleti út: 17 000 km"));
    EXPECT_EQ(fine.privateKm, QStringLiteral("Magánhasználat: 3 000 km"));
    EXPECT_EQ(fine.share, QStringLiteral("Üzleti arány: 85,0 %"));
    EXPECT_FALSE(fine.overBooked);
    // 12 345 / 20 000 = 61,725 %, shown with one decimal as 61,7.
    EXPECT_EQ(shareLines({start, end, 12345}).share, QStringLiteral("Üzleti arány: 61,7 %"));

    // 21 000 booked exceeds the 20 000 driven. The private line becomes a warning, and the share
    // goes above 100 %.
    const ShareLines over = shareLines({start, end, 21000});
    EXPECT_TRUE(over.overBooked);
    EXPECT_EQ(over.privateKm, QStringLiteral("A könyvelt üzleti út (21 000 km) több, mint a km-óra szerint megtett "
                                             "távolság (20 000 km)!"));
    EXPECT_EQ(over.share, QStringLiteral("Üzleti arány: 105,0 %"));

    // Without a start reading there is no distance to divide by, so no share is shown.
    const ShareLines none = shareLines({std::nullopt, end, 100});
    EXPECT_TRUE(none.driven.contains(QStringLiteral("nincs rögzítve")));
    EXPECT_EQ(none.share, QStringLiteral("Üzleti arány: nem számítható"));
    EXPECT_EQ(tripLogReadingLine({std::nullopt, end, 100}),
              QStringLiteral("Km-óra állása az időszak elején / végén: nincs rögzítve / 30 000 km"));
    EXPECT_EQ(tripLogReadingLine({start, end, 100}),
              QStringLiteral("Km-óra állása az időszak elején / végén: 10 000 km / 30 000 km, közte megtett távolság: "
                             "20 000 km"));
}

TEST_F(AuditCheck, ThePeriodsReadingIsTheOneOfThatDayNeverAnother)
{
    // The start reading must be from the period's first day; a reading one day later is not used.
    reading("tankolas", "2024-01-02", 10100);  // the day after the start: not the start's reading
    reading("kmora", "2024-12-31", 20000);
    // Two readings on the last day, 20 000 and 19 990: the higher one is the end reading.
    reading("szerviz", "2024-12-31", 19990);    // the end of a day is its highest reading
    const PeriodReadings r = periodReadings(kCar, yearRange(2024));
    EXPECT_FALSE(r.start.has_value());
    ASSERT_TRUE(r.end.has_value());
    EXPECT_EQ(r.end->km, 20000);
}

TEST_F(AuditCheck, TheSummarySaysOverBookingInBold)
{
    const OdometerReading start{QDate(2024, 1, 1), 10000, ReadingSource::Own, 1};
    const OdometerReading end{QDate(2024, 12, 31), 10500, ReadingSource::Own, 2};
    // 400 stays within the 500 km driven and 600 goes over it. Only the over-booked pass gets the
    // bold warning line.
    for (const int booked : {400, 600}) {
        // The business km come from the year's trips, as on the "Összesen:" line.
        ASSERT_TRUE(exec(QStringLiteral("DELETE FROM utazas")));
        trip(QStringLiteral("2024-03-05"), booked);
        YearSummaryReport r(SummaryKind::Trip, kCar, 2024, CarHeading{}, yearSummary(SummaryKind::Trip, kCar, 2024),
                            TripLogOptions{}, PeriodReadings{start, end, 0});
        report::Item *line = nullptr;
        // The first band that holds an item named "privateLine" provides it.
        for (report::Band &b : r.bands) {
            if (!line)
                line = b.item(QStringLiteral("privateLine"));
        }
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->font.bold, booked > 500) << booked;
        EXPECT_EQ(line->text.startsWith(QStringLiteral("A könyvelt üzleti út (600 km) több")), booked > 500)
            << line->text.toStdString();
    }
}

// ---------------------------------------------------------------- windows

class AuditWindows : public AuditCheck {};

TEST_F(AuditWindows, TheWindowListsAndPrintsTheFindings)
{
    reading("tankolas", "2024-03-01", 10000);
    // 700 km is booked in a 500 km stretch, which gives exactly one finding for March.
    trip("2024-03-05", 700);
    reading("tankolas", "2024-03-10", 10500);
    AuditWindow w;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    click(w.plateList, kCar);
    ASSERT_GT(w.periodList->count(), 0);  // the years, as the window opens on them
    // Choosing months changes the period list, so "2024.03" can be picked.
    QTest::mouseClick(w.periodKindChoice->button(int(PeriodKind::Month)), Qt::LeftButton);
    click(w.periodList, QStringLiteral("2024.03"));
    QTest::mouseClick(w.checkButton, Qt::LeftButton);
    ASSERT_EQ(w.findingsGrid->rowCount(), 1);
    EXPECT_EQ(w.findingsGrid->item(0, 0)->text(), kCar);
    EXPECT_EQ(w.findingsGrid->item(0, 1)->text(), QStringLiteral("2024.03.01–2024.03.10"));
    EXPECT_TRUE(w.findingsGrid->item(0, 2)->text().contains(QStringLiteral("700 km üzleti utat")));
    ASSERT_TRUE(w.printButton->isEnabled());

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("check.pdf"));
    // The preview sink renders the report to a PDF instead of showing it. It is reset right after
    // the click.
    report::Report::setPreviewSink([&](const report::Report &r) { EXPECT_TRUE(r.renderPdf(pdf)); });
    QTest::mouseClick(w.printButton, Qt::LeftButton);
    report::Report::setPreviewSink({});
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("ABC123 rendszámú gépjármű 2024.03 időszakának ellenőrzése")));
    EXPECT_TRUE(text.contains(QStringLiteral("2024.03.01–2024.03.10")));
    // The window must fit on a 1366×768 screen.
    EXPECT_LE(w.frameGeometry().width(), 1366);
    EXPECT_LE(w.frameGeometry().height(), 768);
}

TEST_F(AuditWindows, RepricingShowsThePreviewAsksAndStores)
{
    // 5 March is costed at 566 instead of March's 601 and is the one to reprice. 6 March is
    // already correct.
    trip("2024-03-05", 120, 566);
    trip("2024-03-06", 100);
    AuditWindow w;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    click(w.plateList, kCar);
    QTest::mouseClick(w.periodKindChoice->button(int(PeriodKind::Month)), Qt::LeftButton);
    click(w.periodList, QStringLiteral("2024.03"));
    const qint64 before = scalarInt(QStringLiteral("SELECT SUM(forint) FROM utazas"));
    // The first pass answers No and the second Yes, to the same repricing question.
    for (const bool store : {false, true}) {
        SCOPED_TRACE(store);
        prompt::clearShown();
        prompt::queueAnswer(store);
        QTest::mouseClick(w.repriceButton, Qt::LeftButton);
        // The one changed trip stands in the grid while the question is asked.
        const QStringList shown = prompt::shownTexts();
        ASSERT_GE(shown.size(), 1);
        EXPECT_TRUE(shown.first().contains(QStringLiteral("1 utazás"))) << shown.first().toStdString();
        // After No, the grid still shows the planned change and no cost has changed.
        if (!store) {
            ASSERT_EQ(w.findingsGrid->rowCount(), 1);
            EXPECT_EQ(w.findingsGrid->item(0, 1)->text(), QStringLiteral("2024.03.05"));
            EXPECT_TRUE(w.findingsGrid->item(0, 2)->text().contains(QStringLiteral("(+")));
            EXPECT_EQ(scalarInt(QStringLiteral("SELECT SUM(forint) FROM utazas")), before);
        }
    }
    // Stored: the check that follows finds nothing.
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT forint FROM utazas WHERE datum = '2024-03-05'")),
              tripCost(120, 7.5, 601, 9));
    // After storing, the check runs again and finds nothing.
    EXPECT_EQ(w.findingsGrid->rowCount(), 0);
    EXPECT_TRUE(w.findingsCountLabel->text().contains(QStringLiteral("nem talált hibát")));
}

TEST_F(AuditWindows, PrintingATripLogChecksFirstAndShowsTheFindingsByDefault)
{
    // The same over-booked March as above, so printing the log meets one finding.
    reading("tankolas", "2024-03-01", 10000);
    trip("2024-03-05", 700);
    reading("tankolas", "2024-03-10", 10500);
    // The question expected for a single finding.
    const QString question = printAnywayQuestion(1);
    QTemporaryDir dir;
    report::Report::setPreviewSink([&](const report::Report &r) { EXPECT_TRUE(r.renderPdf(dir.filePath(QStringLiteral("log.pdf")))); });
    for (const bool printAnyway : {false, true}) {
        SCOPED_TRACE(printAnyway);
        ReportSelectionWindow w;
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        // The window's own steps, as a user makes them.
        click(w.plateList, kCar);
        QTest::mouseClick(w.contentChoice->button(0), Qt::LeftButton);
        QTest::mouseClick(w.periodKindChoice->button(int(PeriodKind::Month)), Qt::LeftButton);
        click(w.periodList, QStringLiteral("2024.03"));
        prompt::clearShown();
        prompt::queueAnswer(printAnyway);
        const int before = report::Report::previewCount();
        QTest::mouseClick(w.printButton, Qt::LeftButton);
        EXPECT_EQ(prompt::shownTexts(), QStringList{question});
        // Answering No prints nothing; answering Yes produces exactly one preview.
        EXPECT_EQ(report::Report::previewCount(), before + (printAnyway ? 1 : 0));
    }
    report::Report::setPreviewSink({});
    // Printed anyway, the log carries the readings under its totals: 1 March has one, 31 March none.
    const QString log = pdfLines(pdfText(dir.filePath(QStringLiteral("log.pdf")))).join(u'\n');
    // The start reading is the 1 March refuelling. The last reading is on 10 March, so the end of
    // March has none.
    EXPECT_TRUE(log.contains(QStringLiteral("Km-óra állása az időszak elején / végén: 10 000 km / nincs rögzítve")))
        << log.toStdString();
}

} // namespace
