/*
 * Builds the one-page landscape year summaries of trips, refuellings, services and vignettes and
 * opens their preview. valueColumns picks the figure columns for a summary kind. The
 * YearSummaryReport constructor lays out the page header, the car heading, a twelve-row month grid
 * and a summary band, reading rows 0 to 11 of the figures table as the months and row 12 as the
 * year. printSummary reads the figures, the car heading and, for trips only, the odometer readings
 * inside previewReport's callback. The four public functions only choose the kind.
 */
#include "reports/ui/summaryreports.h"

#include "base/regional.h"
#include "reports/ui/reportparts.h"

#include <memory>

namespace zirp::reports {

using report::Band;
using report::BandKind;
using report::Item;

namespace {

constexpr double kTripRows[12] = {46.6, 53.9, 60.9, 67.8, 75.1, 82.0, 89.0, 96.2, 103.2, 110.1, 117.4, 124.4};
constexpr double kOtherRows[12] = {41.3, 48.6, 55.6, 62.5, 69.8, 76.7, 83.7, 91.0, 97.9, 104.8, 112.1, 119.1};
// Width of each figure cell, which ends at its column's rightEdge. For the trip km column the cell
// spans 161.3 to 185.3, and the unit follows 0.4 further right.
constexpr double kFigureWidth = 24;

// One figure column: the figures-table column it reads, which is also the stem of its item names;
// the caption box above the months; the right edge the figures align to; the unit printed after
// each figure; and the number mask used to format it.
struct ValueColumn {
    QString column;       // of the figures table
    QString caption;
    double captionX, captionWidth;
    double rightEdge;
    QString unit;
    QString mask;
};

// Returns the columns in left-to-right order: three for trips, two for refuellings, and one each
// for services and vignettes. The money captions end in the currency name and ')', and the money
// units use the short currency name.
QList<ValueColumn> valueColumns(SummaryKind kind, const TripLogOptions &o)
{
    const QString money = o.money + u')';
    const QString real = QStringLiteral("#.#0");
    switch (kind) {
    case SummaryKind::Trip:
        return {{QStringLiteral("km"), QStringLiteral("Megtett távolság (km)"), 159.4, 29.1, 185.3, QStringLiteral("Km"),
                 QStringLiteral("#,##0")},
                {QStringLiteral("liter"), QStringLiteral("Felhasznált üzemanyag (liter)"), 199.4, 29.1, 223.0,
                 QStringLiteral("L"), literMask()},
                {QStringLiteral("forint"), QStringLiteral("Az út költsége (") + money, 236.8, 26.8, 260.3, o.shortmoney,
                 QStringLiteral("#,##0")}};
    case SummaryKind::Refuelling:
        return {{QStringLiteral("liter"), QStringLiteral("Tankolt üzemanyag mennyisége (liter)"), 148.2, 32.7, 167.1,
                 QStringLiteral("L"), real},
                {QStringLiteral("fizetendo"), QStringLiteral("Tankolások költsége (") + money, 218.3, 26.8, 239.8,
                 o.shortmoney, real}};
    case SummaryKind::Service:
        return {{QStringLiteral("fizetendo"), QStringLiteral("Szervizelések költsége (") + money, 218.3, 26.8, 239.8,
                 o.shortmoney, real}};
    case SummaryKind::Vignette:
        return {{QStringLiteral("osszeg"), QStringLiteral("Autópálya matricák költsége (") + money, 218.3, 26.8, 239.8,
                 o.shortmoney, real}};
    }
    // Reached only for a kind outside the four cases; an empty list leaves the grid with its month
    // names and no figures.
    return {};
}

} // namespace

YearSummaryReport::YearSummaryReport(SummaryKind kind, const QString &plate, int year, const CarHeading &car,
                                     const report::DataTable &figures, const TripLogOptions &o,
                                     const PeriodReadings &readings)
{
    const bool trip = kind == SummaryKind::Trip;
    const QString title = summaryTitle(kind, plate, year);
    documentName = title;
    page.orientation = QPageLayout::Landscape;

    addPageHeader(*this, 7.3);

    Band &titleBand = addBand(BandKind::Title, trip ? 133.9 : 128.0);
    titleBand.ruleAbove = titleBand.ruleBelow = true;
    addTitleText(titleBand, title);
    CarHeadingPlaces at;
    at.line1 = 10.6;
    at.line2 = 15.2;
    at.permits = trip ? 27.8 : 19.8;
    at.ownerCaption = 2.0;
    at.owner = 20.5;
    at.typeCaption = 67.5;
    at.capacityCaption = 149.8;
    at.capacity = 178.6;
    at.fuelCaption = 1.7;
    at.fuel = 33.1;
    at.siteCaption = 67.5;
    at.site = 102.2;
    at.registration = 1.7;
    at.inspection = 102.2;
    // Refuelling and service summaries print a plain "Üzemanyag norma:" caption at 206.4. The
    // other kinds keep the caption text from CarHeadingPlaces, 32.1 wide at 203.7.
    if (kind == SummaryKind::Refuelling || kind == SummaryKind::Service) {
        at.normCaptionBoxed = false;
        at.normCaptionText = QStringLiteral("Üzemanyag norma:");
        at.normCaption = 206.4;
    } else {
        at.normCaption = 203.7;
        at.normCaptionWidth = 32.1;
    }
    addCarHeading(titleBand, car, at);
    if (trip)
        addOdometerLines(titleBand, 22.5, 1.7, 203.7, readings);

    // The grid: captions centred in their boxes, the months right-aligned on one edge.
    const QList<ValueColumn> columns = valueColumns(kind, o);
    const double gridTop = trip ? 35.7 : 30.4;
    titleBand.add(Item::label(QStringLiteral("Hónap"), 29.4, gridTop + 2));
    for (const ValueColumn &c : columns)
        titleBand.add(Item::label(c.caption, c.captionX, gridTop)).box(c.captionWidth, 8.6).centred().wrap();
    const double *rowsY = trip ? kTripRows : kOtherRows;
    // Formats one grid value. Rows past the table's end print "0" rather than reading a missing
    // row, so a table of only three rows still fills the grid, with months 4 to 12 and the year
    // showing "0".
    auto figureText = [&](int row, const ValueColumn &c) {
        // A row that is not there (nothing read) prints the design "0".
        if (row >= figures.rowCount())
            return QStringLiteral("0");
        return regional::formatNumber(figures.value(row, c.column).toDouble(), c.mask);
    };
    // Month m (0 to 11) takes row m of the figures and the height rowsY[m]. Each figure item gets
    // a unique name made of its column and month number, such as "km_3" for the third month's km.
    for (int m = 0; m < 12; ++m) {
        titleBand.add(Item::label(monthName(m + 1), 0, rowsY[m])).box(39.7).alignRight().size(7);
        for (const ValueColumn &c : columns) {
            titleBand.add(Item::label(figureText(m, c), c.rightEdge - kFigureWidth, rowsY[m]))
                .box(kFigureWidth)
                .alignRight()
                .size(7)
                .named(QStringLiteral("%1_%2").arg(c.column).arg(m + 1));
            titleBand.add(Item::label(c.unit, c.rightEdge + 0.4, rowsY[m])).size(7);
        }
    }

    // The year: its own sums on the "Összesen:" line. The page is one sheet: the summary is
    // kept a little shorter than designed so that it never touches the footer.
    Band &summary = addBand(BandKind::Summary, trip ? 42.0 : 23.8);
    summary.ruleAbove = true;
    summary.add(Item::label(QStringLiteral("Összesen:"), 2.0, 1));
    for (const ValueColumn &c : columns) {
        // Row 12 of the figures holds the year's values; these items are named after the column
        // plus "_year", such as "liter_year".
        summary.add(Item::label(figureText(12, c), c.rightEdge - kFigureWidth, 1.8))
            .box(kFigureWidth)
            .alignRight()
            .size(7)
            .named(c.column + QStringLiteral("_year"));
        summary.add(Item::label(c.unit, c.rightEdge + 0.4, 1.8)).size(7);
    }
    if (trip) {
        // The amount in words uses the year's cost from row 12, or 0 when the table has no such
        // row.
        const qint64 yearCost = figures.rowCount() > 12 ? figures.value(12, QStringLiteral("forint")).toLongLong() : 0;
        summary.add(Item::label(amountLine(yearCost, o.money), 2.0, 8.9)).box(273.5).named(QStringLiteral("amountLine"));
        // The year against the odometer: km driven, business, private and the share.
        // The business km are the year's own total, the same figure as on the "Összesen:" line.
        PeriodReadings wholeYear = readings;
        // Only businessKm is replaced; the odometer readings pass through unchanged from the
        // caller, and the four share lines are built from this copy.
        wholeYear.businessKm = figures.rowCount() > 12 ? figures.value(12, QStringLiteral("km")).toLongLong() : 0;
        const ShareLines share = shareLines(wholeYear);
        summary.add(Item::label(share.driven, 2.0, 14.2)).box(135).size(8).named(QStringLiteral("drivenLine"));
        summary.add(Item::label(share.business, 140.0, 14.2)).box(135).size(8).named(QStringLiteral("businessLine"));
        // The private km line turns bold when shareLines reports overBooked.
        summary.add(Item::label(share.privateKm, 2.0, 18.7))
            .box(135)
            .size(8)
            .bold(share.overBooked)
            .named(QStringLiteral("privateLine"));
        summary.add(Item::label(share.share, 140.0, 18.7)).box(135).size(8).named(QStringLiteral("shareLine"));
    }
    addDateAndSignature(summary, 2.0, 14.2, trip ? 31.4 : 12.9, 181.2, 80.4);

    addPageFooter(*this, 6.6, false, 162.3);
}

namespace {
// Each read runs only while error is still empty, so the reason from the first failing statement
// is the one kept, and no report is built. Only the year of the selected period is used. The
// odometer readings cover that whole year (yearRange) and are read for trip summaries only; other
// kinds get empty readings.
bool printSummary(QWidget *parent, SummaryKind kind, const ReportSelection &selection)
{
    return previewReport(parent, [&](QString *error) -> std::unique_ptr<report::Report> {
        const int year = selection.period.year();
        const report::DataTable figures = yearSummary(kind, selection.plate, year, error);
        const CarHeading car = error->isEmpty() ? carHeading(selection.plate, error) : CarHeading{};
        const PeriodReadings readings = error->isEmpty() && kind == SummaryKind::Trip
            ? periodReadings(selection.plate, yearRange(year), error)
            : PeriodReadings{};
        if (!error->isEmpty())
            return nullptr;
        return std::make_unique<YearSummaryReport>(kind, selection.plate, year, car, figures,
                                                   TripLogOptions::fromAppState(), readings);
    });
}
} // namespace

// Each of the four entry points only fixes the summary kind.
bool printTripSummary(QWidget *parent, const ReportSelection &selection)
{
    return printSummary(parent, SummaryKind::Trip, selection);
}

bool printRefuellingSummary(QWidget *parent, const ReportSelection &selection)
{
    return printSummary(parent, SummaryKind::Refuelling, selection);
}

bool printServiceSummary(QWidget *parent, const ReportSelection &selection)
{
    return printSummary(parent, SummaryKind::Service, selection);
}

bool printVignetteSummary(QWidget *parent, const ReportSelection &selection)
{
    return printSummary(parent, SummaryKind::Vignette, selection);
}

} // namespace zirp::reports
