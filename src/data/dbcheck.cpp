#include "data/dbcheck.h"
#include "data/database.h"
#include "data/schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QUrl>
#include <sqlite3.h>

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
        // A file that passed the look but does not open is told through `openError`.
        if (check.ok() && !openDatabase(path, openError) && openError->isEmpty())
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

} // namespace zirp
