#pragma once
#include <QString>

namespace zirp {

// What every printout of a car shows about it under its title: the report layouts and the
// register listings all take their texts from here, so a car reads the same everywhere.
struct CarHeading {
    QString owner;         // as stored
    QString type;          // as stored
    QString capacity;      // "1600 ccm"
    QString fuel;          // name of the car's fuel type
    QString site;          // "(HUN) Budapest Fő utca 1."
    QString norm;          // "7,5 liter"
    QString registration;  // "Forgalmi eng.: ABC123(2027.05.31)"
    QString inspection;    // "Környezetvédelmi eng.: Z1(2026.12.31)"
};

// The bare permit captions, for printouts that leave the permit data out.
QString registrationCaption();  // "Forgalmi eng.:"
QString inspectionCaption();    // "Környezetvédelmi eng.:"

// Reads the car's heading. A car that is not there gives empty texts; a failing statement
// leaves `error` with the database's reason (and empty texts), so a printout can refuse to
// open instead of showing a half-filled heading.
CarHeading carHeading(const QString &plate, QString *error = nullptr);

} // namespace zirp
