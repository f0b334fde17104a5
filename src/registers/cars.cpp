#include "registers/cars.h"

#include "data/database.h"

namespace zirp::cars {

InputCheck checkDocuments(const CarDocuments &docs)
{
    return firstRefusal({checkWidth(QStringLiteral("forg"), docs.forgalmi, 25, QStringLiteral("A forgalmi engedély száma")),
                         checkWidth(QStringLiteral("zold"), docs.zoldk, 25,
                                    QStringLiteral("A környezetvédelmi engedély száma"))});
}

InputCheck checkNewCar(const NewCar &car)
{
    bool ccmOk = false;
    car.ccm.trimmed().toInt(&ccmOk);
    bool normOk = false;
    car.norma.trimmed().toDouble(&normOk);
    return firstRefusal({
        checkWidth(QStringLiteral("rsz"), car.rsz, 9, QStringLiteral("A rendszám")),
        checkWidth(QStringLiteral("tipus"), car.tipus, 50, QStringLiteral("A gépjármű típusa")),
        ccmOk ? InputCheck::pass()
              : InputCheck::refuse(QStringLiteral("ccm"),
                                   QStringLiteral("A megadott hengerűrtartalom (%1) nem egész szám. Kérem számot "
                                                  "adjon meg...").arg(car.ccm)),
        normOk ? InputCheck::pass()
               : InputCheck::refuse(QStringLiteral("norma"),
                                    QStringLiteral("A megadott norma (%1) nem szám. Kérem számot adjon meg, "
                                                   "tizedesponttal...").arg(car.norma)),
        checkWidth(QStringLiteral("nev"), car.embernev, 50, QStringLiteral("A tulajdonos neve")),
        checkWidth(QStringLiteral("cim"), car.embercim, 50, QStringLiteral("A tulajdonos címe")),
        checkDocuments({car.forgalmi, car.forgalmierv, car.zoldk, car.zoldkerv}),
    });
}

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
    return c;
}

QVariantList insertValues(const NewCar &car, bool *ok, QString *reason)
{
    bool ccmOk = false;
    bool normOk = false;
    const int ccm = car.ccm.trimmed().toInt(&ccmOk);
    const double norma = car.norma.trimmed().toDouble(&normOk);
    if (ok)
        *ok = ccmOk && normOk;
    if (reason) {
        if (!ccmOk)
            *reason = QStringLiteral("a hengerűrtartalom nem szám: ") + car.ccm;
        else if (!normOk)
            *reason = QStringLiteral("a norma nem szám: ") + car.norma;
    }
    return carInsertValues(toCar(car, ccm, norma));
}

bool insertCar(const NewCar &car, QString *error)
{
    bool ok = false;
    QString reason;
    const QVariantList values = insertValues(car, &ok, &reason);
    if (!ok) {
        if (error)
            *error = reason;
        return false;
    }
    return zirp::insertCar(toCar(car, values.at(2).toInt(), values.at(4).toDouble()), error);
}

namespace {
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

QVariantList updateValues(const QString &rsz, const CarDocuments &docs)
{
    return carDocumentValues(withDocuments(rsz, docs));
}

bool updateDocuments(const QString &rsz, const CarDocuments &docs, QString *error)
{
    return updateCarDocuments(withDocuments(rsz, docs), error);
}

bool deleteCar(const QString &rsz, QString *error)
{
    return inTransaction(
        [&](QString *reason) {
            for (const char *sql : {"DELETE FROM auto WHERE rsz = ?", "DELETE FROM partner WHERE rendszam = ?",
                                    "DELETE FROM utazas WHERE rendszam = ?", "DELETE FROM tankolas WHERE rsz = ?",
                                    "DELETE FROM szerviz WHERE rsz = ?", "DELETE FROM matrica WHERE rsz = ?"}) {
                if (!exec(QString::fromLatin1(sql), {rsz}, reason))
                    return false;
            }
            return true;
        },
        error);
}

QString listSql()
{
    return QStringLiteral("SELECT DISTINCT a.rsz, a.tipus, a.ccm, u.megnevezes AS tip, a.norma, a.embernev, "
                          "a.forgalmi, a.forgalmierv, a.zoldk, a.zoldkerv, a.embercim, a.embervaros, "
                          "a.uzemanyagtipus FROM auto a INNER JOIN uzemanyag u ON a.uzemanyagtipus = u.tipus "
                          "ORDER BY a.rsz");
}

QString listingSql()
{
    return QStringLiteral("SELECT DISTINCT a.rsz, a.tipus, a.ccm, u.megnevezes AS tip, a.norma, a.embernev, "
                          "a.embercim, a.forgalmi, a.forgalmierv, a.zoldk, a.zoldkerv, v.megnevezes, v.megye, "
                          "v.orszagkod FROM auto a INNER JOIN uzemanyag u ON a.uzemanyagtipus = u.tipus "
                          "INNER JOIN varos v ON a.embervaros = v.id ORDER BY a.rsz");
}

QStringList plates()
{
    return carPlates();
}

QStringList platesWithDestinations()
{
    return carPlatesWithDestinations();
}

QString ownerAndType(const QString &rsz)
{
    return carOwnerAndType(rsz);
}

} // namespace zirp::cars
