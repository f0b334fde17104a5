#pragma once
#include "data/car.h"
#include "data/database.h"
#include "data/destinations.h"
#include "data/kmrates.h"
#include "data/trips.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QtGlobal>
#include <optional>
#include <vector>

namespace zirp {

// ---- Pricing -------------------------------------------------------------------------------

// Fuel price of a fuel type on a day: the `ar` of the first price row of that type whose
// period covers the day; kNoFuelPrice when there is none. A failed statement is no answer:
// nothing comes back and `error` holds the database's reason.
constexpr int kNoFuelPrice = -1;
[[nodiscard]] std::optional<int> lookupFuelPrice(int fuelType, const QDate &day, QString *error);
// What a window or a run says when the price could not be read, the database's reason included.
QString fuelPriceFailedMessage(const QString &reason);

// The same lookup with its statement prepared once, for runs that ask day after day.
class FuelPriceLookup {
public:
    explicit FuelPriceLookup(int fuelType);
    // For a run over `period` that asks for thousands of days: the price rows of the fuel that
    // touch the period are read once and each day is answered from them by the same rule.
    FuelPriceLookup(int fuelType, const DateRange &period);
    // As lookupFuelPrice.
    [[nodiscard]] std::optional<int> operator()(const QDate &day, QString *error = nullptr);

private:
    struct PriceRow {
        QByteArray first, last;  // as stored: ISO texts compare as SQLite compares them
        int price = kNoFuelPrice;
    };
    int m_fuelType;
    QSqlQuery m_query;
    bool m_prepared = false;
    QString m_prepareError;
    DateRange m_period;              // the days answered from m_rows (none when not valid)
    std::vector<PriceRow> m_rows;    // in the order they were entered
};

// Litres of a trip: km × norm / 100, taking the norm as the decimal it was typed as,
// rounded to two places with a half going up (37 km at 7.5 gives 2.78).
double tripLiters(qint64 km, double norm);

// Cost of a trip: km × norm × price / 100 + km × kmforint in double precision, rounded to
// the nearest whole unit with an exact half going to the even neighbour. Kilometres and cost
// are 64-bit, so a long distance there and back cannot wrap.
qint64 tripCost(qint64 km, double norm, int price, int kmforint);

// What a trip is worth by the figures stored now: the fuel price of its day for the car's fuel,
// the car's norm and the flat rate per km. Booking's rule, asked by the check and by re-pricing,
// so that all three agree on what a trip should cost.
struct TripFigures {
    int price = kNoFuelPrice;  // of the day; kNoFuelPrice when the day has none (nothing else is set)
    double liters = 0;
    qint64 cost = 0;
    bool priced() const { return price != kNoFuelPrice; }
};

class TripPricer {
public:
    // `period`: the days that will be asked, so their prices are read once (see FuelPriceLookup).
    TripPricer(const Car &car, const KmRates &kmRates, const DateRange &period);
    // A failed statement gives nothing back, with the database's reason in `error`.
    [[nodiscard]] std::optional<TripFigures> operator()(const QDate &day, qint64 km, QString *error = nullptr);

private:
    double m_norm;
    KmRates m_kmRates;
    FuelPriceLookup m_prices;
};

// ---- Repeat days ---------------------------------------------------------------------------

// The repeat choices of the booking window, numbered as its radio items.
enum class RepeatChoice {
    None = -1,          // the anchor day only
    EveryDay = 0,       // every day of the anchor's month
    WorkOrRestDays = 1, // Monday..Friday of the month, or Saturdays and Sundays when the anchor is one
    SameWeekday = 2,    // every day of the month on the anchor's weekday
    IsoWeek = 3,        // the anchor's ISO week (Monday..Sunday), only the days in the anchor's year
};

// The days a trip is written on, in calendar order. Public holidays play no part here.
QList<QDate> repeatDays(const QDate &anchor, RepeatChoice choice);

// ---- Trip rows -----------------------------------------------------------------------------

// A trip is written for a car (the last leg of a round trip goes to its owner) to a stop: a
// destination, or a rest day of a round trip. Both are the records of the data layer.
using TripCar = Car;
using TripStop = Destination;

std::optional<TripCar> loadTripCar(const QString &plate);
std::optional<TripStop> loadTripStop(int partnerId);

// The booking window's message for a day without a fuel price: first the month and the fuel's
// name as generation names them ("2026. január: nincs 95-ös ólommentes ár"), then what to do;
// the day itself is written out when `showDay` is set.
QString noFuelPriceMessage(int fuelType, const QDate &day, bool showDay = false);

// Why a car cannot be booked on a day its drive has no legal rule for (a fully electric car
// before electricRuleStart()); empty when it can.
QString driveDayProblem(const TripCar &car, const QDate &day);

enum class TripError { None, NoFuelPrice, NoStops, BadStops, MissingDistance, DatabaseError, NoRuleForDay };

// Rows to write, or why there are none (`message` is the Hungarian text to show).
struct [[nodiscard]] TripRows {
    QList<TripRow> rows;
    TripError error = TripError::None;
    QString message;
    bool ok() const { return error == TripError::None; }
};

// Every row is priced with the car's pricing norm and fuel (Car::pricingNorm) and the per-km
// rate of its own day.

// A single trip to `stop` on the repeat days of `day`, all rows priced with `day`'s fuel price.
// The comment's first line is stored.
TripRows singleTripRows(const TripCar &car, const TripStop &stop, const QDate &day, bool thereAndBack,
                        RepeatChoice repeat, const QString &comment, const KmRates &kmRates);

// The legs of a round trip home → stops → home starting on `firstDay`. A rest day moves the
// following stops one day on; a round trip with rest days cannot be repeated. Each leg is
// priced on its stop's own date; the k-th repeated day gets number `base` + k. Rows come
// leg by leg (every day of "E", then of the first "K", ...). A middle leg between towns
// without a stored distance makes the whole round trip an error.
TripRows roundTripRows(const TripCar &car, const QDate &firstDay, const QList<TripStop> &stops,
                       RepeatChoice repeat, const QString &comment, const KmRates &kmRates, qint64 base);

// The day of each stop: the first day, one day later after each rest day.
QList<QDate> stopDays(const QDate &firstDay, const QList<TripStop> &stops);

// The largest round-trip number of all cars; 0 when there is none.
qint64 largestRoundTripNumber();

// Deletes a trip by its id; a leg of a round trip takes every row of its number with it.
[[nodiscard]] bool deleteTrip(qint64 tripId, QString *error = nullptr);

// ---- Totals --------------------------------------------------------------------------------

struct TripTotals {
    qint64 km = 0;
    double liters = 0;
    qint64 cost = 0;
};

// Sums of a car's trips in a date range (monthRange / yearRange); no trips read as 0. A failed
// statement gives nothing back, with the database's reason in `error`.
[[nodiscard]] std::optional<TripTotals> tripTotals(const QString &plate, const DateRange &range, QString *error);

} // namespace zirp
