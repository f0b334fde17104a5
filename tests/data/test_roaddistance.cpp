#include "data/refbuilder.h"

#include <gtest/gtest.h>

using zirp::roadDistanceKm;

namespace {

struct RoadCase {
    const char *what;
    double lat1, lon1, lat2, lon2;
    int km;
};

// Expected values: great circle by the spherical law of cosines (a different formula
// from the builder's) on the mean earth radius, times the road factor 1.25, rounded.
const RoadCase kCases[] = {
    {"Budapest - Győr", 47.49801, 19.03991, 47.68333, 17.63512, 134},
    {"Budapest - Wien", 47.49801, 19.03991, 48.20849, 16.37208, 268},
    {"Budapest - Lisboa, across the prime meridian", 47.49801, 19.03991, 38.71667, -9.13333, 3087},
    {"same place still costs a kilometre", 46.253, 20.14824, 46.253, 20.14824, 1},
    {"eleven metres round up to the minimum", 46.253, 20.14824, 46.2531, 20.14824, 1},
    {"one kilometre north: 1.25 rounds down", 47.49801, 19.03991, 47.50700, 19.03991, 1},
    {"one and a half kilometres north: 1.88 rounds up", 47.49801, 19.03991, 47.51151, 19.03991, 2},
};

} // namespace

TEST(RoadDistance, GreatCircleTimesRoadFactor)
{
    for (const RoadCase &c : kCases) {
        EXPECT_EQ(roadDistanceKm(c.lat1, c.lon1, c.lat2, c.lon2), c.km) << c.what;
        EXPECT_EQ(roadDistanceKm(c.lat2, c.lon2, c.lat1, c.lon1), c.km) << c.what << " (reversed)";
    }
}
