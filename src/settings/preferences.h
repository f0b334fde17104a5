#pragma once
#include "base/inputcheck.h"
#include "base/settings.h"

#include <QString>

namespace zirp {

// What the "Testreszabás" tab holds, as typed.
struct PreferencesInput {
    QString kmforint;
    QString money;
    QString shortmoney;
    bool printpartner = true, printliter = true, printkm = true, printforint = true, printcommentutazas = true,
         printcommentpartner = true, csokk_fejlec = false, idezet = false;
};

struct [[nodiscard]] PreferencesCheck {
    InputCheck check;   // the field to fix ("Edit1", "Edit2", "Edit3") and why, when refused
    Settings settings;  // what to store, when all is well
    bool ok() const { return check.ok(); }
};

// Checks the typed values (rate: a whole number of at most four digits; currency names: at most
// eight characters the settings file can hold) and gives the settings to store.
PreferencesCheck checkPreferences(const PreferencesInput &input);

} // namespace zirp
