#include "tracks/legs.h"
#include "data/refbuilder.h"

namespace zirp::tracks {

LegBuilder::LegBuilder(const LegRules &rules) : m_rules(rules), m_stopMs(qint64(rules.stopMinutes) * 60 * 1000)
{
}

int LegBuilder::shortLegs() const
{
    int n = 0;
    for (const Leg &l : m_legs)
        n += l.tooShort ? 1 : 0;
    return n;
}

void LegBuilder::add(const TrackPoint &p)
{
    if (!m_started) {
        m_started = true;
        m_last = p;
        m_anchor = m_lastInside = p;
        m_anchorKm = m_lastInsideKm = 0;
        m_sumLat = p.lat;
        m_sumLon = p.lon;
        m_count = 1;
        ++m_kept;
        return;
    }
    const qint64 dt = p.utcMs - m_last.utcMs;
    if (dt < 0) {
        ++m_backward;
        return;
    }
    if (dt == 0) {
        ++m_repeated;
        return;
    }
    const double step = greatCircleKm(m_last.lat, m_last.lon, p.lat, p.lon);
    if (step / (double(dt) / 3'600'000.0) > m_rules.maxSpeedKmh) {
        ++m_noise;
        return;
    }
    ++m_kept;
    // A long silence of the recorder is a stop wherever the next point lies: the car stood.
    const bool silence = dt >= m_stopMs;
    m_km += step;
    m_last = p;
    if (greatCircleKm(m_anchor.lat, m_anchor.lon, p.lat, p.lon) * 1000.0 <= m_rules.stopRadiusM) {
        m_lastInside = p;
        m_lastInsideKm = m_km;
        m_sumLat += p.lat;
        m_sumLon += p.lon;
        ++m_count;
        return;
    }
    closeStay(silence || m_lastInside.utcMs - m_anchor.utcMs >= m_stopMs);
    m_anchor = m_lastInside = p;
    m_anchorKm = m_lastInsideKm = m_km;
    m_sumLat = p.lat;
    m_sumLon = p.lon;
    m_count = 1;
}

void LegBuilder::closeStay(bool isStop)
{
    // The first stay is where the recording began, long or not.
    if (!isStop && m_havePlace)
        return;
    const Place here{m_sumLat / double(m_count), m_sumLon / double(m_count), m_anchor.utcMs, m_lastInside.utcMs};
    if (m_havePlace)
        emitLeg(here, m_anchorKm);
    m_havePlace = true;
    m_fromPlace = here;
    m_departedKm = m_lastInsideKm;
}

void LegBuilder::emitLeg(const Place &to, double arrivalKm)
{
    Leg leg{m_fromPlace, to, arrivalKm - m_departedKm};
    leg.tooShort = leg.km < m_rules.minLegKm;
    m_legs << leg;
}

void LegBuilder::finish()
{
    if (!m_started)
        return;
    closeStay(true);
    m_started = false;
}

} // namespace zirp::tracks
