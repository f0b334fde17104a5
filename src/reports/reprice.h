#pragma once
#include "data/database.h"
#include "data/kmrates.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace zirp::reports {

// "Újraárazás": a period's trips priced again from the fuel prices, the car's norm and the flat
// rate stored now, by booking's own rule, after a price table was corrected. The plan is the
// preview; applying it changes exactly the planned trips, all in one transaction.
struct RepricedTrip {
    qint64 id = 0;
    QDate day;
    QString partner;
    qint64 km = 0;
    double oldLiters = 0, newLiters = 0;
    qint64 oldCost = 0, newCost = 0;
};

struct [[nodiscard]] RepricePlan {
    QString plate;
    QList<RepricedTrip> changes;  // only the trips whose litres or cost change, by day
    qint64 difference = 0;        // new costs minus old ones
    QList<QDate> unpriced;        // days of trips without a fuel price: nothing can be re-priced then
    QString error;                // the database's reason, or why the period cannot be read
    bool ok() const { return error.isEmpty(); }
    bool canApply() const { return ok() && unpriced.isEmpty() && !changes.isEmpty(); }
};

// `kmforint`: the flat rate of the settings, as the check takes it.
RepricePlan planReprice(const QString &plate, const DateRange &range, const KmRates &kmRates);

// One line per changed trip ("2024.01.05  Alfa Kft  120 km  9,00 → 9,00 liter  6 328 Ft → 6 400 Ft
// (+72 Ft)"), then the total; or why nothing can be done.
QStringList repricePreviewLines(const RepricePlan &plan);
// A changed trip without its day: "Alfa Kft  120 km  9,00 → 9,00 liter  6 328 Ft → 6 400 Ft (+72 Ft)".
QString repriceChangeText(const RepricedTrip &trip);
QString repriceTotalText(const RepricePlan &plan);
QString repriceDoneText(const RepricePlan &plan);
QString repriceFailedText(const QString &reason);

// Writes the plan in one transaction. A trip changed or deleted since the plan was made stops it
// and nothing is written; so does a value the trip rules would refuse.
[[nodiscard]] bool applyReprice(const RepricePlan &plan, QString *error);

} // namespace zirp::reports
