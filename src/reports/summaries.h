#pragma once
#include "data/datatable.h"

#include <QString>

namespace zirp::reports {

// The four yearly summaries: a car's year by month, on one page.
enum class SummaryKind { Trip, Refuelling, Service, Vignette };

// "A(z) ABC123 rendszámú gépjármű tankolásainak 2006 éves összesítője" and the like.
QString summaryTitle(SummaryKind kind, const QString &plate, int year);

// The figures as a table of 13 rows: January to December, then the year ("Összesen:").
// Columns: "honap" (the month's name) and the value columns:
//   Trip:       km, liter, forint  (km and forint whole, halves to the even neighbour; litres the
//               sum of the stored litres with their two decimals, equal to the trip log's total)
//   Refuelling: liter, fizetendo   (real sums)
//   Service:    fizetendo
//   Vignette:   osszeg
// A month without rows has zeros. On a failing statement the table has no rows and `error`
// holds the database's reason.
report::DataTable yearSummary(SummaryKind kind, const QString &plate, int year, QString *error = nullptr);

// The value columns of a kind, in printing order.
QStringList summaryValueColumns(SummaryKind kind);

} // namespace zirp::reports
