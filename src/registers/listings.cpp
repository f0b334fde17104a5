#include "registers/listings.h"

#include "data/database.h"
#include "registers/cars.h"
#include "registers/fuelprices.h"

#include <QSqlQuery>

namespace zirp::listings {

std::optional<report::DataTable> fuelPrices(QString *error)
{
    QSqlQuery q = run(fuelprices::listSql(), {}, error);
    if (!q.isActive())
        return std::nullopt;
    return report::tableFromQuery(q, {QStringLiteral("kdatum"), QStringLiteral("vdatum")});
}

std::optional<report::DataTable> cars(QString *error)
{
    QSqlQuery q = run(cars::listingSql(), {}, error);
    if (!q.isActive())
        return std::nullopt;
    return report::tableFromQuery(q, {QStringLiteral("forgalmierv"), QStringLiteral("zoldkerv")});
}

} // namespace zirp::listings
