#pragma once
#include "exchange/packageformat.h"

#include <QByteArray>

namespace zirp {
class LongJob;
}
class QIODevice;

namespace zirp::exchange {

// Replaces the car's stored rows by the package's, all or nothing: the file is read and checked
// once (the towns and fuel types it names must exist here), then read again and imported in one
// transaction. Trips are tied to the imported destinations by name, town and address, and their
// round trips get new numbers above the largest stored one (the package's numbers shifted as
// one). Each row is reported to `job` as the line reached of the last line, with the text
// "Feldolgozott sorok száma: i/n"; a cancelled job stops the import and nothing changes. `in`
// must be able to seek back to its start.
[[nodiscard]] bool importPackageFrom(QIODevice *in, PackageError *error, LongJob *job = nullptr);
[[nodiscard]] bool importPackageFile(const QString &path, PackageError *error, LongJob *job = nullptr);
[[nodiscard]] bool importPackageBytes(const QByteArray &file, PackageError *error, LongJob *job = nullptr);

} // namespace zirp::exchange
