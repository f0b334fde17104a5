/*
 * Three entry points, one per expense register, each passing its listing kind and matching content
 * to printListing. printListing builds the options from the selection (date range, title, and
 * permit numbers only for a whole year). It then lets previewReport build the listing and preview
 * it, or show the reason when reading failed.
 */
#include "reports/ui/registerlistings.h"

#include "expenses/ui/expenselistings.h"
#include "reports/ui/reportparts.h"

namespace zirp::reports {

namespace {
bool printListing(QWidget *parent, ExpenseListing kind, Content content, const ReportSelection &s)
{
    ExpenseListingOptions options;
    options.period = s.period.range();
    options.title = listingTitle(content, s.plate, s.period);
    // Permit numbers are printed only when the period kind is a whole year.
    options.permits = s.period.kind == PeriodKind::Year;
    return previewReport(parent, [&](QString *error) -> std::unique_ptr<report::Report> {
        std::unique_ptr<report::Report> listing = makeExpenseListing(kind, s.plate, options, error);
        // A listing built alongside a reported error is dropped, so figures from a partly failed
        // read never reach the preview.
        if (!error->isEmpty())
            return nullptr;
        return listing;
    });
}
} // namespace

bool printRefuellingListing(QWidget *parent, const ReportSelection &selection)
{
    return printListing(parent, ExpenseListing::Refuellings, Content::Refuelling, selection);
}

bool printServiceListing(QWidget *parent, const ReportSelection &selection)
{
    return printListing(parent, ExpenseListing::Services, Content::Service, selection);
}

bool printVignetteListing(QWidget *parent, const ReportSelection &selection)
{
    return printListing(parent, ExpenseListing::Vignettes, Content::Vignette, selection);
}

} // namespace zirp::reports
