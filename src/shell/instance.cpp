#include "shell/instance.h"

#include <QDir>
#include <QFileInfo>

namespace zirp {

SingleInstance::SingleInstance(const QString &lockPath)
    : m_path(lockPath), m_lock(std::make_unique<QLockFile>(lockPath))
{
    // Only a dead owner makes the lock stale, never its age: a copy may run for days.
    m_lock->setStaleLockTime(0);
}

SingleInstance SingleInstance::forDatabase(const QString &databasePath)
{
    return SingleInstance(lockPathFor(databasePath));
}

QString SingleInstance::lockPathFor(const QString &databasePath)
{
    const QFileInfo fi(databasePath);
    return fi.absolutePath() + QLatin1Char('/') + fi.fileName() + QStringLiteral(".ZIRP.lock");
}

SingleInstance::Outcome SingleInstance::acquire()
{
    const bool wasThere = QFileInfo::exists(m_path);
    if (m_lock->tryLock(0)) {
        m_recoveredStale = wasThere;
        return Outcome::Acquired;
    }
    return m_lock->error() == QLockFile::LockFailedError ? Outcome::HeldByAnother : Outcome::FolderNotWritable;
}

QString secondInstanceMessage()
{
    return QStringLiteral("A program már fut egy példányban!\rKérem használja azt, ne indítson el belőle másik példányt!");
}

QString lockFolderMessage(const QString &folder)
{
    return QStringLiteral("Az adatbázis mappájába (%1) nem lehet írni, így az adatbázis sem módosítható. Kérem adjon "
                          "írási jogot a mappára, vagy indítsa a programot egy írható mappából!")
        .arg(QDir::toNativeSeparators(folder));
}

} // namespace zirp
