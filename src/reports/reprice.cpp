/*
 * Plans and applies the repricing of a car's trips over a period. planReprice reads each trip,
 * prices it again with TripPricer, and keeps only the trips whose cost or litres would change,
 * along with the days that have no fuel price. The text functions describe such a plan for a
 * preview and for its result. applyReprice then writes the planned values in one transaction, and
 * only while every row still holds the values that were planned from.
 */
#include "reports/reprice.h"

#include "base/regional.h"
#include "booking/triprules.h"
#include "data/car.h"
#include "data/valuerules.h"

#include <QSqlError>
#include <QSqlQuery>
#include <cmath>

namespace zirp::reports {

namespace {

QString moneyText(qint64 amount)
{
    return regional::formatInt(amount) + QStringLiteral(" Ft");
}

QString signedMoneyText(qint64 amount)
{
    return (amount > 0 ? QStringLiteral("+") : QString()) + moneyText(amount);
}

QString litresText(double litres)
{
    return regional::formatNumber(litres, QStringLiteral("#,##0.#0"));
}

// Litres are compared at hundredths, so floating-point noise below that does not count as a
// change: 12.34 becomes 1234.
qint64 hundredths(double litres)
{
    return std::llround(litres * 100);
}

} // namespace

RepricePlan planReprice(const QString &plate, const DateRange &range, const KmRates &kmRates)
{
    RepricePlan plan;
    plan.plate = plate;
    const std::optional<Car> car = loadCar(plate);
    if (!car) {
        plan.error = QStringLiteral("Nincs ilyen rendszámú gépjármű az adatbázisban: %1.").arg(plate);
        return plan;
    }
    // A row out of range would be priced from a value that is not what it seems.
    if (!rowsFitForReport(QStringLiteral("utazas"), plate, &plan.error))
        return plan;
    QSqlQuery q = run(QStringLiteral("SELECT id, datum, km, liter, forint, partnernev FROM utazas "
                                     "WHERE rendszam = ? AND datum >= ? AND datum <= ? ORDER BY datum, id"),
                      {plate, sqlDate(range.first), sqlDate(range.last)}, &plan.error);
    // The reason is already in plan.error, set by run.
    if (!q.isActive())
        return plan;
    TripPricer pricer(*car, kmRates, range);
    while (q.next()) {
        RepricedTrip t;
        t.id = q.value(0).toLongLong();
        t.day = dateFromSql(q.value(1));
        t.km = q.value(2).toLongLong();
        t.oldLiters = q.value(3).toDouble();
        t.oldCost = q.value(4).toLongLong();
        t.partner = q.value(5).toString();
        // When the pricer fails, the plan keeps the changes found so far, but plan.error is set.
        const std::optional<TripFigures> now = pricer(t.day, t.km, &plan.error);
        if (!now)
            return plan;
        if (!now->priced()) {
            // Each day without a price is listed once, in date order as the query returns them.
            // Its trips are left out of the changes.
            if (!plan.unpriced.contains(t.day))
                plan.unpriced << t.day;
            continue;
        }
        t.newLiters = now->liters;
        t.newCost = now->cost;
        // A trip whose cost is unchanged and whose litres differ by less than a hundredth is not
        // rewritten.
        if (t.newCost == t.oldCost && hundredths(t.newLiters) == hundredths(t.oldLiters))
            continue;
        plan.difference += t.newCost - t.oldCost;
        plan.changes << t;
    }
    if (q.lastError().isValid())
        plan.error = q.lastError().text();
    return plan;
}

QString repriceTotalText(const RepricePlan &plan)
{
    // Days without a price take precedence over any changes: the whole plan is described as
    // impossible to carry out.
    if (!plan.unpriced.isEmpty()) {
        QStringList days;
        for (const QDate &d : plan.unpriced)
            days << regional::formatDate(d);
        return QStringLiteral("Az újraárazás nem végezhető el, mert ezekre a napokra nincs üzemanyagár rögzítve: %1. "
                              "Rögzítse a napok árát, vagy törölje a napok utazásait, majd árazza újra az időszakot!")
            .arg(days.join(QStringLiteral(", ")));
    }
    if (plan.changes.isEmpty())
        return QStringLiteral("A(z) %1 gépjármű időszakának minden utazása a most tárolt árak, norma és km-díj szerint "
                              "van árazva; nincs mit újraárazni.").arg(plan.plate);
    return QStringLiteral("A(z) %1 gépjármű időszakában %2 utazás költsége vagy üzemanyaga változik; a költségek "
                          "eltérése összesen %3.")
        .arg(plan.plate)
        .arg(plan.changes.size())
        .arg(signedMoneyText(plan.difference));
}

QString repriceChangeText(const RepricedTrip &t)
{
    return QStringLiteral("%1  %2 km  %3 → %4 liter  %5 → %6 (%7)")
        .arg(t.partner, regional::formatInt(t.km), litresText(t.oldLiters), litresText(t.newLiters),
             moneyText(t.oldCost), moneyText(t.newCost), signedMoneyText(t.newCost - t.oldCost));
}

QStringList repricePreviewLines(const RepricePlan &plan)
{
    QStringList lines;
    for (const RepricedTrip &t : plan.changes)
        lines << regional::formatDate(t.day) + QStringLiteral("  ") + repriceChangeText(t);
    lines << repriceTotalText(plan);
    return lines;
}

QString repriceDoneText(const RepricePlan &plan)
{
    return QStringLiteral("Az újraárazás kész: %1 utazás új értékei tárolva, a költségek eltérése összesen %2.")
        .arg(plan.changes.size())
        .arg(signedMoneyText(plan.difference));
}

QString repriceFailedText(const QString &reason)
{
    return QStringLiteral("Az újraárazás nem sikerült, semmi sem változott. ") + reason;
}

bool applyReprice(const RepricePlan &plan, QString *error)
{
    // When the plan cannot be applied, nothing is written and the refusal's reason is the plan's
    // total text.
    if (!plan.canApply()) {
        if (error)
            *error = repriceTotalText(plan);
        return false;
    }
    return inTransaction(
        [&](QString *reason) {
            QSqlQuery update(db());
            // The update matches a row only while its stored cost and its litres in hundredths
            // still equal the planned old values. A row edited since the preview therefore matches
            // nothing.
            if (!update.prepare(QStringLiteral("UPDATE utazas SET liter = ?, forint = ? WHERE id = ? AND rendszam = ? "
                                               "AND forint = ? AND round(liter * 100) = ?"))) {
                *reason = update.lastError().text();
                return false;
            }
            for (const RepricedTrip &t : plan.changes) {
                // Every new value is checked against the register's value rules before it is
                // written. The first value that fails stops the batch with a reason naming its
                // day.
                QString problem = valueProblem(QStringLiteral("utazas"), QStringLiteral("liter"), t.newLiters);
                if (problem.isEmpty())
                    problem = valueProblem(QStringLiteral("utazas"), QStringLiteral("forint"), t.newCost);
                if (!problem.isEmpty()) {
                    *reason = QStringLiteral("A(z) %1 napi utazás új értéke nem tárolható: %2.")
                                  .arg(regional::formatDate(t.day), problem);
                    return false;
                }
                // The binds follow the order of the placeholders. The litres are compared through
                // round(liter * 100) against hundredths(oldLiters), so both sides are whole
                // hundredths.
                update.addBindValue(t.newLiters);
                update.addBindValue(t.newCost);
                update.addBindValue(t.id);
                update.addBindValue(plan.plate);
                update.addBindValue(t.oldCost);
                update.addBindValue(hundredths(t.oldLiters));
                if (!update.exec()) {
                    *reason = update.lastError().text();
                    return false;
                }
                // Anything other than exactly one row, for example 0 when the trip was changed or
                // deleted after the preview, makes the lambda fail with its reason for
                // inTransaction.
                if (update.numRowsAffected() != 1) {
                    *reason = QStringLiteral("A(z) %1 napi utazás az előnézet óta megváltozott vagy törlődött; "
                                             "semmi sem változott. Árazza újra az időszakot még egyszer!")
                                  .arg(regional::formatDate(t.day));
                    return false;
                }
            }
            return true;
        },
        error);
}

} // namespace zirp::reports
