#pragma once
#include <QDate>
#include <QString>
#include <QVariant>

namespace zirp {

// Dates are stored as YYYY-MM-DD text.
QString sqlDate(const QDate &d);
QDate dateFromSql(const QVariant &v);

} // namespace zirp
