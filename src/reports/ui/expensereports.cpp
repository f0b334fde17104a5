/*
 * Builds a car's month and year expense printouts and opens them in the report preview. Each
 * constructor first calls expenseFrame for the parts both share: page header, title band with the
 * car heading, summary with the grand total in figures and in words, date and signature, and page
 * footer. It then adds its own detail band of figures taken from a DataTable. printMonthExpenses
 * and printYearExpenses read those sums and then the car heading inside previewReport's build
 * step, and they return no layout as soon as either read sets the error text. A one-row data table
 * makes each detail band print once.
 */
#include "reports/ui/expensereports.h"

#include "base/regional.h"
#include "reports/ui/reportparts.h"

#include <memory>

namespace zirp::reports {

using report::Band;
using report::BandKind;
using report::Item;

namespace {

// Width in mm of each right-aligned figure box; a figure starts at its right edge minus this
// width, e.g. 123.8 - 30 = 93.8.
constexpr double kFigureWidth = 30;

// The frame both expense reports share: header, title with the car heading, summary with
// the grand total and its words, footer. The data band is left to the report.
void expenseFrame(report::Report &r, const ReportSelection &selection, const CarHeading &car, qint64 grandTotal,
                  double totalRightEdge, double totalUnitX, bool boldTotal, const TripLogOptions &o)
{
    // The same text titles the page and names the document.
    const QString title = expensesTitle(selection.plate, selection.period);
    r.documentName = title;
    addPageHeader(r, 7.4);

    // The band is 30.2 mm tall so it holds the title and the four car heading lines placed below
    // it (10.6 to 24.9).
    Band &titleBand = r.addBand(BandKind::Title, 30.2);
    titleBand.ruleAbove = titleBand.ruleBelow = true;
    addTitleText(titleBand, title);
    CarHeadingPlaces at;
    at.line1 = 10.6;
    at.line2 = 15.3;
    at.normLine = 20.1;
    at.permits = 24.9;
    at.ownerCaption = 0.5;
    at.owner = 19.1;
    at.typeCaption = 67.5;
    at.type = 94.7;
    at.capacityCaption = 149.8;
    at.capacityBelow = true;
    at.fuelCaption = 0.5;
    at.fuel = 31.0;
    at.siteCaption = 67.5;
    at.site = 101.1;
    // An unboxed norm caption prints on one line at 0.5 on normLine; the norm starts at 51.9, or 1
    // mm after the caption's printed end if that is further right.
    at.normCaptionBoxed = false;
    at.normCaption = 0.5;
    at.norm = 51.9;
    at.registration = 0.5;
    at.inspection = 108.0;
    at.rightEdge = 190;
    addCarHeading(titleBand, car, at);

    Band &summary = r.addBand(BandKind::Summary, 34.4);
    summary.ruleAbove = true;
    summary.add(Item::label(QStringLiteral("Összesen:"), 2.1, 1.5));
    // The grand total's right edge is a parameter: the month page passes 123.8, matching its
    // detail amounts, and the year page passes 180.4, close to the right edge of its "Összesen"
    // column.
    summary.add(Item::label(regional::formatInt(grandTotal), totalRightEdge - kFigureWidth, 1.5))
        .box(kFigureWidth)
        .alignRight()
        .bold(boldTotal)
        .named(QStringLiteral("grandTotal"));
    summary.add(Item::label(o.shortmoney, totalUnitX, 1.5)).bold(boldTotal);
    // The total spelled out in words, in a 184.4 mm box starting at 2.1.
    summary.add(Item::label(amountLine(grandTotal, o.money), 2.1, 7.9)).box(184.4).named(QStringLiteral("amountLine"));
    // "Dátum:" at 2.1 with its dots from 14.2, both at 22.0; the signature dots and "aláírás" are
    // centred in 109.0 to 189.2.
    addDateAndSignature(summary, 2.1, 14.2, 22.0, 109.0, 80.2);

    // Footer 6.3 mm tall, with the page number and the information line running from 75.4 to the
    // right margin, right-aligned there.
    addPageFooter(r, 6.3, true, 75.4, true);
}

// Rows index the table the reader returned: the month page reads row 0 only, and the year page
// reads rows 0 to 11 for the months and row 12 for the year's total.
qint64 figure(const report::DataTable &t, int row, const QString &column)
{
    return t.value(row, column).toLongLong();  // a missing row reads as 0, the design text
}

// Reads the figures and the car, then lays them out; nothing when a statement fails.
template <class Layout, class Reader>
bool printExpenses(QWidget *parent, const ReportSelection &selection, Reader read)
{
    // Runs inside previewReport, which starts `error` empty and shows it when it is set.
    return previewReport(parent, [&](QString *error) -> std::unique_ptr<report::Report> {
        const report::DataTable figures = read(error);
        // The car heading is read only after the figures succeeded, so a second read cannot
        // overwrite the first failure's reason.
        const CarHeading car = error->isEmpty() ? carHeading(selection.plate, error) : CarHeading{};
        if (!error->isEmpty())
            return nullptr;
        // Options come from the application state at build time, so the layout reflects the
        // settings as they stand at print time.
        return std::make_unique<Layout>(selection, car, figures, TripLogOptions::fromAppState());
    });
}

} // namespace

MonthExpensesPrintout::MonthExpensesPrintout(const ReportSelection &selection, const CarHeading &car,
                               const report::DataTable &figures, const TripLogOptions &o)
{
    // The month total is row 0's "osszesen", printed at the same right edge (123.8) and unit
    // position (127.0) as the detail amounts, and not bold.
    expenseFrame(*this, selection, car, figure(figures, 0, QStringLiteral("osszesen")), 123.8, 127.0, false, o);

    Band &detail = addBand(BandKind::Detail, 33.3);
    detail.ruleAbove = detail.ruleBelow = true;
    struct Line {
        QString caption, amountColumn, quantityColumn, unit;
        double y;
    };
    // Four lines about 6.3 mm apart; the first caption follows o.menetlevel, and only trips and
    // refuellings carry a quantity (km, litres).
    const QList<Line> lines = {
        {o.menetlevel ? QStringLiteral("Menetlevelek:") : QStringLiteral("Útnyilvántartás:"), QStringLiteral("utazas"),
         QStringLiteral("km"), QStringLiteral("Km"), 4.8},
        {QStringLiteral("Tankolások:"), QStringLiteral("tankolas"), QStringLiteral("liter"), QStringLiteral("L"), 11.1},
        {QStringLiteral("Autópálya matricák:"), QStringLiteral("matrica"), QString(), QString(), 17.5},
        {QStringLiteral("Szervizelések:"), QStringLiteral("szerviz"), QString(), QString(), 23.8},
    };
    for (const Line &l : lines) {
        detail.add(Item::label(l.caption, 50.8, l.y));
        // Each amount is named after its column, e.g. "tankolas", so the printed item can be found
        // by name.
        detail.add(Item::label(regional::formatInt(figure(figures, 0, l.amountColumn)), 123.8 - kFigureWidth, l.y))
            .box(kFigureWidth)
            .alignRight()
            .named(l.amountColumn);
        detail.add(Item::label(o.shortmoney, 127.0, l.y));
        // An empty quantity column skips both the quantity and its unit, which leaves vignettes
        // and services with the amount alone.
        if (!l.quantityColumn.isEmpty()) {
            detail.add(Item::label(regional::formatInt(figure(figures, 0, l.quantityColumn)), 178.8 - kFigureWidth, l.y))
                .box(kFigureWidth)
                .alignRight()
                .named(l.quantityColumn);
            detail.add(Item::label(l.unit, 181.5, l.y));
        }
    }
    // The data band prints once: one row stands for the page.
    data.columns = {QStringLiteral("page")};
    data.addRow({1});
}

YearExpensesPrintout::YearExpensesPrintout(const ReportSelection &selection, const CarHeading &car,
                                         const report::DataTable &figures, const TripLogOptions &o)
{
    // The year's total is row 12's "osszesen", bold, ending at 180.4.
    expenseFrame(*this, selection, car, figure(figures, 12, QStringLiteral("osszesen")), 180.4, 182.0, true, o);

    Band &grid = addBand(BandKind::Detail, 99.5);
    grid.ruleAbove = grid.ruleBelow = true;
    grid.add(Item::label(QStringLiteral("Hónap"), 6.1, 5.0));
    grid.add(Item::label(o.menetlevel ? QStringLiteral("Menetlevél") : QStringLiteral("Útnyilvántartás"), 27.5, 5.0));
    grid.add(Item::label(QStringLiteral("Tankolások"), 61.4, 5.0));
    grid.add(Item::label(QStringLiteral("Autópálya matricák"), 86.8, 5.0));
    grid.add(Item::label(QStringLiteral("Szervizelések"), 124.9, 5.0));
    grid.add(Item::label(QStringLiteral("Összesen"), 165.1, 5.0)).bold();

    // One y per month, about 7 mm apart, for m = 0 to 11.
    static constexpr double rowsY[12] = {15.9, 23.3, 30.2, 37.0, 44.5, 51.3, 58.2, 65.6, 72.5, 79.4, 86.8, 93.7};
    struct Column {
        const char *name;
        double rightEdge, unitX;
        bool boldUnit;
    };
    // Each column's value ends at rightEdge, its money unit prints at unitX, and only the total
    // column's unit is bold.
    static constexpr Column columns[] = {{"utazas", 49.8, 50.3, false},   {"tankolas", 78.9, 79.4, false},
                                         {"matrica", 116.7, 117.5, false}, {"szerviz", 147.1, 147.6, false},
                                         {"osszesen", 180.5, 182.6, true}};
    constexpr double width = 20;
    for (int m = 0; m < 12; ++m) {
        // monthName takes 1 to 12; the name is right-aligned in a 16.4 mm box from 0, at 7 pt.
        grid.add(Item::label(monthName(m + 1), 0, rowsY[m])).box(16.4).alignRight().size(7);
        for (const Column &c : columns) {
            const QString column = QString::fromLatin1(c.name);
            // Item names join the column and the 1-based month, e.g. m = 2 in "tankolas" gives
            // "tankolas_3".
            grid.add(Item::label(regional::formatInt(figure(figures, m, column)), c.rightEdge - width, rowsY[m]))
                .box(width)
                .alignRight()
                .bold()
                .size(7)
                .named(QStringLiteral("%1_%2").arg(column).arg(m + 1));
            grid.add(Item::label(o.shortmoney, c.unitX, rowsY[m])).size(7).bold(c.boldUnit);
        }
    }
    // One row again, so the whole 12-month grid prints once.
    data.columns = {QStringLiteral("page")};
    data.addRow({1});
}

bool printMonthExpenses(QWidget *parent, const ReportSelection &selection)
{
    return printExpenses<MonthExpensesPrintout>(parent, selection, [&](QString *error) {
        // One row of sums over the selection's date range.
        return periodExpenses(selection.plate, selection.period.range(), error);
    });
}

bool printYearExpenses(QWidget *parent, const ReportSelection &selection)
{
    return printExpenses<YearExpensesPrintout>(parent, selection, [&](QString *error) {
        // Rows per month of the selection's year, plus the total row 12 that the layout reads.
        return yearExpenses(selection.plate, selection.period.year(), error);
    });
}

} // namespace zirp::reports
