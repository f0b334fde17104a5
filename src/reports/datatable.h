#pragma once
// The printouts' rows are the shared table of base; the reports read them from the database
// through the data layer's table reader.
#include "base/datatable.h"
#include "data/tablequery.h"

namespace zirp::report {

using zirp::DataTable;
using zirp::tableFromQuery;

} // namespace zirp::report
