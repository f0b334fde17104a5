// The status line's counts at start-up on the full reference database (1.39 million distances).
//
// The target is absolute: the counts must cost under 2 ms, so the ratio printed is the measured
// CPU time divided by 2 ms (target 1.0). A plain count(*) of the distances on SQLite's own
// handle is timed beside it, to show what counting at every start would cost.
//
// Three states of the file: as built; after an import has added a large trip log and
// destinations (the user tables grow, the reference tables do not); and after distances were
// appended without new statistics (the kept figure no longer matches, so the rows are counted:
// the figures stay true, at the price of the count). Each state checks that every figure equals
// count(*) before it is timed.
#include "data/database.h"
#include "data/trips.h"
#include "shell/mainstate.h"

#include "benchmain.h"
#include "floor.h"

using namespace zirp;

namespace {

constexpr double kBoundSeconds = 0.002;

struct Counts {
    TableCounts user;
    ReferenceCounts reference;
};

Counts statusLineCounts()
{
    return {countUserTables(), countReferenceTables()};
}

bool countsAreTrue(const Counts &c)
{
    auto count = [](const char *table) { return scalarInt(QStringLiteral("SELECT count(*) FROM ") + QLatin1String(table)); };
    return c.user.utazas == count("utazas") && c.user.partner == count("partner") && c.user.autok == count("auto")
        && c.reference.varos == count("varos") && c.reference.tavolsag == count("tavolsag")
        && c.reference.utcanevek == count("utcanevek") && c.reference.vezeteknevek == count("vezeteknevek")
        && c.reference.keresztnevek == count("keresztnevek");
}

void measure(benchmark::State &state, const char *what)
{
    if (!countsAreTrue(statusLineCounts())) {
        state.SkipWithError("the status line's counts differ from count(*)");
        return;
    }
    sqlite3 *plain = bench::floorOpen(db().databaseName());
    std::vector<double> counts, plainCounts;
    for (auto _ : state) {
        const double start = bench::cpuSeconds();
        const Counts c = statusLineCounts();
        counts.push_back(bench::cpuSeconds() - start);
        benchmark::DoNotOptimize(c.reference.tavolsag);
        bench::Timing t;
        bench::floorRead(plain, "SELECT count(*) FROM tavolsag", {}, &t);
        plainCounts.push_back(t.cpu);
    }
    sqlite3_close(plain);
    const double ms = bench::median(counts) * 1e3;
    std::printf("| %s: status-line counts | %.3f ms CPU | plain count(*) of the distances %.2f ms CPU | "
                "ratio %.2f (target 1.0; absolute bound 2 ms, ratio = measured / 2 ms) |\n",
                what, ms, bench::median(plainCounts) * 1e3, ms / (kBoundSeconds * 1e3));
    std::fflush(stdout);
}

bool openOrSkip(benchmark::State &state)
{
    if (bench::openReferenceCopy("bench_startup_counts"))
        return true;
    state.SkipWithError("no reference database (see stderr)");
    return false;
}

void BM_CountsAsBuilt(benchmark::State &state)
{
    if (!openOrSkip(state))
        return;
    measure(state, "start-up counts, reference database as built");
}

// What an import or an upgrade brings: 100,000 trips and 2,000 destinations of 20 cars.
void BM_CountsAfterImport(benchmark::State &state)
{
    if (!openOrSkip(state))
        return;
    // The import happens once: every repetition measures the same grown file.
    static QString error;
    static const bool ok = inTransaction([](QString *err) {
        for (int car = 0; car < 20; ++car) {
            if (!exec(QStringLiteral("INSERT INTO auto (rsz, tipus, ccm, uzemanyagtipus, norma) "
                                     "VALUES (?, 'Skoda Octavia', 1600, 1, 6.8)"),
                      {QStringLiteral("IMP%1").arg(car, 3, 10, QLatin1Char('0'))}, err))
                return false;
            for (int p = 0; p < 100; ++p) {
                if (!exec(QStringLiteral("INSERT INTO partner (nev, varos, cim, rendszam, rendszamtavolsag, "
                                         "rendszamtavolsag2, prior) VALUES (?, 1, 'Fő utca 1.', ?, 10, 10, 1)"),
                          {QStringLiteral("Partner %1").arg(p), QStringLiteral("IMP%1").arg(car, 3, 10, QLatin1Char('0'))},
                          err))
                    return false;
            }
        }
        QList<TripRow> trips;
        for (int i = 0; i < 100000; ++i) {
            TripRow t;
            t.plate = QStringLiteral("IMP%1").arg(i % 20, 3, 10, QLatin1Char('0'));
            t.day = QDate(2020, 1, 1).addDays(i / 40);
            t.km = 10 + i % 90;
            t.partnerName = QStringLiteral("Partner %1").arg(i % 100);
            t.partnerTown = 1;
            t.partnerAddress = QStringLiteral("Fő utca 1.");
            trips << t;
        }
        return writeTripRows(trips, err);
    }, &error);
    if (!ok) {
        state.SkipWithError(qPrintable(error));
        return;
    }
    measure(state, "start-up counts after an import of 100,000 trips");
}

// Distances appended by hand after the build, without new statistics: the figures must stay true.
void BM_CountsAfterRowsWithoutStatistics(benchmark::State &state)
{
    if (!openOrSkip(state))
        return;
    static const bool added = exec(QStringLiteral("INSERT INTO tavolsag (honnan, hova, km) SELECT honnan, hova, "
                                                  "km + 1 FROM tavolsag WHERE rowid <= 1000"));
    if (!added) {
        state.SkipWithError("the distances could not be added");
        return;
    }
    measure(state, "start-up counts after 1,000 distances added without new statistics (counted)");
}

BENCHMARK(BM_CountsAsBuilt)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_CountsAfterImport)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_CountsAfterRowsWithoutStatistics)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

ZIRP_BENCHMARK_MAIN()
