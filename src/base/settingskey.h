#pragma once
#include <QString>
#include <optional>

namespace zirp {

// One key of the settings file's [CONFIG] section that `Settings` does not hold (an address a
// single feature reads), as written; nothing when the file or the key is missing. The key is
// compared without letter case, and the file read in its own encoding, as `Settings::read`.
std::optional<QString> readSettingsKey(const QString &iniPath, const QString &key);

} // namespace zirp
