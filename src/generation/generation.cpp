#include "base/failuremessage.h"
#include "base/savedfile.h"
#include "base/uniformdraw.h"
#include "generation/generation.h"
#include "data/destinations.h"

#include "base/regional.h"
#include "booking/pricecover.h"
#include "booking/triprules.h"
#include "data/database.h"
#include "data/readings.h"
#include "data/trips.h"

#include <QElapsedTimer>
#include <QHash>
#include <QSqlQuery>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

namespace zirp {

namespace {

// The measure of a trip as the run counts it: litres in hundredths, each trip rounded as stored.
const char *measureOf(LimitKind kind)
{
    static const char *const measures[] = {"u.forint", "u.km", "CAST(ROUND(u.liter * 100) AS INTEGER)"};
    return measures[int(kind)];
}

DateRange periodOf(const GenerationRequest &req)
{
    return req.period == PeriodKind::Range ? DateRange{req.date, req.lastDate} : periodBounds(req.period, req.date);
}

const QString kEndLine = QStringLiteral("\n\r");
const QString kGenerationOver = QStringLiteral("Generálás befejezve...");

QString targetRangeText(const QString &typed)
{
    return QStringLiteral("A megadott limit (%1) túl nagy: legfeljebb %2 lehet. Kérem adjon meg kisebb limitet!")
        .arg(typed, regional::formatInt(kMaxGenerationTarget));
}

class ReadingLimits;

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
    // The units one trip to `d` brings, priced at `price`.
    qint64 unitsOf(const Destination &d, int price, int rate) const;
    // Refuses a run that would need more trips than a car can drive; true when it may go on.
    bool estimateFits();
    QString cancelledText() const;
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

    std::unique_ptr<FuelPriceLookup> m_fuelPrice;
    std::unique_ptr<TripWriter> m_writer;  // batches of 1000 trips or 250 ms
    QElapsedTimer m_progressClock;
    int m_committedTrips = 0;
    qint64 m_committedTotal = 0;
    int m_zeroTripsInARow = 0;
    std::unique_ptr<ReadingLimits> m_limits;
    int m_refusedInARow = 0;

    GenerationResult m_result;
};

qint64 roundedUnits(double litres)
{
    return qRound64(litres * 100.0);
}

// What the check would find wrong with one more trip, for a run that keeps to the readings.
class ReadingLimits {
public:
    // Charging is not refuelling: a fully electric car's litres are held to nothing refuelled.
    bool load(const QString &plate, const DateRange &period, bool holdLitres, QString *error)
    {
        const auto readings = loadReadings(plate, error);
        if (!readings)
            return false;
        QList<QPair<QDate, qint64>> booked;
        if (!readings->isEmpty()) {
            const auto days = tripKmByDay(plate, readings->first().date, readings->last().date, error);
            if (!days)
                return false;
            booked = *days;
        }
        m_stretches = readingStretches(*readings, booked);
        const auto inPeriod = tripKmByDay(plate, period.first, period.last, error);
        if (!inPeriod)
            return false;
        for (const auto &[d, km] : *inPeriod)
            m_dayKm.insert(d.toJulianDay(), km);
        const std::optional<RefuelledLitres> refuelled = refuelledLitres(plate, period.first, period.last, error);
        if (!refuelled)
            return false;
        m_litreCap = holdLitres && refuelled->refuellings > 0 ? refuelled->hundredths : -1;
        m_litres = scalarInt(QStringLiteral("SELECT SUM(CAST(ROUND(liter * 100) AS INTEGER)) FROM utazas "
                                            "WHERE rendszam = ? AND datum >= ? AND datum <= ?"),
                             QVariantList{plate} + period.binds());
        return true;
    }
    bool fits(const QDate &day, qint64 km, qint64 litreHundredths) const
    {
        if (m_dayKm.value(day.toJulianDay()) + km > kMaxKmPerDay)
            return false;
        if (m_litreCap >= 0 && m_litres + litreHundredths > m_litreCap)
            return false;
        const int s = stretchOfDay(m_stretches, day);
        return s < 0 || m_stretches[s].businessKm + km <= m_stretches[s].distance();
    }
    void add(const QDate &day, qint64 km, qint64 litreHundredths)
    {
        m_dayKm[day.toJulianDay()] += km;
        m_litres += litreHundredths;
        const int s = stretchOfDay(m_stretches, day);
        if (s >= 0)
            m_stretches[s].businessKm += km;
    }

private:
    QList<ReadingStretch> m_stretches;
    QHash<qint64, qint64> m_dayKm;
    qint64 m_litreCap = -1;  // none when the period has no refuelling
    qint64 m_litres = 0;
};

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
        if (m_req.limitKind == LimitKind::Litres && roundedUnits(tripLiters(2 * qint64(d.homeKm), m_req.norm)) <= 0)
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
    // totals follow the current priority of the trip's destination. Summed in SQL by day and
    // priority (litres in hundredths, each trip rounded as it is stored), so that a period
    // holding many trips is read as a few hundred rows.
    QSqlQuery q = run(QStringLiteral("SELECT u.datum, p.prior, SUM(%1) FROM utazas u "
                                     "LEFT JOIN partner p ON p.id = u.partnerid "
                                     "WHERE u.rendszam = ? AND u.datum >= ? AND u.datum < ? "
                                     "GROUP BY u.datum, p.prior")
                          .arg(QLatin1String(measureOf(m_req.limitKind))),
                      {m_req.plate, sqlDate(m_period.first), sqlDate(m_period.last.addDays(1))}, error);
    if (!q.isActive())
        return false;
    QString lastDay;
    qint64 julian = 0;
    while (q.next()) {
        const qint64 units = q.value(2).toLongLong();
        const QString day = q.value(0).toString();
        if (day != lastDay) {
            lastDay = day;
            julian = dateFromSql(day).toJulianDay();
        }
        m_total += units;
        m_dayTotal[julian] += units;
        if (!q.value(1).isNull()) {
            const int prior = q.value(1).toInt();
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

qint64 Run::unitsOf(const Destination &d, int price, int rate) const
{
    const qint64 km = 2 * qint64(d.homeKm);
    switch (m_req.limitKind) {
    case LimitKind::Money:
        return tripCost(km, m_req.norm, price, rate);
    case LimitKind::Kilometres:
        return km;
    case LimitKind::Litres:
        return roundedUnits(tripLiters(km, m_req.norm));
    }
    return 0;
}

bool Run::estimateFits()
{
    // Money depends on the day's price: the average of the price periods the run can meet.
    int price = 0;
    if (m_req.limitKind == LimitKind::Money)
        price = qRound(scalarDouble(QStringLiteral("SELECT AVG(ar) FROM uzemanyag WHERE tipus = ? AND kdatum <= ? "
                                                   "AND vdatum >= ?"),
                                    {m_req.fuelType, sqlDate(m_period.last), sqlDate(m_period.first)}));
    double sum = 0;
    int count = 0;
    for (int p = 1; p <= 5; ++p) {
        for (const Destination &d : m_classes[p]) {
            sum += double(unitsOf(d, price, m_req.kmforint.on(m_period.first)));
            ++count;
        }
    }
    const double missing = double(m_target) * 0.995 - double(m_total);
    m_result.estimatedTrips = count > 0 ? estimateTrips(missing, sum / count) : 0;
    const qint64 limit = qint64(kMaxTripsPerDay) * m_eligibleDays;
    if (m_result.estimatedTrips <= limit)
        return true;
    stop(GenerationStatus::TooManyTrips,
         QStringLiteral("A megadott limit eléréséhez becslés szerint %1 utazást kellene könyvelni, a választott "
                        "időszak %2 napjára naponta átlagosan %3-t. Ennyit egy gépjármű nem tud megtenni, ezért a "
                        "program egyetlen utazást sem könyvelt. Kérem adjon meg kisebb limitet vagy hosszabb "
                        "időszakot!")
                 .arg(regional::formatInt(m_result.estimatedTrips), regional::formatInt(m_eligibleDays),
                      regional::formatInt((m_result.estimatedTrips + m_eligibleDays - 1) / m_eligibleDays))
             + kEndLine + kGenerationOver);
    return false;
}

QString Run::cancelledText() const
{
    return QStringLiteral("A generálás leállítva: %1 utazás került könyvelésre, ezek megmaradtak az adatbázisban.")
               .arg(regional::formatInt(m_result.tripsBooked))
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

// A full disk is said in words of our own; any other reason as the database gave it.
QString databaseReasonText(const QString &reason)
{
    return isDiskFullText(reason) ? failureMessage(QString(), reason) : reason;
}

void Run::batchFailed(const QString &reason)
{
    // A batch that could not be kept is taken back whole: the run reports what is stored.
    m_result.tripsBooked = m_committedTrips;
    m_result.tripIds.resize(m_committedTrips);
    m_total = m_committedTotal;
    stop(GenerationStatus::DatabaseError,
         QStringLiteral("Hiba! A generált utazások mentése nem sikerült: ") + databaseReasonText(reason) + kEndLine
             + kGenerationOver);
}

bool Run::bookTrip(int p)
{
    for (;;) {
        QDate day;
        do {
            day = m_req.period == PeriodKind::Range
                ? drawDayBetween(m_period.first, m_period.last, m_req.dayChoice, m_rng)
                : drawDayUnderChoice(m_req.period, m_req.dayChoice, m_req.date, m_rng);
        } while (dayIsFull(day));

        const std::vector<Destination> &candidates = m_classes[p];
        const Destination &dest =
            candidates[drawIndex(m_rng, candidates.size())];

        auto cached = m_priceOfDay.constFind(day.toJulianDay());
        int price = kNoFuelPrice;
        if (cached != m_priceOfDay.constEnd()) {
            price = *cached;
        } else {
            QString reason;
            const std::optional<int> read = (*m_fuelPrice)(day, &reason);
            if (!read) {
                stop(GenerationStatus::DatabaseError,
                     QStringLiteral("Hiba! ") + fuelPriceFailedMessage(reason) + kEndLine + kGenerationOver);
                return false;
            }
            price = *m_priceOfDay.insert(day.toJulianDay(), *read);
        }
        if (price < 0) {
            stop(GenerationStatus::NoFuelPrice, noFuelPriceText(day));
            return false;
        }

        const qint64 km = 2 * qint64(dest.homeKm);  // every generated trip goes there and back
        const double liters = tripLiters(km, m_req.norm);
        const int rate = m_req.kmforint.on(day);
        const qint64 cost = tripCost(km, m_req.norm, price, rate);
        const qint64 units = unitsOf(dest, price, rate);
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
        if (m_limits && !m_limits->fits(day, km, roundedUnits(liters))) {
            // Another day or destination may still fit; when none does for long, the readings are full.
            if (++m_refusedInARow >= 20000) {
                stop(GenerationStatus::Unreachable,
                     QStringLiteral("A megadott cél nem érhető el: a km-óra állások közötti távolságba, a napi 1 500 "
                                    "km-be és a tankolt üzemanyagba több üzleti út nem fér bele. A könyvelt utak "
                                    "megmaradtak.") + kEndLine + kGenerationOver);
                return false;
            }
            continue;
        }
        m_refusedInARow = 0;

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
                     + QStringLiteral(" napra generált utazást az adatbázis nem fogadta el: ")
                     + databaseReasonText(reason.trimmed())
                     + kEndLine + kGenerationOver);
            return false;
        }

        if (m_limits)
            m_limits->add(day, km, roundedUnits(liters));
        m_total += units;
        m_classTotal[p] += units;
        m_dayTotal[day.toJulianDay()] += units;
        ++m_result.tripsBooked;
        m_result.tripIds.append(m_writer->lastInsertId());
        if (!m_writer->batches().hasOpenBatch()) {
            m_committedTrips = m_result.tripsBooked;
            m_committedTotal = m_total;
        }
        if (!report(false)) {
            stop(GenerationStatus::Cancelled, cancelledText());
            return false;
        }
        return true;
    }
}

namespace {
// A long run touches more index pages than SQLite's default cache holds (500,000 trips spill it),
// so it gets a larger cache for its duration; and its batches' commits do not copy the journal
// into the file each time it passes SQLite's threshold: every index page a batch touched was
// copied again at each such checkpoint. The journal is checkpointed as usual after the run (at
// the next commit or the clean close).
//
// Each trip's insert also fires the row-count trigger, so SQLite keeps a statement journal of
// the pages it changes; in a long batch one statement's journal passes 64 KB sooner or later and
// goes to a temporary file for the rest of the transaction, and every later trip then writes its
// pages to that file (more bytes than the trips themselves). A long run keeps those journals in
// memory: each holds one insert's pages and is emptied after it. (A short run rarely spills, and
// SQLite's memory journals of its own are then quicker.) The setting is changed only on a
// connection without temporary tables, since SQLite drops them when it changes.
//
// The connection has its own settings back after.
class SettingsForRun {
public:
    explicit SettingsForRun(qint64 estimatedTrips)
    {
        constexpr qint64 kLargeRun = 20000;
        if (estimatedTrips < kLargeRun)
            return;
        m_large = true;
        if (scalarInt(QStringLiteral("SELECT COUNT(*) FROM temp.sqlite_master")) == 0) {
            m_previousTempStore = scalarInt(QStringLiteral("PRAGMA temp_store"));
            m_tempStoreSet = m_previousTempStore != 2 && exec(QStringLiteral("PRAGMA temp_store = MEMORY"));
        }
        m_previousCache = scalarInt(QStringLiteral("PRAGMA cache_size"));
        m_cacheSet = exec(QStringLiteral("PRAGMA cache_size = -262144"));  // 256 MB, taken only as pages are read
        m_previousCheckpoint = scalarInt(QStringLiteral("PRAGMA wal_autocheckpoint"));
        m_checkpointSet = exec(QStringLiteral("PRAGMA wal_autocheckpoint = 0"));
    }
    ~SettingsForRun()
    {
        // Deliberately unchecked: these only tune the connection; one left as the run set it
        // costs memory or a later checkpoint, never a row, and the run's result is already known.
        if (m_cacheSet)
            static_cast<void>(exec(QStringLiteral("PRAGMA cache_size = %1").arg(m_previousCache)));
        if (m_checkpointSet)
            static_cast<void>(exec(QStringLiteral("PRAGMA wal_autocheckpoint = %1").arg(m_previousCheckpoint)));
        if (m_tempStoreSet)
            static_cast<void>(exec(QStringLiteral("PRAGMA temp_store = %1").arg(m_previousTempStore)));
    }
    bool large() const { return m_large; }
    SettingsForRun(const SettingsForRun &) = delete;
    SettingsForRun &operator=(const SettingsForRun &) = delete;

private:
    qint64 m_previousCache = 0;
    qint64 m_previousCheckpoint = 0;
    qint64 m_previousTempStore = 0;
    bool m_cacheSet = false;
    bool m_checkpointSet = false;
    bool m_tempStoreSet = false;
    bool m_large = false;
};
} // namespace

GenerationResult Run::execute()
{
    if (m_req.target <= 0 || m_req.target > kMaxGenerationTarget) {
        stop(GenerationStatus::InvalidTarget, targetRangeText(QString::number(m_req.target)));
        return m_result;
    }
    if (m_req.drive == Drive::Electric && periodOf(m_req).first < electricRuleStart()) {
        stop(GenerationStatus::NoRuleForDay,
             QStringLiteral("A tisztán elektromos gépjármű %1 előtti napjaira nincs jogszabályi elszámolási szabály, "
                            "ezért erre az időszakra a program nem generál. Kérem válasszon %1-től kezdődő időszakot!")
                     .arg(regional::formatDate(electricRuleStart()))
                 + kEndLine + kGenerationOver);
        return m_result;
    }
    // A month without a price would stop the run halfway: it is named before anything is booked.
    if (const QList<QDate> missing = monthsWithoutFuelPrice(m_req); !missing.isEmpty()) {
        stop(GenerationStatus::MissingFuelPrice, missingFuelPriceText(m_req, missing));
        return m_result;
    }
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

    m_period = periodOf(m_req);
    if (!loadTotals(&error)) {
        stop(GenerationStatus::DatabaseError, QStringLiteral("Hiba! ") + error + kEndLine + kGenerationOver);
        return m_result;
    }
    if (m_req.keepToReadings) {
        m_limits = std::make_unique<ReadingLimits>();
        if (!m_limits->load(m_req.plate, m_period, m_req.drive != Drive::Electric, &error)) {
            stop(GenerationStatus::DatabaseError, QStringLiteral("Hiba! ") + error + kEndLine + kGenerationOver);
            return m_result;
        }
    }
    m_result.startTotal = shown(m_total);
    m_committedTotal = m_total;
    m_eligibleDays = m_req.period == PeriodKind::Range
        ? countEligibleDaysBetween(m_period.first, m_period.last, m_req.dayChoice)
        : countEligibleDays(m_req.period, m_req.dayChoice, m_req.date);
    stop(GenerationStatus::Finished, generationFinishedText());

    auto finish = [this]() {
        m_result.finalTotal = shown(m_total);
        report(true);
        return m_result;
    };

    if (!report(true)) {
        stop(GenerationStatus::Cancelled, cancelledText());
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

    if (!estimateFits())
        return finish();
    const SettingsForRun settings(m_result.estimatedTrips);

    if (m_req.seed)
        m_rng.seed(*m_req.seed);
    else
        m_rng.seed(std::random_device{}());

    m_fuelPrice = std::make_unique<FuelPriceLookup>(m_req.fuelType, m_period);
    // Few, large batches: each commit rewrites the index pages it touched, so a commit every
    // thousand trips cost a quarter of a long run. A second's work is what a crash may lose; a
    // long run rewrites the whole index of its trips at every commit, so it commits every four.
    m_writer = std::make_unique<TripWriter>(BatchPolicy{0, settings.large() ? 4000 : 1000});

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

GenerationRequest requestForCar(const Car &car)
{
    GenerationRequest request;
    request.plate = car.plate;
    request.norm = car.pricingNorm();
    request.fuelType = car.pricingFuelType();
    request.drive = car.drive;
    request.kmforint = currentKmRates();
    return request;
}

qint64 estimateTrips(double missing, double averagePerTrip)
{
    if (!(missing > 0) || !(averagePerTrip > 0))
        return 0;
    const double trips = std::ceil(missing / averagePerTrip);
    return trips >= 9.0e18 ? qint64(9.0e18) : qint64(trips);
}

GenerationResult runGeneration(const GenerationRequest &request, const GenerationProgressFn &progress,
                               int progressIntervalMs)
{
    LongJob job(progressIntervalMs);
    Run run(request, progress, job);
    return run.execute();
}

GenerationResult runGeneration(const GenerationRequest &request, LongJob &job)
{
    Run run(request, {}, job);
    return run.execute();
}

ShareTarget shareTarget(const QString &plate, const QDate &first, const QDate &last, int percent)
{
    ShareTarget t;
    QString error;
    const auto readings = loadReadings(plate, &error);
    if (!readings) {
        t.message = QStringLiteral("A km-óra állások beolvasása nem sikerült: ") + error;
        return t;
    }
    const auto start = readingOnDay(*readings, first, DayEnd::Start);
    const auto end = readingOnDay(*readings, last, DayEnd::End);
    QStringList missing;
    if (!start)
        missing << regional::formatDate(first) + QStringLiteral(" (az időszak eleje)");
    if (!end)
        missing << regional::formatDate(last) + QStringLiteral(" (az időszak vége)");
    if (!missing.isEmpty()) {
        t.message = QStringLiteral("Az üzleti arányhoz az időszak első és utolsó napjának km-óra állása kell, de nincs "
                                   "rögzítve: %1. Rögzítse a Gépjárművek nyilvántartása \"Km-óra állások\" gombjával, "
                                   "majd generáljon újra!").arg(missing.join(QStringLiteral(", ")));
        return t;
    }
    t.startKm = start->km;
    t.endKm = end->km;
    if (t.endKm <= t.startKm) {
        t.message = QStringLiteral("Az időszak végén rögzített km-óra állás (%1 km) nem nagyobb, mint az elején "
                                   "rögzített (%2 km), így nincs megtett távolság, amelynek része lehetne az üzleti "
                                   "út. Javítsa a km-óra állásokat!")
                        .arg(regional::formatInt(t.endKm), regional::formatInt(t.startKm));
        return t;
    }
    t.totalKm = (t.endKm - t.startKm) * percent / 100;
    t.bookedKm = businessKm(plate, first, last);
    t.missingKm = t.totalKm - t.bookedKm;
    return t;
}

GenerationRequest shareRequest(GenerationRequest base, const ShareTarget &target)
{
    base.limitKind = LimitKind::Kilometres;
    base.target = target.totalKm;
    base.keepToReadings = true;
    return base;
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
        r.message = QStringLiteral("Kérem adja meg, hogy összegre, távolságra vagy üzemanyag-mennyiségre kívánja "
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
            "Kérem adja meg, mekkora üzemanyag mennyiségre végezze el a program a generálást...",
            "Kérem adja meg, hány százalék legyen az üzleti arány (1 és 100 között)..."};
        r.message = QString::fromUtf8(messages[qBound(0, in.limitKind, 3)]);
        return r;
    }
    // The key filter lets a comma or point through; a target must still be a whole number.
    bool whole = false;
    r.target = text.toLongLong(&whole);
    if (!whole || r.target <= 0)
        r.message = QStringLiteral("A megadott limit (%1) nem pozitív egész szám. Kérem egész számot adjon meg, "
                                   "tizedesjegyek nélkül...").arg(text);
    else if (in.limitKind == 3 && r.target > 100)
        r.message = QStringLiteral("Az üzleti arány (%1) legfeljebb 100 százalék lehet. Kérem adjon meg 1 és 100 közötti "
                                   "egész számot!").arg(text);
    else if (r.target > kMaxGenerationTarget)
        r.message = targetRangeText(text);
    else
        r.focusTarget = false;
    return r;
}

std::optional<double> periodTotal(const GenerationRequest &request, QString *error)
{
    const DateRange period = periodOf(request);
    QSqlQuery q = run(QStringLiteral("SELECT COALESCE(SUM(%1), 0) FROM utazas u "
                                     "WHERE u.rendszam = ? AND u.datum >= ? AND u.datum < ?")
                          .arg(QLatin1String(measureOf(request.limitKind))),
                      {request.plate, sqlDate(period.first), sqlDate(period.last.addDays(1))}, error);
    if (!q.next())
        return std::nullopt;
    const int scale = request.limitKind == LimitKind::Litres ? 100 : 1;
    return double(q.value(0).toLongLong()) / scale;
}

QList<QDate> monthsWithoutFuelPrice(const GenerationRequest &request)
{
    const DateRange period = periodOf(request);
    const DayChoice choice = request.dayChoice;
    return monthsWithoutPrice(request.fuelType, period.first, period.last,
                              [choice](const QDate &day) { return satisfiesDayChoice(choice, day); });
}

QString missingFuelPriceText(const GenerationRequest &request, const QList<QDate> &months)
{
    return missingPriceText(request.fuelType, months) + QStringLiteral(".") + kEndLine
        + QStringLiteral("A program egyetlen utazást sem könyvelt. Kérem, vigye fel a hiányzó hónapok árát az "
                         "„Üzemanyagárak” ablakban (Beolvasás...) vagy a „zirpenda-cli prices import” "
                         "paranccsal, majd indítsa újra a generálást!");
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
    return QStringLiteral("A megadott kritériumnak nincs megfelelő partner az adott gépjárműhöz rögzítve!");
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
