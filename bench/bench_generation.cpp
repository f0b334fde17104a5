// A year's generation up to a money target that takes several thousand trips, on a car
// with a few hundred destinations over all five priorities.
#include "data/database.h"
#include "data/refbuilder.h"
#include "generation/generation.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include "benchmain.h"
#include <cstdio>

namespace {

// The car's plate. Every partner row below carries it in `rendszam`, so all 300 destinations
// belong to this one car.
const QString kPlate = QStringLiteral("BENCH01");

// Builds the reference database from the fixtures at `path` and opens it as the program's
// database. It then adds fuel prices, the car and its destinations. It returns false if building,
// opening or any partner insert fails.
bool prepareDatabase(const QString &path)
{
    QString error;
    if (!zirp::buildReferenceDatabase(QStringLiteral(ZIRP_FIXTURES_DIR), path, &error) || !zirp::openDatabase(path, &error)) {
        std::fprintf(stderr, "fixture database: %s\n", qPrintable(error));
        return false;
    }
    // The fixture prices cover January to March; the rest of the year gets its own.
    for (int month = 4; month <= 12; ++month) {
        // Each month from April gets one price row spanning the whole month, rising by 5 a month:
        // April 580, December 620.
        const zirp::DateRange r = zirp::monthRange(2024, month);
        zirp::bench::require(zirp::exec(QStringLiteral("INSERT INTO uzemanyag (megnevezes, kdatum, vdatum, ar, tipus) VALUES (?,?,?,?,1)"),
                   {QStringLiteral("95-ös ólommentes"), zirp::sqlDate(r.first), zirp::sqlDate(r.last), 560 + 5 * month}));
    }
    zirp::bench::require(zirp::exec(QStringLiteral("INSERT INTO auto (rsz, tipus, ccm, uzemanyagtipus, norma, embernev, embervaros, embercim) "
                              "VALUES (?, 'Skoda Octavia', 1600, 1, 6.8, 'Teszt Elek', 1, 'Fő utca 1.')"),
               {kPlate}));
    // All 300 partner inserts share one transaction; the first failed insert makes the lambda
    // return false, which becomes the function's result.
    return zirp::inTransaction([](QString *err) {
        for (int i = 0; i < 300; ++i) {
            // Partner i gets town 1 + i % 15 and priority 1 + i % 5, so each priority has 60
            // partners. Its first distance is 0 for every seventh partner (43 of them), otherwise
            // 5 + (i * 37) % 240. For i = 3 that gives 116 and a second distance of 5 + 159 = 164.
            if (!zirp::exec(QStringLiteral("INSERT INTO partner (nev, varos, cim, rendszam, rendszamtavolsag, "
                                           "rendszamtavolsag2, prior) VALUES (?,?,?,?,?,?,?)"),
                            {QStringLiteral("Partner %1 Kft.").arg(i), 1 + i % 15, QStringLiteral("Fő utca %1.").arg(i),
                             kPlate, i % 7 == 0 ? 0 : 5 + (i * 37) % 240, 5 + (i * 53) % 260, 1 + i % 5},
                            err))
                return false;
        }
        return true;
    });
}

// Builds a fresh database in its own temporary directory, then times a whole year's generation
// once per iteration. The counters and the printed line describe only the last finished run,
// because `trips` and `seconds` are overwritten each time round.
void runYear(benchmark::State &state, zirp::DayChoice choice)
{
    QTemporaryDir dir;
    if (!prepareDatabase(dir.path() + QStringLiteral("/rdb.zsd"))) {
        state.SkipWithError("no fixture database");
        return;
    }
    zirp::GenerationRequest req;
    req.plate = kPlate;
    req.norm = 6.8;
    req.fuelType = 1;
    req.period = zirp::PeriodKind::Year;
    req.date = QDate(2024, 6, 1);
    req.dayChoice = choice;
    req.filter = zirp::DestinationFilter::All;
    req.limitKind = zirp::LimitKind::Money;
    req.target = 99999999;  // the most the target field takes
    req.seed = 2024;
    int trips = 0;
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Clearing the trips outside the timed span makes each iteration book into an empty year
        // instead of on top of the previous run's trips.
        zirp::bench::require(zirp::exec(QStringLiteral("DELETE FROM utazas")));
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        const zirp::GenerationResult r = zirp::runGeneration(req);
        seconds = clock.nsecsElapsed() / 1e9;
        if (r.status != zirp::GenerationStatus::Finished) {
            state.SkipWithError(qPrintable(r.message));
            // After a failed run, break stops the remaining iterations; the counters then keep the
            // last successful run's figures, or zero.
            break;
        }
        trips = r.tripsBooked;
    }
    state.counters["trips"] = trips;
    // A zero duration yields 0 rather than a division by zero.
    state.counters["trips_per_s"] = seconds > 0 ? trips / seconds : 0;
    std::printf("year generation (%s): %d trips booked in %.3f s\n",
                choice == zirp::DayChoice::AnyDay ? "any day" : "working days", trips, seconds);
    // Closes the program's connection before `dir` goes out of scope and deletes the directory
    // holding the file.
    zirp::closeDatabase();
}

void BM_GenerationYearAnyDay(benchmark::State &state) { runYear(state, zirp::DayChoice::AnyDay); }
void BM_GenerationYearWorkingDays(benchmark::State &state) { runYear(state, zirp::DayChoice::WorkingDaysOnly); }

BENCHMARK(BM_GenerationYearAnyDay)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GenerationYearWorkingDays)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

ZIRP_BENCHMARK_MAIN()
