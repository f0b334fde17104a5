#pragma once
#include <QByteArray>
#include <QString>

namespace zirp {

// The distances users typed that differ from the road table, for the maker's next version:
// "honnan;hova;km", one line per such destination (home town id;destination town id;typed km),
// then "Összesen N sor.". Lines end in CR LF.
QString typedDistancesText();

QString distancesMailSubject(const QString &version);
// A mailto link with the subject and the text percent-encoded (UTF-8).
QByteArray distancesMailLink(const QString &address, const QString &subject, const QString &body);
// Links longer than this are cut by some mail programs; the text goes into a file instead.
constexpr int kMaxMailLinkLength = 2000;

// "ujutak.txt" in the given folder.
QString distancesFilePath(const QString &folder);
// Writes the text (Windows-1250) through a temporary file; false with a Hungarian reason.
[[nodiscard]] bool writeDistancesFile(const QString &path, const QString &text, QString *error = nullptr);
QString distancesSavedMessage(const QString &path, const QString &address);

} // namespace zirp
