#pragma once
#include "base/longjob.h"
#include "data/car.h"
#include "data/kmrates.h"
#include "generation/calendar.h"

#include <QDate>
#include <QString>
#include <functional>
#include <optional>

namespace zirp {

// The measure that the target counts: the `forint`, `km` or `liter` column of the trips.
enum class LimitKind { Money = 0, Kilometres = 1, Litres = 2 };

// Which of the car's destinations may be visited, in the order of the window's radio group.
enum class DestinationFilter { All = 0, DomesticOnly = 1, ForeignOnly = 2 };

// The largest target the window's field holds (eight digits); the run refuses a larger one
// whoever asks for it.
constexpr qint64 kMaxGenerationTarget = 99999999;
// More trips a day than a car can drive: a run estimated beyond this is refused before it starts.
constexpr int kMaxTripsPerDay = 50;

struct GenerationRequest {
    QString plate;
    double norm = 0.0;   // the car's pricing norm (Car::pricingNorm), litres per 100 km
    int fuelType = 0;    // the car's pricing fuel (Car::pricingFuelType)
    Drive drive = Drive::Combustion;
    PeriodKind period = PeriodKind::Year;
    QDate date;
    QDate lastDate;      // with PeriodKind::Range the period is date..lastDate, both included
    DayChoice dayChoice = DayChoice::AnyDay;
    DestinationFilter filter = DestinationFilter::All;
    LimitKind limitKind = LimitKind::Money;
    qint64 target = 0;   // whole currency units, kilometres or litres
    KmRates kmforint = 9;  // flat rate per kilometre; each trip takes its own day's
    std::optional<quint32> seed;  // fixed in tests; otherwise drawn from std::random_device
    // Books only trips that keep the car's data passing the check: the business km between two
    // consecutive odometer readings within their distance, at most 1,500 km a day, and the
    // period's litres within what was refuelled in it (when anything was). Set for the business share.
    bool keepToReadings = false;
};

enum class GenerationStatus {
    Finished,       // the total reached 99.5 % of the target (or already had)
    NoDestination,  // no destination of the car passes the filter
    MissingFuelPrice,  // a drawable day of the period has no price for the car's fuel; nothing booked
    NoFuelPrice,    // a drawn day lost its price while the run went on (another writer); trips booked before stay
    Unreachable,    // the target cannot be reached with the destinations and days at hand
    DatabaseError,  // the database refused a statement (a trip's insert); trips booked before stay
    Cancelled,      // the progress callback asked to stop; trips booked before stay
    TooManyTrips,   // the estimate is beyond what a car can drive in the period; nothing booked
    InvalidTarget,  // the target is not within 1..kMaxGenerationTarget; nothing booked
    NoRuleForDay,   // the period reaches days the car's drive has no legal rule for; nothing booked
};

// A request for `car` with its pricing norm and fuel, its drive and the stored per-km rates; the
// period, the days and the target are the caller's.
GenerationRequest requestForCar(const Car &car);

struct GenerationProgress {
    double current = 0.0;  // the car's total of the measure over the period
    double target = 0.0;
    int tripsBooked = 0;
};

struct [[nodiscard]] GenerationResult {
    GenerationStatus status = GenerationStatus::Finished;
    QString message;        // the Hungarian text the window shows at the end
    int tripsBooked = 0;
    qint64 estimatedTrips = 0;  // trips the run was expected to need (0 when not estimated)
    double startTotal = 0.0;
    double finalTotal = 0.0;  // litres with two decimals, the others whole
    QList<qint64> tripIds;    // the ids of the trips this run stored, so it can be taken back
};

// Called when the run starts, after every `progressIntervalMs` of work and at the end;
// returning false cancels the run. An interval of 0 reports after every trip.
using GenerationProgressFn = std::function<bool(const GenerationProgress &)>;

// Books there-and-back trips of the car on drawn days of the period until its total of
// the measure reaches 99.5 % of the target, each priority class taking its share. Before the
// first trip the trips needed are estimated (what is missing ÷ the average measure of the
// drawable destinations); beyond kMaxTripsPerDay per eligible day the run books nothing.
GenerationResult runGeneration(const GenerationRequest &request, const GenerationProgressFn &progress = {},
                               int progressIntervalMs = LongJob::kDefaultIntervalMs);
// The same under a long job: each report's text is generationProgressText, its `done` and
// `total` the current total and the target; the job's cancel stops the run (Cancelled).
GenerationResult runGeneration(const GenerationRequest &request, LongJob &job);

// The fourth target, "Üzleti arány": the km to reach for a business share in percent of the km
// driven between the readings on the period's first and last day. `totalKm` = (end − start) ×
// share, rounded down; `missingKm` = totalKm − the business km already booked in the period.
// Without a reading on either day `message` names the missing one(s) and nothing is computed.
struct [[nodiscard]] ShareTarget {
    qint64 startKm = 0, endKm = 0;
    qint64 totalKm = 0;
    qint64 bookedKm = 0;
    qint64 missingKm = 0;
    QString message;
    bool ok() const { return message.isEmpty(); }
};
ShareTarget shareTarget(const QString &plate, const QDate &first, const QDate &last, int percent);
// The run of a share target: a km target with keepToReadings set.
GenerationRequest shareRequest(GenerationRequest base, const ShareTarget &target);

// What the generation window read from its steps; -1 where nothing is chosen.
struct GenerationInputs {
    bool carChosen = false;
    int period = -1;
    int dayChoice = -1;
    int limitKind = -1;  // 3: the business share in percent
    int filter = -1;
    QString targetText;
};

// The window's checks, in their fixed order. `message` is empty when all pass, and `target`
// then holds the typed whole number; `focusTarget` says the message is about the target field.
struct [[nodiscard]] GenerationInputCheck {
    QString message;
    bool focusTarget = false;
    qint64 target = 0;
    bool ok() const { return message.isEmpty(); }
};
GenerationInputCheck checkGenerationInputs(const GenerationInputs &in);

// The run's estimate: trips needed for `missing` units when a trip brings `averagePerTrip`
// on average (rounded up; 0 when nothing is missing or the average is not positive).
qint64 estimateTrips(double missing, double averagePerTrip);

// The car's total of the request's measure over its period as it stands (what "Jelenleg" shows,
// after a take-back as well); nothing when the database refused the query.
std::optional<double> periodTotal(const GenerationRequest &request, QString *error = nullptr);

// "Jelenleg: T / Elérendő: L", both as "#,##0".
QString generationProgressText(double current, double target);

// The months of the request's period in which a day the run may draw has no price for the car's
// fuel; empty when every such day has one. A run checks this before it books anything.
QList<QDate> monthsWithoutFuelPrice(const GenerationRequest &request);
// "2026. január, február: nincs 95-ös ólommentes ár", and that nothing was booked.
QString missingFuelPriceText(const GenerationRequest &request, const QList<QDate> &months);

// The texts the run ends with.
QString generationFinishedText();
QString noDestinationText();
QString noFuelPriceText(const QDate &day);

} // namespace zirp
