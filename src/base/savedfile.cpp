#include "base/savedfile.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStorageInfo>

#include <cerrno>
#include <cstring>

namespace zirp {

namespace {
QString systemText(int errnoValue)
{
    return QString::fromLocal8Bit(std::strerror(errnoValue));
}
} // namespace

bool isDiskFullText(const QString &text)
{
    // Qt carries the system's text, not the number; SQLite says it in words of its own.
    return text.contains(systemText(ENOSPC)) || text.contains(systemText(EDQUOT))
        || text.contains(QLatin1String("database or disk is full"), Qt::CaseInsensitive);
}

bool isDiskFull(const QString &path)
{
    const QFileInfo fi(path);
    const QStorageInfo disk(fi.isDir() ? fi.absoluteFilePath() : fi.absolutePath());
    return disk.isValid() && disk.bytesAvailable() >= 0 && disk.bytesAvailable() < 64 * 1024;
}

QString fileFailureReason(int errnoValue)
{
    switch (errnoValue) {
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("megtelt a lemez. Szabadítson fel helyet, vagy válasszon másik lemezt, majd próbálja újra.");
    case EACCES:
    case EPERM:
    case EROFS:
        return QStringLiteral("nincs írási jog a mappához; válasszon olyan mappát, ahová írhat!");
    default:
        return QStringLiteral("a rendszer hibát jelzett (%1). Válasszon másik helyet vagy nevet!").arg(systemText(errnoValue));
    }
}

QString fileFailureReason(const QFileDevice &file)
{
    if (QFileInfo(file.fileName()).isDir())
        return QStringLiteral("ezen a néven egy mappa van. Válasszon másik nevet!");
    const QString text = file.errorString();
    for (int code : {ENOSPC, EDQUOT, EACCES, EPERM, EROFS, ENOENT, EISDIR}) {
        if (text.contains(systemText(code)))
            return code == ENOENT ? QStringLiteral("a mappa nem létezik; válasszon olyan mappát, amely létezik, és "
                                                   "ahová írhat!")
                : code == EISDIR  ? QStringLiteral("ezen a néven egy mappa van. Válasszon másik nevet!")
                                  : fileFailureReason(code);
    }
    // Qt reports a failed buffered write as "Unknown error": the disk then tells for itself.
    if (file.error() == QFileDevice::WriteError && isDiskFull(file.fileName()))
        return fileFailureReason(ENOSPC);
    return QStringLiteral("a rendszer hibát jelzett (%1). Válasszon másik helyet vagy nevet!").arg(text);
}

QString fileNotWrittenMessage(const QString &path, const QString &reason)
{
    return QStringLiteral("A(z) %1 fájl nem írható: %2").arg(QDir::toNativeSeparators(path), reason);
}

bool saveFileWith(const QString &path, const DeviceWriter &write, QString *error)
{
    auto fail = [&](const QString &reason) {
        if (error)
            *error = fileNotWrittenMessage(path, reason);
        return false;
    };
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return fail(fileFailureReason(f));
    QString reason;
    const bool written = write(f, &reason);
    // A write that hit a full disk leaves QSaveFile's error set even when the writer did not look.
    if (f.error() != QFileDevice::NoError) {
        const QString why = fileFailureReason(f);
        f.cancelWriting();
        return fail(why);
    }
    if (!written) {
        // A writer that stopped on a failed write may not know why: the disk tells, while the
        // part written still takes its room.
        const bool full = reason.isEmpty() && isDiskFull(path);
        f.cancelWriting();
        return fail(full ? fileFailureReason(ENOSPC)
                    : reason.isEmpty() ? QStringLiteral("a tartalma nem készült el. Próbálja újra!") : reason);
    }
    const qint64 size = f.size();
    if (!f.commit())
        return fail(fileFailureReason(f));
    // What is under the name now must be all that was written.
    if (QFileInfo(path).size() != size) {
        QFile::remove(path);
        return fail(QStringLiteral("a kiírt fájl csonka maradt (megtelt a lemez?). Szabadítson fel helyet, majd "
                                   "próbálja újra."));
    }
    return true;
}

bool saveFileBytes(const QString &path, const QByteArray &bytes, QString *error)
{
    return saveFileWith(path, [&](QIODevice &device, QString *) { return device.write(bytes) == bytes.size(); },
                        error);
}

} // namespace zirp
