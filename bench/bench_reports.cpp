// The printouts of the report selection on a busy car: a year of 5,000 trips (and one of
// 50,000) as a trip log to PDF and into the print preview's first page, and the yearly
// summaries and all-expense reports. The trip log is measured beside its floor (bench/pdffloor.h:
// the same rows read by the SQLite C API and written cell by cell with a plain QPdfWriter, as
// many rows on a page as the report has), on CPU time, medians of three.
#include "data/carheading.h"
#include "data/database.h"
#include "data/schema.h"
#include "reports/allexpenses.h"
#include "reports/summaries.h"
#include "reports/triplog.h"
#include "reports/ui/expensereports.h"
#include "reports/ui/summaryreports.h"
#include "reports/ui/triplogprintout.h"
#include "base/engine/previewdialog.h"

#include "benchmain.h"
#include "pdffloor.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QTemporaryDir>
#include <cstdio>

using namespace zirp;
using namespace zirp::reports;

namespace {

// kPlate has its registration and environmental documents and a year of expenses. kBigPlate has no
// document columns and no expenses, only its trips.
const QString kPlate = QStringLiteral("ABC123");
const QString kBigPlate = QStringLiteral("NAGY500");
constexpr int kTrips = 5000;
constexpr int kBigTrips = 50000;
// main sets this before any benchmark runs, and every PDF path lies in it.
QTemporaryDir *g_dir = nullptr;

// Writes the two cars, their 55,000 trips and kPlate's monthly expenses in one transaction. The
// first failing statement ends it with false.
bool fillDatabase()
{
    return inTransaction([](QString *err) {
        if (!bench::addPlainTowns(20, err))
            return false;
        // One fuel price of type 1 that covers all of 2024, the type both cars use.
        if (!exec(QStringLiteral("INSERT INTO uzemanyag (megnevezes, kdatum, vdatum, ar, tipus) VALUES (?,?,?,?,?)"),
                  {QStringLiteral("95-ös ólommentes"), QStringLiteral("2024-01-01"), QStringLiteral("2024-12-31"), 600, 1},
                  err)
            || !exec(QStringLiteral("INSERT INTO auto (rsz, tipus, ccm, uzemanyagtipus, norma, embernev, embervaros, "
                                    "embercim, forgalmi, forgalmierv, zoldk, zoldkerv) VALUES (?,?,?,?,?,?,?,?,?,?,?,?)"),
                     {kPlate, QStringLiteral("Opel Astra"), 1600, 1, 7.5, QStringLiteral("Teszt Elek"), 1,
                      QStringLiteral("Fő utca 1."), QStringLiteral("FE123456"), QStringLiteral("2027-05-31"),
                      QStringLiteral("ZK98765"), QStringLiteral("2026-12-31")},
                     err))
            return false;
        if (!exec(QStringLiteral("INSERT INTO auto (rsz, tipus, ccm, uzemanyagtipus, norma, embernev, embervaros, "
                                 "embercim) VALUES (?,?,?,?,?,?,?,?)"),
                  {kBigPlate, QStringLiteral("Opel Astra"), 1600, 1, 7.5, QStringLiteral("Teszt Elek"), 1,
                   QStringLiteral("Fő utca 1.")},
                  err))
            return false;
        const QString sql = QStringLiteral(
            "INSERT INTO utazas (rendszam, datum, km, liter, forint, odavissza, partnernev, partnervaros, "
            "partnercim, partnerid, korut, korutid, comment) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)");
        // One loop fills both cars. Indices below kTrips belong to kPlate and the rest to
        // kBigPlate, and each car's index is counted from zero for its own date spread.
        for (int i = 0; i < kTrips + kBigTrips; ++i) {
            const bool big = i >= kTrips;
            const int n = big ? kBigTrips : kTrips;
            const int leg = i % 4;  // a single trip, then a round trip of three legs
            // Both cars start on 1 January, and index * 366 / n spreads their trips over the leap
            // year. Index 2500 of 5,000 falls on day 183, which is 2024-07-02, and the last index
            // never passes day 365, 31 December.
            const QDate day = QDate(2024, 1, 1).addDays((big ? i - kTrips : i) * 366 / n);
            // Legs 1, 2 and 3 get korut E, K and V with korutid i / 4, so i = 5, 6 and 7 form
            // round trip 1. Leg 0 leaves both NULL. Partners repeat every 97 rows and towns every
            // 20.
            if (!exec(sql,
                      {big ? kBigPlate : kPlate, sqlDate(day), 10 + i % 300, 0.75 * (1 + i % 50), 100 + i, i % 2,
                       QStringLiteral("Partner %1 Kereskedelmi és Szolgáltató Kft").arg(i % 97), 1 + i % 20,
                       QStringLiteral("Fő utca %1.").arg(i % 40), 1 + i % 97,
                       leg == 0 ? QVariant() : QVariant(QString("EKV").at(leg - 1)),
                       leg == 0 ? QVariant() : QVariant(i / 4), QStringLiteral("megjegyzés %1").arg(i)},
                      err))
                return false;
        }
        // For kPlate alone, on the 10th of each month, one refuelling, one service and one
        // vignette, with the odometer at 1000 * m. These rows feed the refuelling summary and the
        // expense reports.
        for (int m = 1; m <= 12; ++m) {
            const QString day = sqlDate(QDate(2024, m, 10));
            if (!exec(QStringLiteral("INSERT INTO tankolas (rsz, datum, kmoraallas, uzemanyagtipus, liter, egysegar, "
                                     "fizetendo) VALUES (?,?,?,?,?,?,?)"),
                      {kPlate, day, 1000 * m, 1, 45.5, 600.0, 27300.0}, err)
                || !exec(QStringLiteral("INSERT INTO szerviz (rsz, datum, kmoraallas, fizetendo) VALUES (?,?,?,?)"),
                         {kPlate, day, 1000 * m, 12000.5}, err)
                || !exec(QStringLiteral("INSERT INTO matrica (rsz, datum, osszeg) VALUES (?,?,?)"), {kPlate, day, 3500.0},
                         err))
                return false;
        }
        return true;
    });
}

// kPlate's whole year 2024 with the given content. Callers change the period where they need a
// month.
ReportSelection yearSelection(Content content)
{
    return {kPlate, content, {PeriodKind::Year, QStringLiteral("2024")}};
}

// Reads the car heading and the year's trip rows here, so whoever times this call times the
// database read as well as the layout.
TripLogPrintout yearTripLog(const QString &plate = kPlate)
{
    const ReportSelection s{plate, Content::TripLog, {PeriodKind::Year, QStringLiteral("2024")}};
    return TripLogPrintout(s, carHeading(plate), tripLogRows(plate, s.period), TripLogOptions{});
}

// Every run overwrites the same file, so only the last one stays.
QString pdfPath()
{
    return g_dir->filePath(QStringLiteral("bench.pdf"));
}

QString floorPdfPath()
{
    return g_dir->filePath(QStringLiteral("floor.pdf"));
}

// The trip log's rows and texts as the plainest program would select them: the cells as the
// log prints them (grouped thousands, decimal comma, the round trip's mark) and the comment.
const char *kFloorSql =
    "SELECT replace(u.datum, '-', '.'), u.partnernev, '(' || v.orszagkod || ') ' || v.megnevezes, u.partnercim, "
    "replace(printf('%,d', u.km), ',', ' '), 'Km', replace(printf('%.2f', u.liter), '.', ','), 'Liter', "
    "replace(printf('%,d', u.forint), ',', ' '), 'Ft', CASE u.odavissza WHEN 0 THEN 'Nem' ELSE 'Igen' END, "
    "CASE upper(trim(u.korut)) WHEN 'E' THEN '\\ eleje (' || u.korutid || ')' "
    "WHEN 'K' THEN '| állomás (' || u.korutid || ')' WHEN 'V' THEN '/ vége (' || u.korutid || ')' END, "
    "u.comment FROM utazas u LEFT JOIN varos v ON v.id = u.partnervaros WHERE u.rendszam = ? "
    "AND u.datum BETWEEN '2024-01-01' AND '2024-12-31' ORDER BY u.datum, u.id";

// rowsPerPage is the program's rows per page, rounded up: 5,000 rows on 313 pages gives (5000 +
// 312) / 313 = 16. The fallback is also 16 when no page count is known.
bench::PdfFloorLayout tripLogFloorLayout(int rows, int reportPages)
{
    using bench::FloorText;
    bench::PdfFloorLayout l;
    // Column x positions in mm, one for each column of kFloorSql and in its order. The last one,
    // the comment, shares the partner's x.
    l.columnsMm = {2.1, 19.1, 62.9, 102.9, 170.0, 178.7, 197.0, 205.8, 228.0, 236.9, 247.8, 259.3, 19.1};
    l.linesMm = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4.7};  // the comment under the partner
    l.rowHeightMm = 10;
    l.rowsPerPage = reportPages > 0 ? (rows + reportPages - 1) / reportPages : 16;
    l.headerMm = 21;
    // What the log prints around its rows, in the same sizes (texts of the same length where
    // they depend on the program: its version, the total in words).
    l.pageTexts = {{0, 4.5, QStringLiteral("Zirpenda 0.32 build 3")},
                   {2.1, 11, QStringLiteral("Dátum")},
                   {19.1, 11, QStringLiteral("Partner neve")},
                   {62.9, 11, QStringLiteral("Partner címe")},
                   {156.5, 11, QStringLiteral("Megtett távolság")},
                   {165.5, 14.6, QStringLiteral("(km)")},
                   {189.5, 11, QStringLiteral("Felhasznált")},
                   {185.5, 14.6, QStringLiteral("üzemanyag (liter)")},
                   {216.5, 11, QStringLiteral("Az út költsége")},
                   {221.5, 14.6, QStringLiteral("(Forint)")},
                   {246.5, 11, QStringLiteral("Oda -")},
                   {244.5, 14.6, QStringLiteral("vissza?")},
                   {259.3, 11, QStringLiteral("Körút")},
                   {19.1, 18.1, QStringLiteral("Megjegyzés")},
                   {162.3, 186.5, QStringLiteral("Bővebb információ a programról: https://zirpenda.hu")}};
    // The page number's position in mm, at the same height as the page's footer text.
    l.pageNumberXMm = 0;
    l.pageNumberYMm = 186.5;
    l.firstPageTexts = {{40, 14, QStringLiteral("A(z) ABC123 rendszámú gépjármű 2024 évi útnyilvántartása"), 16},
                        {2.1, 21, QStringLiteral("Tulajdonos:")},
                        {20.6, 21, QStringLiteral("Teszt Elek")},
                        {67.6, 21, QStringLiteral("Gépjármű típusa:")},
                        {95.2, 21, QStringLiteral("Opel Astra")},
                        {149.9, 21, QStringLiteral("Hengerűrtartalom:")},
                        {178.7, 21, QStringLiteral("1600 ccm")},
                        {206.4, 21, QStringLiteral("Üzemanyag norma:")},
                        {237.5, 21, QStringLiteral("7,5 liter")},
                        {210.4, 25, QStringLiteral("(liter/100km)")},
                        {1.8, 26, QStringLiteral("Üzemanyag típusa:")},
                        {32.9, 26, QStringLiteral("95-ös ólommentes")},
                        {67.6, 26, QStringLiteral("Gépjármű telephelye:")},
                        {102.3, 26, QStringLiteral("(HUN) Város 1 Fő utca 1.")},
                        {1.8, 33, QStringLiteral("Kezdő kmóra állás: .......................... km")},
                        {206.4, 33, QStringLiteral("Záró kmóra állás: .......................... km")},
                        {1.8, 38, QStringLiteral("Forgalmi eng.: FE123456(2027.05.31)")},
                        {109.9, 38, QStringLiteral("Környezetvédelmi eng.: ZK98765(2026.12.31)")}};
    // The closing block of the last page. Its numbers are fixed texts, so the floor sums nothing.
    l.lastPageTexts = {{2.1, 4, QStringLiteral("Összesen:")},
                       {166, 4, QStringLiteral("787 500"), 7},
                       {178.7, 4, QStringLiteral("Km"), 7},
                       {190, 4, QStringLiteral("95 625,00"), 7},
                       {205.8, 4, QStringLiteral("Liter"), 7},
                       {222, 4, QStringLiteral("12 997 500"), 7},
                       {236.9, 4, QStringLiteral("Ft"), 7},
                       {2.1, 9, QStringLiteral("azaz tizenkettőmilliókilencszázkilencvenhétezer-ötszáz Forint")},
                       {2.1, 14, QStringLiteral("Km-óra állása az időszak elején / végén: nincs rögzítve / nincs rögzítve")},
                       {2.1, 17, QStringLiteral("Dátum:")},
                       {19.5, 17, QString(67, u'.')},
                       {181.1, 17, QString(80, u'.')},
                       {214, 22, QStringLiteral("aláírás")}};
    return l;
}

// The trip log of `plate` to PDF `runs` times beside its floor; prints the table's row. The runs
// take turns, so that both see the same load of the machine.
void tripLogAgainstFloor(const QString &plate, int trips, const char *what, int runs)
{
    std::vector<bench::Timing> program, floor;
    int pages = 0;
    // One plain connection serves every floor run and is closed after the last one.
    sqlite3 *plain = bench::floorOpen(db().databaseName());
    for (int i = 0; i < runs; ++i) {
        bench::Timing t;
        QElapsedTimer clock;
        clock.start();
        const double cpu = bench::cpuSeconds();
        {
            // Inside the block the printout and the writer go out of scope within the timed span,
            // so their teardown counts toward the program's time.
            const TripLogPrintout r = yearTripLog(plate);
            QPdfWriter writer(pdfPath());
            writer.setPageLayout(r.page.layout());
            // render returns the page count, which the floor's layout below uses for its rows per
            // page.
            pages = r.render(&writer);
        }
        t.cpu = bench::cpuSeconds() - cpu;
        t.wall = clock.nsecsElapsed() / 1e9;
        program.push_back(t);

        bench::Timing f;
        // The floor gets this run's page count and the car's trip count, so it puts as many rows
        // on a page as the report did.
        bench::writeFloorPdf(plain, kFloorSql, plate, floorPdfPath(), tripLogFloorLayout(trips, pages), &f);
        floor.push_back(f);
    }
    sqlite3_close(plain);
    // Sizes of the files left by the last pair of runs.
    const double size = QFileInfo(pdfPath()).size(), floorSize = QFileInfo(floorPdfPath()).size();
    bench::printRatio(qPrintable(QStringLiteral("%1 (%2 pages)").arg(QString::fromUtf8(what)).arg(pages)), program,
                      floor, 1.5);
    // A size ratio of 0.00 stands for a floor file that was empty or missing.
    std::printf("| %s: PDF size | %.2f MB | floor %.2f MB | ratio %.2f (target 1.3) |\n", what, size / 1e6,
                floorSize / 1e6, floorSize > 0 ? size / floorSize : 0.0);
    // Flushed so that each table row is out before the next benchmark prints.
    std::fflush(stdout);
}

// One iteration, because tripLogAgainstFloor makes its own three runs and reports them itself.
void BM_TripLogYearToPdf(benchmark::State &state)
{
    for (auto _ : state)
        tripLogAgainstFloor(kPlate, kTrips, "trip log PDF, 5,000 trips", 3);
}
BENCHMARK(BM_TripLogYearToPdf)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same comparison for a car with ten times the trips in the same year.
void BM_TripLogBigYearToPdf(benchmark::State &state)
{
    for (auto _ : state)
        tripLogAgainstFloor(kBigPlate, kBigTrips, "trip log PDF, 50,000 trips", 3);
}
BENCHMARK(BM_TripLogBigYearToPdf)->Unit(benchmark::kMillisecond)->Iterations(1);

// What the preview does before it can show its first page: from the report's rows (read from
// the database and laid out as the trip log) to the first page painted in the preview window.
// The window paints the pages in view only and counts the rest behind it; the count of all
// pages is timed on its own.
void BM_TripLogFirstPreviewPage(benchmark::State &state)
{
    int pages = 0;
    std::vector<double> cpu, wall, counted;
    // Each iteration makes two previews: one stopped at its first painted page, then one left to
    // lay out all of its pages.
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        const double start = bench::cpuSeconds();
        // firstCpu stays -1 until page 0 is painted, and the loop below pumps events until then.
        double firstCpu = -1, firstWall = 0;
        {
            const TripLogPrintout r = yearTripLog();
            report::PreviewDialog preview(r);
            // Only the first painting of page 0 counts. Later signals for it, or for other pages,
            // return at once.
            QObject::connect(&preview, &report::PreviewDialog::pagePainted, [&](int index) {
                if (index != 0 || firstCpu >= 0)
                    return;
                firstCpu = bench::cpuSeconds() - start;
                firstWall = clock.nsecsElapsed() / 1e9;
                preview.reject();  // the rest of the layout stops here
            });
            preview.show();
            while (firstCpu < 0)
                QCoreApplication::processEvents();
        }
        // This is pushed after the preview's block has ended. Its teardown lies outside firstCpu,
        // which was taken in the slot.
        cpu.push_back(firstCpu);
        wall.push_back(firstWall);

        // The whole count, as the window makes it behind the first page.
        const TripLogPrintout r = yearTripLog();
        report::PreviewDialog preview(r);
        preview.show();
        const double countStart = bench::cpuSeconds();
        while (!preview.isLaidOut())
            QCoreApplication::processEvents();
        counted.push_back(bench::cpuSeconds() - countStart);
        // pages comes from this full count, not from the first-page run.
        pages = preview.pageCount();
    }
    state.counters["pages"] = pages;
    // The median first-page CPU time is set against a fixed 0.3 s bound: 0.21 s gives a ratio of
    // 0.70.
    const double seconds = bench::median(cpu);
    std::printf("| first preview page of a 5,000-trip year (%d pages) | %.3f s CPU (%.3f s wall) | bound 0.3 s | "
                "ratio %.2f (target 1.0) |\n",
                pages, seconds, bench::median(wall), seconds / 0.3);
    std::printf("(the preview counted all %d pages in %.3f s CPU, behind the first page)\n", pages,
                bench::median(counted));
    std::fflush(stdout);
}
BENCHMARK(BM_TripLogFirstPreviewPage)->Unit(benchmark::kMillisecond)->Iterations(3);

// Each iteration builds the report through build, which reads its rows, and renders it to the same
// PDF file. target_ms is only recorded as a counter.
template <class Build>
void summaryToPdf(benchmark::State &state, Build build)
{
    for (auto _ : state) {
        const auto r = build();
        QPdfWriter writer(pdfPath());
        writer.setPageLayout(r.page.layout());
        r.render(&writer);
    }
    state.counters["target_ms"] = 200;
}

// The yearly summaries read kPlate's 2024 rows through yearSummary inside build, so the read is
// timed together with the rendering.
void BM_YearlyTripSummary(benchmark::State &state)
{
    summaryToPdf(state, [] {
        return YearSummaryReport(SummaryKind::Trip, kPlate, 2024, carHeading(kPlate),
                                 yearSummary(SummaryKind::Trip, kPlate, 2024), TripLogOptions{});
    });
}
// No iteration count is set, so the library chooses how many runs to make.
BENCHMARK(BM_YearlyTripSummary)->Unit(benchmark::kMillisecond);

void BM_YearlyRefuellingSummary(benchmark::State &state)
{
    summaryToPdf(state, [] {
        return YearSummaryReport(SummaryKind::Refuelling, kPlate, 2024, carHeading(kPlate),
                                 yearSummary(SummaryKind::Refuelling, kPlate, 2024), TripLogOptions{});
    });
}
BENCHMARK(BM_YearlyRefuellingSummary)->Unit(benchmark::kMillisecond);

void BM_MonthExpenses(benchmark::State &state)
{
    summaryToPdf(state, [] {
        // The year selection with its period narrowed to June 2024. The data for that month is the
        // one refuelling, service and vignette of 10 June.
        ReportSelection s = yearSelection(Content::AllExpenses);
        s.period = {PeriodKind::Month, QStringLiteral("2024.06")};
        return MonthExpensesPrintout(s, carHeading(kPlate), monthExpenses(kPlate, 2024, 6), TripLogOptions{});
    });
}
BENCHMARK(BM_MonthExpenses)->Unit(benchmark::kMillisecond);

void BM_YearExpenses(benchmark::State &state)
{
    summaryToPdf(state, [] {
        return YearExpensesPrintout(yearSelection(Content::AllExpenses), carHeading(kPlate), yearExpenses(kPlate, 2024),
                                   TripLogOptions{});
    });
}
BENCHMARK(BM_YearExpenses)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Always offscreen, so the windows and the preview can be shown without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    // dir lives until main returns, so g_dir stays valid for every benchmark.
    g_dir = &dir;
    // ZIRP_KEEP_PDF keeps the last PDFs of each kind (the program's and the floor's) for a look.
    if (qEnvironmentVariableIsSet("ZIRP_KEEP_PDF")) {
        // The temporary directory is left in place when the process ends.
        dir.setAutoRemove(false);
        std::fprintf(stderr, "PDFs kept in %s\n", qPrintable(dir.path()));
    }
    if (!zirp::bench::openScratchDatabase(dir.path()) || !fillDatabase())
        return 1;
    std::printf("A year of %d trips of one car (and %d of another), 12 refuellings, services and vignettes\n", kTrips, kBigTrips);
    // Runs every registered benchmark, then closes the database.
    zirp::bench::runAll(argc, argv);
    closeDatabase();
    return 0;
}
