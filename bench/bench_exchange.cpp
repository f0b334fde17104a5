// A car with 100,000 trips: CSV and workbook export, package write and package import.
// Each benchmark also measures its floor in the same run (reading the rows and writing the
// same number of bytes plainly, or inserting the same rows with bound values) and prints the
// ratio, beside the target time.
#include "data/database.h"
#include "exchange/exportdata.h"
#include "exchange/package.h"
#include "exchange/writers.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include "benchmain.h"
#include "floor.h"

#include <cstdio>

using namespace zirp;
using namespace zirp::exchange;

namespace {

// The one car every benchmark here exports, packages and imports; openFixtureDatabaseWithCar
// creates it before any rows are added for it.
const QString kPlate = QStringLiteral("BENCH01");
// At ten trips a day (the date is 2000-01-01 plus i / 10 days), 100,000 trips cover 10,000 days.
constexpr int kTrips = 100000;

// Holds, for the whole run, the temporary folder with the database and every output file, and the
// package bytes that BM_PackageWrite leaves for BM_PackageImport; main owns it and the benchmarks
// reach it through `fixture`.
struct Fixture {
    QTemporaryDir dir;
    QByteArray package;

    // Creates the fixture database with the car, then 50 partners on its plate, then all trips in
    // one transaction; returns false when the database cannot be made or a trip insert fails,
    // while a failing partner insert goes to bench::require.
    bool open()
    {
        if (!bench::openFixtureDatabaseWithCar(dir.path(), kPlate))
            return false;
        // Partner p gets town 1 + p % 5 (towns 1 to 5) and distance 10 + p; the trips below copy
        // these values, so trip i names partner 1 + i % 50 consistently.
        for (int p = 1; p <= 50; ++p)
            zirp::bench::require(exec(QStringLiteral("INSERT INTO partner (nev, varos, cim, rendszam, rendszamtavolsag, rendszamtavolsag2, "
                                "prior) VALUES (?,?,?,?,?,?,?)"),
                 {QStringLiteral("Partner %1 Kft.").arg(p), 1 + p % 5, QStringLiteral("Kossuth utca %1.").arg(p),
                  kPlate, 0, 10 + p, 1}));
        // One prepared statement reused for every row inside one transaction; the lambda leaves
        // its error pointer untouched and just returns false on the first failed insert.
        return inTransaction([&](QString *) {
            QSqlQuery q(db());
            q.prepare(QStringLiteral("INSERT INTO utazas (rendszam, datum, km, liter, forint, odavissza, partnernev, "
                                     "partnervaros, partnercim, partnerid, korut, korutid, comment) "
                                     "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)"));
            for (int i = 0; i < kTrips; ++i) {
                const int p = 1 + i % 50;
                // Of every ten trips, numbers 0, 1 and 2 form one leg group; the other seven carry
                // no leg.
                const bool leg = i % 10 < 3;
                q.addBindValue(kPlate);
                q.addBindValue(sqlDate(QDate(2000, 1, 1).addDays(i / 10)));
                // km runs from 11 to 60 with the partner; litres are km at 7.3 per 100 km (partner
                // 1: 11 km gives 0.803 litres), and the cost is 5000 + p.
                q.addBindValue(10 + p);
                q.addBindValue((10 + p) * 7.3 / 100);
                q.addBindValue(5000 + p);
                q.addBindValue(0);
                q.addBindValue(QStringLiteral("Partner %1 Kft.").arg(p));
                q.addBindValue(1 + p % 5);
                q.addBindValue(QStringLiteral("Kossuth utca %1.").arg(p));
                q.addBindValue(p);
                // The leg letter is the (i % 10)-th character of "EKV"; trips outside a group get
                // a null letter here and a null group id next.
                q.addBindValue(leg ? QVariant(QStringLiteral("EKV").mid(i % 10, 1)) : QVariant());
                // The three legs of a day share the id i / 10 + 1, the day's number counted from
                // 1.
                q.addBindValue(leg ? QVariant(i / 10 + 1) : QVariant());
                // Every seventh trip gets a comment that contains a ';', the others an empty
                // string.
                q.addBindValue(i % 7 == 0 ? QStringLiteral("megbeszélés; ügyfél") : QString());
                if (!q.exec())
                    return false;
            }
            return true;
        });
    }
};

// Set by main only after Fixture::open succeeds; every benchmark dereferences it, so none may run
// before that.
Fixture *fixture = nullptr;

// Reading the trips with the SQLite C API and writing as many bytes as `bytes` plainly: what no
// writer can beat.
double floorReadAndWrite(qsizetype bytes)
{
    // The read uses the same columns and order as the trip export and adds its time to t; the file
    // write is then timed and added on top, and only the summed wall time is returned.
    bench::Timing t;
    sqlite3 *plain = bench::floorOpen(db().databaseName());
    bench::floorRead(plain,
                     "SELECT datum, partnernev, partnervaros, partnercim, km, liter, forint, odavissza, korut, "
                     "korutid, comment FROM utazas WHERE rendszam = ? ORDER BY datum, id",
                     {kPlate}, &t);
    sqlite3_close(plain);
    const bench::Stopwatch watch;
    QFile f(fixture->dir.path() + QStringLiteral("/floor.bin"));
    // The filler bytes are written in one call, so the floor is one plain write of exactly as many
    // bytes as the writer produced.
    f.open(QIODevice::WriteOnly);
    f.write(QByteArray(bytes, 'x'));
    f.close();
    watch.addTo(&t);
    return t.wall;
}

// All four values land in the benchmark's counters; `seconds` is the last iteration's time, not a
// mean.
void report(benchmark::State &state, double seconds, double floor, double target)
{
    state.counters["seconds"] = seconds;
    state.counters["floor_s"] = floor;
    state.counters["ratio"] = seconds / floor;
    state.counters["target_s"] = target;
}

// Reads the car's trips and writes them with `writer`, timing both, against the floor.
template <class Writer>
void exportTrips(benchmark::State &state, const QString &name, double target, Writer writer)
{
    // Every iteration overwrites the same file, and its final size sets the byte count of the
    // floor.
    const QString path = fixture->dir.path() + u'/' + name;
    double seconds = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        // The timer spans both loading the table and writing it, so the measured time is the whole
        // export, not the writer alone.
        t.start();
        ExportTable table;
        loadExportTable(ExportKind::Trips, kPlate, Settings{}, &table);
        const ExportResult r = writer(table, path);
        seconds = t.nsecsElapsed() / 1e9;
        // Needed because the registrations below use manual time: this value, not the loop's own
        // clock, is what the benchmark reports.
        state.SetIterationTime(seconds);
        if (!r.ok)
            state.SkipWithError(qPrintable(r.error));
    }
    // The floor is measured once, after the loop, with the size of the last written file.
    report(state, seconds, floorReadAndWrite(QFile(path).size()), target);
}

void BM_TripsCsv(benchmark::State &state)
{
    // Target 1 s for the CSV export of 100,000 trips.
    exportTrips(state, QStringLiteral("trips.csv"), 1.0,
                [](const ExportTable &t, const QString &path) { return writeCsv(t, path); });
}

void BM_TripsXlsx(benchmark::State &state)
{
    // Target 3 s for the workbook export.
    exportTrips(state, QStringLiteral("trips.xlsx"), 3.0,
                [](const ExportTable &t, const QString &path) { return writeXlsx(t, path); });
}

void BM_PackageWrite(benchmark::State &state)
{
    const QString path = fixture->dir.path() + QStringLiteral("/car.izd");
    double seconds = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        QString error;
        // Each iteration writes car.izd anew over the previous one.
        if (!writePackage(kPlate, path, &error))
            state.SkipWithError(qPrintable(error));
        seconds = t.nsecsElapsed() / 1e9;
        state.SetIterationTime(seconds);
    }
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    // The last package's bytes are kept so that BM_PackageImport imports exactly what was written
    // here, without building a package itself.
    fixture->package = f.readAll();
    report(state, seconds, floorReadAndWrite(fixture->package.size()), 1.0);
}

// Inserting the same trips again with the SQLite C API, one prepared statement in one
// transaction, nothing checked (and taken back: only the time counts).
double floorInsert()
{
    sqlite3 *plain = bench::floorOpen(db().databaseName());
    const bench::Stopwatch watch;
    // The temporary table gets utazas's columns but, through WHERE 0, no rows; all trips are then
    // copied into it in one statement and the ROLLBACK undoes the lot, leaving the database as it
    // was.
    sqlite3_exec(plain,
                 "BEGIN; CREATE TEMP TABLE copy AS SELECT * FROM utazas WHERE 0; INSERT INTO copy (rendszam, "
                 "datum, km, liter, forint, odavissza, partnernev, partnervaros, partnercim, partnerid, korut, "
                 "korutid, comment) SELECT rendszam, datum, km, liter, forint, odavissza, partnernev, partnervaros, "
                 "partnercim, partnerid, korut, korutid, comment FROM utazas; ROLLBACK",
                 nullptr, nullptr, nullptr);
    bench::Timing t;
    watch.addTo(&t);
    sqlite3_close(plain);
    return t.wall;
}

void BM_PackageImport(benchmark::State &state)
{
    // When BM_PackageWrite has not run before (for example when filtered out), the package is
    // built in memory instead, stamped with the current time.
    if (fixture->package.isEmpty()) {
        QString error;
        packageBytes(kPlate, QDateTime::currentDateTime(), &fixture->package, &error);
    }
    double seconds = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        PackageError error;
        // Every iteration imports the same bytes into the same database, so each run after the
        // first imports over the rows the previous one left.
        if (!importPackageBytes(fixture->package, &error))
            state.SkipWithError(qPrintable(error.text()));
        seconds = t.nsecsElapsed() / 1e9;
        state.SetIterationTime(seconds);
    }
    // Target 3 s, against the bulk copy of the same rows.
    report(state, seconds, floorInsert(), 3.0);
}

// Iteration counts stay small because each pass handles 100,000 rows; UseManualTime makes
// SetIterationTime's values the reported times.
BENCHMARK(BM_TripsCsv)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TripsXlsx)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_PackageWrite)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PackageImport)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    // Qt's SQL layer needs an application object before any database is opened.
    QCoreApplication app(argc, argv);
    // The fixture lives on main's stack, so its temporary folder and everything written in it are
    // removed when main returns.
    Fixture f;
    // A fixture that cannot be built ends the program with 1 before any benchmark runs.
    if (!f.open())
        return 1;
    fixture = &f;
    return bench::runAll(argc, argv);
}
