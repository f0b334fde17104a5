#pragma once
#include "data/carheading.h"
#include "reports/readinglines.h"
#include "base/engine/report.h"

#include <functional>
#include <memory>

class QWidget;

namespace zirp::reports {

// Pieces the report layouts of the selection window share. Positions are millimetres from
// the left margin and from the band's top.

// The page header band with the program's header text at the left, 10 pt.
report::Band &addPageHeader(report::Report &r, double height);
// The page footer: the page number at the left (when asked) and the information line from
// `infoX` to the right margin, at its left or right end.
report::Band &addPageFooter(report::Report &r, double height, bool pageNumber, double infoX, bool alignRight = false);

// Where a layout puts the car heading: caption and value positions of each datum, on four lines.
struct CarHeadingPlaces {
    double line1 = 10.6, line2 = 15.3, permits = 27.0;
    double ownerCaption = 2.1, owner = 20.6;
    double typeCaption = 67.6, type = 95.2;
    double capacityCaption = 149.9, capacity = 178.7;
    bool capacityBelow = false;      // the capacity under its caption instead of beside it
    double normCaption = 206.4, normCaptionWidth = 31.5, norm = 237.5;
    bool normCaptionBoxed = true;    // "Üzemanyag norma: (liter/100km)" centred in its box
    QString normCaptionText = QStringLiteral("Üzemanyag norma: (liter/100km)");
    double normLine = -1;            // the norm's own line; -1: on line 1
    double fuelCaption = 1.8, fuel = 32.9;
    double siteCaption = 67.6, site = 102.3;
    double registration = 1.8, inspection = 109.9;
    double rightEdge = 277;          // printable width, where the last value ends
};
// Writes the car heading into a title band, 10 pt; values are cut at the next caption.
void addCarHeading(report::Band &title, const CarHeading &car, const CarHeadingPlaces &at);

// The title line: centred over the printable width, 16 pt underlined.
void addTitleText(report::Band &title, const QString &text);

// "Kezdő kmóra állás" and "Záró kmóra állás": the readings of the period's first and last day,
// the same the summary prints; a dotted line to be filled in by hand where none was recorded.
void addOdometerLines(report::Band &title, double y, double openingX, double closingX, const PeriodReadings &readings);

// "Dátum:" with a dotted line beside it, and a dotted line with "aláírás" centred beneath it.
void addDateAndSignature(report::Band &band, double dateX, double dotsX, double y, double signatureX,
                         double signatureWidth);

// The message shown when a report's data cannot be read (the database's reason follows).
QString reportDataErrorText(const QString &reason);

// Builds a report under the hourglass and previews it. When `build` reports a failing
// statement, the database's reason is shown and no preview opens: a half-read report would
// look complete with wrong figures. Returns whether the preview opened.
bool previewReport(QWidget *parent, const std::function<std::unique_ptr<report::Report>(QString *error)> &build);

} // namespace zirp::reports
