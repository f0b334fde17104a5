/*
 * Builds made-up GPS recordings for tests from the coordinates in the fixtures' towns.csv. A Drive
 * starts at a position and a time, and each call to stay, driveTo or spike appends timestamped
 * points and moves its clock forward, so calls chain in the order of the trip. newTrack marks
 * where gpx() begins a new track. gpx() writes the points as GPX 1.1 with one waypoint, elevation
 * 120 and UTC times to the second, for readers to parse like a recorded file.
 */
#pragma once
// Recorded drives made up from the fixture towns' coordinates: a car stays, drives, stays again,
// and the points come out as a GPX file.
#include "tracks/gpxreader.h"

#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QList>
#include <QString>
#include <QTextStream>
#include <QTimeZone>
#include <cmath>
#include <gtest/gtest.h>

namespace zirp::test {

struct FixtureTown {
    double lat = 0, lon = 0;
};

// The coordinates of tests/fixtures/towns.csv by town name.
inline const QHash<QString, FixtureTown> &fixtureTowns()
{
    // Loaded once on first use. The header row is skipped, and rows with fewer than nine
    // comma-separated cells are ignored; column 1 gives the name, columns 7 and 8 the latitude and
    // longitude.
    static const QHash<QString, FixtureTown> towns = [] {
        QHash<QString, FixtureTown> out;
        QFile f(QStringLiteral(ZIRP_FIXTURES_DIR "/towns.csv"));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        QTextStream in(&f);
        in.readLine();
        while (!in.atEnd()) {
            const QStringList cells = in.readLine().split(u',');
            if (cells.size() >= 9)
                out.insert(cells[1], {cells[7].toDouble(), cells[8].toDouble()});
        }
        return out;
    }();
    return towns;
}

inline FixtureTown town(const QString &name)
{
    // An unknown name fails the current test and yields a town at 0, 0.
    EXPECT_TRUE(fixtureTowns().contains(name)) << name.toStdString();
    return fixtureTowns().value(name);
}

// A position this many metres north and east of a town.
inline FixtureTown offset(const FixtureTown &t, double northM, double eastM)
{
    // One degree of latitude is about 111.195 km, and a degree of longitude shrinks by
    // cos(latitude): at 47.5° it is about 75.1 km.
    constexpr double kMetresPerDegree = 111195.0;
    return {t.lat + northM / kMetresPerDegree,
            t.lon + eastM / (kMetresPerDegree * std::cos(t.lat * M_PI / 180.0))};
}

class Drive {
public:
    // Starts at `where` at a local (Budapest) time, "2024-03-04 08:00".
    Drive(const FixtureTown &where, const QString &localStart)
        : m_at(where)
    {
        // The text is read as a plain date and time and then placed in the Budapest zone, so 08:00
        // on 4 March is 07:00 UTC.
        const QDateTime t = QDateTime::fromString(localStart, QStringLiteral("yyyy-MM-dd HH:mm"));
        m_ms = QDateTime(t.date(), t.time(), QTimeZone(QByteArrayLiteral("Europe/Budapest"))).toMSecsSinceEpoch();
        // Every drive begins with one point at its start.
        point();
    }
    // Starts at a UTC moment.
    Drive(const FixtureTown &where, qint64 utcMs) : m_at(where), m_ms(utcMs) { point(); }

    // Stands for `minutes`, a point every `stepS` seconds, wandering up to `jitterM` metres.
    Drive &stay(double minutes, double jitterM = 0, int stepS = 30)
    {
        const qint64 end = m_ms + qint64(minutes * 60000);
        const FixtureTown centre = m_at;
        int k = 0;
        // One point per full step: 10 minutes at 60 s adds 10 points to the start's one, 11 in
        // all.
        while (m_ms + stepS * 1000 <= end) {
            m_ms += stepS * 1000;
            ++k;
            // Sine and cosine of different multiples of k give a repeatable wander within jitterM
            // metres on each axis.
            m_at = jitterM > 0 ? offset(centre, jitterM * std::sin(k * 1.7), jitterM * std::cos(k * 2.3)) : centre;
            point();
        }
        // A remainder shorter than one step ends in a last point exactly at the end time, at the
        // centre.
        if (m_ms < end) {
            m_ms = end;
            m_at = centre;
            point();
        }
        // The stay ends at the centre whatever the last jittered point was.
        m_at = centre;
        return *this;
    }
    // Drives in a straight line to `to` at `kmh`, a point every `stepS` seconds.
    Drive &driveTo(const FixtureTown &to, double kmh = 80, int stepS = 10)
    {
        const FixtureTown from = m_at;
        const double km = distanceKm(from, to);
        // Travel time comes from great-circle distance and speed: 30 km at 80 km/h is 1,350,000
        // ms. The step count is that time in whole stepS intervals, at least one.
        const qint64 totalMs = qint64(km / kmh * 3'600'000.0);
        const int steps = std::max(1, int(totalMs / (stepS * 1000)));
        const qint64 start = m_ms;
        for (int i = 1; i <= steps; ++i) {
            const double f = double(i) / steps;
            // Positions are interpolated linearly in degrees, not along the great circle.
            m_at = {from.lat + (to.lat - from.lat) * f, from.lon + (to.lon - from.lon) * f};
            // Times come from the fraction of the total, so the last point lands exactly at start
            // + totalMs.
            m_ms = start + qint64(double(totalMs) * f);
            point();
        }
        m_at = to;
        return *this;
    }
    // One point `km` north of where the car is, `ms` after the last one: GPS noise.
    Drive &spike(double km, qint64 ms = 5000)
    {
        // The outlier is appended directly, not through point(), so m_at stays put; the next point
        // is back at the car's position, 2 × ms after the previous one.
        m_points << tracks::TrackPoint{m_at.lat + km / 111.195, m_at.lon, m_ms + ms};
        m_ms += 2 * ms;
        point();
        return *this;
    }
    Drive &newTrack()
    {
        // Records the index of the next point to come; gpx() closes the track before it. A break
        // at index 0 is ignored.
        m_breaks << m_points.size();
        return *this;
    }

    const QList<tracks::TrackPoint> &points() const { return m_points; }
    qint64 nowMs() const { return m_ms; }

    QByteArray gpx() const
    {
        QByteArray out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                         "<gpx version=\"1.1\" creator=\"test\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n"
                         "<wpt lat=\"47.5\" lon=\"19.0\"><name>Parkoló</name></wpt>\n<trk><trkseg>\n";
        for (qsizetype i = 0; i < m_points.size(); ++i) {
            if (m_breaks.contains(i) && i > 0)
                out += "</trkseg></trk>\n<trk><trkseg>\n";
            const tracks::TrackPoint &p = m_points[i];
            // Seven decimals keep about a centimetre of precision.
            out += QStringLiteral("<trkpt lat=\"%1\" lon=\"%2\"><ele>120</ele><time>%3</time></trkpt>\n")
                       .arg(p.lat, 0, 'f', 7)
                       .arg(p.lon, 0, 'f', 7)
                       .arg(QDateTime::fromMSecsSinceEpoch(p.utcMs, QTimeZone::utc()).toString(Qt::ISODate))
                       .toUtf8();
        }
        out += "</trkseg></trk>\n</gpx>\n";
        return out;
    }
    void save(const QString &path) const
    {
        QFile f(path);
        // A failed ASSERT here returns only from save and marks the test failed.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(gpx());
    }

    static double distanceKm(const FixtureTown &a, const FixtureTown &b)
    {
        constexpr double kRad = M_PI / 180.0;
        const double dLat = (b.lat - a.lat) * kRad;
        const double dLon = (b.lon - a.lon) * kRad;
        const double h = std::sin(dLat / 2) * std::sin(dLat / 2)
            + std::cos(a.lat * kRad) * std::cos(b.lat * kRad) * std::sin(dLon / 2) * std::sin(dLon / 2);
        // Haversine with a mean Earth radius of 6371.0088 km; min keeps rounding above 1 away from
        // asin.
        return 2 * 6371.0088 * std::asin(std::min(1.0, std::sqrt(h)));
    }

private:
    void point() { m_points << tracks::TrackPoint{m_at.lat, m_at.lon, m_ms}; }

    FixtureTown m_at;
    qint64 m_ms = 0;
    QList<tracks::TrackPoint> m_points;
    QList<qsizetype> m_breaks;
};

} // namespace zirp::test
