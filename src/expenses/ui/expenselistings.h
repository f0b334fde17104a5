#pragma once
#include "data/database.h"
#include "base/engine/report.h"

#include <QString>
#include <memory>
#include <optional>

namespace zirp {

// What a listing of a car's expenses covers and how it is headed. The register windows print
// every row; the report selection prints a year or a month, with its own title and, for a
// whole year, the two permit texts in the title band.
struct ExpenseListingOptions {
    std::optional<DateRange> period;  // none: every row of the car
    QString title;                    // empty: the register's own title
    bool permits = false;             // fill "Forgalmi eng.:" and "Környezetvédelmi eng.:"
};

// The car data title band shared by the three expense listings: the title, owner, car type,
// capacity, fuel, premises, norm and the two permit captions (with their texts when asked).
// `smallPremises`: the refuelling listing prints the premises in 8 pt and the capacity right
// aligned under its caption.
void addCarTitleBand(report::Report &r, const QString &plate, const QString &title, bool permits,
                     bool smallPremises);

class RefuellingListPrintout : public report::Report {
public:
    explicit RefuellingListPrintout(const QString &plate, const ExpenseListingOptions &options = {});
    QString loadError;  // the database's reason when the rows could not be read
};

class ServiceListPrintout : public report::Report {
public:
    explicit ServiceListPrintout(const QString &plate, const ExpenseListingOptions &options = {});
    QString loadError;
};

class VignetteListPrintout : public report::Report {
public:
    explicit VignetteListPrintout(const QString &plate, const ExpenseListingOptions &options = {});
    QString loadError;
};

enum class ExpenseListing { Refuellings, Services, Vignettes };

// One of the three listings of a car, ready to preview or render; `error` gets the database's
// reason when its rows could not be read (the listing is then empty).
std::unique_ptr<report::Report> makeExpenseListing(ExpenseListing kind, const QString &plate,
                                                   const ExpenseListingOptions &options = {},
                                                   QString *error = nullptr);

} // namespace zirp
