/*
 * Gathers a car's odometer readings from the refuelling, service and own-reading tables, and pairs
 * neighbouring readings into stretches. Each stretch carries the business km of the trip days it
 * covers. loadReadings returns the readings in a fixed order, and readingStretches relies on that
 * order when stretchOfDay binary-searches by end date. The remaining functions total trip km and
 * refuelled litres between two days, and store or delete the car's own readings. Read failures
 * give back nothing, with the reason in `error`.
 */
#include "data/readings.h"

#include "data/valuerules.h"
#include "base/regional.h"
#include "data/database.h"

#include <QSqlError>
#include <QSqlQuery>

namespace zirp {

QString readingSourceText(ReadingSource source)
{
    switch (source) {
    case ReadingSource::Refuelling:
        return QStringLiteral("tankolás");
    case ReadingSource::Service:
        return QStringLiteral("szervizelés");
    case ReadingSource::Own:
        return QStringLiteral("saját rögzítés");
    }
    return {};
}

QString readingText(const OdometerReading &r)
{
    return regional::formatDate(r.date) + QStringLiteral(", ") + regional::formatInt(r.km) + QStringLiteral(" km (")
        + readingSourceText(r.source) + u')';
}

std::optional<QList<OdometerReading>> loadReadings(const QString &plate, QString *error)
{
    QString reason;
    // The constant third column tags each row's table as 0, 1 or 2, matching ReadingSource's
    // order. The ORDER BY makes the order fixed: on the same day and km, a refuelling comes before
    // a service, which comes before an own reading, then lower ids first.
    QSqlQuery q = run(QStringLiteral("SELECT datum, kmoraallas, 0, id FROM tankolas WHERE rsz = ? AND kmoraallas IS NOT NULL "
                                     "UNION ALL SELECT datum, kmoraallas, 1, id FROM szerviz WHERE rsz = ? AND kmoraallas IS NOT NULL "
                                     "UNION ALL SELECT datum, kmoraallas, 2, id FROM kmora WHERE rsz = ? AND kmoraallas IS NOT NULL "
                                     "ORDER BY 1, 2, 3, 4"),
                      {plate, plate, plate}, &reason);
    if (!q.isActive()) {
        if (error)
            *error = reason;
        return std::nullopt;
    }
    QList<OdometerReading> out;
    while (q.next()) {
        const QDate d = dateFromSql(q.value(0));
        if (!d.isValid())
            continue;  // a reading without a day cannot be placed in time
        out.append({d, q.value(1).toLongLong(), ReadingSource(q.value(2).toInt()), q.value(3).toLongLong()});
    }
    // The query can still fail while stepping through rows. Checking lastError after the loop
    // means a partly read list is never returned.
    if (q.lastError().isValid()) {
        if (error)
            *error = q.lastError().text();
        return std::nullopt;
    }
    return out;
}

std::optional<OdometerReading> readingOnDay(const QList<OdometerReading> &readings, const QDate &day, DayEnd end)
{
    std::optional<OdometerReading> found;
    for (const OdometerReading &r : readings) {
        if (r.date != day)
            continue;
        // Only the first reading of the day with the lowest km (for Start) or the highest km (for
        // End) is kept, so equal km readings keep the earlier one in load order.
        if (!found || (end == DayEnd::Start ? r.km < found->km : r.km > found->km))
            found = r;
    }
    return found;
}

QList<ReadingStretch> readingStretches(const QList<OdometerReading> &readings,
                                       const QList<QPair<QDate, qint64>> &tripKmByDay)
{
    QList<ReadingStretch> out;
    // n readings give n - 1 stretches. With fewer than two readings there are none, and every trip
    // day falls outside them.
    for (int i = 0; i + 1 < readings.size(); ++i)
        out.append({readings[i], readings[i + 1], 0});
    for (const auto &[day, km] : tripKmByDay) {
        // Days outside every stretch get -1 and their km are counted nowhere.
        const int s = stretchOfDay(out, day);
        if (s >= 0)
            out[s].businessKm += km;
    }
    return out;
}

int stretchOfDay(const QList<ReadingStretch> &stretches, const QDate &day)
{
    // A day equal to the first reading's date passes this check. The search below then gives
    // stretch 0, because its end is on or after that day.
    if (stretches.isEmpty() || day < stretches.first().from.date || day > stretches.last().to.date)
        return -1;
    // The first stretch whose end is on or after the day (the ends ascend).
    int lo = 0, hi = int(stretches.size()) - 1;
    // For stretches ending Jan 10, Jan 20 and Feb 1, the day Jan 20 gives index 1 and Jan 21 gives
    // index 2.
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (stretches[mid].to.date >= day)
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo;
}

std::optional<QList<QPair<QDate, qint64>>> tripKmByDay(const QString &plate, const QDate &first, const QDate &last,
                                                      QString *error)
{
    QString reason;
    // GROUP BY gives one row per day with the day's summed km, in the ascending order that
    // readingStretches expects.
    QSqlQuery q = run(QStringLiteral("SELECT datum, SUM(km) FROM utazas WHERE rendszam = ? AND datum >= ? AND datum <= ? "
                                     "GROUP BY datum ORDER BY datum"),
                      {plate, sqlDate(first), sqlDate(last)}, &reason);
    if (!q.isActive()) {
        if (error)
            *error = reason;
        return std::nullopt;
    }
    QList<QPair<QDate, qint64>> out;
    while (q.next())
        out.append({dateFromSql(q.value(0)), q.value(1).toLongLong()});
    return out;
}

qint64 businessKm(const QString &plate, const QDate &first, const QDate &last)
{
    return scalarInt(QStringLiteral("SELECT SUM(km) FROM utazas WHERE rendszam = ? AND datum >= ? AND datum <= ?"),
                     {plate, sqlDate(first), sqlDate(last)});
}

std::optional<RefuelledLitres> refuelledLitres(const QString &plate, const QDate &first, const QDate &last,
                                               QString *error)
{
    QString reason;
    // Each refuelling's litres are rounded to hundredths as an integer before summing, so the
    // total is an exact count. For example, 35.5 litres becomes 3550.
    QSqlQuery q = run(QStringLiteral("SELECT COUNT(*), SUM(CAST(ROUND(liter * 100) AS INTEGER)) FROM tankolas "
                                     "WHERE rsz = ? AND datum >= ? AND datum <= ?"),
                      {plate, sqlDate(first), sqlDate(last)}, &reason);
    // COUNT(*) yields a row even with no refuellings, so a missing row means stepping failed. The
    // error then comes from the query when `run` gave none.
    if (!q.isActive() || !q.next()) {
        if (error)
            *error = reason.isEmpty() ? q.lastError().text() : reason;
        return std::nullopt;
    }
    return RefuelledLitres{q.value(0).toLongLong(), q.value(1).toLongLong()};
}

bool insertOwnReading(const QString &plate, const QDate &date, qint64 km, QString *error)
{
    return insertCheckedRow(QStringLiteral("kmora"), {{QStringLiteral("rsz"), plate},
                                                       {QStringLiteral("datum"), sqlDate(date)},
                                                       {QStringLiteral("kmoraallas"), km}},
                            error);
}

bool deleteOwnReading(qint64 id, QString *error)
{
    return exec(QStringLiteral("DELETE FROM kmora WHERE id = ?"), {id}, error);
}

} // namespace zirp
