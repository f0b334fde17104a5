#pragma once
#include <QByteArray>

namespace zirp {

// Per-byte bit rotation used by the exchange packages. The rotation is chosen so that no
// byte a line of text can hold (anything but CR and LF) turns into CR or LF, so a scrambled
// line stays one line.
QByteArray scrambleText(const QByteArray &text);
QByteArray unscrambleText(const QByteArray &text);

} // namespace zirp
