#pragma once
#include "tracks/gpxreader.h"

#include <QList>
#include <QtGlobal>
#include <deque>

namespace zirp::tracks {

// How points become legs. The stop's two figures are settings ("Beállítások") and options.
struct LegRules {
    int stopMinutes = 10;        // staying this long ...
    double stopRadiusM = 150;    // ... within this distance of where the stay began is a stop
    double maxSpeedKmh = 250;    // a point that would need more from the last kept one is noise
    double minLegKm = 1;         // shorter legs are parking manoeuvres
};

// Where the vehicle stayed: the middle of the positions of the stay, and when it came and left.
// The start and the end of the recording are places too (they may be short).
struct Place {
    double lat = 0;
    double lon = 0;
    qint64 arrivedMs = 0;
    qint64 leftMs = 0;
};

// A drive between two places: its km along the kept points (great circle between them).
struct Leg {
    Place from;
    Place to;
    double km = 0;
    bool tooShort = false;  // under LegRules::minLegKm: kept for the odometer, never booked
};

// Turns a stream of points into legs without keeping the track: only the points of the stay being
// watched (never longer than a stop) are held, so memory does not depend on the track's length.
class LegBuilder {
public:
    explicit LegBuilder(const LegRules &rules = {});

    void add(const TrackPoint &p);
    // Ends the recording: the last stay is the last place.
    void finish();

    const QList<Leg> &legs() const { return m_legs; }
    qint64 keptPoints() const { return m_kept; }
    qint64 noisePoints() const { return m_noise; }     // over the speed limit
    qint64 repeatedPoints() const { return m_repeated; }  // the same moment again
    qint64 backwardPoints() const { return m_backward; }  // earlier than the last kept one
    int shortLegs() const;

private:
    struct Kept {
        TrackPoint p;
        double km = 0;  // along the kept points up to this one
    };
    void closeStay(bool isStop);
    void emitLeg(const Place &to, double arrivalKm);
    // After a short stay: the next point of the window that holds every later one within the
    // radius becomes where the stay began.
    void slideAnchor();
    bool inside(const TrackPoint &anchor, const TrackPoint &p) const;

    LegRules m_rules;
    qint64 m_stopMs;
    bool m_started = false;
    TrackPoint m_last;       // the last kept point
    double m_km = 0;         // along the kept points so far

    // The stay being watched: its points from where it began, all within the radius of the first.
    // Once it lasted a stop's time only its first and last points are kept, with the sums for
    // its middle.
    std::deque<Kept> m_stay;
    double m_sumLat = 0, m_sumLon = 0;
    qint64 m_count = 0;
    void startStay(const Kept &k);
    void pushStay(const Kept &k);
    void popStay();

    bool m_havePlace = false;   // a place was left and a leg is being driven
    Place m_fromPlace;
    double m_departedKm = 0;

    QList<Leg> m_legs;
    qint64 m_kept = 0, m_noise = 0, m_repeated = 0, m_backward = 0;
};

} // namespace zirp::tracks
