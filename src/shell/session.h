#pragma once
#include <QString>
#include <memory>

namespace zirp {

// The database the program works on, with its lock. Opening another file takes that file's lock
// and checks it before anything of the current one is let go; only then is the current one
// closed cleanly (settings written, journal checkpointed, lock released) and the new one opened.
// A refusal leaves the program on the file it had.
class DatabaseSession {
public:
    DatabaseSession();
    ~DatabaseSession();
    DatabaseSession(const DatabaseSession &) = delete;
    DatabaseSession &operator=(const DatabaseSession &) = delete;

    enum class Outcome {
        Opened,
        AlreadyOpen,       // the file is the one in use
        Missing,
        LockHeld,          // another copy works on it
        LockFolderNotWritable,
        Refused,           // the start-up check refused it: `message` says why
        OpenFailed,        // SQLite could not open it: `message` holds SQLite's text
        NotCreated,        // a new database could not be made: `message` says why
    };
    struct [[nodiscard]] Result {
        Outcome outcome = Outcome::Opened;
        QString message;
        bool uncleanEndChecked = false;  // the last run on it did not end cleanly; it was checked
        QString settingsNotice;          // what reading its settings file had to say, once
        QString closeNotice;             // what went wrong closing the file given up, if anything
        bool opened() const { return outcome == Outcome::Opened; }
    };

    // Opens `path` as the program's database, checked as at start-up (with the damage check
    // when the last run on it ended uncleanly or `previousRunUnclean` says so). On success the
    // settings file of the new database is read into the application state.
    Result open(const QString &path, bool previousRunUnclean = false);
    // Makes `path` a fresh copy of the reference database `templatePath` and opens it. An
    // existing file there gives way only when no other copy is working on it.
    Result create(const QString &templatePath, const QString &path);
    // Writes the settings, checkpoints and closes the database and lets the lock go; all of it
    // happens even when a step fails. False when the settings could not be written or the
    // checkpoint did not fold the whole log, with Hungarian sentences saying so in `problem`.
    [[nodiscard]] bool close(QString *problem);

    bool isOpen() const { return m_lock != nullptr; }
    QString path() const { return m_path; }

private:
    struct HeldLock;
    Result openLocked(const QString &path, std::unique_ptr<HeldLock> lock, bool unclean);
    // Writes the settings and checkpoints and closes the database; the lock stays.
    bool closeCurrent(QString *problem);
    Outcome lock(const QString &path, std::unique_ptr<HeldLock> *held);

    std::unique_ptr<HeldLock> m_lock;
    QString m_path;
};

} // namespace zirp
