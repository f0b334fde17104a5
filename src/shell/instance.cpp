#include "shell/instance.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace zirp {

SingleInstance::SingleInstance(const QString &lockPath) : m_lock(std::make_unique<QLockFile>(lockPath))
{
    // Only a dead owner makes the lock stale, never its age: a copy may run for days.
    m_lock->setStaleLockTime(0);
}

bool SingleInstance::tryAcquire()
{
    return m_lock->tryLock(0);
}

QString SingleInstance::defaultLockPath()
{
    const QByteArray over = qgetenv("ZIRPENDA_LOCK_DIR");
    QString dir = !over.isEmpty() ? QString::fromLocal8Bit(over)
                                  : QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    return dir + QStringLiteral("/ZIRP.lock");
}

QString SingleInstance::lockPathFor(const QString &databasePath)
{
    return QFileInfo(databasePath).absolutePath() + QStringLiteral("/ZIRP.lock");
}

QString secondInstanceMessage()
{
    return QStringLiteral("A program már fut egy példányban!\rKérem használja azt, ne indítson el belőle másik példányt!");
}

} // namespace zirp
