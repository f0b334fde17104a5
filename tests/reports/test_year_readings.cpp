// The check of a whole year asks for the odometer on its first and last day.
#include "reports/reportfixture.h"

#include "booking/triprules.h"
#include "data/readings.h"
#include "reports/auditcheck.h"

using namespace zirp;
using namespace zirp::reports;
using namespace zirp::test;

namespace {
const QString kCar = QStringLiteral("YEA123");

// Sets up a report car with one 40 km trip on 2024-03-05, so every year or part of 2024 checked
// has a trip in it. Liters and cost come from the booking rules at norm 7.5, and each test adds
// the odometer readings itself.
class YearReadings : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        addReportCar(kCar);
        Trip t;
        t.date = QStringLiteral("2024-03-05");
        t.km = 40;
        t.liter = tripLiters(40, 7.5);
        t.forint = tripCost(40, 7.5, 601, 9);
        t.plate = kCar;
        addTrip(t);
    }
    // Runs the audit on the range and keeps, in order, only the texts of YearReading findings, so
    // other kinds of findings cannot change the counts. An audit error fails the test, but the
    // findings are still returned.
    QStringList yearFindings(const DateRange &range)
    {
        const AuditResult r = auditPeriod(kCar, range, 9);
        EXPECT_TRUE(r.ok()) << r.error.toStdString();
        QStringList out;
        for (const AuditFinding &f : r.findings) {
            if (f.kind == AuditFinding::Kind::YearReading)
                out << f.text;
        }
        return out;
    }
};
} // namespace

TEST_F(YearReadings, AWholeYearNamesEachMissingEndReadingAndAMonthIsNotHeldToIt)
{
    const DateRange year{QDate(2024, 1, 1), QDate(2024, 12, 31)};
    QStringList found = yearFindings(year);
    // With no readings stored at all, both ends of the year are named, the first day before the
    // last.
    ASSERT_EQ(found.size(), 2);
    EXPECT_TRUE(found[0].endsWith(QStringLiteral("Rögzítse a 2024.01.01-i km-óra állást!"))) << found[0].toStdString();
    EXPECT_TRUE(found[1].endsWith(QStringLiteral("Rögzítse a 2024.12.31-i km-óra állást!"))) << found[1].toStdString();

    // A refuelling's reading counts on the first day, a service's on the last.
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO tankolas (rsz, datum, kmoraallas, uzemanyagtipus, liter) "
                                    "VALUES (?, '2024-01-01', 1000, 1, 40)"), {kCar}));
    found = yearFindings(year);
    ASSERT_EQ(found.size(), 1);
    EXPECT_TRUE(found[0].contains(QStringLiteral("2024.12.31"))) << found[0].toStdString();
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO szerviz (rsz, datum, kmoraallas) VALUES (?, '2024-12-31', 9000)"), {kCar}));
    EXPECT_TRUE(yearFindings(year).isEmpty());

    // With the refuelling gone, the first-day reading is missing again. Empty results for a month
    // and for a quarter that starts on 1 January show that only a whole year is held to its end
    // readings.
    ASSERT_TRUE(exec(QStringLiteral("DELETE FROM tankolas")));
    EXPECT_TRUE(yearFindings({QDate(2024, 3, 1), QDate(2024, 3, 31)}).isEmpty()) << "a month";
    EXPECT_TRUE(yearFindings({QDate(2024, 1, 1), QDate(2024, 3, 31)}).isEmpty()) << "a quarter";
    ASSERT_TRUE(exec(QStringLiteral("DELETE FROM utazas")));
    // Only the service on 31 December is left, yet with no trips in the year nothing is asked for,
    // so the check depends on the year having trips.
    EXPECT_TRUE(yearFindings(year).isEmpty()) << "a year without trips";
}
