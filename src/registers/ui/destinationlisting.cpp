/*
 * Builds the printed destination list of one car as a report. The constructor lays out three
 * bands: a title band with the car's details, a column header band, and a detail band bound to the
 * row fields by name. It then reads the car's rows into the report's data. When comments are not
 * printed, the comment line is hidden in both the header and the detail band, and those bands get
 * shorter heights. A failed read leaves data as it was and puts the reason in loadError, which the
 * caller checks before previewing.
 */
#include "registers/ui/destinationlisting.h"

#include "data/carheading.h"
#include "registers/partners.h"

namespace zirp {

namespace {

using report::Band;
using report::BandKind;
using report::Item;
using report::PrintContext;

// Column positions in mm from the left margin (190 mm printable on A4 portrait).
constexpr double kId = 0, kName = 19, kTown = 70, kAddress = 110, kPrior = 158, kDistance = 171, kDistanceWidth = 19;

} // namespace

DestinationListPrintout::DestinationListPrintout(const QString &plate, bool printComments)
    : report::Report(report::registerListing(QStringLiteral("A(z) ") + plate
                                             + QStringLiteral(" rendszámú gépjármű partnertörzse")))
{
    // Title: the car block under the caption, label and value pairs in two columns.
    const CarHeading car = carHeading(plate);
    Band &title = band(BandKind::Title);
    const QList<QPair<QString, QString>> pairs = {
        {QStringLiteral("Tulajdonos:"), car.owner},
        {QStringLiteral("Gépjármű típusa:"), car.type},
        {QStringLiteral("Hengerűrtartalom:"), car.capacity},
        {QStringLiteral("Üzemanyag típusa:"), car.fuel},
        {QStringLiteral("Gépjármű telephelye:"), car.site},
        {QStringLiteral("Üzemanyag norma: (liter/100km)"), car.norm},
    };
    // The pairs alternate between left and right, and y advances only after a right pair. The six
    // pairs therefore fill three rows at y = 12, 17 and 22. The registration line lands at y = 27,
    // and the title height comes to 33.5 mm.
    double y = 12;
    for (int i = 0; i < pairs.size(); ++i) {
        // Left pairs: label 38 mm; right pairs: room for "Üzemanyag norma: (liter/100km)".
        const bool right = i % 2;
        const double x = right ? 95 : 0;
        const double valueX = right ? 153 : 38;
        // Each label's box ends 1 mm before its value starts: 38 - 0 - 1 = 37 mm on the left and
        // 153 - 95 - 1 = 57 mm on the right.
        title.add(Item::label(pairs[i].first, x, y)).box(valueX - x - 1).size(10);
        // Left values are boxed up to 94 mm, just short of the right column at 95 mm, so 94 - 38 =
        // 56 mm wide.
        title.add(Item::label(pairs[i].second, valueX, y)).box(right ? -1 : 94 - valueX).size(10);
        if (right)
            y += 5;
    }
    title.add(Item::label(car.registration, 0, y)).box(94).size(10);
    title.add(Item::label(car.inspection, 95, y)).box(-1).size(10);
    title.height = y + 6.5;

    // Column header: the comment caption on a second line, cut off when comments are not printed.
    Band &columns = band(BandKind::ColumnHeader);
    const QList<QPair<QString, double>> captions = {
        {QStringLiteral("Azonosító"), kId},      {QStringLiteral("Partner neve"), kName},
        {QStringLiteral("Város"), kTown},        {QStringLiteral("Partner címe"), kAddress},
        {QStringLiteral("Prioritás"), kPrior},
    };
    for (const auto &c : captions)
        columns.add(Item::label(c.first, c.second, 1)).size(10);
    columns.add(Item::label(QStringLiteral("Távolság"), kDistance, 1)).box(kDistanceWidth).alignRight().size(10);
    // The comment caption sits on a second line at 5.5 mm, under "Partner neve", because the
    // comment is printed in the name column.
    Item &commentCaption = columns.add(Item::label(QStringLiteral("Megjegyzés"), kName, 5.5)).size(10);
    commentCaption.named(QStringLiteral("commentCaption"));
    if (!printComments)
        commentCaption.hidden();
    // 10.5 mm leaves room for the second caption line; 6 mm covers only the first.
    columns.height = printComments ? 10.5 : 6;

    Band &detail = band(BandKind::Detail);
    // Every detail box ends 1 mm short of the next column's start. For example, the id box is 19 -
    // 0 - 1 = 18 mm wide.
    detail.add(Item::field(QStringLiteral("id"), kId, 0.8)).box(kName - kId - 1).size(7);
    detail.add(Item::field(QStringLiteral("nev"), kName, 0.8)).box(kTown - kName - 1).size(7);
    // The town cell puts the country code in parentheses before the town name, e.g. "(HUN) "
    // followed by the name.
    detail.add(Item::computed([](const PrintContext &c) {
        return QVariant(u'(' + c.value(QStringLiteral("orszagkod")).toString() + QStringLiteral(") ")
                        + c.value(QStringLiteral("varosnev")).toString());
    }, kTown, 0.8)).box(kAddress - kTown - 1).size(7);
    detail.add(Item::field(QStringLiteral("cim"), kAddress, 0.8)).box(kPrior - kAddress - 1).size(7);
    detail.add(Item::field(QStringLiteral("prior"), kPrior, 0.8)).box(kDistance - kPrior - 1).size(7);
    // The distance is printed as a whole number with " Km". A value that toInt cannot read prints
    // as "0 Km".
    detail.add(Item::computed([](const PrintContext &c) {
        return QVariant(QString::number(c.value(QStringLiteral("tav")).toInt()) + QStringLiteral(" Km"));
    }, kDistance, 0.8)).box(kDistanceWidth).alignRight().size(7);
    // The comment goes on a second line at 4 mm in the name column and runs to the right edge.
    Item &comment = detail.add(Item::field(QStringLiteral("comment"), kName, 4)).box(-1).size(7);
    comment.named(QStringLiteral("comment"));
    if (!printComments)
        comment.hidden();
    detail.height = printComments ? 7.5 : 4.2;

    // The rows replace data only when the listing succeeds; otherwise listing has filled
    // loadError.
    if (auto rows = partners::listing(plate, &loadError))
        data = std::move(*rows);
}

} // namespace zirp
