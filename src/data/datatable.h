#pragma once
#include "base/datatable.h"

class QSqlQuery;

namespace zirp::report {

// Reads every row of an active query, columns named as the query names them. The columns in
// `dateColumns` hold stored 'YYYY-MM-DD' texts and become QDate, so they print in the regional form.
DataTable tableFromQuery(QSqlQuery &query, const QStringList &dateColumns = {});

} // namespace zirp::report
