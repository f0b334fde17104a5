#pragma once
#include <QString>

namespace zirp {

// The rules every stored text follows, whichever window or file it came from.

// A lone half of a surrogate pair (it cannot be written as UTF-8) becomes U+FFFD, so it can
// never take a neighbouring letter with it.
QString wholeCharacters(const QString &text);

// At most `width` UTF-16 units (the measure of the fields), never ending on the first half of
// a pair: an emoji is kept whole or left out whole.
QString cutWhole(const QString &text, int width);

// The one rule for line breaks in one-line fields: the text up to the first line break of any
// kind (CR, LF, CR LF, NEL, U+2028, U+2029).
QString firstLineOf(const QString &text);

// What a one-line field stores when it may be shortened (comments): the first line, whole
// characters, at most `width` units; never null, so an empty text stays an empty text.
QString storedLine(const QString &text, int width);

// What a one-line field stores when it must not be shortened (plates, names): the first line
// with whole characters; checkWidth (inputcheck.h) then tells whether it fits.
QString oneLineText(const QString &text);

} // namespace zirp
