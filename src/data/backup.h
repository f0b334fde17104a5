#pragma once
#include <QDate>
#include <QSqlDatabase>
#include <QString>

namespace zirp {

// Whether two names point at one file (links and relative names followed).
bool isSameFile(const QString &a, const QString &b);

// The name the backup file dialog proposes: the database's name with the day in it.
QString defaultBackupFileName(const QDate &day = QDate::currentDate());

// Writes a consistent copy of the open database (whatever still lives in its -wal included)
// into `target` as one self-contained file. The copy is made beside the target under a
// temporary name, checked, and only then renamed over it, so a failed backup never leaves a
// half file under the chosen name. The live database itself is refused as a target.
[[nodiscard]] bool backupDatabase(QSqlDatabase conn, const QString &target, QString *error = nullptr);

// Puts the backup `source` in place of the database at `livePath`: the source is checked
// first (layout and quick_check) and nothing is touched when it fails; otherwise the program's
// connection is checkpointed and closed, the copy is swapped in with one rename, the stale
// -wal and -shm are removed and the connection is opened again on the restored file.
[[nodiscard]] bool restoreDatabase(const QString &source, const QString &livePath, QString *error = nullptr);

// Makes `target` a new database: a copy of the reference database `templatePath` is written
// beside it under a temporary name, checked as a restore checks a backup, and renamed into place.
// With `replace` an existing file gives way (its -wal and -shm are removed first, so they are never
// replayed into the new one; the caller holds its lock); without it an existing target is kept
// and counts as success. Failures (a full disk named as such) come back as a Hungarian sentence.
[[nodiscard]] bool createDatabaseFrom(const QString &templatePath, const QString &target, bool replace, QString *error = nullptr);

// Folds the -wal into the database file (wal_checkpoint(TRUNCATE)) so that the file alone is
// complete, then closes the program's connection. Every clean exit ends with this.
[[nodiscard]] bool checkpointAndClose(QString *error = nullptr);
// What a user is told when that checkpoint could not finish (`reason` as checkpointAndClose gave it):
// nothing is lost, the file alone is not complete, and how the next start finishes it.
QString checkpointFailedMessage(const QString &databasePath, const QString &reason);

// The compaction's work copy beside the database ("TEMPrdb.zsd").
QString compactionTempPath(const QString &databasePath);

// Removes what a killed backup, restore or compaction of this database left beside it (the
// hidden temporary copies and their journals); call it while holding the database's lock.
// Returns the names removed.
QStringList removeLeftoverWorkFiles(const QString &databasePath);

} // namespace zirp
