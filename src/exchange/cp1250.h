#pragma once
#include <QByteArray>
#include <QString>

namespace zirp::exchange {

// Exact Windows-1250 encoding for the exchange files. Unlike the lenient converter of the
// base, it tells which characters the code page cannot hold, so no writer loses one unseen.
bool fitsWindows1250(char32_t codePoint);
// The byte of a character in Windows-1250, or -1 when the code page has none.
int windows1250Byte(char32_t codePoint);
// Appends `text` in Windows-1250; false (and nothing appended) when a character does not fit.
bool appendWindows1250(QByteArray &out, const QString &text);
// Appends `text`, writing every character the code page cannot hold as `&#N;` (HTML).
void appendWindows1250OrReference(QByteArray &out, const QString &text);
// Decodes Windows-1250 bytes; bytes the code page leaves undefined give false.
bool decodeWindows1250(const QByteArray &bytes, QString *out);

} // namespace zirp::exchange
