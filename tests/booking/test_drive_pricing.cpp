// How a car's drive and the per-km rate by period price its trips: a fully electric car as 3 litres
// of 95 petrol per 100 km from 2022-10-01 on, every trip with its own day's rate.
#include "booking/triprules.h"
#include "common/testdb.h"
#include "data/database.h"
#include "data/kmrates.h"

using namespace zirp;
using zirp::test::DbTest;

namespace {

const QString kElectric = QStringLiteral("ELE001");

class DrivePricing : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // Stored with a diesel and a norm of its own, as another tool could have left them: an
        // electric car is priced by the law's figures whatever is stored.
        zirp::test::addCar(kElectric, 3, 9.9);
        ASSERT_TRUE(exec(QStringLiteral("UPDATE auto SET hajtas = 'Tisztán elektromos' WHERE rsz = ?"), {kElectric}));
        car = *loadTripCar(kElectric);
        stop = *loadTripStop(zirp::test::addPartner(kElectric, QStringLiteral("Alfa Kft."), 2, 37));
        other = *loadTripStop(zirp::test::addPartner(kElectric, QStringLiteral("Béta Bt."), 3, 120));
    }
    TripCar car;
    TripStop stop, other;
};

} // namespace

TEST_F(DrivePricing, TheDriveIsReadWithTheCarAndPricesAsTheLawCounts)
{
    EXPECT_EQ(car.drive, Drive::Electric);
    EXPECT_DOUBLE_EQ(car.pricingNorm(), 3.0);
    EXPECT_EQ(car.pricingFuelType(), 1);
    zirp::test::addCar(QStringLiteral("HIB001"), 3, 4.69);
    ASSERT_TRUE(exec(QStringLiteral("UPDATE auto SET hajtas = 'Tölthető hibrid' WHERE rsz = 'HIB001'")));
    const TripCar hybrid = *loadTripCar(QStringLiteral("HIB001"));
    EXPECT_EQ(hybrid.drive, Drive::PluginHybrid);
    EXPECT_DOUBLE_EQ(hybrid.pricingNorm(), 4.69);  // its own norm at its own fuel
    EXPECT_EQ(hybrid.pricingFuelType(), 3);
}

TEST_F(DrivePricing, AnElectricMonthBookedByHandTakesKmTimesThreeAtTheDaysPetrolPrice)
{
    // 95 petrol in February 2024: 566 Ft.
    const TripRows r = singleTripRows(car, stop, QDate(2024, 2, 5), true, RepeatChoice::EveryDay, {}, 9);
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    ASSERT_EQ(r.rows.size(), 29);
    for (const TripRow &row : r.rows) {
        EXPECT_EQ(row.km, 74);
        EXPECT_DOUBLE_EQ(row.liters, 2.22);                       // 74 × 3 / 100
        EXPECT_EQ(row.cost, tripCost(74, 3.0, 566, 9));           // 1256.52 + 666
        EXPECT_EQ(row.cost, 1923);
    }
}

TEST_F(DrivePricing, ARoundTripOfAnElectricCarPricesEveryLegOnItsOwnDay)
{
    const TripRows r = roundTripRows(car, QDate(2024, 1, 31), {stop, other}, RepeatChoice::None, {}, 9, 0);
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    ASSERT_EQ(r.rows.size(), 3);
    for (const TripRow &row : r.rows) {
        const int price = row.day.month() == 1 ? 583 : 566;
        EXPECT_DOUBLE_EQ(row.liters, tripLiters(row.km, 3.0));
        EXPECT_EQ(row.cost, tripCost(row.km, 3.0, price, 9)) << row.leg.toStdString();
    }
}

TEST_F(DrivePricing, AnElectricDayBeforeTheLawsRuleIsRefusedWithASentence)
{
    zirp::test::addFuelPrice(1, QStringLiteral("95-ös ólommentes"), QStringLiteral("2022-09-01"),
                             QStringLiteral("2022-10-31"), 480);
    const TripRows before = singleTripRows(car, stop, QDate(2022, 9, 30), false, RepeatChoice::None, {}, 9);
    EXPECT_EQ(before.error, TripError::NoRuleForDay);
    EXPECT_TRUE(before.message.contains(QStringLiteral("2022.09.30 napra nem könyvelhető")))
        << before.message.toStdString();
    EXPECT_TRUE(singleTripRows(car, stop, QDate(2022, 10, 1), false, RepeatChoice::None, {}, 9).ok());
    // A repeat that reaches back over the day is refused whole (the ISO week of 2022-10-02).
    EXPECT_EQ(singleTripRows(car, stop, QDate(2022, 10, 2), false, RepeatChoice::IsoWeek, {}, 9).error,
              TripError::NoRuleForDay);
    EXPECT_EQ(roundTripRows(car, QDate(2022, 9, 30), {stop}, RepeatChoice::None, {}, 9, 0).error,
              TripError::NoRuleForDay);
    // A combustion car has no such limit.
    zirp::test::addCar(QStringLiteral("OLD001"), 1, 7.5);
    EXPECT_TRUE(singleTripRows(*loadTripCar(QStringLiteral("OLD001")), stop, QDate(2022, 9, 30), false,
                               RepeatChoice::None, {}, 9).ok());
}

TEST_F(DrivePricing, ARateChangeInTheMiddleOfAMonthBooksEachDayAtItsOwnRate)
{
    const KmRates rates(QList<KmRate>{{QDate(1900, 1, 1), 9}, {QDate(2024, 2, 15), 15}});
    const TripRows single = singleTripRows(car, stop, QDate(2024, 2, 5), false, RepeatChoice::EveryDay, {}, rates);
    ASSERT_TRUE(single.ok());
    const TripRows round = roundTripRows(car, QDate(2024, 2, 5), {stop}, RepeatChoice::EveryDay, {}, rates, 0);
    ASSERT_TRUE(round.ok());
    for (const TripRows *r : {&single, &round}) {
        for (const TripRow &row : r->rows) {
            const int rate = row.day < QDate(2024, 2, 15) ? 9 : 15;
            EXPECT_EQ(row.cost, tripCost(row.km, 3.0, 566, rate)) << row.day.toString(Qt::ISODate).toStdString();
        }
    }
    EXPECT_EQ(single.rows[13].cost, tripCost(37, 3.0, 566, 9));   // the 14th
    EXPECT_EQ(single.rows[14].cost, tripCost(37, 3.0, 566, 15));  // the 15th
}
