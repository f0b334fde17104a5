#include "expenses/odometer.h"

#include "base/regional.h"
#include "data/database.h"

#include <QSqlQuery>

namespace zirp::expenses {

std::optional<int> parseReading(const QString &text)
{
    if (text.isEmpty() || text.size() > 6)
        return std::nullopt;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
    }
    return text.toInt();
}

ReadingCheck checkReading(ReadingRegister reg, const QString &plate, const QDate &date, int reading)
{
    const QString table = reg == ReadingRegister::Refuellings ? QStringLiteral("tankolas") : QStringLiteral("szerviz");
    const QString earlier = reg == ReadingRegister::Refuellings ? QStringLiteral("<") : QStringLiteral("<=");
    ReadingCheck check;
    // The last reading of the latest earlier date, and the first of the earliest later date.
    QSqlQuery before = run(QStringLiteral("SELECT kmoraallas FROM ") + table + QStringLiteral(" WHERE rsz = ? AND datum ")
                               + earlier + QStringLiteral(" ? ORDER BY datum DESC, kmoraallas DESC LIMIT 1"),
                           {plate, sqlDate(date)}, &check.error);
    if (!check.error.isEmpty())
        return check;
    if (before.next() && before.value(0).toLongLong() >= reading)
        check.notAfterEarlier = true;
    QSqlQuery after = run(QStringLiteral("SELECT kmoraallas FROM ") + table
                              + QStringLiteral(" WHERE rsz = ? AND datum > ? ORDER BY datum, kmoraallas LIMIT 1"),
                          {plate, sqlDate(date)}, &check.error);
    if (!check.error.isEmpty())
        return check;
    if (after.next() && reading >= after.value(0).toLongLong())
        check.notBeforeLater = true;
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
                   + QStringLiteral(" dátum előtti utolsó kmóra állás!");
    if (check.notBeforeLater)
        out << QStringLiteral("A Km óra állásának kisebbnek kell lennie, mint a kívánt ") + day
                   + QStringLiteral(" dátum utáni első kmóra állás!");
    return out;
}

QString invalidReadingMessage()
{
    return QStringLiteral("Érvénytelen formátumú adatot akart megadni! A Km óra állásának csak NNNNNN formátum adható "
                          "meg, ahol N a számjegyeket jelöli.");
}

} // namespace zirp::expenses
