#include "shell/mainstate.h"
#include "data/database.h"

#include <QHash>
#include <QSqlQuery>
#include <utility>

namespace zirp {

namespace {
bool countInto(const char *table, qint64 *out)
{
    QSqlQuery q = run(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table));
    if (!q.isActive() || !q.next())
        return false;
    *out = q.value(0).toLongLong();
    return true;
}
// The reference tables are written only when the database is built, which ends with ANALYZE,
// so the row count kept in sqlite_stat1 is exact; counting 1.4 million distances at every start
// is not. The kept figure is trusted only while the table's largest rowid still equals it (these
// tables only ever grow by appending); otherwise the rows are counted.
bool referenceCountInto(const char *table, qint64 *out)
{
    const QString name = QLatin1String(table);
    QSqlQuery stat = run(QStringLiteral("SELECT stat FROM sqlite_stat1 WHERE tbl = ? LIMIT 1"), {name});
    if (stat.isActive() && stat.next()) {
        bool ok = false;
        const qint64 kept = stat.value(0).toString().section(QLatin1Char(' '), 0, 0).toLongLong(&ok);
        QSqlQuery last = run(QStringLiteral("SELECT COALESCE(MAX(rowid), 0) FROM ") + name);
        if (ok && last.isActive() && last.next() && last.value(0).toLongLong() == kept) {
            *out = kept;
            return true;
        }
    }
    return countInto(table, out);
}
} // namespace

TableCounts countUserTables()
{
    TableCounts c;
    // The counts the schema's triggers keep (a table without one is counted row by row); each on
    // its own: one table that cannot be read must not hide the others.
    QHash<QString, qint64> kept;
    QSqlQuery q = run(QStringLiteral("SELECT tabla, sorok FROM sorszamlalo"));
    while (q.next())
        kept.insert(q.value(0).toString(), q.value(1).toLongLong());
    const std::pair<const char *, qint64 *> tables[] = {
        {"uzemanyag", &c.uzemanyag}, {"auto", &c.autok},       {"tankolas", &c.tankolas},
        {"partner", &c.partner},     {"utazas", &c.utazas},    {"szerviz", &c.szerviz},
        {"matrica", &c.matrica},     {"figyelmeztetes", &c.figyelmeztetes}};
    for (const auto &[table, count] : tables) {
        const auto it = kept.constFind(QLatin1String(table));
        if (it != kept.constEnd())
            *count = *it;
        else
            countInto(table, count);
    }
    return c;
}

ReferenceCounts countReferenceTables()
{
    ReferenceCounts r;
    const std::pair<const char *, qint64 *> tables[] = {
        {"varos", &r.varos}, {"tavolsag", &r.tavolsag}, {"utcanevek", &r.utcanevek},
        {"vezeteknevek", &r.vezeteknevek}, {"keresztnevek", &r.keresztnevek}};
    for (const auto &[table, count] : tables)
        referenceCountInto(table, count);
    return r;
}

MenuEnabling menuEnablingFor(const TableCounts &c)
{
    MenuEnabling m;
    m.carRegister = c.uzemanyag > 0;
    m.perCarCommands = c.autok > 0;
    m.booking = c.partner > 0 && c.uzemanyag > 0;
    m.reports = c.utazas > 0 || c.tankolas > 0 || c.szerviz > 0 || c.matrica > 0;
    return m;
}

QString statusLineText(const TableCounts &c, const ReferenceCounts &r)
{
    const qint64 numbers[] = {c.autok, c.partner, c.utazas, c.tankolas, c.szerviz, c.matrica, c.figyelmeztetes,
                              r.varos, r.tavolsag, r.utcanevek, r.vezeteknevek, r.keresztnevek};
    static const char *const labels[] = {" gépjármű - ", " partner - ", " könyvelt út - ", " tankolás - ",
                                         " szervizelés - ", " matrica - ", " figyelmeztetés - ", " város - ",
                                         " távolságadat - ", " utcanév - ", " vezetéknév - ", " keresztnév"};
    QString out;
    for (int i = 0; i < 12; ++i)
        out += QString::number(numbers[i]) + QString::fromUtf8(labels[i]);
    return out;
}

QStringList carsWithExpiringDocuments(const QDateTime &now)
{
    QStringList plates;
    // A fleet's cars whose papers run for well over a month are left in the database; what may
    // be close (or a date SQLite cannot read) is decided below, day fractions and all.
    QSqlQuery q = run(QStringLiteral("SELECT rsz, forgalmierv, zoldkerv FROM auto WHERE NOT ("
                                     "(forgalmierv IS NULL OR IFNULL(julianday(forgalmierv) >= julianday(?) + 32, 0)) "
                                     "AND (zoldkerv IS NULL OR IFNULL(julianday(zoldkerv) >= julianday(?) + 32, 0))) "
                                     "ORDER BY id"),
                      {sqlDate(now.date()), sqlDate(now.date())});
    while (q.next()) {
        const QDate reg = dateFromSql(q.value(1));
        const QDate card = dateFromSql(q.value(2));
        const bool soon = (reg.isValid() && daysFromNow(reg, now) < 30) || (card.isValid() && daysFromNow(card, now) < 30);
        if (soon)
            plates << q.value(0).toString();
    }
    return plates;
}

QString expiringDocumentMessage(const QString &plate)
{
    return QStringLiteral("Közelgő, vagy már lejárt forgalmi engedély / zöldkártya a következő rendszámú gépjárműnél: ")
        + plate;
}

} // namespace zirp
