#pragma once
#include <QString>
class QWidget;

namespace zirp {

// What an entry field lets through of the characters typed or pasted into it. Editing keys
// (Ctrl+A/C/V/X/Z, arrows, Home, End, Delete, Tab, Backspace, Enter) always pass.
enum class KeyFilter {
    Numeric,       // digits
    Decimal,       // digits; a point or a comma becomes the regional decimal separator
    DecimalComma,  // the same as Decimal (kept for the fuel price, whose rule asks for whole forints)
    Plate,         // no blank, no apostrophe, letters upper-cased
    UpperCase,     // every character upper-cased
};

// What the filter makes of a text: each character kept, changed or dropped.
QString filteredText(KeyFilter kind, const QString &text);

// Installs the filter on a line edit or an editable combo box; the filter lives as long as the field.
void installKeyFilter(QWidget *field, KeyFilter kind);

} // namespace zirp
