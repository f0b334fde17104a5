/*
 * Handles the destinations (partner rows) of a car. Distances are proposed from the town distance
 * table and typed distances are parsed to whole kilometres. A new destination passes the field
 * checks and then the row rule set before it is inserted. Deleting one also deletes its trips in
 * one transaction. When a distance is unknown, the user can be asked to mail it in. A car's
 * destinations can be copied to another car with fresh distances from the target's home town,
 * reporting progress as they go.
 */
#include "registers/partners.h"

#include "base/regional.h"
#include "base/textrules.h"
#include "data/database.h"
#include "data/batchwriter.h"
#include "data/car.h"
#include "data/schema.h"
#include "data/datatable.h"
#include "data/storedrows.h"
#include "data/destinations.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <cmath>

namespace zirp::partners {

namespace {

} // namespace

// Gives 0 when the plate has no stored car, which copyDestinations reads as "not found".
int homeTown(const QString &plate)
{
    const std::optional<Car> car = loadCar(plate);
    return car ? car->homeTown : 0;
}

// The proposal carries the kilometres both as a number and as the text to put in the field.
DistanceProposal proposeDistance(int home, int town)
{
    const int km = townDistance(home, town);
    return {km, QString::number(km)};
}

// Before matching, the comma becomes a point, so "12,5" is read as 12.5 and rounds to 12, while
// "13,5" rounds to 14. Signs, exponents and other text fail the form and leave km at 0. A form
// like "0,4" rounds to 0; both end refused by the km ≥ 1 test.
int parseDistance(const QString &typed, bool *ok)
{
    static const QRegularExpression form(QStringLiteral("^(\\d+\\.?\\d*|\\.\\d+)$"));
    QString t = typed.trimmed();
    t.replace(u',', u'.');  // the decimal comma is as good as the point
    double km = 0;
    if (form.match(t).hasMatch())
        km = std::nearbyint(t.toDouble());  // halves to the even neighbour, as every rounding here
    // Compared as a double first, so that no typed number can wrap into the range.
    const bool inRange = std::isfinite(km) && km >= 1
        && valueProblem(QStringLiteral("partner"), QStringLiteral("rendszamtavolsag"), km).isEmpty();
    if (ok)
        *ok = inRange;
    return inRange ? int(km) : 0;
}

// An unparsable value or one below 0.5 gets the "distance is required" message; any other value
// gets the range message.
QString distanceMessage(const QString &typed)
{
    bool number = false;
    const double value = typed.trimmed().toDouble(&number);
    if (!number || value < 0.5)
        return QStringLiteral("A távolságot kötelező megadni! Km-ben!");
    return QStringLiteral("A távolság 1 és 99 999 km közötti szám lehet (megadva: %1). Kérem javítsa!").arg(typed);
}

// The comment is stored as a single line cut to the width of partner.comment.
QString commentFromMemo(const QString &memo)
{
    return storedLine(memo, columnWidth(QStringLiteral("partner"), QStringLiteral("comment")));
}

// The distance passes only when both the entered and the found km meet their column rules and
// effectiveDistance of the two is positive. The texts are cut to one line before their widths are
// checked. The field names are the window's control names.
InputCheck checkNewDestination(const NewDestination &d)
{
    auto width = [](const char *column) { return columnWidth(QStringLiteral("partner"), QLatin1String(column)); };
    // A destination may stand at its found distance alone (entered 0), never at none.
    const bool distanceOk = valueProblem(QStringLiteral("partner"), QStringLiteral("rendszamtavolsag"), d.enteredKm).isEmpty()
        && valueProblem(QStringLiteral("partner"), QStringLiteral("rendszamtavolsag2"), d.foundKm).isEmpty()
        && effectiveDistance(d.enteredKm, d.foundKm) > 0;
    return firstRefusal({
        checkWidth(QStringLiteral("pnev"), oneLineText(d.name), width("nev"), QStringLiteral("A partner neve")),
        checkWidth(QStringLiteral("cim"), oneLineText(d.address), width("cim"), QStringLiteral("A partner címe")),
        checkWidth(QStringLiteral("rendszam"), oneLineText(d.plate), width("rendszam"), QStringLiteral("A rendszám")),
        distanceOk ? InputCheck::pass()
                   : InputCheck::refuse(QStringLiteral("ptavolsag"), distanceMessage(QString::number(d.enteredKm))),
        d.prior >= 1 && d.prior <= 5
            ? InputCheck::pass()
            : InputCheck::refuse(QStringLiteral("ComboBox2"), QStringLiteral("A partner priorítása 1 és 5 közötti "
                                                                           "szám lehet...")),
    });
}

// Returns −1 on a refusal, with the reason in `error`; otherwise it returns whatever the data
// layer's insert returns.
int insertDestination(const NewDestination &d, QString *error)
{
    // The rule holds whoever calls it, not only the window.
    const InputCheck check = checkNewDestination(d);
    if (!check.ok()) {
        if (error)
            *error = check.message;
        return -1;
    }
    // The row is normalised before the row rules run: texts to one line and the comment cut to its
    // column width.
    NewDestination stored = d;
    stored.plate = oneLineText(d.plate);
    stored.name = oneLineText(d.name);
    stored.address = oneLineText(d.address);
    stored.comment = commentFromMemo(d.comment);
    // Last, the rule set over the whole row as it is stored.
    static const QStringList columns{QStringLiteral("rendszam"), QStringLiteral("nev"), QStringLiteral("varos"),
                                     QStringLiteral("cim"), QStringLiteral("rendszamtavolsag"),
                                     QStringLiteral("rendszamtavolsag2"), QStringLiteral("prior"),
                                     QStringLiteral("comment")};
    const QVariantList values = destinationInsertValues(stored);
    ColumnValues row;
    // Pairs names with values up to the shorter list.
    for (int i = 0; i < columns.size() && i < values.size(); ++i)
        row.append({columns[i], values[i]});
    if (const QString problem = rowProblem(QStringLiteral("partner"), row); !problem.isEmpty()) {
        if (error)
            *error = problem;
        return -1;
    }
    return zirp::insertDestination(stored, error);
}

// The priority range from the insert check is applied here too; the comment is cut to its column.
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

// The partner row is deleted first, and its trips only if that succeeded. Both deletes run inside
// one transaction.
bool deleteDestination(int id, QString *error)
{
    return inTransaction([id](QString *err) {
        return exec(QStringLiteral("DELETE FROM partner WHERE id = ?"), {id}, err)
            && exec(QStringLiteral("DELETE FROM utazas WHERE partnerid = ?"), {id}, err);
    }, error);
}

// The question is offered only when no distance was found and the destination is not in the car's
// home town.
bool offerMissingDistance(int foundKm, int town, int home)
{
    return foundKm == 0 && town != home;
}

namespace {
QString missingDistanceSubject()
{
    return QStringLiteral("Távolságadatok");
}

// For example, home 12, town 345 and 27 km give "honnan:12 hova:345 km:27".
QString missingDistanceBody(int home, int town, int typedKm)
{
    return QStringLiteral("honnan:%1 hova:%2 km:%3").arg(home).arg(town).arg(typedKm);
}
} // namespace

// The address is percent-encoded except for '@', and the subject and body are fully encoded.
// StrictMode makes badly encoded input give an invalid URL.
QUrl missingDistanceMailLink(int home, int town, int typedKm, const QString &address)
{
    QByteArray link = "mailto:" + QUrl::toPercentEncoding(address, "@") + "?subject="
        + QUrl::toPercentEncoding(missingDistanceSubject()) + "&body="
        + QUrl::toPercentEncoding(missingDistanceBody(home, town, typedKm));
    return QUrl::fromEncoded(link, QUrl::StrictMode);
}

// The fallback shows the same address, subject and body so the user can send them by hand.
QString missingDistanceByHandText(int home, int town, int typedKm, const QString &address)
{
    return QStringLiteral("A levelezőprogram nem indítható el. Ha segíteni szeretne, kérem, küldje el az alábbi "
                          "szöveget e-mailben (a szöveg kijelölhető és másolható).\n\nCím: %1\nTárgy: %2\nSzöveg: %3")
        .arg(address, missingDistanceSubject(), missingDistanceBody(home, town, typedKm));
}

QString missingDistanceQuestion()
{
    return QStringLiteral(
        "Ön a programban eddig még nem található távolságadatot adott meg két település között.\n\r"
        "Nagy köszönettel venném, ha segítené a munkám azzal, hogy azt a távolságadatot e-mailben elküldi nekem\n\r"
        "Hozzájárul a távolságadat elküldéséhez?");
}

// Refuses when either car is missing or both plates are the same, then loads the source's
// destinations by id. When the home towns differ, each distance is looked up again from the
// target's home; a town with no known distance is skipped and counted. Rows go through a
// BatchWriter, so a failed write still commits the rows written before it.
CopyResult copyDestinations(const QString &sourcePlate, const QString &targetPlate, const CopyProgressFn &progress)
{
    CopyResult result;
    const int sourceHome = homeTown(sourcePlate);
    const int targetHome = homeTown(targetPlate);
    if (sourceHome == 0 || targetHome == 0 || sourcePlate == targetPlate) {
        result.failed = true;
        result.error = QStringLiteral("A forrás vagy a cél gépjármű nem található az adatbázisban (vagy a kettő ugyanaz).");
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
    // With the same home town, the stored distances are copied unchanged.
    const bool sameHome = sourceHome == targetHome;

    BatchWriter insert(db(), destinationInsertSql());
    for (int i = 0; i < rows.size(); ++i) {
        Destination d = rows.at(i);
        d.plate = targetPlate;
        // Progress is reported before a row is handled, 1-based, so skipped rows also move the
        // counter and the last call is (total, total).
        if (progress)
            progress(i + 1, result.total);
        if (!sameHome) {
            const int km = townDistance(targetHome, d.town);
            if (km <= 0) {
                ++result.noDistance;
                continue;
            }
            // Both the entered and the found distance take the new value.
            d.enteredKm = d.foundKm = km;
        }
        if (!insert.write(destinationInsertValues(d), &result.error)) {
            // The rows copied before the refused one stay.
            result.failed = true;
            QString reason;
            if (!insert.commit(&reason))
                result.error += u'\n' + reason;
            // The copied count is taken from what the writer actually committed, not from the rows
            // written so far.
            result.copied = insert.committedRows();
            return result;
        }
        ++result.copied;
    }
    // If the final commit fails, the copied count is replaced by the committed rows.
    if (!insert.commit(&result.error)) {
        result.failed = true;
        result.copied = insert.committedRows();
    }
    return result;
}

// For example, 10 rows with 6 copied, 3 without a distance and a failure report 10 − 6 − 3 = 1 row
// not reached.
QString copyReport(const CopyResult &result, const QString &sourcePlate, const QString &targetPlate)
{
    QString text = QStringLiteral("A(z) %1 gépjármű %2 partneréből %3 került át a(z) %4 gépjárműhöz.")
                       .arg(sourcePlate)
                       .arg(result.total)
                       .arg(result.copied)
                       .arg(targetPlate);
    if (result.noDistance > 0)
        text += QStringLiteral("\n%1 partner kimaradt, mert a településének távolsága a(z) %2 gépjármű telephelyétől "
                               "nem ismert a program számára. Ezeket a partnereket a távolság megadásával "
                               "kézzel veheti fel.")
                    .arg(result.noDistance)
                    .arg(targetPlate);
    if (result.failed) {
        const int notReached = result.total - result.copied - result.noDistance;
        text += QStringLiteral("\nA másolás hiba miatt megállt, %1 partner nem került át. ").arg(notReached)
            + failureMessage(QStringLiteral("A hiba oka"), result.error);
    }
    return text;
}

CopyResult copyDestinations(const QString &sourcePlate, const QString &targetPlate, LongJob &job)
{
    // The counter shows the source row being copied; the last one whatever the throttle let by.
    JobProgress at;
    // Each row updates `at`, but notify is sent only when job.due() allows it.
    CopyResult r = copyDestinations(sourcePlate, targetPlate, [&](int current, int total) {
        at = {current, total, QString::number(current) + u'/' + QString::number(total)};
        if (job.due())
            job.notify(at);
    });
    // Sends the last position once copying ends, so the counter finishes on the final row. An
    // empty source sends nothing.
    if (at.done > 0)
        job.notify(at);
    return r;
}

QStringList countryCodes()
{
    // Null and empty country codes are left out.
    return stringColumn(QStringLiteral("SELECT DISTINCT orszagkod FROM varos WHERE orszagkod IS NOT NULL "
                                       "AND orszagkod <> '' ORDER BY orszagkod"));
}

int countDestinations(const QString &plate)
{
    return int(scalarInt(QStringLiteral("SELECT count(*) FROM partner WHERE rendszam = ?"), {plate}));
}

QList<QPair<QString, QString>> copyTargets(const QString &sourcePlate)
{
    // Every car choice except the source, compared by the first element of each pair.
    QList<QPair<QString, QString>> cars = carChoices();
    cars.removeIf([&sourcePlate](const QPair<QString, QString> &car) { return car.first == sourcePlate; });
    return cars;
}

QString listSql()
{
    return QStringLiteral("SELECT p.id, p.nev, v.megnevezes, p.cim, p.prior, v.orszagkod, p.rendszamtavolsag, "
                          "p.comment FROM partner p JOIN varos v ON v.id = p.varos WHERE p.rendszam = ? "
                          "ORDER BY p.nev COLLATE HU, p.id");
}

std::optional<QList<ListedDestination>> destinationList(const QString &plate, QString *error)
{
    return readRows<ListedDestination>(listSql(), {plate}, [](const QSqlQuery &q) {
        // Positions follow listSql's select list; prior (4) and rendszamtavolsag (6) may be null.
        return ListedDestination{q.value(0).toLongLong(), q.value(1).toString(),      q.value(2).toString(),
                                 q.value(3).toString(),   storedInteger(q.value(4)),  q.value(5).toString(),
                                 storedInteger(q.value(6)), q.value(7).toString()};
    }, error);
}

std::optional<report::DataTable> listing(const QString &plate, QString *error)
{
    // The tav column is built from destinationDistanceSql, and rows use the same order as the
    // grid.
    return queryTable(QStringLiteral("SELECT p.id, p.nev, v.megnevezes AS varosnev, v.orszagkod, p.cim, p.prior, ")
                          + destinationDistanceSql()
                          + QStringLiteral(" AS tav, p.comment FROM partner p JOIN varos v ON v.id = p.varos "
                                           "WHERE p.rendszam = ? ORDER BY p.nev COLLATE HU, p.id"),
                      {plate}, error);
}

QString eraseWarningText()
{
    return QStringLiteral(
        " Figyelem!\n\r\r\n Az adott partner törlése során az adatbázisból nem csak a partner adatai törlődnek, "
        "hanem ezzel együtt a következők is:\n\r - az adott partnerhez történő összes könyvelt utazás is!!!\n\r "
        "Ezzel tehát visszamenőleg megváltoznak a könyvelt adatok, így lehet, hogy szükség lehet az újbóli "
        "kinyomtatásukra!\n\r\r\n Csak akkor törölje a partnert az adatbázisból, ha biztos benne!");
}

} // namespace zirp::partners
