/*
 * Checks the readers of the expense registers against rows put straight into the test database.
 * Refuellings are read in date, reading and entry order, with a fuel name looked up by type. A
 * period limits the rows and the count alike, a visitor can stop a walk early, and a failed query
 * leaves the readers with no value and an error text. The listing, the export table and the
 * distance and station-price charts must see the same refuellings, and services and vignettes keep
 * their own orders. The fuel a refuelling shows depends on which of the types named in set-up it
 * carries.
 */
#include "common/testdb.h"

#include "data/database.h"
#include "exchange/exportdata.h"
#include "expenses/refuellings.h"
#include "expenses/services.h"
#include "expenses/vignettes.h"
#include "expenses/ui/expenselistings.h"
#include "statistics/chartdata.h"

using namespace zirp;
using namespace zirp::expenses;
using namespace zirp::test;

namespace {

// Plate the helpers use unless told otherwise; the readers are always asked about this car, so
// rows under another plate must not show up.
const QString kCar = QStringLiteral("ABC123");

// Fixture over the test database, with helpers that insert one refuelling per call and read back
// all of the car's refuellings.
class ExpenseReaders : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // Type 11 is named twice, type 7 only has prices, type 9 is known nowhere.
        ASSERT_TRUE(exec(QStringLiteral("INSERT INTO uzemanyag_tipus (megnevezes, tipus) VALUES ('Benzin', 11), "
                                        "('Benzin 95', 11)")));
        // Its validity covers all of 2024, the year of every refuelling these tests insert.
        ASSERT_TRUE(exec(QStringLiteral("INSERT INTO uzemanyag (megnevezes, kdatum, vdatum, ar, tipus) VALUES "
                                        "('Autógáz', '2024-01-01', '2024-12-31', 300, 7)")));
    }

    // Every row gets unit price 500, amount 10000 and receipt SZ. A null place binds SQL NULL
    // while an empty one binds empty text, a difference the chart test relies on. A failed insert
    // ends only this helper, since a fatal assertion in a helper returns from it, and the test
    // goes on.
    static void refuelling(const QString &date, const QVariant &km, int type, const QVariant &litres,
                           const QString &place = QString(), const QString &plate = kCar)
    {
        ASSERT_TRUE(exec(QStringLiteral("INSERT INTO tankolas (rsz, datum, kmoraallas, uzemanyagtipus, liter, egysegar, "
                                        "fizetendo, szamlaszam, helyszin) VALUES (?,?,?,?,?,500,10000,'SZ',?)"),
                         {plate, date, km, type, litres, place.isNull() ? QVariant() : QVariant(place)}));
    }

    // A failed read is recorded as a test failure with its error text and yields an empty list, so
    // the caller's size checks fail instead of dereferencing nothing.
    static QList<Refuelling> all(const std::optional<DateRange> &period = std::nullopt)
    {
        QString error;
        const auto rows = readRefuellings(kCar, period, &error);
        EXPECT_TRUE(rows.has_value()) << error.toStdString();
        return rows.value_or(QList<Refuelling>{});
    }
};

} // namespace

// Every refuelling of the car once, by date, then reading, then entry, whatever its fuel type
// came to; a null stays empty rather than turning into a zero.
TEST_F(ExpenseReaders, EveryRefuellingOnceInOneOrderWithItsFuelName)
{
    refuelling(QStringLiteral("2024-03-01"), 12000, 11, 40);               // id 1
    refuelling(QStringLiteral("2024-02-01"), 11000, 7, 30);               // id 2
    refuelling(QStringLiteral("2024-03-01"), 11500, 9, QVariant());       // id 3: same day, lower reading
    refuelling(QStringLiteral("2024-03-01"), 11500, 11, 20);               // id 4: same day and reading
    // Another car's earlier refuelling, which the reader must leave out: four rows, and a count of
    // 4 at the end.
    refuelling(QStringLiteral("2024-01-01"), 9000, 1, 10, {}, QStringLiteral("XYZ999"));

    const QList<Refuelling> rows = all();
    struct Expected {
        qint64 id;
        QString fuel;
        std::optional<double> litres;
    };
    // 2 February comes first, then the three of 1 March by reading: id 3 at 11500 before id 1 at
    // 12000, and ids 3 and 4 at an equal reading by entry. Type 11 shows Benzin, the first of its
    // two names inserted, and its rows still appear once; type 7 takes its name from the price
    // list.
    const QList<Expected> expected{{2, QStringLiteral("Autógáz"), 30},
                                   {3, QString(), std::nullopt},
                                   {4, QStringLiteral("Benzin"), 20},
                                   {1, QStringLiteral("Benzin"), 40}};
    ASSERT_EQ(rows.size(), expected.size());
    for (int i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].id, expected[i].id) << i;
        EXPECT_EQ(rows[i].fuel, expected[i].fuel) << i;
        EXPECT_EQ(rows[i].litres, expected[i].litres) << i;
    }
    EXPECT_EQ(rows[0].date, QDate(2024, 2, 1));
    EXPECT_EQ(rows[0].km, 11000);
    EXPECT_EQ(refuellingCount(kCar, std::nullopt), 4);
}

TEST_F(ExpenseReaders, APeriodTakesItsDaysAndTheCountAgrees)
{
    // Each reading is 1000 plus 100 per row already stored, counted through all() before the
    // insert, so readings grow with the dates: 1000, 1100, 1200, 1300.
    for (const char *date : {"2024-01-31", "2024-02-01", "2024-02-29", "2024-03-01"})
        refuelling(QString::fromLatin1(date), 1000 + int(all().size()) * 100, 1, 10);
    // Both edges of February count: 1 February and the leap day are in, 31 January and 1 March are
    // out, and the count gives the same 2 as the read.
    const DateRange february = monthRange(2024, 2);
    const QList<Refuelling> rows = all(february);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].date, QDate(2024, 2, 1));
    EXPECT_EQ(rows[1].date, QDate(2024, 2, 29));
    EXPECT_EQ(refuellingCount(kCar, february), 2);
}

// A visitor that has seen enough stops the reading; a failed read says why and hands nothing.
TEST_F(ExpenseReaders, ReadingStopsWhereTheVisitorStopsAndAFailureIsNamed)
{
    for (int i = 0; i < 5; ++i)
        refuelling(QStringLiteral("2024-01-%1").arg(i + 10), 1000 + i, 1, 10);
    int seen = 0;
    // The visitor returns false on its second call, when seen becomes 2, and the walk reports this
    // with false and calls it no more, though five rows match.
    EXPECT_FALSE(forEachRefuelling(kCar, std::nullopt, [&seen](const Refuelling &) { return ++seen < 2; }));
    EXPECT_EQ(seen, 2);

    // With the table renamed every query fails, so the walk never reaches the visitor, fills the
    // error text and returns false.
    ASSERT_TRUE(exec(QStringLiteral("ALTER TABLE tankolas RENAME TO tankolas_el")));
    QString error;
    seen = 0;
    // Here the visitor would go on for any row, so the false result can only come from the
    // failure.
    EXPECT_FALSE(forEachRefuelling(kCar, std::nullopt, [&seen](const Refuelling &) { return ++seen > 0; }, &error));
    EXPECT_EQ(seen, 0);
    EXPECT_FALSE(error.isEmpty());
    // The list reader and the counter report the same failure as no value.
    EXPECT_FALSE(readRefuellings(kCar).has_value());
    EXPECT_FALSE(refuellingCount(kCar, std::nullopt).has_value());
}

// The listing, the export and the charts show the same refuellings: one whose fuel type is gone
// is neither left out of the listing nor printed twice when its type is named twice.
TEST_F(ExpenseReaders, ListingExportAndChartSeeTheSameRefuellings)
{
    addCar(kCar, 1, 7.5, 1, QStringLiteral("Teszt Elek"), QStringLiteral("Fő utca 1."));
    // One refuelling a month, with type 11 (named twice), 9 (named nowhere) and 7 (priced only).
    refuelling(QStringLiteral("2024-01-10"), 10000, 11, 40, QStringLiteral("Győr"));
    refuelling(QStringLiteral("2024-02-10"), 10500, 9, 35, QStringLiteral("Pápa"));
    refuelling(QStringLiteral("2024-03-10"), 11000, 7, 30, QStringLiteral("Győr"));

    QString error;
    const auto listing = makeExpenseListing(ExpenseListing::Refuellings, kCar, {}, &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    ASSERT_EQ(listing->data.rowCount(), 3);
    QStringList fuels;
    for (int i = 0; i < 3; ++i)
        fuels << listing->data.value(i, QStringLiteral("megnevezes")).toString();
    // The unknown type gives an empty name in the listing; QString compares null and empty strings
    // as equal, so either passes.
    EXPECT_EQ(fuels, (QStringList{QStringLiteral("Benzin"), QString(), QStringLiteral("Autógáz")}));

    exchange::ExportTable table;
    ASSERT_TRUE(exchange::loadExportTable(exchange::ExportKind::Refuellings, kCar, Settings{}, &table, &error))
        << error.toStdString();
    EXPECT_EQ(table.size(), 3);
    QList<QVariantList> exported;
    ASSERT_TRUE(exchange::forEachExportRow(table, [&exported](qsizetype, const QVariantList &row) {
        exported << row;
        return true;
    }));
    ASSERT_EQ(exported.size(), 3);
    // The row of 10 February: date as text, reading as an integer, an empty fuel name, then
    // litres, unit price 500 and amount 10000 as doubles, receipt, place and an empty last column.
    EXPECT_EQ(exported[1], (QVariantList{QStringLiteral("2024-02-10"), qint64(10500), QString(), 35.0, 500.0, 10000.0,
                                         QStringLiteral("SZ"), QStringLiteral("Pápa"), QString()}));
    EXPECT_EQ(exported[2].value(2).toString(), QStringLiteral("Autógáz"));

    // Three readings make two distance bars, one per consecutive pair, each labelled by the
    // readings at its two ends.
    const QList<statistics::Bar> distances = statistics::chartBars(statistics::ChartKind::Distances, kCar);
    ASSERT_EQ(distances.size(), 2);
    EXPECT_EQ(distances[0].label, QStringLiteral("10000-10500"));
    EXPECT_EQ(distances[1].label, QStringLiteral("10500-11000"));
}

// The charts go by the odometer, not by the date; a refuelling without a place is grouped with
// the ones whose place was left empty.
TEST_F(ExpenseReaders, ChartsTakeTheRowsInOdometerOrderAndGroupPlacesWithoutName)
{
    // Dates and readings run in different orders here: 10 January has 10500 and 10 February the
    // lower 10000. This place is empty text; the next one is left null.
    refuelling(QStringLiteral("2024-01-10"), 10500, 1, 40, QStringLiteral(""));
    refuelling(QStringLiteral("2024-02-10"), 10000, 1, 35);
    refuelling(QStringLiteral("2024-03-10"), 11000, 1, 30, QStringLiteral("Győr"));
    const QList<statistics::Bar> distances = statistics::chartBars(statistics::ChartKind::Distances, kCar);
    ASSERT_EQ(distances.size(), 2);
    // The bars start at 10000 although that refuelling is dated later, so the rows are taken by
    // reading.
    EXPECT_EQ(distances[0].label, QStringLiteral("10000-10500"));
    EXPECT_EQ(distances[1].label, QStringLiteral("10500-11000"));

    const QList<statistics::Bar> prices = statistics::chartBars(statistics::ChartKind::StationPrices, kCar);
    ASSERT_EQ(prices.size(), 2);
    // The empty and the null place make one bar with an empty label, Győr the other: two bars for
    // three refuellings.
    EXPECT_EQ(prices[0].label, QString());
    EXPECT_EQ(prices[1].label, QStringLiteral("Győr"));
}

// Services and vignettes are read the same way: by date (services then by reading), a period
// keeps its days, and the vignette window lists one day's purchases by their validity.
TEST_F(ExpenseReaders, ServicesAndVignettesKeepTheirOrders)
{
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO szerviz (rsz, datum, kmoraallas, munka, fizetendo) VALUES "
                                    "(?, '2024-05-02', 5000, 'fék', 100), (?, '2024-05-01', 4000, 'olaj', NULL), "
                                    "(?, '2024-05-02', 4500, 'gumi', 50)"),
                     {kCar, kCar, kCar}));
    const auto services = readServices(kCar);
    ASSERT_TRUE(services.has_value());
    QStringList work;
    for (const Service &s : *services)
        work << s.work;
    // 1 May first, then the two of 2 May by reading: gumi at 4500 before fék at 5000.
    EXPECT_EQ(work, (QStringList{QStringLiteral("olaj"), QStringLiteral("gumi"), QStringLiteral("fék")}));
    // The NULL amount of the oil change reads as no cost, not as zero.
    EXPECT_FALSE(services->at(0).cost.has_value());
    // A range whose two ends are the same day takes both services of that day.
    EXPECT_EQ(serviceCount(kCar, DateRange{QDate(2024, 5, 2), QDate(2024, 5, 2)}), 2);

    // A and B are bought on 1 June, valid in July and June; C is bought on 1 May.
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO matrica (rsz, datum, tipus, helyszin, osszeg, start_date, end_date) "
                                    "VALUES (?, '2024-06-01', 'Heti', 'A', 10, '2024-07-01', '2024-07-07'), "
                                    "(?, '2024-06-01', 'Heti', 'B', 20, '2024-06-01', '2024-06-07'), "
                                    "(?, '2024-05-01', 'Havi', 'C', 30, '2024-05-01', '2024-05-31')"),
                     {kCar, kCar, kCar}));
    const auto bought = readVignettes(kCar);
    const auto listed = vignetteList(kCar);
    ASSERT_TRUE(bought.has_value());
    ASSERT_TRUE(listed.has_value());
    QStringList byPurchase, byValidity;
    for (const Vignette &v : *bought)
        byPurchase << v.place;
    for (const Vignette &v : *listed)
        byValidity << v.place;
    // By purchase C comes first, then A before B on their shared day; by validity start B (June)
    // moves ahead of A (July).
    EXPECT_EQ(byPurchase, (QStringList{QStringLiteral("C"), QStringLiteral("A"), QStringLiteral("B")}));
    EXPECT_EQ(byValidity, (QStringList{QStringLiteral("C"), QStringLiteral("B"), QStringLiteral("A")}));
}
