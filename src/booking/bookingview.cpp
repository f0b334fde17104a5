/*
 * Builds what the manual booking window shows beyond the trip rules: a car's period list read from
 * its stored trip dates, the month's trips, the cell and totals texts, the destination lists and
 * texts, the repeat items and the window's messages. Periods travel as "yyyy.MM" text.
 * bookingPeriods writes them with periodOf, periodFirstDay turns one back into a date, and
 * loadMonthTrips takes that date. The new-period item parses to an invalid date, so it yields an
 * empty month. Most functions only format text; the period list, the latest price start and the
 * two destination lists read the database.
 */
#include "booking/bookingview.h"
#include "base/regional.h"
#include "data/database.h"

#include <QSqlQuery>

namespace zirp {

// ---- Cars and periods ------------------------------------------------------------------------

QString newPeriodText()
{
    return QStringLiteral("Új időszak");
}

QStringList bookingPeriods(const QString &plate)
{
    QStringList periods;
    // Stored dates are YYYY-MM-DD, so the first seven characters name the month and sort in time.
    QSqlQuery q = run(QStringLiteral("SELECT DISTINCT substr(datum, 1, 7) FROM utazas WHERE rendszam = ? "
                                     "AND datum IS NOT NULL ORDER BY 1"),
                      {plate});
    while (q.next()) {
        // Example: a stored "2026-03-15" gives "2026-03", which parses as 2026-03-01 and is listed
        // as "2026.03". A month part that does not parse, such as one from a date stored in
        // another shape, is left out rather than listed as an empty period.
        const QDate first = QDate::fromString(q.value(0).toString() + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd"));
        if (first.isValid())
            periods << periodOf(first);
    }
    // The new-period item always comes last, even for a car with no trips, so the list is never
    // empty.
    periods << newPeriodText();
    return periods;
}

QDate periodFirstDay(const QString &period)
{
    // The appended ".01" makes "2026.03" a full date. The new-period text, or any other text,
    // fails the "yyyy.MM.dd" format and gives an invalid date.
    return QDate::fromString(period + QStringLiteral(".01"), QStringLiteral("yyyy.MM.dd"));
}

QString periodOf(const QDate &day)
{
    // Must keep the shape periodFirstDay parses, or a period chosen from the list would not find
    // its first day.
    return day.toString(QStringLiteral("yyyy.MM"));
}

QDate latestPriceStart(int fuelType)
{
    // MAX over a fuel type with no price rows is NULL, the case that comes back as an invalid
    // date.
    return dateFromSql(scalar(QStringLiteral("SELECT MAX(kdatum) FROM uzemanyag WHERE tipus = ?"), {fuelType},
                              QVariant()));
}

// ---- The month grid ------------------------------------------------------------------------

QList<MonthTrip> loadMonthTrips(const QString &plate, const QDate &day)
{
    // An invalid day, such as the first day of the new-period item, gives no trips instead of
    // asking monthRange for the year and month of an invalid date.
    if (!day.isValid())
        return {};
    return loadTrips(plate, monthRange(day.year(), day.month()));
}

QString legDisplayText(const QString &leg)
{
    // The legs of a round trip draw a bracket down the column.
    if (leg == QLatin1String("E"))
        return QStringLiteral("/");
    if (leg == QLatin1String("K"))
        return QStringLiteral("|");
    if (leg == QLatin1String("V"))
        return QStringLiteral("\\");
    return leg;
}

QString kmDisplayText(qint64 km)
{
    return regional::formatInt(km);
}

QString litersDisplayText(double liters)
{
    return regional::formatAmount2(liters) + QStringLiteral(" L");
}

QString costDisplayText(qint64 cost, const QString &shortMoney)
{
    return regional::formatInt(cost) + u' ' + shortMoney;
}

// ---- Totals lines --------------------------------------------------------------------------

namespace {
// The shared shape of both totals lines is the prefix, then km, liters with two decimals, and cost
// with the money text. Each number is formatted by the regional rules.
QString totalsLine(const QString &prefix, qint64 km, double liters, qint64 cost, const QString &money)
{
    return prefix + regional::formatInt(km) + QStringLiteral(" km, ") + regional::formatAmount2(liters) +
           QStringLiteral(" liter, ") + regional::formatInt(cost) + u' ' + money;
}
} // namespace

QString monthTotalsLine(qint64 km, double liters, qint64 cost, const QString &money)
{
    return totalsLine(QStringLiteral("HAVI - Összesen: "), km, liters, cost, money);
}

QString yearTotalsLine(qint64 km, double liters, qint64 cost, const QString &money)
{
    return totalsLine(QStringLiteral("ÉVES - Összesen: "), km, liters, cost, money);
}

QString emptyMonthTotalsLine(const QString &money)
{
    // Fixed text with plain zeros, so no sum and no regional formatting is needed before the month
    // has data.
    return QStringLiteral("HAVI - Összesen: 0 km, 0 liter, 0 ") + money;
}

QString emptyYearTotalsLine(const QString &money)
{
    return QStringLiteral("ÉVES - Összesen: 0 km, 0 liter, 0 ") + money;
}

// ---- Destinations of the entry panel ----------------------------------------------------------

QList<BookingDestination> carDestinations(const QString &plate)
{
    DestinationQuery query;
    query.plate = plate;
    query.knownTownOnly = true;
    return loadDestinations(query);
}

QList<BookingDestination> reachableDestinations(const QString &plate, int fromTown)
{
    DestinationQuery query;
    query.plate = plate;
    query.knownTownOnly = true;
    // Both lists set knownTownOnly. The reachable list adds reachableFrom, so it is the car's list
    // narrowed to destinations whose town has a stored distance to fromTown.
    query.reachableFrom = fromTown;
    return loadDestinations(query);
}

QString destinationShortText(const BookingDestination &d)
{
    // Used for the stop lists. destinationLongText repeats this text up to the address and then
    // adds prior and id, so a change to the shared part belongs in both functions.
    return d.name + QStringLiteral(" (") + d.countryCode + QStringLiteral(" / ") + d.townName +
           QStringLiteral(" / ") + d.address + u')';
}

QString destinationLongText(const BookingDestination &d)
{
    return d.name + QStringLiteral(" (") + d.countryCode + QStringLiteral(" / ") + d.townName +
           QStringLiteral(" / ") + d.address + QStringLiteral(") prior: ") + QString::number(d.prior) +
           QStringLiteral(" id: ") + QString::number(d.id);
}

QString restDayText()
{
    return QStringLiteral("---Pihenő---");
}

// ---- Repeat choices --------------------------------------------------------------------------

QStringList repeatItemTexts(const QDate &day)
{
    // Indexed by QDate::dayOfWeek() - 1, which runs from 1 for Monday to 7 for Sunday.
    static const char *const weekdays[] = {"hétfő", "kedd", "szerda", "csütörtök", "péntek", "szombat", "vasárnap"};
    // An invalid day counts as a Friday (5). That gives the same items as
    // initialSingleRepeatItems: working days and every Friday.
    const int dow = day.isValid() ? day.dayOfWeek() : 5;
    // The items follow the repeatDays cases after None: every day, work-or-rest days, the same
    // weekday, then the week. The weekend test dow >= 6 is the one repeatDays uses, so the wording
    // matches the days it picks.
    return {
        QStringLiteral("Minden nap"),
        dow >= 6 ? QStringLiteral("Minden munkaszüneti nap") : QStringLiteral("Minden munkanap"),
        QStringLiteral("Minden ") + QString::fromUtf8(weekdays[dow - 1]),
        QStringLiteral("Az adott hét napjai"),
    };
}

QStringList initialSingleRepeatItems()
{
    return {QStringLiteral("Minden nap"), QStringLiteral("Minden munkanap"), QStringLiteral("Minden péntek"),
            QStringLiteral("Az adott hét napjai")};
}

QStringList initialRoundRepeatItems()
{
    // Round trips get no week item, only the first three repeats.
    return {QStringLiteral("Minden nap"), QStringLiteral("Minden munkanap"), QStringLiteral("Minden péntek")};
}

// ---- Messages --------------------------------------------------------------------------------

QString noRestDayPriceMessage(const QDate &day)
{
    return QStringLiteral("Nem iktathat be pihenőt, mert a következő dátumra (") + regional::formatDate(day) +
           QStringLiteral(") nincs érvényes üzemanyagár az adatbázisban ehhez a típusú gépjárműhöz!");
}

QString noPeriodChosenMessage()
{
    return QStringLiteral("Válasszon ki egy hónapot, vagy az \"Új időszak\"-ot...");
}

QString destinationNotChosenMessage()
{
    return QStringLiteral("A partnert a listából kell kiválasztani!");
}

QString destinationNotReadableMessage()
{
    return QStringLiteral("A kiválasztott partner adatai nem olvashatók az adatbázisból.");
}

QString deleteWarningMessage()
{
    return QStringLiteral(" Figyelem!\n\r\r\n Az adott utazás törlése miatt előfordulhat, hogy újra ki kell "
                          "nyomtatni a havi vagy az éves könyvelt adatokat!\n\r\r\n Amennyiben egy körút egy elemét "
                          "jelölte ki, úgy a program a teljes körutat fogja kitörölni!!!\r\n Csak akkor törölje az "
                          "utazást az adatbázisból, ha biztos benne!");
}

QString deleteToldYouMessage()
{
    return QStringLiteral("Én szóltam!");
}

QString deleteConfirmMessage()
{
    return QStringLiteral("Biztosan törli a tételt?");
}

} // namespace zirp
