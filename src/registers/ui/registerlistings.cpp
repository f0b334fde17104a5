/*
 * Builds two printed register listings on the report engine: the fuel price list and the car list.
 * Each constructor lays out a column header band and a detail band whose fields name the columns
 * of the rows, then loads those rows straight away. When loading fails, data is left as
 * constructed and the reason stays in loadError, which the caller checks before previewing.
 */
#include "registers/ui/registerlistings.h"

#include "registers/listings.h"

namespace zirp {

using report::BandKind;
using report::Item;

FuelPriceListPrintout::FuelPriceListPrintout(const QString &priceHeading)
    : report::Report(report::registerListing(QStringLiteral("A könyvelés során felhasznált üzemanyagárak")))
{
    // The header labels and the detail fields share the x positions 2, 45, 88 and 150, so each
    // heading sits over its column; the name is boxed 55 wide and centred in both bands.
    report::Band &columns = band(BandKind::ColumnHeader);
    columns.add(Item::label(QStringLiteral("Érvényesség kezdete"), 2, 1));
    columns.add(Item::label(QStringLiteral("Érvényesség vége"), 45, 1));
    columns.add(Item::label(QStringLiteral("Megnevezés"), 88, 1)).box(55).centred();
    columns.add(Item::label(priceHeading, 150, 1)).named(QStringLiteral("priceHeading"));

    report::Band &detail = band(BandKind::Detail);
    detail.add(Item::field(QStringLiteral("kdatum"), 2, 0.7));
    detail.add(Item::field(QStringLiteral("vdatum"), 45, 0.7));
    detail.add(Item::field(QStringLiteral("megnevezes"), 88, 0.7)).box(55).centred();
    detail.add(Item::field(QStringLiteral("ar"), 150, 0.7)).box(30);

    // Rows are moved in only when the read succeeds; otherwise loadError holds the reason.
    if (auto rows = listings::fuelPrices(&loadError))
        data = std::move(*rows);
}

CarListPrintout::CarListPrintout()
    : report::Report(report::registerListing(QStringLiteral("A nyilvántartott gépjárművek adatai"),
                                             QPageLayout::Landscape, 15))
{
    // Columns of both lines share these left edges (mm from the left margin).
    const double plate = 0, type = 24, ccm = 76, fuel = 92, norm = 132, owner = 150, town = 200, address = 226;

    report::Band &columns = band(BandKind::ColumnHeader);
    // 11 high, to hold two label lines at y 0.8 and y 5.6.
    columns.height = 11;
    for (const auto &[text, x] : {std::pair{"Rendszám", plate}, {"Gépjármű típusa", type}, {"CCM", ccm},
                                  {"Felhasznált üzemanyag", fuel}, {"Norma", norm}, {"Tulajdonos", owner},
                                  {"Lakcím", town}})
        columns.add(Item::label(QString::fromUtf8(text), x, 0.8));
    // The second header line heads the fields of the detail's second line, at the plate and fuel
    // edges.
    columns.add(Item::label(QStringLiteral("Forgalmi engedély"), plate, 5.6));
    columns.add(Item::label(QStringLiteral("Környezetvédelmi engedély"), fuel, 5.6));

    report::Band &detail = band(BandKind::Detail);
    // Each car takes 8 units of height: its first line at y 0.6 and its second at 4.2, all in size
    // 7.
    detail.height = 8;
    const auto field = [&detail](const char *column, double x, double y, double width) {
        detail.add(Item::field(QString::fromLatin1(column), x, y)).box(width).size(7);
    };
    field("rsz", plate, 0.6, 23);
    field("tipus", type, 0.6, 51);
    field("ccm", ccm, 0.6, 15);
    field("tip", fuel, 0.6, 39);
    field("norma", norm, 0.6, 17);
    field("embernev", owner, 0.6, 49);
    field("megnevezes", town, 0.6, 25);
    field("embercim", address, 0.6, 41);
    field("forgalmi", plate, 4.2, 23);
    field("forgalmierv", type, 4.2, 25);
    field("zoldk", fuel, 4.2, 23);
    // Starts at 92 + 24 = 116, just right of the 23-wide field before it at 92.
    field("zoldkerv", fuel + 24, 4.2, 25);
    field("orszagkod", town, 4.2, 8);
    // Starts at 200 + 9 = 209, after the 8-wide field at 200.
    field("megye", town + 9, 4.2, 58);

    if (auto rows = listings::cars(&loadError))
        data = std::move(*rows);
}

} // namespace zirp
