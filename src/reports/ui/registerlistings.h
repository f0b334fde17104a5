#pragma once
#include "reports/selection.h"

class QWidget;

namespace zirp::reports {

// The expense registers' own listings for the chosen year or month, titled for the period and,
// for a whole year, with the permit numbers. A failing statement shows the database's reason
// and opens no preview; each returns whether the preview opened.
bool printRefuellingListing(QWidget *parent, const ReportSelection &selection);
bool printServiceListing(QWidget *parent, const ReportSelection &selection);
bool printVignetteListing(QWidget *parent, const ReportSelection &selection);

} // namespace zirp::reports
