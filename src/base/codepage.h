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
bool fitsWindows1250(char32_t codePoint);

// The exact forms, for files other programs read: they tell which characters the code page
// cannot hold, so no writer loses one unseen.
// The byte of a character in Windows-1250, or -1 when the code page has none.
int windows1250Byte(char32_t codePoint);
// Appends `text` in Windows-1250; false (and nothing appended) when a character does not fit.
bool appendWindows1250(QByteArray &out, const QString &text);
// Appends `text`, writing every character the code page cannot hold as `&#N;` (HTML).
void appendWindows1250OrReference(QByteArray &out, const QString &text);
// Decodes Windows-1250 bytes; bytes the code page leaves undefined give false.
bool decodeWindows1250(const QByteArray &bytes, QString *out);
// Whether `bytes` are well-formed UTF-8.
bool isValidUtf8(const QByteArray &bytes);

} // namespace zirp::codepage
