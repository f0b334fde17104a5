#include "registers/partners.h"

#include "base/regional.h"
#include "base/textrules.h"
#include "data/database.h"
#include "data/schema.h"
#include "data/destinations.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <cmath>

namespace zirp::partners {

namespace {

const char *const kInsertSql =
    "INSERT INTO partner (rendszam, nev, varos, cim, rendszamtavolsag, rendszamtavolsag2, prior, comment) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?)";

struct StoredDestination {
    QString name;
    int town = 0;
    QString address;
    QVariant enteredKm;
    QVariant foundKm;
    QVariant prior;
    QVariant comment;
};

} // namespace

int homeTown(const QString &plate)
{
    return int(scalarInt(QStringLiteral("SELECT embervaros FROM auto WHERE rsz = ?"), {plate}));
}

DistanceProposal proposeDistance(int home, int town)
{
    const int km = townDistance(home, town);
    return {km, QString::number(km)};
}

int parseDistance(const QString &typed, bool *ok)
{
    static const QRegularExpression form(QStringLiteral("^(\\d+\\.?\\d*|\\.\\d+)$"));
    const QString t = typed.trimmed();
    double km = 0;
    if (form.match(t).hasMatch())
        km = std::nearbyint(t.toDouble());  // halves to the even neighbour, as every rounding here
    // Compared as a double first, so that no typed number can wrap into the range.
    const bool inRange = std::isfinite(km) && km >= 1 && km <= kMaxDistance;
    if (ok)
        *ok = inRange;
    return inRange ? int(km) : 0;
}

QString distanceMessage(const QString &typed)
{
    bool number = false;
    const double value = typed.trimmed().toDouble(&number);
    if (!number || value < 0.5)
        return QStringLiteral("A távolságot kötelező megadni! Km-ben!");
    return QStringLiteral("A távolság 1 és 99 999 km közötti szám lehet (megadva: %1). Kérem javítsa!").arg(typed);
}

QString commentFromMemo(const QString &memo)
{
    return storedLine(memo, columnWidth(QStringLiteral("partner"), QStringLiteral("comment")));
}

QString checkDestination(const NewDestination &d)
{
    struct Field {
        QString text;
        const char *column;
        const char *caption;
    };
    const Field fields[] = {{oneLineText(d.plate), "rendszam", "A rendszám"},
                            {oneLineText(d.name), "nev", "A partner neve"},
                            {oneLineText(d.address), "cim", "A partner címe"}};
    for (const Field &f : fields) {
        const int width = columnWidth(QStringLiteral("partner"), QLatin1String(f.column));
        if (!fitsWidth(f.text, width))
            return tooLongMessage(QString::fromUtf8(f.caption), width);
    }
    if (d.enteredKm < 0 || d.enteredKm > kMaxDistance || d.foundKm < 0 || d.foundKm > kMaxDistance
        || effectiveDistance(d.enteredKm, d.foundKm) <= 0)
        return distanceMessage(QString::number(effectiveDistance(d.enteredKm, d.foundKm)));
    if (d.prior < 1 || d.prior > 5)
        return QStringLiteral("A partner priorítása 1 és 5 közötti szám lehet...");
    return QString();
}

int effectiveDistance(int enteredKm, int foundKm)
{
    return enteredKm != 0 ? enteredKm : foundKm;
}

int insertDestination(const NewDestination &d, QString *error)
{
    const QString problem = checkDestination(d);
    if (!problem.isEmpty()) {
        if (error)
            *error = problem;
        return -1;
    }
    QSqlQuery q = run(QLatin1String(kInsertSql),
                      {oneLineText(d.plate), oneLineText(d.name), d.town, oneLineText(d.address), d.enteredKm,
                       d.foundKm, d.prior, commentFromMemo(d.comment)},
                      error);
    return q.isActive() ? q.lastInsertId().toInt() : -1;
}

bool updateDestination(int id, int prior, const QString &comment, QString *error)
{
    if (prior < 1 || prior > 5) {
        if (error)
            *error = QStringLiteral("A partner priorítása 1 és 5 közötti szám lehet...");
        return false;
    }
    return exec(QStringLiteral("UPDATE partner SET prior = ?, comment = ? WHERE id = ?"),
                {prior, commentFromMemo(comment), id}, error);
}

bool deleteDestination(int id, QString *error)
{
    return inTransaction([id](QString *err) {
        return exec(QStringLiteral("DELETE FROM partner WHERE id = ?"), {id}, err)
            && exec(QStringLiteral("DELETE FROM utazas WHERE partnerid = ?"), {id}, err);
    }, error);
}

bool offerMissingDistance(int foundKm, int town, int home)
{
    return foundKm == 0 && town != home;
}

QUrl missingDistanceMailLink(int home, int town, int typedKm, const QString &address)
{
    const QString body = QStringLiteral("honnan:%1 hova:%2 km:%3").arg(home).arg(town).arg(typedKm);
    QByteArray link = "mailto:" + QUrl::toPercentEncoding(address, "@") + "?subject="
        + QUrl::toPercentEncoding(QStringLiteral("Távolságadatok")) + "&body=" + QUrl::toPercentEncoding(body);
    return QUrl::fromEncoded(link, QUrl::StrictMode);
}

QString missingDistanceQuestion()
{
    return QStringLiteral(
        "Ön a programban eddig még nem található távolságadatot adott meg két település között.\n\r"
        "Nagy köszönettel venném, ha segítené a munkám azzal, hogy azt a távolságadatot e-mailben elküldi nekem\n\r"
        "Hozzájárul a távolságadat elküldéséhez?");
}

CopyResult copyDestinations(const QString &sourcePlate, const QString &targetPlate, const CopyProgressFn &progress)
{
    CopyResult result;
    const int sourceHome = homeTown(sourcePlate);
    const int targetHome = homeTown(targetPlate);
    if (sourceHome == 0 || targetHome == 0 || sourcePlate == targetPlate) {
        result.failed = true;
        result.error = QStringLiteral("no such car");
        return result;
    }

    QList<StoredDestination> rows;
    {
        QSqlQuery q = run(QStringLiteral("SELECT nev, varos, cim, rendszamtavolsag, rendszamtavolsag2, prior, comment "
                                         "FROM partner WHERE rendszam = ? ORDER BY id"),
                          {sourcePlate}, &result.error);
        if (!q.isActive()) {
            result.failed = true;
            return result;
        }
        while (q.next())
            rows.append({q.value(0).toString(), q.value(1).toInt(), q.value(2).toString(), q.value(3), q.value(4),
                         q.value(5), q.value(6)});
    }
    result.total = int(rows.size());
    const bool sameHome = sourceHome == targetHome;

    QSqlQuery insert(db());
    insert.prepare(QLatin1String(kInsertSql));
    for (int i = 0; i < rows.size(); ++i) {
        const StoredDestination &d = rows.at(i);
        QVariant entered = d.enteredKm;
        QVariant found = d.foundKm;
        if (!sameHome) {
            const int km = townDistance(targetHome, d.town);
            if (km <= 0)
                continue;
            entered = found = km;
        }
        if (progress)
            progress(i + 1, result.total);
        const QVariantList values{targetPlate, d.name, d.town, d.address, entered, found, d.prior, d.comment};
        for (int v = 0; v < values.size(); ++v)
            insert.bindValue(v, values.at(v));
        if (!insert.exec()) {
            result.failed = true;
            result.error = insert.lastError().text();
            return result;
        }
        ++result.copied;
    }
    return result;
}

QStringList countryCodes()
{
    return stringColumn(QStringLiteral("SELECT DISTINCT orszagkod FROM varos WHERE orszagkod IS NOT NULL "
                                       "AND orszagkod <> '' ORDER BY orszagkod"));
}

int countDestinations(const QString &plate)
{
    return int(scalarInt(QStringLiteral("SELECT count(*) FROM partner WHERE rendszam = ?"), {plate}));
}

QStringList otherPlates(const QString &plate)
{
    return stringColumn(QStringLiteral("SELECT DISTINCT rsz FROM auto WHERE rsz <> ? ORDER BY rsz"), {plate});
}

QString listSql()
{
    return QStringLiteral(
        "SELECT p.id, p.nev, p.varos, p.cim, p.rendszam, p.rendszamtavolsag, p.rendszamtavolsag2, p.prior, "
        "p.comment, v.megnevezes AS varosnev, v.orszagkod "
        "FROM partner p JOIN varos v ON v.id = p.varos WHERE p.rendszam = ? ORDER BY p.nev, p.id");
}

namespace {
QString documentText(const QString &caption, const QVariant &number, const QVariant &validUntil)
{
    return caption + number.toString() + u'(' + regional::formatDate(dateFromSql(validUntil)) + u')';
}
} // namespace

CarBlock carBlock(const QString &plate)
{
    CarBlock b;
    QSqlQuery q = run(QStringLiteral(
        "SELECT a.tipus, a.ccm, a.norma, a.embernev, a.embercim, a.forgalmi, a.forgalmierv, a.zoldk, a.zoldkerv, "
        "v.megnevezes, v.orszagkod, "
        "(SELECT u.megnevezes FROM uzemanyag u WHERE u.tipus = a.uzemanyagtipus LIMIT 1) "
        "FROM auto a JOIN varos v ON v.id = a.embervaros WHERE a.rsz = ?"), {plate});
    if (!q.next())
        return b;
    b.type = q.value(0).toString();
    b.capacity = q.value(1).toString() + QStringLiteral(" ccm");
    b.norm = regional::formatNumber(q.value(2).toDouble(), QStringLiteral("0.##")) + QStringLiteral(" liter");
    b.owner = q.value(3).toString();
    b.site = u'(' + q.value(10).toString() + QStringLiteral(") ") + q.value(9).toString() + u' ' + q.value(4).toString();
    b.registration = documentText(QStringLiteral("Forgalmi eng.: "), q.value(5), q.value(6));
    b.inspection = documentText(QStringLiteral("Környezetvédelmi eng.: "), q.value(7), q.value(8));
    b.fuel = q.value(11).toString();
    return b;
}

report::DataTable listing(const QString &plate)
{
    QSqlQuery q = run(QStringLiteral(
        "SELECT p.id, p.nev, v.megnevezes AS varosnev, v.orszagkod, p.cim, p.prior, ") + destinationDistanceSql()
        + QStringLiteral(" AS tav, p.comment FROM partner p JOIN varos v ON v.id = p.varos WHERE p.rendszam = ? "
                         "ORDER BY p.nev, p.id"),
        {plate});
    return q.isActive() ? report::tableFromQuery(q) : report::DataTable{};
}

QString eraseWarningText()
{
    return QStringLiteral(
        " Figyelem!\n\r\r\n Az adott partner törlése során az adatbázisból nem csak a partner adatai törlődnek, "
        "hanem ezzel együtt a következők is:\n\r - az adott partnerhez történő összes könyvelt utazás is!!!\n\r "
        "Ezzel tehát visszamenőleg megváltoznak a könyvelt adatok, így lehet, hogy szükség lehet az újbóli "
        "kinyomtatásukra!\n\r\r\n Csak akkor törölje a partner az adatbázisból, ha biztos benne!");
}

} // namespace zirp::partners
