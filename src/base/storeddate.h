#pragma once
#include <QAnyStringView>
#include <QDate>
#include <QString>
#include <QVariant>

namespace zirp {

// Dates are stored as YYYY-MM-DD text.
QString sqlDate(const QDate &d);
// The same, or null for an invalid date: what a column of dates stores for "no date".
QVariant sqlDateOrNull(const QDate &d);
QDate dateFromSql(const QVariant &v);
// The day of a stored date's text (YYYY-MM-DD, perhaps followed by a time), as dateFromSql
// reads it; the usual form is read digit by digit, for readers of many rows.
QDate dateFromSqlText(QAnyStringView text);

} // namespace zirp
