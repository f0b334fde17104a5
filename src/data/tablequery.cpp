/*
 * Copies a query's whole result into a DataTable of column names and rows, turning non-null values
 * of the named date columns into dates with dateFromSql.
 */
#include "data/tablequery.h"

#include "data/database.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace zirp {

DataTable tableFromQuery(QSqlQuery &query, const QStringList &dateColumns)
{
    DataTable table;
    const QSqlRecord record = query.record();
    QList<bool> isDate;
    for (int i = 0; i < record.count(); ++i) {
        table.columns.append(record.fieldName(i));
        isDate.append(dateColumns.contains(record.fieldName(i)));
    }
    // Skips the per-cell name test when no column is a date; a null date cell stays null instead
    // of becoming an invalid date.
    const bool anyDate = isDate.contains(true);
    while (query.next()) {
        QVariantList row;
        row.reserve(record.count());
        for (int i = 0; i < record.count(); ++i) {
            const QVariant v = query.value(i);
            row.append(anyDate && isDate[i] && !v.isNull() ? QVariant(dateFromSql(v)) : v);
        }
        table.rows.append(std::move(row));
    }
    return table;
}

std::optional<DataTable> queryTable(const QString &sql, const QVariantList &binds, QString *error)
{
    QString reason;
    QSqlQuery q = run(sql, binds, &reason);
    // A statement that could not run returns nothing, with run's reason.
    if (!q.isActive()) {
        if (error)
            *error = reason;
        return std::nullopt;
    }
    return tableFromQuery(q);
}

} // namespace zirp
