/*
 * Turns a query's rows into a DataTable, naming the columns after the query's own field names and
 * turning the named date columns into QDate. queryTable runs the statement through run and hands
 * the active query to tableFromQuery, returning nothing on failure.
 */
#include "data/datatable.h"

#include "data/database.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace zirp::report {

DataTable tableFromQuery(QSqlQuery &query, const QStringList &dateColumns)
{
    DataTable table;
    // The record is read before the first next(), so the column names are there even when the
    // query returns no rows.
    const QSqlRecord record = query.record();
    QList<bool> isDate;
    for (int i = 0; i < record.count(); ++i) {
        table.columns.append(record.fieldName(i));
        // Date columns are matched by their exact field name, so a column aliased in the SQL must
        // be listed under that alias.
        isDate.append(dateColumns.contains(record.fieldName(i)));
    }
    const int count = record.count();
    // The flag spares a per-cell lookup when no column is a date.
    const bool anyDate = isDate.contains(true);
    while (query.next()) {
        QVariantList row;
        row.reserve(count);
        for (int i = 0; i < count; ++i) {
            QVariant v = query.value(i);
            // A NULL date stays NULL rather than becoming an invalid QDate.
            if (anyDate && isDate[i] && !v.isNull())
                v = QVariant(dateFromSql(v));
            row.append(std::move(v));
        }
        table.rows.append(std::move(row));
    }
    return table;
}

} // namespace zirp::report

namespace zirp {

std::optional<report::DataTable> queryTable(const QString &sql, const QVariantList &binds, QString *error,
                                            const QStringList &dateColumns)
{
    // The reason is kept in a local text, so `error` is written only when the statement fails.
    QString reason;
    QSqlQuery q = run(sql, binds, &reason);
    if (!q.isActive()) {
        if (error)
            *error = reason;
        return std::nullopt;
    }
    return report::tableFromQuery(q, dateColumns);
}

} // namespace zirp
