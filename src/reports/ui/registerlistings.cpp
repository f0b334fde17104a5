#include "reports/ui/registerlistings.h"

#include "base/ui/busy.h"
#include "base/ui/prompt.h"
#include "expenses/ui/expenselistings.h"
#include "reports/ui/treport_jelentes.h"

namespace zirp::reports {

namespace {
bool printListing(QWidget *parent, ExpenseListing kind, Content content, const ReportSelection &s)
{
    ExpenseListingOptions options;
    options.period = s.period.range();
    options.title = listingTitle(content, s.plate, s.period);
    options.permits = s.period.kind == PeriodKind::Year;
    QString error;
    std::unique_ptr<report::Report> listing;
    {
        BusyCursor busy;
        listing = makeExpenseListing(kind, s.plate, options, &error);
    }
    if (!listing || !error.isEmpty()) {
        prompt::error(parent, reportDataErrorText(error));
        return false;
    }
    listing->preview(parent);
    return true;
}
} // namespace

bool PrintRefuellingListing(QWidget *parent, const ReportSelection &selection)
{
    return printListing(parent, ExpenseListing::Refuellings, Content::Refuelling, selection);
}

bool PrintServiceListing(QWidget *parent, const ReportSelection &selection)
{
    return printListing(parent, ExpenseListing::Services, Content::Service, selection);
}

bool PrintVignetteListing(QWidget *parent, const ReportSelection &selection)
{
    return printListing(parent, ExpenseListing::Vignettes, Content::Vignette, selection);
}

} // namespace zirp::reports
