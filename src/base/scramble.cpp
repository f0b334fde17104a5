#include "base/scramble.h"

namespace zirp {

namespace {
// Rotating left by 7 (right by 1): CR comes only from 0x1A and LF only from 0x14,
// control characters that no line of text holds. Smaller rotations would map letters
// such as 'A' or 'C' onto a line break.
constexpr int kRotateLeft = 7;

inline unsigned char rotl(unsigned char b, int n)
{
    return static_cast<unsigned char>((b << n) | (b >> (8 - n)));
}
} // namespace

QByteArray scrambleText(const QByteArray &text)
{
    QByteArray out(text);
    for (char &c : out)
        c = static_cast<char>(rotl(static_cast<unsigned char>(c), kRotateLeft));
    return out;
}

QByteArray unscrambleText(const QByteArray &text)
{
    QByteArray out(text);
    for (char &c : out)
        c = static_cast<char>(rotl(static_cast<unsigned char>(c), 8 - kRotateLeft));
    return out;
}

} // namespace zirp
