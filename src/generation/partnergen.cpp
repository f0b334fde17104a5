/*
 * Generates made-up partner destinations for a car around its home town and stores them. Name
 * tables come from the database once, towns in population classes 1–6 within the distance limit
 * are gathered with their km, and the requested count is split over the classes that have a
 * Hungarian town, in proportion to the class number. runWith then draws partners from class 6 down
 * to class 1 and writes them through one BatchWriter, calling a step callback after each row that
 * may stop the run. Every exit after the writer is ready commits what was written. The two run
 * overloads only adapt a plain callback or a LongJob to that step.
 */
#include "generation/partnergen.h"
#include "base/failuremessage.h"

#include "base/uniformdraw.h"
#include "data/batchwriter.h"
#include "data/database.h"

#include <QSqlError>
#include <QSqlQuery>

namespace zirp {

namespace {

// Appends the first column of every row to `out`; returns false when the query did not run,
// leaving rows read so far out of `out` only if none came.
bool readColumn(const QString &sql, QStringList *out, QString *error)
{
    QSqlQuery q = run(sql, {}, error);
    if (!q.isActive())
        return false;
    while (q.next())
        out->append(q.value(0).toString());
    return true;
}

// Either direction of tavolsag, with the distance limit only when one is set.
const char *const kWithinLimit = "(? = 0 OR t.km <= ?)";

} // namespace

// Fills a local copy and moves it into `out` only when all four reads succeed, so a failed load
// leaves `out` as it was.
bool NameTables::load(NameTables *out, QString *error)
{
    NameTables t;
    if (!readColumn(QStringLiteral("SELECT elonev FROM elonevek"), &t.prefixes, error)
        || !readColumn(QStringLiteral("SELECT vezeteknev FROM vezeteknevek"), &t.surnames, error)
        || !readColumn(QStringLiteral("SELECT utcanev FROM utcanevek"), &t.streets, error))
        return false;
    // The flag column's name differs between databases: read by position.
    QSqlQuery q = run(QStringLiteral("SELECT * FROM keresztnevek"), {}, error);
    if (!q.isActive())
        return false;
    while (q.next())
        t.givenNames.append({q.value(0).toString(), q.value(1).toInt()});
    *out = std::move(t);
    return true;
}

// Each class q in 1..6 gets round(q × total ÷ sum of the classes), rounding halves to even;
// classes outside 1..6 and zero shares are left out, and the shares need not add up to `total`.
// Example: classes {3, 5}, total 20, sum 8: class 3 gives 60 ÷ 8 = 7.5, odd 7 rounds up to 8;
// class 5 gives 100 ÷ 8 = 12.5, even 12 stays, so 8 + 12 = 20.
QMap<int, int> classShares(const QSet<int> &classes, int total)
{
    int sum = 0;
    for (int q : classes)
        if (q >= 1 && q <= 6)
            sum += q;
    QMap<int, int> shares;
    if (sum == 0)
        return shares;
    for (int q : classes) {
        if (q < 1 || q > 6)
            continue;
        // Exact rational rounding: a floating division would make 62.5 into 62.49999.
        const int numerator = q * total;
        int n = numerator / sum;
        const int twiceRest = 2 * (numerator % sum);
        if (twiceRest > sum || (twiceRest == sum && n % 2 == 1))
            ++n;
        if (n > 0)
            shares.insert(q, n);
    }
    return shares;
}

// Drops a final a or e and adds the lengthened vowel with "né", otherwise just "né": "Béla"
// becomes "Béláné", "Péter" becomes "Péterné".
QString marriedWomanForm(const QString &givenName)
{
    if (givenName.endsWith(u'a'))
        return givenName.chopped(1) + QStringLiteral("áné");
    if (givenName.endsWith(u'e'))
        return givenName.chopped(1) + QStringLiteral("éné");
    return givenName + QStringLiteral("né");
}

// The distance table may hold a pair in either direction, so both are searched; each direction
// binds the home town and then `maxKm` twice for the limit placeholders. An empty set also comes
// back when the query fails.
QSet<int> populationClassesAround(int homeTown, int maxKm, QString *error)
{
    const QString limit = QLatin1String(kWithinLimit);
    QSqlQuery q = run(QStringLiteral(
        "SELECT DISTINCT v.lakossagkod FROM varos v WHERE v.orszagkod = 'HUN' "
        "AND v.lakossagkod BETWEEN 1 AND 6 "
        "AND (v.id IN (SELECT t.hova FROM tavolsag t WHERE t.honnan = ? AND %1) "
        "  OR v.id IN (SELECT t.honnan FROM tavolsag t WHERE t.hova = ? AND %1))").arg(limit),
        {homeTown, maxKm, maxKm, homeTown, maxKm, maxKm}, error);
    QSet<int> classes;
    if (!q.isActive())
        return classes;
    while (q.next())
        classes.insert(q.value(0).toInt());
    return classes;
}

// UNION drops identical (town, km) rows found in both directions; the fixed ordering keeps the
// list, and so a seeded draw, repeatable.
QList<CandidateTown> candidateTowns(int homeTown, int populationClass, int maxKm, QString *error)
{
    const QString limit = QLatin1String(kWithinLimit);
    QSqlQuery q = run(QStringLiteral(
        "SELECT v.id, t.km FROM tavolsag t JOIN varos v ON v.id = t.hova "
        " WHERE t.honnan = ? AND v.lakossagkod = ? AND %1 "
        "UNION "
        "SELECT v.id, t.km FROM tavolsag t JOIN varos v ON v.id = t.honnan "
        " WHERE t.hova = ? AND v.lakossagkod = ? AND %1 "
        "ORDER BY 1, 2").arg(limit),
        {homeTown, populationClass, maxKm, maxKm, homeTown, populationClass, maxKm, maxKm}, error);
    QList<CandidateTown> towns;
    if (!q.isActive())
        return towns;
    while (q.next())
        towns.append({q.value(0).toInt(), q.value(1).toInt()});
    return towns;
}

// Unlike candidateTowns this covers every class at once and foreign towns too, with a fourth
// column that is 1 for Hungarian towns; rows come ordered by class, town and km.
QString candidatesAroundSql()
{
    const QString limit = QLatin1String(kWithinLimit);
    return QStringLiteral(
        "SELECT v.lakossagkod, v.id, t.km, v.orszagkod = 'HUN' FROM tavolsag t JOIN varos v ON v.id = t.hova "
        " WHERE t.honnan = ? AND v.lakossagkod BETWEEN 1 AND 6 AND %1 "
        "UNION "
        "SELECT v.lakossagkod, v.id, t.km, v.orszagkod = 'HUN' FROM tavolsag t JOIN varos v ON v.id = t.honnan "
        " WHERE t.hova = ? AND v.lakossagkod BETWEEN 1 AND 6 AND %1 "
        "ORDER BY 1, 2, 3").arg(limit);
}

QVariantList candidatesAroundValues(int homeTown, int maxKm)
{
    return {homeTown, maxKm, maxKm, homeTown, maxKm, maxKm};
}

// `byClass` holds every town found, foreign ones included, while `domesticClasses` holds only the
// classes with at least one Hungarian town.
CandidatesAround candidatesAround(int homeTown, int maxKm, QString *error)
{
    QSqlQuery q = run(candidatesAroundSql(), candidatesAroundValues(homeTown, maxKm), error);
    CandidatesAround around;
    if (!q.isActive())
        return around;
    while (q.next()) {
        const int populationClass = q.value(0).toInt();
        around.byClass[populationClass].append({q.value(1).toInt(), q.value(2).toInt()});
        if (q.value(3).toInt() == 1)
            around.domesticClasses.insert(populationClass);
    }
    return around;
}

QString GeneratedPartner::name() const
{
    return prefix + surname + u' ' + givenName;
}

QString GeneratedPartner::address() const
{
    return street + u' ' + QString::number(houseNumber);
}

// Both km fields get the same figure and the priority is set to 1.
Destination GeneratedPartner::toDestination(const QString &plate) const
{
    // Both distance columns hold the distance table's figure; no comment.
    Destination d;
    d.plate = plate;
    d.name = name();
    d.town = town;
    d.address = address();
    d.enteredKm = km;
    d.foundKm = km;
    d.prior = 1;
    return d.withDistances();
}

QString GeneratedPartner::displayText() const
{
    return QStringLiteral("Név:") + prefix + u' ' + surname + u' ' + givenName + QStringLiteral("; Városkód: ")
        + QString::number(town) + QStringLiteral(" utca: ") + street + u' ' + QString::number(houseNumber)
        + QStringLiteral(" távolság: ") + QString::number(km) + QStringLiteral(" Km");
}

// A given seed makes every draw repeatable; otherwise four values from std::random_device seed the
// engine.
PartnerGenerator::PartnerGenerator(NameTables tables, std::optional<unsigned> seed)
    : m_tables(std::move(tables))
{
    if (seed) {
        m_engine.seed(*seed);
    } else {
        std::random_device device;
        std::seed_seq seq{device(), device(), device(), device()};
        m_engine.seed(seq);
    }
}

int PartnerGenerator::uniform(int lo, int hi)
{
    return drawUniform(m_engine, lo, hi);
}

GeneratedPartner PartnerGenerator::draw(const QList<CandidateTown> &candidates)
{
    GeneratedPartner p;
    // A prefix is drawn in 50 of 1000 cases.
    if (uniform(0, 999) < 50 && !m_tables.prefixes.isEmpty())
        p.prefix = m_tables.prefixes.at(uniform(0, int(m_tables.prefixes.size()) - 1));
    if (!m_tables.surnames.isEmpty())
        p.surname = m_tables.surnames.at(uniform(0, int(m_tables.surnames.size()) - 1));
    if (!m_tables.givenNames.isEmpty()) {
        const NameTables::GivenName &g = m_tables.givenNames.at(uniform(0, int(m_tables.givenNames.size()) - 1));
        p.givenName = g.name;
        // A wife takes her husband's given name: only men's names have the married form.
        if (g.flag == 1 && uniform(0, 9) < 3) {
            p.givenName = marriedWomanForm(g.name);
            if (uniform(0, 9) < 3)
                p.prefix = QStringLiteral("Özv. ");
        }
    }
    if (!m_tables.streets.isEmpty())
        p.street = m_tables.streets.at(uniform(0, int(m_tables.streets.size()) - 1));
    p.houseNumber = uniform(1, 114);
    // With no candidates the town and km keep their defaults.
    if (!candidates.isEmpty()) {
        const CandidateTown &c = candidates.at(uniform(0, int(candidates.size()) - 1));
        p.town = c.town;
        p.km = c.km;
    }
    return p;
}

PartnerGenerationResult PartnerGenerator::run(const QString &plate, int homeTown, int maxKm,
                                              const ProgressFn &progress, int total)
{
    // This step never asks to stop, so the run ends only on a finished plan or a refused row.
    return runWith(plate, homeTown, maxKm, total, [&](const PartnerGenerationProgress &p) {
        if (progress)
            progress(p);
        return true;
    });
}

PartnerGenerationResult PartnerGenerator::run(const QString &plate, int homeTown, int maxKm, LongJob &job, int total)
{
    PartnerGenerationProgress last;
    // The job's report decides whether the run goes on; `last` keeps the latest partner for the
    // closing notice.
    const PartnerGenerationResult r = runWith(plate, homeTown, maxKm, total, [&](const PartnerGenerationProgress &p) {
        last = p;
        return job.report({p.generated, p.planned, p.last.displayText()});
    });
    // The last partner is shown whatever the throttle let through before.
    if (r.generated > 0)
        job.notify({last.generated, last.planned, last.last.displayText()});
    return r;
}

namespace {
// Commits what the run wrote. A commit that fails takes the rows back: the run then counts as
// failed with the commit's reason (after a refused row's, when there was one), and only the
// committed partners count as generated.
void keepWritten(BatchWriter &insert, PartnerGenerationResult *result)
{
    QString reason;
    // On success the result is left as the loop counted it.
    if (insert.commit(&reason))
        return;
    result->failed = true;
    result->error = result->error.isEmpty() ? reason : result->error + u'\n' + reason;
    result->generated = insert.committedRows();
}
} // namespace

PartnerGenerationResult PartnerGenerator::runWith(const QString &plate, int homeTown, int maxKm, int total,
                                                  const std::function<bool(const PartnerGenerationProgress &)> &step)
{
    PartnerGenerationResult result;
    // Unusable tables or no share give an empty result that is neither failed nor cancelled.
    if (!m_tables.usable())
        return result;
    QString error;
    const CandidatesAround around = candidatesAround(homeTown, maxKm, &error);
    // The error text, not an empty list, tells a failed query from an area with no towns.
    if (!error.isEmpty()) {
        result.failed = true;
        result.error = error;
        return result;
    }
    const QMap<int, int> shares = classShares(around.domesticClasses, total);
    if (shares.isEmpty())
        return result;

    // The plan is the sum of the rounded shares, which may differ from `total`.
    int planned = 0;
    for (int n : shares)
        planned += n;

    // One transaction for the run; a refused row or a stop still keeps what was written.
    BatchWriter insert(db(), destinationInsertSql(), BatchPolicy::whole());
    if (!insert.isReady(&result.error)) {
        result.failed = true;
        return result;
    }

    // The largest class is written first, so a stop or a refused row leaves the bigger towns'
    // partners stored.
    for (int q = 6; q >= 1; --q) {
        const int n = shares.value(q, 0);
        if (n <= 0)
            continue;
        const QList<CandidateTown> candidates = around.byClass.value(q);
        if (candidates.isEmpty())
            continue;
        for (int i = 0; i < n; ++i) {
            const GeneratedPartner p = draw(candidates);
            if (!insert.write(destinationInsertValues(p.toDestination(plate)), &result.error)) {
                // Going on after a refused row would only repeat the failure: stop, keep what is written.
                result.failed = true;
                keepWritten(insert, &result);
                return result;
            }
            // Counted before the step so the report includes this partner.
            ++result.generated;
            if (!step({result.generated, p, planned})) {
                // Stopped by the user: what is written stays.
                result.cancelled = true;
                keepWritten(insert, &result);
                return result;
            }
        }
    }
    keepWritten(insert, &result);
    return result;
}

QString partnerGenerationFailedMessage(const QString &reason)
{
    const QString sentence = QStringLiteral("Valami bibi történt a generálásnál...");
    // A reason of only whitespace yields the bare sentence.
    if (reason.trimmed().isEmpty())
        return sentence;
    return sentence + u'\n' + failureMessage(QStringLiteral("Az adatbázis hibát jelzett"), reason);
}

} // namespace zirp
