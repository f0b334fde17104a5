#pragma once
#include <QLockFile>
#include <QString>
#include <memory>

namespace zirp {

// The single-instance lock "ZIRP". It belongs to the database file, not to the name it was
// opened by: a lock file beside the file's canonical path (symbolic links resolved) keeps the
// owner's process id, and an OS lock held on the database file itself makes every name of the
// same file collide, hard links included. Held until the object is gone; a lock left by a
// crashed copy is recovered because its process no longer exists (the OS lock dies with it).
class SingleInstance {
public:
    explicit SingleInstance(const QString &lockPath);
    SingleInstance(SingleInstance &&other) noexcept;
    SingleInstance &operator=(SingleInstance &&other) noexcept;
    ~SingleInstance();
    // The lock of the database at `databasePath`. Close the database before this is released:
    // the OS lock shares the file with SQLite's own locks.
    static SingleInstance forDatabase(const QString &databasePath);
    static QString lockPathFor(const QString &databasePath);

    enum class Outcome { Acquired, HeldByAnother, FolderNotWritable };
    Outcome acquire();
    bool tryAcquire() { return acquire() == Outcome::Acquired; }
    // The lock was there but its owner had died: the last run did not end cleanly.
    bool recoveredStaleLock() const { return m_recoveredStale; }
    QString lockPath() const { return m_path; }

private:
    void releaseFileLock();

    QString m_path;
    QString m_databasePath;  // empty for a bare lock file
    std::unique_ptr<QLockFile> m_lock;
    int m_fileLockFd = -1;
    bool m_recoveredStale = false;
};

QString secondInstanceMessage();
QString lockFolderMessage(const QString &folder);
// Said once after a dead copy's lock was taken over and the file was checked.
QString uncleanEndCheckedMessage();

} // namespace zirp
