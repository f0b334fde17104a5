#include "shell/instance.h"

#include "base/savedfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <utility>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace zirp {

namespace {

// A byte far beyond any database and away from the bytes SQLite locks (around 1 GiB), so the
// instance lock and SQLite's own locks never meet.
constexpr off_t kInstanceLockByte = off_t(0x7000000000000000LL);

// An open-file-description lock: it belongs to this descriptor, so SQLite opening and closing
// its own descriptors of the same file cannot drop it, and any other descriptor of the inode
// (whatever name opened it, in whatever process) collides with it.
enum class FileLock { Held, Busy, NoFile };

FileLock lockFile(const QString &path, int *fd)
{
    const QByteArray native = QFile::encodeName(path);
    short type = F_WRLCK;
    int handle = ::open(native.constData(), O_RDWR | O_CLOEXEC);
    if (handle < 0) {
        // A read-only file cannot be written through any name; a read lock still meets a writer.
        handle = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
        type = F_RDLCK;
    }
    if (handle < 0)
        return FileLock::NoFile;
    struct flock range {};
    range.l_type = type;
    range.l_whence = SEEK_SET;
    range.l_start = kInstanceLockByte;
    range.l_len = 1;
    int rc = ::fcntl(handle, F_OFD_SETLK, &range);
    if (rc != 0 && errno == EINVAL)  // a kernel without descriptor locks
        rc = ::flock(handle, (type == F_WRLCK ? LOCK_EX : LOCK_SH) | LOCK_NB);
    if (rc != 0) {
        ::close(handle);
        return FileLock::Busy;
    }
    *fd = handle;
    return FileLock::Held;
}

} // namespace

SingleInstance::SingleInstance(const QString &lockPath)
    : m_path(lockPath), m_lock(std::make_unique<QLockFile>(lockPath))
{
    // Only a dead owner makes the lock stale, never its age: a copy may run for days.
    m_lock->setStaleLockTime(0);
}

SingleInstance::SingleInstance(SingleInstance &&other) noexcept
    : m_path(std::move(other.m_path)),
      m_databasePath(std::move(other.m_databasePath)),
      m_lock(std::move(other.m_lock)),
      m_fileLockFd(std::exchange(other.m_fileLockFd, -1)),
      m_recoveredStale(other.m_recoveredStale)
{
}

SingleInstance &SingleInstance::operator=(SingleInstance &&other) noexcept
{
    if (this != &other) {
        releaseFileLock();
        m_path = std::move(other.m_path);
        m_databasePath = std::move(other.m_databasePath);
        m_lock = std::move(other.m_lock);
        m_fileLockFd = std::exchange(other.m_fileLockFd, -1);
        m_recoveredStale = other.m_recoveredStale;
    }
    return *this;
}

SingleInstance::~SingleInstance()
{
    m_lock.reset();
    releaseFileLock();
}

void SingleInstance::releaseFileLock()
{
    if (m_fileLockFd >= 0) {
        ::close(m_fileLockFd);
        m_fileLockFd = -1;
    }
}

SingleInstance SingleInstance::forDatabase(const QString &databasePath)
{
    SingleInstance instance(lockPathFor(databasePath));
    instance.m_databasePath = databasePath;
    return instance;
}

QString SingleInstance::lockPathFor(const QString &databasePath)
{
    const QFileInfo fi(databasePath);
    // Every symbolic link to the file names the same lock file.
    const QString canonical = fi.canonicalFilePath();
    const QFileInfo target(canonical.isEmpty() ? fi.absoluteFilePath() : canonical);
    return target.absolutePath() + QLatin1Char('/') + target.fileName() + QStringLiteral(".ZIRP.lock");
}

SingleInstance::Outcome SingleInstance::acquire()
{
    if (!m_databasePath.isEmpty() && m_fileLockFd < 0
        && lockFile(m_databasePath, &m_fileLockFd) == FileLock::Busy)
        return Outcome::HeldByAnother;
    const bool wasThere = QFileInfo::exists(m_path);
    if (m_lock->tryLock(0)) {
        m_recoveredStale = wasThere;
        return Outcome::Acquired;
    }
    releaseFileLock();
    return m_lock->error() == QLockFile::LockFailedError ? Outcome::HeldByAnother : Outcome::FolderNotWritable;
}

QString secondInstanceMessage()
{
    return QStringLiteral("A program már fut egy példányban!\rKérem használja azt, ne indítson el belőle másik példányt!");
}

QString lockFolderMessage(const QString &folder)
{
    if (isDiskFull(folder))
        return QStringLiteral("Az adatbázis mappájában (%1) a program nem tudja létrehozni a zárolófájlját: %2")
            .arg(QDir::toNativeSeparators(folder), fileFailureReason(ENOSPC));
    return QStringLiteral("Az adatbázis mappájába (%1) nem lehet írni, így az adatbázis sem módosítható. Kérem adjon "
                          "írási jogot a mappára, vagy indítsa a programot egy írható mappából!")
        .arg(QDir::toNativeSeparators(folder));
}

QString uncleanEndCheckedMessage()
{
    return QStringLiteral("A program legutóbbi futása nem ért véget rendben (a zárolását egy már nem futó példány "
                          "hagyta hátra). Az adatbázisfájlt ellenőriztem, hibát nem találtam; a munka folytatható.");
}

} // namespace zirp
