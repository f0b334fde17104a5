#pragma once
#include "data/database.h"

#include <QList>
#include <QSqlQuery>
#include <QString>
#include <functional>
#include <optional>

namespace zirp::expenses {

// One statement over a car's rows of an expense table, within a period when given, in the one
// order its content is shown everywhere. Counting and reading use the same selection, so a
// count always matches the rows a read hands over.
struct CarRows {
    QString columns;  // the select list
    QString from;     // table (and joins)
    QString plateColumn;
    QString dateColumn;
    QString order;
    QString plate;
    std::optional<DateRange> period;
};

// Hands each row to `visit` as the query stands on it; stops when `visit` returns false. False
// then, or when the read failed (the database's reason in `error`).
bool forEachCarRow(const CarRows &rows, const std::function<bool(const QSqlQuery &)> &visit, QString *error);
std::optional<qsizetype> countCarRows(const CarRows &rows, QString *error);

// A stored value read into a typed field: nothing (or an invalid date) where the database has null.
std::optional<qint64> storedInteger(const QVariant &v);
std::optional<double> storedNumber(const QVariant &v);
QDate storedDate(const QVariant &v);

// Every row in one list, for callers that need them all at once; nothing when the read failed.
template <class Row, class ForEach>
std::optional<QList<Row>> collectRows(ForEach forEach, const QString &plate, const std::optional<DateRange> &period,
                                      QString *error)
{
    QList<Row> out;
    if (!forEach(plate, period, [&out](const Row &row) {
            out.append(row);
            return true;
        }, error))
        return std::nullopt;
    return out;
}

} // namespace zirp::expenses
