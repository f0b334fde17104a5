#pragma once
#include <QLockFile>
#include <QString>
#include <memory>

namespace zirp {

// The single-instance lock "ZIRP": a lock file beside the database, because the database is
// the shared thing (two users on one database must not both write it). Held until the process
// ends; a lock left by a crashed copy is recovered because its process no longer exists.
class SingleInstance {
public:
    explicit SingleInstance(const QString &lockPath);
    // The lock of the database at `databasePath`.
    static SingleInstance forDatabase(const QString &databasePath);
    static QString lockPathFor(const QString &databasePath);

    enum class Outcome { Acquired, HeldByAnother, FolderNotWritable };
    Outcome acquire();
    bool tryAcquire() { return acquire() == Outcome::Acquired; }
    // The lock was there but its owner had died: the last run did not end cleanly.
    bool recoveredStaleLock() const { return m_recoveredStale; }
    QString lockPath() const { return m_path; }

private:
    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
    bool m_recoveredStale = false;
};

QString secondInstanceMessage();
QString lockFolderMessage(const QString &folder);

} // namespace zirp
