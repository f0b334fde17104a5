#pragma once
#include <QLockFile>
#include <QString>
#include <memory>

namespace zirp {

// The system-wide single-instance lock "ZIRP": a lock file in the user's runtime (or
// temporary) folder, held until the process ends. A lock left by a crashed copy is
// recovered because its process no longer exists.
class SingleInstance {
public:
    explicit SingleInstance(const QString &lockPath = defaultLockPath());
    bool tryAcquire();
    static QString defaultLockPath();
    // The lock of one database file: beside it, so every copy and every batch job that works
    // on that file takes the same lock.
    static QString lockPathFor(const QString &databasePath);

private:
    std::unique_ptr<QLockFile> m_lock;
};

QString secondInstanceMessage();

} // namespace zirp
