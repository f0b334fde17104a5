/*
 * Reads a car's refuellings from the tankolas table as Refuelling values. One query description,
 * built by refuellingRows, serves all three entry points: forEachRefuelling walks its rows through
 * forEachCarRow, refuellingCount counts the same rows with countCarRows, and readRefuellings
 * gathers the walk into a list. Because they share that description, the count and the list cover
 * the same rows as the walk.
 */
#include "data/refuellingrows.h"

#include "data/storedrows.h"

namespace zirp::expenses {

namespace {
// The value indexes read in forEachRefuelling follow this column list's order, so a column added
// or moved here must be matched there.
CarRows refuellingRows(const QString &plate, const std::optional<DateRange> &period)
{
    // A fuel type may be named twice, or be gone while its prices remain: one name either way.
    return {QStringLiteral(
                "t.id, t.datum, t.kmoraallas, COALESCE((SELECT MIN(f.megnevezes) FROM uzemanyag_tipus f WHERE f.tipus "
                "= t.uzemanyagtipus), (SELECT MIN(p.megnevezes) FROM uzemanyag p WHERE p.tipus = t.uzemanyagtipus)), "
                "t.liter, t.egysegar, t.fizetendo, t.szamlaszam, t.helyszin, t.megjegyzes"),
            QStringLiteral("tankolas t"), QStringLiteral("t.rsz"), QStringLiteral("t.datum"),
            QStringLiteral("t.datum, t.kmoraallas, t.id"), plate, period};
}
} // namespace

bool forEachRefuelling(const QString &plate, const std::optional<DateRange> &period,
                       const std::function<bool(const Refuelling &)> &visit, QString *error)
{
    // One Refuelling serves every row: all ten fields are overwritten before each visit, so visit
    // must copy whatever it keeps.
    Refuelling r;
    return forEachCarRow(refuellingRows(plate, period), [&](const QSqlQuery &q) {
        r.id = q.value(0).toLongLong();
        r.date = storedDate(q.value(1));
        r.km = storedInteger(q.value(2));
        r.fuel = q.value(3).toString();
        r.litres = storedNumber(q.value(4));
        r.unitPrice = storedNumber(q.value(5));
        r.amount = storedNumber(q.value(6));
        r.receipt = q.value(7).toString();
        r.place = q.value(8).toString();
        r.remark = q.value(9).toString();
        return visit(r);
    }, error);
}

std::optional<qsizetype> refuellingCount(const QString &plate, const std::optional<DateRange> &period, QString *error)
{
    return countCarRows(refuellingRows(plate, period), error);
}

std::optional<QList<Refuelling>> readRefuellings(const QString &plate, const std::optional<DateRange> &period,
                                                 QString *error)
{
    return collectRows<Refuelling>(forEachRefuelling, plate, period, error);
}

} // namespace zirp::expenses
