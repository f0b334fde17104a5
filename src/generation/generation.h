#pragma once
#include "base/longjob.h"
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

struct GenerationRequest {
    QString plate;
    double norm = 0.0;   // the car's `norma`, litres per 100 km
    int fuelType = 0;    // the car's `uzemanyagtipus`
    PeriodKind period = PeriodKind::Year;
    QDate date;
    DayChoice dayChoice = DayChoice::AnyDay;
    DestinationFilter filter = DestinationFilter::All;
    LimitKind limitKind = LimitKind::Money;
    qint64 target = 0;   // whole currency units, kilometres or litres
    int kmforint = 9;    // flat rate per kilometre from the settings
    std::optional<quint32> seed;  // fixed in tests; otherwise drawn from std::random_device
};

enum class GenerationStatus {
    Finished,       // the total reached 99.5 % of the target (or already had)
    NoDestination,  // no destination of the car passes the filter
    NoFuelPrice,    // a drawn day has no fuel price; trips booked before stay
    Unreachable,    // the target cannot be reached with the destinations and days at hand
    DatabaseError,  // the database refused a statement (a trip's insert); trips booked before stay
    Cancelled,      // the progress callback asked to stop; trips booked before stay
};

struct GenerationProgress {
    double current = 0.0;  // the car's total of the measure over the period
    double target = 0.0;
    int tripsBooked = 0;
};

struct GenerationResult {
    GenerationStatus status = GenerationStatus::Finished;
    QString message;        // the Hungarian text the window shows at the end
    int tripsBooked = 0;
    double startTotal = 0.0;
    double finalTotal = 0.0;  // litres with two decimals, the others whole
};

// Called when the run starts, after every `progressIntervalMs` of work and at the end;
// returning false cancels the run. An interval of 0 reports after every trip.
using GenerationProgressFn = std::function<bool(const GenerationProgress &)>;

// Books there-and-back trips of the car on drawn days of the period until its total of
// the measure reaches 99.5 % of the target, each priority class taking its share.
GenerationResult RunGeneration(const GenerationRequest &request, const GenerationProgressFn &progress = {},
                               int progressIntervalMs = LongJob::kDefaultIntervalMs);
// The same under a long job: each report's text is generationProgressText, its `done` and
// `total` the current total and the target; the job's cancel stops the run (Cancelled).
GenerationResult RunGeneration(const GenerationRequest &request, LongJob &job);

// What the generation window read from its steps; -1 where nothing is chosen.
struct GenerationInputs {
    bool carChosen = false;
    int period = -1;
    int dayChoice = -1;
    int limitKind = -1;
    int filter = -1;
    QString targetText;
};

// The window's checks, in their fixed order. `message` is empty when all pass, and `target`
// then holds the typed whole number; `focusTarget` says the message is about the target field.
struct GenerationInputCheck {
    QString message;
    bool focusTarget = false;
    qint64 target = 0;
    bool ok() const { return message.isEmpty(); }
};
GenerationInputCheck checkGenerationInputs(const GenerationInputs &in);

// "Jelenleg: T / Elérendő: L", both as "#,##0".
QString generationProgressText(double current, double target);

// The texts the run ends with.
QString generationFinishedText();
QString noDestinationText();
QString noFuelPriceText(const QDate &day);

} // namespace zirp
