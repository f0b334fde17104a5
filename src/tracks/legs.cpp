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

bool LegBuilder::inside(const TrackPoint &anchor, const TrackPoint &p) const
{
    return greatCircleKm(anchor.lat, anchor.lon, p.lat, p.lon) * 1000.0 <= m_rules.stopRadiusM;
}

void LegBuilder::startStay(const Kept &k)
{
    m_stay.assign(1, k);
    m_sumLat = k.p.lat;
    m_sumLon = k.p.lon;
    m_count = 1;
}

void LegBuilder::pushStay(const Kept &k)
{
    m_sumLat += k.p.lat;
    m_sumLon += k.p.lon;
    ++m_count;
    // A stop already: no window will slide any more, the points between need not be kept.
    if (m_stay.size() >= 2 && m_stay.back().p.utcMs - m_stay.front().p.utcMs >= m_stopMs)
        m_stay.back() = k;
    else
        m_stay.push_back(k);
}

void LegBuilder::popStay()
{
    m_sumLat -= m_stay.front().p.lat;
    m_sumLon -= m_stay.front().p.lon;
    --m_count;
    m_stay.pop_front();
}

void LegBuilder::add(const TrackPoint &p)
{
    if (!m_started) {
        m_started = true;
        m_last = p;
        startStay({p, 0});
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
    m_km += step;
    m_last = p;
    if (inside(m_stay.front().p, p)) {
        pushStay({p, m_km});
        return;
    }
    // A long silence of the recorder is a stop wherever the next point lies: the car stood.
    const bool silence = dt >= m_stopMs;
    const bool longStay = m_stay.back().p.utcMs - m_stay.front().p.utcMs >= m_stopMs;
    if (silence || longStay || !m_havePlace) {
        closeStay(silence || longStay);
        startStay({p, m_km});
        return;
    }
    pushStay({p, m_km});
    slideAnchor();
}

void LegBuilder::slideAnchor()
{
    // Every window between the old start and the new point lasted less than a stop, so none of
    // them is one; the stay goes on from the first point that holds all that follow it.
    for (popStay(); m_stay.size() > 1; popStay()) {
        bool all = true;
        for (size_t i = 1; i < m_stay.size() && all; ++i)
            all = inside(m_stay.front().p, m_stay[i].p);
        if (all)
            return;
    }
}

void LegBuilder::closeStay(bool isStop)
{
    // The first stay is where the recording began, long or not.
    if (!isStop && m_havePlace)
        return;
    const Place here{m_sumLat / double(m_count), m_sumLon / double(m_count), m_stay.front().p.utcMs,
                     m_stay.back().p.utcMs};
    if (m_havePlace)
        emitLeg(here, m_stay.front().km);
    m_havePlace = true;
    m_fromPlace = here;
    m_departedKm = m_stay.back().km;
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
