#include "registers/listings.h"

#include "data/database.h"
#include "registers/cars.h"
#include "registers/fuelprices.h"

#include <QSqlQuery>

namespace zirp::listings {

report::DataTable fuelPrices()
{
    QSqlQuery q = run(fuelprices::listSql());
    return report::tableFromQuery(q, {QStringLiteral("kdatum"), QStringLiteral("vdatum")});
}

report::DataTable cars()
{
    QSqlQuery q = run(cars::listingSql());
    return report::tableFromQuery(q, {QStringLiteral("forgalmierv"), QStringLiteral("zoldkerv")});
}

} // namespace zirp::listings
