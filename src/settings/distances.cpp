/*
 * Gathers the distances users typed for their destinations and prepares them to be sent.
 * typedDistancesText builds the semicolon-separated text. The other functions build the mail
 * subject and the mailto link, the file path, the Windows-1250 file itself, and the message that
 * names the saved file.
 */
#include "settings/distances.h"
#include "base/codepage.h"
#include "data/database.h"

#include <QDir>
#include "base/savedfile.h"
#include <QSqlQuery>
#include <QStringList>
#include <QUrl>

namespace zirp {

QString typedDistancesText()
{
    // A row is kept only when its typed km is set and differs from rendszamtavolsag2 (a missing
    // value counts as 0), and its town is not the car's embervaros. Each kept row becomes
    // "embervaros;varos;km", in partner id order.
    QStringList lines{QStringLiteral("honnan;hova;km")};
    // A destination without a typed distance (0) has nothing to tell the maker.
    QSqlQuery q = run(QStringLiteral(
        "SELECT a.embervaros, p.varos, p.rendszamtavolsag FROM partner p JOIN auto a ON a.rsz = p.rendszam "
        "WHERE COALESCE(p.rendszamtavolsag, 0) <> 0 AND p.rendszamtavolsag <> COALESCE(p.rendszamtavolsag2, 0) "
        "AND p.varos <> a.embervaros ORDER BY p.id"));
    int count = 0;
    while (q.next()) {
        lines << q.value(0).toString() + u';' + q.value(1).toString() + u';' + q.value(2).toString();
        ++count;
    }
    // The closing line counts data lines only; with no matching rows, the text is the header line
    // followed by "Összesen 0 sor.".
    lines << QStringLiteral("Összesen %1 sor.").arg(count);
    // Lines are joined with CR LF and carry no trailing break; writeDistancesFile adds the last
    // one.
    return lines.join(QStringLiteral("\r\n"));
}

QString distancesMailSubject(const QString &version)
{
    return QStringLiteral("Új távolságadatok. (") + version + u')';
}

QByteArray distancesMailLink(const QString &address, const QString &subject, const QString &body)
{
    // Only '@' is left unencoded in the address. The subject and body are fully encoded, so an '&'
    // or '=' in them cannot start a new link parameter.
    return QByteArrayLiteral("mailto:") + QUrl::toPercentEncoding(address, "@") + QByteArrayLiteral("?subject=")
        + QUrl::toPercentEncoding(subject) + QByteArrayLiteral("&body=") + QUrl::toPercentEncoding(body);
}

QString distancesFilePath(const QString &folder)
{
    return QDir(folder).filePath(QStringLiteral("ujutak.txt"));
}

bool writeDistancesFile(const QString &path, const QString &text, QString *error)
{
    QString why;
    // On failure, the reason from saveFileBytes follows the native-separator path in brackets.
    if (saveFileBytes(path, codepage::toWindows1250(text + QStringLiteral("\r\n")), &why))
        return true;
    if (error)
        *error = QStringLiteral("A távolságadatok listáját nem sikerült a %1 file-ba menteni. (%2)")
                     .arg(QDir::toNativeSeparators(path), why);
    return false;
}

QString distancesSavedMessage(const QString &path, const QString &address)
{
    return QStringLiteral("A program az elküldhető távolságadatok listáját lementette a ") + QDir::toNativeSeparators(path)
        + QStringLiteral(" file-ba.\nKérem ezt a file-t küldje el a ") + address.toUpper()
        + QStringLiteral(" címre.\n\nSegítségét előre is köszönöm.");
}

} // namespace zirp
