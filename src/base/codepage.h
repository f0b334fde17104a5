#pragma once
#include <QByteArray>
#include <QString>

namespace zirp::codepage {

// Windows-1250 (Central European) text, as Hungarian Windows tools read and write it.
// Characters that the code page cannot hold become '?'.
QByteArray toWindows1250(const QString &text);
QString fromWindows1250(const QByteArray &bytes);

// Whether every character of `text` has a place in Windows-1250.
bool fitsWindows1250(const QString &text);
// Whether `bytes` are well-formed UTF-8.
bool isValidUtf8(const QByteArray &bytes);

} // namespace zirp::codepage
