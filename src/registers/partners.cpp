#include "registers/partners.h"

#include "base/regional.h"
#include "data/database.h"
#include "data/batchwriter.h"
#include "data/car.h"
#include "data/destinations.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <cmath>

namespace zirp::partners {

namespace {

} // namespace

int homeTown(const QString &plate)
{
    const std::optional<Car> car = loadCar(plate);
    return car ? car->homeTown : 0;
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
    int km = 0;
    if (form.match(t).hasMatch())
        km = int(std::nearbyint(t.toDouble()));  // halves to the even neighbour, as every rounding here
    if (ok)
        *ok = km > 0;
    return km > 0 ? km : 0;
}

QString commentFromMemo(const QString &memo)
{
    QString line = memo.section(QRegularExpression(QStringLiteral("[\r\n]")), 0, 0);
    return line.left(255);
}

InputCheck checkNewDestination(const NewDestination &d)
{
    const bool distanceOk = d.enteredKm > 0 && d.enteredKm <= 99999;
    return firstRefusal({
        checkWidth(QStringLiteral("pnev"), d.name, 50, QStringLiteral("A partner neve")),
        checkWidth(QStringLiteral("cim"), d.address, 50, QStringLiteral("A partner címe")),
        distanceOk ? InputCheck::pass()
                   : InputCheck::refuse(QStringLiteral("ptavolsag"),
                                        QStringLiteral("A távolságot kötelező megadni! Km-ben!")),
    });
}

int insertDestination(const NewDestination &d, QString *error)
{
    NewDestination stored = d;
    stored.comment = commentFromMemo(d.comment);
    return zirp::insertDestination(stored, error);
}

bool updateDestination(int id, int prior, const QString &comment, QString *error)
{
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

    DestinationQuery query;
    query.plate = sourcePlate;
    query.order = DestinationQuery::Order::ById;
    const QList<Destination> rows = loadDestinations(query, &result.error);
    if (!result.error.isEmpty()) {
        result.failed = true;
        return result;
    }
    result.total = int(rows.size());
    const bool sameHome = sourceHome == targetHome;

    BatchWriter insert(db(), destinationInsertSql());
    for (int i = 0; i < rows.size(); ++i) {
        Destination d = rows.at(i);
        d.plate = targetPlate;
        if (!sameHome) {
            const int km = townDistance(targetHome, d.town);
            if (km <= 0)
                continue;
            d.enteredKm = d.foundKm = km;
        }
        if (progress)
            progress(i + 1, result.total);
        if (!insert.write(destinationInsertValues(d), &result.error)) {
            // The rows copied before the refused one stay.
            result.failed = true;
            insert.commit();
            result.copied = insert.committedRows();
            return result;
        }
        ++result.copied;
    }
    if (!insert.commit(&result.error)) {
        result.failed = true;
        result.copied = insert.committedRows();
    }
    return result;
}

CopyResult copyDestinations(const QString &sourcePlate, const QString &targetPlate, LongJob &job)
{
    // The counter shows the source row being copied; the last one whatever the throttle let by.
    JobProgress at;
    CopyResult r = copyDestinations(sourcePlate, targetPlate, [&](int current, int total) {
        at = {current, total, QString::number(current) + u'/' + QString::number(total)};
        if (job.due())
            job.notify(at);
    });
    if (at.done > 0)
        job.notify(at);
    return r;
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
    return otherCarPlates(plate);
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
