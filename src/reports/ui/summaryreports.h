#pragma once
#include "data/carheading.h"
#include "base/engine/report.h"
#include "reports/readinglines.h"
#include "reports/summaries.h"
#include "reports/triplog.h"

class QWidget;

namespace zirp::reports {

// A yearly summary: one landscape page with the car heading, the twelve months and the year.
// The trip summary adds the odometer lines and the amount in words; the refuelling, service
// and vignette summaries have one or two columns.
class YearSummaryReport : public report::Report {
public:
    YearSummaryReport(SummaryKind kind, const QString &plate, int year, const CarHeading &car,
                      const report::DataTable &figures, const TripLogOptions &options,
                      const PeriodReadings &readings = {});
};

// Read the figures and preview; a failing statement shows the database's reason and opens
// no preview. Each returns whether the preview opened.
bool printTripSummary(QWidget *parent, const ReportSelection &selection);
bool printRefuellingSummary(QWidget *parent, const ReportSelection &selection);
bool printServiceSummary(QWidget *parent, const ReportSelection &selection);
bool printVignetteSummary(QWidget *parent, const ReportSelection &selection);

} // namespace zirp::reports
