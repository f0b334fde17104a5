/*
 * Finds the months in which a fuel type has no price and writes them as text for the price
 * messages. monthsWithoutPrice reads the price periods touching the range once and sweeps the days
 * in order. monthsText and storedFuelName turn that result into the month list and the fuel name,
 * which missingPriceText joins.
 */
#include "booking/pricecover.h"

#include "data/database.h"

#include <QSqlQuery>
#include <algorithm>

namespace zirp {

QString hungarianMonthName(int month)
{
    static const char *const names[] = {"január", "február", "március",   "április", "május",    "június",
                                        "július", "augusztus", "szeptember", "október", "november", "december"};
    // A month outside 1..12 gives an empty name instead of reading past the table.
    return month >= 1 && month <= 12 ? QString::fromUtf8(names[month - 1]) : QString();
}

QString monthText(const QDate &day)
{
    return QStringLiteral("%1. %2").arg(day.year()).arg(hungarianMonthName(day.month()));
}

QString monthsText(QList<QDate> months)
{
    // The list is taken by value and sorted, so each year's months sit together and the year is
    // written only at its first month. Example: {2026-02, 2025-11, 2026-01} puts a year before the
    // November 2025 and January 2026 entries only.
    std::sort(months.begin(), months.end());
    QStringList parts;
    int year = 0;
    for (const QDate &m : months) {
        if (m.year() != year) {
            year = m.year();
            parts << monthText(m);
        } else {
            parts << hungarianMonthName(m.month());
        }
    }
    return parts.join(QStringLiteral(", "));
}

QString storedFuelName(int fuelType)
{
    // The newest price row's name wins. The type table is asked only when no price row names the
    // fuel, and a numbered name covers a type known to neither table.
    const QString stored =
        scalar(QStringLiteral("SELECT megnevezes FROM uzemanyag WHERE tipus = ? ORDER BY kdatum DESC LIMIT 1"),
               {fuelType}, QString())
            .toString();
    if (!stored.isEmpty())
        return stored;
    const QString typeName =
        scalar(QStringLiteral("SELECT megnevezes FROM uzemanyag_tipus WHERE tipus = ?"), {fuelType}, QString())
            .toString();
    return typeName.isEmpty() ? QStringLiteral("%1. típusú üzemanyag").arg(fuelType) : typeName;
}

QList<QDate> monthsWithoutPrice(int fuelType, const QDate &first, const QDate &last,
                                const std::function<bool(const QDate &)> &counts)
{
    QList<QDate> missing;
    if (!first.isValid() || !last.isValid() || last < first)
        return missing;
    // The periods that touch the range, in order of their first day; a day is priced when one covers it.
    struct Period {
        qint64 from, to;
    };
    QList<Period> periods;
    QSqlQuery q = run(QStringLiteral("SELECT kdatum, vdatum FROM uzemanyag WHERE tipus = ? AND kdatum <= ? "
                                     "AND vdatum >= ? ORDER BY kdatum"),
                      {fuelType, sqlDate(last), sqlDate(first)});
    while (q.next()) {
        const QDate from = dateFromSql(q.value(0));
        const QDate to = dateFromSql(q.value(1));
        // A row whose dates do not read is left out, which can only leave days unpriced.
        if (from.isValid() && to.isValid())
            periods.append({from.toJulianDay(), to.toJulianDay()});
    }
    qsizetype next = 0;
    // coveredTo is the latest end among all periods begun by the current day. Periods arrive in
    // start order, so a day is priced exactly when it is not after coveredTo. Example: periods
    // 1–10 and 15–31 January, checked over 1 January–5 February, leave 11 January and 1 February
    // unpriced, giving January and February once each.
    qint64 coveredTo = first.toJulianDay() - 1;  // days up to here are priced
    for (QDate day = first; day <= last; day = day.addDays(1)) {
        const qint64 j = day.toJulianDay();
        while (next < periods.size() && periods[next].from <= j) {
            coveredTo = std::max(coveredTo, periods[next].to);
            ++next;
        }
        // A day the filter rejects never makes its month missing.
        if (j <= coveredTo || (counts && !counts(day)))
            continue;
        const QDate month(day.year(), day.month(), 1);
        // Days go forward, so a month can only repeat as the last entry.
        if (missing.isEmpty() || missing.last() != month)
            missing.append(month);
    }
    return missing;
}

QString missingPriceText(int fuelType, const QList<QDate> &months)
{
    return monthsText(months) + QStringLiteral(": nincs ") + storedFuelName(fuelType) + QStringLiteral(" ár");
}

} // namespace zirp
