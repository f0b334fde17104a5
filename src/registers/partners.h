#pragma once
#include "data/valuerules.h"
#include "base/datatable.h"
#include "base/inputcheck.h"
#include "base/longjob.h"
#include "data/destinations.h"

#include <QPair>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <optional>

namespace zirp::partners {

// A new destination as the entry panel gives it: the destination record, whose comment is
// still the memo's whole text.
using NewDestination = Destination;

// The car's home town (its owner's town); 0 when there is no such car.
int homeTown(const QString &plate);

// What choosing a town puts into the distance field: the stored distance from the car's home
// town, looked up in both directions, or "0" when the table has none.
struct DistanceProposal {
    int foundKm = 0;
    QString fieldText;
};
DistanceProposal proposeDistance(int homeTown, int town);

// The distance field's range: whole km, 1 to 99 999 (its five digits).
constexpr int kMaxDistance = limits::kMaxDistance;

// The typed distance as whole km; ok=false when it is empty, not a number or out of range.
int parseDistance(const QString &typed, bool *ok);
// The distance field's message for what was typed: required when empty or 0, else the range.
QString distanceMessage(const QString &typed);

// The memo's first line, as far as the column holds it (whole characters only).
QString commentFromMemo(const QString &memo);

// The distance a destination stands at: the entered one, or the found one when none was entered.
using zirp::effectiveDistance;

// The checks of a new destination before it is stored: the name, the address and the plate fit
// their columns as one line (fields pnev, cim, rendszam), both distances are 0..kMaxDistance and
// the one the destination stands at is above 0 (ptavolsag), the priority 1..5 (ComboBox2). insertDestination
// runs them itself.
InputCheck checkNewDestination(const NewDestination &d);

// New row: columns rendszam, nev, varos, cim, rendszamtavolsag, rendszamtavolsag2, prior,
// comment. Returns the new id, or -1 with the rule's message or the database's reason.
int insertDestination(const NewDestination &d, QString *error = nullptr);
// A stored destination changes only its priority and comment.
[[nodiscard]] bool updateDestination(int id, int prior, const QString &comment, QString *error = nullptr);
// The destination and every trip booked to it, all or nothing.
[[nodiscard]] bool deleteDestination(int id, QString *error = nullptr);

// After a new destination: the maker would like the distance when the table lacked it and the
// town is not the car's own home town.
bool offerMissingDistance(int foundKm, int town, int homeTown);
// The mail link with the missing distance, every value percent-encoded so that no text can add
// parameters to the link or be mangled on the way.
QUrl missingDistanceMailLink(int homeTown, int town, int typedKm, const QString &address);
QString missingDistanceQuestion();
// When no mail program takes the link: the subject, the text and the address to send it to
// by hand, for a message the user can select and copy from.
QString missingDistanceByHandText(int homeTown, int town, int typedKm, const QString &address);

// Copies the source car's destinations to the target car. With the same home town every row is
// copied as it is; otherwise only destinations whose town has a stored positive distance from
// the target's home town, with that distance in both distance columns. A failing insert stops
// the copy; the rows copied so far stay.
struct [[nodiscard]] CopyResult {
    int total = 0;   // destinations of the source car
    int copied = 0;
    int noDistance = 0;  // left out: no known distance from the target's home town
    bool failed = false;
    QString error;
};
// What the user is told when the copy is over: how many were copied, how many left out and why.
QString copyReport(const CopyResult &result, const QString &sourcePlate, const QString &targetPlate);
// Called before each source row with its number (from 1) and the number of source rows.
using CopyProgressFn = std::function<void(int current, int total)>;
CopyResult copyDestinations(const QString &sourcePlate, const QString &targetPlate,
                            const CopyProgressFn &progress = {});
// The same under a long job: each report's text is "current/total".
CopyResult copyDestinations(const QString &sourcePlate, const QString &targetPlate, LongJob &job);

// The distinct country codes of the towns, in order (the country field's items).
QStringList countryCodes();

// Number of destinations of a car.
int countDestinations(const QString &plate);
// The cars a copy can go to: every car but the source, with its "owner (type)", in plate order.
QList<QPair<QString, QString>> copyTargets(const QString &sourcePlate);

// A destination as the grid lists it, with its town's name and country.
struct ListedDestination {
    qint64 id = 0;
    QString name;
    QString townName;
    QString address;
    std::optional<qint64> prior;
    QString country;
    std::optional<qint64> enteredKm;  // rendszamtavolsag, as it was typed
    QString comment;
};
// The grid's statement (binds the plate) and its rows: the car's destinations with their towns,
// sorted by partner name; nothing, with the database's reason, when they cannot be read.
QString listSql();
std::optional<QList<ListedDestination>> destinationList(const QString &plate, QString *error = nullptr);

// The listing's rows: the car's destinations sorted by name with their town's name (varosnev)
// and country code, and the distance `tav` (entered, or found when none was entered); nothing,
// with the database's reason in `error`, when they cannot be read.
std::optional<report::DataTable> listing(const QString &plate, QString *error);

// Messages of the window.
QString eraseWarningText();

} // namespace zirp::partners
