// 500 generated partners around Budapest, and the domestic town list of the generator page
// (read, and read into the home town field), on the full reference database (towns and
// distances as shipped). The database is copied first, so the original is never written. Path:
// $ZIRP_REFERENCE_DB, else build/rdb.zsd of this checkout; without one the benchmarks skip.
#include "data/database.h"
#include "data/destinations.h"
#include "generation/partnergen.h"
#include "registers/choices.h"

#include "base/ui/choicefield.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include "benchmain.h"
#include "floor.h"

#include <QSqlQuery>
#include <cstdio>

namespace {

const QString kPlate = QStringLiteral("BENCH01");

// The program's run against its floor: the same candidate query read with sqlite3_step on a
// plain connection to the same file, and the same 500 partner rows inserted by one prepared
// statement in one transaction.
void BM_Generate500AroundBudapest(benchmark::State &state)
{
    if (!zirp::bench::openReferenceCopy("bench_partnergen")) {
        state.SkipWithError("no reference database (see stderr)");
        return;
    }
    zirp::NameTables tables;
    if (!zirp::NameTables::load(&tables) || !tables.usable()) {
        state.SkipWithError("name tables missing");
        return;
    }
    const int budapest = int(zirp::scalarInt(
        QStringLiteral("SELECT id FROM varos WHERE megnevezes = 'Budapest' AND orszagkod = 'HUN'")));
    sqlite3 *plain = zirp::bench::floorOpen(zirp::db().databaseName());
    if (!plain) {
        state.SkipWithError("the floor's connection could not be opened");
        return;
    }
    const QByteArray candidateSql = zirp::candidatesAroundSql().toUtf8();
    const zirp::bench::Row candidateValues = zirp::candidatesAroundValues(budapest, 0);
    const QByteArray insertSql = zirp::destinationInsertSql().toUtf8();
    zirp::PartnerGenerator gen(tables, 2024u);
    std::vector<zirp::bench::Timing> runs, floors;
    int written = 0;
    for (auto _ : state) {
        state.PauseTiming();
        zirp::bench::require(zirp::exec(QStringLiteral("DELETE FROM partner WHERE rendszam = ?"), {kPlate}));
        const qint64 before = zirp::scalarInt(QStringLiteral("SELECT COALESCE(MAX(id), 0) FROM partner"));
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        const double cpuStart = zirp::bench::cpuSeconds();
        const zirp::PartnerGenerationResult r = gen.run(kPlate, budapest, 0);
        runs.push_back({clock.nsecsElapsed() / 1e9, zirp::bench::cpuSeconds() - cpuStart});
        if (r.failed) {
            state.SkipWithError(qPrintable(r.error));
            break;
        }
        written = r.generated;
        state.PauseTiming();
        std::vector<zirp::bench::Row> rows;
        QSqlQuery q = zirp::run(QStringLiteral("SELECT rendszam, nev, varos, cim, rendszamtavolsag, "
                                               "rendszamtavolsag2, prior, comment FROM partner WHERE id > ? "
                                               "ORDER BY id"),
                                {before});
        while (q.next()) {
            zirp::bench::Row row;
            for (int i = 0; i < 8; ++i)
                row.push_back(q.value(i));
            rows.push_back(row);
        }
        q.finish();
        zirp::bench::require(zirp::exec(QStringLiteral("DELETE FROM partner WHERE rendszam = ?"), {kPlate}));
        zirp::bench::Timing floor;
        const bool floorOk = zirp::bench::floorRead(plain, candidateSql.constData(), candidateValues, &floor) > 0
            && zirp::bench::floorInsertOn(plain, insertSql.constData(), rows, &floor);
        if (!floorOk) {
            state.SkipWithError("the floor's query or insert was refused");
            break;
        }
        floors.push_back(floor);
        state.ResumeTiming();
    }
    sqlite3_close(plain);
    state.counters["partners"] = written;
    if (!floors.empty())
        zirp::bench::printRatio("partner generator, 500 partners around Budapest", runs, floors, 3.0);
}
BENCHMARK(BM_Generate500AroundBudapest)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_DomesticTownList(benchmark::State &state)
{
    if (!zirp::bench::openReferenceCopy("bench_partnergen")) {
        state.SkipWithError("no reference database (see stderr)");
        return;
    }
    int towns = 0;
    for (auto _ : state) {
        const zirp::ChoiceList list = zirp::townChoices(QStringLiteral("HUN"));
        benchmark::DoNotOptimize(list.texts.data());
        towns = list.size();
    }
    state.counters["towns"] = towns;
}
BENCHMARK(BM_DomesticTownList)->Unit(benchmark::kMillisecond)->Iterations(10);

// The same list read and put into the home town field, as the generator page opens.
void BM_DomesticTownListIntoField(benchmark::State &state)
{
    if (!zirp::bench::openReferenceCopy("bench_partnergen")) {
        state.SkipWithError("no reference database (see stderr)");
        return;
    }
    zirp::ChoiceField field;
    for (auto _ : state) {
        field.setItems(zirp::townChoices(QStringLiteral("HUN")));
        benchmark::DoNotOptimize(field.itemCount());
    }
    state.counters["towns"] = field.itemCount();
}
BENCHMARK(BM_DomesticTownListIntoField)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

ZIRP_BENCHMARK_MAIN()
