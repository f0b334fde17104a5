/*
 * Runs the read and count statements of the expense lists and turns stored values into typed
 * fields. selection builds the FROM and WHERE part once, so forEachCarRow and countCarRows filter
 * exactly the same rows. forEachRow steps any statement and hands each row to a visitor. The
 * stored* helpers map a null to an empty optional or an invalid date.
 */
#include "data/storedrows.h"

#include <QSqlError>

namespace zirp::expenses {

namespace {
QString selection(const CarRows &rows, QVariantList *binds)
{
    // The plate is always bound first and the period's values follow in the order its binds()
    // gives them, so they must fill the two placeholders of BETWEEN.
    QString where = QStringLiteral(" FROM ") + rows.from + QStringLiteral(" WHERE ") + rows.plateColumn
        + QStringLiteral(" = ?");
    *binds = {rows.plate};
    if (rows.period) {
        where += QStringLiteral(" AND ") + rows.dateColumn + QStringLiteral(" BETWEEN ? AND ?");
        *binds += rows.period->binds();
    }
    return where;
}
} // namespace

bool forEachCarRow(const CarRows &rows, const std::function<bool(const QSqlQuery &)> &visit, QString *error)
{
    QVariantList binds;
    const QString sql = QStringLiteral("SELECT ") + rows.columns + selection(rows, &binds) + QStringLiteral(" ORDER BY ")
        + rows.order;
    return forEachRow(sql, binds, visit, error);
}

std::optional<qsizetype> countCarRows(const CarRows &rows, QString *error)
{
    QVariantList binds;
    QString reason;
    QSqlQuery q = run(QStringLiteral("SELECT COUNT(*)") + selection(rows, &binds), binds, &reason);
    // An active query that yields no row also counts as a failure; run's own reason wins,
    // otherwise the driver's last error is reported.
    if (!q.isActive() || !q.next()) {
        if (error)
            *error = reason.isEmpty() ? databaseReason(q.lastError()) : reason;
        return std::nullopt;
    }
    return q.value(0).toLongLong();
}

} // namespace zirp::expenses

namespace zirp {

bool forEachRow(const QString &sql, const QVariantList &binds, const std::function<bool(const QSqlQuery &)> &visit,
                QString *error)
{
    QString reason;
    QSqlQuery q = run(sql, binds, &reason);
    if (!q.isActive()) {
        if (error)
            *error = reason;
        return false;
    }
    // Forward only (run's queries are): rows are handed over one at a time, never held.
    while (q.next()) {
        // A false from visit returns false and leaves error as it was.
        if (!visit(q))
            return false;
    }
    // A read can fail part way through stepping, and that shows only in lastError once next() has
    // returned false.
    if (q.lastError().isValid()) {
        if (error)
            *error = databaseReason(q.lastError());
        return false;
    }
    return true;
}

std::optional<qint64> storedInteger(const QVariant &v)
{
    return v.isNull() ? std::nullopt : std::optional<qint64>(v.toLongLong());
}

std::optional<double> storedNumber(const QVariant &v)
{
    return v.isNull() ? std::nullopt : std::optional<double>(v.toDouble());
}

QDate storedDate(const QVariant &v)
{
    return dateFromSql(v);  // null reads as no date
}

} // namespace zirp
