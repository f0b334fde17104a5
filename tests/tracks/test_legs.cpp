#include "tracks/gpxfixture.h"
#include "tracks/legs.h"

using namespace zirp::tracks;
using zirp::test::Drive;
using zirp::test::offset;
using zirp::test::town;

namespace {

LegBuilder legsOf(const Drive &drive, const LegRules &rules = {})
{
    LegBuilder b(rules);
    for (const TrackPoint &p : drive.points())
        b.add(p);
    b.finish();
    return b;
}

} // namespace

TEST(Legs, AParkedCarsJitterAndASpikeMakeOneStop)
{
    const auto budapest = town(QStringLiteral("Budapest"));
    const auto vac = town(QStringLiteral("Vác"));
    Drive d(budapest, QStringLiteral("2024-03-04 08:00"));
    d.stay(5).driveTo(vac).stay(12, 40).spike(6).stay(12, 40).driveTo(budapest).stay(3);
    const LegBuilder b = legsOf(d);
    ASSERT_EQ(b.legs().size(), 2);
    EXPECT_EQ(b.noisePoints(), 1);
    const double straight = Drive::distanceKm(budapest, vac);
    // Each leg is the straight line it drove: the jitter of the stay is not driven.
    for (const Leg &l : b.legs())
        EXPECT_NEAR(l.km, straight, 0.05);
    // The stop lasted the whole stay, spike included.
    const Leg &there = b.legs()[0];
    EXPECT_NEAR(double(there.to.leftMs - there.to.arrivedMs) / 60000.0, 24, 0.5);
    EXPECT_NEAR(there.to.lat, vac.lat, 0.001);
}

TEST(Legs, StopsAreTheSettingsLongAndWide)
{
    const auto budapest = town(QStringLiteral("Budapest"));
    const auto godollo = town(QStringLiteral("Gödöllő"));
    struct Case {
        double stayMinutes;
        double wanderM;
        int stopMinutes;
        double radiusM;
        int legs;
    } cases[] = {
        {9.5, 0, 10, 150, 1},    // just under the time: driven through
        {10.5, 0, 10, 150, 2},   // just over
        {10.5, 100, 10, 150, 2}, // wandering within the radius (at most 141 m off)
        {10.5, 170, 10, 150, 1}, // out of it (up to 240 m off): still moving
        {10.5, 170, 10, 250, 2}, // a wider radius holds it
        {14, 0, 15, 150, 1},     // a longer stop setting
        {16, 0, 15, 150, 2},
    };
    for (const Case &c : cases) {
        Drive d(budapest, QStringLiteral("2024-03-04 08:00"));
        d.stay(3).driveTo(godollo).stay(c.stayMinutes, c.wanderM, 20).driveTo(budapest);
        LegRules rules;
        rules.stopMinutes = c.stopMinutes;
        rules.stopRadiusM = c.radiusM;
        // The wandering goes out and back: it is the distance from where the stay began that counts.
        EXPECT_EQ(legsOf(d, rules).legs().size(), c.legs) << c.stayMinutes << " min, " << c.wanderM << " m";
    }
}

TEST(Legs, ShortLegsRepeatsAndBackwardPointsAreCountedNotDriven)
{
    const auto budapest = town(QStringLiteral("Budapest"));
    Drive d(budapest, QStringLiteral("2024-03-04 08:00"));
    d.stay(15).driveTo(offset(budapest, 600, 0), 20).stay(15);
    QList<TrackPoint> points = d.points();
    points.insert(5, points[4]);                                   // the same moment twice
    points.insert(9, TrackPoint{points[8].lat, points[8].lon, points[8].utcMs - 60000});  // a minute back
    LegBuilder b;
    for (const TrackPoint &p : points)
        b.add(p);
    b.finish();
    ASSERT_EQ(b.legs().size(), 1);
    EXPECT_TRUE(b.legs()[0].tooShort);
    // The metres within the stops' radius are the stops' own.
    EXPECT_GT(b.legs()[0].km, 0.2);
    EXPECT_LT(b.legs()[0].km, 0.6);
    EXPECT_EQ(b.repeatedPoints(), 1);
    EXPECT_EQ(b.backwardPoints(), 1);
    EXPECT_EQ(b.shortLegs(), 1);
}

TEST(Legs, ASilentRecorderIsAStop)
{
    // The phone was off overnight and woke 300 m away: two legs, not one across the night.
    const auto budapest = town(QStringLiteral("Budapest"));
    const auto vac = town(QStringLiteral("Vác"));
    Drive evening(budapest, QStringLiteral("2024-03-04 17:00"));
    evening.driveTo(vac);
    Drive morning(offset(vac, 300, 0), evening.nowMs() + 12LL * 3600 * 1000);
    morning.driveTo(budapest);
    LegBuilder b;
    for (const Drive *d : {&evening, &morning})
        for (const TrackPoint &p : d->points())
            b.add(p);
    b.finish();
    EXPECT_EQ(b.legs().size(), 2);
}
