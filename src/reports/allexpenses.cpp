#include "reports/allexpenses.h"

#include "data/database.h"

#include <QSqlError>
#include <QSqlQuery>
#include <array>

namespace zirp::reports {

QString expensesTitle(const QString &plate, const Period &period)
{
    return QStringLiteral("A(z) ") + plate + QStringLiteral(" rendszámú gépjármű ") + period.text
           + (period.kind == PeriodKind::Month ? QStringLiteral(" havi kiadásai") : QStringLiteral(" évi kiadásai"));
}

namespace {

// Month sums of one table over a date range: month (1..12) -> sums of the columns.
struct MonthSums {
    std::array<std::array<double, 2>, 13> values{};  // [month][column]; 0 unused
};

bool sumByMonth(const char *table, const char *plateColumn, const QStringList &columns, const QString &plate,
                const DateRange &range, MonthSums &out, QString *error)
{
    QStringList sums;
    for (const QString &c : columns)
        sums << QStringLiteral("COALESCE(SUM(%1), 0)").arg(c);
    QString reason;
    QSqlQuery q = run(QStringLiteral("SELECT CAST(substr(datum, 6, 2) AS INTEGER), %1 FROM %2 WHERE %3 = ? AND %4 "
                                     "GROUP BY 1")
                          .arg(sums.join(QStringLiteral(", ")), QLatin1String(table), QLatin1String(plateColumn),
                               periodConditionSql()),
                      QVariantList{plate} + range.binds(), &reason);
    if (!q.isActive()) {
        if (error)
            *error = reason;
        return false;
    }
    while (q.next()) {
        const int m = q.value(0).toInt();
        if (m < 1 || m > 12)
            continue;
        for (int c = 0; c < columns.size() && c < 2; ++c)
            out.values[m][c] = q.value(c + 1).toDouble();
    }
    if (q.lastError().isValid()) {
        if (error)
            *error = q.lastError().text();
        return false;
    }
    return true;
}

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
