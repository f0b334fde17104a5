#pragma once
#include <QString>

namespace zirp {

// One value of a ";"-separated line. A value holding ";", a quotation mark, CR or LF would break
// the line apart, so it goes into quotation marks with its own quotation marks doubled; every
// other value is written as it is.
QString csvField(const QString &value);

// A text a spreadsheet would take for a formula (it begins with "=", "+", "-", "@", a tab or a
// carriage return) gets a leading apostrophe, so that opening a CSV or HTML export runs nothing.
// For text values only: numbers and dates are written as they are.
QString spreadsheetSafeText(const QString &text);

// A workbook reads "_xHHHH_" in a text as an escaped character; such a run is itself escaped
// ("_x005F_" before it) so that the text reads back as it was written.
QString xlsxLiteralText(const QString &text);

} // namespace zirp
