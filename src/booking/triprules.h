#pragma once
#include <QDate>
#include <QtGlobal>

namespace zirp {

// Fuel price of a fuel type on a day: the `ar` of the first price row of that type whose
// period covers the day; -1 when there is none.
int LookupFuelPrice(int fuelType, const QDate &day);

// Litres of a trip: km × norm / 100, taking the norm as the decimal it was typed as,
// rounded to two places with a half going up (37 km at 7.5 gives 2.78).
double tripLiters(int km, double norm);

// Cost of a trip: km × norm × price / 100 + km × kmforint in double precision, rounded to
// the nearest whole unit with an exact half going to the even neighbour.
qint64 tripCost(int km, double norm, int price, int kmforint);

} // namespace zirp
