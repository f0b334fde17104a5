#include "data/backup.h"
#include "data/database.h"
#include "data/dbcheck.h"
#include "data/fileswap.h"

#include "base/savedfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QDirIterator>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QStorageInfo>
#include <QUuid>

#include <cerrno>
#include <vector>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

namespace zirp {

namespace {

QString temporarySibling(const QString &target)
{
    const QFileInfo fi(target);
    return fi.absolutePath() + QStringLiteral("/.") + fi.fileName() + QStringLiteral(".")
        + QUuid::createUuid().toString(QUuid::Id128).left(12) + QStringLiteral(".tmp");
}

// A copy of our own is turned into a rollback-journal file: it then stands alone, and checking
// it read-only leaves no -wal or -shm beside it.
void makeStandalone(const QString &path)
{
    const QString name = QStringLiteral("zirp_standalone_") + QUuid::createUuid().toString(QUuid::Id128);
    {
        QSqlDatabase conn = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        conn.setDatabaseName(path);
        if (conn.open()) {
            QSqlQuery q(conn);
            q.exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
        }
        conn.close();
    }
    QSqlDatabase::removeDatabase(name);
}

// Asks the kernel to start writing a file's pages to the disk, without waiting for it.
void startWriteBack(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0)
        return;
    ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    ::close(fd);
}

// Copies the open database page by page into a new file `target` with SQLite's online backup.
// The copy is a work file, checked and synced as a whole before it gets its name, so it is
// written without a journal of its own.
bool copyPages(QSqlDatabase conn, const QString &target, int *code, QString *reason)
{
    sqlite3 *source = sqliteHandle(conn);
    if (!source) {
        *reason = QStringLiteral("no SQLite handle");
        return false;
    }
    sqlite3 *copy = nullptr;
    *code = sqlite3_open_v2(QFile::encodeName(target).constData(), &copy,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (*code == SQLITE_OK)
        *code = sqlite3_exec(copy, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
    if (*code == SQLITE_OK) {
        sqlite3_backup *backup = sqlite3_backup_init(copy, "main", source, "main");
        if (!backup) {
            *code = sqlite3_errcode(copy);
        } else {
            const int step = sqlite3_backup_step(backup, -1);
            const int finish = sqlite3_backup_finish(backup);
            *code = step == SQLITE_DONE ? finish : step;
        }
    }
    if (*code != SQLITE_OK)
        *reason = QString::fromUtf8(copy ? sqlite3_errmsg(copy) : sqlite3_errstr(*code));
    if (sqlite3_close(copy) != SQLITE_OK && *code == SQLITE_OK)
        *code = SQLITE_IOERR;
    return *code == SQLITE_OK;
}

// One statement's first row as integers (empty when it fails or has no row).
std::vector<sqlite3_int64> firstRow(sqlite3 *handle, const char *sql)
{
    std::vector<sqlite3_int64> row;
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(handle, sql, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW) {
        for (int c = 0; c < sqlite3_column_count(stmt); ++c)
            row.push_back(sqlite3_column_int64(stmt, c));
    }
    sqlite3_finalize(stmt);
    return row;
}

// Copies the bytes of `from` into a new file `to`; the kernel moves them where it can.
bool copyFileBytes(const QString &from, const QString &to, int *code)
{
    const int in = ::open(QFile::encodeName(from).constData(), O_RDONLY | O_CLOEXEC);
    const int out = ::open(QFile::encodeName(to).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    bool ok = in >= 0 && out >= 0;
    bool inKernel = true;
    std::vector<char> block;
    while (ok) {
        ssize_t n = -1;
        if (inKernel) {
            n = ::copy_file_range(in, nullptr, out, nullptr, 64 << 20, 0);
            if (n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EOPNOTSUPP || errno == EINVAL)) {
                inKernel = false;
                continue;
            }
        } else {
            block.resize(1 << 20);
            n = ::read(in, block.data(), block.size());
            for (ssize_t done = 0; n > 0 && done < n;) {
                const ssize_t w = ::write(out, block.data() + done, size_t(n - done));
                if (w < 0) {
                    n = -1;
                    break;
                }
                done += w;
            }
        }
        if (n == 0)
            break;
        ok = n > 0;
    }
    if (!ok)
        *code = errno == ENOSPC || errno == EDQUOT ? SQLITE_FULL : SQLITE_IOERR;
    if (in >= 0)
        ::close(in);
    if (out >= 0 && ::close(out) != 0 && ok) {
        *code = errno == ENOSPC || errno == EDQUOT ? SQLITE_FULL : SQLITE_IOERR;
        ok = false;
    }
    return ok;
}

// The live file alone is a consistent copy when its log is empty: after a full checkpoint, a read
// transaction that finds no frames in the log reads the main file only, and no checkpoint may
// write into the file while that reader lasts. Then the file's bytes are copied as they are, far
// cheaper than copying every page through SQLite. Returns false with `*tried` unset when the file
// is not in that state (a transaction open, a reader holding the log); the caller copies pages then.
bool copyCheckpointedFile(QSqlDatabase conn, const QString &target, bool *tried, int *code)
{
    *tried = false;
    sqlite3 *handle = sqliteHandle(conn);
    const QString live = conn.databaseName();
    if (!handle || !sqlite3_get_autocommit(handle) || live.isEmpty() || live == QLatin1String(":memory:"))
        return false;
    // A reader holding the log is not waited for: the page copy serves then.
    const std::vector<sqlite3_int64> timeout = firstRow(handle, "PRAGMA busy_timeout");
    sqlite3_busy_timeout(handle, 0);
    const std::vector<sqlite3_int64> checkpoint = firstRow(handle, "PRAGMA main.wal_checkpoint(TRUNCATE)");
    sqlite3_busy_timeout(handle, timeout.empty() ? 0 : int(timeout[0]));
    if (checkpoint.size() != 3 || checkpoint[0] != 0)
        return false;
    if (sqlite3_exec(handle, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK)
        return false;
    // The read that opens the snapshot; a log with frames at this point means a write came between.
    const bool snapshot = !firstRow(handle, "SELECT count(*) FROM sqlite_master").empty()
        && QFileInfo(live + QStringLiteral("-wal")).size() == 0;
    if (snapshot) {
        *tried = true;
        *code = SQLITE_OK;
        copyFileBytes(live, target, code);
    }
    sqlite3_exec(handle, "COMMIT", nullptr, nullptr, nullptr);
    return snapshot && *code == SQLITE_OK;
}

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

// The chosen file is only read: it is copied next to `target` (so the swap itself is one rename
// on one disk) and the copy, byte for byte the chosen file, is what gets checked (layout and
// quick_check) and made to stand alone. Returns the checked copy's name; on failure none, with
// `error` set to `notCopied`, or to `refused` followed by why the check refused it.
QString checkedCopyBeside(const QString &source, const QString &target, const QString &notCopied,
                          const QString &refused, QString *error)
{
    const QString temp = temporarySibling(target);
    if (!QFile::copy(source, temp) || !syncToDisk(temp)) {
        removeWithJournals(temp);
        setError(error, notCopied);
        return {};
    }
    QFile::setPermissions(temp, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    // Looked at before anything writes to it; only a sound copy is made standalone and checked again.
    const QString shown = QFileInfo(source).fileName();
    DatabaseFileCheck copied = checkDatabaseFile(temp, true, false, shown);
    if (copied.ok()) {
        makeStandalone(temp);
        copied = checkDatabaseFile(temp, true, false, shown);
    }
    if (!copied.ok()) {
        removeWithJournals(temp);
        setError(error, refused + copied.message);
        return {};
    }
    return temp;
}

// Why a copy of `source` could not be written into `folder`, named as the user can act on it.
QString copyFailureReason(const QString &source, const QString &folder)
{
    const QStorageInfo disk(folder);
    const qint64 needed = QFileInfo(source).size();
    if (disk.isValid() && disk.bytesAvailable() >= 0 && disk.bytesAvailable() < needed)
        return QStringLiteral("A lemez megtelt: a(z) %1 mappában %2 MB szabad hely van, a másolathoz %3 MB kell. "
                              "Kérem szabadítson fel helyet, vagy válasszon más mappát!")
            .arg(QDir::toNativeSeparators(folder))
            .arg(disk.bytesAvailable() / (1024 * 1024))
            .arg((needed + 1024 * 1024 - 1) / (1024 * 1024));
    if (!QFileInfo(folder).isWritable())
        return QStringLiteral("A(z) %1 mappába nem lehet írni. Kérem válasszon írható mappát!")
            .arg(QDir::toNativeSeparators(folder));
    return QStringLiteral("Kérem ellenőrizze, hogy a(z) %1 mappa írható és van elég hely!")
        .arg(QDir::toNativeSeparators(folder));
}

} // namespace

bool isSameFile(const QString &a, const QString &b)
{
    const QString ca = QFileInfo(a).canonicalFilePath();
    const QString cb = QFileInfo(b).canonicalFilePath();
    if (!ca.isEmpty() && !cb.isEmpty())
        return ca == cb;
    return QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

bool createDatabaseFrom(const QString &templatePath, const QString &target, bool replace, QString *error)
{
    const QString folder = QFileInfo(target).absolutePath();
    if (!QFileInfo(templatePath).isFile()) {
        setError(error, QStringLiteral("Az új adatbázis nem készült el: a program alapadatbázisa (%1) nem található. "
                                       "Kérem telepítse újra a programot!")
                            .arg(QDir::toNativeSeparators(templatePath)));
        return false;
    }
    if (isSameFile(templatePath, target)) {
        setError(error, QStringLiteral("Az új adatbázis nem kerülhet a program alapadatbázisának helyére. Kérem "
                                       "válasszon más fájlnevet vagy mappát!"));
        return false;
    }
    const QString copy = checkedCopyBeside(
        templatePath, target,
        QStringLiteral("Az új adatbázis (%1) nem készült el. ").arg(QDir::toNativeSeparators(target))
            + copyFailureReason(templatePath, folder),
        QStringLiteral("Az új adatbázis nem készült el, mert a program alapadatbázisa hibás. Kérem telepítse újra a "
                       "programot! "),
        error);
    if (copy.isEmpty())
        return false;
    if (!replace) {
        // Never over a file that appeared meanwhile (another copy starting at the same moment).
        if (!swapFileInto(copy, target, SwapMode::KeepExisting, TargetJournals::Keep)) {
            if (QFileInfo(target).isFile())
                return true;
            setError(error, QStringLiteral("Az új adatbázis (%1) nem készült el. ").arg(QDir::toNativeSeparators(target))
                                + copyFailureReason(templatePath, folder));
            return false;
        }
        return true;
    }
    // The caller holds the lock of the file given up; what its journals hold is given up with it.
    return swapFileInto(copy, target, SwapMode::Replace, TargetJournals::Drop, error);
}

QString compactionTempPath(const QString &databasePath)
{
    const QFileInfo fi(databasePath);
    return fi.absolutePath() + QStringLiteral("/TEMP") + fi.fileName();
}

QStringList removeLeftoverWorkFiles(const QString &databasePath)
{
    const QFileInfo fi(databasePath);
    const QDir folder = fi.absoluteDir();
    // Every work file's name starts with a dot or with TEMP; a folder without one (nearly every
    // start) is not worth compiling the pattern for. The names are looked at here rather than
    // through name filters, which Qt turns into patterns of their own at every start.
    QStringList names;
    for (QDirIterator it(folder.absolutePath(), QDir::Files | QDir::Hidden | QDir::System); it.hasNext();) {
        const QString name = it.nextFileInfo().fileName();
        if (name.startsWith(u'.') || name.startsWith(QLatin1String("TEMP")))
            names << name;
    }
    if (names.isEmpty())
        return {};
    const QString journals = QStringLiteral("(-wal|-shm|-journal)?");
    // Our own names only: the restore's copy of this file, a backup under the proposed name
    // into this folder (temporarySibling), and the compaction's work copy.
    const QRegularExpression ours(
        QStringLiteral("^(\\.(%1|%2)\\.[0-9a-f]{12}\\.tmp|%3)%4$")
            .arg(QRegularExpression::escape(fi.fileName()),
                 QRegularExpression::escape(fi.completeBaseName()) + QStringLiteral("-mentes-\\d{4}-\\d{2}-\\d{2}\\.")
                     + QRegularExpression::escape(fi.suffix()),
                 QRegularExpression::escape(QFileInfo(compactionTempPath(databasePath)).fileName()), journals));
    QStringList removed;
    for (const QString &name : names) {
        if (ours.match(name).hasMatch() && QFile::remove(folder.filePath(name)))
            removed << name;
    }
    return removed;
}

QString defaultBackupFileName(const QDate &day)
{
    return QStringLiteral("rdb-mentes-%1.zsd").arg(day.toString(QStringLiteral("yyyy-MM-dd")));
}

bool backupDatabase(QSqlDatabase conn, const QString &target, QString *error)
{
    if (!conn.isOpen()) {
        setError(error, QStringLiteral("Az adatbázis nincs megnyitva, így nem menthető."));
        return false;
    }
    const QString live = conn.databaseName();
    for (const QString &own : {live, live + QStringLiteral("-wal"), live + QStringLiteral("-shm")}) {
        if (isSameFile(target, own)) {
            setError(error, QStringLiteral("A biztonsági mentés nem kerülhet a használatban lévő adatbázis helyére. "
                                           "Kérem válasszon más fájlnevet vagy mappát!"));
            return false;
        }
    }
    const QString temp = temporarySibling(target);
    // A checkpointed file is copied byte for byte under a read snapshot; otherwise SQLite's online
    // backup copies the pages as they are (a consistent snapshot, the -wal's pages included).
    // VACUUM INTO would rebuild every table and index row by row.
    QString reason;
    int code = SQLITE_OK;
    bool copiedBytes = false;
    if (!copyCheckpointedFile(conn, temp, &copiedBytes, &code) && copiedBytes) {
        reason = QString::fromUtf8(sqlite3_errstr(code));
    } else if (!copiedBytes) {
        removeWithJournals(temp);
        copyPages(conn, temp, &code, &reason);
    }
    if (code != SQLITE_OK) {
        removeWithJournals(temp);
        setError(error, code == SQLITE_FULL
                            ? QStringLiteral("A biztonsági mentés nem készült el, mert a lemez megtelt. Kérem "
                                             "szabadítson fel helyet, vagy válasszon más mappát!")
                            : QStringLiteral("A biztonsági mentés nem készült el. Kérem ellenőrizze, hogy a választott "
                                             "mappa írható és van elég hely! (%1)").arg(reason));
        return false;
    }
    // The disk writes the copy while it is looked at; the swap's fsync only waits for the rest.
    startWriteBack(temp);
    makeStandalone(temp);
    // The copy must be one the restore would take back: an SQLite file with the program's tables
    // that quick_check finds sound. A damaged source or a bad write never becomes a backup.
    const DatabaseFileCheck check = checkDatabaseFile(temp, true, false, QFileInfo(target).fileName());
    if (!check.ok()) {
        removeWithJournals(temp);
        // Whether the database itself is damaged decides what the user can do about it.
        const DatabaseFileCheck source = check.verdict == DatabaseFileCheck::Verdict::Damaged
            ? checkDatabaseFile(live, true, false) : DatabaseFileCheck{};
        setError(error, source.verdict == DatabaseFileCheck::Verdict::Damaged
                            ? damagedDatabaseMessage(QFileInfo(live).fileName())
                                  + QStringLiteral(" Egy sérült adatbázisról nem készül biztonsági mentés.")
                            : QStringLiteral("A biztonsági mentés nem készült el: az elkészült másolat ellenőrzése "
                                             "nem sikerült. ") + check.message);
        return false;
    }
    return swapFileInto(temp, target, SwapMode::Replace, TargetJournals::Keep, error);
}

bool checkpointAndClose(QString *error)
{
    bool ok = true;
    QString path;
    {
        QSqlDatabase conn = db();
        if (conn.isOpen()) {
            stopDamageCheck();
            path = conn.databaseName();
            QSqlQuery q(conn);
            // Row: busy flag, frames in the log, frames checkpointed. Busy means a reader kept
            // part of the log; the close below still folds what it can.
            if (!q.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"))) {
                ok = false;
                setError(error, databaseReason(q.lastError()));
            } else if (q.next() && q.value(0).toInt() != 0) {
                ok = false;
                setError(error, QStringLiteral("egy másik kapcsolat még olvassa a naplót"));
            }
        }
    }
    closeDatabase();
    if (ok && !path.isEmpty())
        recordCleanClose(path);
    return ok;
}

QString checkpointFailedMessage(const QString &databasePath, const QString &reason)
{
    const QString name = QFileInfo(databasePath).fileName();
    const QString cause = isDiskFullText(reason) ? QStringLiteral("megtelt a lemez") : reason;
    return QStringLiteral("Az adatbázis naplófájljának (%1-wal) tartalmát nem sikerült a(z) %1 fájlba visszaírni (%2). "
                          "Az adatok biztonságban vannak a naplófájlban, de a(z) %1 fájl egymagában most nem teljes: "
                          "ne másolja és ne mentse el a naplófájl nélkül! Kérem %3, majd indítsa el újra a programot: az "
                          "befejezi a visszaírást.")
        .arg(name, cause,
             isDiskFullText(reason) ? QStringLiteral("szabadítson fel helyet a lemezen")
                                    : QStringLiteral("zárja be a többi programot, amely az adatbázist használja"));
}

bool restoreDatabase(const QString &source, const QString &livePath, QString *error)
{
    if (isSameFile(source, livePath)) {
        setError(error, QStringLiteral("A használatban lévő adatbázis önmagából nem állítható vissza. Kérem egy "
                                       "biztonsági mentés fájlját válassza!"));
        return false;
    }
    const QString temp = checkedCopyBeside(
        source, livePath,
        QStringLiteral("A visszaállítás nem sikerült: a mentés nem másolható az adatbázis mellé. Kérem ellenőrizze, "
                       "hogy a mappa írható és van elég hely! Az adatbázis változatlan maradt."),
        QStringLiteral("A kiválasztott fájlból nem lehet visszaállítani, az adatbázis változatlan maradt. "), error);
    if (temp.isEmpty())
        return false;

    // After the checkpoint the old file is complete on its own: if anything below fails,
    // opening it again loses nothing. A checkpoint that did not fold the whole log leaves rows
    // only in the -wal, so the file stays as it is and the backup is not swapped in.
    const bool wasOpen = db().isOpen() && isSameFile(db().databaseName(), livePath);
    QString reason;
    if (wasOpen && !checkpointAndClose(&reason)) {
        removeWithJournals(temp);
        QString openError;
        if (!openDatabase(livePath, &openError)) {
            setError(error, databaseErrorMessage(QFileInfo(livePath).fileName(), openError));
            return false;
        }
        setError(error, QStringLiteral("A visszaállítás nem sikerült, az adatbázis változatlan maradt: a "
                                       "naplófájl (-wal) tartalma nem írható vissza az adatbázisba. Kérem zárja be a "
                                       "többi programot, amely az adatbázist használja, és próbálja újra! (%1)")
                            .arg(reason));
        return false;
    }
    const bool swapped = swapFileInto(temp, livePath, SwapMode::Replace, TargetJournals::Drop, &reason);
    QString openError;
    if (wasOpen && !openDatabase(livePath, &openError)) {
        setError(error, databaseErrorMessage(QFileInfo(livePath).fileName(), openError));
        return false;
    }
    if (!swapped) {
        setError(error, QStringLiteral("A visszaállítás nem sikerült, az adatbázis változatlan maradt. ") + reason);
        return false;
    }
    return true;
}

} // namespace zirp
