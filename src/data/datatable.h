#pragma once
#include "base/datatable.h"

#include <QVariantList>
#include <optional>

class QSqlQuery;

namespace zirp::report {

// Reads every row of an active query, columns named as the query names them. The columns in
// `dateColumns` hold stored 'YYYY-MM-DD' texts and become QDate, so they print in the regional form.
DataTable tableFromQuery(QSqlQuery &query, const QStringList &dateColumns = {});

} // namespace zirp::report

namespace zirp {

// Runs the statement (values bound) and reads all its rows as they are stored (`dateColumns` as
// tableFromQuery reads them); nothing, with the database's reason in `error`, when the statement
// fails. The printed listings read their rows with it.
std::optional<report::DataTable> queryTable(const QString &sql, const QVariantList &binds = {},
                                            QString *error = nullptr, const QStringList &dateColumns = {});

} // namespace zirp
