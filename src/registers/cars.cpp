/*
 * Takes a car as it was typed, checks it, stores it, and reads cars back for the grid and the
 * listing. Every path first passes the typed texts through oneLine. Insert paths then apply
 * withDriveRules, which gives an electric car its fixed fuel and norm. checkNewCar refuses a field
 * that is too wide or a number out of range. insertValues builds the column values, and insertCar
 * checks the whole stored row before handing a Car to the data layer. Separate paths propose a
 * norm from capacity bands, change only the documents, and delete a car's rows from eight tables
 * in one transaction.
 */
#include "registers/cars.h"

#include "base/regional.h"
#include "base/textrules.h"
#include "data/database.h"
#include "data/schema.h"
#include "data/storedrows.h"

#include <QSqlQuery>

#include <cmath>
#include <iterator>

namespace zirp::cars {

namespace {
// Width of a column of the auto table, used as the limit for the one-line text checks.
int autoWidth(const char *column)
{
    return columnWidth(QStringLiteral("auto"), QLatin1String(column));
}

// Texts of one-line fields keep their first line, the same rule everywhere.
NewCar oneLine(const NewCar &car)
{
    // Only non-null texts go through oneLineText, so a null text stays null. The owner's town, the
    // dates, the fuel type, the capacity and the norm are copied unchanged.
    NewCar c = car;
    for (QString *t : {&c.rsz, &c.tipus, &c.embernev, &c.embercim, &c.forgalmi, &c.zoldk})
        *t = t->isNull() ? *t : oneLineText(*t);
    return c;
}

// The same one-line rule for the two certificate numbers; their dates pass through untouched.
CarDocuments oneLine(const CarDocuments &docs)
{
    CarDocuments d = docs;
    for (QString *t : {&d.forgalmi, &d.zoldk})
        *t = t->isNull() ? *t : oneLineText(*t);
    return d;
}
} // namespace

namespace {
// The law's table: upper ends of the bands (0 for the last) with their norms in tenths.
struct NormBand {
    // Inclusive upper capacity bound of the band in cm³. The value 0 marks the open last band,
    // which takes any capacity left over.
    int upTo;
    // Norm of the band in tenths of a litre per 100 km, so 95 means 9.5.
    int tenths;
};
// Petrol bands: a 1800 cm³ car skips the 1000 and 1500 bands and lands in the 2000 band, getting
// 9.5.
const NormBand kPetrolBands[] = {{1000, 76}, {1500, 86}, {2000, 95}, {3000, 114}, {0, 133}};
const NormBand kDieselBands[] = {{1500, 57}, {2000, 67}, {3000, 76}, {0, 95}};

// Holds the norm in hundredths so that a plug-in hybrid's 70 % stays a whole number.
struct Proposal {
    int hundredths = 0;
    QString band, fuel;
};

// Walks the bands in order and remembers the previous upper bound as `lower`; the first band whose
// bound is 0 or not below the capacity wins. For 1800 cm³ on fuel 1, lower ends at 1500 and the
// 2000 band gives 950 hundredths, label "1501–2000 cm³" and fuel "benzin".
std::optional<Proposal> proposal(int ccm, int fuelType, Drive drive)
{
    // An electric car and a capacity below 1 get no proposal before any table is consulted.
    if (drive == Drive::Electric || ccm < 1)
        return std::nullopt;
    // Fuel types 1 and 2 use the petrol table and 3 the diesel table; every other type gets no
    // proposal.
    const bool petrol = fuelType == 1 || fuelType == 2;  // 95 and 98
    const bool diesel = fuelType == 3;
    if (!petrol && !diesel)
        return std::nullopt;
    const NormBand *bands = petrol ? kPetrolBands : kDieselBands;
    const int count = petrol ? int(std::size(kPetrolBands)) : int(std::size(kDieselBands));
    int lower = 0;
    for (int i = 0; i < count; ++i) {
        const NormBand &b = bands[i];
        // A capacity exactly at a bound belongs to that band: 1500 cm³ on diesel stops at the
        // first band and gets 5.7.
        if (b.upTo != 0 && ccm > b.upTo) {
            lower = b.upTo;
            continue;
        }
        Proposal p;
        // Multiplying by 10 turns tenths into hundredths; multiplying by 7 gives 70 % of it in
        // hundredths. For example, 86 × 7 = 602, which is 6.02 l/100 km.
        p.hundredths = drive == Drive::PluginHybrid ? b.tenths * 7 : b.tenths * 10;
        // Three label forms: the open last band reads "above lower", the first band reads "at most
        // upTo", and a middle band reads "lower+1–upTo".
        p.band = b.upTo == 0 ? QStringLiteral("%1 cm³ felett").arg(lower)
                 : lower == 0 ? QStringLiteral("legfeljebb %1 cm³").arg(b.upTo)
                              : QStringLiteral("%1–%2 cm³").arg(lower + 1).arg(b.upTo);
        p.fuel = petrol ? QStringLiteral("benzin") : QStringLiteral("gázolaj");
        return p;
    }
    return std::nullopt;
}
} // namespace

std::optional<double> proposedNorm(int ccm, int fuelType, Drive drive)
{
    const std::optional<Proposal> p = proposal(ccm, fuelType, drive);
    if (!p)
        return std::nullopt;
    // Converts hundredths back to litres: 950 becomes 9.5 and 665 (a hybrid in the 95 band)
    // becomes 6.65.
    return p->hundredths / 100.0;
}

QString normProposalText(int ccm, int fuelType, Drive drive)
{
    const std::optional<Proposal> p = proposal(ccm, fuelType, drive);
    if (!p)
        return QString();
    // Only a plug-in hybrid gets the 70 % note appended after the fuel name.
    const QString hybrid = drive == Drive::PluginHybrid ? QStringLiteral(", tölthető hibrid: 70 %") : QString();
    return QStringLiteral("Javasolt norma: %1 l/100 km (%2, %3%4)")
        .arg(regional::formatNumber(p->hundredths / 100.0, QStringLiteral("0.##")), p->band, p->fuel, hybrid);
}

// The trimmed text is read as a 64-bit integer, so an oversized number reaches the range rule
// instead of wrapping. The range comes from the value rules of auto.ccm, and `ccm` is written only
// when both tests pass.
QString checkCapacity(const QString &typed, int *ccm)
{
    bool ok = false;
    const qlonglong value = typed.trimmed().toLongLong(&ok);
    if (!ok)
        return QStringLiteral("A megadott hengerűrtartalom (%1) nem egész szám. Kérem számot adjon meg...").arg(typed);
    if (!valueProblem(QStringLiteral("auto"), QStringLiteral("ccm"), value).isEmpty())
        return QStringLiteral("A hengerűrtartalom 1 és 99 999 cm³ közötti egész szám lehet (megadva: %1). Kérem "
                              "javítsa!").arg(typed);
    if (ccm)
        *ccm = int(value);
    return QString();
}

// Reads the norm regionally and checks it against the auto.norma value rule; `norm` is written
// only when it passes.
QString checkNorm(const QString &typed, double *norm)
{
    bool ok = false;
    const double value = regional::parseDecimal(typed, &ok);  // the decimal comma or point
    if (!ok)
        return QStringLiteral("A megadott norma (%1) nem szám. Kérem számot adjon meg, tizedesvesszővel...").arg(typed);
    // Written as a test that NaN fails too.
    if (!valueProblem(QStringLiteral("auto"), QStringLiteral("norma"), value).isEmpty())
        return QStringLiteral("A gépjármű normája 0-nál nagyobb és 100-nál kisebb szám lehet (liter/100 km; "
                              "megadva: %1). Kérem javítsa!").arg(typed);
    if (norm)
        *norm = value;
    return QString();
}

// The documents are cut to one line first, so the widths are measured on what would be stored. The
// registration number is checked before the inspection number, and the dates are not checked here.
InputCheck checkDocuments(const CarDocuments &docs)
{
    const CarDocuments d = oneLine(docs);
    return firstRefusal({checkWidth(QStringLiteral("forg"), d.forgalmi, autoWidth("forgalmi"),
                                    QStringLiteral("A forgalmi engedély száma")),
                         checkWidth(QStringLiteral("zold"), d.zoldk, autoWidth("zoldk"),
                                    QStringLiteral("A környezetvédelmi engedély száma"))});
}

namespace {
// An electric car's capacity may be left out or 0 (it is stored as none); its fuel and norm are
// the law's.
NewCar withDriveRules(const NewCar &typed)
{
    // An electric car always gets the fixed fuel type and norm, whatever was typed. A blank
    // capacity becomes "0" so that it later reads as a number.
    NewCar car = oneLine(typed);
    if (car.drive == Drive::Electric) {
        car.uzemanyagtipus = kPetrol95FuelType;
        car.norma = QString::number(kElectricNorm);
        if (car.ccm.trimmed().isEmpty())
            car.ccm = QStringLiteral("0");
    }
    return car;
}

// For an electric car only an exact 0 is let through here. Any other value, such as "1200", still
// goes through the ordinary capacity range check.
QString checkElectricCapacity(const QString &typed)
{
    bool ok = false;
    const qlonglong value = typed.trimmed().toLongLong(&ok);
    if (ok && value == 0)
        return QString();
    return checkCapacity(typed);
}
} // namespace

// The capacity and norm messages are computed first. firstRefusal then reports the first problem
// in field order: plate, type, capacity, norm, owner name, owner address, documents. The fuel type
// and the owner's town are not checked here.
InputCheck checkNewCar(const NewCar &typed)
{
    const NewCar car = withDriveRules(typed);
    const QString ccmProblem = car.drive == Drive::Electric ? checkElectricCapacity(car.ccm) : checkCapacity(car.ccm);
    const QString normProblem = checkNorm(car.norma);
    return firstRefusal({
        checkWidth(QStringLiteral("rsz"), car.rsz, autoWidth("rsz"), QStringLiteral("A rendszám")),
        checkWidth(QStringLiteral("tipus"), car.tipus, autoWidth("tipus"), QStringLiteral("A gépjármű típusa")),
        ccmProblem.isEmpty() ? InputCheck::pass() : InputCheck::refuse(QStringLiteral("ccm"), ccmProblem),
        normProblem.isEmpty() ? InputCheck::pass() : InputCheck::refuse(QStringLiteral("norma"), normProblem),
        checkWidth(QStringLiteral("nev"), car.embernev, autoWidth("embernev"), QStringLiteral("A tulajdonos neve")),
        checkWidth(QStringLiteral("cim"), car.embercim, autoWidth("embercim"), QStringLiteral("A tulajdonos címe")),
        checkDocuments({car.forgalmi, car.forgalmierv, car.zoldk, car.zoldkerv}),
    });
}

// A plain field-by-field copy; the numbers are taken from the caller because the record holds them
// already read.
Car toCar(const NewCar &car, int ccm, double norm)
{
    Car c;
    c.plate = car.rsz;
    c.type = car.tipus;
    c.ccm = ccm;
    c.fuelType = car.uzemanyagtipus;
    c.norm = norm;
    c.ownerName = car.embernev;
    c.homeTown = car.embervaros;
    c.ownerAddress = car.embercim;
    c.registration = car.forgalmi;
    c.registrationValid = car.forgalmierv;
    c.inspection = car.zoldk;
    c.inspectionValid = car.zoldkerv;
    c.drive = car.drive;
    return c;
}

// Reads both numbers from the drive-ruled car and reports the first one that does not parse. When
// both parse, a refusal from checkNewCar overrides ok and reason. The values are built and
// returned even when ok ends false.
QVariantList insertValues(const NewCar &typed, bool *ok, QString *reason)
{
    const NewCar car = withDriveRules(typed);
    bool ccmOk = false;
    bool normOk = false;
    const int ccm = car.ccm.trimmed().toInt(&ccmOk);
    const double norma = regional::parseDecimal(car.norma, &normOk);
    if (ok)
        *ok = ccmOk && normOk;
    if (reason) {
        if (!ccmOk)
            *reason = QStringLiteral("a hengerűrtartalom nem szám: ") + car.ccm;
        else if (!normOk)
            *reason = QStringLiteral("a norma nem szám: ") + car.norma;
    }
    // Numbers in range and texts that fit, whoever stores the car.
    if (ccmOk && normOk) {
        // Runs only when both numbers parsed, so its message replaces the parse reason only in
        // that case.
        const InputCheck check = checkNewCar(car);
        if (!check.ok()) {
            if (ok)
                *ok = false;
            if (reason)
                *reason = check.message;
        }
    }
    return carInsertValues(toCar(oneLine(car), ccm, norma));
}

// Runs in order: drive rules, insertValues and its checks, the row rule set of the auto table over
// column and value pairs, and only then the data layer's insert.
bool insertCar(const NewCar &typed, QString *error)
{
    const NewCar car = withDriveRules(typed);
    bool ok = false;
    QString reason;
    const QVariantList values = insertValues(car, &ok, &reason);
    if (!ok) {
        if (error)
            *error = reason;
        return false;
    }
    // Last, the rule set over the whole row as it is stored.
    static const QStringList columns{QStringLiteral("rsz"),        QStringLiteral("tipus"),      QStringLiteral("ccm"),
                                     QStringLiteral("uzemanyagtipus"), QStringLiteral("norma"), QStringLiteral("embernev"),
                                     QStringLiteral("embervaros"), QStringLiteral("embercim"),   QStringLiteral("forgalmi"),
                                     QStringLiteral("forgalmierv"), QStringLiteral("zoldk"),     QStringLiteral("zoldkerv"),
                                     QStringLiteral("hajtas")};
    ColumnValues row;
    // Pairs names with values up to the shorter of the two lists.
    for (int i = 0; i < columns.size() && i < values.size(); ++i)
        row.append({columns[i], values[i]});
    if (const QString problem = rowProblem(QStringLiteral("auto"), row); !problem.isEmpty()) {
        if (error)
            *error = problem;
        return false;
    }
    // Positions 2 and 4 are ccm and norma in the column order above, so the stored Car carries
    // exactly the numbers the row rules saw.
    return zirp::insertCar(toCar(oneLine(car), values.at(2).toInt(), values.at(4).toDouble()), error);
}

namespace {
// A Car holding only the plate and the four document fields; every other field keeps its default.
Car withDocuments(const QString &rsz, const CarDocuments &docs)
{
    Car car;
    car.plate = rsz;
    car.registration = docs.forgalmi;
    car.registrationValid = docs.forgalmierv;
    car.inspection = docs.zoldk;
    car.inspectionValid = docs.zoldkerv;
    return car;
}
} // namespace

// The update values come from the data layer's carDocumentValues, applied to the documents after
// the one-line rule.
QVariantList updateValues(const QString &rsz, const CarDocuments &docs)
{
    return carDocumentValues(withDocuments(rsz, oneLine(docs)));
}

// The document checks run before any write. The documents are then cut to one line again for the
// update itself.
bool updateDocuments(const QString &rsz, const CarDocuments &docs, QString *error)
{
    const InputCheck check = checkDocuments(docs);
    if (!check.ok()) {
        if (error)
            *error = check.message;
        return false;
    }
    return updateCarDocuments(withDocuments(rsz, oneLine(docs)), error);
}

// Deletes the car's rows table by table inside inTransaction. The first failed delete returns
// false from the lambda, and its reason goes out through `error`.
bool deleteCar(const QString &rsz, QString *error)
{
    return inTransaction(
        [&](QString *reason) {
            // Each table is paired with its own plate column, since the tables name it "rsz" or
            // "rendszam".
            const std::pair<const char *, const char *> carRows[] = {
                {"auto", "rsz"},      {"partner", "rendszam"}, {"utazas", "rendszam"}, {"tankolas", "rsz"},
                {"szerviz", "rsz"},   {"matrica", "rsz"},      {"kmora", "rsz"},
                {"gpsnyom", "rsz"}};
            for (const auto &[table, column] : carRows) {
                if (!deleteRowsWhere(QLatin1String(table), QLatin1String(column), rsz, reason))
                    return false;
            }
            return true;
        },
        error);
}

QString listSql()
{
    // The plate is unique, so the distinct rows of the car joined with its price periods are the
    // car once per distinct fuel name: joining the distinct names gives the same rows without
    // making and sorting a row for every period of every car.
    return QStringLiteral("SELECT a.rsz, a.tipus, a.ccm, u.megnevezes AS tip, a.norma, a.embernev, a.forgalmi, "
                          "a.forgalmierv, a.zoldk, a.zoldkerv, a.embercim, a.embervaros, a.uzemanyagtipus, a.hajtas "
                          "FROM auto a INNER JOIN (SELECT DISTINCT tipus, megnevezes FROM uzemanyag) u "
                          "ON a.uzemanyagtipus = u.tipus ORDER BY a.rsz");
}

// The column positions must follow listSql's select list: 11 is embervaros (ownerTown), 12 is
// uzemanyagtipus and 13 is hajtas. Nullable numbers go through storedInteger and storedNumber and
// dates through storedDate, so a database null becomes an empty value.
std::optional<QList<ListedCar>> carList(QString *error)
{
    return readRows<ListedCar>(listSql(), {}, [](const QSqlQuery &q) {
        return ListedCar{q.value(0).toString(),  q.value(1).toString(),   storedInteger(q.value(2)),
                         q.value(3).toString(),  storedNumber(q.value(4)), q.value(5).toString(),
                         q.value(6).toString(),  storedDate(q.value(7)),   q.value(8).toString(),
                         storedDate(q.value(9)), q.value(10).toString(),   storedInteger(q.value(11)),
                         storedInteger(q.value(12)),  q.value(13).toString()};
    }, error);
}

// The inner joins leave out any car whose fuel type has no price row or whose town is not in
// varos. Its column order differs from listSql.
QString listingSql()
{
    return QStringLiteral("SELECT DISTINCT a.rsz, a.tipus, a.ccm, u.megnevezes AS tip, a.norma, a.embernev, "
                          "a.embercim, a.forgalmi, a.forgalmierv, a.zoldk, a.zoldkerv, v.megnevezes, v.megye, "
                          "v.orszagkod FROM auto a "
                          "INNER JOIN (SELECT DISTINCT tipus, megnevezes FROM uzemanyag) u ON a.uzemanyagtipus = u.tipus "
                          "INNER JOIN varos v ON a.embervaros = v.id ORDER BY a.rsz");
}

} // namespace zirp::cars
