// Automatic booking against its floor: the same trips inserted by the plain SQLite C API into
// a copy of the same database. Three cases: 5,000 trips into an empty year, 50,000 trips over
// three years, and 5,000 trips into a year that already holds 100,000 trips of the car.
#include "data/database.h"
#include "data/refbuilder.h"
#include "generation/generation.h"

#include "benchmain.h"
#include "floor.h"

#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

using namespace zirp;
using zirp::bench::Row;

namespace {

const QString kPlate = QStringLiteral("BENCH01");
const char *const kTripInsert =
    "INSERT INTO utazas (rendszam, datum, km, liter, forint, odavissza, partnernev, partnervaros, partnercim, "
    "partnerid, korut, korutid, comment) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)";

struct Case {
    const char *name;
    QDate first;
    QDate last;
    int existingTrips;  // one-kilometre trips of the car already in the period
    qint64 newKm;       // kilometres the run must add: about 100 per trip
    double target;      // the ratio the case must stay within
};

bool prepare(const QString &path, const Case &c)
{
    QString error;
    if (!buildReferenceDatabase(QStringLiteral(ZIRP_FIXTURES_DIR), path, &error) || !openDatabase(path, &error)) {
        std::fprintf(stderr, "fixture database: %s\n", qPrintable(error));
        return false;
    }
    const bool ok = inTransaction([&](QString *err) {
        for (int year = 2022; year <= 2024; ++year) {
            for (int month = 1; month <= 12; ++month) {
                if (year == 2024 && month <= 3)
                    continue;  // the fixture's own prices
                const DateRange r = monthRange(year, month);
                if (!exec(QStringLiteral("INSERT INTO uzemanyag (megnevezes, kdatum, vdatum, ar, tipus) "
                                         "VALUES ('95-ös ólommentes', ?, ?, ?, 1)"),
                          {sqlDate(r.first), sqlDate(r.last), 560 + month}, err))
                    return false;
            }
        }
        if (!exec(QStringLiteral("INSERT INTO auto (rsz, tipus, ccm, uzemanyagtipus, norma, embernev, embervaros, "
                                 "embercim) VALUES (?, 'Skoda Octavia', 1600, 1, 6.8, 'Teszt Elek', 1, 'Fő utca 1.')"),
                  {kPlate}, err))
            return false;
        for (int i = 0; i < 20; ++i) {
            if (!exec(QStringLiteral("INSERT INTO partner (nev, varos, cim, rendszam, rendszamtavolsag, "
                                     "rendszamtavolsag2, prior) VALUES (?,?,?,?,?,?,?)"),
                      {QStringLiteral("Partner %1 Kft.").arg(i), 2 + i % 10, QStringLiteral("Fő utca %1.").arg(i),
                       kPlate, 40 + i, 40 + i, 1 + i % 5},
                      err))
                return false;
        }
        return true;
    }, &error);
    if (!ok) {
        std::fprintf(stderr, "set-up: %s\n", qPrintable(error));
        return false;
    }
    if (c.existingTrips > 0) {
        std::vector<Row> rows;
        const int days = int(c.first.daysTo(c.last)) + 1;
        for (int i = 0; i < c.existingTrips; ++i) {
            rows.push_back({kPlate, sqlDate(c.first.addDays(i % days)), 1, 0.07, 45, 1, QStringLiteral("Partner 1 Kft."),
                            3, QStringLiteral("Fő utca 1."), 2, QVariant(), QVariant(), QVariant()});
        }
        closeDatabase();
        if (bench::floorInsert(path, kTripInsert, rows).wall < 0 || !openDatabase(path, &error))
            return false;
    }
    return true;
}

void runCase(benchmark::State &state, const Case &c)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/rdb.zsd");
    if (!prepare(path, c)) {
        state.SkipWithError("set-up failed");
        return;
    }
    // A pristine copy for the floor, taken with the database closed so that it is one file.
    closeDatabase();
    const QString pristine = dir.path() + QStringLiteral("/pristine.zsd");
    QFile::copy(path, pristine);
    openDatabase(path);

    const qint64 startKm = scalarInt(QStringLiteral("SELECT COALESCE(SUM(km), 0) FROM utazas"));
    GenerationRequest req;
    req.plate = kPlate;
    req.norm = 6.8;
    req.fuelType = 1;
    req.period = PeriodKind::Range;
    req.date = c.first;
    req.lastDate = c.last;
    req.dayChoice = DayChoice::AnyDay;
    req.filter = DestinationFilter::All;
    req.limitKind = LimitKind::Kilometres;
    req.target = startKm + c.newKm;
    req.seed = 2024;

    std::vector<bench::Timing> runs;
    std::vector<bench::Timing> floors;
    int trips = 0;
    for (auto _ : state) {
        const qint64 before = scalarInt(QStringLiteral("SELECT COALESCE(MAX(id), 0) FROM utazas"));
        QElapsedTimer clock;
        clock.start();
        const double cpuStart = bench::cpuSeconds();
        const GenerationResult r = RunGeneration(req);
        runs.push_back({clock.nsecsElapsed() / 1e9, bench::cpuSeconds() - cpuStart});
        if (r.status != GenerationStatus::Finished) {
            state.SkipWithError(qPrintable(r.message));
            return;
        }
        trips = r.tripsBooked;
        state.PauseTiming();
        std::vector<Row> rows;
        QSqlQuery q = zirp::run(QStringLiteral("SELECT rendszam, datum, km, liter, forint, odavissza, partnernev, "
                                               "partnervaros, partnercim, partnerid, korut, korutid, comment "
                                               "FROM utazas WHERE id > ? ORDER BY id"),
                                {before});
        while (q.next()) {
            Row row;
            for (int i = 0; i < 13; ++i)
                row.push_back(q.value(i));
            rows.push_back(row);
        }
        q.finish();
        exec(QStringLiteral("DELETE FROM utazas WHERE id > ?"), {before});
        const QString copy = dir.path() + QStringLiteral("/floor.zsd");
        QFile::remove(copy);
        QFile::remove(copy + QStringLiteral("-wal"));
        QFile::remove(copy + QStringLiteral("-shm"));
        QFile::copy(pristine, copy);
        floors.push_back(bench::floorInsert(copy, kTripInsert, rows));
        state.ResumeTiming();
    }
    state.counters["trips"] = trips;
    bench::printRatio(c.name, runs, floors, c.target);
    closeDatabase();
}

const Case kEmptyYear{"generation, 5,000 trips, empty period", QDate(2024, 1, 1), QDate(2024, 12, 31), 0, 500000, 1.5};
const Case kThreeYears{"generation, 50,000 trips", QDate(2022, 1, 1), QDate(2024, 12, 31), 0, 5000000, 1.5};
const Case kBusyYear{"generation, 5,000 trips into a period holding 100,000", QDate(2024, 1, 1), QDate(2024, 12, 31),
                     100000, 500000, 2.0};

void BM_GenerationEmptyYear(benchmark::State &state) { runCase(state, kEmptyYear); }
void BM_GenerationThreeYears(benchmark::State &state) { runCase(state, kThreeYears); }
void BM_GenerationIntoBusyYear(benchmark::State &state) { runCase(state, kBusyYear); }

BENCHMARK(BM_GenerationEmptyYear)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_GenerationThreeYears)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GenerationIntoBusyYear)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

ZIRP_BENCHMARK_MAIN()
