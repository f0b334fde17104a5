// How long the register grids take to reload their lists: 3,000 cars, one car with 5,000
// destinations and 400 fuel price periods, each measured on the window as the user has it
// open (rows read, sorted where the grid sorts, columns fitted). Beside each, its floor: the
// same rows read from the database and nothing shown; the ratio is printed.
#include "data/database.h"
#include "registers/cars.h"
#include "registers/fuelprices.h"
#include "registers/partners.h"
#include "base/ui/carselectpage.h"
#include "base/ui/radiogroup.h"
#include "registers/ui/carswindow.h"
#include "registers/ui/fuelpriceswindow.h"
#include "registers/ui/destinationswindow.h"

#include <QElapsedTimer>
#include <QListWidget>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include "benchmain.h"
#include <cstdio>

using namespace zirp;

namespace {

// Row counts the fill writes and the reloads check: measureReloads skips a benchmark whose grid
// does not end with exactly kCars, kDestinations or kPrices rows.
constexpr int kCars = 3000;
constexpr int kDestinations = 5000;
constexpr int kPrices = 400;
constexpr int kTowns = 200;
// The first car's plate, and the owner of all 5,000 destinations. It cannot clash with plateOf,
// whose plates have one letter and six digits.
const QString kPlate = QStringLiteral("AAA0001");

// A letter picked by (i * 7) % 26 and i padded to six digits, so plates are unique for i below a
// million: i = 5 gives 35 % 26 = 9, "J000005".
QString plateOf(int i)
{
    return QStringLiteral("%1%2").arg(QChar(u'A' + (i * 7) % 26)).arg(i, 6, 10, QLatin1Char('0'));
}

bool fillDatabase()
{
    return inTransaction([](QString *err) {
        if (!bench::addPlainTowns(kTowns, err)
            || !exec(QStringLiteral("INSERT INTO uzemanyag_tipus (megnevezes, tipus) VALUES ('Benzin', 1), "
                                    "('Gázolaj', 3)"), {}, err))
            return false;
        // Each period starts 5 days after the one before and lasts 10 days. The types alternate,
        // so each type's periods abut: i = 1 (Gázolaj) runs 1990-01-06 to 1990-01-15, and i = 3
        // starts 1990-01-16.
        for (int i = 0; i < kPrices; ++i) {
            const QDate from = QDate(1990, 1, 1).addDays(i * 5);
            if (!exec(QStringLiteral("INSERT INTO uzemanyag (megnevezes, kdatum, vdatum, ar, tipus) VALUES (?,?,?,?,?)"),
                      {i % 2 ? QStringLiteral("Gázolaj") : QStringLiteral("Benzin"), sqlDate(from),
                       sqlDate(from.addDays(9)), 300 + i % 400, i % 2 ? 3 : 1}, err))
                return false;
        }
        // Car 0 is kPlate and the others are plateOf(i). The fuel type alternates between 1 and 3,
        // and the registration expiry falls within a year from 2030-01-01.
        for (int i = 0; i < kCars; ++i) {
            if (!exec(QStringLiteral("INSERT INTO auto (rsz, tipus, ccm, uzemanyagtipus, norma, embernev, embervaros, "
                                     "embercim, forgalmi, forgalmierv) VALUES (?, 'Opel Astra', 1600, ?, 6.5, ?, ?, "
                                     "'Fő utca 1.', ?, ?)"),
                      {i == 0 ? kPlate : plateOf(i), i % 2 ? 3 : 1, QStringLiteral("Tulajdonos %1").arg(i % 97),
                       1 + i % kTowns, QStringLiteral("FE%1").arg(i), sqlDate(QDate(2030, 1, 1).addDays(i % 365))},
                      err))
                return false;
        }
        // 7919 shares no factor with 5,000, so the names carry each number 0..4999 once but out of
        // insert order (i = 1 gives 2919), which leaves the grid's sort real work. The rows where
        // i % 3 == 0 get a comment.
        for (int i = 0; i < kDestinations; ++i) {
            if (!exec(QStringLiteral("INSERT INTO partner (nev, varos, cim, rendszam, rendszamtavolsag, "
                                     "rendszamtavolsag2, prior, comment) VALUES (?,?,?,?,?,?,?,?)"),
                      {QStringLiteral("Partner Kft. %1").arg((i * 7919) % kDestinations), 1 + i % kTowns,
                       QStringLiteral("Kossuth utca %1.").arg(i % 120), kPlate, 10 + i % 300, 0, 1 + i % 5,
                       i % 3 ? QString() : QStringLiteral("megjegyzés")},
                      err))
                return false;
        }
        return true;
    });
}

// Mean floor times in ms, written by the BM_Floor_* runs and read by the reload run registered
// after each. A floor that has not run leaves 0, and reportRatio then leaves out x_floor.
struct Floors {
    double cars = 0;
    double destinations = 0;
    double prices = 0;
};
Floors g_floor;

// The mean over the iterations the library ran. It is zero when none ran, which avoids a division
// by zero.
double meanMs(const benchmark::State &state, double totalMs)
{
    return state.iterations() ? totalMs / double(state.iterations()) : 0;
}

// Reads every row of the statement, keeps nothing: what any list of these rows costs at least.
double readAllMs(const QString &sql, const QVariantList &binds)
{
    // The clock covers preparing, binding and stepping the query as well as every value read.
    QElapsedTimer t;
    t.start();
    QSqlQuery q = run(sql, binds);
    const int columns = q.record().count();
    while (q.next()) {
        for (int c = 0; c < columns; ++c)
            benchmark::DoNotOptimize(q.value(c));
    }
    return double(t.nsecsElapsed()) / 1e6;
}

// Sets ms to the mean and x_floor to its ratio to the floor: 12 ms against a 4 ms floor gives 3.
void reportRatio(benchmark::State &state, double totalMs, double floorMs)
{
    const double ms = meanMs(state, totalMs);
    state.counters["ms"] = ms;
    if (floorMs > 0)
        state.counters["x_floor"] = ms / floorMs;
}

// Reloads the open window's list once per iteration and checks that every row came.
void measureReloads(benchmark::State &state, RegisterWindow &w, int expectedRows, double floorMs)
{
    // Only reloadList is timed. The caller builds and shows the window before the loop.
    double total = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        benchmark::DoNotOptimize(w.reloadList());
        total += double(t.nsecsElapsed()) / 1e6;
    }
    if (w.model()->rowCount() != expectedRows)
        state.SkipWithError("the grid did not show every row");
    reportRatio(state, total, floorMs);
}

// Runs the floor in each iteration and sums the ms it returns. The mean goes both into *into, for
// the grid benchmark that follows, and into the ms counter.
template <typename Floor>
void measureFloor(benchmark::State &state, double *into, Floor floor)
{
    double total = 0;
    for (auto _ : state)
        total += floor();
    *into = meanMs(state, total);
    state.counters["ms"] = *into;
}

void BM_Floor_Cars(benchmark::State &state)
{
    measureFloor(state, &g_floor.cars, [] {
        return readAllMs(cars::listSql(), {});
    });
}
BENCHMARK(BM_Floor_Cars)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_CarGrid_Reload(benchmark::State &state)
{
    CarsWindow w;
    w.show();
    measureReloads(state, w, kCars, g_floor.cars);
}
BENCHMARK(BM_CarGrid_Reload)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Floor_Destinations(benchmark::State &state)
{
    measureFloor(state, &g_floor.destinations, [] {
        return readAllMs(partners::listSql(), {kPlate});
    });
}
BENCHMARK(BM_Floor_Destinations)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_DestinationGrid_Reload(benchmark::State &state)
{
    DestinationsWindow w;
    w.show();
    // The car page must list kPlate exactly once before the window can go on to its destinations.
    const QList<QListWidgetItem *> items = w.carPage()->plateList->findItems(kPlate, Qt::MatchExactly);
    if (items.size() != 1) {
        state.SkipWithError("the car is not on the car page");
        return;
    }
    // Selecting the car, going next, choosing the first action and going next again opens kPlate's
    // destination list, which the reloads then refill.
    w.carPage()->plateList->setCurrentItem(items.first());
    w.carPage()->nextButton->click();
    w.actionChoice->setItemIndex(0);
    w.nextButton->click();
    measureReloads(state, w, kDestinations, g_floor.destinations);
}
BENCHMARK(BM_DestinationGrid_Reload)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Floor_Prices(benchmark::State &state)
{
    measureFloor(state, &g_floor.prices, [] {
        return readAllMs(fuelprices::listSql(), {});
    });
}
BENCHMARK(BM_Floor_Prices)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_PriceGrid_Reload(benchmark::State &state)
{
    FuelPricesWindow w;
    w.show();
    measureReloads(state, w, kPrices, g_floor.prices);
}
BENCHMARK(BM_PriceGrid_Reload)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    // An offscreen platform is set only when none is given, so a run can still choose its own.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid() || !bench::openScratchDatabase(dir.path()) || !fillDatabase()) {
        std::fprintf(stderr, "could not build the benchmark database\n");
        return 1;
    }
    return bench::runAll(argc, argv);
}
