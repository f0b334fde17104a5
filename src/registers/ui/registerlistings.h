#pragma once
#include "base/engine/report.h"

namespace zirp {

// The fuel price listing: A4 portrait, one framed line per price row. The price column is
// headed by the window's price label.
class FuelPriceListPrintout : public report::Report {
public:
    explicit FuelPriceListPrintout(const QString &priceHeading);
    QString loadError;  // the database's reason when the rows could not be read
};

// The car listing: A4 landscape, 15 mm margins, two lines per car (the car, then its documents
// and the country and county of the owner's town).
class CarListPrintout : public report::Report {
public:
    CarListPrintout();
    QString loadError;  // the database's reason when the rows could not be read
};

} // namespace zirp
