#pragma once
#include "data/valuerules.h"
#include "base/inputcheck.h"
#include "data/car.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>

namespace zirp::cars {

// A new car as the entry panel gives it: the typed texts, which become a Car (the record of
// the data layer) only when the numbers are numbers.
struct NewCar {
    QString rsz;
    QString tipus;
    QString ccm;
    int uzemanyagtipus = 0;
    QString norma;
    QString embernev;
    int embervaros = 0;
    QString embercim;
    QString forgalmi;
    QDate forgalmierv;
    QString zoldk;
    QDate zoldkerv;
    Drive drive = Drive::Combustion;
};

// The documents, the only part of a stored car that can change.
struct CarDocuments {
    QString forgalmi;
    QDate forgalmierv;
    QString zoldk;
    QDate zoldkerv;
};

// The ranges of the numbers of a car: capacity in cm³, norm in litres per 100 km (above 0, below 100).
constexpr int kMinCapacity = limits::kMinCapacity;
constexpr int kMaxCapacity = limits::kMaxCapacity;
constexpr double kNormLimit = limits::kNormLimit;
// An empty text when the typed value is a number in range (the value is then stored in the
// pointer); otherwise the field's Hungarian message.
QString checkCapacity(const QString &typed, int *ccm = nullptr);
QString checkNorm(const QString &typed, double *norm = nullptr);

// The norm the law's table gives a car of `ccm` cm³ burning `fuelType` (95 and 98 petrol count
// as petrol): nothing for a fuel the table has no rule for (mixture, LPG), for an electric car
// and for a capacity below 1. A plug-in hybrid gets 70 % of its combustion norm, in hundredths.
std::optional<double> proposedNorm(int ccm, int fuelType, Drive drive);
// "Javasolt norma: 9,5 l/100 km (1501–2000 cm³, benzin)"; empty when there is no proposal.
QString normProposalText(int ccm, int fuelType, Drive drive);

// The checks of a typed car before it is stored, in the order of the fields: the texts fit
// their columns as one line, the capacity and the norm are numbers in their ranges. A fully
// electric car needs no norm (it is accounted as kElectricNorm of 95 petrol) and its capacity may
// be empty or 0. Fields are named by the
// register's controls (rsz, tipus, ccm, norma, nev, cim, forg, zold).
InputCheck checkNewCar(const NewCar &car);
// The documents alone (what a change may touch).
InputCheck checkDocuments(const CarDocuments &docs);

// The record of a typed car, with its numbers already read.
Car toCar(const NewCar &car, int ccm, double norm);

// Values of the insert, in the column order rsz, tipus, ccm, uzemanyagtipus, norma, embernev,
// embervaros, embercim, forgalmi, forgalmierv, zoldk, zoldkerv. An empty certificate number is
// kept as empty text, and its date is null; texts keep their first line. ok=false (with the
// reason) when a number is not one or checkNewCar refuses the car.
QVariantList insertValues(const NewCar &car, bool *ok = nullptr, QString *reason = nullptr);
[[nodiscard]] bool insertCar(const NewCar &car, QString *error = nullptr);

// Values of the update: forgalmi, forgalmierv, zoldk, zoldkerv, then the plate. An empty
// certificate number becomes null here, and so does its date.
QVariantList updateValues(const QString &rsz, const CarDocuments &docs);
[[nodiscard]] bool updateDocuments(const QString &rsz, const CarDocuments &docs, QString *error = nullptr);

// Deletes the car with its destinations, trips, refuellings, services and vignettes, all or
// nothing. Its warnings stay.
[[nodiscard]] bool deleteCar(const QString &rsz, QString *error = nullptr);

// A car as the grid lists it: the stored values as they are (nothing where the database has
// null), with the name of its fuel.
struct ListedCar {
    QString plate;
    QString type;
    std::optional<qint64> ccm;
    QString fuelName;
    std::optional<double> norm;
    QString ownerName;
    QString registration;
    QDate registrationValid;
    QString greenCard;
    QDate greenCardValid;
    QString ownerAddress;
    std::optional<qint64> ownerTown;
    std::optional<qint64> fuelType;
    QString drive;  // "Hagyományos", "Tölthető hibrid" or "Tisztán elektromos"
};
// The grid's statement and its rows: every car with the name of its fuel, a row for each fuel
// name its price periods carry, sorted by plate; nothing, with the database's reason, when they
// cannot be read.
QString listSql();
std::optional<QList<ListedCar>> carList(QString *error = nullptr);
// The listing: every car with its fuel name and its owner's town, sorted by plate.
QString listingSql();

} // namespace zirp::cars
