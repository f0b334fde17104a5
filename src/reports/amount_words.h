#pragma once
#include <QString>

namespace zirp {

// Hungarian words for a printed total ("azaz ... Forint"). The fraction is dropped, never
// rounded; groups of three digits up to "milliárd"; digits beyond the twelfth are ignored.
// The ones word is used unchanged for hundreds and thousands ("kettőszáz", "egyezer"), and a
// hyphen stands only between thousands above 1999 and a non-zero units part.
QString amountInWords(double x);

} // namespace zirp
