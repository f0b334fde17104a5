/*
 * Builds the printed listings of a car's refuellings, services and vignettes as report::Report
 * objects. expenseFrame sets up the common frame, the car title band and the first column
 * captions. Each printout's constructor then adds its own column captions, a ruled detail band,
 * the data table and a summary band. The summary holds totals, a signature area and, for
 * refuellings and services, informative figures. Rows are read through readForListing and turned
 * into named columns by listingTable. Any reason for a failed read lands in loadError, which
 * makeExpenseListing passes out with the report.
 */
#include "expenses/ui/expenselistings.h"

#include "base/appstate.h"
#include "base/regional.h"
#include "data/carheading.h"
#include "expenses/refuellings.h"
#include "expenses/services.h"
#include "expenses/vignettes.h"
#include "data/valuerules.h"
#include "data/storedrows.h"

#include <memory>

#include <array>

namespace zirp {

using report::Band;
using report::BandKind;
using report::Item;
using report::PrintContext;

namespace {

QString shortMoney()
{
    // The short money sign from the settings, read when each printout is built.
    return appState().settings.shortmoney;
}

// An item whose right edge sits at `right` (mm from the left margin).
Item &rightTo(Item &item, double right, double width = 30)
{
    // The left edge is derived from the right: rightTo(item, 107.7, 40) puts x at 67.7 with a 40
    // mm right-aligned box, so text of any length ends at 107.7.
    item.x = right - width;
    return item.box(width).alignRight();
}

QString figure(double value)
{
    return regional::formatNumber(value, QStringLiteral("###.#0"));
}

// Page header, footer and the summary's caption as the expense listings place them.
void placeFrame(report::Report &r)
{
    // Each named item is moved only when the band has it; a missing one is left alone.
    Band &header = r.band(BandKind::PageHeader);
    header.height = 7.4;
    if (Item *i = header.item(QStringLiteral("header")))
        i->y = 1.3;
    Band &footer = r.band(BandKind::PageFooter);
    footer.height = 6.3;
    if (Item *i = footer.item(QStringLiteral("pageNumber")))
        i->x = 3.4;
    if (Item *i = footer.item(QStringLiteral("footer"))) {
        i->x = 75.4;
        // A width of 113 mm, so the footer text ends at 188.4.
        i->box(188.4 - 75.4);
    }
    Band &summary = r.band(BandKind::Summary);
    summary.ruleAbove = true;
    if (Item *i = summary.item(QStringLiteral("totalCaption"))) {
        i->x = 2.1;
        i->y = 0.8;
        i->size(10);
    }
    // The expense listings total their amounts instead of counting rows.
    summary.setVisible(QStringLiteral("totalCount"), false);
}

// The signature area: a dotted line with "aláírás" under it at the right, "Dátum:" and its
// dotted line at the left.
void addSignature(Band &b, double dotsY, double signY, double dateY, double dateDotsY)
{
    // The dotted line and its caption share one box from 109 to 189.2 mm and are centred in it.
    // The caller gives each row's y, because each summary places the signature differently.
    b.add(Item::label(QString(80, u'.'), 109.0, dotsY)).box(189.2 - 109.0).centred().size(10);
    b.add(Item::label(QStringLiteral("aláírás"), 109.0, signY)).box(189.2 - 109.0).centred().size(10);
    b.add(Item::label(QStringLiteral("Dátum:"), 2.1, dateY)).size(10);
    b.add(Item::label(QString(67, u'.'), 14.0, dateDotsY)).size(10);
}

// The informative figures under the totals: caption, value right to 107.7, unit.
void addFigures(Band &b, double noteY, const QList<double> &rowsY, const QList<std::array<QString, 3>> &figures)
{
    b.add(Item::label(QStringLiteral("Az alábbi adatok tájékoztató jellegűek:"), 2.1, noteY)).size(7);
    // Pairs figures with y positions by index, so the extra entries of the longer list are
    // ignored. The value items are named figure1, figure2 and so on.
    for (int i = 0; i < figures.size() && i < rowsY.size(); ++i) {
        b.add(Item::label(figures[i][0], 10.6, rowsY[i])).size(7);
        rightTo(b.add(Item::label(figures[i][1], 0, rowsY[i])), 107.7, 40).size(7).named(
            QStringLiteral("figure%1").arg(i + 1));
        b.add(Item::label(figures[i][2], 110.1, rowsY[i])).size(7);
    }
}

expenses::ReadingRow readingRow(const expenses::Refuelling &r)
{
    // A missing km, litres or amount counts as 0 in the figures.
    return {r.km.value_or(0), r.litres.value_or(0), r.amount.value_or(0)};
}

// A listing sums its rows: one out of range stops it, named, rather than print a wrong total.
template <class Row>
std::optional<QList<Row>> readForListing(
    const QString &table, const QString &plate, const std::optional<DateRange> &period,
    std::optional<QList<Row>> (*read)(const QString &, const std::optional<DateRange> &, QString *), QString *error)
{
    // Both steps write their reason to the same error; the rows are read only when the fit check
    // passed.
    if (!rowsFitForReport(table, plate, error))
        return std::nullopt;
    return read(plate, period, error);
}

// The printed columns of the rows, named as the fields print them; no columns when the rows
// could not be read.
template <class Row, class ToCells>
report::DataTable listingTable(const std::optional<QList<Row>> &rows, const QStringList &columns, ToCells cells)
{
    report::DataTable out;
    // A failed read gives a table with neither columns nor rows.
    if (!rows)
        return out;
    out.columns = columns;
    out.rows.reserve(rows->size());
    // cells is called once per row, in order; the refuelling listing relies on that to keep its
    // side list aligned with the data rows.
    for (const Row &r : *rows)
        out.rows.append(cells(r));
    return out;
}

// A caption of the column header band, 10 pt.
Item &headerCaption(Band &columns, const QString &text, double x, double y)
{
    return columns.add(Item::label(text, x, y)).size(10);
}

// A field of the detail band, 7 pt.
// The detail band of a listing: a rule above and below every row; a stretching one grows with
// its wrapped texts.
Band &ruledDetail(report::Report &r, double height, bool stretch = false)
{
    Band &detail = r.band(BandKind::Detail);
    detail.height = height;
    detail.ruleAbove = detail.ruleBelow = true;
    detail.stretch = stretch;
    return detail;
}

Item &detailField(Band &detail, const QString &column, double x, double y)
{
    return detail.add(Item::field(column, x, y)).size(7);
}

} // namespace

void addCarTitleBand(report::Report &r, const QString &plate, const QString &title, bool permits, bool smallPremises)
{
    // The owner, type, fuel, site, capacity, norm and permit texts come from carHeading for the
    // plate.
    const CarHeading car = carHeading(plate);
    Band &b = r.band(BandKind::Title);
    b.height = 30.2;
    b.ruleAbove = b.ruleBelow = true;
    // The existing title item gets the text, and it is moved down only when present.
    b.setText(QStringLiteral("title"), title);
    if (Item *t = b.item(QStringLiteral("title")))
        t->y = 1.9;
    b.add(Item::label(QStringLiteral("Tulajdonos:"), 0.5, 10.6));
    // Each value box ends 1 mm before the next caption: here 67.5 − 19.1 − 1 = 47.4 mm.
    b.add(Item::label(car.owner, 19.1, 10.6)).box(67.5 - 19.1 - 1).named(QStringLiteral("owner"));
    b.add(Item::label(QStringLiteral("Gépjármű típusa:"), 67.5, 10.6));
    b.add(Item::label(car.type, 94.7, 10.6)).box(149.8 - 94.7 - 1).named(QStringLiteral("carType"));
    b.add(Item::label(QStringLiteral("Hengerűrtartalom:"), 149.8, 10.6));
    b.add(Item::label(QStringLiteral("Üzemanyag típusa:"), 0.5, 15.3));
    b.add(Item::label(car.fuel, 31.0, 15.3)).box(67.5 - 31.0 - 1).named(QStringLiteral("fuel"));
    b.add(Item::label(QStringLiteral("Gépjármű telephelye:"), 67.5, 15.3));
    // The refuelling listing asks for small premises. Then the site prints at 8 pt, and the
    // capacity is right-aligned in a 28 mm box ending at 177.8, so it starts at 149.8.
    b.add(Item::label(car.site, 101.1, 15.3)).box(149.8 - 101.1 - 1).size(smallPremises ? 8 : 10).named(
        QStringLiteral("premises"));
    if (smallPremises)
        rightTo(b.add(Item::label(car.capacity, 0, 15.3)), 177.8, 28).named(QStringLiteral("capacity"));
    else
        b.add(Item::label(car.capacity, 149.8, 15.3)).box(-1).named(QStringLiteral("capacity"));
    b.add(Item::label(QStringLiteral("Üzemanyag norma: (liter/100km)"), 0.5, 20.1));
    b.add(Item::label(car.norm, 51.9, 20.1)).box(40).named(QStringLiteral("norm"));
    // The permit texts carry their captions; a month's listing keeps the bare captions.
    b.add(Item::label(permits ? car.registration : QStringLiteral("Forgalmi eng.:"), 0.5, 24.9))
        .box(107.0 - 0.5)
        .named(QStringLiteral("registration"));
    // The inspection text starts at 108, 1 mm after the registration box ends at 107.
    b.add(Item::label(permits ? car.inspection : QStringLiteral("Környezetvédelmi eng.:"), 108.0, 24.9))
        .box(-1)
        .named(QStringLiteral("inspection"));
}

namespace {
// The frame, the car data title band and the date and reading captions every expense listing
// begins with; `phrase` follows the plate in the register's own title.
report::Report expenseFrame(const QString &plate, const QString &phrase, const ExpenseListingOptions &options,
                            bool smallPremises, bool readingCaption = true)
{
    // The built title names the report; options.title, when given, replaces it only in the title
    // band.
    const QString title = QStringLiteral("A(z) ") + plate + phrase;
    report::Report r = report::registerListing(title);
    placeFrame(r);
    addCarTitleBand(r, plate, options.title.isEmpty() ? title : options.title, options.permits, smallPremises);
    Band &columns = r.band(BandKind::ColumnHeader);
    headerCaption(columns, QStringLiteral("Dátum"), 0.5, 0.5);
    // The vignette listing has no reading column and leaves this caption out.
    if (readingCaption)
        headerCaption(columns, QStringLiteral("Kmóra állása (km)"), 19.1, 0.5).box(36.3 - 19.1, 10).centred().wrap();
    return r;
}
} // namespace

// ---------------------------------------------------------------- refuellings

RefuellingListPrintout::RefuellingListPrintout(const QString &plate, const ExpenseListingOptions &options)
    : report::Report(expenseFrame(plate, QStringLiteral(" rendszámú gépjármű tankolásai"), options, true))
{
    const QString money = shortMoney();

    Band &columns = band(BandKind::ColumnHeader);
    columns.height = 16.9;
    headerCaption(columns, QStringLiteral("Üzemanyag"), 38.1, 0.5);
    headerCaption(columns, QStringLiteral("Mennyiség (Liter)"), 69.8, 0.5).box(87.0 - 69.8, 10).centred().wrap();
    headerCaption(columns, QStringLiteral("Egységár (") + money + u')', 91.0, 0.5).box(106.1 - 91.0, 10).centred().wrap().named(
        QStringLiteral("unitPriceHeading"));
    headerCaption(columns, QStringLiteral("Fizetendő (") + money + u')', 114.8, 0.5).box(132.0 - 114.8, 10).centred().wrap().named(
        QStringLiteral("amountHeading"));
    headerCaption(columns, QStringLiteral("Számla/Bizonylat"), 137.6, 0.5);
    // L/100km and Ft/km caption the two computed fields, right-aligned to the same 189.2 mm edge.
    rightTo(headerCaption(columns, QStringLiteral("L/100km"), 0, 5.6), 189.2);
    headerCaption(columns, QStringLiteral("Helyszín"), 0.5, 11.1);
    headerCaption(columns, QStringLiteral("Megjegyzés"), 69.8, 11.1);
    rightTo(headerCaption(columns, QStringLiteral("Ft/km"), 0, 11.1), 189.2);

    // A fixed 16.1 mm row; nothing in it wraps.
    Band &detail = ruledDetail(*this, 16.1);
    detailField(detail, QStringLiteral("datum"), 0.5, 0.5).box(18);
    rightTo(detailField(detail, QStringLiteral("kmoraallas"), 0, 0.5), 36.3, 16);
    detailField(detail, QStringLiteral("megnevezes"), 37.6, 0.5).box(66 - 37.6);
    // Litres and unit price print with the mask ####.#0 and amounts with ######.#0, each followed
    // by its unit label.
    rightTo(detailField(detail, QStringLiteral("liter"), 0, 0.5), 86.5, 16).withMask(QStringLiteral("####.#0"));
    detail.add(Item::label(QStringLiteral("L"), 87.3, 0.5)).size(7);
    rightTo(detailField(detail, QStringLiteral("egysegar"), 0, 0.5), 106.1, 16).withMask(QStringLiteral("####.#0"));
    detail.add(Item::label(money, 106.9, 0.5)).size(7);
    rightTo(detailField(detail, QStringLiteral("fizetendo"), 0, 0.5), 130.4, 20).withMask(QStringLiteral("######.#0"));
    detail.add(Item::label(money, 131.2, 0.5)).size(7);
    detailField(detail, QStringLiteral("szamlaszam"), 137.6, 0.5).box(-1);
    detailField(detail, QStringLiteral("helyszin"), 0.5, 5.6).box(68);
    detailField(detail, QStringLiteral("megjegyzes"), 69.3, 5.6).box(90);
    // The computed fields are drawn after the rows below are read.
    auto readings = std::make_shared<QList<expenses::ReadingRow>>();
    // The readings list is shared: the computed items keep it alive after the constructor returns,
    // and the table's lambda below fills that same list.
    rightTo(detail.add(Item::computed([readings](const PrintContext &c) -> QVariant {
        // Consumption on printed row i uses rows i−1 and i, the interval ending there; the first
        // row and any index past the list print nothing.
        if (c.row() < 1 || c.row() >= readings->size())
            return {};
        const auto v = expenses::intervalConsumption(readings->at(c.row() - 1), readings->at(c.row()));
        return v ? QVariant(figure(*v)) : QVariant();
    }, 0, 5.6)), 189.2).size(7).named(QStringLiteral("consumption"));
    rightTo(detail.add(Item::computed([money, readings](const PrintContext &c) -> QVariant {
        // Cost per km on row i uses rows i and i+1, so the last row prints nothing; a value prints
        // as the figure, then the money sign, then "/Km".
        if (c.row() < 0 || c.row() + 1 >= readings->size())
            return {};
        const auto v = expenses::costPerKm(readings->at(c.row()), readings->at(c.row() + 1));
        return v ? QVariant(figure(*v) + money + QStringLiteral("/Km")) : QVariant();
    }, 0, 10.8)), 189.2).size(7).named(QStringLiteral("costPerKm"));

    const auto refuellings = readForListing(QStringLiteral("tankolas"), plate, options.period,
                                            &expenses::readRefuellings, &loadError);
    // Column names and each row's values are matched by position, so the two lists must keep the
    // same order.
    data = listingTable(refuellings,
                        {QStringLiteral("megnevezes"), QStringLiteral("helyszin"), QStringLiteral("megjegyzes"),
                         QStringLiteral("datum"), QStringLiteral("kmoraallas"), QStringLiteral("liter"),
                         QStringLiteral("egysegar"), QStringLiteral("fizetendo"), QStringLiteral("szamlaszam")},
                        [&readings](const expenses::Refuelling &r) {
                            // Readings are appended in the order of the data rows, so
                            // readings->at(c.row()) is the printed row's reading.
                            readings->append(readingRow(r));
                            return QVariantList{r.fuel, r.place, r.remark, orNull(r.date), orNull(r.km),
                                                orNull(r.litres), orNull(r.unitPrice), orNull(r.amount), r.receipt};
                        });
    // Computed after the table, from every row read; a failed read leaves the list empty and the
    // figures unusable.
    const expenses::ConsumptionFigures f = expenses::consumptionFigures(*readings);
    // Unusable figures print as a plain 0 rather than as formatted zeros.
    const auto shown = [&f](double v) { return f.usable ? figure(v) : QStringLiteral("0"); };

    Band &summary = band(BandKind::Summary);
    // The summary is 73 mm: totals at 0.5, the signature from 14, the note at 28 and the figures
    // down to 66.1.
    summary.height = 73.0;
    // The totals of the liter and fizetendo columns end at the same right edges as their detail
    // fields, 86.5 and 130.4.
    rightTo(summary.add(Item::sum(QStringLiteral("liter"), 0, 0.5)), 86.5).withMask(QStringLiteral("##0.#0")).size(7)
        .named(QStringLiteral("litreTotal"));
    summary.add(Item::label(QStringLiteral("L"), 87.3, 0.5)).size(7);
    rightTo(summary.add(Item::sum(QStringLiteral("fizetendo"), 0, 0.5)), 130.4).withMask(QStringLiteral("##0.#0"))
        .size(7).named(QStringLiteral("amountTotal"));
    summary.add(Item::label(money, 131.2, 0.5)).size(7);
    addSignature(summary, 14.0, 18.8, 19.6, 18.5);
    const QString perLitre = QStringLiteral("liter / 100km");
    // Six figures on six rows, spaced 6.3 or 6.4 mm apart.
    addFigures(summary, 28.0, {34.4, 40.7, 47.1, 53.4, 59.8, 66.1},
               {{QStringLiteral("Két tankolás közötti minimális fogyasztás:"), shown(f.least), perLitre},
                {QStringLiteral("Két tankolás közötti maximális fogyasztás:"), shown(f.greatest), perLitre},
                {QStringLiteral("Az összes tankolás átlagfogyasztása:"), shown(f.average), perLitre},
                {QStringLiteral("Megtett távolság:"), shown(double(f.distance)), QStringLiteral("km")},
                {QStringLiteral("Km-enkénti átlagfogyasztás:"), shown(f.perKm), QStringLiteral("liter / km")},
                {QStringLiteral("Km-enkénti üzemanyagköltség:"), shown(f.costPerKm), money + QStringLiteral(" / km")}});
}

// ---------------------------------------------------------------- services

ServiceListPrintout::ServiceListPrintout(const QString &plate, const ExpenseListingOptions &options)
    : report::Report(expenseFrame(plate, QStringLiteral(" rendszámú gépjármű szervizelései"), options, false))
{
    const QString money = shortMoney();

    Band &columns = band(BandKind::ColumnHeader);
    columns.height = 12.4;
    headerCaption(columns, QStringLiteral("Elvégzett munka"), 38.1, 0.5);
    headerCaption(columns, QStringLiteral("Szervíz neve"), 38.1, 6.9);
    headerCaption(columns, QStringLiteral("Szervíz címe"), 83.1, 6.9);
    headerCaption(columns, QStringLiteral("Számla/Bizonylat"), 121.7, 6.9);
    headerCaption(columns, QStringLiteral("Költség (") + money + u')', 169.3, 6.9).box(189.1 - 169.3).centred().named(
        QStringLiteral("costHeading"));

    // A stretching row: the work text wraps within 151.1 mm and the row grows with it.
    Band &detail = ruledDetail(*this, 14.8, true);
    detailField(detail, QStringLiteral("datum"), 0.5, 0.5).box(18);
    rightTo(detailField(detail, QStringLiteral("kmoraallas"), 0, 0.5), 36.3, 16);
    detailField(detail, QStringLiteral("munka"), 37.6, 0.5).box(151.1, 0).wrap();
    detailField(detail, QStringLiteral("szerviznev"), 37.6, 9.5).box(83.1 - 37.6 - 1);
    detailField(detail, QStringLiteral("szervizcim"), 83.1, 9.5).box(121.7 - 83.1 - 1);
    detailField(detail, QStringLiteral("szamlaszam"), 121.7, 9.5).box(150 - 121.7);
    rightTo(detailField(detail, QStringLiteral("fizetendo"), 0, 9.5), 183.3).withMask(QStringLiteral("######.#0"));
    detail.add(Item::label(money, 184.2, 9.5)).size(7);

    // A local list is enough here, because the figures are computed before the constructor
    // returns; the refuelling listing's computed items need a shared list instead.
    QList<expenses::ServiceRow> rows;
    // Services pass the same fit check, against the szerviz table, before they are read.
    const auto services = readForListing(QStringLiteral("szerviz"), plate, options.period, &expenses::readServices,
                                         &loadError);
    data = listingTable(services,
                        {QStringLiteral("datum"), QStringLiteral("kmoraallas"), QStringLiteral("munka"),
                         QStringLiteral("szerviznev"), QStringLiteral("szervizcim"), QStringLiteral("fizetendo"),
                         QStringLiteral("szamlaszam")},
                        [&rows](const expenses::Service &s) {
                            // A missing km or cost counts as 0 in the figures.
                            rows.append({s.km.value_or(0), s.cost.value_or(0)});
                            return QVariantList{orNull(s.date), orNull(s.km), s.work, s.workshop, s.address,
                                                orNull(s.cost), s.receipt};
                        });
    const expenses::ServiceFigures f = expenses::serviceFigures(rows);
    const auto shown = [&f](double v) { return f.usable ? figure(v) : QStringLiteral("0"); };

    Band &summary = band(BandKind::Summary);
    // The summary is 80.4 mm: the total at 0.5, the signature from 16.1 and the figures from 30.2
    // down to 61.9.
    summary.height = 80.4;
    rightTo(summary.add(Item::sum(QStringLiteral("fizetendo"), 0, 0.5)), 183.3).withMask(QStringLiteral("##0.#0"))
        .size(7).named(QStringLiteral("costTotal"));
    summary.add(Item::label(money, 184.2, 0.5)).size(7);
    addSignature(summary, 16.1, 20.9, 21.7, 20.6);
    // The distance prints as a whole number. Cost per km prints 0 when there are fewer than two
    // services or the readings did not grow.
    addFigures(summary, 30.2, {36.5, 42.9, 49.2, 55.6, 61.9},
               {{QStringLiteral("Minimális szervízköltség:"), shown(f.least), money},
                {QStringLiteral("Maximális szervízköltség:"), shown(f.greatest), money},
                {QStringLiteral("Átlagos szervízköltség:"), shown(f.average), money},
                {QStringLiteral("Megtett távolság:"), f.usable ? QString::number(f.distance) : QStringLiteral("0"),
                 QStringLiteral("km")},
                {QStringLiteral("Km-enkénti szervízköltség:"),
                 f.usable && f.costPerKm ? figure(*f.costPerKm) : QStringLiteral("0"), money + QStringLiteral(" / km")}});
}

// ---------------------------------------------------------------- vignettes

VignetteListPrintout::VignetteListPrintout(const QString &plate, const ExpenseListingOptions &options)
    : report::Report(expenseFrame(plate, QStringLiteral(" rendszámú gépjármű autópálya matrica vásárlásai"), options,
                                  false, false))
{
    const QString money = shortMoney();

    Band &columns = band(BandKind::ColumnHeader);
    columns.height = 11.1;
    headerCaption(columns, QStringLiteral("Típus"), 19.1, 0.5);
    headerCaption(columns, QStringLiteral("Vásárlás helye"), 38.1, 0.5);
    headerCaption(columns, QStringLiteral("Fizetési mód"), 93.7, 0.5);
    headerCaption(columns, QStringLiteral("Számla/Bizonylat"), 138.6, 0.5);
    // The validity captions sit under Vásárlás helye and Fizetési mód, matching start_date and
    // end_date in the detail's second row.
    headerCaption(columns, QStringLiteral("Érvényesség -tól"), 38.1, 5.8).box(63.8 - 38.1).centred();
    headerCaption(columns, QStringLiteral("Érvényesség -ig"), 93.7, 5.8);
    headerCaption(columns, QStringLiteral("Költség (") + money + u')', 169.3, 5.8).box(189.1 - 169.3).centred().named(
        QStringLiteral("costHeading"));

    Band &detail = ruledDetail(*this, 14.8, true);
    detailField(detail, QStringLiteral("datum"), 0.5, 0.5).box(18);
    detailField(detail, QStringLiteral("tipus"), 19.1, 0.5).box(37.6 - 19.1 - 0.5);
    // The place wraps within 52.9 mm, and the stretching band grows with it.
    detailField(detail, QStringLiteral("helyszin"), 37.6, 0.5).box(52.9, 8.5).wrap();
    detailField(detail, QStringLiteral("fizetesmod"), 93.7, 1.1).box(138.6 - 93.7 - 1);
    detailField(detail, QStringLiteral("szamla"), 138.6, 1.1).box(-1);
    detailField(detail, QStringLiteral("start_date"), 37.6, 9.5).box(50);
    detailField(detail, QStringLiteral("end_date"), 93.7, 9.5).box(40);
    rightTo(detailField(detail, QStringLiteral("osszeg"), 0, 9.5), 183.3).withMask(QStringLiteral("######.#0"));
    detail.add(Item::label(money, 184.2, 9.5)).size(7);

    // No figures are derived for vignettes, so the cells lambda keeps no side list.
    data = listingTable(readForListing(QStringLiteral("matrica"), plate, options.period, &expenses::readVignettes,
                                       &loadError),
                        {QStringLiteral("datum"), QStringLiteral("tipus"), QStringLiteral("helyszin"),
                         QStringLiteral("szamla"), QStringLiteral("osszeg"), QStringLiteral("fizetesmod"),
                         QStringLiteral("start_date"), QStringLiteral("end_date")},
                        [](const expenses::Vignette &v) {
                            // Values follow the column names' order: the purchase date prints as
                            // datum, and the validity dates as start_date and end_date.
                            return QVariantList{orNull(v.bought), v.type, v.place, v.receipt, orNull(v.amount),
                                                v.payment, orNull(v.from), orNull(v.to)};
                        });

    Band &summary = band(BandKind::Summary);
    // A short summary of 21.2 mm: the cost total at 0.8 and the signature from 7.7, with no
    // informative figures.
    summary.height = 21.2;
    rightTo(summary.add(Item::sum(QStringLiteral("osszeg"), 0, 0.8)), 183.3).withMask(QStringLiteral("##0.#0")).size(7)
        .named(QStringLiteral("costTotal"));
    summary.add(Item::label(money, 184.2, 0.8)).size(7);
    addSignature(summary, 7.7, 12.4, 13.2, 12.2);
}

std::unique_ptr<report::Report> makeExpenseListing(ExpenseListing kind, const QString &plate,
                                                   const ExpenseListingOptions &options, QString *error)
{
    QString reason;
    std::unique_ptr<report::Report> out;
    // A value outside the three kinds leaves out null and the reason empty.
    switch (kind) {
    case ExpenseListing::Refuellings: {
        auto r = std::make_unique<RefuellingListPrintout>(plate, options);
        // The reason is copied before the pointer is moved into out.
        reason = r->loadError;
        out = std::move(r);
        break;
    }
    case ExpenseListing::Services: {
        auto r = std::make_unique<ServiceListPrintout>(plate, options);
        reason = r->loadError;
        out = std::move(r);
        break;
    }
    case ExpenseListing::Vignettes: {
        auto r = std::make_unique<VignetteListPrintout>(plate, options);
        reason = r->loadError;
        out = std::move(r);
        break;
    }
    }
    // The error is written even when empty, and the report is returned even after a failed read,
    // in which case it has no data columns.
    if (error)
        *error = reason;
    return out;
}

} // namespace zirp
