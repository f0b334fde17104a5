/*
 * Reads and writes rows of the partner table as Destination values. Every read shares one column
 * list and readDestination, which maps columns by position and fills homeKm from the two stored
 * distances. loadDestinations builds its WHERE clause and bind list side by side from a
 * DestinationQuery. Inserts share one statement and value order with batch writers through
 * destinationInsertSql and destinationInsertValues.
 */
#include "data/destinations.h"

#include "data/database.h"

#include <QVariantList>

namespace zirp {

QString destinationDistanceSql(const QString &alias)
{
    // The typed distance wins unless it is 0, as in effectiveDistance: 0 typed and 35 found gives
    // 35.
    return QStringLiteral("(CASE WHEN %1.rendszamtavolsag <> 0 THEN %1.rendszamtavolsag ELSE %1.rendszamtavolsag2 END)")
        .arg(alias);
}

int effectiveDistance(int enteredKm, int foundKm)
{
    return enteredKm != 0 ? enteredKm : foundKm;
}

namespace {
// readDestination reads these columns by index, so adding or moving one means changing both. The
// trailing space lets a join follow.
const char *const kColumns =
    "SELECT p.id, p.rendszam, p.nev, p.varos, p.cim, p.rendszamtavolsag, p.rendszamtavolsag2, p.prior, p.comment, "
    "v.megnevezes, v.orszagkod FROM partner p ";

Destination readDestination(const QSqlQuery &q)
{
    Destination d;
    d.id = q.value(0).toInt();
    d.plate = q.value(1).toString();
    d.name = q.value(2).toString();
    d.town = q.value(3).toInt();
    d.address = q.value(4).toString();
    d.enteredKm = q.value(5).toInt();
    d.foundKm = q.value(6).toInt();
    d.prior = q.value(7).toInt();
    d.comment = q.value(8).toString();
    d.townName = q.value(9).toString();
    d.countryCode = q.value(10).toString();
    d.homeKm = effectiveDistance(d.enteredKm, d.foundKm);
    return d;
}
} // namespace

std::optional<Destination> loadDestination(int id)
{
    // The LEFT JOIN keeps a destination whose town is missing from varos; its town name and
    // country code then read as empty.
    QSqlQuery q = run(QLatin1String(kColumns) + QStringLiteral("LEFT JOIN varos v ON v.id = p.varos WHERE p.id = ?"),
                      {id});
    // A missing id and a failed query both give nothing.
    if (!q.isActive() || !q.next())
        return std::nullopt;
    return readDestination(q);
}

QList<Destination> loadDestinations(const DestinationQuery &query, QString *error)
{
    using Country = DestinationQuery::Country;
    QString sql = QLatin1String(kColumns)
        + (query.knownTownOnly ? QStringLiteral("JOIN varos v ON v.id = p.varos ")
                               : QStringLiteral("LEFT JOIN varos v ON v.id = p.varos "))
        + QStringLiteral("WHERE p.rendszam = ? ");
    // Binds are appended in the same order as the placeholders added below.
    QVariantList binds{query.plate};
    // A town missing from the town table is neither domestic nor foreign.
    if (query.country == Country::Domestic) {
        sql += QStringLiteral("AND v.orszagkod = ? ");
        binds << QStringLiteral("HUN");
    } else if (query.country == Country::Foreign) {
        sql += QStringLiteral("AND v.orszagkod <> ? ");
        binds << QStringLiteral("HUN");
    }
    if (query.reachableFrom) {
        // reachableFrom is bound twice because a pair may be stored either way round in tavolsag.
        sql += QStringLiteral("AND p.varos IN (SELECT hova FROM tavolsag WHERE honnan = ? "
                              "UNION SELECT honnan FROM tavolsag WHERE hova = ?) ");
        binds << *query.reachableFrom << *query.reachableFrom;
    }
    // p.id breaks ties between equal names.
    sql += query.order == DestinationQuery::Order::ById ? QStringLiteral("ORDER BY p.id")
                                                        : QStringLiteral("ORDER BY p.nev, p.id");
    QList<Destination> list;
    QSqlQuery q = run(sql, binds, error);
    while (q.next())
        list << readDestination(q);
    return list;
}

QString destinationInsertSql()
{
    return QStringLiteral("INSERT INTO partner (rendszam, nev, varos, cim, rendszamtavolsag, rendszamtavolsag2, prior, "
                          "comment) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
}

QVariantList destinationInsertValues(const Destination &d)
{
    // This order must match the placeholders in destinationInsertSql.
    return {d.plate, d.name, d.town, d.address, d.enteredKm, d.foundKm, d.prior, d.comment};
}

int insertDestination(const Destination &d, QString *error)
{
    QSqlQuery q = run(destinationInsertSql(), destinationInsertValues(d), error);
    return q.isActive() ? q.lastInsertId().toInt() : -1;
}

} // namespace zirp
