// The check ("Ellenőrzés") of a year with 5,000 trips, 50 refuellings and 10 services, beside its
// floor: the same rows read by one statement each on SQLite's C API (the car, its readings of the
// three registers, the fuel prices, the trips of the year, the refuelled litres). The target is
// absolute, under 50 ms; the ratio printed is measured / floor, and its target is the ratio at
// which the check would take 50 ms (50 ms / floor).
#include "base/settings.h"
#include "booking/triprules.h"
#include "data/database.h"
#include "data/readings.h"
#include "reports/auditcheck.h"

#include "benchmain.h"
#include "floor.h"

#include <QTemporaryDir>
#include <cstdio>

using namespace zirp;

namespace {

const QString kPlate = QStringLiteral("AUD123");
constexpr int kTrips = 5000, kRefuellings = 50, kServices = 10;
QTemporaryDir g_dir;

bool fill()
{
    return inTransaction([](QString *err) {
        // The fixture's prices cover the first quarter; the rest of the year gets one period.
        if (!exec(QStringLiteral("INSERT INTO uzemanyag (megnevezes, kdatum, vdatum, ar, tipus) VALUES "
                                 "('95-ös ólommentes', '2024-04-01', '2024-12-31', 600, 1)"), {}, err))
            return false;
        FuelPriceLookup price(1);
        // 5,000 trips over the working days of 2024, about 20 a day; readings keep ahead of them.
        QList<QDate> days;
        for (QDate d(2024, 1, 2); d <= QDate(2024, 12, 30); d = d.addDays(1)) {
            if (d.dayOfWeek() <= 5)
                days << d;
        }
        for (int i = 0; i < kTrips; ++i) {
            const QDate d = days[i * days.size() / kTrips];
            const qint64 km = 10 + i % 50;
            if (!exec(QStringLiteral("INSERT INTO utazas (rendszam, datum, km, liter, forint, odavissza, partnernev) "
                                     "VALUES (?, ?, ?, ?, ?, 1, 'Partner')"),
                      {kPlate, sqlDate(d), km, tripLiters(km, 7.3), tripCost(km, 7.3, price(d).value_or(kNoFuelPrice), 9)}, err))
                return false;
        }
        const qint64 perDay = 1000;  // the odometer runs ahead of the business km (about 700 a day)
        for (int i = 0; i < kRefuellings; ++i) {
            const QDate d = QDate(2024, 1, 3).addDays(i * 7);
            if (!exec(QStringLiteral("INSERT INTO tankolas (rsz, datum, kmoraallas, uzemanyagtipus, liter) "
                                     "VALUES (?, ?, ?, 1, 300)"),
                      {kPlate, sqlDate(d), 10000 + perDay * QDate(2024, 1, 1).daysTo(d)}, err))
                return false;
        }
        for (int i = 0; i < kServices; ++i) {
            const QDate d = QDate(2024, 1, 20).addDays(i * 33);
            if (!exec(QStringLiteral("INSERT INTO szerviz (rsz, datum, kmoraallas) VALUES (?, ?, ?)"),
                      {kPlate, sqlDate(d), 10000 + perDay * QDate(2024, 1, 1).daysTo(d) + 1}, err))
                return false;
        }
        return insertOwnReading(kPlate, QDate(2024, 1, 1), 10000, err)
            && insertOwnReading(kPlate, QDate(2024, 12, 31), 10000 + perDay * 365, err);
    });
}

// The statements the check runs, each read whole on SQLite's own API.
bench::Timing floorOnce(sqlite3 *handle)
{
    bench::Timing t;
    const QString year = QStringLiteral("2024-01-01"), end = QStringLiteral("2024-12-31");
    bench::floorRead(handle, "SELECT a.rsz, a.tipus, a.ccm, a.uzemanyagtipus, a.norma, a.embernev, a.embervaros, a.embercim, "
                      "a.forgalmi, a.forgalmierv, a.zoldk, a.zoldkerv, v.megnevezes FROM auto a LEFT JOIN varos v ON "
                      "v.id = a.embervaros WHERE a.rsz = ?",
              {kPlate}, &t);
    bench::floorRead(handle,
              "SELECT datum, kmoraallas, 0, id FROM tankolas WHERE rsz = ?1 AND kmoraallas IS NOT NULL UNION ALL "
              "SELECT datum, kmoraallas, 1, id FROM szerviz WHERE rsz = ?1 AND kmoraallas IS NOT NULL UNION ALL "
              "SELECT datum, kmoraallas, 2, id FROM kmora WHERE rsz = ?1 AND kmoraallas IS NOT NULL ORDER BY 1, 2, 3, 4",
              {kPlate}, &t);
    bench::floorRead(handle, "SELECT kdatum, vdatum, ar FROM uzemanyag WHERE tipus = ? ORDER BY rowid", {1}, &t);
    bench::floorRead(handle,
              "SELECT datum, km, liter, forint, partnernev FROM utazas WHERE rendszam = ? AND datum >= ? AND datum <= ? "
              "ORDER BY datum, id",
              {kPlate, year, end}, &t);
    bench::floorRead(handle,
              "SELECT COUNT(*), SUM(CAST(ROUND(liter * 100) AS INTEGER)) FROM tankolas WHERE rsz = ? AND datum >= ? "
              "AND datum <= ?",
              {kPlate, year, end}, &t);
    return t;
}

void BM_CheckOfAYear(benchmark::State &state)
{
    std::vector<bench::Timing> runs, floors;
    sqlite3 *handle = bench::floorOpen(g_dir.path() + QStringLiteral("/rdb.zsd"));
    int findings = -1;
    for (auto _ : state) {
        floors.push_back(floorOnce(handle));
        QElapsedTimer clock;
        clock.start();
        const double cpu = bench::cpuSeconds();
        const reports::AuditResult r = reports::auditPeriod(kPlate, yearRange(2024), 9);
        runs.push_back({clock.nsecsElapsed() / 1e9, bench::cpuSeconds() - cpu});
        if (!r.ok())
            state.SkipWithError("the check could not read its data");
        findings = int(r.findings.size());
    }
    sqlite3_close(handle);
    if (findings != 0)
        state.SkipWithError("the year should pass the check");
    std::vector<double> floorCpu;
    for (const bench::Timing &f : floors)
        floorCpu.push_back(f.cpu);
    const double floorMs = bench::median(floorCpu) * 1e3;
    std::printf("check of a year (%d trips, %d refuellings, %d services, %d findings); absolute target 50 ms\n", kTrips,
                kRefuellings, kServices, findings);
    bench::printRatio("check of a year", runs, floors, floorMs > 0 ? 50.0 / floorMs : 0);
}
BENCHMARK(BM_CheckOfAYear)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QString error;
    if (!bench::openFixtureDatabaseWithCar(g_dir.path(), kPlate) || !fill()) {
        std::fprintf(stderr, "the benchmark's database could not be made\n");
        return 1;
    }
    return bench::runAll(argc, argv);
}
