#pragma once
#include "data/database.h"
#include "data/kmrates.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace zirp::reports {

// One thing the check ("Ellenőrzés") found in a car's period: what is wrong, with its figures
// and what to do, as one Hungarian sentence or two.
struct AuditFinding {
    enum class Kind { Stretch, Descending, Litres, NoPrice, CostDiffers, ZeroKm, LongDay, YearReading };
    Kind kind = Kind::Stretch;
    bool warning = false;   // may have an explanation (the litres); the rest are faults
    QString plate;
    QDate first, last;      // the days it is about (the same day when one)
    QString text;

    // "2024.03.01–2024.04.01", or the one day.
    QString daysText() const;
    // "ABC123  2024.03.01–2024.04.01  text": how the command line shows it.
    QString line() const;
};

struct [[nodiscard]] AuditResult {
    QList<AuditFinding> findings;
    QString error;  // the database's reason when the data could not be read
    bool ok() const { return error.isEmpty(); }
};

// The check of a car's period (both days included). `kmforint` is the flat rate by period a
// trip's cost was worked out with (each trip its own day's). A fully electric car is priced as
// the law counts it (Car::pricingNorm) and its litres are not held to refuellings. The rules:
// - the business km between two consecutive readings (see readingStretches) exceed the distance;
// - a reading is lower than the one before it by date (any register);
// - when the period has refuellings, the litres of its trips exceed the litres refuelled (warning);
// - a trip on a day without a fuel price, or whose cost is not what the day's price, the car's
//   norm and `kmforint` give now (booking's rule, TripPricer);
// - a trip of 0 km, or more than kMaxKmPerDay km of trips on one day.
// - a whole year with trips lacks a reading (own, refuelling or service) on its first or last day.
// Stretches and readings are checked when they touch the period.
AuditResult auditPeriod(const QString &plate, const DateRange &range, const KmRates &kmforint);

// A year, quarter or month ("2024", "2024. 1. negyedév" or "2024Q1", "2024.03") as its days;
// nothing when the text is none of them.
std::optional<DateRange> auditRange(const QString &periodText);

// The title of the printed findings: "A(z) ABC123 rendszámú gépjármű 2024 időszakának ellenőrzése".
QString auditTitle(const QString &plate, const QString &periodText);
// The question before a trip log is printed when the check found something.
QString printAnywayQuestion(int findings);

} // namespace zirp::reports
