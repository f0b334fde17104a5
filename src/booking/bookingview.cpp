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
        const QDate first = QDate::fromString(q.value(0).toString() + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd"));
        if (first.isValid())
            periods << periodOf(first);
    }
    periods << newPeriodText();
    return periods;
}

QDate periodFirstDay(const QString &period)
{
    return QDate::fromString(period + QStringLiteral(".01"), QStringLiteral("yyyy.MM.dd"));
}

QString periodOf(const QDate &day)
{
    return day.toString(QStringLiteral("yyyy.MM"));
}

QDate latestPriceStart(int fuelType)
{
    return dateFromSql(scalar(QStringLiteral("SELECT MAX(kdatum) FROM uzemanyag WHERE tipus = ?"), {fuelType},
                              QVariant()));
}

// ---- The month grid ------------------------------------------------------------------------

QList<MonthTrip> loadMonthTrips(const QString &plate, const QDate &day)
{
    QList<MonthTrip> trips;
    if (!day.isValid())
        return trips;
    const DateRange month = monthRange(day.year(), day.month());
    // A left join: a trip whose town is missing from the town table still counts in the
    // totals, so it must show in the grid too.
    QSqlQuery q = run(QStringLiteral(
        "SELECT u.id, u.rendszam, u.datum, u.korut, u.korutid, u.odavissza, u.partnernev, v.megnevezes, "
        "u.partnercim, u.km, u.liter, u.forint, u.partnervaros, u.partnerid, u.comment "
        "FROM utazas u LEFT JOIN varos v ON v.id = u.partnervaros "
        "WHERE u.rendszam = ? AND u.datum >= ? AND u.datum <= ? ORDER BY u.datum, u.id"),
        {plate, sqlDate(month.first), sqlDate(month.last)});
    while (q.next()) {
        MonthTrip t;
        t.id = q.value(0).toLongLong();
        t.plate = q.value(1).toString();
        t.day = dateFromSql(q.value(2));
        t.leg = q.value(3).toString();
        t.roundTripId = q.value(4);
        t.thereAndBack = q.value(5).toInt() != 0;
        t.partnerName = q.value(6).toString();
        t.townName = q.value(7).toString();
        t.partnerAddress = q.value(8).toString();
        t.km = q.value(9).toLongLong();
        t.liters = q.value(10).toDouble();
        t.cost = q.value(11).toLongLong();
        t.partnerTown = q.value(12).toInt();
        t.partnerId = q.value(13).toInt();
        t.comment = q.value(14).toString();
        trips << t;
    }
    return trips;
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
    return QStringLiteral("HAVI - Összesen: 0 km, 0 liter, 0 ") + money;
}

QString emptyYearTotalsLine(const QString &money)
{
    return QStringLiteral("ÉVES - Összesen: 0 km, 0 liter, 0 ") + money;
}

// ---- Destinations of the entry panel ----------------------------------------------------------

namespace {
QList<BookingDestination> readDestinations(QSqlQuery &q)
{
    QList<BookingDestination> list;
    while (q.next()) {
        BookingDestination d;
        d.id = q.value(0).toInt();
        d.name = q.value(1).toString();
        d.town = q.value(2).toInt();
        d.countryCode = q.value(3).toString();
        d.townName = q.value(4).toString();
        d.address = q.value(5).toString();
        d.prior = q.value(6).toInt();
        list << d;
    }
    return list;
}

const char *const kDestinationColumns =
    "SELECT p.id, p.nev, p.varos, v.orszagkod, v.megnevezes, p.cim, p.prior "
    "FROM partner p JOIN varos v ON v.id = p.varos WHERE p.rendszam = ? ";
} // namespace

QList<BookingDestination> carDestinations(const QString &plate)
{
    QSqlQuery q = run(QLatin1String(kDestinationColumns) + QStringLiteral("ORDER BY p.nev COLLATE HU, p.id"), {plate});
    return readDestinations(q);
}

QList<BookingDestination> reachableDestinations(const QString &plate, int fromTown)
{
    QSqlQuery q = run(QLatin1String(kDestinationColumns) +
                          QStringLiteral("AND p.varos IN (SELECT hova FROM tavolsag WHERE honnan = ? "
                                         "UNION SELECT honnan FROM tavolsag WHERE hova = ?) ORDER BY p.nev COLLATE HU, p.id"),
                      {plate, fromTown, fromTown});
    return readDestinations(q);
}

QString destinationShortText(const BookingDestination &d)
{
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
    static const char *const weekdays[] = {"hétfő", "kedd", "szerda", "csütörtök", "péntek", "szombat", "vasárnap"};
    const int dow = day.isValid() ? day.dayOfWeek() : 5;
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
                          "jelölte ki, úgy a program a teljes körutat fogja kitörölni!!!\r\n Csak akkor törölje a "
                          "partner az adatbázisból, ha biztos benne!");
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
