#include "reports/allexpenses.h"

#include "data/database.h"
#include "reports/monthsums.h"


namespace zirp::reports {

QString expensesTitle(const QString &plate, const Period &period)
{
    return QStringLiteral("A(z) ") + plate + QStringLiteral(" rendszámú gépjármű ") + period.text
           + (period.kind == PeriodKind::Month ? QStringLiteral(" havi kiadásai") : QStringLiteral(" évi kiadásai"));
}

namespace {

struct Expenses {
    MonthSums trips, refuellings, services, vignettes;
};

bool readExpenses(const QString &plate, const DateRange &range, Expenses &e, QString *error)
{
    return sumByMonth("utazas", "rendszam", {QStringLiteral("forint"), QStringLiteral("km")}, plate, range, e.trips, error)
           && sumByMonth("tankolas", "rsz", {QStringLiteral("fizetendo"), QStringLiteral("liter")}, plate, range,
                         e.refuellings, error)
           && sumByMonth("szerviz", "rsz", {QStringLiteral("fizetendo")}, plate, range, e.services, error)
           && sumByMonth("matrica", "rsz", {QStringLiteral("osszeg")}, plate, range, e.vignettes, error);
}

} // namespace

report::DataTable monthExpenses(const QString &plate, int year, int month, QString *error)
{
    report::DataTable t;
    t.columns = {QStringLiteral("utazas"),  QStringLiteral("km"),      QStringLiteral("tankolas"), QStringLiteral("liter"),
                 QStringLiteral("matrica"), QStringLiteral("szerviz"), QStringLiteral("osszesen")};
    Expenses e;
    if (!readExpenses(plate, monthRange(year, month), e, error))
        return t;
    const qint64 trip = roundHalfEven(e.trips.values[month][0]);
    const qint64 km = roundHalfEven(e.trips.values[month][1]);
    const qint64 refuel = roundHalfEven(e.refuellings.values[month][0]);
    const qint64 liter = roundHalfEven(e.refuellings.values[month][1]);
    const qint64 vignette = roundHalfEven(e.vignettes.values[month][0]);
    const qint64 service = roundHalfEven(e.services.values[month][0]);
    t.addRow({trip, km, refuel, liter, vignette, service, trip + refuel + service + vignette});
    if (error)
        error->clear();
    return t;
}

report::DataTable yearExpenses(const QString &plate, int year, QString *error)
{
    report::DataTable t;
    t.columns = {QStringLiteral("honap"),   QStringLiteral("utazas"),  QStringLiteral("tankolas"),
                 QStringLiteral("matrica"), QStringLiteral("szerviz"), QStringLiteral("osszesen")};
    Expenses e;
    if (!readExpenses(plate, yearRange(year), e, error))
        return t;
    qint64 grand = 0, trips = 0, refuels = 0, vignettes = 0, services = 0;
    for (int m = 1; m <= 12; ++m) {
        const qint64 trip = roundHalfEven(e.trips.values[m][0]);
        const qint64 refuel = roundHalfEven(e.refuellings.values[m][0]);
        const qint64 vignette = roundHalfEven(e.vignettes.values[m][0]);
        const qint64 service = roundHalfEven(e.services.values[m][0]);
        const qint64 total = trip + refuel + vignette + service;
        t.addRow({monthName(m), trip, refuel, vignette, service, total});
        trips += trip;
        refuels += refuel;
        vignettes += vignette;
        services += service;
        grand += total;
    }
    t.addRow({QStringLiteral("Összesen:"), trips, refuels, vignettes, services, grand});
    if (error)
        error->clear();
    return t;
}

} // namespace zirp::reports
