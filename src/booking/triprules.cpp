/*
 * Turns bookings into trip rows and prices them. Fuel prices come from the price table by date,
 * either through a prepared statement or from rows preloaded for a period. Liters are km × norm /
 * 100 rounded to hundredths in exact decimal arithmetic; cost adds fuel cost to the day's km rate
 * and is rounded half to even. singleTripRows and roundTripRows check the stops and every day
 * against the car's drive rule before reading any price, then write one row per leg and repeated
 * day. The file also reads totals, deletes a trip or a whole round trip in one transaction, and
 * words the missing-price message.
 */
#include "booking/triprules.h"
#include "base/failuremessage.h"
#include "booking/pricecover.h"
#include "base/regional.h"
#include "base/textrules.h"
#include "data/destinations.h"

#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace zirp {

namespace {

constexpr int kCommentWidth = 255;

// A decimal number as mantissa / 10^scale, read from the shortest text that gives back the
// same double: that is the number the user typed (6.9 stays 69/10, not 6.8999999...).
bool shortestDecimal(double value, __int128 *mantissa, int *scale)
{
    char buf[64];
    // to_chars without a format gives the shortest text that reads back as the same double, such
    // as "6.9", "1e+20" or "1e-05". Infinity and NaN give letters, which fail the digit check
    // below.
    auto res = std::to_chars(buf, buf + sizeof buf, value);
    if (res.ec != std::errc())
        return false;
    const char *p = buf;
    const char *end = res.ptr;
    bool negative = false;
    if (p < end && *p == '-') {
        negative = true;
        ++p;
    }
    __int128 m = 0;
    int digits = 0;
    int fraction = 0;
    bool afterPoint = false;
    for (; p < end && *p != 'e'; ++p) {
        if (*p == '.') {
            afterPoint = true;
            continue;
        }
        if (*p < '0' || *p > '9')
            return false;
        // At most 30 digits keeps the mantissa far inside the __int128 range.
        if (++digits > 30)
            return false;
        m = m * 10 + (*p - '0');
        if (afterPoint)
            ++fraction;
    }
    int exponent = 0;
    // The exponent after 'e' shifts the scale: "1e-05" gives mantissa 1, scale 5.
    if (p < end && *p == 'e')
        exponent = std::atoi(std::string(p + 1, end).c_str());
    int s = fraction - exponent;
    // A net positive exponent is folded into the mantissa, so "1e+20" becomes 10^20 with scale 0.
    // The 2^100 check stops before a multiplication could overflow.
    while (s < 0) {
        if (m > (__int128(1) << 100))
            return false;
        m *= 10;
        ++s;
    }
    // The scale is capped at 36 so pow10i(scale) still fits in __int128, since 10^36 is below
    // 2^127.
    if (s > 36)
        return false;
    *mantissa = negative ? -m : m;
    *scale = s;
    return true;
}

__int128 pow10i(int n)
{
    __int128 r = 1;
    while (n-- > 0)
        r *= 10;
    return r;
}

// num / den rounded with a half going away from zero (den > 0).
__int128 divideHalfUp(__int128 num, __int128 den)
{
    // Adding den to twice the numerator rounds a half up: 7/2 gives (14 + 2) / 4 = 4, and -7/2
    // gives -4 by the mirrored branch.
    if (num >= 0)
        return (2 * num + den) / (2 * den);
    return -((-2 * num + den) / (2 * den));
}

QString firstLine(const QString &text)
{
    const QString line = storedLine(text, kCommentWidth);
    // An empty comment is stored as empty text, not null: null marks generated trips.
    return line.isNull() ? QStringLiteral("") : line;
}

TripRows failure(TripError error, const QString &message)
{
    TripRows r;
    r.error = error;
    r.message = message;
    return r;
}

// A price that could not be read is not a missing price: the database's reason is shown.
TripRows priceFailure(const QString &reason)
{
    return failure(TripError::DatabaseError, fuelPriceFailedMessage(reason));
}

// Liters and cost both come from the car's pricing norm; cost also takes the km rate in force on
// `day`. A caller that moves a row to another day therefore recomputes cost, not liters.
TripRow legRow(const TripCar &car, const QDate &day, qint64 km, int price, const KmRates &kmRates,
               const QString &comment)
{
    TripRow row;
    row.plate = car.plate;
    row.day = day;
    row.km = km;
    row.liters = tripLiters(km, car.pricingNorm());
    row.cost = tripCost(km, car.pricingNorm(), price, kmRates.on(day));
    row.comment = comment;
    return row;
}

// The first day of `days` the car's drive has no rule for, as a refusal.
std::optional<TripRows> refusedDay(const TripCar &car, const QList<QDate> &days)
{
    // Only the first refused day is reported.
    for (const QDate &d : days) {
        if (const QString problem = driveDayProblem(car, d); !problem.isEmpty())
            return failure(TripError::NoRuleForDay, problem);
    }
    return std::nullopt;
}

void setPartner(TripRow *row, const TripStop &stop)
{
    row->partnerName = stop.name;
    row->partnerTown = stop.town;
    row->partnerAddress = stop.address;
    row->partnerId = stop.partnerId;
}

QString stopLabel(const TripStop &stop)
{
    // Without a town name the stop's name stands alone; otherwise the label is "name (town)".
    return stop.townName.isEmpty() ? stop.name : QStringLiteral("%1 (%2)").arg(stop.name, stop.townName);
}

} // namespace

namespace {
// "First" is the row entered first, so the answer does not depend on the query plan.
const char *const kFuelPriceSql =
    "SELECT ar FROM uzemanyag WHERE tipus = ? AND kdatum <= ? AND vdatum >= ? ORDER BY rowid LIMIT 1";
} // namespace

QString fuelPriceFailedMessage(const QString &reason)
{
    return failureMessage(QStringLiteral("Az üzemanyagár lekérdezése nem sikerült"), reason);
}

std::optional<int> lookupFuelPrice(int fuelType, const QDate &day, QString *error)
{
    // Prepares a fresh statement on each call. A FuelPriceLookup kept alive answers many days with
    // one statement.
    return FuelPriceLookup(fuelType)(day, error);
}

FuelPriceLookup::FuelPriceLookup(int fuelType) : m_fuelType(fuelType), m_query(db())
{
    // Forward-only, since each lookup reads at most one row.
    m_query.setForwardOnly(true);
    m_prepared = m_query.prepare(QLatin1String(kFuelPriceSql));
    // A prepare failure is remembered and reported by every later call, not retried.
    if (!m_prepared)
        m_prepareError = databaseReason(m_query.lastError());
}

FuelPriceLookup::FuelPriceLookup(int fuelType, const DateRange &period) : FuelPriceLookup(fuelType)
{
    // Without a prepared statement no cache is built, so every call reports the prepare error.
    if (!m_prepared || !period.first.isValid() || !period.last.isValid())
        return;
    // Rows whose dates are not texts compare by SQLite's rules for mixed types: such a table is
    // answered by the statement, day by day.
    QSqlQuery q = run(QStringLiteral("SELECT kdatum, vdatum, ar, typeof(kdatum) = 'text' AND typeof(vdatum) = 'text' "
                                     "FROM uzemanyag WHERE tipus = ? AND kdatum <= ? AND vdatum >= ? ORDER BY rowid"),
                      {fuelType, sqlDate(period.last), sqlDate(period.first)});
    // Any failure while reading leaves m_period invalid. All days then go to the statement rather
    // than to a partial cache.
    if (!q.isActive())
        return;
    std::vector<PriceRow> rows;
    while (q.next()) {
        // One row with non-text dates is enough to drop the whole cache.
        if (!q.value(3).toBool())
            return;
        // Rows are kept in rowid order, the order kFuelPriceSql takes its first match from, so
        // both paths pick the same row when periods overlap. A NULL price is kept as -1, a
        // negative value that callers read as no price.
        rows.push_back({q.value(0).toString().toUtf8(), q.value(1).toString().toUtf8(),
                        q.value(2).isNull() ? -1 : q.value(2).toInt()});
    }
    if (q.lastError().isValid())
        return;
    // m_period is set last, because it is what switches the call operator to the cached rows.
    m_rows = std::move(rows);
    m_period = period;
}

std::optional<int> FuelPriceLookup::operator()(const QDate &day, QString *error)
{
    if (!m_prepared) {
        if (error)
            *error = m_prepareError;
        return std::nullopt;
    }
    if (!day.isValid())
        return kNoFuelPrice;
    // Inside the period, the cache holds every row covering any of its days. Finding none
    // therefore means no price, not a gap in the cache.
    if (m_period.first.isValid() && day >= m_period.first && day <= m_period.last) {
        const QByteArray d = sqlDate(day).toUtf8();
        for (const PriceRow &row : m_rows) {
            // Comparing the UTF-8 bytes of YYYY-MM-DD texts matches SQLite's text comparison and
            // also the date order.
            if (row.first <= d && row.last >= d)
                return row.price;
        }
        return kNoFuelPrice;
    }
    const QString d = sqlDate(day);
    m_query.bindValue(0, m_fuelType);
    m_query.bindValue(1, d);
    m_query.bindValue(2, d);
    // A failed execution gives nullopt with the database's reason; a missing price is a value, not
    // an error.
    if (!m_query.exec()) {
        if (error)
            *error = databaseReason(m_query.lastError());
        return std::nullopt;
    }
    int price = kNoFuelPrice;
    // No row, or a NULL price, means no price unless stepping ended in an error.
    if (m_query.next() && !m_query.value(0).isNull())
        price = m_query.value(0).toInt();
    else if (m_query.lastError().isValid()) {
        if (error)
            *error = databaseReason(m_query.lastError());
        m_query.finish();
        return std::nullopt;
    }
    // finish releases the result so the prepared statement can be bound and run again for the next
    // day.
    m_query.finish();
    return price;
}

double tripLiters(qint64 km, double norm)
{
    __int128 mantissa = 0;
    int scale = 0;
    // The norm is read back as the decimal it was written as, so rounding works on exact decimals
    // rather than on binary noise.
    if (!shortestDecimal(norm, &mantissa, &scale)) {
        // Only absurd norms end up here; the binary value is then as good as any.
        return std::round(double(km) * norm) / 100.0;
    }
    // km × norm / 100 in hundredths is km × norm = km × mantissa / 10^scale.
    const __int128 hundredths = divideHalfUp(__int128(km) * mantissa, pow10i(scale));
    // Example: 123 km at norm 6.9 gives mantissa 69, scale 1. That is 123 × 69 / 10 = 848.7
    // hundredths, rounded to 849, so 8.49 L.
    return double(static_cast<long long>(hundredths)) / 100.0;
}

qint64 tripCost(qint64 km, double norm, int price, int kmforint)
{
    // Fuel cost is taken from the unrounded liters, not from tripLiters' hundredths. It is kept in
    // double and rounded only once, at the end.
    const double value = double(km) * norm * double(price) / 100.0 + double(km) * double(kmforint);
    // Far beyond any real trip, but never a wrapped or undefined number.
    constexpr double kLimit = 9.0e18;
    // Non-finite values and values at or past the limit are clamped. NaN fails value < 0 and so
    // gets the positive limit.
    if (!std::isfinite(value) || std::fabs(value) >= kLimit)
        return value < 0 ? -qint64(kLimit) : qint64(kLimit);
    const double lower = std::floor(value);
    const double rest = value - lower;
    double rounded = lower;
    // Half to even: 1234.5 gives 1234 and 1235.5 gives 1236, while anything above a half rounds
    // up.
    if (rest > 0.5)
        rounded = lower + 1;
    else if (rest == 0.5)
        rounded = std::fmod(lower, 2.0) == 0 ? lower : lower + 1;
    return qint64(rounded);
}

TripPricer::TripPricer(const Car &car, const KmRates &kmRates, const DateRange &period)
    : m_norm(car.pricingNorm()), m_kmRates(kmRates), m_prices(car.pricingFuelType(), period)
{
}

std::optional<TripFigures> TripPricer::operator()(const QDate &day, qint64 km, QString *error)
{
    // nullopt means the price could not be read, and the error is passed on. A negative price
    // means none is stored and yields figures left at their defaults.
    const std::optional<int> price = m_prices(day, error);
    if (!price)
        return std::nullopt;
    TripFigures f;
    if (*price < 0)
        return f;
    f.price = *price;
    f.liters = tripLiters(km, m_norm);
    f.cost = tripCost(km, m_norm, *price, m_kmRates.on(day));
    return f;
}

QList<QDate> repeatDays(const QDate &anchor, RepeatChoice choice)
{
    QList<QDate> days;
    if (!anchor.isValid())
        return days;
    const QDate first(anchor.year(), anchor.month(), 1);
    // Every repeat except the ISO week stays within the anchor's month.
    const int inMonth = anchor.daysInMonth();
    const bool weekendAnchor = anchor.dayOfWeek() >= 6;
    switch (choice) {
    case RepeatChoice::None:
        days << anchor;
        break;
    case RepeatChoice::EveryDay:
        for (int i = 0; i < inMonth; ++i)
            days << first.addDays(i);
        break;
    case RepeatChoice::WorkOrRestDays:
        for (int i = 0; i < inMonth; ++i) {
            const QDate d = first.addDays(i);
            // A working-day anchor picks Monday to Friday; a weekend anchor picks Saturday and
            // Sunday.
            if ((d.dayOfWeek() >= 6) == weekendAnchor)
                days << d;
        }
        break;
    case RepeatChoice::SameWeekday:
        for (int i = 0; i < inMonth; ++i) {
            const QDate d = first.addDays(i);
            if (d.dayOfWeek() == anchor.dayOfWeek())
                days << d;
        }
        break;
    case RepeatChoice::IsoWeek: {
        // Starts from Monday of the anchor's week and keeps only days in the anchor's year, so the
        // week may cross a month but not a year. Example: Wednesday 2025-12-31 gives 29, 30 and 31
        // December.
        const QDate monday = anchor.addDays(1 - anchor.dayOfWeek());
        for (int i = 0; i < 7; ++i) {
            const QDate d = monday.addDays(i);
            if (d.year() == anchor.year())
                days << d;
        }
        break;
    }
    }
    return days;
}

std::optional<TripCar> loadTripCar(const QString &plate)
{
    return loadCar(plate);
}

std::optional<TripStop> loadTripStop(int partnerId)
{
    return loadDestination(partnerId);
}

QString driveDayProblem(const TripCar &car, const QDate &day)
{
    // An empty text means the day can be booked. Only cars with electric drive are refused, and
    // only before electricRuleStart; an invalid day is not judged here.
    if (car.drive != Drive::Electric || !day.isValid() || day >= electricRuleStart())
        return QString();
    return QStringLiteral("A(z) %1 tisztán elektromos gépjármű %2 napra nem könyvelhető: a jogszabály az elektromos "
                          "autók üzemanyag-elszámolását %3 óta szabályozza, az előtti napokra nincs szabály. Kérem "
                          "válasszon későbbi napot!")
        .arg(car.plate, regional::formatDate(day), regional::formatDate(electricRuleStart()));
}

TripRows singleTripRows(const TripCar &car, const TripStop &stop, const QDate &day, bool thereAndBack,
                        RepeatChoice repeat, const QString &comment, const KmRates &kmRates)
{
    if (stop.restDay)
        return failure(TripError::BadStops, QStringLiteral("Egyedi utazáshoz partnert kell választani."));
    const QList<QDate> days = repeatDays(day, repeat);
    // Every repeated day is checked against the drive rule before any price is read.
    if (std::optional<TripRows> refused = refusedDay(car, days))
        return *refused;
    QString reason;
    // One price, that of the chosen day, serves every repeated day; only the km rate is looked up
    // per day.
    const std::optional<int> price = lookupFuelPrice(car.pricingFuelType(), day, &reason);
    if (!price)
        return priceFailure(reason);
    if (*price < 0)
        return failure(TripError::NoFuelPrice, noFuelPriceMessage(car.pricingFuelType(), day));

    // A there-and-back trip stores twice the home distance in one row, so 35 km becomes 70.
    const qint64 km = thereAndBack ? 2 * qint64(stop.homeKm) : qint64(stop.homeKm);
    TripRow row = legRow(car, day, km, *price, kmRates, firstLine(comment));
    row.thereAndBack = thereAndBack;
    setPartner(&row, stop);

    TripRows out;
    for (const QDate &d : days) {
        // Liters do not depend on the day, so only the day and the cost change per copy.
        row.day = d;
        row.cost = tripCost(km, car.pricingNorm(), *price, kmRates.on(d));
        out.rows << row;
    }
    return out;
}

QList<QDate> stopDays(const QDate &firstDay, const QList<TripStop> &stops)
{
    QList<QDate> days;
    QDate d = firstDay;
    for (const TripStop &s : stops) {
        // A rest day moves the date forward and takes the new date itself; later stops share it
        // until the next rest day. Example: stops A, rest, B from 1 March give 1, 2 and 2 March.
        if (s.restDay)
            d = d.addDays(1);
        days << d;
    }
    return days;
}

TripRows roundTripRows(const TripCar &car, const QDate &firstDay, const QList<TripStop> &stops,
                       RepeatChoice repeat, const QString &comment, const KmRates &kmRates, qint64 base)
{
    if (stops.isEmpty())
        return failure(TripError::NoStops, QStringLiteral("A körút nem tartalmaz egyetlen partnert sem."));
    if (stops.first().restDay)
        return failure(TripError::BadStops, QStringLiteral("A körút első állomása nem lehet pihenőnap."));
    const bool hasRest = std::any_of(stops.begin(), stops.end(), [](const TripStop &s) { return s.restDay; });
    // Because a trip with rest days cannot repeat, every stop of a repeated trip falls on
    // firstDay.
    if (hasRest && repeat != RepeatChoice::None)
        return failure(TripError::BadStops, QStringLiteral("Pihenőnapot tartalmazó körút nem ismételhető."));
    const QList<QDate> dates = stopDays(firstDay, stops);
    const QList<QDate> repeated = repeatDays(firstDay, repeat);
    // Both the stops' own days and the repeated days must pass the drive rule.
    if (std::optional<TripRows> refused = refusedDay(car, dates + repeated))
        return *refused;
    const int fuelType = car.pricingFuelType();
    QString reason;
    // The first day's price is checked up front so that its failure gets a message naming that
    // day. Each leg below looks up its own day's price again.
    const std::optional<int> firstPrice = lookupFuelPrice(fuelType, firstDay, &reason);
    if (!firstPrice)
        return priceFailure(reason);
    if (*firstPrice < 0)
        return failure(TripError::NoFuelPrice, noFuelPriceMessage(fuelType, firstDay));

    const QString note = firstLine(comment);
    TripRows out;

    // Every leg is written once per repeated day; the k-th day's round trip is base + k.
    // Without a repeat the leg keeps its stop's own date.
    QDate unpricedDay;
    bool priceFailed = false;
    // Prices each leg on its stop's day and copies it onto every repeated day with that day's km
    // rate. Rows come out grouped by leg, each leg's copies in day order. Example: base 41 over
    // three repeated days numbers the trips 42, 43 and 44.
    auto writeLeg = [&](const QString &leg, const QDate &stopDay, qint64 km, const TripStop &partner,
                        const TripCar *home) -> bool {
        const std::optional<int> price = lookupFuelPrice(fuelType, stopDay, &reason);
        // A failed read and a missing price both stop the trip; priceFailed and unpricedDay tell
        // noPrice which message to give.
        if (!price || *price < 0) {
            priceFailed = !price;
            unpricedDay = stopDay;
            return false;
        }
        TripRow row = legRow(car, stopDay, km, *price, kmRates, note);
        row.leg = leg;
        setPartner(&row, partner);
        // The home leg shows the owner's name, town and address, while partnerId stays that of the
        // last destination.
        if (home) {
            row.partnerName = home->ownerName;
            row.partnerTown = home->homeTown;
            row.partnerAddress = home->ownerAddress;
        }
        if (repeat == RepeatChoice::None) {
            row.roundTripId = base + 1;
            out.rows << row;
            return true;
        }
        for (qsizetype k = 0; k < repeated.size(); ++k) {
            row.day = repeated[k];
            row.cost = tripCost(km, car.pricingNorm(), *price, kmRates.on(row.day));
            row.roundTripId = base + k + 1;
            out.rows << row;
        }
        return true;
    };
    auto noPrice = [&] {
        return priceFailed ? priceFailure(reason)
                           : failure(TripError::NoFuelPrice, noFuelPriceMessage(fuelType, unpricedDay));
    };

    // The out leg runs from home to the first stop, over that stop's home distance.
    if (!writeLeg(QStringLiteral("E"), dates[0], stops[0].homeKm, stops[0], nullptr))
        return noPrice();

    qsizetype previous = 0;
    for (qsizetype i = 1; i < stops.size(); ++i) {
        if (stops[i].restDay)
            continue;
        // Rest days are skipped, so each between-stops leg runs from the previous destination to
        // this one.
        const TripStop &from = stops[previous];
        const TripStop &to = stops[i];
        // A missing distance would store a leg of 0 km: the whole round trip is refused instead.
        const int km = townDistance(from.town, to.town);
        if (km <= 0)
            return failure(TripError::MissingDistance,
                           QStringLiteral("Nincs tárolt távolság a(z) %1 és a(z) %2 úticél között, "
                                          "ezért a körút nem menthető.")
                               .arg(stopLabel(from), stopLabel(to)));
        if (!writeLeg(QStringLiteral("K"), dates[i], km, to, nullptr))
            return noPrice();
        previous = i;
    }

    // Home from the last destination, on the last stop's day (the last rest day, if any).
    const TripStop &last = stops[previous];
    if (!writeLeg(QStringLiteral("V"), dates.last(), last.homeKm, last, &car))
        return noPrice();
    return out;
}

qint64 largestRoundTripNumber()
{
    // roundTripRows numbers round trips from base + 1 upward, so using this maximum as the base
    // gives numbers not yet stored.
    return scalarInt(QStringLiteral("SELECT MAX(korutid) FROM utazas"));
}

bool deleteTrip(qint64 tripId, QString *error)
{
    return inTransaction(
        [&](QString *reason) {
            QSqlQuery q = run(QStringLiteral("SELECT korut, korutid FROM utazas WHERE id = ?"), {tripId}, reason);
            if (!q.isActive())
                return false;
            if (!q.next()) {
                *reason = QStringLiteral("A törlendő utazás nem található.");
                return false;
            }
            // A row counts as a leg when it has a leg mark and a round-trip number. The number is
            // copied out before finish closes the read, ahead of the delete in the same
            // transaction.
            const bool leg = !q.value(0).toString().isEmpty() && !q.value(1).isNull();
            const QVariant number = q.value(1);
            q.finish();
            // A leg never goes alone: a round trip without one of its legs would be a broken bracket.
            if (leg)
                return run(QStringLiteral("DELETE FROM utazas WHERE korutid = ?"), {number}, reason).isActive();
            return run(QStringLiteral("DELETE FROM utazas WHERE id = ?"), {tripId}, reason).isActive();
        },
        error);
}

std::optional<TripTotals> tripTotals(const QString &plate, const DateRange &range, QString *error)
{
    TripTotals t;
    QSqlQuery q = run(QStringLiteral("SELECT COALESCE(SUM(km), 0), COALESCE(SUM(liter), 0), COALESCE(SUM(forint), 0) "
                                     "FROM utazas WHERE rendszam = ? AND datum >= ? AND datum <= ?"),
                      {plate, sqlDate(range.first), sqlDate(range.last)}, error);
    // COALESCE makes an empty range give zeros rather than NULLs.
    if (!q.isActive())
        return std::nullopt;
    if (q.next()) {
        t.km = q.value(0).toLongLong();
        // Every row holds two decimals, so the sum does too once float noise is gone.
        t.liters = std::round(q.value(1).toDouble() * 100.0) / 100.0;
        t.cost = q.value(2).toLongLong();
    }
    return t;
}

QString noFuelPriceMessage(int fuelType, const QDate &day, bool showDay)
{
    // \n\r as the window has always shown it.
    const QString dayPart = showDay && day.isValid() ? QStringLiteral(" (") + regional::formatDate(day) + u')' : QString();
    // An invalid day leaves out both the month line and the day in parentheses.
    const QString month = day.isValid()
        ? missingPriceText(fuelType, {QDate(day.year(), day.month(), 1)}) + QStringLiteral(".\n\r")
        : QString();
    return month + QStringLiteral("Erre az időpontra még nincs olyan típusú üzemanyag ára felvéve az adatbázisba,\n\r"
                          "amilyen típusú üzemanyaggal ez a kocsi megy. Így erre az időszakra nem lehetséges az "
                          "útnyilvántartás könyvelése!\n\rElőször vigyen fel erre az időszakra")
        + dayPart + QStringLiteral(" érvényes üzemanyagárat!!!");
}

} // namespace zirp
