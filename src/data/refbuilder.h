#pragma once
#include <QString>
#include <functional>

namespace zirp {

// Figures of one build, for the log line and the README.
struct ReferenceBuildStats {
    qint64 towns = 0;
    qint64 townNames = 0;  // other names of towns
    qint64 distances = 0;
    qint64 fuelPrices = 0;
    qint64 surnames = 0;
    qint64 givenNames = 0;
    qint64 streets = 0;
    qint64 prefixes = 0;
};

// Great-circle distance in km on the mean earth radius.
double greatCircleKm(double lat1, double lon1, double lat2, double lon2);
// Great-circle distance times the road factor, whole km, at least 1.
int roadDistanceKm(double lat1, double lon1, double lat2, double lon2);

// Builds a complete database file (schema, reference tables, first fuel prices) from the
// CSV sources in `dataDir`. `outFile` must not exist yet. Distances are computed from the
// towns' coordinates: every domestic pair, and every pair within 300 km where one is foreign.
[[nodiscard]] bool buildReferenceDatabase(const QString &dataDir, const QString &outFile, QString *error = nullptr,
                            ReferenceBuildStats *stats = nullptr);

} // namespace zirp
