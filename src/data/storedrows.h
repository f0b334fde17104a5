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

namespace zirp {

// A stored value read into a typed field: nothing (or an invalid date) where the database has null.
std::optional<qint64> storedInteger(const QVariant &v);
std::optional<double> storedNumber(const QVariant &v);
QDate storedDate(const QVariant &v);

// The way back, for cells handed to a printout or an export: a missing value (or an invalid
// date) becomes a null QVariant, so it shows as an empty cell rather than a zero.
template <class T>
QVariant orNull(const std::optional<T> &v)
{
    return v ? QVariant::fromValue(*v) : QVariant();
}
inline QVariant orNull(const QDate &d)
{
    return d.isValid() ? QVariant(d) : QVariant();
}

// Hands each row of a statement to `visit` as the query stands on it, forward only; stops when
// `visit` returns false. False then, or when the read failed (the database's reason in `error`).
bool forEachRow(const QString &sql, const QVariantList &binds, const std::function<bool(const QSqlQuery &)> &visit,
                QString *error);

// Every row of a statement, each made into a typed row by `read`; nothing, with the database's
// reason, when the read failed.
template <class Row>
std::optional<QList<Row>> readRows(const QString &sql, const QVariantList &binds,
                                   const std::function<Row(const QSqlQuery &)> &read, QString *error)
{
    QList<Row> out;
    if (!forEachRow(sql, binds, [&](const QSqlQuery &q) {
            out.append(read(q));
            return true;
        }, error))
        return std::nullopt;
    return out;
}

} // namespace zirp
