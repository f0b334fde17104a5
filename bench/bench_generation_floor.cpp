// Automatic booking against its floor: the same trips inserted by the plain SQLite C API into
// a copy of the same database, with the large page cache a long run gets (256 MB), so the floor
// is SQLite at its best rather than SQLite spilling its cache. Cases: 5,000 trips into an empty
// year, 50,000 trips over three years, 500,000 trips over forty years, and 5,000 trips into a
// year that already holds 100,000 trips of the car.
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
        for (int year = c.first.year(); year <= 2024; ++year) {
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

// One generated trip as the floor binds it: the texts as UTF-8, the columns left NULL by
// generation (round trip, comment) kept NULL.
struct TripValues {
    std::string plate, day, name, address, korut, comment;
    qint64 km = 0, forint = 0, both = 0, town = 0, partnerId = 0, korutId = 0;
    double litres = 0;
    unsigned nulls = 0;  // bit i: column i is NULL
};

std::string columnText(sqlite3_stmt *stmt, int column)
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, column));
    return text ? std::string(text, size_t(sqlite3_column_bytes(stmt, column))) : std::string();
}

// The rows the run booked (ids above `before` in `source`) inserted into `target` by the plain
// C API: one transaction, one prepared statement, the program's pragmas, the large cache and,
// for a long run, its statement journals in memory.
// The reading is done before the clock starts.
bench::Timing floorInsertGenerated(const QString &source, qint64 before, const QString &target)
{
    std::vector<TripValues> trips;
    sqlite3 *in = bench::floorOpen(source);
    sqlite3_stmt *read = nullptr;
    sqlite3_prepare_v2(in,
                       "SELECT rendszam, datum, km, liter, forint, odavissza, partnernev, partnervaros, partnercim, "
                       "partnerid, korut, korutid, comment FROM utazas WHERE id > ? ORDER BY id",
                       -1, &read, nullptr);
    sqlite3_bind_int64(read, 1, before);
    while (sqlite3_step(read) == SQLITE_ROW) {
        TripValues t;
        for (int i = 0; i < 13; ++i)
            if (sqlite3_column_type(read, i) == SQLITE_NULL)
                t.nulls |= 1u << i;
        t.plate = columnText(read, 0);
        t.day = columnText(read, 1);
        t.km = sqlite3_column_int64(read, 2);
        t.litres = sqlite3_column_double(read, 3);
        t.forint = sqlite3_column_int64(read, 4);
        t.both = sqlite3_column_int64(read, 5);
        t.name = columnText(read, 6);
        t.town = sqlite3_column_int64(read, 7);
        t.address = columnText(read, 8);
        t.partnerId = sqlite3_column_int64(read, 9);
        t.korut = columnText(read, 10);
        t.korutId = sqlite3_column_int64(read, 11);
        t.comment = columnText(read, 12);
        trips.push_back(std::move(t));
    }
    sqlite3_finalize(read);
    sqlite3_close(in);

    sqlite3 *out = bench::floorOpen(target);
    if (!out)
        return {-1, -1};
    sqlite3_exec(out, "PRAGMA cache_size = -262144", nullptr, nullptr, nullptr);
    // A long run (20,000 trips or more) keeps its inserts' statement journals in memory, which
    // spares a long transaction the temporary file; a short one keeps SQLite's own, quicker there.
    // The floor does as the run does.
    if (trips.size() >= 20000)
        sqlite3_exec(out, "PRAGMA temp_store = MEMORY", nullptr, nullptr, nullptr);
    const bench::Stopwatch watch;
    sqlite3_stmt *stmt = nullptr;
    bool ok = sqlite3_exec(out, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK
        && sqlite3_prepare_v2(out, kTripInsert, -1, &stmt, nullptr) == SQLITE_OK;
    auto text = [&](int column, const std::string &value, unsigned nulls) {
        if (nulls & (1u << (column - 1)))
            sqlite3_bind_null(stmt, column);
        else
            sqlite3_bind_text(stmt, column, value.data(), int(value.size()), SQLITE_STATIC);
    };
    auto number = [&](int column, qint64 value, unsigned nulls) {
        if (nulls & (1u << (column - 1)))
            sqlite3_bind_null(stmt, column);
        else
            sqlite3_bind_int64(stmt, column, value);
    };
    for (size_t r = 0; ok && r < trips.size(); ++r) {
        const TripValues &t = trips[r];
        text(1, t.plate, t.nulls);
        text(2, t.day, t.nulls);
        number(3, t.km, t.nulls);
        if (t.nulls & (1u << 3))
            sqlite3_bind_null(stmt, 4);
        else
            sqlite3_bind_double(stmt, 4, t.litres);
        number(5, t.forint, t.nulls);
        number(6, t.both, t.nulls);
        text(7, t.name, t.nulls);
        number(8, t.town, t.nulls);
        text(9, t.address, t.nulls);
        number(10, t.partnerId, t.nulls);
        text(11, t.korut, t.nulls);
        number(12, t.korutId, t.nulls);
        text(13, t.comment, t.nulls);
        ok = sqlite3_step(stmt) == SQLITE_DONE;
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    ok = ok && sqlite3_exec(out, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    bench::Timing t;
    watch.addTo(&t);
    sqlite3_close(out);
    return ok ? t : bench::Timing{-1, -1};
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
    zirp::bench::require(openDatabase(path));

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
        const GenerationResult r = runGeneration(req);
        runs.push_back({clock.nsecsElapsed() / 1e9, bench::cpuSeconds() - cpuStart});
        if (r.status != GenerationStatus::Finished) {
            state.SkipWithError(qPrintable(r.message));
            return;
        }
        trips = r.tripsBooked;
        state.PauseTiming();
        closeDatabase();
        const QString copy = dir.path() + QStringLiteral("/floor.zsd");
        QFile::remove(copy);
        QFile::remove(copy + QStringLiteral("-wal"));
        QFile::remove(copy + QStringLiteral("-shm"));
        QFile::copy(pristine, copy);
        floors.push_back(floorInsertGenerated(path, before, copy));
        zirp::bench::require(openDatabase(path));
        zirp::bench::require(exec(QStringLiteral("DELETE FROM utazas WHERE id > ?"), {before}));
        state.ResumeTiming();
    }
    state.counters["trips"] = trips;
    bench::printRatio(c.name, runs, floors, c.target);
    closeDatabase();
}

const Case kEmptyYear{"generation, 5,000 trips, empty period", QDate(2024, 1, 1), QDate(2024, 12, 31), 0, 500000, 1.3};
const Case kThreeYears{"generation, 50,000 trips", QDate(2022, 1, 1), QDate(2024, 12, 31), 0, 5000000, 1.3};
// At most 50 trips a day: half a million need decades.
const Case kFortyYears{"generation, 500,000 trips", QDate(1985, 1, 1), QDate(2024, 12, 31), 0, 50000000, 1.3};
const Case kBusyYear{"generation, 5,000 trips into a period holding 100,000", QDate(2024, 1, 1), QDate(2024, 12, 31),
                     100000, 500000, 2.0};

void BM_GenerationEmptyYear(benchmark::State &state) { runCase(state, kEmptyYear); }
void BM_GenerationThreeYears(benchmark::State &state) { runCase(state, kThreeYears); }
void BM_GenerationFortyYears(benchmark::State &state) { runCase(state, kFortyYears); }
void BM_GenerationIntoBusyYear(benchmark::State &state) { runCase(state, kBusyYear); }

BENCHMARK(BM_GenerationEmptyYear)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_GenerationThreeYears)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GenerationFortyYears)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GenerationIntoBusyYear)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

ZIRP_BENCHMARK_MAIN()
