// A car with 10,000 refuellings: the refuelling window's list with its consumption figures, and
// the refuelling listing rendered to PDF. Each is measured beside its floor, the least the same
// work can cost here (reading the rows; laying out the same rows with one plain field each), and
// the ratio is printed.
#include "data/database.h"
#include "data/schema.h"
#include "expenses/refuellings.h"
#include "expenses/ui/expenselistings.h"
#include "expenses/ui/refuellingswindow.h"
#include "base/ui/carselectpage.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QListWidget>
#include <QPdfWriter>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include "benchmain.h"
#include "pdffloor.h"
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
                km += 40 + i % 50;  // stays within the odometer rule (at most 999 999)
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

// The window's list and the listing, as the plainest program would select them.
const char *kListFloorSql =
    "SELECT u.megnevezes, t.helyszin, t.megjegyzes, t.datum, t.kmoraallas, t.liter, t.egysegar, t.fizetendo, "
    "t.szamlaszam, t.id FROM tankolas t JOIN uzemanyag_tipus u ON u.tipus = t.uzemanyagtipus WHERE t.rsz = ? "
    "ORDER BY t.datum, t.kmoraallas, t.id";
const char *kListingFloorSql =
    "SELECT replace(t.datum, '-', '.'), t.kmoraallas, u.megnevezes, printf('%.2f', t.liter), 'L', "
    "printf('%.2f', t.egysegar), 'Ft', printf('%.2f', t.fizetendo), 'Ft', t.szamlaszam, t.helyszin, t.megjegyzes "
    "FROM tankolas t JOIN uzemanyag_tipus u ON u.tipus = t.uzemanyagtipus WHERE t.rsz = ? "
    "ORDER BY t.datum, t.kmoraallas, t.id";

// The window's list opening (query, grid model, consumption figures into the labels) against
// the rows read by the SQLite C API.
void BM_RefuellingList_WithFigures(benchmark::State &state)
{
    RefuellingsWindow w;
    w.show();
    w.carPage()->ListBox1->setCurrentRow(0);
    w.carPage()->Button2->click();
    std::vector<bench::Timing> runs, floors;
    sqlite3 *plain = bench::floorOpen(db().databaseName());
    const QVariantList plate{kPlate};
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        const double cpu = bench::cpuSeconds();
        w.reloadList();
        runs.push_back({clock.nsecsElapsed() / 1e9, bench::cpuSeconds() - cpu});
        bench::Timing t;
        if (bench::floorRead(plain, kListFloorSql, plate, &t) != kRefuellings)
            state.SkipWithError("wrong row count");
        floors.push_back(t);
    }
    sqlite3_close(plain);
    if (w.model()->rowCount() != kRefuellings || w.averageConsumptionLabel->text().isEmpty())
        state.SkipWithError("the list or its figures are missing");
    // No target is set for the list: its ratio is printed for the record only.
    std::vector<double> cpu, floorCpu;
    for (const bench::Timing &t : runs)
        cpu.push_back(t.cpu);
    for (const bench::Timing &t : floors)
        floorCpu.push_back(t.cpu);
    std::printf("refuelling list with figures, 10,000 rows: %.1f ms CPU, rows read by the C API %.1f ms CPU, "
                "ratio %.2f (no target)\n",
                bench::median(cpu) * 1e3, bench::median(floorCpu) * 1e3,
                bench::median(floorCpu) > 0 ? bench::median(cpu) / bench::median(floorCpu) : 0.0);
}
BENCHMARK(BM_RefuellingList_WithFigures)->Unit(benchmark::kMillisecond)->Iterations(3);

// The refuelling listing to PDF against the same rows written cell by cell by a plain
// QPdfWriter, as many rows on a page.
void BM_RefuellingListing_Pdf(benchmark::State &state)
{
    std::vector<bench::Timing> runs, floors;
    int rows = 0, pages = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        const double cpu = bench::cpuSeconds();
        QString error;
        const auto listing = makeExpenseListing(ExpenseListing::Refuellings, kPlate, {}, &error);
        if (!listing || !error.isEmpty()) {
            state.SkipWithError(qPrintable(error));
            return;
        }
        QPdfWriter writer(g_dir + QStringLiteral("/listing.pdf"));
        writer.setPageLayout(listing->page.layout());
        pages = listing->render(&writer);
        runs.push_back({clock.nsecsElapsed() / 1e9, bench::cpuSeconds() - cpu});
        rows = listing->data.rowCount();
    }
    bench::PdfFloorLayout l;
    l.orientation = QPageLayout::Portrait;
    l.columnsMm = {0.5, 20.3, 37.6, 70.5, 87.3, 90.1, 106.9, 110.4, 131.2, 137.6, 0.5, 69.3};
    l.linesMm = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5.1, 5.1};
    l.rowHeightMm = 16.1;
    l.headerMm = 25;
    l.rowsPerPage = pages > 0 ? (rows + pages - 1) / pages : 14;
    sqlite3 *plain = bench::floorOpen(db().databaseName());
    for (int i = 0; i < 3; ++i) {
        bench::Timing t;
        bench::writeFloorPdf(plain, kListingFloorSql, kPlate, g_dir + QStringLiteral("/floor.pdf"), l, &t);
        floors.push_back(t);
    }
    sqlite3_close(plain);
    bench::printRatio(qPrintable(QStringLiteral("refuelling listing, %1 rows (%2 pages)").arg(rows).arg(pages)), runs,
                      floors, 2.0);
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
