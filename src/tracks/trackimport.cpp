/*
 * Turns track files into proposed trips and then books the chosen ones. proposeTrips loads the
 * car, its home, its destinations and the reference towns into a Matcher, converts each non-GPX
 * file with gpsbabel, streams every file's points through a fresh LegBuilder and checks each
 * track's fingerprint against the other files of this import and against earlier imports. Any
 * refusal stops the import before trips are built; otherwise the legs are merged in departure
 * order, counted per local day, stripped of short legs and grouped by tripsOf, and days that
 * already have trips are marked as conflicts. bookTrips accepts only such an ok, refusal-free
 * import and, in one transaction, adds the new destinations it needs, writes each taken trip's
 * rows, records the fingerprints and optionally the odometer readings.
 */
#include "tracks/trackimport.h"
#include "base/regional.h"
#include "booking/triprules.h"
#include "data/car.h"
#include "data/database.h"
#include "data/refbuilder.h"
#include "expenses/odometer.h"
#include "registers/partners.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QTemporaryDir>
#include <QTimeZone>

#include <algorithm>
#include <cmath>

namespace zirp::tracks {

namespace {

// A stay this long within a chain of legs is a night away: the legs are single trips then.
constexpr qint64 kOvernightMs = 8LL * 3600 * 1000;
// A chain of legs from home back home counts as one trip only if it arrives home within this span
// of leaving.
constexpr qint64 kDayMs = 24LL * 3600 * 1000;

// Written as the comment of every row booked from a track.
const QString kComment = QStringLiteral("GPS");

// A reference town; only towns whose stored latitude and longitude are numbers are loaded.
struct Town {
    int id = 0;
    QString name;
    QString country;
    double lat = 0, lon = 0;
};

// What the places are matched against: the car's home and destinations, and every reference town.
struct Matcher {
    Car car;
    std::optional<Town> home;
    QList<Destination> destinations;
    QHash<int, Town> towns;
    // Overwritten by loadMatcher with the option's radius.
    double radiusKm = 3;

    // Home is tried first and wins at a distance equal to the radius; a destination must be
    // strictly nearer, so a destination as near as home loses to home (home 1.2 km, destination
    // 1.2 km: Home). With neither within the radius, the nearest reference town at any distance is
    // proposed as a new destination.
    PlaceMatch match(const Place &place) const
    {
        PlaceMatch m;
        // Starting from the radius means nothing farther than radiusKm can match home or a
        // destination.
        double best = radiusKm;
        if (home) {
            const double d = greatCircleKm(place.lat, place.lon, home->lat, home->lon);
            if (d <= best) {
                best = d;
                m.kind = PlaceKind::Home;
                m.label = QStringLiteral("Otthon (%1)").arg(home->name);
            }
        }
        // The nearest town wins; a destination in the home town itself is no nearer than home.
        for (const Destination &dest : destinations) {
            // A destination whose town has no coordinates cannot be measured and is skipped.
            const auto t = towns.constFind(dest.town);
            if (t == towns.cend())
                continue;
            const double d = greatCircleKm(place.lat, place.lon, t->lat, t->lon);
            if (d < best) {
                best = d;
                m.kind = PlaceKind::Destination;
                m.destination = dest;
                m.label = QStringLiteral("%1 (%2)").arg(dest.name, t->name);
            }
        }
        if (m.kind != PlaceKind::Unknown)
            return m;
        const Town *nearest = nullptr;
        double nearestKm = 0;
        for (const Town &t : towns) {
            const double d = greatCircleKm(place.lat, place.lon, t.lat, t.lon);
            // Equal distances go to the lower town id, so the result does not depend on the hash's
            // iteration order.
            if (!nearest || d < nearestKm || (d == nearestKm && t.id < nearest->id)) {
                nearest = &t;
                nearestKm = d;
            }
        }
        // With no towns, or no located home from which to measure the new destination's distance,
        // the place stays Unknown, labelled by its coordinates to five decimals.
        if (!nearest || !home) {
            m.label = QStringLiteral("ismeretlen hely (%1, %2)").arg(place.lat, 0, 'f', 5).arg(place.lon, 0, 'f', 5);
            return m;
        }
        m.kind = PlaceKind::New;
        Destination d;
        d.plate = car.plate;
        d.name = nearest->name;
        d.town = nearest->id;
        d.townName = nearest->name;
        d.countryCode = nearest->country;
        // As the register proposes it: the stored distance from home; where the table has none,
        // the distance the reference data would compute for the pair.
        d.foundKm = partners::proposeDistance(car.homeTown, nearest->id).foundKm;
        // A found distance of zero or less means the register holds none; the coordinates' road
        // distance is then entered instead.
        if (d.foundKm <= 0) {
            d.foundKm = 0;
            d.enteredKm = roadDistanceKm(home->lat, home->lon, nearest->lat, nearest->lon);
        }
        d.comment = QStringLiteral("GPS nyomvonalból");
        m.destination = d.withDistances();
        m.label = QStringLiteral("%1 (új úticél, %2 km)").arg(nearest->name).arg(m.destination.homeKm);
        return m;
    }
};

// Fails with a message when the car does not exist or the towns cannot be read; home is set only
// when the car's home town has coordinates. The result is true only when error is still empty
// after the destinations are loaded.
bool loadMatcher(const QString &plate, double radiusKm, Matcher *m, QString *error)
{
    const std::optional<Car> car = loadCar(plate);
    if (!car) {
        *error = QStringLiteral("Nincs ilyen rendszámú gépjármű: %1.").arg(plate);
        return false;
    }
    m->car = *car;
    m->radiusKm = radiusKm;
    QSqlQuery q = run(QStringLiteral("SELECT id, megnevezes, orszagkod, szelesseg, hosszusag FROM varos "
                                     "WHERE typeof(szelesseg) IN ('real', 'integer') "
                                     "AND typeof(hosszusag) IN ('real', 'integer') ORDER BY id"),
                      {}, error);
    if (!q.isActive())
        return false;
    while (q.next()) {
        const Town t{q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(), q.value(3).toDouble(),
                     q.value(4).toDouble()};
        m->towns.insert(t.id, t);
    }
    if (m->towns.contains(car->homeTown))
        m->home = m->towns.value(car->homeTown);
    DestinationQuery dq;
    dq.plate = plate;
    dq.order = DestinationQuery::Order::ById;
    for (const Destination &d : loadDestinations(dq, error))
        m->destinations << d.withDistances();
    return error->isEmpty();
}

// Days are Budapest calendar days of a UTC instant: 23:30 UTC in summer (UTC+2) is 01:30 on the
// next local day.
QDate localDay(qint64 utcMs)
{
    static const QTimeZone budapest(QByteArrayLiteral("Europe/Budapest"));
    return QDateTime::fromMSecsSinceEpoch(utcMs, budapest).date();
}

// The stored km between two matched places, or -1. Home to or from a destination uses the
// destination's homeKm; two destinations use their towns' distance; home to home or any Unknown
// place gives -1.
int storedDistance(const PlaceMatch &from, const PlaceMatch &to)
{
    auto known = [](const PlaceMatch &p) { return p.kind == PlaceKind::Destination || p.kind == PlaceKind::New; };
    if (from.kind == PlaceKind::Home && known(to))
        return to.destination.homeKm > 0 ? to.destination.homeKm : -1;
    if (known(from) && to.kind == PlaceKind::Home)
        return from.destination.homeKm > 0 ? from.destination.homeKm : -1;
    if (known(from) && known(to)) {
        const int km = townDistance(from.destination.town, to.destination.town);
        return km > 0 ? km : -1;
    }
    return -1;
}

// Rebuilds the chain of places: from, the stops, and home again for chains, whose stops leave the
// final home out. A round trip Home→A→B sums Home–A, A–B and B–Home; a there-and-back sums Home–A
// twice. Any missing distance makes the whole sum -1.
int storedKmOf(const ProposedTrip &t)
{
    QList<PlaceMatch> chain{t.from};
    chain << t.stops;
    if (t.shape != TripShape::Single)
        chain << PlaceMatch{PlaceKind::Home};
    int sum = 0;
    for (qsizetype i = 0; i + 1 < chain.size(); ++i) {
        const int km = storedDistance(chain[i], chain[i + 1]);
        if (km < 0)
            return -1;
        sum += km;
    }
    return sum;
}

// ends holds two matches per leg, its departure at 2i and its arrival at 2i+1. The trip's day is
// the local day of its first departure, and each leg's km is kept for per-leg rounding.
ProposedTrip tripOf(const QList<Leg> &legs, const QList<PlaceMatch> &ends, qsizetype first, qsizetype last,
                    TripShape shape)
{
    ProposedTrip t;
    t.shape = shape;
    t.day = localDay(legs[first].from.leftMs);
    t.from = ends[2 * first];
    for (qsizetype i = first; i <= last; ++i) {
        t.legKm << legs[i].km;
        t.trackKm += legs[i].km;
        // A chain's last arrival is home and is not a stop; a single trip keeps its one arrival,
        // which may be home.
        if (shape == TripShape::Single || i < last)
            t.stops << ends[2 * i + 1];
    }
    t.storedKm = storedKmOf(t);
    return t;
}

// The legs (short ones left out) as trips: a chain from home back home without a night away
// is a there-and-back trip (one destination) or a round trip; every other leg a single trip.
QList<ProposedTrip> tripsOf(const QList<Leg> &legs, const Matcher &matcher)
{
    // Every leg's two ends are matched once, up front.
    QList<PlaceMatch> ends;
    for (const Leg &l : legs)
        ends << matcher.match(l.from) << matcher.match(l.to);
    QList<ProposedTrip> out;
    qsizetype i = 0;
    while (i < legs.size()) {
        // Only a leg leaving home can start a chain; the scan looks for the first later leg that
        // arrives home.
        if (ends[2 * i].kind == PlaceKind::Home) {
            qsizetype j = i;
            bool night = false;
            while (j < legs.size() && ends[2 * j + 1].kind != PlaceKind::Home) {
                // Only the gaps inside the chain are checked: the stay between one leg's arrival
                // and the next leg's departure.
                if (j + 1 < legs.size() && legs[j + 1].from.leftMs - legs[j].to.arrivedMs >= kOvernightMs)
                    night = true;
                ++j;
            }
            // The chain must close at home, have at least two legs, contain no night away and end
            // within a day. Leaving home 08:00, at A 09:00, leaving A 15:00 and home 16:00 is one
            // there-and-back. Otherwise the leg from home becomes a single trip and the scan
            // resumes with the next leg.
            if (j < legs.size() && j > i && !night && legs[j].to.arrivedMs - legs[i].from.leftMs < kDayMs) {
                // Two legs mean one destination visited.
                out << tripOf(legs, ends, i, j, j - i == 1 ? TripShape::ThereAndBack : TripShape::RoundTrip);
                i = j + 1;
                continue;
            }
        }
        out << tripOf(legs, ends, i, i, TripShape::Single);
        ++i;
    }
    return out;
}

// The read date of the earliest import of this track for the plate. A failed query also gives
// nullopt, so the caller tells it apart by the error text.
std::optional<QString> earlierImport(const QString &plate, const QByteArray &fingerprint, QString *error)
{
    QSqlQuery q = run(QStringLiteral("SELECT beolvasva FROM gpsnyom WHERE rsz = ? AND ujjlenyomat = ? "
                                     "ORDER BY id LIMIT 1"),
                      {plate, QString::fromLatin1(fingerprint)}, error);
    if (!q.isActive() || !q.next())
        return std::nullopt;
    return q.value(0).toString();
}

// Names a track by its file's name and its number in the file, for refusal messages.
QString trackName(const ReadTrack &t)
{
    return QStringLiteral("A(z) %1 fájl %2. nyomvonala").arg(QFileInfo(t.file).fileName()).arg(t.print.number);
}

} // namespace

bool ProposedTrip::fromNeeded() const
{
    // A single trip home is written to the place it left, as a round trip's last leg.
    return shape == TripShape::Single && toHome();
}

// Home stops are allowed, as they are never written to; any Unknown stop makes the trip
// unbookable.
bool ProposedTrip::bookable() const
{
    if (stops.isEmpty())
        return false;
    for (const PlaceMatch &s : stops) {
        if (s.kind == PlaceKind::Unknown)
            return false;
    }
    // A drive home from home without a stop, or from nowhere known, has no destination to book.
    return !fromNeeded() || from.kind == PlaceKind::Destination || from.kind == PlaceKind::New;
}

// Also counts the place left when a single trip home is written to it; proposeTrips leaves such
// trips untaken.
bool ProposedTrip::needsNewDestination() const
{
    if (fromNeeded() && from.kind == PlaceKind::New)
        return true;
    return std::any_of(stops.begin(), stops.end(), [](const PlaceMatch &s) { return s.kind == PlaceKind::New; });
}

// A stored distance is used only when chosen and known. Otherwise a round trip with legs of 12.4,
// 7.4 and 20.4 km books 12 + 7 + 20 = 39, while the other shapes round the total once.
qint64 ProposedTrip::bookedKm() const
{
    if (useStoredKm && storedKm >= 0)
        return storedKm;
    qint64 km = 0;
    // Each leg of a round trip is a row of its own, so each is rounded; the other shapes are one row.
    if (shape == TripShape::RoundTrip) {
        for (double l : legKm)
            km += std::llround(l);
        return km;
    }
    return std::llround(trackKm);
}

QString ProposedTrip::fromText() const
{
    return from.label;
}

// Joins the stop labels with arrows; a there-and-back gets a closing suffix, a round trip a prefix
// and a final step home.
QString ProposedTrip::toText() const
{
    QStringList names;
    for (const PlaceMatch &s : stops)
        names << s.label;
    switch (shape) {
    case TripShape::ThereAndBack:
        return names.join(QStringLiteral(" → ")) + QStringLiteral(" és vissza");
    case TripShape::RoundTrip:
        return QStringLiteral("körút: ") + names.join(QStringLiteral(" → ")) + QStringLiteral(" → haza");
    case TripShape::Single:
        break;
    }
    return names.join(QStringLiteral(" → "));
}

// An unbookable trip says why: a drive from home to home, or an unknown place. Otherwise the taken
// state is followed by any conflict, new-destination and missing-distance notes.
QString ProposedTrip::statusText() const
{
    if (!bookable())
        return from.kind == PlaceKind::Home && toHome() ? QStringLiteral("kimarad: nincs úticél (otthonról haza)")
                                                         : QStringLiteral("kimarad: ismeretlen hely");
    QStringList parts;
    if (conflict)
        parts << QStringLiteral("ütközés: a napon már van utazás");
    if (needsNewDestination())
        parts << QStringLiteral("új úticél kell");
    if (useStoredKm && storedKm < 0)
        parts << QStringLiteral("nincs tárolt távolság, a nyomvonal km-e");
    const QString state = taken ? QStringLiteral("könyvelendő") : QStringLiteral("kimarad");
    return parts.isEmpty() ? state : state + QStringLiteral(" (") + parts.join(QStringLiteral(", ")) + u')';
}

TrackImport proposeTrips(const QString &plate, const QStringList &files, const ImportOptions &options, LongJob *job)
{
    TrackImport result;
    result.plate = plate;
    Matcher matcher;
    QString error;
    if (!loadMatcher(plate, options.matchRadiusKm, &matcher, &error)) {
        result.refusals << QStringLiteral("A gépjármű adatai nem olvashatók: ") + error;
        return result;
    }
    if (files.isEmpty()) {
        result.refusals << QStringLiteral("Nincs beolvasandó nyomvonalfájl.");
        return result;
    }
    // Converted GPX copies are written here and removed with the directory when proposeTrips
    // returns.
    QTemporaryDir work;
    QList<Leg> legs;
    // Fingerprints already seen in this import, to catch one track read from two files.
    QSet<QByteArray> seen;
    qint64 noise = 0, repeated = 0, backward = 0;
    int waypoints = 0, routes = 0, shortLegs = 0;
    for (const QString &path : trackFilesOf(files)) {
        QString gpx = path;
        // A file with a gpsbabel format is size-checked against the limit before being converted,
        // then read from its converted copy.
        if (!babelFormatOf(path).isEmpty()) {
            if (QFileInfo(path).size() > options.limits.maxBytes) {
                result.refusals << TrackRefusal{path, 0, QStringLiteral("a fájl nagyobb a megengedett %1 bájtnál.")
                                                             .arg(regional::formatInt(options.limits.maxBytes))}
                                       .text();
                continue;
            }
            const Conversion c = convertWithGpsbabel(path, work.path(), options.gpsbabel);
            if (!c.ok()) {
                result.refusals << c.error;
                continue;
            }
            gpx = c.gpxPath;
        }
        // A new builder for each file, so no leg spans two files.
        LegBuilder builder(options.legs);
        GpxReadResult read = readGpx(gpx, [&](const TrackPoint &p, int) { builder.add(p); }, options.limits, job);
        // Cancelling returns at once with ok still false.
        if (read.cancelled) {
            result.cancelled = true;
            return result;
        }
        if (!read.ok) {
            read.refusal.file = path;  // the user's file, not the converted copy
            result.refusals << read.refusal.text();
            continue;
        }
        // Closes the last stay so the end of the recording becomes the last leg's arrival.
        builder.finish();
        legs << builder.legs();
        noise += builder.noisePoints();
        repeated += builder.repeatedPoints();
        backward += builder.backwardPoints();
        shortLegs += builder.shortLegs();
        waypoints += read.waypoints;
        routes += read.routes;
        for (const TrackPrint &t : read.tracks) {
            // A track without a fingerprint is neither checked nor recorded for later imports.
            if (t.fingerprint.isEmpty())
                continue;
            const ReadTrack track{path, t};
            if (seen.contains(t.fingerprint)) {
                result.refusals << trackName(track) + QStringLiteral(" ugyanaz, mint egy másik, most beolvasott "
                                                                     "nyomvonal; egy utat csak egyszer lehet könyvelni.");
                continue;
            }
            seen.insert(t.fingerprint);
            QString lookError;
            // The error is checked first because a failed lookup also returns nullopt.
            const std::optional<QString> earlier = earlierImport(plate, t.fingerprint, &lookError);
            if (!lookError.isEmpty()) {
                result.refusals << QStringLiteral("A korábbi beolvasások nem olvashatók: ") + lookError;
                continue;
            }
            if (earlier) {
                // The stored read date is shown formatted when it parses as an ISO date, else as
                // stored.
                const QDate d = QDate::fromString(*earlier, Qt::ISODate);
                result.refusals << trackName(track)
                        + QStringLiteral(" már be lett olvasva ennek a gépjárműnek (%1); egy utat csak egyszer "
                                         "lehet könyvelni.")
                              .arg(d.isValid() ? regional::formatDate(d) : *earlier);
                continue;
            }
            result.tracks << track;
        }
    }
    // Any refusal ends the import here with ok false, so bookTrips will refuse it.
    if (!result.refusals.isEmpty())
        return result;

    // Merges the legs of all files into departure order; legs leaving at the same moment keep
    // their file order.
    std::stable_sort(legs.begin(), legs.end(), [](const Leg &a, const Leg &b) { return a.from.leftMs < b.from.leftMs; });
    QList<Leg> driven;
    for (const Leg &l : legs) {
        // The per-day km includes short legs, so the odometer readings count every km driven.
        result.dayTrackKm[localDay(l.from.leftMs)] += l.km;
        if (!l.tooShort)
            driven << l;
    }
    // Short legs are dropped before grouping, so a parking manoeuvre cannot break a chain from
    // home.
    result.trips = tripsOf(driven, matcher);

    // Days the car already has trips on are conflicts.
    if (!result.trips.isEmpty()) {
        // Trips are in departure order, so the first and last days bound the query.
        QSqlQuery q = run(QStringLiteral("SELECT DISTINCT datum FROM utazas WHERE rendszam = ? AND datum >= ? AND datum <= ?"),
                          {plate, sqlDate(result.trips.first().day), sqlDate(result.trips.last().day)}, &error);
        if (!q.isActive()) {
            result.refusals << QStringLiteral("A gépjármű utazásai nem olvashatók: ") + error;
            return result;
        }
        QSet<QString> busy;
        while (q.next())
            busy.insert(q.value(0).toString());
        for (ProposedTrip &t : result.trips) {
            t.conflict = busy.contains(sqlDate(t.day));
            // A trip is taken by default only when it is bookable, free of conflict and needs no
            // new destination.
            t.taken = t.bookable() && !t.conflict && !t.needsNewDestination();
        }
    }

    // Counts of zero add no note.
    auto note = [&](qint64 n, const QString &what) {
        if (n > 0)
            result.notes << QStringLiteral("%1 %2").arg(regional::formatInt(n), what);
    };
    note(waypoints, QStringLiteral("útpont (waypoint) kimaradt: nem nyomvonal."));
    note(routes, QStringLiteral("tervezett útvonal (route) kimaradt: nem megtett út."));
    note(noise, QStringLiteral("pont kimaradt GPS-zajként (250 km/h-nál gyorsabb ugrás)."));
    note(repeated, QStringLiteral("ismétlődő pont kimaradt (ugyanaz az időpont)."));
    note(backward, QStringLiteral("pont kimaradt, mert korábbi az előzőnél."));
    note(shortLegs, QStringLiteral("1 km-nél rövidebb szakasz kimaradt (parkolás)."));
    // ok is set only after every file was read without refusal and the conflicts were loaded.
    result.ok = true;
    return result;
}

namespace {

// The destination with its home distance replaced, so the manual rules price the track's km.
TripStop withKm(const Destination &d, qint64 km)
{
    TripStop s = d;
    s.homeKm = int(km);
    return s;
}

// A row that ends at home is written to the car's owner: name, home town and address.
void toOwner(TripRow *row, const Car &car)
{
    row->partnerName = car.ownerName;
    row->partnerTown = car.homeTown;
    row->partnerAddress = car.ownerAddress;
}

// The rows of one trip through the manual booking's own rules.
TripRows rowsOf(const ProposedTrip &t, const Car &car, const QList<Destination> &stops, const Destination &from,
                int kmforint, qint64 roundTripNumber)
{
    // Stored km is used on the same condition as in bookedKm; a missing stored distance falls back
    // to the track.
    const bool stored = t.useStoredKm && t.storedKm >= 0;
    switch (t.shape) {
    case TripShape::ThereAndBack: {
        if (stored)
            return singleTripRows(car, stops.first(), t.day, true, RepeatChoice::None, kComment, kmforint);
        // The track's km is the whole trip: priced as one row of that length, marked there and back.
        TripRows r = singleTripRows(car, withKm(stops.first(), std::llround(t.trackKm)), t.day, false,
                                    RepeatChoice::None, kComment, kmforint);
        for (TripRow &row : r.rows)
            row.thereAndBack = true;
        return r;
    }
    case TripShape::RoundTrip: {
        if (stored)
            return roundTripRows(car, t.day, stops, RepeatChoice::None, kComment, kmforint, roundTripNumber - 1);
        TripRows out;
        // legKm has one entry more than stops, because home is not a stop, so the last leg, which
        // goes home, is written to the last stop and then to the owner. Each leg is priced by its
        // own rounded km and marked E, K or V for first, middle and last.
        for (qsizetype i = 0; i < t.legKm.size(); ++i) {
            const bool last = i == t.legKm.size() - 1;
            const Destination &to = last ? stops.last() : stops[i];
            TripRows leg = singleTripRows(car, withKm(to, std::llround(t.legKm[i])), t.day, false,
                                          RepeatChoice::None, kComment, kmforint);
            // The first leg that fails returns its message, so the whole booking stops.
            if (!leg.ok())
                return leg;
            TripRow row = leg.rows.first();
            row.leg = i == 0 ? QStringLiteral("E") : last ? QStringLiteral("V") : QStringLiteral("K");
            row.roundTripId = roundTripNumber;
            if (last)
                toOwner(&row, car);
            out.rows << row;
        }
        return out;
    }
    case TripShape::Single:
        break;
    }
    // A single trip uses bookedKm; one that ends at home is written to the place it left, with the
    // owner as partner.
    const qint64 km = t.bookedKm();
    if (t.toHome()) {
        TripRows r = singleTripRows(car, withKm(from, km), t.day, false, RepeatChoice::None, kComment, kmforint);
        for (TripRow &row : r.rows)
            toOwner(&row, car);
        return r;
    }
    return singleTripRows(car, withKm(stops.first(), km), t.day, false, RepeatChoice::None, kComment, kmforint);
}

} // namespace

BookResult bookTrips(const TrackImport &import, const BookOptions &options)
{
    BookResult result;
    if (!import.ok || !import.refusals.isEmpty()) {
        result.error = QStringLiteral("A nyomvonalak beolvasása nem sikerült, ezért semmi sem került könyvelésre.");
        return result;
    }
    const std::optional<Car> car = loadCar(import.plate);
    if (!car) {
        result.error = QStringLiteral("Nincs ilyen rendszámú gépjármű: %1.").arg(import.plate);
        return result;
    }
    // Every write goes through this transaction; returning false with a reason ends it, and the
    // counts are cleared below.
    const bool ok = inTransaction(
        [&](QString *reason) {
            // Keyed by town, so trips proposing the same new town share one inserted destination.
            QHash<int, Destination> added;  // proposed destinations by town, each added once
            // An existing destination is used as it is; a new one is inserted the first time its
            // town is needed; home and unknown places cannot be resolved.
            auto resolve = [&](const PlaceMatch &p, Destination *out) -> bool {
                if (p.kind == PlaceKind::Destination) {
                    *out = p.destination;
                    return true;
                }
                if (p.kind != PlaceKind::New)
                    return false;
                if (!added.contains(p.destination.town)) {
                    Destination d = p.destination;
                    const int id = partners::insertDestination(d, reason);
                    if (id < 0)
                        return false;
                    d.id = id;
                    added.insert(d.town, d.withDistances());
                    ++result.destinations;
                }
                *out = added.value(p.destination.town);
                return true;
            };
            // Each booked round trip takes the next number after the largest one already stored.
            qint64 roundTrips = largestRoundTripNumber();
            QMap<QDate, qint64> bookedByDay;
            for (const ProposedTrip &t : import.trips) {
                if (!t.taken)
                    continue;
                // A taken trip that cannot be booked stops the whole booking instead of being
                // skipped.
                if (!t.bookable()) {
                    *reason = QStringLiteral("A(z) %1 napi út nem könyvelhető: %2.").arg(regional::formatDate(t.day),
                                                                                         t.statusText());
                    return false;
                }
                QList<Destination> stops;
                for (const PlaceMatch &s : t.stops) {
                    // Home is never a destination row; rows going home are handled through from
                    // and the owner.
                    if (s.kind == PlaceKind::Home)
                        continue;
                    Destination d;
                    if (!resolve(s, &d))
                        return false;
                    stops << d;
                }
                Destination from;
                if (t.fromNeeded() && !resolve(t.from, &from))
                    return false;
                const TripRows rows = rowsOf(t, *car, stops, from, options.kmforint,
                                             t.shape == TripShape::RoundTrip ? ++roundTrips : 0);
                if (!rows.ok()) {
                    *reason = rows.message;
                    return false;
                }
                if (!writeTripRows(rows.rows, reason))
                    return false;
                ++result.trips;
                result.rows += int(rows.rows.size());
                for (const TripRow &r : rows.rows)
                    bookedByDay[t.day] += r.km;
            }
            // The fingerprints are stored with today's date, which a later import reports.
            const QString today = sqlDate(QDate::currentDate());
            for (const ReadTrack &track : import.tracks) {
                if (!exec(QStringLiteral("INSERT INTO gpsnyom (rsz, ujjlenyomat, beolvasva) VALUES (?, ?, ?)"),
                          {import.plate, QString::fromLatin1(track.print.fingerprint), today}, reason))
                    return false;
            }
            // Without a start reading, or with nothing booked, no readings are added.
            if (!options.startKm || bookedByDay.isEmpty())
                return true;
            auto addReading = [&](const QDate &day, qint64 km) {
                QStringList faults;
                if (!expenses::addOwnReading({import.plate, day, QString::number(km)}, &faults)) {
                    *reason = faults.join(QLatin1Char(' '));
                    return false;
                }
                ++result.readings;
                return true;
            };
            // The start on the first track's day, then the odometer at each booked day's end: the
            // start and the track's km so far, never less than the km booked so far (each trip's
            // km is rounded on its own). The check holds the log to them.
            if (!addReading(import.dayTrackKm.firstKey(), *options.startKm))
                return false;
            // Start 10000 km, day one 40.6 track km and 42 booked: reading 10042. Day two 30.2
            // track km (71 so far) and 30 booked (72 so far): reading 10072. Days with nothing
            // booked add to the km but get no reading.
            double driven = 0;
            qint64 booked = 0;
            for (auto it = import.dayTrackKm.cbegin(); it != import.dayTrackKm.cend(); ++it) {
                driven += it.value();
                booked += bookedByDay.value(it.key());
                if (bookedByDay.contains(it.key())
                    && !addReading(it.key(), *options.startKm + std::max<qint64>(std::llround(driven), booked)))
                    return false;
            }
            return true;
        },
        &result.error);
    result.ok = ok;
    // On failure nothing is reported as booked, and a generic message stands in when no reason was
    // given.
    if (!ok) {
        result.trips = result.rows = result.destinations = result.readings = 0;
        if (result.error.isEmpty())
            result.error = QStringLiteral("A könyvelés nem sikerült.");
    }
    return result;
}

} // namespace zirp::tracks
