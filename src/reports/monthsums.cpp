#include "reports/monthsums.h"

#include "reports/selection.h"
#include "data/valuerules.h"

#include <QSqlError>
#include <QSqlQuery>

namespace zirp::reports {

bool sumByMonth(const char *table, const char *plateColumn, const QStringList &columns, const QString &plate,
                const DateRange &range, MonthSums &out, QString *error)
{
    for (auto &month : out.values)
        month.assign(columns.size(), 0.0);
    // Every summary and expense report sums through here: a row out of range stops them all.
    if (!rowsFitForReport(QLatin1String(table), plate, error))
        return false;
    QStringList sums;
    for (const QString &c : columns)
        sums << QStringLiteral("COALESCE(SUM(%1), 0)").arg(c);
    // One pass over the period, grouped by the month of the stored yyyy-mm-dd date.
    QString reason;
    QSqlQuery q = run(QStringLiteral("SELECT CAST(substr(datum, 6, 2) AS INTEGER), %1 FROM %2 WHERE %3 = ? AND %4 "
                                     "GROUP BY 1")
                          .arg(sums.join(QStringLiteral(", ")), QLatin1String(table), QLatin1String(plateColumn),
                               periodConditionSql()),
                      QVariantList{plate} + range.binds(), &reason);
    if (!q.isActive()) {
        if (error)
            *error = reason;
        return false;
    }
    while (q.next()) {
        const int m = q.value(0).toInt();
        if (m < 1 || m > 12)
            continue;
        for (int c = 0; c < columns.size(); ++c)
            out.values[m][c] = q.value(c + 1).toDouble();
    }
    if (q.lastError().isValid()) {
        if (error)
            *error = q.lastError().text();
        return false;
    }
    return true;
}

} // namespace zirp::reports
