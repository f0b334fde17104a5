#pragma once
#include "base/longjob.h"
#include "data/destinations.h"
#include "tracks/gpxreader.h"
#include "tracks/legs.h"

#include <QDate>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

namespace zirp::tracks {

// How tracks are read and matched; the defaults are the settings' defaults.
struct ImportOptions {
    LegRules legs;
    double matchRadiusKm = 3;   // a stop is at a destination whose town lies this near
    GpxLimits limits;
    QString gpsbabel;           // the converter to run; empty: gpsbabel on the PATH
};

// What a stop was matched to.
enum class PlaceKind { Home, Destination, New, Unknown };
struct PlaceMatch {
    PlaceKind kind = PlaceKind::Unknown;
    // Destination: the car's destination (with its distance from home); New: the destination
    // proposed in the nearest reference town (id 0), with the distance the register would propose.
    Destination destination;
    QString label;
};

enum class TripShape { Single, ThereAndBack, RoundTrip };

// One trip the tracks propose to book.
struct ProposedTrip {
    QDate day;                 // the local (Budapest) day of its start
    TripShape shape = TripShape::Single;
    PlaceMatch from;           // where the trip left (home for there-and-back and round trips)
    QList<PlaceMatch> stops;   // the destinations in order; a single trip's one place it reached
    QList<double> legKm;       // by the track, leg by leg
    double trackKm = 0;
    int storedKm = -1;         // by the destinations' stored distances; -1 when one is missing
    bool conflict = false;     // the car already has trips on the day
    bool taken = false;
    bool useStoredKm = false;

    bool toHome() const { return !stops.isEmpty() && stops.last().kind == PlaceKind::Home; }
    bool fromNeeded() const;   // a single trip home: it is written to the place it left
    bool bookable() const;     // every place it is written to is a destination (existing or proposed)
    bool needsNewDestination() const;
    // The km that would be booked: the stored distance when chosen and known, else the track's.
    qint64 bookedKm() const;
    QString fromText() const;
    QString toText() const;
    QString statusText() const;
};

// A track read, with the file it came from, for the fingerprints kept after booking.
struct ReadTrack {
    QString file;
    TrackPrint print;
};

struct TrackImport {
    QString plate;
    bool ok = false;
    bool cancelled = false;
    QStringList refusals;           // files or tracks refused; nothing may be booked then
    QList<ProposedTrip> trips;      // in time order
    QList<ReadTrack> tracks;
    QMap<QDate, double> dayTrackKm; // every leg's km by its start's day, short ones included
    QStringList notes;              // what was left out of the tracks, named
};

// Reads the files (GPX; KML, FIT and NMEA through gpsbabel), turns the points into legs and the
// legs into trips, matched against the car's destinations. A refused file or a track booked
// before for the car (by its fingerprint) makes the whole import refused.
TrackImport proposeTrips(const QString &plate, const QStringList &files, const ImportOptions &options = {},
                         LongJob *job = nullptr);

struct BookOptions {
    int kmforint = 0;                 // the per-km rate, as the manual booking passes it
    std::optional<qint64> startKm;    // the odometer at the first track's start
};
struct [[nodiscard]] BookResult {
    bool ok = false;
    QString error;
    int trips = 0;
    int rows = 0;
    int destinations = 0;
    int readings = 0;
};

// Books the taken trips as manual trips are booked (the day's price, the car's norm, the per-km
// rate; comment "GPS"), adds the proposed destinations they need, keeps the tracks'
// fingerprints and, with a start reading, that reading on the first track's day and the odometer
// at the end of each booked day: all in one transaction.
BookResult bookTrips(const TrackImport &import, const BookOptions &options);

} // namespace zirp::tracks
