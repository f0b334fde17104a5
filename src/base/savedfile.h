#pragma once
#include <QByteArray>
#include <QString>
#include <functional>

class QFileDevice;
class QIODevice;

namespace zirp {

// Every file the program writes goes through here: into a temporary file beside the target,
// the writer's result and the written size checked, then renamed into place. On failure nothing
// is left under the target's name (an older file there stays as it was) and `error` holds a
// Hungarian sentence naming the file and the reason, a full disk named as such.
using DeviceWriter = std::function<bool(QIODevice &device, QString *reason)>;
[[nodiscard]] bool saveFileWith(const QString &path, const DeviceWriter &write, QString *error);
[[nodiscard]] bool saveFileBytes(const QString &path, const QByteArray &bytes, QString *error);

// The reason a file operation failed, as the end of a Hungarian sentence ("megtelt a lemez …").
QString fileFailureReason(const QFileDevice &file);
QString fileFailureReason(int errnoValue);
bool isDiskFullText(const QString &systemText);
// Whether the disk holding `path` (a file or a folder) has no room left worth naming.
bool isDiskFull(const QString &path);
// "A(z) FILE fájl nem írható: REASON"
QString fileNotWrittenMessage(const QString &path, const QString &reason);

} // namespace zirp
