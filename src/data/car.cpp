/*
 * Maps rows of the `auto` table to Car values and back. Every full read uses one SELECT built from
 * kCarColumns with the owner's town name joined in, and readCar takes the fields by their position
 * in that list. The insert and the document update send their values as lists whose order must
 * match the `?` placeholders of their statements. The drive is stored as its name, and a name's
 * index in driveNames is its Drive value, so that list and the enum must stay in the same order.
 */
#include "data/car.h"

#include "data/database.h"

namespace zirp {

namespace {
// Binds a certificate's date only when the certificate has a number and the date is valid; in
// every other case the column gets SQL NULL.
QVariant dateOrNull(const QString &number, const QDate &date)
{
    return number.isEmpty() || !date.isValid() ? QVariant() : QVariant(sqlDate(date));
}

// Empty and null texts both become SQL NULL; any other text is passed through as it is.
QVariant textOrNull(const QString &text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

// Swaps a null QString for a non-null empty one; every other text, empty or not, passes through
// unchanged.
QString textOrEmpty(const QString &text)
{
    return text.isNull() ? QString(QLatin1String("")) : text;
}
} // namespace

QStringList driveNames()
{
    // Each name's index is its Drive value (Combustion 0, PluginHybrid 1, Electric 2), so this
    // order must follow the enum: driveName and driveFromName both depend on it.
    return {QStringLiteral("Hagyományos"), QStringLiteral("Tölthető hibrid"), QStringLiteral("Tisztán elektromos")};
}

QString driveName(Drive drive)
{
    // Uses the enum's integer value as the index into driveNames; Electric, for example, gives
    // index 2, the third name.
    return driveNames().at(int(drive));
}

std::optional<Drive> driveFromName(const QString &name)
{
    // An empty name reads as the first drive, so a row or input that lacks the field still prices
    // as a combustion car.
    if (name.isEmpty())
        return Drive::Combustion;
    // The match is exact and case-sensitive. For example, the second name gives index 1, which is
    // PluginHybrid.
    const qsizetype i = driveNames().indexOf(name);
    if (i < 0)
        return std::nullopt;
    return Drive(i);
}

QString Car::ownerAndType() const
{
    // The parentheses are always added, so an empty owner and an empty type give " ()".
    return ownerName + QStringLiteral(" (") + type + QStringLiteral(")");
}

namespace {
// The columns every car read starts with, in the order readCar expects them.
const char *const kCarColumns = "a.rsz, a.tipus, a.ccm, a.uzemanyagtipus, a.norma, a.embernev, a.embervaros, "
                                "a.embercim, a.forgalmi, a.forgalmierv, a.zoldk, a.zoldkerv, v.megnevezes, a.hajtas";

// The left join keeps a car whose embervaros matches no town; its homeTownName then reads empty.
// `tail` goes straight after the join, so it must start with WHERE or ORDER BY.
QString carSelect(const QString &tail)
{
    return QStringLiteral("SELECT %1 FROM auto a LEFT JOIN varos v ON v.id = a.embervaros ")
               .arg(QLatin1String(kCarColumns)) + tail;
}

// Fields are read by position, so a column added to kCarColumns must be read here at the same
// index.
Car readCar(const QSqlQuery &q)
{
    Car car;
    car.plate = q.value(0).toString();
    car.type = q.value(1).toString();
    // A NULL capacity, as written for an electric car, reads back as 0.
    car.ccm = q.value(2).toInt();
    car.fuelType = q.value(3).toInt();
    car.norm = q.value(4).toDouble();
    car.ownerName = q.value(5).toString();
    car.homeTown = q.value(6).toInt();
    car.ownerAddress = q.value(7).toString();
    car.registration = q.value(8).toString();
    car.registrationValid = dateFromSql(q.value(9));
    car.inspection = q.value(10).toString();
    car.inspectionValid = dateFromSql(q.value(11));
    car.homeTownName = q.value(12).toString();
    // A name the program does not know is no drive of its own: priced as it always was.
    car.drive = driveFromName(q.value(13).toString()).value_or(Drive::Combustion);
    return car;
}
} // namespace

// The plate is bound, not pasted into the SQL. A failed statement and a missing car both give
// nothing, and no reason is returned.
std::optional<Car> loadCar(const QString &plate)
{
    QSqlQuery q = run(carSelect(QStringLiteral("WHERE a.rsz = ?")), {plate});
    if (!q.isActive() || !q.next())
        return std::nullopt;
    return readCar(q);
}

// Unlike loadCar, this passes the database's reason back through `error`. An empty table gives an
// empty list, not nothing.
std::optional<QList<Car>> loadCars(QString *error)
{
    QSqlQuery q = run(carSelect(QStringLiteral("ORDER BY a.rsz")), {}, error);
    if (!q.isActive())
        return std::nullopt;
    QList<Car> cars;
    while (q.next())
        cars.append(readCar(q));
    return cars;
}

// The order must match the column list in insertCar's statement. A capacity of 0 or less is bound
// as NULL.
QVariantList carInsertValues(const Car &car)
{
    return {car.plate,
            car.type,
            // An electric car may have no capacity: stored as none, never as 0 cm³.
            car.ccm > 0 ? QVariant(car.ccm) : QVariant(),
            car.fuelType,
            car.norm,
            car.ownerName,
            car.homeTown,
            car.ownerAddress,
            textOrEmpty(car.registration),
            dateOrNull(car.registration, car.registrationValid),
            textOrEmpty(car.inspection),
            dateOrNull(car.inspection, car.inspectionValid),
            driveName(car.drive)};
}

bool insertCar(const Car &car, QString *error)
{
    return exec(QStringLiteral("INSERT INTO auto (rsz, tipus, ccm, uzemanyagtipus, norma, embernev, embervaros, "
                               "embercim, forgalmi, forgalmierv, zoldk, zoldkerv, hajtas) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                carInsertValues(car), error);
}

// The plate comes last because it fills the WHERE of the update; the four document values fill the
// SET in order.
QVariantList carDocumentValues(const Car &car)
{
    return {textOrNull(car.registration), dateOrNull(car.registration, car.registrationValid),
            textOrNull(car.inspection), dateOrNull(car.inspection, car.inspectionValid), car.plate};
}

bool updateCarDocuments(const Car &car, QString *error)
{
    return exec(QStringLiteral("UPDATE auto SET forgalmi = ?, forgalmierv = ?, zoldk = ?, zoldkerv = ? WHERE rsz = ?"),
                carDocumentValues(car), error);
}

QStringList carPlates()
{
    // DISTINCT keeps a plate once even if it is stored on more than one row. A failed statement
    // gives an empty list.
    return stringColumn(QStringLiteral("SELECT DISTINCT rsz FROM auto ORDER BY rsz"));
}

QList<QPair<QString, QString>> carChoices(bool withDestinationsOnly)
{
    QList<QPair<QString, QString>> cars;
    // The filtered form keeps only the plates that appear in partner.rendszam, and DISTINCT folds
    // a car with several partners into one entry.
    QSqlQuery q = run(withDestinationsOnly
                          ? QStringLiteral("SELECT DISTINCT a.rsz, a.embernev, a.tipus FROM auto a, partner p "
                                           "WHERE a.rsz = p.rendszam ORDER BY a.rsz")
                          : QStringLiteral("SELECT DISTINCT rsz, embernev, tipus FROM auto ORDER BY rsz"));
    while (q.next()) {
        // A scratch Car is filled only so the text is built by ownerAndType, the same way the car
        // lists show it.
        Car car;
        car.ownerName = q.value(1).toString();
        car.type = q.value(2).toString();
        cars.append({q.value(0).toString(), car.ownerAndType()});
    }
    return cars;
}

} // namespace zirp
