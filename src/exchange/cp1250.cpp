/*
 * Encodes and decodes Windows-1250 exactly. A Table built on first use holds both directions,
 * filled once from the base converter, and every function goes through byteOf or the
 * byte-to-character array. Encoding refuses any character without a byte, or writes it as a
 * reference with appendWindows1250OrReference; decoding refuses any byte the code page leaves
 * undefined.
 */
#include "exchange/cp1250.h"

#include "base/codepage.h"

#include <QHash>
#include <array>

namespace zirp::exchange {

namespace {
// Both directions of the code page, built once from iconv's own table.
struct Table {
    // One character per byte; 0xFFFF marks a byte the code page leaves undefined, which
    // decodeWindows1250 refuses.
    std::array<char16_t, 256> toUnicode{};
    QHash<char16_t, unsigned char> fromUnicode;
    Table()
    {
        for (int b = 0; b < 256; ++b) {
            // Bytes below 0x80 are ASCII and are taken as they are; only the upper half asks the
            // base converter.
            const QString s = b < 0x80 ? QString(QChar(b)) : codepage::fromWindows1250(QByteArray(1, char(b)));
            // iconv leaves a few bytes undefined; they read back as '?' and are never produced.
            const bool defined = b < 0x80 || (s.size() == 1 && s[0] != u'?');
            toUnicode[size_t(b)] = defined ? s[0].unicode() : char16_t(0xFFFF);
            if (defined)
                fromUnicode.insert(s[0].unicode(), static_cast<unsigned char>(b));
        }
    }
};

const Table &table()
{
    // Built on first use; a function-local static is initialised once, even across threads.
    static const Table t;
    return t;
}

// The byte of a character, or -1 when it has none.
inline int byteOf(char32_t c)
{
    if (c < 0x80)
        return int(c);
    // Characters beyond the Basic Multilingual Plane never have a byte, so the 16-bit map is never
    // asked for them.
    if (c > 0xFFFF)
        return -1;
    const auto &map = table().fromUnicode;
    auto it = map.constFind(char16_t(c));
    return it == map.constEnd() ? -1 : int(*it);
}
} // namespace

int windows1250Byte(char32_t codePoint)
{
    return byteOf(codePoint);
}

bool fitsWindows1250(char32_t codePoint)
{
    return byteOf(codePoint) >= 0;
}

bool appendWindows1250(QByteArray &out, const QString &text)
{
    const qsizetype start = out.size();
    for (QChar c : text) {
        // A surrogate half is refused rather than looked up, so any character outside the BMP
        // fails the whole text.
        const int b = c.isSurrogate() ? -1 : byteOf(c.unicode());
        if (b < 0) {
            // Drops only the bytes of this call, so `out` keeps what it held before.
            out.truncate(start);
            return false;
        }
        out.append(char(b));
    }
    return true;
}

void appendWindows1250OrReference(QByteArray &out, const QString &text)
{
    // Whole code points are used, so a character outside the BMP becomes one reference with its
    // full number, not two halves.
    const QList<uint> points = text.toUcs4();
    for (uint p : points) {
        const int b = byteOf(p);
        if (b >= 0)
            out.append(char(b));
        else
            out.append("&#" + QByteArray::number(p) + ';');
    }
}

bool decodeWindows1250(const QByteArray &bytes, QString *out)
{
    const Table &t = table();
    QString s;
    s.reserve(bytes.size());
    for (char ch : bytes) {
        const char16_t u = t.toUnicode[static_cast<unsigned char>(ch)];
        if (u == 0xFFFF)
            return false;
        s.append(QChar(u));
    }
    *out = s;
    return true;
}

} // namespace zirp::exchange
