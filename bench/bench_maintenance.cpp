// The settings window's two long operations:
// - upgrade from an older file with 100,000 trips of 1,000 destinations (target: at most twice
//   the floor, CPU time, medians of five runs taken in turns); floor: the same rows copied by
//   SQLite itself through its C API (ATTACH and INSERT ... SELECT in one transaction);
// - compaction of the full reference database, a copy of build/rdb.zsd (target: under 5 s);
//   floor: copying the file once.
#include "base/longjob.h"
#include "data/database.h"
#include "data/refbuilder.h"
#include "data/schema.h"
#include "settings/maintenance.h"
#include "settings/upgrade.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>
#include "benchmain.h"
#include "floor.h"

#include <cstdio>
#include <cstring>

using namespace zirp;

namespace {

// Shape of the older file. Partner i belongs to car OLD(i % 10), and trip i goes to partner 1 + i
// % 1000.
constexpr int kCars = 10;
constexpr int kPartners = 1000;
constexpr int kTrips = 100000;

// Points at the `QTemporaryDir` owned by `main`; it is set before the benchmarks run and reset to
// null at the end, and the path helpers below dereference it.
QTemporaryDir *workDir = nullptr;

// Seconds per run of each benchmark, for the ratios printed at the end.
double compactSeconds = 0, compactFloorSeconds = 0;

// Sums wall seconds over start/stop pairs. `mean` is 0 when no pair completed, for example when
// the first compaction fails and breaks before `stop`; `main`'s report then prints nothing.
struct RunClock {
    QElapsedTimer clock;
    double total = 0;
    int runs = 0;
    void start() { clock.start(); }
    void stop() { total += clock.nsecsElapsed() / 1e9; ++runs; }
    double mean() const { return runs ? total / runs : 0; }
};

QString oldFilePath() { return workDir->path() + QStringLiteral("/temp.zsd"); }
QString currentPath() { return workDir->path() + QStringLiteral("/rdb.zsd"); }

// Creates the older file with today's schema on a separately named connection and fills it in one
// transaction. The inner block lets the `QSqlDatabase` handle go out of scope before
// `removeDatabase`, which Qt expects of a connection it removes.
bool buildOldFile()
{
    QString error;
    {
        QSqlDatabase old = openNamedDatabase(oldFilePath(), QStringLiteral("bench_old"), &error);
        if (!old.isOpen() || !createSchema(old, &error)) {
            std::fprintf(stderr, "old file: %s\n", qPrintable(error));
            return false;
        }
        zirp::bench::require(inTransaction(old, [&](QString *why) {
            for (int c = 0; c < kCars; ++c)
                run(old, QStringLiteral("INSERT INTO auto (rsz, tipus, ccm, uzemanyagtipus, norma, embernev, embervaros, "
                                        "embercim) VALUES (?,?,?,?,?,?,?,?)"),
                    {QStringLiteral("OLD%1").arg(c, 3, 10, QLatin1Char('0')), "Opel Astra", 1600, 1, 7.5, "Régi Elek", 1,
                     "Fő utca 1."}, why);
            QSqlQuery p(old);
            p.prepare(QStringLiteral("INSERT INTO partner (nev, varos, cim, rendszam, rendszamtavolsag, rendszamtavolsag2, "
                                     "prior, comment) VALUES (?,?,?,?,?,?,?,?)"));
            for (int i = 0; i < kPartners; ++i) {
                // Partner i: town 2 + i % 14, and a first distance of 40 only when i is a multiple
                // of 3 (i = 3 gives 40, i = 4 gives 0). The second distance is 35 + i % 50 and the
                // priority 1 + i % 5.
                const QVariantList v{QStringLiteral("Partner %1 Kft.").arg(i), 2 + i % 14, "Kossuth utca 2.",
                                     QStringLiteral("OLD%1").arg(i % kCars, 3, 10, QLatin1Char('0')), i % 3 ? 0 : 40,
                                     35 + i % 50, 1 + i % 5, "megjegyzés"};
                for (int k = 0; k < v.size(); ++k)
                    p.bindValue(k, v[k]);
                if (!p.exec())
                    return false;
            }
            QSqlQuery t(old);
            t.prepare(QStringLiteral("INSERT INTO utazas (rendszam, datum, km, liter, forint, odavissza, partnernev, "
                                     "partnervaros, partnercim, partnerid, korut, korutid, comment) "
                                     "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)"));
            // Trip dates advance one day every 30 trips, so 100,000 trips span 3,334 days from
            // this date.
            const QDate first(2015, 1, 1);
            for (int i = 0; i < kTrips; ++i) {
                const int partner = 1 + i % kPartners;
                // Rows with i % 10 of 8 and 9 form a pair: odavissza 0, `korut` "E" then "V", and
                // a shared `korutid` of i / 10. For example, rows 18 and 19 share `korutid` 1; all
                // other rows have odavissza 1 and NULLs.
                const bool leg = i % 10 >= 8;  // every tenth pair of rows is a round trip
                // The plate is (partner - 1) % kCars, which equals (i % 1000) % 10, the same car
                // the partner row was given. Each trip's plate therefore matches its destination's
                // car.
                const QVariantList v{QStringLiteral("OLD%1").arg((partner - 1) % kCars, 3, 10, QLatin1Char('0')),
                                     sqlDate(first.addDays(i / 30)), 80, 6.0, 3900, leg ? 0 : 1,
                                     QStringLiteral("Partner %1 Kft.").arg(partner - 1), 2, "Kossuth utca 2.", partner,
                                     leg ? QVariant(i % 10 == 8 ? "E" : "V") : QVariant(),
                                     leg ? QVariant(i / 10) : QVariant(), QVariant()};
                for (int k = 0; k < v.size(); ++k)
                    t.bindValue(k, v[k]);
                if (!t.exec())
                    return false;
            }
            return true;
        }, &error));
        old.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench_old"));
    return true;
}

// Filled by the upgrade benchmark and read by `main` after all benchmarks ran. Entries are pushed
// only together, so all four vectors stay the same length.
std::vector<bench::Timing> upgradeRuns, upgradeFloors, upgradeValueFloors, upgradeRecordFloors;

// Where the program's statements spend their time (ZIRP_TRACE=1): wall and CPU ms of each
// statement over 2 ms, on standard error.
double traceCpuStart = 0;
// Callback for `sqlite3_trace_v2`: on a statement event `x` is the SQL text, on a profile event
// `x` points to the wall nanoseconds and `p` is the statement. Trigger statements start with "--"
// and leave the start untouched, so a statement's CPU time includes its triggers. A line is
// printed above 2,000,000 ns or 2 ms of CPU, with the SQL cut to 150 characters.
int traceStatements(unsigned kind, void *, void *p, void *x)
{
    if (kind == SQLITE_TRACE_STMT) {
        if (std::strncmp(static_cast<const char *>(x), "--", 2) != 0)  // not a trigger's statement
            traceCpuStart = bench::cpuSeconds();
        return 0;
    }
    const long long ns = *static_cast<long long *>(x);
    const double cpu = (bench::cpuSeconds() - traceCpuStart) * 1e3;
    if (ns > 2000000 || cpu > 2)
        std::fprintf(stderr, "%8.1f ms wall %8.1f ms CPU  %.150s\n", ns / 1e6, cpu, sqlite3_sql(static_cast<sqlite3_stmt *>(p)));
    return 0;
}

// Times opening the `UpgradeSource` on the older file and copying it into the program's current
// database through a `LongJob`. The upgrade's message is copied into `error` even when it
// finished.
bool programUpgrade(bench::Timing *t, QString *error)
{
    bench::Stopwatch watch;
    UpgradeSource source(oldFilePath());
    if (!source.open(error))
        return false;
    LongJob job;
    // A listener that ignores progress, so reporting adds no work to the timing.
    job.setListener([](const JobProgress &) {});
    const UpgradeResult r = source.copyInto(&job);
    watch.addTo(t);
    *error = r.message;
    return r.status == UpgradeStatus::Finished;
}

// The floor: SQLite copying the same rows between attached files through its C API, no checks,
// no conversion, no mapping, into the same schema (its indexes and the count triggers included,
// which the program's copy keeps up too).
bool floorUpgrade(sqlite3 *h, bench::Timing *t)
{
    bench::Stopwatch watch;
    const int rc = sqlite3_exec(h,
                                "BEGIN;"
                                "DELETE FROM main.utazas; DELETE FROM main.partner; DELETE FROM main.tankolas;"
                                "DELETE FROM main.szerviz; DELETE FROM main.auto; DELETE FROM main.matrica;"
                                "DELETE FROM main.figyelmeztetes; DELETE FROM main.kmora;"
                                "INSERT INTO main.auto SELECT * FROM old.auto;"
                                "INSERT INTO main.partner SELECT * FROM old.partner;"
                                "INSERT INTO main.utazas SELECT * FROM old.utazas;"
                                "COMMIT",
                                nullptr, nullptr, nullptr);
    watch.addTo(t);
    // `sqlite3_exec` stops at the first failing statement and leaves BEGIN's transaction open;
    // ROLLBACK ends it, so the next run's BEGIN can start.
    if (rc != SQLITE_OK)
        sqlite3_exec(h, "ROLLBACK", nullptr, nullptr, nullptr);
    return rc == SQLITE_OK;
}

// The stricter floors: the same copy with the count triggers at rest, as the program's copy has
// them, and the counts set once afterwards. `valueByValue` names the columns, so SQLite reads and
// writes every value as any copy from an older layout must; without it SQLite moves the records
// whole (its transfer of a table into one of the very same layout, indexes included), which only
// the benchmark's older file, made with today's schema, allows.
bool floorUpgradeWithoutCountTriggers(sqlite3 *h, bool valueByValue, bench::Timing *t)
{
    static const char *const tables[] = {"utazas", "partner", "tankolas", "szerviz", "auto", "matrica",
                                         "figyelmeztetes", "kmora"};
    bench::Stopwatch watch;
    std::string sql = "BEGIN;";
    std::string again;
    sqlite3_stmt *q = nullptr;
    // Triggers whose name contains `_sorszamlalo_` are dropped inside the transaction. Their
    // CREATE text is kept in `again` and replayed after the copy.
    if (sqlite3_prepare_v2(h, "SELECT name, sql FROM main.sqlite_master WHERE type = 'trigger' AND "
                              "instr(name, '_sorszamlalo_') > 0", -1, &q, nullptr) != SQLITE_OK)
        return false;
    while (sqlite3_step(q) == SQLITE_ROW) {
        sql += std::string("DROP TRIGGER main.") + reinterpret_cast<const char *>(sqlite3_column_text(q, 0)) + ";";
        again += std::string(reinterpret_cast<const char *>(sqlite3_column_text(q, 1))) + ";";
    }
    sqlite3_finalize(q);
    // The DELETEs come after the DROPs, so emptying the tables fires no count trigger either.
    for (const char *table : tables)
        sql += std::string("DELETE FROM main.") + table + ";";
    if (valueByValue)
        sql += "INSERT INTO main.auto (rsz, tipus, ccm, uzemanyagtipus, norma, embernev, embervaros, embercim, forgalmi, "
               "forgalmierv, zoldk, zoldkerv) SELECT rsz, tipus, ccm, uzemanyagtipus, norma, embernev, embervaros, "
               "embercim, forgalmi, forgalmierv, zoldk, zoldkerv FROM old.auto;"
               "INSERT INTO main.partner (nev, varos, cim, rendszam, rendszamtavolsag, rendszamtavolsag2, prior, comment) "
               "SELECT nev, varos, cim, rendszam, rendszamtavolsag, rendszamtavolsag2, prior, comment FROM old.partner;"
               "INSERT INTO main.utazas (rendszam, datum, km, liter, forint, odavissza, partnernev, partnervaros, "
               "partnercim, partnerid, korut, korutid, comment) SELECT rendszam, datum, km, liter, forint, odavissza, "
               "partnernev, partnervaros, partnercim, partnerid, korut, korutid, comment FROM old.utazas;";
    else
        sql += "INSERT INTO main.auto SELECT * FROM old.auto;"
               "INSERT INTO main.partner SELECT * FROM old.partner;"
               "INSERT INTO main.utazas SELECT * FROM old.utazas;";
    sql += again;
    // One count per table is written with INSERT OR REPLACE, for example ('utazas', 100000) after
    // the copy.
    for (const char *table : tables)
        sql += std::string("INSERT OR REPLACE INTO main.sorszamlalo (tabla, sorok) SELECT '") + table
            + "', COUNT(*) FROM main." + table + ";";
    sql += "COMMIT";
    const int rc = sqlite3_exec(h, sql.c_str(), nullptr, nullptr, nullptr);
    watch.addTo(t);
    // SQLite rolls back schema changes too, so a failed run also gets its dropped triggers back.
    if (rc != SQLITE_OK)
        sqlite3_exec(h, "ROLLBACK", nullptr, nullptr, nullptr);
    return rc == SQLITE_OK;
}

// The program's upgrade and the floor take turns, five runs each, so that the load of a shared
// machine falls on both alike. Every run replaces the rows the run before it left.
void BM_UpgradeFromOlderFileAgainstFloor(benchmark::State &state)
{
    // Tracing is attached to the program's connection only, and only when ZIRP_TRACE is set and
    // non-empty.
    if (!qEnvironmentVariableIsEmpty("ZIRP_TRACE"))
        sqlite3_trace_v2(sqliteHandle(db()), SQLITE_TRACE_PROFILE | SQLITE_TRACE_STMT, traceStatements, nullptr);
    // A second, raw connection to the same current file, with the older file attached as `old`,
    // runs the floors.
    sqlite3 *h = bench::floorOpen(currentPath());
    const QByteArray attach = "ATTACH DATABASE '" + oldFilePath().toUtf8() + "' AS old";
    bench::Timing warmUp;
    // The warm-up floor's timing is thrown away; it checks that the attach works and fills the
    // tables before the first timed run.
    if (!h || sqlite3_exec(h, attach.constData(), nullptr, nullptr, nullptr) != SQLITE_OK || !floorUpgrade(h, &warmUp)) {
        state.SkipWithError("the older file could not be attached");
        sqlite3_close(h);
        return;
    }
    for (auto _ : state) {
        // The single iteration holds five rounds. Each round times the program, then the plain
        // floor, then the value-by-value floor, then the record-moving floor.
        for (int run = 0; run < 5; ++run) {
            bench::Timing program, floor, valueFloor, recordFloor;
            QString error;
            if (!programUpgrade(&program, &error)) {
                state.SkipWithError(qPrintable(error));
                // `break` leaves only the rounds loop; with one iteration the benchmark then ends.
                break;
            }
            if (!floorUpgrade(h, &floor)) {
                state.SkipWithError(sqlite3_errmsg(h));
                break;
            }
            if (!floorUpgradeWithoutCountTriggers(h, true, &valueFloor)
                || !floorUpgradeWithoutCountTriggers(h, false, &recordFloor)) {
                state.SkipWithError(sqlite3_errmsg(h));
                break;
            }
            upgradeRuns.push_back(program);
            upgradeFloors.push_back(floor);
            upgradeValueFloors.push_back(valueFloor);
            upgradeRecordFloors.push_back(recordFloor);
        }
    }
    sqlite3_exec(h, "DETACH DATABASE old", nullptr, nullptr, nullptr);
    sqlite3_close(h);
    // Counted on the program's connection, after the last floor has refilled the table.
    state.counters["trips"] = double(scalarInt(QStringLiteral("SELECT COUNT(*) FROM utazas")));
}
BENCHMARK(BM_UpgradeFromOlderFileAgainstFloor)->Unit(benchmark::kMillisecond)->Iterations(1);

// ZIRP_RDB when set, otherwise rdb.zsd one directory above the executable.
QString referenceDatabase()
{
    const QString env = qEnvironmentVariable("ZIRP_RDB");
    return env.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/../rdb.zsd") : env;
}

void BM_CompactReferenceDatabase(benchmark::State &state)
{
    // Lives in the "full" subdirectory that `main` creates before the benchmarks run.
    const QString copy = workDir->path() + QStringLiteral("/full/rdb.zsd");
    RunClock rc;
    for (auto _ : state) {
        state.PauseTiming();
        // The program's connection is closed before its file is replaced, and the copy and reopen
        // stay outside the timing. `RunClock` measures only `compactDatabase`.
        closeDatabase();
        QFile::remove(copy);
        QFile::copy(referenceDatabase(), copy);
        QString error;
        zirp::bench::require(openDatabase(copy, &error));
        state.ResumeTiming();
        rc.start();
        if (!compactDatabase(&error)) {
            state.SkipWithError(qPrintable(error));
            break;
        }
        rc.stop();
    }
    compactSeconds = rc.mean();
    // The size of the compacted copy left by the last run.
    state.counters["MB"] = double(QFileInfo(copy).size()) / 1e6;
}
BENCHMARK(BM_CompactReferenceDatabase)->Unit(benchmark::kMillisecond)->Iterations(3);

// The floor: one plain copy of the file.
void BM_CompactFloorFileCopy(benchmark::State &state)
{
    const QString copy = workDir->path() + QStringLiteral("/full/floor.zsd");
    RunClock rc;
    for (auto _ : state) {
        // `QFile::copy` does not overwrite an existing file, so the previous copy is removed first
        // and outside the clock.
        QFile::remove(copy);
        rc.start();
        QFile::copy(referenceDatabase(), copy);
        rc.stop();
    }
    compactFloorSeconds = rc.mean();
}
BENCHMARK(BM_CompactFloorFileCopy)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

// Checks that the reference database exists, then builds the fixture database as the program's
// current file and the older file. It runs the benchmarks and finally prints the ratios gathered
// in the globals.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    workDir = &dir;
    // Setting ZIRP_BENCH_KEEP leaves the temporary files on disk for inspection.
    if (!qEnvironmentVariableIsEmpty("ZIRP_BENCH_KEEP")) {
        dir.setAutoRemove(false);
        std::printf("files kept in %s\n", qPrintable(dir.path()));
    }
    QString error;
    if (!QFileInfo::exists(referenceDatabase())) {
        std::fprintf(stderr, "no reference database at %s (run scripts/setup or set ZIRP_RDB)\n",
                     qPrintable(referenceDatabase()));
        return 1;
    }
    QDir().mkpath(dir.path() + QStringLiteral("/full"));
    if (!buildReferenceDatabase(QStringLiteral(ZIRP_FIXTURES_DIR), currentPath(), &error)
        || !openDatabase(currentPath(), &error) || !buildOldFile()) {
        std::fprintf(stderr, "fixture: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("older file: %d cars, %d destinations, %d trips\n", kCars, kPartners, kTrips);
    zirp::bench::runAll(argc, argv);
    // Prints only when both means are positive. For example, 2.4 s against a 0.6 s copy gives a
    // ratio of 4.0.
    auto report = [](const char *what, double secs, double floor) {
        if (secs > 0 && floor > 0)
            std::printf("%s: %.3f s per run (target 5 s), floor %.3f s, ratio %.1f\n", what, secs, floor, secs / floor);
    };
    if (!upgradeRuns.empty() && !upgradeFloors.empty())
        bench::printRatio("upgrade of 100,000 trips and 1,000 destinations", upgradeRuns, upgradeFloors, 2);
    if (!upgradeRuns.empty() && !upgradeValueFloors.empty()) {
        bench::printRatio("upgrade of 100,000 trips, floor value by value with the count triggers at rest", upgradeRuns,
                          upgradeValueFloors, 2);
        bench::printRatio("upgrade of 100,000 trips, floor moving whole records with the count triggers at rest",
                          upgradeRuns, upgradeRecordFloors, 2);
    }
    report("compaction of the full reference database", compactSeconds, compactFloorSeconds);
    // Closes the program's connection while `dir` still exists, and clears `workDir` before `dir`
    // is destroyed at the end of `main`.
    closeDatabase();
    workDir = nullptr;
    return 0;
}
