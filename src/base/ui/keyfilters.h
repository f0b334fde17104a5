#pragma once
class QWidget;

namespace zirp {

// What an entry field lets through of the characters typed into it. Keys that type nothing
// (arrows, Delete, Tab) and Backspace and Enter always pass.
enum class KeyFilter {
    Numeric,       // digits
    Decimal,       // digits and the point
    DecimalComma,  // digits, the point and the comma (the fuel price)
    Plate,         // no blank, no apostrophe, letters upper-cased
    UpperCase,     // every character upper-cased
};

// Installs the filter on a line edit or an editable combo box; the filter lives as long as the field.
void installKeyFilter(QWidget *field, KeyFilter kind);

} // namespace zirp
