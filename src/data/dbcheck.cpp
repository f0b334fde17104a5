#include "data/dbcheck.h"
#include "data/database.h"
#include "data/schema.h"

#include "base/failuremessage.h"
#include "base/savedfile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QUrl>
#include <sqlite3.h>

#include <atomic>
#include <future>
#include <mutex>
#include <thread>

namespace zirp {

namespace {

using Layout = QHash<QString, QStringList>;  // table -> columns in order

QString textColumn(sqlite3_stmt *q, int column)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(q, column)),
                             sqlite3_column_bytes(q, column));
}

// Every table's columns in one statement, tables in the order they were made: a start-up reads
// the catalogue once rather than once per table.
const char *const kLayoutSql = "SELECT m.name, p.name FROM sqlite_master m, pragma_table_info(m.name) p "
                               "WHERE m.type = 'table' ORDER BY m.rowid, p.cid";

// Tables and their columns as the connection sees them; false with SQLite's text when it
// cannot even read the catalogue (not a database, damaged header, ...). Read on SQLite's own
// handle: the check runs at every start, the command line's included.
bool readLayout(sqlite3 *handle, Layout *layout, QString *error)
{
    sqlite3_stmt *q = nullptr;
    int rc = handle ? sqlite3_prepare_v2(handle, kLayoutSql, -1, &q, nullptr) : SQLITE_MISUSE;
    while (rc == SQLITE_OK && (rc = sqlite3_step(q)) == SQLITE_ROW) {
        (*layout)[textColumn(q, 0).toLower()].append(textColumn(q, 1));
        rc = SQLITE_OK;
    }
    sqlite3_finalize(q);
    if (rc == SQLITE_DONE)
        return true;
    *error = handle ? QString::fromUtf8(sqlite3_errmsg(handle)).trimmed()
                    : QStringLiteral("A kapcsolat nem SQLite-adatbázishoz tartozik.");
    return false;
}

// The columns the schema gives each table, read from its own statements: no database has to be
// made to learn them, which a command line's start would pay for every time.
QStringList expectedColumns(const QString &table)
{
    QStringList names;
    for (const SchemaColumn &c : schemaColumns().value(table))
        names << c.name;
    return names;
}

QString layoutProblemOf(const Layout &found)
{
    // Tables in the schema's own order, so the message names the first gap a reader would.
    for (const QString &stmt : schemaStatements()) {
        if (!stmt.startsWith(QLatin1String("CREATE TABLE ")))
            continue;
        const QString table = stmt.mid(13).section(QLatin1Char(' '), 0, 0).toLower();
        const auto it = found.constFind(table);
        // An older file lacks the newer tables (the connection adds them) or optional ones.
        if (it == found.constEnd() && (laterTables().contains(table) || optionalTables().contains(table)))
            continue;
        if (it == found.constEnd())
            return QStringLiteral("hiányzik belőle a(z) „%1” tábla.").arg(table);
        QStringList missing;
        for (const QString &column : expectedColumns(table)) {
            if (!it->contains(column, Qt::CaseInsensitive) && !laterColumns().contains(table + u'.' + column))
                missing << column;
        }
        if (!missing.isEmpty())
            return QStringLiteral("a(z) „%1” táblájából hiányzik: %2.").arg(table, missing.join(QStringLiteral(", ")));
    }
    return QString();
}

bool writableByMode(const QFileInfo &fi)
{
    // The mode bits count even for an administrator: a file marked read-only is left alone.
    const auto anyWrite = QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    return fi.isWritable() && (fi.permissions() & anyWrite);
}

QString displayName(const QString &path)
{
    return QFileInfo(path).fileName();
}

DatabaseFileCheck verdict(DatabaseFileCheck::Verdict v, const QString &message)
{
    return {v, message};
}

const QString kUnchanged = QStringLiteral(" A program a fájlon nem változtatott.");
// The program cannot start on such a file, so the way back is by hand: a backup put in its
// place, without the journal files of the old one.
QString restoreByHand(const QString &fileName)
{
    return QStringLiteral(" Kérem másoljon egy biztonsági mentést %1 néven a helyére (a mellette lévő %1-wal és "
                          "%1-shm fájlt előtte törölje), vagy másolja vissza az eredeti fájlt!").arg(fileName);
}

// A read-only connection of its own that is closed with the object. Without a journal beside
// the file it opens the file as immutable: even a read-only connection would otherwise leave
// an empty -wal and -shm next to a WAL-mode file, and the next start would take them for the
// traces of a crash. With a journal there, it must be read through it. SQLite's own handle,
// opened as Qt's driver opens one: no named connection to make and remove at every start.
class ReadOnlyConnection {
public:
    explicit ReadOnlyConnection(const QString &path)
    {
        int flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX;
        QByteArray name;
        if (hasLeftoverJournal(path)) {
            name = path.toUtf8();
        } else {
            name = (QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded)
                    + QStringLiteral("?immutable=1")).toUtf8();
            flags |= SQLITE_OPEN_URI;
        }
        if (sqlite3_open_v2(name.constData(), &m_handle, flags, nullptr) != SQLITE_OK) {
            m_error = m_handle ? QString::fromUtf8(sqlite3_errmsg(m_handle)).trimmed()
                               : QStringLiteral("out of memory");
            sqlite3_close(m_handle);
            m_handle = nullptr;
            return;
        }
        sqlite3_busy_timeout(m_handle, 5000);
    }
    ~ReadOnlyConnection() { sqlite3_close(m_handle); }
    ReadOnlyConnection(const ReadOnlyConnection &) = delete;
    ReadOnlyConnection &operator=(const ReadOnlyConnection &) = delete;
    sqlite3 *get() const { return m_handle; }
    QString openError() const { return m_error; }
    QString lastError() const { return QString::fromUtf8(sqlite3_errmsg(m_handle)).trimmed(); }

private:
    sqlite3 *m_handle = nullptr;
    QString m_error;
};

bool isNotADatabaseText(const QString &t)
{
    return t.contains(QLatin1String("not a database"), Qt::CaseInsensitive);
}

bool isMalformedText(const QString &t)
{
    return t.contains(QLatin1String("malformed"), Qt::CaseInsensitive)
        || t.contains(QLatin1String("corrupt"), Qt::CaseInsensitive);
}

} // namespace

QString layoutProblem(QSqlDatabase conn)
{
    Layout found;
    QString error;
    if (!readLayout(sqliteHandle(conn), &found, &error))
        return QStringLiteral("a táblái nem olvashatók (%1).").arg(error);
    return layoutProblemOf(found);
}

bool hasLeftoverJournal(const QString &path)
{
    // An empty -wal holds no change: SQLite leaves one after a clean close by another reader,
    // and it is no reason for a full check of a large file.
    const QFileInfo wal(path + QStringLiteral("-wal"));
    return wal.exists() && wal.size() > 0;
}

QString databaseErrorMessage(const QString &fileName, const QString &sqliteText, bool restoreHint)
{
    const QString hint = restoreHint ? restoreByHand(fileName) : QString();
    QString sentence;
    if (isNotADatabaseText(sqliteText))
        sentence = QStringLiteral("A(z) %1 fájl nem adatbázis, vagy annyira sérült, hogy nem olvasható.").arg(fileName)
            + hint;
    else if (isMalformedText(sqliteText))
        sentence = QStringLiteral("A(z) %1 adatbázis megsérült.").arg(fileName) + hint;
    else if (isDiskFullText(sqliteText))
        sentence = QStringLiteral("A(z) %1 adatbázis nem használható, mert megtelt a lemez. Kérem szabadítson fel helyet "
                                  "a lemezen, majd próbálja újra!").arg(fileName);
    else if (sqliteText.contains(QLatin1String("readonly"), Qt::CaseInsensitive)
             || sqliteText.contains(QLatin1String("read-only"), Qt::CaseInsensitive))
        sentence = QStringLiteral("A(z) %1 adatbázisba nem lehet írni (csak olvasható). Kérem adjon írási jogot a "
                                  "fájlra és a mappájára, majd indítsa újra a programot!").arg(fileName);
    else if (sqliteText.contains(QLatin1String("unable to open"), Qt::CaseInsensitive))
        sentence = QStringLiteral("A(z) %1 adatbázis nem nyitható meg. Kérem ellenőrizze, hogy a fájl és a mappája "
                                  "elérhető és írható, majd indítsa újra a programot!").arg(fileName);
    else if (sqliteText.contains(QLatin1String("locked"), Qt::CaseInsensitive)
             || sqliteText.contains(QLatin1String("busy"), Qt::CaseInsensitive))
        sentence = QStringLiteral("A(z) %1 adatbázist egy másik program éppen használja. Kérem zárja be azt, majd "
                                  "próbálja újra!").arg(fileName);
    else
        sentence = QStringLiteral("Hiba keletkezett a(z) %1 adatbázis használata során.").arg(fileName);
    return sqliteText.isEmpty() ? sentence : sentence + QStringLiteral(" (") + sqliteText + u')';
}

namespace {
using V = DatabaseFileCheck::Verdict;

// What can be told before SQLite reads the file: that it is there, writable when it must be,
// not empty and an SQLite file at all. A usable verdict means SQLite may read it.
DatabaseFileCheck checkBeforeReading(const QString &path, bool forWriting, const QString &name,
                                     const QString &restoreHint)
{
    const QFileInfo fi(path);
    if (!fi.exists() || !fi.isFile())
        return verdict(V::Missing, QStringLiteral("A(z) %1 adatbázisfájl nem található (%2). Kérem másolja vissza, "
                                                  "vagy állítsa vissza egy biztonsági mentésből!")
                                       .arg(name, QDir::toNativeSeparators(fi.absoluteFilePath())));

    if (forWriting) {
        const QFileInfo folder(fi.absolutePath());
        if (!writableByMode(folder))
            return verdict(V::ReadOnlyFolder,
                           QStringLiteral("Az adatbázis mappájába (%1) nem lehet írni, pedig a program ott tartja a "
                                          "munkafájljait (%2-wal, %2-shm). Kérem adjon írási jogot a mappára, majd "
                                          "indítsa újra a programot!")
                               .arg(QDir::toNativeSeparators(folder.absoluteFilePath()), name));
        if (!writableByMode(fi))
            return verdict(V::ReadOnlyFile, QStringLiteral("A(z) %1 adatbázisfájl csak olvasható, így a program nem "
                                                           "tudná menteni a változásokat. Kérem adjon írási jogot a "
                                                           "fájlra, majd indítsa újra a programot!").arg(name));
    }
    if (!writableByMode(fi)) {
        // Read without its log, the file would lack the last changes: the log is read only by a
        // connection that may write, so the file must become writable first.
        if (hasLeftoverJournal(path))
            return verdict(V::ReadOnlyFile,
                           QStringLiteral("A(z) %1 adatbázisfájl csak olvasható, de mellette van egy korábbi futásból "
                                          "megmaradt %1-wal fájl a legutóbbi változásokkal. Kérem adjon írási jogot "
                                          "a fájlra (a %1-wal fájlt ne törölje), majd indítsa újra a programot!")
                               .arg(name));
    } else {
        // A writable file is opened read-write: its leftover work files must be writable too.
        const QFileInfo shm(path + QStringLiteral("-shm"));
        if (shm.exists() && !writableByMode(shm))
            return verdict(V::ReadOnlyLeftover,
                           QStringLiteral("Egy korábbi futásból megmaradt a(z) %1 fájl, és csak olvasható, ezért az "
                                          "adatbázis nem nyitható meg. Kérem törölje ezt a fájlt (vagy adjon rá írási "
                                          "jogot), majd indítsa újra a programot!").arg(shm.fileName()));
        const QFileInfo wal(path + QStringLiteral("-wal"));
        if (wal.exists() && !writableByMode(wal))
            return verdict(V::ReadOnlyLeftover,
                           QStringLiteral("Egy korábbi futásból megmaradt a(z) %1 fájl, és csak olvasható. Kérem adjon "
                                          "rá írási jogot (ne törölje: az utolsó változások benne vannak), majd "
                                          "indítsa újra a programot!").arg(wal.fileName()));
    }

    if (fi.size() == 0)
        return verdict(V::Empty, QStringLiteral("A(z) %1 adatbázisfájl üres (0 bájt), ez nem a program adatbázisa.")
                                     .arg(name) + kUnchanged + restoreHint);
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return verdict(V::NotADatabase, databaseErrorMessage(name, f.errorString(), forWriting));
        if (f.read(16) != QByteArray("SQLite format 3\0", 16))
            return verdict(V::NotADatabase, QStringLiteral("A(z) %1 fájl nem adatbázis.").arg(name) + kUnchanged
                                                + restoreHint + QStringLiteral(" (file is not a database)"));
    }

    return {};
}

// The file's tables and columns as `handle` reads them, against the schema.
DatabaseFileCheck checkLayoutOn(sqlite3 *handle, bool forWriting, const QString &name, const QString &restoreHint)
{
    Layout found;
    QString error;
    if (!readLayout(handle, &found, &error))
        return verdict(isMalformedText(error) ? V::Damaged : V::NotADatabase, databaseErrorMessage(name, error, forWriting));
    const QString problem = layoutProblemOf(found);
    if (!problem.isEmpty())
        return verdict(V::WrongLayout, QStringLiteral("A(z) %1 fájl nem a program adatbázisa, vagy hiányos: ").arg(name)
                                           + problem + kUnchanged + restoreHint);
    return {};
}

// The file this run found sound, by quick_check or by finding it as a clean close left it: only
// then does a clean close vouch for it.
std::mutex soundMutex;
QString soundPath;

void markSound(const QString &path)
{
    std::lock_guard<std::mutex> lock(soundMutex);
    soundPath = QFileInfo(path).absoluteFilePath();
}

bool knownSound(const QString &path)
{
    std::lock_guard<std::mutex> lock(soundMutex);
    return soundPath == QFileInfo(path).absoluteFilePath();
}

void forgetSound()
{
    std::lock_guard<std::mutex> lock(soundMutex);
    soundPath.clear();
}

// PRAGMA quick_check on an open read-only connection: the first findings name the damage.
DatabaseFileCheck quickCheckOn(const ReadOnlyConnection &conn, const QString &name, const QString &restoreHint,
                               bool forWriting)
{
    sqlite3_stmt *q = nullptr;
    int rc = sqlite3_prepare_v2(conn.get(), "PRAGMA quick_check", -1, &q, nullptr);
    QStringList findings;
    while (rc == SQLITE_OK && findings.size() < 3 && (rc = sqlite3_step(q)) == SQLITE_ROW) {
        findings << textColumn(q, 0);
        rc = SQLITE_OK;
    }
    const bool failed = rc != SQLITE_OK && rc != SQLITE_DONE && findings.isEmpty();
    const QString reason = failed ? conn.lastError() : QString();
    sqlite3_finalize(q);
    if (failed)
        return verdict(V::Damaged, databaseErrorMessage(name, reason, forWriting));
    if (findings != QStringList{QStringLiteral("ok")})
        return verdict(V::Damaged, QStringLiteral("A(z) %1 adatbázis megsérült: az ellenőrzés hibát talált benne.")
                                       .arg(name) + kUnchanged + restoreHint + QStringLiteral(" (")
                                       + findings.join(QStringLiteral("; ")) + u')');
    return {};
}
} // namespace

DatabaseFileCheck checkDatabaseFile(const QString &path, bool quickCheck, bool forWriting, const QString &shownName)
{
    const QString name = shownName.isEmpty() ? displayName(path) : shownName;
    // Only the database the program runs on is put back by hand; a chosen file is just refused.
    const QString restoreHint = forWriting ? restoreByHand(displayName(path)) : QString();
    if (const DatabaseFileCheck before = checkBeforeReading(path, forWriting, name, restoreHint); !before.ok())
        return before;

    ReadOnlyConnection conn(path);
    if (!conn.openError().isEmpty())
        return verdict(V::NotADatabase, databaseErrorMessage(name, conn.openError(), forWriting));
    if (const DatabaseFileCheck layout = checkLayoutOn(conn.get(), forWriting, name, restoreHint); !layout.ok())
        return layout;
    if (quickCheck) {
        const DatabaseFileCheck found = quickCheckOn(conn, name, restoreHint, forWriting);
        if (found.ok())
            markSound(path);
        return found;
    }
    return {};
}

DatabaseFileCheck openCheckedDatabase(const QString &path, bool quickCheck, bool forWriting, QString *openError)
{
    openError->clear();
    const QFileInfo fi(path);
    // A read-write connection would replay a journal left beside the file (and write it), and
    // one that cannot write goes by other rules: those files are looked at read-only first.
    const bool readWriteIsHarmless = !quickCheck && !hasLeftoverJournal(path)
        && !QFileInfo::exists(path + QStringLiteral("-journal")) && writableByMode(fi)
        && writableByMode(QFileInfo(fi.absolutePath()));
    if (!readWriteIsHarmless) {
        const DatabaseFileCheck check = checkDatabaseFile(path, quickCheck, forWriting);
        const bool readOnly = !forWriting && !writableByMode(fi);
        // A file that passed the look but does not open is told through `openError`.
        if (check.ok() && !(readOnly ? openDatabaseReadOnly(path, openError) : openDatabase(path, openError))
            && openError->isEmpty())
            *openError = QStringLiteral("Az adatbázis nem nyitható meg.");
        return check;
    }
    const QString name = displayName(path);
    const QString restoreHint = forWriting ? restoreByHand(name) : QString();
    DatabaseFileCheck check = checkBeforeReading(path, forWriting, name, restoreHint);
    if (!check.ok())
        return check;
    bool looked = false;
    openDatabaseAfterLook(path, [&](sqlite3 *handle) {
        check = checkLayoutOn(handle, forWriting, name, restoreHint);
        return check.ok();
    }, &looked, openError);
    if (!check.ok())
        openError->clear();
    return check;
}


QString damagedDatabaseMessage(const QString &fileName)
{
    return QStringLiteral("Az ellenőrzés sérült részt talált a(z) %1 adatbázisban. ").arg(fileName)
        + failureMessage(QString(), QStringLiteral("not authorized"));
}

namespace {
QString cleanCloseStampPath(const QString &path)
{
    const QFileInfo fi(path);
    const QString canonical = fi.canonicalFilePath();
    return (canonical.isEmpty() ? fi.absoluteFilePath() : canonical) + QStringLiteral(".ZIRP.clean");
}

// Size, modification time and SQLite's file change counter (bytes 24 to 27 of the header).
QByteArray fileStamp(const QString &path)
{
    const QFileInfo fi(path);
    QFile f(path);
    if (!fi.isFile() || !f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray header = f.read(28);
    if (header.size() < 28)
        return {};
    const quint32 counter = (quint32(quint8(header[24])) << 24) | (quint32(quint8(header[25])) << 16)
        | (quint32(quint8(header[26])) << 8) | quint32(quint8(header[27]));
    return QByteArray::number(fi.size()) + ' ' + QByteArray::number(fi.lastModified().toMSecsSinceEpoch()) + ' '
        + QByteArray::number(counter) + '\n';
}
} // namespace

void recordCleanClose(const QString &path)
{
    // A file this run never found sound (a read that checked nothing) gets no stamp: it would
    // vouch for damage that was there before.
    const QByteArray stamp = knownSound(path) ? fileStamp(path) : QByteArray();
    QString ignored;
    // A stamp that cannot be written only costs a check at the next write.
    if (stamp.isEmpty() || !saveFileBytes(cleanCloseStampPath(path), stamp, &ignored))
        QFile::remove(cleanCloseStampPath(path));
}

bool changedSinceCleanClose(const QString &path)
{
    QFile f(cleanCloseStampPath(path));
    if (!f.open(QIODevice::ReadOnly))
        return true;
    const QByteArray stamp = fileStamp(path);
    if (stamp.isEmpty() || f.read(256) != stamp)
        return true;
    markSound(path);
    return false;
}

namespace {
struct DamageGate {
    // A program that ends without closing its database still ends its check first.
    ~DamageGate()
    {
        stop = true;
        if (worker.joinable())
            worker.join();
    }
    std::mutex mutex;
    std::thread worker;
    std::shared_future<DatabaseFileCheck> result;
    std::atomic<bool> stop{false};
    std::atomic<bool> damaged{false};
};

DamageGate &damageGate()
{
    static DamageGate gate;
    return gate;
}

bool changesTheDatabase(int action)
{
    switch (action) {
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE:
    case SQLITE_CREATE_INDEX:
    case SQLITE_CREATE_TABLE:
    case SQLITE_CREATE_TRIGGER:
    case SQLITE_CREATE_VIEW:
    case SQLITE_DROP_INDEX:
    case SQLITE_DROP_TABLE:
    case SQLITE_DROP_TRIGGER:
    case SQLITE_DROP_VIEW:
    case SQLITE_ALTER_TABLE:
    case SQLITE_REINDEX:
    case SQLITE_ANALYZE:
        return true;
    default:
        return false;
    }
}

// Runs while a statement is prepared on the program's connection: only a change waits for the check.
int authorizeChange(void *, int action, const char *, const char *, const char *database, const char *)
{
    if (!changesTheDatabase(action) || (database && qstrcmp(database, "temp") == 0))
        return SQLITE_OK;
    DamageGate &gate = damageGate();
    std::shared_future<DatabaseFileCheck> pending;
    {
        std::lock_guard<std::mutex> lock(gate.mutex);
        pending = gate.result;
    }
    if (pending.valid())
        pending.wait();
    return gate.damaged ? SQLITE_DENY : SQLITE_OK;
}

int stopWhenAsked(void *flag)
{
    return static_cast<std::atomic<bool> *>(flag)->load() ? 1 : 0;
}
} // namespace

void startDamageCheck(const QString &path)
{
    stopDamageCheck();
    DamageGate &gate = damageGate();
    sqlite3 *handle = sqliteHandle(db());
    if (!handle)
        return;
    gate.stop = false;
    gate.damaged = false;
    forgetSound();
    auto task = std::make_shared<std::packaged_task<DatabaseFileCheck()>>([path, &gate] {
        ReadOnlyConnection conn(path);
        if (!conn.openError().isEmpty())
            return verdict(V::NotADatabase, databaseErrorMessage(displayName(path), conn.openError()));
        sqlite3_progress_handler(conn.get(), 1000, stopWhenAsked, &gate.stop);
        DatabaseFileCheck found = quickCheckOn(conn, displayName(path), QString(), false);
        if (!gate.stop && found.verdict == V::Damaged)
            gate.damaged = true;
        if (!gate.stop && found.ok())
            markSound(path);
        return gate.stop ? DatabaseFileCheck{} : found;
    });
    {
        std::lock_guard<std::mutex> lock(gate.mutex);
        gate.result = task->get_future().share();
    }
    sqlite3_set_authorizer(handle, authorizeChange, nullptr);
    gate.worker = std::thread([task] { (*task)(); });
}

std::optional<DatabaseFileCheck> damageCheckResult()
{
    DamageGate &gate = damageGate();
    std::lock_guard<std::mutex> lock(gate.mutex);
    if (!gate.result.valid() || gate.result.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        return std::nullopt;
    return gate.result.get();
}

void stopDamageCheck()
{
    DamageGate &gate = damageGate();
    gate.stop = true;
    if (gate.worker.joinable())
        gate.worker.join();
    {
        std::lock_guard<std::mutex> lock(gate.mutex);
        gate.result = {};
    }
    gate.damaged = false;
    if (sqlite3 *handle = sqliteHandle(db()))
        sqlite3_set_authorizer(handle, nullptr, nullptr);
}

} // namespace zirp
