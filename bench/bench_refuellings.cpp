// A car with 10,000 refuellings: the refuelling window's list with its consumption figures, and
// the refuelling listing rendered to PDF. Each is measured beside its floor, the least the same
// work can cost here (reading the rows; laying out the same rows with one plain field each), and
// the ratio is printed.
#include "data/database.h"
#include "data/schema.h"
#include "expenses/refuellings.h"
#include "expenses/ui/expenselistings.h"
#include "expenses/ui/ttankolas.h"
#include "registers/ui/carselectpage.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include "benchmain.h"
#include <cstdio>

using namespace zirp;

namespace {

const QString kPlate = QStringLiteral("ABC123");
constexpr int kRefuellings = 10000;
QString g_dir;

bool fillDatabase()
{
    return inTransaction([](QString *err) {
        if (!exec(QStringLiteral("INSERT INTO varos (id, megnevezes, tipus, megye, orszagkod) VALUES "
                                 "(1, 'Győr', 'megyeszékhely', 'Győr-Moson-Sopron', 'HUN')"), {}, err)
            || !exec(QStringLiteral("INSERT INTO uzemanyag_tipus (megnevezes, tipus) VALUES ('Gázolaj', 3)"), {}, err)
            || !exec(QStringLiteral("INSERT INTO uzemanyag (megnevezes, kdatum, vdatum, ar, tipus) VALUES "
                                    "('Gázolaj', '1990-01-01', '2100-12-31', 500, 3)"), {}, err)
            || !exec(QStringLiteral("INSERT INTO auto (rsz, tipus, ccm, uzemanyagtipus, norma, embernev, embervaros, "
                                    "embercim) VALUES (?, 'Opel Astra', 1600, 3, 6.5, 'Teszt Elek', 1, 'Fő utca 1.')"),
                     {kPlate}, err))
            return false;
        // Every few days for decades; now and then two refuellings at one reading.
        const QDate start(1990, 1, 1);
        qint64 km = 1000;
        for (int i = 0; i < kRefuellings; ++i) {
            if (i % 50 != 0)
                km += 300 + i % 400;
            if (!exec(QStringLiteral("INSERT INTO tankolas (rsz, datum, kmoraallas, uzemanyagtipus, liter, egysegar, "
                                     "fizetendo, szamlaszam, helyszin, megjegyzes) VALUES (?,?,?,3,?,?,?,?,?,?)"),
                      {kPlate, sqlDate(start.addDays(i * 3 / 2)), km, 20.0 + i % 37, 480.0 + i % 90,
                       (20.0 + i % 37) * (480.0 + i % 90), QStringLiteral("SZ-%1").arg(i),
                       QStringLiteral("MOL %1").arg(i % 30), i % 7 ? QVariant() : QVariant(QStringLiteral("tele"))},
                      err))
                return false;
        }
        return true;
    });
}

double g_listFloorMs = 0;
double g_pdfFloorMs = 0;

double meanMs(const benchmark::State &state, double totalMs)
{
    return state.iterations() ? totalMs / double(state.iterations()) : 0;
}

// Floor of the list: the car's rows read from the database, nothing shown.
void BM_ListFloor_ReadRows(benchmark::State &state)
{
    double total = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        QSqlQuery q = run(expenses::listSql(), {kPlate});
        int n = 0;
        while (q.next()) {
            for (int c = 0; c < 10; ++c)
                benchmark::DoNotOptimize(q.value(c));
            ++n;
        }
        total += t.nsecsElapsed() / 1e6;
        if (n != kRefuellings)
            state.SkipWithError("wrong row count");
    }
    g_listFloorMs = meanMs(state, total);
}
BENCHMARK(BM_ListFloor_ReadRows)->Unit(benchmark::kMillisecond);

// The window's list opening: query, grid model, consumption figures into the labels.
void BM_RefuellingList_WithFigures(benchmark::State &state)
{
    Ttankolas w;
    w.show();
    w.carPage()->ListBox1->setCurrentRow(0);
    w.carPage()->Button2->click();
    double total = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        w.reloadList();
        total += t.nsecsElapsed() / 1e6;
    }
    if (w.model()->rowCount() != kRefuellings || w.Label16->text().isEmpty())
        state.SkipWithError("the list or its figures are missing");
    const double ms = meanMs(state, total);
    state.counters["ratio_to_floor"] = g_listFloorMs > 0 ? ms / g_listFloorMs : 0;
    std::printf("list with figures: %.1f ms, floor (reading the rows) %.1f ms, ratio %.2f; %s\n", ms, g_listFloorMs,
                g_listFloorMs > 0 ? ms / g_listFloorMs : 0, qPrintable(w.Label16->text()));
}
BENCHMARK(BM_RefuellingList_WithFigures)->Unit(benchmark::kMillisecond);

// Floor of the listing: the same rows read and laid out on pages of the same row height, one
// plain field a row.
void BM_ListingFloor_PlainRows(benchmark::State &state)
{
    double total = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        report::Report r;
        r.addBand(report::BandKind::Detail, 16.1).add(report::Item::field(QStringLiteral("datum"), 0.5, 0.5));
        r.data = expenses::listingRows(kPlate);
        r.renderPdf(g_dir + QStringLiteral("/floor.pdf"));
        total += t.nsecsElapsed() / 1e6;
    }
    g_pdfFloorMs = meanMs(state, total);
}
BENCHMARK(BM_ListingFloor_PlainRows)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RefuellingListing_Pdf(benchmark::State &state)
{
    int rows = 0;
    double total = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        QString error;
        const auto listing = makeExpenseListing(ExpenseListing::Refuellings, kPlate, {}, &error);
        if (!listing->renderPdf(g_dir + QStringLiteral("/listing.pdf"), &error))
            state.SkipWithError("the listing was not written");
        total += t.nsecsElapsed() / 1e6;
        rows = listing->data.rowCount();
    }
    const double ms = meanMs(state, total);
    state.counters["ratio_to_floor"] = g_pdfFloorMs > 0 ? ms / g_pdfFloorMs : 0;
    std::printf("listing to PDF (%d rows): %.0f ms, floor (plain rows) %.0f ms, ratio %.2f\n", rows, ms, g_pdfFloorMs,
                g_pdfFloorMs > 0 ? ms / g_pdfFloorMs : 0);
}
BENCHMARK(BM_RefuellingListing_Pdf)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    g_dir = dir.path();
    if (!zirp::bench::openScratchDatabase(dir.path()) || !fillDatabase())
        return 1;
    std::printf("One car with %d refuellings\n", kRefuellings);
    zirp::bench::runAll(argc, argv);
    closeDatabase();
    return 0;
}
