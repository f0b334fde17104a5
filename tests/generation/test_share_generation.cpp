// The fourth target, "Üzleti arány": km between the period's readings, and trips that pass the check.
#include "common/testdb.h"
#include "data/database.h"
#include "data/readings.h"
#include "generation/generation.h"
#include "reports/auditcheck.h"

using namespace zirp;
using namespace zirp::test;

namespace {

const QString kPlate = QStringLiteral("SHARE1");
// The quarter between whose boundary readings the share target is measured.
const QDate kFirst(2024, 1, 1), kLast(2024, 3, 31);

class ShareGeneration : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        addCar(kPlate, 1, 7.5, 1);
        addPartner(kPlate, QStringLiteral("Alfa Kft."), 6, 12, 1);
        addPartner(kPlate, QStringLiteral("Béta Bt."), 2, 37, 2);
        addPartner(kPlate, QStringLiteral("Gamma Zrt."), 3, 120, 3);
    }
    // Stores a refuelling of fuel type 1 for the plate with its odometer reading, which the tests
    // use as a bound on the km before it.
    void refuelling(const QString &date, int km, double litres)
    {
        ASSERT_TRUE(exec(QStringLiteral("INSERT INTO tankolas (rsz, datum, kmoraallas, uzemanyagtipus, liter) "
                                        "VALUES (?, ?, ?, 1, ?)"),
                         {kPlate, date, km, litres}));
    }
    // Builds a whole-quarter request for working days with seed 11 and turns it into a share
    // request from shareTarget's result. A target that is not ok is reported but still passed on.
    GenerationRequest request(int share)
    {
        GenerationRequest r;
        r.plate = kPlate;
        r.norm = 7.5;
        r.fuelType = 1;
        r.period = PeriodKind::Range;
        r.date = kFirst;
        r.lastDate = kLast;
        r.dayChoice = DayChoice::WorkingDaysOnly;
        r.kmforint = 9;
        r.seed = 11;
        const ShareTarget t = shareTarget(kPlate, kFirst, kLast, share);
        EXPECT_TRUE(t.ok()) << t.message.toStdString();
        return shareRequest(r, t);
    }
    // Runs the audit over the range and returns its findings as text lines, so an empty list means
    // the period passes the check.
    QStringList findings(const DateRange &range)
    {
        const reports::AuditResult r = reports::auditPeriod(kPlate, range, 9);
        EXPECT_TRUE(r.ok()) << r.error.toStdString();
        QStringList out;
        for (const reports::AuditFinding &f : r.findings)
            out << f.line();
        return out;
    }
};

TEST_F(ShareGeneration, TheTargetIsTheShareOfTheKmBetweenTheReadingsLessWhatIsBooked)
{
    ASSERT_TRUE(insertOwnReading(kPlate, kFirst, 10000));
    ASSERT_TRUE(insertOwnReading(kPlate, kLast, 16001));
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO utazas (rendszam, datum, km) VALUES (?, '2024-02-02', 100)"), {kPlate}));
    // The readings 10 000 and 16 001 enclose 6 001 km, and 100 km is already booked, so 5 100 −
    // 100 = 5 000 km are missing.
    const ShareTarget t = shareTarget(kPlate, kFirst, kLast, 85);
    ASSERT_TRUE(t.ok());
    EXPECT_EQ(t.totalKm, 5100);  // 6 001 × 85 %, rounded down so the share is never passed
    EXPECT_EQ(t.bookedKm, 100);
    EXPECT_EQ(t.missingKm, 5000);
}

// Each missing boundary reading is named with its date and with the end of the period it belongs
// to; with both missing, both are named in one sentence.
TEST_F(ShareGeneration, AMissingReadingIsNamed)
{
    struct Case {
        bool start, end;
        QString named;
    };
    const Case cases[] = {
        {false, true, QStringLiteral("nincs rögzítve: 2024.01.01 (az időszak eleje).")},
        {true, false, QStringLiteral("nincs rögzítve: 2024.03.31 (az időszak vége).")},
        {false, false, QStringLiteral("nincs rögzítve: 2024.01.01 (az időszak eleje), 2024.03.31 (az időszak vége).")},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(exec(QStringLiteral("DELETE FROM kmora")));
        // A reading a day off does not stand in for the missing one.
        ASSERT_TRUE(insertOwnReading(kPlate, c.start ? kFirst : kFirst.addDays(1), 10000));
        ASSERT_TRUE(insertOwnReading(kPlate, c.end ? kLast : kLast.addDays(-1), 16000));
        const ShareTarget t = shareTarget(kPlate, kFirst, kLast, 85);
        EXPECT_TRUE(t.message.contains(c.named)) << t.message.toStdString();
    }
}

TEST_F(ShareGeneration, GeneratedTripsPassTheCheckByConstruction)
{
    // January may hold only 400 km (a refuelling on 1 February); the litres of the quarter are
    // bounded by what was refuelled in it.
    struct Case {
        double litres;
        bool reachesTarget;
    };
    // At the 7.5 L/100 km norm, 900 litres stand for 12 000 km but 250 litres for only about 3
    // 333, under the 5 100 km target. Only the first case is expected to finish, though both must
    // book trips.
    for (const Case &c : {Case{900, true}, Case{250, false}}) {
        SCOPED_TRACE(c.litres);
        for (const char *t : {"utazas", "tankolas", "kmora"})
            ASSERT_TRUE(exec(QStringLiteral("DELETE FROM ") + QLatin1String(t)));
        ASSERT_TRUE(insertOwnReading(kPlate, kFirst, 10000));
        refuelling(QStringLiteral("2024-02-01"), 10400, c.litres);
        ASSERT_TRUE(insertOwnReading(kPlate, kLast, 16000));
        const GenerationResult r = runGeneration(request(85));
        EXPECT_EQ(r.status == GenerationStatus::Finished, c.reachesTarget) << r.message.toStdString();
        EXPECT_GT(r.tripsBooked, 0);
        // The refuelling at 10 400 km on 1 February leaves 400 km after the 10 000 reading, so
        // trips up to that day may total no more than that.
        EXPECT_LE(scalarInt(QStringLiteral("SELECT SUM(km) FROM utazas WHERE datum <= '2024-02-01'")), 400);
        if (c.reachesTarget) {
            // Reaching the target allows falling half a percent short of 5 100 km.
            EXPECT_GE(r.finalTotal, 5100 * 0.995);
        }
        EXPECT_EQ(findings({kFirst, kLast}), QStringList{});
        // The whole year asks for its last day's reading too; nothing else is found.
        const QStringList year = findings(yearRange(2024));
        ASSERT_EQ(year.size(), 1);
        EXPECT_TRUE(year.first().endsWith(QStringLiteral("Rögzítse a 2024.12.31-i km-óra állást!"))) << year.first().toStdString();
        // Each month of the quarter must pass the audit on its own as well.
        for (int m = 1; m <= 3; ++m)
            EXPECT_EQ(findings(monthRange(2024, m)), QStringList{}) << m;
    }
}

TEST_F(ShareGeneration, NoDayGetsMoreThanTheDailyLimit)
{
    // A short period with a long distance: without the limit some day would take more than 1 500 km.
    ASSERT_TRUE(insertOwnReading(kPlate, QDate(2024, 3, 4), 10000));
    ASSERT_TRUE(insertOwnReading(kPlate, QDate(2024, 3, 5), 14000));
    GenerationRequest r;
    r.plate = kPlate;
    r.norm = 7.5;
    r.fuelType = 1;
    r.period = PeriodKind::Range;
    r.date = QDate(2024, 3, 4);
    r.lastDate = QDate(2024, 3, 5);
    r.dayChoice = DayChoice::AnyDay;
    r.kmforint = 9;
    r.seed = 3;
    // 90 % of the 4 000 km between the two days is 3 600 km, but two days of at most 1 500 km hold
    // only 3 000. The run must therefore end Unreachable without breaking the daily limit.
    const ShareTarget t = shareTarget(kPlate, r.date, r.lastDate, 90);
    ASSERT_TRUE(t.ok());
    const GenerationResult res = runGeneration(shareRequest(r, t));
    EXPECT_EQ(res.status, GenerationStatus::Unreachable) << res.message.toStdString();
    EXPECT_LE(scalarInt(QStringLiteral("SELECT MAX(s) FROM (SELECT SUM(km) s FROM utazas GROUP BY datum)")), 1500);
    EXPECT_EQ(findings({r.date, r.lastDate}), QStringList{});
}

} // namespace
