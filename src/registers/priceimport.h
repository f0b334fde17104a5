#pragma once
#include "registers/pricetable.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace zirp::fuelprices {

// How a price of a table meets what is stored for its month and fuel.
enum class PriceState {
    New,       // nothing stored for any day of the month: it is added
    Same,      // the whole month is stored with this price: skipped
    Conflict,  // stored with another price, or for part of the month only: kept or replaced
};

struct PlannedPrice {
    QDate month;  // first day
    QString fuel;
    int tipus = 0;
    int price = 0;
    PriceState state = PriceState::New;
    QList<int> storedPrices;  // the prices stored for days of the month, each once
    bool replace = false;     // a conflict: the table's price takes the place of the stored ones
};

struct PriceImportPlan {
    QList<PlannedPrice> items;  // by month, then in the order of the fuel names
    QStringList leftOut;        // the table's columns the program has no fuel for
    QStringList unknownFuels;   // fuels without a type number in this database (left out as well)
    QStringList notes;          // the table's lines left out as notes, and why
    QList<QDate> months;        // the month rows the table holds

    int count(PriceState state) const;
    QList<QDate> conflictMonths() const;
    void replaceAllConflicts(bool replace);
};

// What a table would change, read against the stored prices; nothing when the table was refused
// or the database cannot be read (`error` says which).
std::optional<PriceImportPlan> planPriceImport(const PriceTable &table, QString *error = nullptr);

struct PriceImportOutcome {
    int added = 0;     // months of a fuel that had no price
    int replaced = 0;  // conflicts replaced
    int kept = 0;      // conflicts kept
    int skipped = 0;   // already stored with the same price
};

// Stores the plan in one transaction: new prices added, conflicts replaced where chosen (a stored
// period reaching past the month keeps its days outside it), everything else left as it is. Trips
// already booked keep their cost. The plan is weighed again inside the transaction, so a price
// stored meanwhile is never overwritten unasked.
[[nodiscard]] bool applyPriceImport(const PriceImportPlan &plan, PriceImportOutcome *outcome, QString *error = nullptr);

// "2024. március" and the like for one line of a preview: "95-ös ólommentes: 601 Ft (tárolva: 600 Ft)".
QString stateText(const PlannedPrice &item, const QString &money);
// One sentence of what a plan holds: "32 új ár, 12 már tárolva (kihagyva), 0 ütközés; kimarad: CNG ...".
QString planSummary(const PriceImportPlan &plan);
// One sentence of what was stored.
QString outcomeText(const PriceImportOutcome &outcome);
// The refusal of an import with conflicts nobody chose for: names the months and fuels.
QString conflictRefusalText(const PriceImportPlan &plan, const QString &replaceHint);

} // namespace zirp::fuelprices
