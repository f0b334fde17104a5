// The bars of the six charts, read from refuellings and trips without any window.
#include "statistics_fixture.h"

#include "base/regional.h"

#include <functional>

using namespace zirp;
using namespace zirp::statistics;
using namespace zirp::test;

namespace {

class ChartDataTest : public DbTest {};

// One chart case: fill stores rows under the given plate, month chooses the month of the daily
// charts (the refuelling charts get an empty date), and expected lists bars as {position, value,
// label}.
struct BarCase {
    const char *name;
    std::function<void(const QString &plate)> fill;
    ChartKind kind;
    QDate month;
    QList<Bar> expected;
};

// Readings 12000, 12650, 13300 typed out of order: the middle one last, the highest first.
void outOfOrder(const QString &p)
{
    // In reading order the litres are 40, 52, 39 and the amounts 24000, 31200, 23400; each 650 km
    // interval gives consumption 52 / 6.5 = 8 for the first and cost per km 24000 / 650.
    addRefuelling(p, QStringLiteral("2024-01-20"), 13300, 39, 600, 23400, QStringLiteral("Shell"));
    addRefuelling(p, QStringLiteral("2024-01-01"), 12000, 40, 600, 24000, QStringLiteral("Shell"));
    addRefuelling(p, QStringLiteral("2024-01-10"), 12650, 52, 600, 31200, QStringLiteral("Shell"));
}

// Two refuellings on one day with the same reading: a zero-length interval.
void sameReading(const QString &p)
{
    // Intervals are 500, 0 and 500 km; the two readings of 20500 keep their insert order, so the
    // 35 L row is position 2 and the 5 L row position 3, whose 0 km interval gets no consumption
    // or cost bar.
    addRefuelling(p, QStringLiteral("2024-02-01"), 20000, 30, 600, 18000);
    addRefuelling(p, QStringLiteral("2024-02-05"), 20500, 35, 600, 21000);
    addRefuelling(p, QStringLiteral("2024-02-05"), 20500, 5, 600, 3000);
    addRefuelling(p, QStringLiteral("2024-02-09"), 21000, 40, 600, 24000);
}

// A single refuelling has no interval, so only the station chart has a bar: 610.6 rounds to 611.
void oneRefuelling(const QString &p)
{
    addRefuelling(p, QStringLiteral("2024-03-01"), 5000, 30, 610.6, 18318, QStringLiteral("OMV"));
}

void stations(const QString &p)
{
    // The null and empty places form the group labelled "" averaging (250 + 260) / 2 = 255, Shell
    // Budaörs averages 299.45 and MOL 320; bars come in that ascending order.
    addRefuelling(p, QStringLiteral("2024-04-01"), 1000, 30, 299.4, 8982, QStringLiteral("Shell Budaörs"));
    addRefuelling(p, QStringLiteral("2024-04-08"), 1400, 30, 299.5, 8985, QStringLiteral("Shell Budaörs"));
    addRefuelling(p, QStringLiteral("2024-04-15"), 1800, 30, 320, 9600, QStringLiteral("MOL"));
    addRefuelling(p, QStringLiteral("2024-04-22"), 2200, 30, 250, 7500);                // no place: null
    addRefuelling(p, QStringLiteral("2024-04-29"), 2600, 30, 260, 7800, QStringLiteral(""));  // no place: empty
}

void trips(const QString &p)
{
    // In May the 2nd sums to 207 km and 22100, the 31st gives 85 km and 9000; the rows of April,
    // June and plate OTHER1 stay out.
    addTrip(p, QStringLiteral("2024-05-02"), 37, 4100);
    addTrip(p, QStringLiteral("2024-05-02"), 170, 18000);
    addTrip(p, QStringLiteral("2024-05-31"), 85, 9000);
    addTrip(p, QStringLiteral("2024-04-30"), 500, 50000);  // the month before
    addTrip(p, QStringLiteral("2024-06-01"), 500, 50000);  // the month after
    addTrip(QStringLiteral("OTHER1"), QStringLiteral("2024-05-02"), 999, 99999);
}

QString day(int y, int m, int d)
{
    // Expected labels go through the same regional::formatDate as the chart's, so the test does
    // not fix the date format.
    return regional::formatDate(QDate(y, m, d));
}

} // namespace

TEST_F(ChartDataTest, BarsOfEachKind)
{
    const QList<BarCase> cases = {
        {"one refuelling: one station bar", oneRefuelling, ChartKind::StationPrices, {}, {{1, 611, "OMV"}}},
        {"one refuelling: no consumption", oneRefuelling, ChartKind::Consumption, {}, {}},
        {"one refuelling: no distance", oneRefuelling, ChartKind::Distances, {}, {}},
        {"one refuelling: no cost per km", oneRefuelling, ChartKind::CostPerKm, {}, {}},
        {"out of order: distances in odometer order", outOfOrder, ChartKind::Distances, {},
         {{2, 650, "12000-12650"}, {3, 650, "12650-13300"}}},
        {"out of order: consumption in odometer order", outOfOrder, ChartKind::Consumption, {},
         {{2, 52 / 6.5, day(2024, 1, 10)}, {3, 39 / 6.5, day(2024, 1, 20)}}},
        // The amount paid at a refuelling over the km to the next one, under the next one's date.
        {"out of order: cost per km labelled with the next date", outOfOrder, ChartKind::CostPerKm, {},
         {{2, 24000 / 650.0, day(2024, 1, 10)}, {3, 31200 / 650.0, day(2024, 1, 20)}}},
        {"station averages ascending, 299,45 rounds to 299, no place is one group", stations,
         ChartKind::StationPrices, {},
         {{1, 255, ""}, {2, 299, "Shell Budaörs"}, {3, 320, "MOL"}}},
        {"same reading: no consumption bar for the empty interval", sameReading, ChartKind::Consumption, {},
         {{2, 35 / 5.0, day(2024, 2, 5)}, {4, 40 / 5.0, day(2024, 2, 9)}}},
        {"same reading: a zero distance is a bar of 0", sameReading, ChartKind::Distances, {},
         {{2, 500, "20000-20500"}, {3, 0, "20500-20500"}, {4, 500, "20500-21000"}}},
        {"same reading: no cost per km bar for the empty interval", sameReading, ChartKind::CostPerKm, {},
         {{2, 18000 / 500.0, day(2024, 2, 5)}, {4, 3000 / 500.0, day(2024, 2, 9)}}},
        {"daily distance of the month, days summed", trips, ChartKind::DailyDistance, QDate(2024, 5, 17),
         {{1, 207, day(2024, 5, 2)}, {2, 85, day(2024, 5, 31)}}},
        {"daily cost of the month, days summed", trips, ChartKind::DailyCost, QDate(2024, 5, 1),
         {{1, 22100, day(2024, 5, 2)}, {2, 9000, day(2024, 5, 31)}}},
        {"a month without trips", trips, ChartKind::DailyCost, QDate(2024, 7, 1), {}},
    };
    // Each case gets its own plate, CASE1, CASE2 and so on, because the rows of earlier cases stay
    // in the database.
    int n = 0;
    for (const BarCase &c : cases) {
        SCOPED_TRACE(c.name);
        const QString plate = QStringLiteral("CASE%1").arg(++n);
        c.fill(plate);
        QString error;
        const QList<Bar> bars = chartBars(c.kind, plate, c.month, &error);
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        // ASSERT ends the test on a count mismatch, before bars[i] and expected[i] could be read
        // past the shorter list.
        ASSERT_EQ(bars.size(), c.expected.size());
        for (int i = 0; i < bars.size(); ++i) {
            EXPECT_EQ(bars[i].position, c.expected[i].position) << i;
            // EXPECT_DOUBLE_EQ allows a few units in the last place, so quotients such as 52 / 6.5
            // compare with the chart's own arithmetic.
            EXPECT_DOUBLE_EQ(bars[i].value, c.expected[i].value) << i;
            EXPECT_EQ(bars[i].label, c.expected[i].label) << i;
        }
    }
}

TEST_F(ChartDataTest, TitlesAndAxisTitles)
{
    EXPECT_EQ(chartTitle(ChartKind::StationPrices, QStringLiteral("ABC123")),
              QStringLiteral("Az egyes benzinkutak átlagárai a(z) 'ABC123' gépjármű tankolásai során"));
    // The daily titles take the month from the date, so 2024-05-17 prints as 2024.05.
    EXPECT_EQ(chartTitle(ChartKind::DailyDistance, QStringLiteral("ABC123"), QDate(2024, 5, 17)),
              QStringLiteral("A(z) 'ABC123' gépjármű napi futásteljesítménye a(z) 2024.05 hónapban"));
    EXPECT_EQ(chartTitle(ChartKind::DailyCost, QStringLiteral("ABC123"), QDate(2024, 11, 1)),
              QStringLiteral("A(z) 'ABC123' gépjármű napi útnyilvántartás költsége a(z) 2024.11 hónapban"));
    EXPECT_EQ(chartTitle(ChartKind::CostPerKm, QStringLiteral("XY"), {}),
              QStringLiteral("Az egyes tankolásokhoz tartozó fajlagos km költségek a(z) 'XY' gépjárműnél"));
    const QString money = QStringLiteral("Forint"), shortMoney = QStringLiteral("Ft");
    // StationPrices returns the money name given; the expected DailyCost and CostPerKm titles
    // start with the short one.
    EXPECT_EQ(axisTitle(ChartKind::StationPrices, money, shortMoney), money);
    EXPECT_EQ(axisTitle(ChartKind::Consumption, money, shortMoney), QStringLiteral("Átlagfogyasztás (L/100Km)"));
    EXPECT_EQ(axisTitle(ChartKind::DailyCost, money, shortMoney), QStringLiteral("Ft/Nap"));
    EXPECT_EQ(axisTitle(ChartKind::CostPerKm, money, shortMoney), QStringLiteral("Ft/Km"));
}

// A chart adds up stored rows as a report does: one another tool left out of range stops it,
// named, instead of drawing a bar from it.
TEST_F(ChartDataTest, AChartStopsAtARowOutOfRange)
{
    struct Case {
        ChartKind kind;
        const char *change;
        const char *column;
    };
    const Case cases[] = {
        {ChartKind::Consumption, "UPDATE tankolas SET liter = 1e300", "„liter”"},
        {ChartKind::StationPrices, "UPDATE tankolas SET egysegar = -1", "„egysegar”"},
        {ChartKind::CostPerKm, "UPDATE tankolas SET kmoraallas = 'sok'", "„kmoraallas”"},
        {ChartKind::DailyDistance, "UPDATE utazas SET km = 'abc'", "„km”"},
        {ChartKind::DailyCost, "UPDATE utazas SET datum = '2024-05-32'", "„datum”"},
    };
    const QString plate = QStringLiteral("BAD001");
    // Each case clears both tables and stores the same two refuellings and one trip for BAD001,
    // then spoils one column with its UPDATE.
    for (const Case &c : cases) {
        EXPECT_TRUE(exec(QStringLiteral("DELETE FROM tankolas")));
        EXPECT_TRUE(exec(QStringLiteral("DELETE FROM utazas")));
        addRefuelling(plate, QStringLiteral("2024-05-01"), 12000, 40, 600, 24000, QStringLiteral("Shell"));
        addRefuelling(plate, QStringLiteral("2024-05-20"), 12650, 52, 600, 31200, QStringLiteral("Shell"));
        addTrip(plate, QStringLiteral("2024-05-02"), 120, 9000);
        ASSERT_TRUE(exec(QString::fromUtf8(c.change))) << c.change;
        QString error;
        // The chart must give no bars at all and an error naming both the plate and the spoiled
        // column, in the „” quotes.
        EXPECT_TRUE(chartBars(c.kind, plate, QDate(2024, 5, 1), &error).isEmpty()) << c.change;
        EXPECT_TRUE(error.contains(plate)) << c.change << ": " << error.toStdString();
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.column))) << c.change << ": " << error.toStdString();
    }
}
