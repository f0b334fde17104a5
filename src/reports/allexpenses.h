#pragma once
#include "data/datatable.h"
#include "reports/selection.h"

namespace zirp::reports {

// "A(z) ABC123 rendszámú gépjármű 2006.11 havi kiadásai", "... 2006. 1. negyedévi kiadásai" /
// "... 2006 évi kiadásai".
QString expensesTitle(const QString &plate, const Period &period);

// A month of every expense: one row with the columns utazas (trip cost), km, tankolas
// (refuelling amount), liter, matrica (vignette amount), szerviz (service amount) and
// osszesen (the grand total). Every figure is a whole number, halves to the even neighbour.
report::DataTable monthExpenses(const QString &plate, int year, int month, QString *error = nullptr);
// The same row for the months of a range within one year (a quarter).
report::DataTable periodExpenses(const QString &plate, const DateRange &range, QString *error = nullptr);

// A year of every expense: thirteen rows, January to December and then the year, with the
// columns honap, utazas, tankolas, matrica, szerviz, osszesen. Whole numbers as above; the
// year's total is the sum of the months' totals.
report::DataTable yearExpenses(const QString &plate, int year, QString *error = nullptr);

} // namespace zirp::reports
