/*
 * Validates odometer readings for a car and checks them against the car's stored readings.
 * parseReading turns the typed text into a number the rule set accepts. checkReading loads the
 * car's readings and picks the neighbours around the date, and readingMessages turns that outcome
 * into the messages shown. checkOwnReading runs these after the car and date checks, doing the
 * order check only when everything else passed. addOwnReading stores the reading only when that
 * check returned nothing.
 */
#include "expenses/odometer.h"

#include "base/regional.h"
#include "base/storeddate.h"
#include "data/database.h"

#include <QSqlQuery>

namespace zirp::expenses {

std::optional<int> parseReading(const QString &text)
{
    // Eighteen digits stay below the qint64 limit, so toLongLong cannot overflow on any text that
    // gets past here; an empty text has no number at all.
    if (text.isEmpty() || text.size() > 18)
        return std::nullopt;
    // Every character must be a digit, so signs, blanks and separators are refused before
    // conversion.
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
    }
    // The range is the rule set's (every register keeps readings alike).
    const qint64 km = text.toLongLong();
    if (!valueProblem(QStringLiteral("kmora"), QStringLiteral("kmoraallas"), km).isEmpty())
        return std::nullopt;
    // The narrowing to int happens only after the rule set accepted the value.
    return int(km);
}

ReadingCheck checkReading(ReadingRegister reg, const QString &plate, const QDate &date, int reading)
{
    ReadingCheck check;
    const std::optional<QList<OdometerReading>> all = loadReadings(plate, &check.error);
    // When the readings cannot be read, both flags stay false and only the error is set.
    if (!all)
        return check;
    const ReadingSource own = reg == ReadingRegister::Refuellings ? ReadingSource::Refuelling
        : reg == ReadingRegister::Services                         ? ReadingSource::Service
                                                                   : ReadingSource::Own;
    // A refuelling never counts a reading of its own day as earlier; services and own readings
    // count only their own register's readings of that day. Other same-day readings match neither
    // branch below, so they are ignored.
    const bool sameDayCountsAsEarlier = reg != ReadingRegister::Refuellings;
    // The readings come by date and km: the last earlier one is the highest of the latest day
    // before, the first later one the lowest of the earliest day after.
    for (const OdometerReading &r : *all) {
        if (r.date < date || (r.date == date && sameDayCountsAsEarlier && r.source == own))
            check.earlier = r;
        else if (r.date > date && !check.later)
            check.later = r;
    }
    // Equal readings conflict too: with 12000 stored before the date, 12000 is refused and 12001
    // passes. With no neighbour there is no conflict.
    check.notAfterEarlier = check.earlier && check.earlier->km >= reading;
    check.notBeforeLater = check.later && reading >= check.later->km;
    return check;
}

QStringList readingMessages(const ReadingCheck &check, const QDate &date)
{
    QStringList out;
    const QString day = regional::formatDate(date);
    if (!check.error.isEmpty())
        out << QStringLiteral("A korábbi km óra állások beolvasása nem sikerült: ") + check.error;
    if (check.notAfterEarlier)
        out << QStringLiteral("A Km óra állásának nagyobbnak kell lennie, mint a kívánt ") + day
                   + QStringLiteral(" dátum előtti utolsó kmóra állás! Az ütköző állás: ") + readingText(*check.earlier)
                   + u'.';
    if (check.notBeforeLater)
        out << QStringLiteral("A Km óra állásának kisebbnek kell lennie, mint a kívánt ") + day
                   + QStringLiteral(" dátum utáni első kmóra állás! Az ütköző állás: ") + readingText(*check.later)
                   + u'.';
    return out;
}

QStringList checkOwnReading(const NewOwnReading &r)
{
    QStringList out;
    if (r.plate.isEmpty() || r.plate.size() > 9
        || scalarInt(QStringLiteral("SELECT COUNT(*) FROM auto WHERE rsz = ?"), {r.plate}) == 0)
        out << QStringLiteral("Kérem először válasszon ki egy rögzített gépjárművet!");
    if (!r.date.isValid())
        out << QStringLiteral("A dátum érvénytelen, kérem adja meg újra!");
    else if (const QString problem = valueProblem(QStringLiteral("kmora"), QStringLiteral("datum"), sqlDate(r.date));
             !problem.isEmpty())
        out << QStringLiteral("A dátum nem rögzíthető: %1. Kérem adja meg újra!").arg(problem);
    const auto km = parseReading(r.km.trimmed());
    if (r.km.trimmed().isEmpty())
        out << QStringLiteral("Kérem adja meg a km-óra állást (egész km, legfeljebb hat számjegy)!");
    else if (!km)
        out << invalidReadingMessage();
    // An empty list here means the km text parsed, so *km is set; the order check also reads the
    // database only when nothing else is wrong.
    if (out.isEmpty())
        out << readingMessages(checkReading(ReadingRegister::Own, r.plate, r.date, *km), r.date);
    return out;
}

bool addOwnReading(const NewOwnReading &r, QStringList *errors)
{
    QStringList faults = checkOwnReading(r);
    QString reason;
    // The text is parsed again; an empty fault list guarantees that it parses.
    if (faults.isEmpty() && !insertOwnReading(r.plate, r.date, *parseReading(r.km.trimmed()), &reason))
        faults << QStringLiteral("A km-óra állás mentése nem sikerült: ") + reason;
    // The list is written even when empty, so a caller's old messages are replaced on success.
    if (errors)
        *errors = faults;
    return faults.isEmpty();
}

QString invalidReadingMessage()
{
    return QStringLiteral("Érvénytelen formátumú adatot akart megadni! A Km óra állásának csak NNNNNN formátum adható "
                          "meg, ahol N a számjegyeket jelöli.");
}

} // namespace zirp::expenses
