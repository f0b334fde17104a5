/*
 * Converts text between Unicode and the Windows-1250 code page. Whole-buffer conversions go
 * through iconv and put '?' in place of each character that cannot be converted. The per-character
 * functions use instead a table built once by running each of the 256 bytes through that same
 * conversion, so bytes iconv leaves undefined are treated as having no character. Appends built on
 * the table either fail as a whole or, in the reference variant, write unmappable characters as
 * numeric character references.
 */
#include "base/codepage.h"

#include <QHash>
#include <QStringDecoder>

#include <array>

#include <cerrno>
#include <iconv.h>

namespace zirp::codepage {

namespace {
QByteArray convert(const char *to, const char *from, const QByteArray &in, char replacement)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == iconv_t(-1))
        return {};
    QByteArray out;
    // Four bytes per input byte plus slack leaves room for a Windows-1250 byte growing to several
    // UTF-8 bytes; on any other error, such as a full buffer, the loop stops and returns what was
    // converted so far.
    out.resize(in.size() * 4 + 16);
    char *src = const_cast<char *>(in.constData());
    size_t srcLeft = size_t(in.size());
    char *dst = out.data();
    size_t dstLeft = size_t(out.size());
    while (srcLeft > 0) {
        if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) != size_t(-1))
            break;
        if (errno == EILSEQ || errno == EINVAL) {
            // Skip one unconvertible character (a whole UTF-8 sequence when reading UTF-8).
            size_t skip = 1;
            if (qstrcmp(from, "UTF-8") == 0) {
                unsigned char c = static_cast<unsigned char>(*src);
                // The lead byte gives the sequence length, so 0xE2 skips three bytes and one '?'
                // replaces the whole character; the clamp keeps a truncated sequence at the end
                // from stepping past the input.
                skip = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
                skip = std::min(skip, srcLeft);
            }
            src += skip;
            srcLeft -= skip;
            if (dstLeft > 0) {
                *dst++ = replacement;
                --dstLeft;
            }
        } else {
            break;
        }
    }
    iconv_close(cd);
    out.resize(int(dst - out.data()));
    return out;
}
} // namespace

QByteArray toWindows1250(const QString &text)
{
    return convert("WINDOWS-1250", "UTF-8", text.toUtf8(), '?');
}

QString fromWindows1250(const QByteArray &bytes)
{
    return QString::fromUtf8(convert("UTF-8", "WINDOWS-1250", bytes, '?'));
}

bool fitsWindows1250(const QString &text)
{
    QByteArray scratch;
    return appendWindows1250(scratch, text);
}

bool isValidUtf8(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    return !decoder.hasError();
}

namespace {
// Both directions of the code page, built once from iconv's own table.
struct Table {
    std::array<char16_t, 256> toUnicode{};
    QHash<char16_t, unsigned char> fromUnicode;
    Table()
    {
        for (int b = 0; b < 256; ++b) {
            // Bytes below 0x80 map to themselves without asking iconv.
            const QString s = b < 0x80 ? QString(QChar(b)) : fromWindows1250(QByteArray(1, char(b)));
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
    static const Table t;
    return t;
}

// The byte of a character, or -1 when it has none.
inline int byteOf(char32_t c)
{
    if (c < 0x80)
        return int(c);
    // Nothing above 0xFFFF can match, since the table holds only 16-bit characters.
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

// All or nothing: at the first character without a byte, including any surrogate half, out is cut
// back to its size on entry.
bool appendWindows1250(QByteArray &out, const QString &text)
{
    const qsizetype start = out.size();
    for (QChar c : text) {
        const int b = c.isSurrogate() ? -1 : byteOf(c.unicode());
        if (b < 0) {
            out.truncate(start);
            return false;
        }
        out.append(char(b));
    }
    return true;
}

void appendWindows1250OrReference(QByteArray &out, const QString &text)
{
    // Works on code points, so a surrogate pair becomes one reference: U+1F600 is written as
    // &#128512;.
    const QList<uint> points = text.toUcs4();
    for (uint p : points) {
        const int b = byteOf(p);
        if (b >= 0)
            out.append(char(b));
        else
            out.append("&#" + QByteArray::number(p) + ';');
    }
}

// Stops at the first undefined byte and leaves *out untouched; otherwise each byte becomes exactly
// one character.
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

} // namespace zirp::codepage
