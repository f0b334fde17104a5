#include "registers/listings.h"

#include "data/database.h"
#include "data/tablequery.h"
#include "registers/cars.h"
#include "registers/fuelprices.h"

#include <QSqlQuery>

namespace zirp::listings {

DataTable fuelPrices()
{
    QSqlQuery q = run(fuelprices::listSql());
    return tableFromQuery(q, {QStringLiteral("kdatum"), QStringLiteral("vdatum")});
}

DataTable cars()
{
    QSqlQuery q = run(cars::listingSql());
    return tableFromQuery(q, {QStringLiteral("forgalmierv"), QStringLiteral("zoldkerv")});
}

} // namespace zirp::listings
