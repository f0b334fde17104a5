#include "data/fileswap.h"

#include "base/savedfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace zirp {

namespace {

QString systemText(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

// A failed step of the swap as the user can act on it: the file, then the reason the other file
// writers give for the same system error (a full disk and a missing permission named).
QString swapFailure(const QString &target, int code)
{
    return QStringLiteral("A(z) %1 fájl nem írható felül: %2")
        .arg(QDir::toNativeSeparators(target), fileFailureReason(code));
}

const char *const kJournalSuffixes[] = {"-wal", "-shm", "-journal"};

} // namespace

bool syncToDisk(const QString &path, QString *reason)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (reason)
            *reason = systemText(errno);
        return false;
    }
    const bool ok = ::fsync(fd) == 0;
    if (!ok && reason)
        *reason = systemText(errno);
    ::close(fd);
    return ok;
}

void removeWithJournals(const QString &path)
{
    QFile::remove(path);
    for (const char *suffix : kJournalSuffixes)
        QFile::remove(path + QLatin1String(suffix));
}

bool swapFileInto(const QString &prepared, const QString &target, SwapMode mode, TargetJournals journals,
                  QString *reason)
{
    auto fail = [&](int code) {
        removeWithJournals(prepared);
        if (reason)
            *reason = swapFailure(target, code);
        return false;
    };
    const QByteArray from = QFile::encodeName(prepared);
    {
        const int fd = ::open(from.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return fail(errno);
        const int synced = ::fsync(fd);
        const int code = errno;
        ::close(fd);
        if (synced != 0)
            return fail(code);
    }
    if (journals == TargetJournals::Drop) {
        for (const char *suffix : kJournalSuffixes) {
            const QByteArray journal = QFile::encodeName(target + QLatin1String(suffix));
            if (::unlink(journal.constData()) != 0 && errno != ENOENT)
                return fail(errno);
        }
    }
    const QByteArray to = QFile::encodeName(target);
    if (mode == SwapMode::Replace) {
        // rename(2) replaces the target in one step.
        if (std::rename(from.constData(), to.constData()) != 0)
            return fail(errno);
    } else {
        // Nothing that appeared meanwhile is overwritten; a file system without the no-replace
        // rename gets a hard link, which fails on an existing name just the same.
        if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) != 0) {
            if (errno != EINVAL && errno != ENOSYS)
                return fail(errno);
            if (::link(from.constData(), to.constData()) != 0)
                return fail(errno);
            ::unlink(from.constData());
        }
    }
    // The new name must survive a power cut as well; a folder that cannot be synced leaves the
    // swap done, so it is not reported as a failure.
    QString ignored;
    (void)syncToDisk(QFileInfo(target).absolutePath(), &ignored);
    return true;
}

} // namespace zirp
