#pragma once
#include <QDate>
#include <QList>
#include <QString>
#include <functional>

namespace zirp {

// The Hungarian name of a month (1..12), lower case: "január".
QString hungarianMonthName(int month);
// "2026. január"
QString monthText(const QDate &day);
// Months written as the price messages name them: each year once, its months after it,
// "2025. december, 2026. január, február".
QString monthsText(QList<QDate> months);

// The name the price table keeps for a fuel type (the type table's name when no price is stored).
QString storedFuelName(int fuelType);

// The first days of the months in which some day from `first` to `last` that `counts` lets through
// has no price of the fuel type; the stored periods are read once, not day by day.
QList<QDate> monthsWithoutPrice(int fuelType, const QDate &first, const QDate &last,
                                const std::function<bool(const QDate &)> &counts = {});

// "2026. január, február: nincs 95-ös ólommentes ár"
QString missingPriceText(int fuelType, const QList<QDate> &months);

} // namespace zirp
