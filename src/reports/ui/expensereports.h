#pragma once
#include "data/carheading.h"
#include "reports/allexpenses.h"
#include "base/engine/report.h"
#include "reports/triplog.h"

class QWidget;

namespace zirp::reports {

// A month of every expense of a car on one portrait page: trips, refuellings, vignettes,
// services and their total, also in words.
class MonthExpensesPrintout : public report::Report {
public:
    MonthExpensesPrintout(const ReportSelection &selection, const CarHeading &car, const report::DataTable &figures,
                   const TripLogOptions &options);
};

// A year of every expense by month, with the months' totals and the year's total in words.
class YearExpensesPrintout : public report::Report {
public:
    YearExpensesPrintout(const ReportSelection &selection, const CarHeading &car, const report::DataTable &figures,
                        const TripLogOptions &options);
};

// Read the sums and preview; a failing statement shows the database's reason and opens no
// preview. Each returns whether the preview opened.
bool printMonthExpenses(QWidget *parent, const ReportSelection &selection);
bool printYearExpenses(QWidget *parent, const ReportSelection &selection);

} // namespace zirp::reports
