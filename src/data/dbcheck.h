#pragma once
#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <optional>

struct sqlite3;

namespace zirp {

// What was found when a database file was looked at without touching it.
struct [[nodiscard]] DatabaseFileCheck {
    enum class Verdict {
        Usable,
        Missing,          // no such file
        Empty,            // 0 bytes: never a database the program made
        NotADatabase,     // not an SQLite file, or one SQLite cannot read
        WrongLayout,      // an SQLite file without the program's tables and columns
        Damaged,          // quick_check found damage
        ReadOnlyFile,     // the file cannot be written
        ReadOnlyFolder,   // its folder cannot be written (the journal files live there)
        ReadOnlyLeftover, // a -shm or -wal left by an earlier run cannot be written
    };
    Verdict verdict = Verdict::Usable;
    QString message;  // a Hungarian sentence the user can act on; empty when usable
    bool ok() const { return verdict == Verdict::Usable; }
};

// The layout against the schema: every table and every column of it must be there (more is
// allowed). An empty result means the layout fits; otherwise a Hungarian sentence naming
// what is missing.
QString layoutProblem(QSqlDatabase conn);

// Opens `path` read-only (never creating or changing it), checks the layout and, when
// `quickCheck` is set, runs PRAGMA quick_check. With `forWriting` the file, its folder and any
// leftover journal files must also be writable, and a refusal says how to put a backup in its
// place. Messages name the file `shownName` when given (a copy checked for the file it copies).
DatabaseFileCheck checkDatabaseFile(const QString &path, bool quickCheck, bool forWriting,
                                    const QString &shownName = QString());

// checkDatabaseFile and openDatabase in one (openDatabaseReadOnly when a file the user cannot write is
// only read), for a start that would do both: when nothing beside
// the file could make a read-write connection change it (no journal left, no damage suspected,
// file and folder writable), the layout is read on the program's own connection before anything
// is set on it or written, so the file is opened and its catalogue read once; otherwise the file
// is checked read-only first, as checkDatabaseFile does. When the check passes, `openError` says
// why the file could not be opened (empty when it is open).
DatabaseFileCheck openCheckedDatabase(const QString &path, bool quickCheck, bool forWriting, QString *openError);

// The connection's part of openCheckedDatabase (database.cpp): opens the program's connection on
// `path`, hands SQLite's handle to `look` before any pragma or table, and sets the connection up
// only when `look` says yes (`looked`); otherwise the connection is closed again.
bool openDatabaseAfterLook(const QString &path, const std::function<bool(sqlite3 *)> &look, bool *looked,
                           QString *error);

// Opens the program's connection on a file the user cannot write: read-only and immutable, so no
// work file (-wal, -shm) is made beside it. Nothing is set on the file or added to it.
bool openDatabaseReadOnly(const QString &path, QString *error);

// A journal with content left beside the database: the last run did not end cleanly.
bool hasLeftoverJournal(const QString &path);

// The Hungarian sentence for an error SQLite gave while opening or reading `fileName`;
// the database's own text follows it. `restoreHint` adds how to put a backup in its place.
QString databaseErrorMessage(const QString &fileName, const QString &sqliteText, bool restoreHint = true);


// What a user reads when the file turned out damaged: nothing more is written into it, and the
// way back is a backup ("Biztonsági mentés" → "Visszaállítás...").
QString damagedDatabaseMessage(const QString &fileName);

// The file as the program left it at its last clean close (size, modification time and SQLite's
// change counter), kept beside it. Anything else has changed it since: another program, a copy
// over it, a crash. Recorded by checkpointAndClose, and only for a file this run found sound
// (quick_check passed, or changedSinceCleanClose found it unchanged); otherwise the stamp goes.
void recordCleanClose(const QString &path);
bool changedSinceCleanClose(const QString &path);

// quick_check of the program's open file on a thread of its own, so that nobody waits for it.
// Until it has ended, a statement that would change the program's database waits for it; once it
// found damage, every such statement is refused (SQLite says "not authorized", which
// failureMessage turns into damagedDatabaseMessage's advice). `stopDamageCheck` ends a running
// check early and lets writes through again (the file is being closed).
void startDamageCheck(const QString &path);
// The check's verdict once it has ended; nothing while it runs or when none was started.
std::optional<DatabaseFileCheck> damageCheckResult();
void stopDamageCheck();

} // namespace zirp
