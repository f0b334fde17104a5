// A month of 10,000 trips into the manual booking window's grid, against its floor.
//
// Measured: the month's rows read as the window reads them (loadMonthTrips) and put into the
// grid's model (the model reset). Floor: the same query on a plain SQLite connection to the same
// file, every column of every row read with its sqlite3_column_* call. Painting is left out of
// both sides and timed on its own: the view paints only the rows on screen, the same few dozen
// whatever the month holds, so adding it to both sides would only hide what the rows cost.
#include "booking/bookingview.h"
#include "booking/ui/monthgrid.h"
#include "data/database.h"
#include "data/schema.h"
#include "data/trips.h"

#include <QApplication>
#include <QTemporaryDir>
#include "benchmain.h"
#include "floor.h"
#include <cstdio>

using namespace zirp;

namespace {

const QString kPlate = QStringLiteral("ABC123");
constexpr int kTrips = 10000;

bool fillDatabase()
{
    QString error;
    const bool ok = inTransaction([](QString *err) {
        if (!bench::addPlainTowns(20, err))
            return false;
        // The month asked for among its neighbours, and another car's trips in the same month.
        QList<TripRow> rows;
        for (const auto &[plate, month] : {std::pair{kPlate, 2}, std::pair{kPlate, 3}, std::pair{kPlate, 4},
                                           std::pair{QStringLiteral("OTHER1"), 3}}) {
            for (int i = 0; i < kTrips; ++i) {
                const int leg = i % 4;  // a single trip, then a round trip of three legs
                TripRow t;
                t.plate = plate;
                t.day = QDate(2024, month, 1 + i % 31 % QDate(2024, month, 1).daysInMonth());
                t.km = 10 + i % 300;
                t.liters = 0.75 * (1 + i % 50);
                t.cost = 100 + i;
                t.thereAndBack = i % 2;
                t.partnerName = QStringLiteral("Partner %1 Kft").arg(i % 97);
                t.partnerTown = 1 + i % 20;
                t.partnerAddress = QStringLiteral("Fő utca %1.").arg(i % 40);
                t.partnerId = 1 + i % 97;
                if (leg != 0) {
                    t.leg = QString(QStringLiteral("EKV").at(leg - 1));
                    t.roundTripId = month * 100000 + i / 4;
                }
                t.comment = QStringLiteral("megjegyzés");
                rows << t;
            }
        }
        return writeTripRows(rows, err);
    }, &error);
    if (!ok)
        std::fprintf(stderr, "set-up: %s\n", qPrintable(error));
    return ok;
}

void BM_LoadMonthIntoGrid(benchmark::State &state)
{
    MonthGridView view;
    view.monthModel()->setShortMoney(QStringLiteral("Ft"));
    view.monthModel()->setCostCaption(QStringLiteral("Forint"));
    view.resize(960, 300);
    view.show();
    const QDate day(2024, 3, 1);
    const DateRange month = monthRange(2024, 3);
    sqlite3 *plain = bench::floorOpen(db().databaseName());
    if (!plain) {
        state.SkipWithError("the floor's connection could not be opened");
        return;
    }
    const QByteArray sql = loadTripsSql().toUtf8();
    const bench::Row values{kPlate, sqlDate(month.first), sqlDate(month.last)};
    std::vector<bench::Timing> runs, floors, paints;
    qint64 rows = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        double cpuStart = bench::cpuSeconds();
        view.monthModel()->setTrips(loadMonthTrips(kPlate, day));
        runs.push_back({clock.nsecsElapsed() / 1e9, bench::cpuSeconds() - cpuStart});
        rows = view.monthModel()->rowCount();

        clock.start();
        cpuStart = bench::cpuSeconds();
        QPixmap picture = view.grab();
        paints.push_back({clock.nsecsElapsed() / 1e9, bench::cpuSeconds() - cpuStart});
        benchmark::DoNotOptimize(picture);

        bench::Timing floor;
        if (bench::floorRead(plain, sql.constData(), values, &floor) != kTrips) {
            state.SkipWithError("the floor did not read the month's trips");
            break;
        }
        floors.push_back(floor);
    }
    sqlite3_close(plain);
    state.counters["rows"] = double(rows);
    if (rows != kTrips) {
        state.SkipWithError("the month did not hold 10,000 trips");
        return;
    }
    std::vector<double> paintCpu;
    for (const bench::Timing &t : paints)
        paintCpu.push_back(t.cpu);
    std::printf("painting the visible rows (not in the ratio): %.1f ms CPU\n", bench::median(paintCpu) * 1e3);
    bench::printRatio("a month of 10,000 trips read into the grid's model", runs, floors, 2.0);
}
BENCHMARK(BM_LoadMonthIntoGrid)->Unit(benchmark::kMillisecond)->Iterations(15);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    if (!zirp::bench::openScratchDatabase(dir.path()) || !fillDatabase())
        return 1;
    std::printf("A month of %d trips of one car among %d rows\n", kTrips, 4 * kTrips);
    zirp::bench::runAll(argc, argv);
    closeDatabase();
    return 0;
}
