#pragma once
#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>

namespace zirp {

// How a car is driven, as the tax rules tell them apart; stored by its name (`auto`.`hajtas`).
enum class Drive { Combustion, PluginHybrid, Electric };
// "Hagyományos", "Tölthető hibrid", "Tisztán elektromos".
QString driveName(Drive drive);
// The drive of a stored or typed name; nothing for any other text (an empty one reads as
// "Hagyományos", as a file or package without the field does).
std::optional<Drive> driveFromName(const QString &name);
// The three names in the order of the window's choice.
QStringList driveNames();

// The law accounts a fully electric car as 3 litres of 95 petrol per 100 km at that fuel's
// official price, from this day on; before it there is no rule for such a car.
constexpr int kPetrol95FuelType = 1;  // "95-ös ólommentes" of the reference fuel types
constexpr double kElectricNorm = 3.0;
inline QDate electricRuleStart() { return QDate(2022, 10, 1); }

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
    Drive drive = Drive::Combustion;  // hajtas

    // The norm and fuel a trip is priced with: the law's for a fully electric car, whatever is
    // stored; the car's own for the others.
    double pricingNorm() const { return drive == Drive::Electric ? kElectricNorm : norm; }
    int pricingFuelType() const { return drive == Drive::Electric ? kPetrol95FuelType : fuelType; }

    // "owner (type)", as the car lists show the chosen car.
    QString ownerAndType() const;
};

std::optional<Car> loadCar(const QString &plate);
// Every car in plate order, each with its owner's town name; nothing when the read fails.
std::optional<QList<Car>> loadCars(QString *error = nullptr);

// Values of the insert, in the column order rsz, tipus, ccm, uzemanyagtipus, norma, embernev,
// embervaros, embercim, forgalmi, forgalmierv, zoldk, zoldkerv, hajtas. An empty certificate number is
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
