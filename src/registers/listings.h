#pragma once
#include "data/datatable.h"

namespace zirp::listings {

// Rows of the fuel price listing: every price row in the order the database returns them
// (not the grid's order), dates as dates.
// A failed statement gives nothing, with the database's reason in `error`.
std::optional<report::DataTable> fuelPrices(QString *error);

// Rows of the car listing: every car with its fuel name (tip) and its owner's town (megnevezes,
// megye, orszagkod), sorted by plate; a car without a priced fuel or a known town is left out.
std::optional<report::DataTable> cars(QString *error);

} // namespace zirp::listings
