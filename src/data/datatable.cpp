#include "data/datatable.h"

#include "data/database.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace zirp::report {

DataTable tableFromQuery(QSqlQuery &query, const QStringList &dateColumns)
{
    DataTable table;
    const QSqlRecord record = query.record();
    QList<bool> isDate;
    for (int i = 0; i < record.count(); ++i) {
        table.columns.append(record.fieldName(i));
        isDate.append(dateColumns.contains(record.fieldName(i)));
    }
    while (query.next()) {
        QVariantList row;
        row.reserve(record.count());
        for (int i = 0; i < record.count(); ++i) {
            const QVariant v = query.value(i);
            row.append(isDate[i] && !v.isNull() ? QVariant(dateFromSql(v)) : v);
        }
        table.addRow(row);
    }
    return table;
}

} // namespace zirp::report
