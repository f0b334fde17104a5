#include "data/trips.h"

namespace zirp {

QList<TripRow> loadTrips(const QString &plate, const DateRange &range)
{
    QList<TripRow> trips;
    QSqlQuery q = run(QStringLiteral(
        "SELECT u.id, u.rendszam, u.datum, u.korut, u.korutid, u.odavissza, u.partnernev, v.megnevezes, "
        "u.partnercim, u.km, u.liter, u.forint, u.partnervaros, u.partnerid, u.comment "
        "FROM utazas u LEFT JOIN varos v ON v.id = u.partnervaros "
        "WHERE u.rendszam = ? AND u.datum >= ? AND u.datum <= ? ORDER BY u.datum, u.id"),
        {plate, sqlDate(range.first), sqlDate(range.last)});
    while (q.next()) {
        TripRow t;
        t.id = q.value(0).toLongLong();
        t.plate = q.value(1).toString();
        t.day = dateFromSql(q.value(2));
        t.leg = q.value(3).toString();
        if (!q.value(4).isNull())
            t.roundTripId = q.value(4).toLongLong();
        t.thereAndBack = q.value(5).toInt() != 0;
        t.partnerName = q.value(6).toString();
        t.townName = q.value(7).toString();
        t.partnerAddress = q.value(8).toString();
        t.km = q.value(9).toInt();
        t.liters = q.value(10).toDouble();
        t.cost = q.value(11).toLongLong();
        t.partnerTown = q.value(12).toInt();
        t.partnerId = q.value(13).toInt();
        t.comment = q.value(14).toString();
        trips << t;
    }
    return trips;
}

TripWriter::TripWriter(BatchPolicy policy, QSqlDatabase conn)
    : m_writer(conn,
               QStringLiteral("INSERT INTO utazas (rendszam, datum, km, liter, forint, odavissza, partnernev, "
                              "partnervaros, partnercim, partnerid, korut, korutid, comment) "
                              "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)"),
               policy)
{
}

bool TripWriter::write(const TripRow &r, QString *error)
{
    // Bound in place: this runs once per generated trip.
    QSqlQuery &q = m_writer.query();
    q.bindValue(0, r.plate);
    q.bindValue(1, sqlDate(r.day));
    q.bindValue(2, r.km);
    q.bindValue(3, r.liters);
    q.bindValue(4, r.cost);
    q.bindValue(5, r.thereAndBack ? 1 : 0);
    q.bindValue(6, r.partnerName);
    q.bindValue(7, r.partnerTown);
    q.bindValue(8, r.partnerAddress);
    q.bindValue(9, r.partnerId);
    // An invalid variant is what the driver binds as null.
    q.bindValue(10, r.leg.isEmpty() ? QVariant() : QVariant(r.leg));
    q.bindValue(11, r.roundTripId ? QVariant(*r.roundTripId) : QVariant());
    q.bindValue(12, r.comment.isNull() ? QVariant() : QVariant(r.comment));
    return m_writer.writeBound(error);
}

bool writeTripRows(const QList<TripRow> &rows, QString *error)
{
    TripWriter writer(BatchPolicy::whole());
    for (const TripRow &r : rows) {
        if (!writer.write(r, error)) {
            writer.discard();
            return false;
        }
    }
    return writer.commit(error);
}

} // namespace zirp
