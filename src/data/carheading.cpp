/*
 * Builds the printable heading texts of one car from a single query that joins the car, its town
 * and its fuel type's name. Permit lines are formatted by permitText. The stored drive is folded
 * into the fuel text, so every layout that prints the fuel also shows the drive.
 */
#include "data/carheading.h"
#include "data/car.h"

#include "base/regional.h"
#include "data/database.h"

#include <QSqlQuery>

namespace zirp {

QString registrationCaption()
{
    return QStringLiteral("Forgalmi eng.:");
}

QString inspectionCaption()
{
    return QStringLiteral("Környezetvédelmi eng.:");
}

namespace {
// A missing permit still prints its caption and an empty pair of parentheses.
QString permitText(const QString &caption, const QVariant &number, const QVariant &validUntil)
{
    // For example, number "ABC123" gives "caption ABC123 (date)". An empty number gives "caption
    // (date)", and a missing date shows whatever formatDate makes of it.
    const QString n = number.toString();
    return caption + u' ' + n + (n.isEmpty() ? QString() : QStringLiteral(" ")) + u'('
        + regional::formatDate(dateFromSql(validUntil)) + u')';
}
} // namespace

CarHeading carHeading(const QString &plate, QString *error)
{
    CarHeading h;
    QString reason;
    // LIMIT 1 keeps the fuel subquery to a single value even when a fuel type is listed more than
    // once. An unknown type yields NULL, which reads as empty text.
    QSqlQuery q = run(QStringLiteral(
        "SELECT a.tipus, a.ccm, a.norma, a.embernev, a.embercim, a.forgalmi, a.forgalmierv, a.zoldk, a.zoldkerv, "
        "v.megnevezes, v.orszagkod, "
        "(SELECT u.megnevezes FROM uzemanyag u WHERE u.tipus = a.uzemanyagtipus LIMIT 1), a.hajtas "
        "FROM auto a LEFT JOIN varos v ON v.id = a.embervaros WHERE a.rsz = ?"), {plate}, &reason);
    // The reason is copied into `error` only when the statement fails.
    if (!q.isActive()) {
        if (error)
            *error = reason;
        return h;
    }
    // A successful read clears `error`, so a caller can tell a missing car (empty texts, empty
    // error) from a failure (empty texts, with a reason).
    if (error)
        error->clear();
    if (!q.next())
        return h;
    h.type = q.value(0).toString();
    // An electric car may have no capacity.
    h.capacity = q.value(1).isNull() ? QString() : q.value(1).toString() + QStringLiteral(" ccm");
    // The "0.##" format prints at most two decimals and drops trailing zeros, so 7.50 prints as
    // 7.5 in the regional form.
    h.norm = regional::formatNumber(q.value(2).toDouble(), QStringLiteral("0.##")) + QStringLiteral(" liter");
    h.owner = q.value(3).toString();
    // The order is the country code in parentheses, then the town name, then the street address.
    h.site = u'(' + q.value(10).toString() + QStringLiteral(") ") + q.value(9).toString() + u' ' + q.value(4).toString();
    h.registration = permitText(registrationCaption(), q.value(5), q.value(6));
    h.inspection = permitText(inspectionCaption(), q.value(7), q.value(8));
    h.fuel = q.value(11).toString();
    // The drive stands with the fuel, so every printout's heading carries it without a field of its own.
    const Drive drive = driveFromName(q.value(12).toString()).value_or(Drive::Combustion);
    // An electric car's fuel name is replaced outright with the drive name and a
    // 95-petrol-equivalent note, matching how it is priced. A plug-in hybrid keeps its fuel name
    // and gets the drive added in lower case. A combustion car's fuel name is left as stored.
    if (drive == Drive::Electric)
        h.fuel = QStringLiteral("%1 (95-ös benzin egyenérték)").arg(driveName(drive));
    else if (drive == Drive::PluginHybrid)
        h.fuel += QStringLiteral(" (%1)").arg(driveName(drive).toLower());
    return h;
}

} // namespace zirp
