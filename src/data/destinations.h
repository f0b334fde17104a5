#pragma once
#include <QList>
#include <QString>
#include <optional>

namespace zirp {

// SQL for a destination's distance from its car's home town: the distance the user typed
// (`rendszamtavolsag`), or the one found in the distance table when nothing was typed.
// `alias` names the partner table in the statement.
QString destinationDistanceSql(const QString &alias = QStringLiteral("p"));

// The distance a destination stands at: the entered one, or the found one when none was entered.
int effectiveDistance(int enteredKm, int foundKm);

// One row of `partner`: a car's destination, as the register stores it, the booking window
// lists it, a trip visits it and generation draws it. A round trip's stop list also holds rest
// days, which are destinations marked `restDay`.
struct Destination {
    QString plate;      // rendszam
    QString name;       // nev
    int town = 0;       // varos
    QString address;    // cim
    int enteredKm = 0;  // rendszamtavolsag: as typed (or as proposed and accepted)
    int foundKm = 0;    // rendszamtavolsag2: as the distance table knows it, 0 when it does not
    int prior = 1;
    QString comment;
    union {
        int id = 0;
        int partnerId;  // the same id under the name the trip rules give it
    };
    // Read with the destination, never stored with it.
    QString townName;
    QString countryCode;
    int homeKm = 0;        // the effective distance from the car's home town (see withDistances)
    bool restDay = false;  // a rest day in a round trip, not a destination

    static Destination rest()
    {
        Destination d;
        d.restDay = true;
        return d;
    }
    // The same destination with `homeKm` taken from the two stored distances.
    Destination withDistances() const
    {
        Destination d = *this;
        d.homeKm = effectiveDistance(enteredKm, foundKm);
        return d;
    }
};

// Which of a car's destinations to read.
struct DestinationQuery {
    enum class Country { Any, Domestic, Foreign };
    enum class Order { ByName, ById };

    QString plate;
    Country country = Country::Any;
    Order order = Order::ByName;
    bool knownTownOnly = false;     // only destinations whose town is in the town table
    std::optional<int> reachableFrom;  // only towns with a stored distance to this town, either way
};

std::optional<Destination> loadDestination(int id);
QList<Destination> loadDestinations(const DestinationQuery &query, QString *error = nullptr);

// New row: columns rendszam, nev, varos, cim, rendszamtavolsag, rendszamtavolsag2, prior,
// comment (as given). Returns the new id, or -1 with the database's reason.
int insertDestination(const Destination &d, QString *error = nullptr);
// The insert's statement and values, for writers that keep many rows in batches.
QString destinationInsertSql();
QVariantList destinationInsertValues(const Destination &d);

} // namespace zirp
