#pragma once
#include <QList>
#include <QPair>
#include <QString>
#include <optional>

namespace zirp {

// Keys of the settings file's [CONFIG] section that an area keeps beside the ones `Settings`
// owns (Settings::write keeps them). Keys are compared without letter case.

// The key's value as written; nothing when the file or the key is missing (an empty value is
// still a value: an address set to nothing turns a source off).
std::optional<QString> readSettingsKey(const QString &iniPath, const QString &key);
// The same, empty when missing.
QString readConfigValue(const QString &iniPath, const QString &key);
// Sets the keys (each replaced where it stands, or added at the section's end), keeping every
// other line of the file and its encoding; written through a temporary file.
// What failed is named in `error` (a full disk as such).
[[nodiscard]] bool writeConfigValues(const QString &iniPath, const QList<QPair<QString, QString>> &values,
                                     QString *error = nullptr);

} // namespace zirp
