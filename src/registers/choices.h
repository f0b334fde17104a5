#pragma once
#include "base/choicelist.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

namespace zirp {

// A town as town lists show it: "Győr (HUN - Győr-Moson-Sopron - megyeszékhely)".
QString townDisplayText(const QString &name, const QString &countryCode, const QString &county,
                        const QString &kind);

// The towns of one country, sorted by name, keyed by their id.
ChoiceList townChoices(const QString &countryCode);

// The fuels that have at least one price row, as distinct name and type number pairs sorted by
// name: a car can only run on a fuel whose trips can be priced.
ChoiceList pricedFuelChoices();

} // namespace zirp
