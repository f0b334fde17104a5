/*
 * Keeps a car's service warnings: checks and stores new ones, lists, deletes and deactivates them,
 * and finds the due ones. The due check has two stages. activeWarnings pairs each active warning
 * with its car's greatest recorded reading and, given a day, lets SQL drop the warnings that
 * cannot be due. dueWarnings then applies isDue to the rest, and checkWarnings asks about each
 * one, deactivating at once any warning that is not kept.
 */
#include "expenses/warnings.h"

#include "data/valuerules.h"
#include "base/regional.h"
#include "data/database.h"
#include "data/storedrows.h"
#include "expenses/odometer.h"

#include <QSqlQuery>

namespace zirp::expenses {

QStringList warningKindChoices()
{
    return {QStringLiteral("Km óra"), QStringLiteral("Dátum"), QStringLiteral("Mindkettő")};
}

QString warningKindText(int kind)
{
    switch (kind) {
    case ByReading: return QStringLiteral("Km óra");
    case ByDate: return QStringLiteral("Dátum");
    case ByEither: return QStringLiteral("Km+Dátum");
    default: return QString::number(kind);
    }
}

QString readingRequiredMessage()
{
    return QStringLiteral("Kmóra állás megadása kötelező!");
}

QString warningTextRequiredMessage()
{
    return QStringLiteral("A figyelmeztetés szövegét kötelező megadni!");
}

namespace {
// The row as it is stored; the reading was checked for its form. A new warning is active.
ColumnValues warningValues(const NewWarning &w)
{
    // Dereferences the parsed reading without a check, so it may only be called once checkWarning
    // has accepted the reading text; checkWarning and insertWarning both keep that order.
    return {{QStringLiteral("rsz"), w.plate},          {QStringLiteral("kmoraallas"), *parseReading(w.km)},
            {QStringLiteral("szoveg"), w.text},        {QStringLiteral("datum"), sqlDate(w.date)},
            {QStringLiteral("aktiv"), 1},              {QStringLiteral("tipus"), w.kind}};
}
} // namespace

QStringList checkWarning(const NewWarning &w)
{
    // Every problem is collected rather than only the first, so insertWarning can show them all at
    // once, one per line.
    QStringList out;
    if (w.plate.isEmpty() || w.plate.size() > 9)
        out << QStringLiteral("Kérem először válasszon ki egy rendszámot!");
    if (w.km.isEmpty())
        out << readingRequiredMessage();
    else if (!parseReading(w.km))
        out << invalidReadingMessage();
    if (w.text.isEmpty())
        out << warningTextRequiredMessage();
    if (!w.date.isValid())
        out << QStringLiteral("A dátum érvénytelen, kérem adja meg újra!");
    if (w.kind < ByReading || w.kind > ByEither)
        out << QStringLiteral("Kérem válassza ki a figyelmeztetés fajtáját!");
    // The widths and ranges are the rule set's.
    if (out.isEmpty()) {
        // Reached only when there is no form problem, because warningValues needs a parsable
        // reading; a rule-set problem therefore always appears alone.
        if (const QString problem = rowProblem(QStringLiteral("figyelmeztetes"), warningValues(w)); !problem.isEmpty())
            out << problem;
    }
    return out;
}

bool insertWarning(const NewWarning &w, QString *error)
{
    const QStringList problems = checkWarning(w);
    if (!problems.isEmpty()) {
        if (error)
            *error = problems.join(u'\n');
        return false;
    }
    return insertCheckedRow(QStringLiteral("figyelmeztetes"), warningValues(w), error);
}

bool deleteWarning(qint64 id, QString *error)
{
    return exec(QStringLiteral("DELETE FROM figyelmeztetes WHERE id = ?"), {id}, error);
}

std::optional<QList<Warning>> warningList(const QString &plate, QString *error)
{
    return readRows<Warning>(QStringLiteral("SELECT id, kmoraallas, datum, szoveg, tipus, aktiv FROM figyelmeztetes "
                                            "WHERE rsz = ? ORDER BY kmoraallas, id"),
                             {plate}, [](const QSqlQuery &q) {
                                 return Warning{q.value(0).toLongLong(), storedInteger(q.value(1)),
                                                storedDate(q.value(2)), q.value(3).toString(), q.value(4).toInt(),
                                                q.value(5).toInt() != 0};
                             }, error);
}

bool isDue(int kind, qint64 warningReading, const QDate &warningDate, qint64 currentReading, const QDateTime &now)
{
    // A reading already passed gives a negative difference and so counts as due. For example, a
    // warning at 50 000 km with 49 200 km recorded leaves 800, which is under kDueWithinKm, so it
    // is due; with 48 900 km recorded it leaves 1 100 and is not.
    const bool byReading = (kind == ByReading || kind == ByEither) && warningReading - currentReading < kDueWithinKm;
    // An invalid date never makes a warning due by date; for ByEither the reading alone can still
    // do so.
    const bool byDate = (kind == ByDate || kind == ByEither) && warningDate.isValid()
                        && daysFromNow(warningDate, now) < kDueWithinDays;
    return byReading || byDate;
}

// SQLite's MAX with several arguments is null when any argument is null, so each COALESCE supplies
// the other value. A car with refuellings up to 120 000 km and no service gets MAX(120 000, 120
// 000); a car with neither gets null and is dropped. A warning is left out only when neither its
// date side nor its reading side can be due.
QList<DueWarning> activeWarnings(const QDate &today, QString *error)
{
    // Only a car with an active warning can raise one: its reading is looked up once by its plate
    // (the readings' own indexes), not by reading every car's refuellings and services.
    const QString readings = QStringLiteral(
        "WITH cars AS MATERIALIZED (SELECT DISTINCT rsz FROM figyelmeztetes WHERE aktiv <> 0), "
        "readings AS MATERIALIZED (SELECT rsz, MAX(COALESCE(refuelled, serviced), COALESCE(serviced, refuelled)) AS km "
        "FROM (SELECT rsz, (SELECT MAX(kmoraallas) FROM tankolas t WHERE t.rsz = cars.rsz) AS refuelled, "
        "(SELECT MAX(kmoraallas) FROM szerviz s WHERE s.rsz = cars.rsz) AS serviced FROM cars)) "
        "SELECT f.id, f.rsz, f.kmoraallas, f.datum, f.szoveg, f.tipus, r.km FROM figyelmeztetes f "
        "JOIN readings r ON r.rsz = f.rsz WHERE f.aktiv <> 0 AND r.km IS NOT NULL ");
    // With a day, the warnings that cannot be due are left in the database (a reading far ahead,
    // a day well after it); anything in doubt, a date SQLite cannot read included, comes back.
    const QString mayBeDue = QStringLiteral(
        "AND NOT ((f.tipus NOT IN (2, 3) OR f.datum IS NULL OR IFNULL(julianday(f.datum) >= julianday(?) + 12, 0)) "
        "AND (f.tipus NOT IN (1, 3) OR (typeof(f.kmoraallas) = 'integer' AND f.kmoraallas - r.km >= %1))) ")
                                 .arg(kDueWithinKm);
    QList<DueWarning> out;
    // Without a valid day neither the filter nor its bound value is added, and every active
    // warning of a car with a reading comes back.
    QSqlQuery q = run(readings + (today.isValid() ? mayBeDue : QString()) + QStringLiteral("ORDER BY f.rsz, f.id"),
                      today.isValid() ? QVariantList{sqlDate(today)} : QVariantList{}, error);
    // A failed query yields no row, so the list is empty and the reason is only in error.
    while (q.next()) {
        DueWarning w;
        w.id = q.value(0).toLongLong();
        w.plate = q.value(1).toString();
        w.reading = q.value(2).toLongLong();
        w.date = dateFromSql(q.value(3));
        w.text = q.value(4).toString();
        w.kind = q.value(5).toInt();
        w.currentReading = q.value(6).toLongLong();
        out.append(w);
    }
    return out;
}

QList<DueWarning> dueWarnings(const QDateTime &now, QString *error)
{
    QList<DueWarning> due;
    // Passing the day lets SQL drop the warnings that cannot be due; isDue then decides each
    // remaining one with the full time.
    for (const DueWarning &w : activeWarnings(now.date(), error)) {
        if (isDue(w.kind, w.reading, w.date, w.currentReading, now))
            due.append(w);
    }
    return due;
}

QString warningQuestion(const DueWarning &w, const QDate &today)
{
    return QStringList{
        QStringLiteral("Beállított figyelmeztetés a(z) ") + w.plate + QStringLiteral(" rendszámú gépjárműhöz!"),
        QString(),
        QStringLiteral("A jelenlegi rögzített km óra állása: ") + QString::number(w.currentReading),
        QStringLiteral("Figyelmeztetés km óra állása: ") + QString::number(w.reading),
        QString(),
        QStringLiteral("Figyelmeztetés dátuma: ") + regional::formatDate(w.date),
        QStringLiteral("A jelenlegi dátum: ") + regional::formatDate(today),
        QString(),
        QStringLiteral("Figyelmeztetés szövege: ") + w.text,
        QString(),
        QStringLiteral("Aktívként megtartja a figyelmeztetést?"),
    }.join(u'\n');
}

bool deactivateWarning(qint64 id, QString *error)
{
    return exec(QStringLiteral("UPDATE figyelmeztetes SET aktiv = 0 WHERE id = ?"), {id}, error);
}

QStringList checkWarnings(const QDateTime &now, const std::function<bool(const QString &)> &keepActive)
{
    QStringList failures;
    QString error;
    const QList<DueWarning> due = dueWarnings(now, &error);
    if (!error.isEmpty())
        failures << error;
    for (const DueWarning &w : due) {
        // A true answer leaves the warning active and untouched; any other answer deactivates it
        // before the next question is asked.
        if (keepActive(warningQuestion(w, now.date())))
            continue;
        // Cleared so that each failure carries only its own deactivation's reason, not the read's
        // reason or an earlier one.
        error.clear();
        if (!deactivateWarning(w.id, &error))
            failures << error;
    }
    return failures;
}

} // namespace zirp::expenses
