#include "base/codepage.h"

#include <QStringDecoder>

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
    // A round trip keeps exactly the characters the code page holds.
    return fromWindows1250(toWindows1250(text)) == text;
}

bool isValidUtf8(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    return !decoder.hasError();
}

} // namespace zirp::codepage
