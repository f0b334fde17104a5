/*
 * Reads a car's trip, refuelling, service and vignette costs summed by month and shapes them into
 * report tables: one row for a month or a quarter, or thirteen rows for a year. readExpenses fills
 * the four MonthSums through sumByMonth and stops at the first failure. On a failed read, both
 * table builders return a table with only its column names; when every read succeeds, they clear
 * the error string.
 */
#include "reports/allexpenses.h"

#include "data/database.h"
#include "reports/monthsums.h"


namespace zirp::reports {

QString expensesTitle(const QString &plate, const Period &period)
{
    // The period's text is followed by a suffix for its kind. The quarter suffix is joined without
    // a space, and the month and year suffixes with one.
    return QStringLiteral("A(z) ") + plate + QStringLiteral(" rendszámú gépjármű ") + period.text
           + (period.kind == PeriodKind::Month     ? QStringLiteral(" havi kiadásai")
              : period.kind == PeriodKind::Quarter ? QStringLiteral("i kiadásai")
                                                   : QStringLiteral(" évi kiadásai"));
}

namespace {

struct Expenses {
    MonthSums trips, refuellings, services, vignettes;
};

bool readExpenses(const QString &plate, const DateRange &range, Expenses &e, QString *error)
{
    // The && chain stops at the first failed read and leaves its reason in error; the table and
    // plate column names differ between the sources.
    return sumByMonth("utazas", "rendszam", {QStringLiteral("forint"), QStringLiteral("km")}, plate, range, e.trips, error)
           && sumByMonth("tankolas", "rsz", {QStringLiteral("fizetendo"), QStringLiteral("liter")}, plate, range,
                         e.refuellings, error)
           && sumByMonth("szerviz", "rsz", {QStringLiteral("fizetendo")}, plate, range, e.services, error)
           && sumByMonth("matrica", "rsz", {QStringLiteral("osszeg")}, plate, range, e.vignettes, error);
}

} // namespace

report::DataTable monthExpenses(const QString &plate, int year, int month, QString *error)
{
    return periodExpenses(plate, monthRange(year, month), error);
}

report::DataTable periodExpenses(const QString &plate, const DateRange &range, QString *error)
{
    report::DataTable t;
    t.columns = {QStringLiteral("utazas"),  QStringLiteral("km"),      QStringLiteral("tankolas"), QStringLiteral("liter"),
                 QStringLiteral("matrica"), QStringLiteral("szerviz"), QStringLiteral("osszesen")};
    Expenses e;
    // On failure the table has its columns but no rows.
    if (!readExpenses(plate, range, e, error))
        return t;
    // The months of one year (a month or a quarter), summed before they are rounded.
    const auto sum = [&](const MonthSums &sums, int column) {
        double total = 0;
        for (int m = range.first.month(); m <= range.last.month(); ++m)
            total += sums.values[m][column];
        // Rounded once after summing, half to even. Months of 0.5, 0.5 and 0.5 give 1.5, which
        // rounds to 2, where rounding each month first would give 0.
        return roundHalfEven(total);
    };
    const qint64 trip = sum(e.trips, 0);
    const qint64 km = sum(e.trips, 1);
    const qint64 refuel = sum(e.refuellings, 0);
    const qint64 liter = sum(e.refuellings, 1);
    const qint64 vignette = sum(e.vignettes, 0);
    const qint64 service = sum(e.services, 0);
    // The total adds the four rounded money figures; km and litres are left out of it.
    t.addRow({trip, km, refuel, liter, vignette, service, trip + refuel + service + vignette});
    // Cleared once every read has succeeded.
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
    // Each month is rounded on its own, and the total row adds those rounded values, so the
    // printed months always add up to the printed totals.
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
    // The thirteenth row holds the yearly totals, labelled in the first column.
    t.addRow({QStringLiteral("Összesen:"), trips, refuels, vignettes, services, grand});
    if (error)
        error->clear();
    return t;
}

} // namespace zirp::reports
