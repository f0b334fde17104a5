// Saving a round trip of five stops repeated on every day of a 31-day month: 186 rows
// built, priced and written in one transaction, on a database built from the test fixtures.
#include "booking/triprules.h"
#include "data/database.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include "benchmain.h"

#include <cstdio>

using namespace zirp;

namespace {

const QString kPlate = QStringLiteral("BENCH01");

struct Fixture {
    QTemporaryDir dir;
    TripCar car;
    QList<TripStop> stops;

    bool open()
    {
        if (!bench::openFixtureDatabaseWithCar(dir.path(), kPlate))
            return false;
        // Five domestic towns in a row: every pair has a stored distance.
        for (int town = 2; town <= 6; ++town) {
            QSqlQuery q = run(QStringLiteral("INSERT INTO partner (nev, varos, cim, rendszam, rendszamtavolsag, "
                                             "rendszamtavolsag2, prior) VALUES (?,?,?,?,?,?,?)"),
                              {QStringLiteral("Partner %1").arg(town), town, QStringLiteral("Kossuth utca %1.").arg(town),
                               kPlate, 0, townDistance(1, town), 1});
            stops << *loadTripStop(q.lastInsertId().toInt());
        }
        car = *loadTripCar(kPlate);
        return true;
    }
};

Fixture *fixture = nullptr;

TripRows buildRows()
{
    return roundTripRows(fixture->car, QDate(2024, 1, 10), fixture->stops, RepeatChoice::EveryDay,
                         QStringLiteral("Havi körút"), 9, largestRoundTripNumber());
}

void BM_RoundTripSave(benchmark::State &state)
{
    qsizetype rows = 0;
    for (auto _ : state) {
        const TripRows r = buildRows();
        QString error;
        if (!r.ok() || !writeTripRows(r.rows, &error)) {
            state.SkipWithError(qPrintable(r.ok() ? error : r.message));
            break;
        }
        rows = r.rows.size();
        state.PauseTiming();
        zirp::bench::require(exec(QStringLiteral("DELETE FROM utazas")));
        state.ResumeTiming();
    }
    state.counters["rows"] = double(rows);
    state.counters["rows/s"] = benchmark::Counter(double(rows), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_RoundTripSave)->Unit(benchmark::kMillisecond);

// The same rows built and priced but not written, to see what the write itself costs.
void BM_RoundTripRowsOnly(benchmark::State &state)
{
    qsizetype rows = 0;
    for (auto _ : state) {
        const TripRows r = buildRows();
        benchmark::DoNotOptimize(r.rows.data());
        rows = r.rows.size();
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_RoundTripRowsOnly)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Fixture f;
    if (!f.open())
        return 1;
    fixture = &f;
    zirp::bench::runAll(argc, argv);
    fixture = nullptr;
    closeDatabase();
    return 0;
}
