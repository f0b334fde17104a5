#pragma once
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

enum class PreferenceField { None, Kmforint, Money, Shortmoney };

struct PreferencesCheck {
    bool ok = false;
    Settings settings;
    PreferenceField field = PreferenceField::None;  // the field to fix when not ok
    QString message;
};

// Checks the typed values (rate: a whole number of at most four digits; currency names: at most
// eight characters the settings file can hold) and gives the settings to store.
PreferencesCheck checkPreferences(const PreferencesInput &input);

} // namespace zirp
