/*
 * Keeps the per-km flat rate as dated periods and answers which rate a given day takes. The
 * KmRates constructor sorts the periods and keeps one per start day, so `on` can search them by
 * day. loadKmRates reads the kmdij rows in day order and drops those whose day does not parse.
 * currentKmRates first seeds an empty table from the settings' rate, then falls back to that flat
 * rate when the table cannot be read. Writes are checked by kmRateProblem first, and a failure
 * returns false with a Hungarian sentence.
 */
#include "data/kmrates.h"

#include "base/appstate.h"
#include "base/regional.h"
#include "data/database.h"

#include <algorithm>
#include <iterator>

namespace zirp {

KmRates::KmRates(QList<KmRate> periods, int fallback) : m_flat(fallback)
{
    // A stable sort keeps the input order among periods with equal days, so the loop below keeps
    // the one given later. For example, (2024-01-01, 100) followed by (2024-01-01, 120) leaves a
    // single period at 120.
    std::stable_sort(periods.begin(), periods.end(), [](const KmRate &a, const KmRate &b) { return a.from < b.from; });
    for (const KmRate &p : periods) {
        if (!m_periods.isEmpty() && m_periods.last().from == p.from)
            m_periods.last() = p;
        else
            m_periods.append(p);
    }
}

// upper_bound finds the first period that starts after the day, and the one before it is in force.
// With periods from 2024-01-01 at 100 and from 2024-07-01 at 120, the day 2024-03-10 lands on
// July, so the January period gives 100. The day 2023-12-31 lands on the first period, which also
// gives 100.
int KmRates::on(const QDate &day) const
{
    if (m_periods.isEmpty())
        return m_flat;
    // The last period that started on or before the day.
    const auto after = std::upper_bound(m_periods.cbegin(), m_periods.cend(), day,
                                        [](const QDate &d, const KmRate &p) { return d < p.from; });
    return after == m_periods.cbegin() ? m_periods.first().forint : std::prev(after)->forint;
}

// When the query does not run, `run` fills `error` and nothing comes back. `fallback` only prices
// days when no row has a valid day.
std::optional<KmRates> loadKmRates(int fallback, QString *error)
{
    QSqlQuery q = run(QStringLiteral("SELECT kdatum, forint FROM kmdij ORDER BY kdatum"), {}, error);
    if (!q.isActive())
        return std::nullopt;
    QList<KmRate> periods;
    while (q.next()) {
        const QDate from = dateFromSql(q.value(0));
        if (from.isValid())
            periods.append({from, q.value(1).toInt()});
    }
    return KmRates(periods, fallback);
}

KmRates currentKmRates()
{
    const int setting = appState().settings.kmforint;
    // A file that has no periods yet takes the setting as its first one; a read-only file is
    // priced with the setting all the same.
    if (scalarInt(QStringLiteral("SELECT COUNT(*) FROM kmdij")) == 0)
        (void)exec(QStringLiteral("INSERT INTO kmdij (kdatum, forint) VALUES (?, ?)"), {sqlDate(earliestRateDay()), setting});
    // The insert above may fail on a read-only file. Then either the load fails and value_or
    // supplies the flat setting, or it reads the empty table and `fallback` does the same.
    return loadKmRates(setting).value_or(KmRates(setting));
}

QString kmRateProblem(const QDate &from, int forint)
{
    if (!from.isValid())
        return QStringLiteral("Adja meg, melyik naptól érvényes az átalánydíj (például 2025.01.01)!");
    // Both ends are allowed, so 0 and 9999 pass and 10000 fails. The 9999 in the message repeats
    // kMaxKmRate.
    if (forint < 0 || forint > kMaxKmRate)
        return QStringLiteral("A km-enkénti átalánydíj 0 és 9999 Ft közötti egész szám lehet (megadva: %1). Kérem "
                              "javítsa!").arg(forint);
    return QString();
}

bool setKmRate(const QDate &from, int forint, QString *error)
{
    // Nothing is written when the check fails; the caller gets the check's sentence instead of a
    // database error.
    if (const QString problem = kmRateProblem(from, forint); !problem.isEmpty()) {
        if (error)
            *error = problem;
        return false;
    }
    // OR REPLACE turns a clash with an existing row into replacing that row instead of failing the
    // insert.
    return exec(QStringLiteral("INSERT OR REPLACE INTO kmdij (kdatum, forint) VALUES (?, ?)"), {sqlDate(from), forint},
                error);
}

bool deleteKmRate(const QDate &from, QString *error)
{
    // Both counts and the delete share one transaction, so the table cannot change between the
    // checks and the delete. The first check gives the "no such period" sentence. The second keeps
    // at least one period: a table holding only 1900-01-01 refuses to delete it.
    return inTransaction(
        [&](QString *reason) {
            if (scalarInt(QStringLiteral("SELECT COUNT(*) FROM kmdij WHERE kdatum = ?"), {sqlDate(from)}) == 0) {
                *reason = QStringLiteral("Nincs %1-tól érvényes átalánydíj. A tárolt időszakokat a „rates list” "
                                         "paranccsal vagy a Beállítások ablakban láthatja.")
                              .arg(regional::formatDate(from));
                return false;
            }
            if (scalarInt(QStringLiteral("SELECT COUNT(*) FROM kmdij")) <= 1) {
                *reason = QStringLiteral("Az utolsó átalánydíj nem törölhető, mert minden napra kell érvényes díj. "
                                         "Módosítsa az összegét!");
                return false;
            }
            return exec(QStringLiteral("DELETE FROM kmdij WHERE kdatum = ?"), {sqlDate(from)}, reason);
        },
        error);
}

} // namespace zirp
