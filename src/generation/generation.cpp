#include "generation/generation.h"
#include "data/destinations.h"

#include "base/regional.h"
#include "booking/triprules.h"
#include "data/database.h"
#include "data/trips.h"

#include <QElapsedTimer>
#include <QHash>
#include <QSqlQuery>
#include <array>
#include <memory>
#include <vector>

namespace zirp {

namespace {

const QString kEndLine = QStringLiteral("\n\r");
const QString kGenerationOver = QStringLiteral("Generálás befejezve...");

// Totals are kept in whole units of the measure; litres in hundredths, as they are stored.
// Every comparison with the target is done in integers so that rounding cannot keep a
// class just under its share forever.
class Run {
public:
    Run(const GenerationRequest &req, const GenerationProgressFn &progress, LongJob &job)
        : m_req(req), m_progress(progress), m_job(job),
          m_scale(req.limitKind == LimitKind::Litres ? 100 : 1), m_target(req.target * m_scale)
    {
    }

    GenerationResult execute();

private:
    bool loadDestinations(bool *anyPassesFilter, QString *error);
    bool loadTotals(QString *error);
    bool reached() const { return __int128(200) * m_total >= __int128(199) * m_target; }
    bool classReached(int p) const
    {
        return __int128(200) * m_sum * m_classTotal[p] >= __int128(199) * m_target * p;
    }
    bool dayIsFull(const QDate &day) const
    {
        // D > 1.3 × L / N, without the division.
        return __int128(10) * m_eligibleDays * m_dayTotal.value(day.toJulianDay()) > __int128(13) * m_target;
    }
    // One trip of class p; false when the run has to stop (the result says why).
    bool bookTrip(int p);
    bool report(bool force);
    void batchFailed(const QString &reason);
    void stop(GenerationStatus status, const QString &message)
    {
        m_result.status = status;
        m_result.message = message;
    }
    double shown(qint64 units) const { return double(units) / m_scale; }
    QString unreachableText() const;

    const GenerationRequest &m_req;
    const GenerationProgressFn m_progress;
    LongJob &m_job;
    const int m_scale;
    const qint64 m_target;

    std::array<std::vector<Destination>, 6> m_classes;  // index = priority 1..5
    qint64 m_sum = 0;                                    // S: the priorities present, each once
    DateRange m_period;
    int m_eligibleDays = 0;
    qint64 m_total = 0;                                  // T
    std::array<qint64, 6> m_classTotal{};                // Tp
    QHash<qint64, qint64> m_dayTotal;                    // by Julian day
    QHash<qint64, int> m_priceOfDay;
    CalendarRng m_rng;

    std::unique_ptr<TripWriter> m_writer;  // batches of 1000 trips or 250 ms
    QElapsedTimer m_progressClock;
    int m_committedTrips = 0;
    qint64 m_committedTotal = 0;
    int m_zeroTripsInARow = 0;

    GenerationResult m_result;
};

qint64 roundedUnits(double litres)
{
    return qRound64(litres * 100.0);
}

bool Run::loadDestinations(bool *anyPassesFilter, QString *error)
{
    DestinationQuery query;
    query.plate = m_req.plate;
    query.order = DestinationQuery::Order::ById;
    switch (m_req.filter) {
    case DestinationFilter::All:
        break;
    case DestinationFilter::DomesticOnly:
        query.country = DestinationQuery::Country::Domestic;
        break;
    case DestinationFilter::ForeignOnly:
        query.country = DestinationQuery::Country::Foreign;
        break;
    }
    QString reason;
    const QList<Destination> all = zirp::loadDestinations(query, &reason);
    if (!reason.isEmpty()) {
        *error = reason;
        return false;
    }
    *anyPassesFilter = !all.isEmpty();
    for (const Destination &d : all) {
        if (d.prior < 1 || d.prior > 5)
            continue;
        // A destination that adds nothing to the measure could never bring the total to
        // the target: it is left out of the draws.
        if (d.homeKm <= 0)
            continue;
        if (m_req.limitKind == LimitKind::Litres && roundedUnits(tripLiters(2 * d.homeKm, m_req.norm)) <= 0)
            continue;
        m_classes[d.prior].push_back(d);
    }
    for (int p = 1; p <= 5; ++p) {
        if (!m_classes[p].empty())
            m_sum += p;
    }
    return true;
}

bool Run::loadTotals(QString *error)
{
    // Every trip of the car in the period counts, whatever its destination; the class
    // totals follow the current priority of the trip's destination.
    QSqlQuery q = run(QStringLiteral("SELECT u.datum, u.km, u.liter, u.forint, p.prior FROM utazas u "
                                     "LEFT JOIN partner p ON p.id = u.partnerid "
                                     "WHERE u.rendszam = ? AND u.datum >= ? AND u.datum < ?"),
                      {m_req.plate, sqlDate(m_period.first), sqlDate(m_period.last.addDays(1))}, error);
    if (!q.isActive())
        return false;
    while (q.next()) {
        qint64 units = 0;
        switch (m_req.limitKind) {
        case LimitKind::Money:
            units = q.value(3).toLongLong();
            break;
        case LimitKind::Kilometres:
            units = q.value(1).toLongLong();
            break;
        case LimitKind::Litres:
            units = roundedUnits(q.value(2).toDouble());
            break;
        }
        m_total += units;
        m_dayTotal[dateFromSql(q.value(0)).toJulianDay()] += units;
        if (!q.value(4).isNull()) {
            const int prior = q.value(4).toInt();
            if (prior >= 1 && prior <= 5)
                m_classTotal[prior] += units;
        }
    }
    return true;
}

QString Run::unreachableText() const
{
    return QStringLiteral("A megadott limit nem érhető el: a kritériumnak megfelelő partnerek egyikéhez sem "
                          "generálható olyan utazás, amely növelné az összesítést (például mert a partner "
                          "távolsága 0 km).")
        + kEndLine + kGenerationOver;
}

bool Run::report(bool force)
{
    if (!m_job.due(force))
        return m_job.goOn();
    const GenerationProgress p{shown(m_total), double(m_req.target), m_result.tripsBooked};
    if (m_progress && !m_progress(p))
        m_job.cancel();
    m_job.notify({qRound64(p.current), qRound64(p.target),
                  generationProgressText(p.current, p.target)});
    return m_job.goOn();
}

void Run::batchFailed(const QString &reason)
{
    // A batch that could not be kept is taken back whole: the run reports what is stored.
    m_result.tripsBooked = m_committedTrips;
    m_total = m_committedTotal;
    stop(GenerationStatus::DatabaseError,
         QStringLiteral("Hiba! A generált utazások mentése nem sikerült: ") + reason + kEndLine + kGenerationOver);
}

bool Run::bookTrip(int p)
{
    for (;;) {
        QDate day;
        do {
            day = DrawDayUnderChoice(m_req.period, m_req.dayChoice, m_req.date, m_rng);
        } while (dayIsFull(day));

        const std::vector<Destination> &candidates = m_classes[p];
        const Destination &dest =
            candidates[std::uniform_int_distribution<size_t>(0, candidates.size() - 1)(m_rng)];

        auto cached = m_priceOfDay.constFind(day.toJulianDay());
        const int price = cached != m_priceOfDay.constEnd()
            ? *cached
            : *m_priceOfDay.insert(day.toJulianDay(), LookupFuelPrice(m_req.fuelType, day));
        if (price < 0) {
            stop(GenerationStatus::NoFuelPrice, noFuelPriceText(day));
            return false;
        }

        const int km = 2 * dest.homeKm;  // every generated trip goes there and back
        const double liters = tripLiters(km, m_req.norm);
        const qint64 cost = tripCost(km, m_req.norm, price, m_req.kmforint);
        qint64 units = 0;
        switch (m_req.limitKind) {
        case LimitKind::Money:
            units = cost;
            break;
        case LimitKind::Kilometres:
            units = km;
            break;
        case LimitKind::Litres:
            units = roundedUnits(liters);
            break;
        }
        if (units <= 0) {
            // A free trip (a zero price with no flat rate) cannot help; draw again, but
            // give up when nothing else turns up.
            if (++m_zeroTripsInARow >= 10000) {
                stop(GenerationStatus::Unreachable, unreachableText());
                return false;
            }
            continue;
        }
        m_zeroTripsInARow = 0;

        TripRow row;
        row.plate = m_req.plate;
        row.day = day;
        row.km = km;
        row.liters = liters;
        row.cost = cost;
        row.thereAndBack = true;
        row.partnerName = dest.name;
        row.partnerTown = dest.town;
        row.partnerAddress = dest.address;
        row.partnerId = dest.id;
        QString reason;
        if (!m_writer->write(row, &reason)) {
            if (m_writer->batches().commitFailed()) {
                batchFailed(reason);
                return false;
            }
            stop(GenerationStatus::DatabaseError,
                 QStringLiteral("Hiba! a(z) ") + regional::formatDate(day)
                     + QStringLiteral(" napra generált utazást az adatbázis nem fogadta el: ") + reason.trimmed()
                     + kEndLine + kGenerationOver);
            return false;
        }

        m_total += units;
        m_classTotal[p] += units;
        m_dayTotal[day.toJulianDay()] += units;
        ++m_result.tripsBooked;
        if (!m_writer->batches().hasOpenBatch()) {
            m_committedTrips = m_result.tripsBooked;
            m_committedTotal = m_total;
        }
        if (!report(false)) {
            stop(GenerationStatus::Cancelled, QStringLiteral("A generálás megszakítva...") + kEndLine + kGenerationOver);
            return false;
        }
        return true;
    }
}

GenerationResult Run::execute()
{
    QString error;
    bool anyPassesFilter = false;
    if (!loadDestinations(&anyPassesFilter, &error)) {
        stop(GenerationStatus::DatabaseError, QStringLiteral("Hiba! ") + error + kEndLine + kGenerationOver);
        return m_result;
    }
    if (!anyPassesFilter) {
        stop(GenerationStatus::NoDestination, noDestinationText());
        return m_result;
    }

    m_period = PeriodBounds(m_req.period, m_req.date);
    if (!loadTotals(&error)) {
        stop(GenerationStatus::DatabaseError, QStringLiteral("Hiba! ") + error + kEndLine + kGenerationOver);
        return m_result;
    }
    m_result.startTotal = shown(m_total);
    m_committedTotal = m_total;
    m_eligibleDays = CountEligibleDays(m_req.period, m_req.dayChoice, m_req.date);
    stop(GenerationStatus::Finished, generationFinishedText());

    auto finish = [this]() {
        m_result.finalTotal = shown(m_total);
        report(true);
        return m_result;
    };

    if (!report(true)) {
        stop(GenerationStatus::Cancelled, QStringLiteral("A generálás megszakítva...") + kEndLine + kGenerationOver);
        return finish();
    }
    if (reached())
        return finish();
    if (m_sum == 0) {
        stop(GenerationStatus::Unreachable, unreachableText());
        return finish();
    }
    if (m_eligibleDays == 0) {
        stop(GenerationStatus::Unreachable,
             QStringLiteral("A megadott limit nem érhető el: a kiválasztott időszakban nincs olyan nap, amelyre a "
                            "program generálhat.")
                 + kEndLine + kGenerationOver);
        return finish();
    }

    if (m_req.seed)
        m_rng.seed(*m_req.seed);
    else
        m_rng.seed(std::random_device{}());

    m_writer = std::make_unique<TripWriter>();

    bool going = true;
    while (going && !reached()) {
        for (int p = 5; going && p >= 1; --p) {
            if (m_classes[p].empty())
                continue;
            while (going && !classReached(p) && !reached())
                going = bookTrip(p);
        }
    }
    // Whatever was booked stays, also when the run stopped on an error; only a failed
    // commit replaces the run's own ending.
    QString reason;
    if (!m_writer->commit(&reason))
        batchFailed(reason);
    m_writer.reset();
    return finish();
}

} // namespace

GenerationResult RunGeneration(const GenerationRequest &request, const GenerationProgressFn &progress,
                               int progressIntervalMs)
{
    LongJob job(progressIntervalMs);
    Run run(request, progress, job);
    return run.execute();
}

GenerationResult RunGeneration(const GenerationRequest &request, LongJob &job)
{
    Run run(request, {}, job);
    return run.execute();
}

GenerationInputCheck checkGenerationInputs(const GenerationInputs &in)
{
    GenerationInputCheck r;
    if (!in.carChosen)
        r.message = QStringLiteral("Kérem válasszon ki egy gépjárművet a listából...");
    else if (in.period < 0)
        r.message = QStringLiteral("Kérem adja meg, hogy melyik időszakra végezze el a generálást a program...");
    else if (in.dayChoice < 0)
        r.message = QStringLiteral("Kérem adja meg, hogy a munkaszüneti napokat figyelembe vegye-e a program...");
    else if (in.limitKind < 0)
        r.message = QStringLiteral("Kérem adja meg, hogy összegre, távolságra vagy üzemanyagra mennyiségre kívánja "
                                   "elvégeztetni a generálást...");
    else if (in.filter < 0)
        r.message = QStringLiteral("Kérem adja meg, hogy mely partnerekhez történjen a generálás...");
    if (!r.ok())
        return r;

    const QString text = in.targetText.trimmed();
    r.focusTarget = true;
    if (text.isEmpty()) {
        static const char *const messages[] = {
            "Kérem adja meg, mekkora összegre végezze el a program a generálást...",
            "Kérem adja meg, mekkora távolságra végezze el a program a generálást...",
            "Kérem adja meg, mekkora üzemanyag mennyiségre végezze el a program a generálást..."};
        r.message = QString::fromUtf8(messages[qBound(0, in.limitKind, 2)]);
        return r;
    }
    // The key filter lets a comma or point through; a target must still be a whole number.
    bool whole = false;
    r.target = text.toLongLong(&whole);
    if (!whole || r.target <= 0)
        r.message = QStringLiteral("A megadott limit (%1) nem pozitív egész szám. Kérem egész számot adjon meg, "
                                   "tizedesjegyek nélkül...").arg(text);
    else
        r.focusTarget = false;
    return r;
}

QString generationProgressText(double current, double target)
{
    return QStringLiteral("Jelenleg: ") + regional::formatInt(qRound64(current)) + QStringLiteral(" / Elérendő: ")
        + regional::formatInt(qRound64(target));
}

QString generationFinishedText()
{
    return QStringLiteral("Adatok generálásának vége...");
}

QString noDestinationText()
{
    return QStringLiteral("A megadott kritériumnak nincs megfelelő partner az adott gépjárműhöz rögítve!");
}

QString noFuelPriceText(const QDate &day)
{
    return QStringLiteral("Hiba! a(z) ") + regional::formatDate(day)
        + QStringLiteral(" generált dátumhoz nincs üzemanyagár az adatbázisban.") + kEndLine
        + QStringLiteral("Generálás előtt győződjön meg róla, hogy a teljes kiválasztott időtartamra meg van adva "
                         "a gépjárműhöz tartozó üzemanyagtípus árat.")
        + kEndLine + kGenerationOver;
}

} // namespace zirp
