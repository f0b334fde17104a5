/*
 * Produces the two printable listings by running the statements of the car and fuel price
 * registers through queryTable. The last argument names the columns to be read as dates.
 */
#include "registers/listings.h"

#include "data/datatable.h"
#include "registers/cars.h"
#include "registers/fuelprices.h"


namespace zirp::listings {

std::optional<report::DataTable> fuelPrices(QString *error)
{
    return queryTable(fuelprices::listSql(), {}, error, {QStringLiteral("kdatum"), QStringLiteral("vdatum")});
}

std::optional<report::DataTable> cars(QString *error)
{
    return queryTable(cars::listingSql(), {}, error, {QStringLiteral("forgalmierv"), QStringLiteral("zoldkerv")});
}

} // namespace zirp::listings
