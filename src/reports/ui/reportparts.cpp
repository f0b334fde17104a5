/*
 * Shared building blocks for the report layouts. These are header and footer bands whose texts are
 * computed when they print, a centred title, the car heading, the odometer lines and the date and
 * signature lines. The car heading measures each caption in the report's font and moves the value
 * right when the caption prints wider than its place. previewReport builds a layout under the busy
 * cursor, then either previews it or shows the database's reason and returns false.
 */
#include "reports/ui/reportparts.h"

#include "base/appstate.h"
#include "base/regional.h"
#include "base/ui/busy.h"
#include "base/ui/prompt.h"

#include <QFont>
#include <QFontMetricsF>
#include <algorithm>

namespace zirp::reports {

using report::Band;
using report::BandKind;
using report::Item;
using report::PrintContext;

Band &addPageHeader(report::Report &r, double height)
{
    Band &b = r.addBand(BandKind::PageHeader, height);
    // Read when the band prints, as the register listings do.
    b.add(Item::computed([](const PrintContext &) { return printHeaderText(); }, 0, 1))
        .named(QStringLiteral("header"));
    return b;
}

Band &addPageFooter(report::Report &r, double height, bool pageNumber, double infoX, bool alignRight)
{
    Band &b = r.addBand(BandKind::PageFooter, height);
    if (pageNumber)
        b.add(Item::pageNumber(0, 1.5)).named(QStringLiteral("pageNumber"));
    // A box width of -1 runs to the right margin, so alignRight puts the line against the margin.
    Item &info = b.add(Item::computed([](const PrintContext &) { return printFooterText(); }, infoX, 1.5))
                     .box(-1)
                     .named(QStringLiteral("footer"));
    if (alignRight)
        info.alignRight();
    return b;
}

QString reportDataErrorText(const QString &reason)
{
    return QStringLiteral("A jelentés adatait nem sikerült beolvasni az adatbázisból, ezért a jelentés nem "
                          "készült el. Ellenőrizze az adatbázist, majd próbálja újra. ")
           + reason;
}

bool previewReport(QWidget *parent, const std::function<std::unique_ptr<report::Report>(QString *error)> &build)
{
    QString error;
    std::unique_ptr<report::Report> layout;
    {
        // The cursor's scope closes before the error message or the preview opens, so neither is
        // shown under the hourglass.
        BusyCursor busy;
        layout = build(&error);
    }
    // A null layout counts as a failure even with no error text; the message then carries no
    // reason after its fixed text.
    if (!layout || !error.isEmpty()) {
        prompt::error(parent, reportDataErrorText(error));
        return false;
    }
    layout->preview(parent);
    return true;
}

void addTitleText(Band &title, const QString &text)
{
    title.add(Item::label(text, 0, 0.8)).box(-1).centred().size(16).underline().named(QStringLiteral("title"));
}

namespace {
// Printed width of a text in the report's font, in mm (measured large, so no screen hinting).
double printedWidthMm(const QString &text, const report::Font &f)
{
    // Measuring at 100 px and scaling by pointSize/100 gives points; e.g. 500 px at 10 pt is 50
    // pt, × 25.4 / 72 ≈ 17.6 mm.
    QFont font(f.family);
    font.setPixelSize(100);
    font.setBold(f.bold);
    const double points = QFontMetricsF(font).horizontalAdvance(text) * f.pointSize / 100.0;
    return points * 25.4 / 72.0;
}
} // namespace

void addCarHeading(Band &title, const CarHeading &car, const CarHeadingPlaces &at)
{
    // A value starts where its caption ends when the caption is longer than its place: a
    // caption is never cut, and the two never print as one word ("típusa:Opel").
    auto pair = [&](const QString &caption, double captionX, const QString &value, double valueX, double y,
                    double nextX, const QString &name) {
        Item &c = title.add(Item::label(caption, captionX, y));
        // E.g. a caption at 67.5 measured 30 mm wide gives start = max(94.7, 98.5) = 98.5, so the
        // value moves right; the caption box ends 0.3 mm before the value and is never narrower
        // than 1 mm.
        const double start = std::max(valueX, captionX + printedWidthMm(caption, c.font) + 1.0);
        c.box(std::max(1.0, start - captionX - 0.3));
        // The value's box ends 0.5 mm before the next caption (nextX), so a long value is cut
        // there instead of overprinting it.
        title.add(Item::label(value, start, y)).box(std::max(1.0, nextX - start - 0.5)).named(name);
    };
    pair(QStringLiteral("Tulajdonos:"), at.ownerCaption, car.owner, at.owner, at.line1, at.typeCaption,
         QStringLiteral("owner"));
    pair(QStringLiteral("Gépjármű típusa:"), at.typeCaption, car.type, at.type, at.line1, at.capacityCaption,
         QStringLiteral("type"));
    if (at.capacityBelow) {
        title.add(Item::label(QStringLiteral("Hengerűrtartalom:"), at.capacityCaption, at.line1));
        title.add(Item::label(car.capacity, at.capacityCaption, at.line2))
            .box(at.rightEdge - at.capacityCaption)
            .named(QStringLiteral("capacity"));
    } else {
        pair(QStringLiteral("Hengerűrtartalom:"), at.capacityCaption, car.capacity, at.capacity, at.line1,
             at.normCaption, QStringLiteral("capacity"));
    }
    const double normY = at.normLine < 0 ? at.line1 : at.normLine;
    double normX = at.norm;
    if (at.normCaptionBoxed) {
        Item &c = title.add(Item::label(at.normCaptionText, at.normCaption, normY));
        c.box(at.normCaptionWidth, 9).centred().wrap();
        // The caption's first line ends near its box's edge: the norm keeps a space's distance.
        const QString firstLine = at.normCaptionText.section(u'(', 0, 0).trimmed();
        // A centred first line ends at its box's left edge plus (box width + text width) / 2; the
        // norm starts 1.5 mm after that, or at at.norm if that is further right.
        normX = std::max(at.norm, at.normCaption + (at.normCaptionWidth + printedWidthMm(firstLine, c.font)) / 2 + 1.5);
    } else {
        Item &c = title.add(Item::label(at.normCaptionText, at.normCaption, normY));
        normX = std::max(at.norm, at.normCaption + printedWidthMm(at.normCaptionText, c.font) + 1.0);
        c.box(std::max(1.0, normX - at.normCaption - 0.3));
    }
    title.add(Item::label(car.norm, normX, normY)).box(std::max(1.0, at.rightEdge - normX)).named(QStringLiteral("norm"));

    pair(QStringLiteral("Üzemanyag típusa:"), at.fuelCaption, car.fuel, at.fuel, at.line2, at.siteCaption,
         QStringLiteral("fuel"));
    // The site value ends where the next item on the right begins: the capacity caption when the
    // capacity sits below it, otherwise the norm caption.
    const double siteEnd = at.capacityBelow ? at.capacityCaption : at.normCaption;
    pair(QStringLiteral("Gépjármű telephelye:"), at.siteCaption, car.site, at.site, at.line2, siteEnd,
         QStringLiteral("site"));

    // Registration and inspection share the permits line; the registration box ends 0.5 mm before
    // the inspection's x.
    title.add(Item::label(car.registration, at.registration, at.permits))
        .box(std::max(1.0, at.inspection - at.registration - 0.5))
        .named(QStringLiteral("registration"));
    title.add(Item::label(car.inspection, at.inspection, at.permits))
        .box(std::max(1.0, at.rightEdge - at.inspection))
        .named(QStringLiteral("inspection"));
}

void addOdometerLines(Band &title, double y, double openingX, double closingX, const PeriodReadings &readings)
{
    auto figure = [](const std::optional<OdometerReading> &r) {
        // A missing reading prints 26 dots to be filled in by hand, e.g. "12 345 km" or "........
        // km".
        return (r ? regional::formatInt(r->km) : QString(26, u'.')) + QStringLiteral(" km");
    };
    title.add(Item::label(QStringLiteral("Kezdő kmóra állás: ") + figure(readings.start), openingX, y))
        .named(QStringLiteral("openingReading"));
    title.add(Item::label(QStringLiteral("Záró kmóra állás: ") + figure(readings.end), closingX, y))
        .named(QStringLiteral("closingReading"));
}

void addDateAndSignature(Band &band, double dateX, double dotsX, double y, double signatureX, double signatureWidth)
{
    band.add(Item::label(QStringLiteral("Dátum:"), dateX, y));
    // 67 dots after "Dátum:" for a handwritten date.
    band.add(Item::label(QString(67, u'.'), dotsX, y));
    band.add(Item::label(QString(80, u'.'), signatureX, y)).box(signatureWidth).centred();
    band.add(Item::label(QStringLiteral("aláírás"), signatureX, y + 4.6)).box(signatureWidth).centred();
}

} // namespace zirp::reports
