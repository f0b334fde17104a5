/*
 * Lays out the trip log as a landscape report and opens its preview. The TripLogPrintout
 * constructor hands the trip rows to the report as its data. It then builds a title band with the
 * car heading and odometer lines, a column header, one detail band for the rows, and a summary
 * band whose totals come from the same rows. The TripLogOptions flags decide which figure columns,
 * partner cells and comment line appear. printTripLog reads the rows, the car heading and the
 * period's readings in turn, and builds the printout only when all three reads succeed.
 */
#include "reports/ui/triplogprintout.h"

#include "reports/ui/reportparts.h"

#include <memory>

namespace zirp::reports {

using report::Band;
using report::BandKind;
using report::Item;
using report::PrintContext;

namespace {
// Detail columns (mm from the left margin) and the cells of the figures.
constexpr double kDate = 2.1, kName = 19.1, kTown = 62.9, kAddress = 102.9;
// The figure cells are kFigureWidth wide and right-aligned, so a km figure ends at 178.5 and its
// unit starts just after, at 178.7.
constexpr double kKm = 157.0, kKmUnit = 178.7, kLiter = 184.0, kLiterUnit = 205.8;
constexpr double kCost = 214.6, kCostUnit = 236.9, kFigureWidth = 21.5;
constexpr double kBothWays = 247.8, kRoundTrip = 259.3;
constexpr double kRowTop = 0.6, kCommentTop = 5.3;
} // namespace

TripLogPrintout::TripLogPrintout(const ReportSelection &selection, const CarHeading &car,
                                   const report::DataTable &rows, const TripLogOptions &o,
                                   const PeriodReadings &readings)
{
    const QString title = tripLogTitle(selection.plate, selection.period, o.menetlevel);
    documentName = title;
    page.orientation = QPageLayout::Landscape;
    // The rows become the report's data, which the detail band's field items read by column name.
    data = rows;

    addPageHeader(*this, 7.3);

    Band &titleBand = addBand(BandKind::Title, 32.3);
    titleBand.ruleAbove = titleBand.ruleBelow = true;
    addTitleText(titleBand, title);
    addCarHeading(titleBand, car, CarHeadingPlaces{});
    addOdometerLines(titleBand, 22.3, 1.8, 206.4, readings);

    // Column header: captions of the figures only when their figures print.
    Band &columns = addBand(BandKind::ColumnHeader, o.printcommentutazas ? 13.8 : 8.5);
    columns.ruleAbove = columns.ruleBelow = true;
    columns.add(Item::label(QStringLiteral("Dátum"), kDate, 0.5));
    if (o.printpartner)
        columns.add(Item::label(QStringLiteral("Partner neve"), kName, 0.5));
    columns.add(Item::label(QStringLiteral("Partner címe"), kTown, 0.5));
    // Two-line captions are centred in a box 8 high and wrap.
    auto twoLines = [&](const QString &text, double x, double width) {
        columns.add(Item::label(text, x, 0.3)).box(width, 8).centred().wrap();
    };
    if (o.printkm)
        twoLines(QStringLiteral("Megtett távolság (km)"), 155.2, 26.8);
    if (o.printliter)
        twoLines(QStringLiteral("Felhasznált üzemanyag (liter)"), 184.0, 29.1);
    if (o.printforint)
        twoLines(QStringLiteral("Az út költsége (") + o.money + u')', 214.6, 26.8);
    twoLines(QStringLiteral("Oda - vissza?"), 242.2, 15.9);
    columns.add(Item::label(QStringLiteral("Körút"), kRoundTrip, 0.5));
    if (o.printcommentutazas)
        columns.add(Item::label(QStringLiteral("Megjegyzés"), kName, 7.6));

    // Detail: the cells have the band's fixed height; a long text wraps and what is left over is cut.
    const double rowHeight = o.printcommentutazas ? 10 : 5;
    const double cellHeight = (o.printcommentutazas ? kCommentTop : rowHeight) - kRowTop - 0.2;
    Band &detail = addBand(BandKind::Detail, rowHeight);
    detail.ruleAbove = detail.ruleBelow = true;
    auto cell = [&](const QString &column, double x, double width) -> Item & {
        return detail.add(Item::field(column, x, kRowTop)).box(width, cellHeight).size(7);
    };
    cell(QStringLiteral("datum"), kDate, 17.3);
    // The partner name and address cells print only when partners print; the town cell prints in
    // either case.
    if (o.printpartner) {
        cell(QStringLiteral("partnernev"), kName, 42.9).wrap();
        cell(QStringLiteral("partnercim"), kAddress, 52.6).wrap();
    }
    cell(QStringLiteral("varos"), kTown, 38.5).wrap();
    // A figure cell is right-aligned and formatted by its mask, and its unit is a fixed label just
    // after it.
    auto figure = [&](const QString &column, double x, const QString &mask, const QString &unit, double unitX) {
        cell(column, x, kFigureWidth).alignRight().withMask(mask);
        detail.add(Item::label(unit, unitX, kRowTop)).size(7);
    };
    if (o.printkm)
        figure(QStringLiteral("km"), kKm, wholeMask(), QStringLiteral("Km"), kKmUnit);
    if (o.printliter)
        figure(QStringLiteral("liter"), kLiter, literMask(), QStringLiteral("Liter"), kLiterUnit);
    if (o.printforint)
        figure(QStringLiteral("forint"), kCost, wholeMask(), o.shortmoney, kCostUnit);
    // The "odavissza" cell fills the gap up to the round-trip column: 259.3 - 247.8 - 0.5 = 11.0
    // wide.
    cell(QStringLiteral("odavissza"), kBothWays, kRoundTrip - kBothWays - 0.5);
    cell(QStringLiteral("korut"), kRoundTrip, -1);
    if (o.printcommentutazas)
        detail.add(Item::field(QStringLiteral("comment"), kName, kCommentTop)).box(256.4).size(7);

    // Summary: the totals of every printed row, worked out once from the rows.
    const TripLogSummaryTexts sums = tripLogSummaryTexts(tripLogTotals(rows), o);
    Band &summary = addBand(BandKind::Summary, 29.7);
    summary.ruleAbove = true;
    summary.add(Item::label(QStringLiteral("Összesen:"), 2.1, 1));
    // A total whose text comes back empty prints neither its figure nor its unit.
    auto total = [&](const QString &text, double x, const QString &unit, double unitX, const QString &name) {
        if (text.isEmpty())
            return;
        summary.add(Item::label(text, x, 1.8)).box(kFigureWidth).alignRight().size(7).named(name);
        summary.add(Item::label(unit, unitX, 1.8)).size(7);
    };
    total(sums.km, kKm, sums.kmUnit, kKmUnit, QStringLiteral("kmSum"));
    total(sums.liter, kLiter, sums.literUnit, kLiterUnit, QStringLiteral("literSum"));
    total(sums.forint, kCost, sums.forintUnit, kCostUnit, QStringLiteral("forintSum"));
    summary.add(Item::label(sums.amountLine, 2.1, 5.9)).box(273.4).named(QStringLiteral("amountLine"));
    summary.add(Item::label(tripLogReadingLine(readings), 2.1, 10.9)).box(273.4).named(QStringLiteral("readingLine"));
    addDateAndSignature(summary, 2.1, 14.2, 19.5, 181.1, 80.3);

    addPageFooter(*this, 6.5, true, 162.3);
}

// Each read runs only while error is empty, so the first failure's reason reaches previewReport,
// and returning nullptr opens no preview. The readings cover selection.period.range().
bool printTripLog(QWidget *parent, const ReportSelection &selection)
{
    return previewReport(parent, [&](QString *error) -> std::unique_ptr<report::Report> {
        const report::DataTable rows = tripLogRows(selection.plate, selection.period, error);
        const CarHeading car = error->isEmpty() ? carHeading(selection.plate, error) : CarHeading{};
        const PeriodReadings readings =
            error->isEmpty() ? periodReadings(selection.plate, selection.period.range(), error) : PeriodReadings{};
        if (!error->isEmpty())
            return nullptr;
        return std::make_unique<TripLogPrintout>(selection, car, rows, TripLogOptions::fromAppState(), readings);
    });
}

} // namespace zirp::reports
