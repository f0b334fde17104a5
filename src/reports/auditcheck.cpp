/*
 * Checks a car's stored trips, odometer readings and refuellings for one period and lists each
 * problem as a Hungarian finding with its days. auditPeriod first checks every register's values
 * and loads the readings. It then reads the trips over a range widened to the stretches that touch
 * the period, and the fuel's distinct prices. Next it runs the reading, stretch, litre, per-trip,
 * per-day and year-end checks in turn. Findings are collected through one lambda and finally
 * ordered by their first day. The small helpers format days, km, litres and money for the finding
 * texts.
 */
#include "reports/auditcheck.h"

#include "data/valuerules.h"
#include "base/regional.h"
#include "booking/triprules.h"
#include "data/car.h"
#include "data/readings.h"
#include "reports/selection.h"

#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <cmath>

namespace zirp::reports {

namespace {

QString day(const QDate &d)
{
    return regional::formatDate(d);
}

QString kmText(qint64 km)
{
    return regional::formatInt(km) + QStringLiteral(" km");
}

// Takes hundredths of a litre, the unit the trips' litres are kept in here. For example, 1234 is
// shown as 12.34 litres in the regional format.
QString litreText(qint64 hundredths)
{
    return regional::formatNumber(double(hundredths) / 100.0, QStringLiteral("#,##0.#0")) + QStringLiteral(" liter");
}

// One trip of the period as the check needs it: its litres are held in hundredths so that they can
// be summed without floating-point drift.
struct TripRead {
    QDate day;
    qint64 km = 0;
    qint64 litreHundredths = 0;
    qint64 cost = 0;
    QString partner;
};

QString moneyText(qint64 amount)
{
    return regional::formatInt(amount) + QStringLiteral(" Ft");
}

QString tripName(const TripRead &t)
{
    // Gives an empty string when the trip has no partner, so the sentence reads "utazás" with
    // nothing in brackets after it.
    return t.partner.isEmpty() ? QString() : QStringLiteral(" (") + t.partner + u')';
}

} // namespace

QString AuditFinding::daysText() const
{
    return first == last ? day(first) : day(first) + QStringLiteral("–") + day(last);
}

QString AuditFinding::line() const
{
    return plate + QStringLiteral("  ") + daysText() + QStringLiteral("  ") + text;
}

// Gives nothing when Period::fromText does not recognise the trimmed text. Otherwise it gives that
// period's first and last day.
std::optional<DateRange> auditRange(const QString &periodText)
{
    const std::optional<Period> p = Period::fromText(periodText.trimmed());
    if (!p)
        return std::nullopt;
    return p->range();
}

QString auditTitle(const QString &plate, const QString &periodText)
{
    return QStringLiteral("A(z) ") + plate + QStringLiteral(" rendszámú gépjármű ") + periodText
        + QStringLiteral(" időszakának ellenőrzése");
}

QString printAnywayQuestion(int findings)
{
    return QStringLiteral("Az ellenőrzés %1 hibát vagy figyelmeztetést talált az időszak adataiban. Kinyomtatja "
                          "mégis az útnyilvántartást? (Nem: a program megmutatja, mit talált.)")
        .arg(findings);
}

namespace {
// The tax rules want the odometer on the first and the last day of a year's log; a month or a
// quarter is not held to it.
QList<QDate> missingYearReadings(const QList<OdometerReading> &readings, const DateRange &range, bool anyTrip)
{
    // Only a range that runs exactly from January 1 to December 31 of one year counts as whole. A
    // period with no trips is never held to the year-end readings.
    const bool wholeYear = range.first == QDate(range.first.year(), 1, 1)
        && range.last == QDate(range.first.year(), 12, 31);
    if (!wholeYear || !anyTrip)
        return {};
    QList<QDate> missing;
    // Each end day must have at least one loaded reading dated on it, or that day is reported as
    // missing.
    for (const QDate &d : {range.first, range.last}) {
        const bool found = std::any_of(readings.begin(), readings.end(),
                                       [&](const OdometerReading &r) { return r.date == d; });
        if (!found)
            missing << d;
    }
    return missing;
}
} // namespace

// Any failure to read ends the check at once, with result.error set and with whatever findings
// were made up to then.
AuditResult auditPeriod(const QString &plate, const DateRange &range, const KmRates &kmforint)
{
    AuditResult result;
    // Every finding gets the checked plate. Their order here is the order of the checks, which the
    // final stable sort keeps for findings on the same first day.
    auto finding = [&](AuditFinding::Kind kind, bool warning, const QDate &first, const QDate &last,
                       const QString &text) { result.findings.append({kind, warning, plate, first, last, text}); };

    const std::optional<Car> car = loadCar(plate);
    if (!car) {
        result.error = QStringLiteral("Nincs ilyen rendszámú gépjármű az adatbázisban: %1.").arg(plate);
        return result;
    }
    // The check adds up trips, litres and readings: a row out of range would make its findings wrong.
    for (const char *table : {"utazas", "tankolas", "szerviz", "kmora"}) {
        // One register with a value out of range stops the whole check, with that register's
        // reason in result.error.
        if (!rowsFitForReport(QLatin1String(table), plate, &result.error))
            return result;
    }
    const std::optional<QList<OdometerReading>> readings = loadReadings(plate, &result.error);
    if (!readings)
        return result;

    // The stretches that touch the period, and the days whose trips they need.
    QList<ReadingStretch> stretches = readingStretches(*readings, {});
    QList<int> touching;
    for (int i = 0; i < stretches.size(); ++i) {
        if (stretches[i].from.date <= range.last && stretches[i].to.date >= range.first)
            touching << i;
    }
    // The trips are read from the earliest touching stretch's start to the latest one's end. This
    // lets a stretch that starts before the period, or ends after it, sum all of its trip km.
    QDate readFrom = range.first, readTo = range.last;
    if (!touching.isEmpty()) {
        readFrom = std::min(readFrom, stretches[touching.first()].from.date);
        readTo = std::max(readTo, stretches[touching.last()].to.date);
    }

    QString reason;
    // The fuel's prices, to tell which one a wrong cost was worked out with.
    QList<int> distinctPrices;
    {
        // Only the prices of the car's pricing fuel type are read, in ascending order. They are
        // used later to name the price that a wrong stored cost matches.
        QSqlQuery q = run(QStringLiteral("SELECT DISTINCT ar FROM uzemanyag WHERE tipus = ? AND ar IS NOT NULL "
                                         "ORDER BY ar"),
                          {car->pricingFuelType()}, &reason);
        if (!q.isActive()) {
            result.error = reason;
            return result;
        }
        while (q.next())
            distinctPrices << q.value(0).toInt();
    }

    QList<TripRead> trips;  // of the period
    QList<QPair<QDate, qint64>> kmByDay;  // of the whole read range
    {
        QSqlQuery q = run(QStringLiteral("SELECT datum, km, liter, forint, partnernev FROM utazas "
                                         "WHERE rendszam = ? AND datum >= ? AND datum <= ? ORDER BY datum, id"),
                          {plate, sqlDate(readFrom), sqlDate(readTo)}, &reason);
        if (!q.isActive()) {
            result.error = reason;
            return result;
        }
        // The rows come ordered by date, so each new date text opens one kmByDay entry and later
        // rows of that day add to it. A row whose date does not parse opens no entry and is
        // skipped entirely.
        QString lastText;
        QDate d;
        while (q.next()) {
            const QString text = q.value(0).toString();
            if (text != lastText) {
                lastText = text;
                d = dateFromSql(q.value(0));
                if (d.isValid())
                    kmByDay.append({d, 0});
            }
            if (!d.isValid())
                continue;
            const qint64 km = q.value(1).toLongLong();
            kmByDay.last().second += km;
            // Only trips inside the period are checked one by one. The trips of the widened range
            // are used for the km sums alone.
            if (d >= range.first && d <= range.last)
                trips.append({d, km, std::llround(q.value(2).toDouble() * 100), q.value(3).toLongLong(),
                              q.value(4).toString()});
        }
        if (q.lastError().isValid()) {
            result.error = q.lastError().text();
            return result;
        }
    }

    // Readings: each against the one before it by date.
    for (int i = 0; i + 1 < readings->size(); ++i) {
        // A pair is reported only when it overlaps the period. For example, readings of 20 000 km
        // on one day and then 19 500 km on a later day give a Descending finding.
        const OdometerReading &a = readings->at(i), &b = readings->at(i + 1);
        if (b.km < a.km && a.date <= range.last && b.date >= range.first)
            finding(AuditFinding::Kind::Descending, false, a.date, b.date,
                    QStringLiteral("A km-óra állás csökken: a(z) %1 állás után a(z) %2 állás következik. Javítsa a "
                                   "hibás km-óra állást!").arg(readingText(a), readingText(b)));
    }
    // The stretches are rebuilt, now with the km per day, so that each one carries its business
    // km. The indices in `touching` from the first pass are reused, and both passes are built from
    // the same readings.
    stretches = readingStretches(*readings, kmByDay);
    for (int i : touching) {
        const ReadingStretch &s = stretches[i];
        // A negative distance is skipped because the Descending check already reports that pair.
        // For example, a distance of 800 km with 950 business km booked gives a Stretch finding.
        if (s.distance() >= 0 && s.businessKm > s.distance())
            finding(AuditFinding::Kind::Stretch, false, s.from.date, s.to.date,
                    QStringLiteral("A(z) %1 és a(z) %2 km-óra állás között %3 a megtett távolság, de %4 üzleti utat "
                                   "könyveltek. Csökkentse az üzleti utakat, vagy javítsa a km-óra állást!")
                        .arg(readingText(s.from), readingText(s.to), kmText(s.distance()), kmText(s.businessKm)));
    }

    // Litres against what was refuelled, when anything was.
    {
        // A failure here leaves the database's reason in result.error and ends the check.
        const std::optional<RefuelledLitres> refuelled = refuelledLitres(plate, range.first, range.last, &result.error);
        if (!refuelled)
            return result;
        // Booked litres and refuelled litres are both compared in hundredths. The finding is only
        // a warning, because fuel left over from the period before can explain a small excess.
        qint64 booked = 0;
        for (const TripRead &t : trips)
            booked += t.litreHundredths;
        // Charging is not refuelling: an electric car's litres have nothing to be held to.
        if (car->drive != Drive::Electric && refuelled->refuellings > 0 && booked > refuelled->hundredths)
            finding(AuditFinding::Kind::Litres, true, range.first, range.last,
                    QStringLiteral("Figyelmeztetés: az időszak utazásaihoz %1 üzemanyagot könyveltek, többet, mint "
                                   "az időszakban tankolt %2. Az előző időszakból megmaradt üzemanyag kis többletet "
                                   "megmagyarázhat; nagyobb eltérésnél ellenőrizze az utazásokat és a tankolásokat!")
                        .arg(litreText(booked), litreText(refuelled->hundredths)));
    }

    // Each trip: its cost against what booking gives it now, its distance; each day: its km.
    TripPricer pricer(*car, kmforint, range);
    // A trip that the pricer cannot work out ends the check with its error. Zero km is tested
    // before the price, and each trip gets at most one finding.
    for (const TripRead &t : trips) {
        const std::optional<TripFigures> now = pricer(t.day, t.km, &result.error);
        if (!now)
            return result;
        if (t.km == 0) {
            finding(AuditFinding::Kind::ZeroKm, false, t.day, t.day,
                    QStringLiteral("A(z) %1 napi utazás%2 távolsága 0 km. Adja meg a partner távolságát, majd könyvelje "
                                   "újra az utazást!").arg(day(t.day), tripName(t)));
            continue;
        }
        if (!now->priced()) {
            finding(AuditFinding::Kind::NoPrice, false, t.day, t.day,
                    QStringLiteral("A(z) %1 napi utazás%2 napjára nincs üzemanyagár rögzítve. Rögzítse a nap árát, "
                                   "vagy törölje az utazást!").arg(day(t.day), tripName(t)));
            continue;
        }
        if (now->cost == t.cost)
            continue;
        // When another of the fuel's prices gives the stored cost, say so: the trip was priced on
        // another day's price, or before the price table was corrected.
        QString otherPrice;
        // The first other price, in ascending order, that reproduces the stored cost with the
        // car's norm and that day's km rate is named in the text.
        for (int other : distinctPrices) {
            if (other != now->price && tripCost(t.km, car->pricingNorm(), other, kmforint.on(t.day)) == t.cost) {
                otherPrice = QStringLiteral(" A tárolt költség %1 literenkénti árral számolt.").arg(moneyText(other));
                break;
            }
        }
        // A positive difference means today's pricing gives more than the stored cost. For
        // example, a stored 10 000 Ft against 10 500 Ft now shows "+500 Ft".
        const qint64 difference = now->cost - t.cost;
        finding(AuditFinding::Kind::CostDiffers, false, t.day, t.day,
                QStringLiteral("A(z) %1 napi utazás%2 tárolt költsége %3, de a nap üzemanyagára (%4 literenként), a "
                               "gépjármű normája és a km-díj szerint %5; az eltérés %6.%7 Ha az üzemanyagárat "
                               "javították, árazza újra az időszakot („Újraárazás”), különben könyvelje újra az "
                               "utazást!")
                    .arg(day(t.day), tripName(t), moneyText(t.cost), moneyText(now->price), moneyText(now->cost),
                         (difference > 0 ? QStringLiteral("+") : QString()) + moneyText(difference), otherPrice));
    }
    // Each day's km already sums every trip on that date. Days outside the period, which were read
    // only for the stretches, are not held to the daily limit.
    for (const auto &[d, km] : kmByDay) {
        if (d >= range.first && d <= range.last && km > kMaxKmPerDay)
            finding(AuditFinding::Kind::LongDay, false, d, d,
                    QStringLiteral("A(z) %1 napra %2 utazást könyveltek, több mint napi %3. Ossza el az utakat több "
                                   "napra!").arg(day(d), kmText(km), kmText(kMaxKmPerDay)));
    }
    for (const QDate &d : missingYearReadings(*readings, range, !trips.isEmpty()))
        finding(AuditFinding::Kind::YearReading, false, d, d,
                QStringLiteral("Az év útnyilvántartásához az év első és utolsó napjának km-óra állása kell, de %1 "
                               "napra nincs rögzítve. Rögzítse a %2-i km-óra állást!")
                    .arg(day(d), regional::formatDate(d)));
    // The sort is stable, so findings on the same first day keep the order in which the checks
    // ran.
    std::stable_sort(result.findings.begin(), result.findings.end(),
                     [](const AuditFinding &a, const AuditFinding &b) { return a.first < b.first; });
    return result;
}

} // namespace zirp::reports
