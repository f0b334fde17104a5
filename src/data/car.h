#pragma once
#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>

namespace zirp {

// One row of `auto`: the car every area works with (the register, the trip rules, generation,
// the listings).
struct Car {
    QString plate;          // rsz
    QString type;           // tipus
    int ccm = 0;
    int fuelType = 0;       // uzemanyagtipus
    double norm = 0;        // norma, litres per 100 km
    QString ownerName;      // embernev; the last leg of a round trip is written to the owner
    int homeTown = 0;       // embervaros
    QString ownerAddress;   // embercim
    QString registration;   // forgalmi
    QDate registrationValid;
    QString inspection;     // zoldk
    QDate inspectionValid;
    QString homeTownName;   // read with the car from `varos`, never stored

    // "owner (type)", as the car lists show the chosen car.
    QString ownerAndType() const;
};

std::optional<Car> loadCar(const QString &plate);
// Every car in plate order, each with its owner's town name; nothing when the read fails.
std::optional<QList<Car>> loadCars(QString *error = nullptr);

// Values of the insert, in the column order rsz, tipus, ccm, uzemanyagtipus, norma, embernev,
// embervaros, embercim, forgalmi, forgalmierv, zoldk, zoldkerv. An empty certificate number is
// kept as empty text, and its date is null.
QVariantList carInsertValues(const Car &car);
[[nodiscard]] bool insertCar(const Car &car, QString *error = nullptr);

// Values of the documents' update: forgalmi, forgalmierv, zoldk, zoldkerv, then the plate. An
// empty certificate number becomes null here, and so does its date.
QVariantList carDocumentValues(const Car &car);
[[nodiscard]] bool updateCarDocuments(const Car &car, QString *error = nullptr);

// Every plate, sorted.
QStringList carPlates();

// Plates with their "owner (type)" in plate order (the car steps' lists); only the cars that have
// a destination when asked.
QList<QPair<QString, QString>> carChoices(bool withDestinationsOnly = false);

} // namespace zirp
