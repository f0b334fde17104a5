/*
 * Prepares text for one-line stored fields. Lone surrogate halves become U+FFFD, the text is cut
 * at its first line break, and it is optionally shortened to a width without splitting a surrogate
 * pair. storedLine chains all three in that order.
 */
#include "base/textrules.h"

namespace zirp {

QString wholeCharacters(const QString &text)
{
    QString out = text;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const QChar c = out.at(i);
        if (c.isHighSurrogate() && i + 1 < out.size() && out.at(i + 1).isLowSurrogate()) {
            ++i;
            continue;
        }
        if (c.isSurrogate())
            out[i] = QChar::ReplacementCharacter;
    }
    return out;
}

QString cutWhole(const QString &text, int width)
{
    if (width < 0 || text.size() <= width)
        return text;
    // With width 3 on "ab" plus an emoji, unit 2 is the pair's high half and unit 3 its low half,
    // so end drops to 2 and only "ab" is kept.
    qsizetype end = width;
    if (end > 0 && text.at(end - 1).isHighSurrogate() && text.at(end).isLowSurrogate())
        --end;
    return text.left(end);
}

QString firstLineOf(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c == u'\r' || c == u'\n' || c == 0x85 || c == 0x2028 || c == 0x2029)
            return text.left(i);
    }
    return text;
}

QString storedLine(const QString &text, int width)
{
    const QString line = cutWhole(firstLineOf(wholeCharacters(text)), width);
    return line.isNull() ? QStringLiteral("") : line;
}

QString oneLineText(const QString &text)
{
    return firstLineOf(wholeCharacters(text));
}

} // namespace zirp
