#pragma once
#include "exchange/packageformat.h"

#include <QByteArray>
#include <QDateTime>

namespace zirp::exchange {

// The package of a car. False (and no bytes) when the car is missing or a stored value cannot
// be carried; the message names the table and row.
bool packageBytes(const QString &plate, const QDateTime &made, QByteArray *out, QString *error);
// Writes the package through a temporary file renamed into place.
[[nodiscard]] bool writePackage(const QString &plate, const QString &path, QString *error,
                  const QDateTime &made = QDateTime::currentDateTime());

} // namespace zirp::exchange
