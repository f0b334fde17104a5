// Generation for a fully electric car: every trip is 3 litres of 95 petrol per 100 km at its
// day's price, with its day's per-km rate, and its own runs pass the check.
#include "booking/triprules.h"
#include "common/testdb.h"
#include "data/database.h"
#include "data/readings.h"
#include "generation/generation.h"
#include "reports/auditcheck.h"

#include <QSqlQuery>

using namespace zirp;
using namespace zirp::test;

namespace {

const QString kPlate = QStringLiteral("ELE777");
const QDate kFirst(2024, 1, 1), kLast(2024, 3, 31);
const KmRates kRates(QList<KmRate>{{QDate(1900, 1, 1), 9}, {QDate(2024, 2, 15), 15}});

class ElectricGeneration : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        addCar(kPlate, 3, 8.8);  // a stored diesel and norm the law's rule must not use
        ASSERT_TRUE(exec(QStringLiteral("UPDATE auto SET hajtas = 'Tisztán elektromos' WHERE rsz = ?"), {kPlate}));
        addPartner(kPlate, QStringLiteral("Alfa Kft."), 6, 12, 1);
        addPartner(kPlate, QStringLiteral("Béta Bt."), 2, 37, 2);
        addPartner(kPlate, QStringLiteral("Gamma Zrt."), 3, 120, 3);
    }
    GenerationRequest request(LimitKind kind, qint64 target)
    {
        GenerationRequest r = requestForCar(*loadTripCar(kPlate));
        r.period = PeriodKind::Range;
        r.date = kFirst;
        r.lastDate = kLast;
        r.dayChoice = DayChoice::WorkingDaysOnly;
        r.limitKind = kind;
        r.target = target;
        r.kmforint = kRates;
        r.seed = 5;
        return r;
    }
    // Every stored trip against km × 3 / 100 at the 95 price of its month and its day's rate.
    void expectEveryTripPricedByTheLaw()
    {
        const QHash<int, int> price95{{1, 583}, {2, 566}, {3, 601}};
        QSqlQuery q = run(QStringLiteral("SELECT datum, km, liter, forint FROM utazas WHERE rendszam = ?"), {kPlate});
        int trips = 0;
        while (q.next()) {
            const QDate day = dateFromSql(q.value(0));
            const qint64 km = q.value(1).toLongLong();
            EXPECT_DOUBLE_EQ(q.value(2).toDouble(), tripLiters(km, 3.0)) << sqlDate(day).toStdString();
            EXPECT_EQ(q.value(3).toLongLong(), tripCost(km, 3.0, price95.value(day.month()), kRates.on(day)))
                << sqlDate(day).toStdString();
            ++trips;
        }
        EXPECT_GT(trips, 10);
    }
};

} // namespace

TEST_F(ElectricGeneration, TowardMoneyEveryTripFollowsTheLawsRule)
{
    const GenerationResult r = runGeneration(request(LimitKind::Money, 150000));
    ASSERT_EQ(r.status, GenerationStatus::Finished) << r.message.toStdString();
    expectEveryTripPricedByTheLaw();
    // The check agrees with every price, and holds no litres against refuellings (charging is not refuelling).
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO tankolas (rsz, datum, kmoraallas, uzemanyagtipus, liter) "
                                    "VALUES (?, '2024-01-02', 1000, 1, 1)"), {kPlate}));
    const reports::AuditResult check = reports::auditPeriod(kPlate, {kFirst, kLast}, kRates);
    ASSERT_TRUE(check.ok()) << check.error.toStdString();
    for (const reports::AuditFinding &f : check.findings)
        ADD_FAILURE() << f.line().toStdString();

    // A tampered trip is found: a March trip costed with February's price.
    ASSERT_TRUE(exec(QStringLiteral("UPDATE utazas SET forint = ? WHERE id = (SELECT MAX(id) FROM utazas WHERE "
                                    "datum >= '2024-03-01')"),
                     {tripCost(scalarInt(QStringLiteral("SELECT km FROM utazas WHERE id = (SELECT MAX(id) FROM utazas "
                                                        "WHERE datum >= '2024-03-01')")),
                               3.0, 566, 15)}));
    const reports::AuditResult tampered = reports::auditPeriod(kPlate, {QDate(2024, 3, 1), kLast}, kRates);
    ASSERT_EQ(tampered.findings.size(), 1);
    EXPECT_EQ(tampered.findings.first().kind, reports::AuditFinding::Kind::CostDiffers);
    // February's price is named as the one the stored cost was worked out with.
    EXPECT_TRUE(tampered.findings.first().text.contains(QStringLiteral("566"))) << tampered.findings.first().text.toStdString();
}

TEST_F(ElectricGeneration, TowardAShareEveryTripFollowsTheLawsRule)
{
    ASSERT_TRUE(insertOwnReading(kPlate, kFirst, 10000));
    ASSERT_TRUE(insertOwnReading(kPlate, kLast, 14000));
    const ShareTarget t = shareTarget(kPlate, kFirst, kLast, 80);
    ASSERT_TRUE(t.ok()) << t.message.toStdString();
    const GenerationResult r = runGeneration(shareRequest(request(LimitKind::Kilometres, 1), t));
    ASSERT_EQ(r.status, GenerationStatus::Finished) << r.message.toStdString();
    EXPECT_GE(scalarInt(QStringLiteral("SELECT SUM(km) FROM utazas")), qint64(0.995 * 3200));
    expectEveryTripPricedByTheLaw();
}

TEST_F(ElectricGeneration, APeriodBeforeTheLawsRuleIsRefusedAndNothingIsBooked)
{
    GenerationRequest r = request(LimitKind::Kilometres, 500);
    r.date = QDate(2022, 9, 1);
    r.lastDate = QDate(2022, 10, 31);
    const GenerationResult res = runGeneration(r);
    EXPECT_EQ(res.status, GenerationStatus::NoRuleForDay);
    EXPECT_TRUE(res.message.contains(QStringLiteral("2022.10.01 előtti napjaira"))) << res.message.toStdString();
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT COUNT(*) FROM utazas")), 0);
}
