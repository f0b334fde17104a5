#include "shell/session.h"
#include "shell/instance.h"

#include "base/appstate.h"
#include "base/settings.h"
#include "data/backup.h"
#include "data/database.h"
#include "data/dbcheck.h"

#include <QDir>
#include <QFileInfo>

namespace zirp {

// Built in place, so the lock never has to be moved or copied.
struct DatabaseSession::HeldLock {
    explicit HeldLock(const QString &databasePath) : lock(SingleInstance::forDatabase(databasePath)) {}
    SingleInstance lock;
};

DatabaseSession::DatabaseSession() = default;

DatabaseSession::~DatabaseSession() = default;

DatabaseSession::Outcome DatabaseSession::lock(const QString &path, std::unique_ptr<HeldLock> *held)
{
    auto candidate = std::make_unique<HeldLock>(QFileInfo(path).absoluteFilePath());
    switch (candidate->lock.acquire()) {
    case SingleInstance::Outcome::Acquired:
        *held = std::move(candidate);
        return Outcome::Opened;
    case SingleInstance::Outcome::HeldByAnother:
        return Outcome::LockHeld;
    case SingleInstance::Outcome::FolderNotWritable:
        break;
    }
    return Outcome::LockFolderNotWritable;
}

DatabaseSession::Result DatabaseSession::open(const QString &path, bool previousRunUnclean)
{
    if (isOpen() && isSameFile(path, m_path))
        return {Outcome::AlreadyOpen, {}};
    if (!QFileInfo(path).isFile())
        return {Outcome::Missing, {}};
    std::unique_ptr<HeldLock> held;
    if (const Outcome locked = lock(path, &held); locked != Outcome::Opened)
        return {locked, {}};
    return openLocked(path, std::move(held), previousRunUnclean);
}

DatabaseSession::Result DatabaseSession::create(const QString &templatePath, const QString &path)
{
    if (isOpen() && isSameFile(path, m_path))
        return {Outcome::NotCreated,
                QStringLiteral("A használatban lévő adatbázis (%1) nem írható felül új adatbázissal. Kérem válasszon "
                               "más fájlnevet!").arg(QDir::toNativeSeparators(path))};
    std::unique_ptr<HeldLock> held;
    const bool existed = QFileInfo::exists(path);
    if (existed) {
        // Another copy may be working on the file the new one replaces.
        if (const Outcome locked = lock(path, &held); locked != Outcome::Opened)
            return {locked, {}};
    }
    QString error;
    if (!createDatabaseFrom(templatePath, path, existed, &error))
        return {Outcome::NotCreated, error};
    if (!held) {
        if (const Outcome locked = lock(path, &held); locked != Outcome::Opened)
            return {locked, {}};
    }
    return openLocked(path, std::move(held), false);
}

DatabaseSession::Result DatabaseSession::openLocked(const QString &path, std::unique_ptr<HeldLock> held, bool unclean)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    // Looked at read-only before anything may write to it or switch its journal: a wrong,
    // empty or damaged file is left exactly as it was, and the current one stays open.
    const bool uncleanEnd = unclean || held->lock.recoveredStaleLock();
    const bool damageSuspected = uncleanEnd || hasLeftoverJournal(absolute);
    const DatabaseFileCheck check = checkDatabaseFile(absolute, damageSuspected, true);
    if (!check.ok())
        return {Outcome::Refused, check.message};

    const QString previous = m_path;
    // The file given up is complete on its own from here on (when its checkpoint could not fold
    // the log, the -wal stays beside it and is read again when it is opened next).
    QString closeNotice;
    const bool closedCleanly = closeCurrent(&closeNotice);
    QString error;
    if (!openDatabase(absolute, &error)) {
        QString reopenError;
        if (isOpen() && !openDatabase(previous, &reopenError))
            error += QStringLiteral("\nAz előző adatbázist (%1) sem sikerült újra megnyitni (%2). Kérem lépjen ki a "
                                    "programból, és indítsa el újra!")
                         .arg(QDir::toNativeSeparators(previous), reopenError);
        return {Outcome::OpenFailed, error};
    }
    m_lock = std::move(held);  // the previous file's lock goes here
    m_path = absolute;
    // A file not checked just now is checked while the user works; a change waits for it.
    if (!damageSuspected)
        startDamageCheck(absolute);
    // What a killed backup or compaction left beside the file goes now that the file is ours.
    removeLeftoverWorkFiles(absolute);
    AppState &state = appState();
    state.databasePath = absolute;
    state.iniPath = settingsPathForDatabase(absolute);
    Result result{Outcome::Opened, {}};
    if (!closedCleanly)
        result.closeNotice = closeNotice;
    result.uncleanEndChecked = uncleanEnd;
    state.settings = Settings::read(state.iniPath, &result.settingsNotice);
    return result;
}

bool DatabaseSession::closeCurrent(QString *problem)
{
    QStringList problems;
    if (isOpen() && !appState().settings.write(appState().iniPath))
        problems << QStringLiteral("A beállításokat nem sikerült a(z) %1 fájlba menteni. Kérem ellenőrizze, hogy a "
                                   "mappa írható és van elég hely!")
                        .arg(QDir::toNativeSeparators(appState().iniPath));
    QString reason;
    if (!checkpointAndClose(&reason))
        problems << checkpointFailedMessage(m_path, reason);
    if (problem)
        *problem = problems.join(u'\n');
    return problems.isEmpty();
}

bool DatabaseSession::close(QString *problem)
{
    const bool clean = closeCurrent(problem);
    m_lock.reset();
    m_path.clear();
    return clean;
}

} // namespace zirp
