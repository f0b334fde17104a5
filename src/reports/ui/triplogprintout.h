#pragma once
#include "data/carheading.h"
#include "base/engine/report.h"
#include "reports/readinglines.h"
#include "reports/triplog.h"

class QWidget;

namespace zirp::reports {

// The trip log: A4 landscape, the car heading under the title, the column header on every
// page, a row per trip (with its comment on a second line when comments print), the totals
// with the amount in words, and room for the date and the signature.
class TripLogPrintout : public report::Report {
public:
    // Under the totals the odometer at the period's ends (`readings`, "nincs rögzítve" where none).
    TripLogPrintout(const ReportSelection &selection, const CarHeading &car, const report::DataTable &rows,
                     const TripLogOptions &options, const PeriodReadings &readings = {});
};

// Reads the selected car's trips and previews its log. A failing statement shows the
// database's reason and opens no preview; returns whether the preview opened.
bool printTripLog(QWidget *parent, const ReportSelection &selection);

} // namespace zirp::reports
