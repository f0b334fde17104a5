// The printouts of the report selection on a busy car: a year of 5,000 trips as a trip log
// to PDF and into the print preview's first page, and the yearly summaries and all-expense
// reports. Each target is printed beside its figure, and the trip log beside its floor: the
// same rows as plain lines of text on the same kind of pages, with no layout at all.
#include "data/carheading.h"
#include "data/database.h"
#include "data/schema.h"
#include "reports/allexpenses.h"
#include "reports/summaries.h"
#include "reports/triplog.h"
#include "reports/ui/expensereports.h"
#include "reports/ui/summaryreports.h"
#include "reports/ui/treport_jelentes.h"

#include "benchmain.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTemporaryDir>
#include <cstdio>

using namespace zirp;
using namespace zirp::reports;

namespace {

const QString kPlate = QStringLiteral("ABC123");
constexpr int kTrips = 5000;
QTemporaryDir *g_dir = nullptr;

bool fillDatabase()
{
    return inTransaction([](QString *err) {
        if (!bench::addPlainTowns(20, err))
            return false;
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
        const QString sql = QStringLiteral(
            "INSERT INTO utazas (rendszam, datum, km, liter, forint, odavissza, partnernev, partnervaros, "
            "partnercim, partnerid, korut, korutid, comment) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)");
        for (int i = 0; i < kTrips; ++i) {
            const int leg = i % 4;  // a single trip, then a round trip of three legs
            const QDate day = QDate(2024, 1, 1).addDays(i * 366 / kTrips);
            if (!exec(sql,
                      {kPlate, sqlDate(day), 10 + i % 300, 0.75 * (1 + i % 50), 100 + i, i % 2,
                       QStringLiteral("Partner %1 Kereskedelmi és Szolgáltató Kft").arg(i % 97), 1 + i % 20,
                       QStringLiteral("Fő utca %1.").arg(i % 40), 1 + i % 97,
                       leg == 0 ? QVariant() : QVariant(QString("EKV").at(leg - 1)),
                       leg == 0 ? QVariant() : QVariant(i / 4), QStringLiteral("megjegyzés %1").arg(i)},
                      err))
                return false;
        }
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

ReportSelection yearSelection(Content content)
{
    return {kPlate, content, {PeriodKind::Year, QStringLiteral("2024")}};
}

Treport_jelentes yearTripLog()
{
    const ReportSelection s = yearSelection(Content::TripLog);
    return Treport_jelentes(s, carHeading(kPlate), tripLogRows(kPlate, s.period), TripLogOptions{});
}

QString pdfPath()
{
    return g_dir->filePath(QStringLiteral("bench.pdf"));
}

// The floor: the same rows as one plain line each, on as many landscape pages, no layout.
void writePlainLines()
{
    const report::DataTable rows = tripLogRows(kPlate, {PeriodKind::Year, QStringLiteral("2024")});
    QPdfWriter writer(pdfPath());
    writer.setPageLayout(report::PageSetup{QPageSize::A4, QPageLayout::Landscape}.layout());
    QPainter p(&writer);
    QFont f(QStringLiteral("Liberation Sans"));
    f.setPointSizeF(7);
    p.setFont(f);
    const int lineHeight = int(writer.logicalDpiY() * 10 / 25.4);  // a 10 mm row
    const int perPage = int(writer.height() / lineHeight) - 4;
    for (int i = 0; i < rows.rowCount(); ++i) {
        if (i > 0 && i % perPage == 0)
            writer.newPage();
        QStringList cells;
        for (const QVariant &v : rows.rows[i])
            cells << report::displayText(v);
        p.drawText(0, (i % perPage + 1) * lineHeight, cells.join(u' '));
    }
}

void writeTripLog()
{
    const Treport_jelentes r = yearTripLog();
    QPdfWriter writer(pdfPath());
    writer.setPageLayout(r.page.layout());
    r.render(&writer);
}

// Read, lay out and write the whole year's log.
void BM_TripLogYearToPdf(benchmark::State &state)
{
    for (auto _ : state)
        writeTripLog();
    state.counters["target_s"] = 2.0;
}
BENCHMARK(BM_TripLogYearToPdf)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_TripLogFloorPlainLines(benchmark::State &state)
{
    for (auto _ : state)
        writePlainLines();
}
BENCHMARK(BM_TripLogFloorPlainLines)->Unit(benchmark::kMillisecond)->Iterations(3);

// What the preview does before it can show its first page: read, lay out, and paint every
// page into the preview's page pictures.
void BM_TripLogFirstPreviewPage(benchmark::State &state)
{
    int pages = 0;
    for (auto _ : state) {
        const Treport_jelentes r = yearTripLog();
        QPrinter printer(QPrinter::HighResolution);
        printer.setPageLayout(r.page.layout());
        QPrintPreviewWidget preview(&printer);
        QObject::connect(&preview, &QPrintPreviewWidget::paintRequested, [&](QPrinter *p) { r.render(p); });
        preview.updatePreview();
        pages = preview.pageCount();
    }
    state.counters["pages"] = pages;
    state.counters["target_s"] = 1.0;
}
BENCHMARK(BM_TripLogFirstPreviewPage)->Unit(benchmark::kMillisecond)->Iterations(3);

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

void BM_YearlyTripSummary(benchmark::State &state)
{
    summaryToPdf(state, [] {
        return YearSummaryReport(SummaryKind::Trip, kPlate, 2024, carHeading(kPlate),
                                 yearSummary(SummaryKind::Trip, kPlate, 2024), TripLogOptions{});
    });
}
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
        ReportSelection s = yearSelection(Content::AllExpenses);
        s.period = {PeriodKind::Month, QStringLiteral("2024.06")};
        return Treport_minden(s, carHeading(kPlate), monthExpenses(kPlate, 2024, 6), TripLogOptions{});
    });
}
BENCHMARK(BM_MonthExpenses)->Unit(benchmark::kMillisecond);

void BM_YearExpenses(benchmark::State &state)
{
    summaryToPdf(state, [] {
        return Treport_minden_eves(yearSelection(Content::AllExpenses), carHeading(kPlate), yearExpenses(kPlate, 2024),
                                   TripLogOptions{});
    });
}
BENCHMARK(BM_YearExpenses)->Unit(benchmark::kMillisecond);

// The trip log against its floor, measured once more side by side for the ratio.
void printRatio()
{
    QElapsedTimer t;
    t.start();
    writeTripLog();
    const double report = t.nsecsElapsed() / 1e6;
    t.restart();
    writePlainLines();
    const double floor = t.nsecsElapsed() / 1e6;
    std::printf("Trip log of %d trips to PDF: %.0f ms (target 2000 ms); plain-line floor %.0f ms; ratio %.2f\n",
                kTrips, report, floor, floor > 0 ? report / floor : 0.0);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    g_dir = &dir;
    if (!zirp::bench::openScratchDatabase(dir.path()) || !fillDatabase())
        return 1;
    std::printf("A year of %d trips of one car, 12 refuellings, services and vignettes\n", kTrips);
    zirp::bench::runAll(argc, argv);
    printRatio();
    closeDatabase();
    return 0;
}
