#include "common/testdb.h"
#include "data/backup.h"
#include "data/database.h"
#include "data/dbcheck.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QUuid>

using namespace zirp;
using zirp::test::DbTest;

namespace {

// Rows of a table in a database file, read through a connection of its own.
qint64 countIn(const QString &path, const QString &table)
{
    const QString name = QStringLiteral("count_") + QUuid::createUuid().toString(QUuid::Id128);
    qint64 n = -1;
    {
        QSqlDatabase conn = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        conn.setDatabaseName(path);
        conn.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (conn.open()) {
            QSqlQuery q(conn);
            if (q.exec(QStringLiteral("SELECT COUNT(*) FROM ") + table) && q.next())
                n = q.value(0).toLongLong();
        }
        conn.close();
    }
    QSqlDatabase::removeDatabase(name);
    return n;
}

using test::damageTable;
using test::execOnFile;
using test::writeBytes;


class BackupTest : public DbTest {};

} // namespace

TEST_F(BackupTest, BadFilesAreRefusedAndLeftByteForByte)
{
    struct Case {
        const char *what;
        std::function<void(const QString &)> make;
        DatabaseFileCheck::Verdict verdict;
        const char *saying;  // a part of the message
    };
    auto fromFixture = [](const QString &path, const QString &sql) {
        test::copyFixtureTo(path);
        execOnFile(path, {sql});
    };
    using V = DatabaseFileCheck::Verdict;
    const Case cases[] = {
        {"empty", [](const QString &p) { writeBytes(p, {}); }, V::Empty, "üres (0 bájt)"},
        {"text", [](const QString &p) { writeBytes(p, QByteArray("Ez egy levél, nem adatbázis.\n").repeated(200)); },
         V::NotADatabase, "nem adatbázis"},
        {"other program",
         [](const QString &p) { execOnFile(p, {QStringLiteral("CREATE TABLE recept (nev TEXT, hozzavalok TEXT)")}); },
         V::WrongLayout, "„auto” tábla"},
        {"table missing", [&](const QString &p) { fromFixture(p, QStringLiteral("DROP TABLE utazas")); },
         V::WrongLayout, "„utazas” tábla"},
        {"column missing",
         [&](const QString &p) { fromFixture(p, QStringLiteral("ALTER TABLE partner DROP COLUMN comment")); },
         V::WrongLayout, "„partner” táblájából hiányzik: comment"},
        {"damaged", [&](const QString &p) {
             fromFixture(p, QStringLiteral("SELECT 1"));
             damageTable(p, QStringLiteral("auto"));
         }, V::Damaged, "megsérült"},
    };
    for (const Case &c : cases) {
        QTemporaryDir dir;
        const QString path = dir.path() + QStringLiteral("/rdb.zsd");
        c.make(path);
        const QByteArray before = test::fileChecksum(path);
        const QStringList filesBefore = QDir(dir.path()).entryList(QDir::Files);
        // quick_check as after an unclean end: the damaged page must be found.
        const DatabaseFileCheck check = checkDatabaseFile(path, true, true);
        EXPECT_EQ(check.verdict, c.verdict) << c.what;
        EXPECT_TRUE(check.message.contains(QString::fromUtf8(c.saying))) << c.what << ": " << check.message.toStdString();
        EXPECT_EQ(test::fileChecksum(path), before) << c.what;
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), filesBefore) << c.what;

        // The command line's start looks at the file on its own read-write connection before
        // setting anything on it: the same verdict, nothing written, nothing left beside it.
        QString openError;
        const DatabaseFileCheck opened = openCheckedDatabase(path, false, true, &openError);
        if (c.verdict == V::Damaged) {
            // Only quick_check finds this one, which an unclean end asks for (read-only first).
            EXPECT_TRUE(opened.ok()) << c.what;
            closeDatabase();
            continue;
        }
        EXPECT_EQ(opened.verdict, c.verdict) << c.what;
        EXPECT_EQ(opened.message, check.message) << c.what;
        EXPECT_TRUE(openError.isEmpty()) << c.what;
        EXPECT_FALSE(db().isOpen() && db().databaseName() == path) << c.what;
        EXPECT_EQ(test::fileChecksum(path), before) << c.what;
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), filesBefore) << c.what;
    }
}

TEST_F(BackupTest, AGoodFileIsOpenedWithItsCatalogueReadOnce)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/rdb.zsd");
    test::copyFixtureTo(path);
    // An older file: the table added since comes at open, as openDatabase adds it.
    execOnFile(path, {QStringLiteral("DROP TABLE kmora")});
    QString openError;
    const DatabaseFileCheck check = openCheckedDatabase(path, false, true, &openError);
    EXPECT_TRUE(check.ok()) << check.message.toStdString();
    EXPECT_TRUE(openError.isEmpty()) << openError.toStdString();
    ASSERT_TRUE(db().isOpen());
    EXPECT_EQ(db().databaseName(), path);
    EXPECT_EQ(scalar(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = 'kmora'")), 1);
    // After an unclean end the file is checked read-only first (quick_check included).
    closeDatabase();
    EXPECT_TRUE(openCheckedDatabase(path, true, true, &openError).ok());
    EXPECT_TRUE(db().isOpen());
}

TEST_F(BackupTest, ReadOnlyPlacesAreNamedBeforeAnythingOpens)
{
    using V = DatabaseFileCheck::Verdict;
    struct Case {
        const char *what;
        std::function<void(const QString &dir, const QString &db)> make;
        V verdict;
        const char *saying;
    };
    const Case cases[] = {
        {"read-only file", [](const QString &, const QString &db) { QFile::setPermissions(db, QFile::ReadOwner); },
         V::ReadOnlyFile, "csak olvasható"},
        {"read-only folder",
         [](const QString &dir, const QString &) {
             QFile::setPermissions(dir, QFile::ReadOwner | QFile::ExeOwner);
         },
         V::ReadOnlyFolder, "mappájába"},
        {"leftover read-only -shm",
         [](const QString &, const QString &db) {
             writeBytes(db + "-shm", QByteArray(32768, '\0'));
             QFile::setPermissions(db + "-shm", QFile::ReadOwner);
         },
         V::ReadOnlyLeftover, "rdb.zsd-shm"},
    };
    for (const Case &c : cases) {
        QTemporaryDir dir;
        const QString db = dir.path() + QStringLiteral("/rdb.zsd");
        test::copyFixtureTo(db);
        c.make(dir.path(), db);
        const QByteArray before = test::fileChecksum(db);
        const DatabaseFileCheck check = checkDatabaseFile(db, false, true);
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        EXPECT_EQ(check.verdict, c.verdict) << c.what;
        EXPECT_TRUE(check.message.contains(QString::fromUtf8(c.saying))) << c.what << ": " << check.message.toStdString();
        EXPECT_EQ(test::fileChecksum(db), before) << c.what;
    }
}

TEST_F(BackupTest, SqliteErrorsGetAHungarianSentenceFirst)
{
    for (const char *english : {"file is not a database", "database disk image is malformed",
                                "attempt to write a readonly database", "unable to open database file"}) {
        const QString m = databaseErrorMessage(QStringLiteral("rdb.zsd"), QString::fromLatin1(english));
        EXPECT_TRUE(m.startsWith(QStringLiteral("A(z) rdb.zsd"))) << m.toStdString();
        EXPECT_TRUE(m.endsWith(QStringLiteral("(") + QString::fromLatin1(english) + u')')) << m.toStdString();
    }
}

TEST_F(BackupTest, CrashLeftJournalIsKeptAndTheBackupHoldsItsRows)
{
    // A copy that "crashed": its last rows live only in the -wal beside it.
    QTemporaryDir crashed;
    const QString live = crashed.path() + QStringLiteral("/rdb.zsd");
    {
        const QString writer = database->dir() + QStringLiteral("/writer.zsd");
        test::copyFixtureTo(writer);
        QSqlDatabase conn = openNamedDatabase(writer, QStringLiteral("writer"));
        ASSERT_TRUE(conn.isOpen());
        QSqlQuery q(conn);
        ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA wal_autocheckpoint=0")));
        for (int i = 0; i < 25; ++i)
            ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO utazas (rendszam, datum, km) VALUES ('WAL001', '2024-01-05', %1)").arg(i)));
        ASSERT_TRUE(QFile::copy(writer, live));
        ASSERT_TRUE(QFile::copy(writer + QStringLiteral("-wal"), live + QStringLiteral("-wal")));
        conn.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("writer"));
    ASSERT_TRUE(hasLeftoverJournal(live));

    ASSERT_TRUE(checkDatabaseFile(live, true, true).ok());
    ASSERT_TRUE(QFileInfo::exists(live + QStringLiteral("-wal"))) << "the check must not lose the journal";
    closeDatabase();
    ASSERT_TRUE(openDatabase(live));
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT COUNT(*) FROM utazas WHERE rendszam = 'WAL001'")), 25);

    const QString target = crashed.path() + u'/' + defaultBackupFileName(QDate(2025, 3, 1));
    EXPECT_TRUE(target.endsWith(QStringLiteral("rdb-mentes-2025-03-01.zsd")));
    QString error;
    ASSERT_TRUE(backupDatabase(db(), target, &error)) << error.toStdString();
    // The backup stands alone: moved away from everything, it still has every row.
    QTemporaryDir elsewhere;
    const QString moved = elsewhere.path() + QStringLiteral("/copy.zsd");
    ASSERT_TRUE(QFile::copy(target, moved));
    EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral("-wal")));
    EXPECT_EQ(countIn(moved, QStringLiteral("utazas WHERE rendszam = 'WAL001'")), 25);
    EXPECT_EQ(countIn(moved, QStringLiteral("varos")), countIn(live, QStringLiteral("varos")));
    EXPECT_EQ(QDir(crashed.path()).entryList({QStringLiteral(".*tmp*")}, QDir::Files | QDir::Hidden), QStringList());

    // The live database itself is never a target.
    EXPECT_FALSE(backupDatabase(db(), live, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(checkDatabaseFile(live, true, false).ok());
}

TEST_F(BackupTest, RestoreSwapsInACheckedBackupAndDropsTheStaleJournal)
{
    const QString live = database->path();
    test::addCar(QStringLiteral("MENT01"));
    const QString backup = database->dir() + QStringLiteral("/mentes.zsd");
    ASSERT_TRUE(backupDatabase(db(), backup));

    // Work after the backup, kept in the -wal only.
    EXPECT_TRUE(exec(QStringLiteral("PRAGMA wal_autocheckpoint=0")));
    test::addCar(QStringLiteral("UTANA1"));
    EXPECT_TRUE(exec(QStringLiteral("DELETE FROM auto WHERE rsz = 'MENT01'")));

    QString error;
    ASSERT_TRUE(restoreDatabase(backup, live, &error)) << error.toStdString();
    ASSERT_TRUE(db().isOpen());
    EXPECT_EQ(stringColumn(QStringLiteral("SELECT rsz FROM auto ORDER BY rsz")), QStringList{"MENT01"});
    EXPECT_TRUE(checkDatabaseFile(live, true, true).ok());
    // The backup was only read.
    EXPECT_EQ(countIn(backup, QStringLiteral("auto")), 1);
    EXPECT_EQ(QDir(database->dir()).entryList({QStringLiteral(".*tmp*")}, QDir::Files | QDir::Hidden), QStringList());
}

// A restore whose checkpoint cannot fold the log (a reader holds it) must keep the -wal: the
// rows that live only there would be gone if the swap then failed. Nothing is swapped, the
// database stays open with every row.
TEST_F(BackupTest, RestoreKeepsTheLogWhenTheCheckpointCannotEmptyIt)
{
    const QString live = database->path();
    test::addCar(QStringLiteral("MENT01"));
    const QString backup = database->dir() + QStringLiteral("/mentes.zsd");
    ASSERT_TRUE(backupDatabase(db(), backup));
    ASSERT_TRUE(exec(QStringLiteral("PRAGMA wal_autocheckpoint=0")));
    const QString readerName = QStringLiteral("reader");
    {
        QSqlDatabase reader = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), readerName);
        reader.setDatabaseName(live);
        ASSERT_TRUE(reader.open());
        QSqlQuery hold(reader);
        ASSERT_TRUE(hold.exec(QStringLiteral("BEGIN")));
        ASSERT_TRUE(hold.exec(QStringLiteral("SELECT COUNT(*) FROM auto")) && hold.next());
        test::addCar(QStringLiteral("UTANA1"));  // after the reader's snapshot: only in the log

        QString error;
        EXPECT_FALSE(restoreDatabase(backup, live, &error));
        EXPECT_TRUE(error.startsWith(QStringLiteral("A visszaállítás nem sikerült, az adatbázis változatlan maradt")))
            << error.toStdString();
        EXPECT_GT(QFileInfo(live + QStringLiteral("-wal")).size(), 0) << "the log must stay";
        hold.finish();
        EXPECT_TRUE(hold.exec(QStringLiteral("COMMIT")));
        reader.close();
    }
    QSqlDatabase::removeDatabase(readerName);
    ASSERT_TRUE(db().isOpen());
    EXPECT_EQ(stringColumn(QStringLiteral("SELECT rsz FROM auto ORDER BY rsz")),
              (QStringList{QStringLiteral("MENT01"), QStringLiteral("UTANA1")}));
    EXPECT_EQ(QDir(database->dir()).entryList({QStringLiteral(".*tmp*")}, QDir::Files | QDir::Hidden), QStringList());
}

TEST_F(BackupTest, RestoreRefusesADamagedOrForeignFileAndChangesNothing)
{
    const QString live = database->path();
    test::addCar(QStringLiteral("MARAD1"));
    const QString damaged = database->dir() + QStringLiteral("/serult.zsd");
    ASSERT_TRUE(backupDatabase(db(), damaged));
    damageTable(damaged, QStringLiteral("auto"));
    const QString foreign = database->dir() + QStringLiteral("/idegen.zsd");
    writeBytes(foreign, "SQLite format 3");

    for (const QString &source : {damaged, foreign}) {
        EXPECT_TRUE(exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")));
        const QByteArray before = test::fileChecksum(live);
        const QByteArray sourceBefore = test::fileChecksum(source);
        QString error;
        EXPECT_FALSE(restoreDatabase(source, live, &error));
        EXPECT_TRUE(error.startsWith(QStringLiteral("A kiválasztott fájlból nem lehet visszaállítani"))) << error.toStdString();
        // The chosen file is named, not the copy that was checked in its stead.
        EXPECT_TRUE(error.contains(QFileInfo(source).fileName())) << error.toStdString();
        EXPECT_FALSE(error.contains(QStringLiteral(".tmp"))) << error.toStdString();
        EXPECT_EQ(test::fileChecksum(live), before);
        EXPECT_EQ(test::fileChecksum(source), sourceBefore);
        ASSERT_TRUE(db().isOpen());
        EXPECT_EQ(stringColumn(QStringLiteral("SELECT rsz FROM auto")), QStringList{"MARAD1"});
    }
    EXPECT_EQ(QDir(database->dir()).entryList({QStringLiteral(".*tmp*")}, QDir::Files | QDir::Hidden), QStringList());
}

TEST_F(BackupTest, CleanCloseLeavesTheFileComplete)
{
    const QString live = database->path();
    EXPECT_TRUE(exec(QStringLiteral("PRAGMA wal_autocheckpoint=0")));
    test::addCar(QStringLiteral("ZARAS1"));
    ASSERT_TRUE(checkpointAndClose());
    EXPECT_FALSE(db().isOpen());
    EXPECT_FALSE(QFileInfo::exists(live + QStringLiteral("-wal")) && QFileInfo(live + QStringLiteral("-wal")).size() > 0);
    QTemporaryDir elsewhere;
    ASSERT_TRUE(QFile::copy(live, elsewhere.path() + QStringLiteral("/rdb.zsd")));
    EXPECT_EQ(countIn(elsewhere.path() + QStringLiteral("/rdb.zsd"), QStringLiteral("auto WHERE rsz = 'ZARAS1'")), 1);
}

// An empty -wal beside a cleanly closed file holds nothing to recover: no unclean end, no full
// check; one with frames in it still counts as the trace of a crash.
TEST_F(BackupTest, OnlyAJournalWithContentMeansAnUncleanEnd)
{
    const QString live = database->path();
    EXPECT_TRUE(exec(QStringLiteral("PRAGMA wal_autocheckpoint=0")));
    test::addCar(QStringLiteral("URES01"));
    ASSERT_TRUE(checkpointAndClose());
    writeBytes(live + QStringLiteral("-wal"), QByteArray());
    ASSERT_TRUE(QFileInfo::exists(live + QStringLiteral("-wal")));
    EXPECT_FALSE(hasLeftoverJournal(live));
    EXPECT_TRUE(checkDatabaseFile(live, true, true).ok());
    writeBytes(live + QStringLiteral("-wal"), QByteArray(32, '\x37'));
    EXPECT_TRUE(hasLeftoverJournal(live));
}

// The backup copies the file's bytes when a checkpoint empties the log, and SQLite's pages when a
// reader keeps the log from emptying; either way every committed row is in it, the rows still
// in the log included.
TEST_F(BackupTest, TheBackupHoldsTheRowsStillInTheLogWhetherOrNotTheLogCanBeEmptied)
{
    ASSERT_TRUE(exec(QStringLiteral("PRAGMA wal_autocheckpoint=0")));
    const auto addTrips = [](int from, int n) {
        for (int i = from; i < from + n; ++i)
            ASSERT_TRUE(exec(QStringLiteral("INSERT INTO utazas (rendszam, datum, km) VALUES ('LOG001', '2024-01-05', ?)"),
                             {i}));
    };
    addTrips(0, 30);
    const QString live = db().databaseName();
    ASSERT_GT(QFileInfo(live + QStringLiteral("-wal")).size(), 0) << "the rows must still be in the log";

    QTemporaryDir out;
    const struct {
        const char *name;
        bool readerHoldsTheLog;
    } cases[] = {{"a reader holds the log", true}, {"the log can be emptied", false}};
    int expected = 30;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString readerName = QStringLiteral("reader");
        {
            QSqlDatabase reader = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), readerName);
            reader.setDatabaseName(live);
            ASSERT_TRUE(reader.open());
            QSqlQuery hold(reader);
            if (c.readerHoldsTheLog) {
                ASSERT_TRUE(hold.exec(QStringLiteral("BEGIN")));
                ASSERT_TRUE(hold.exec(QStringLiteral("SELECT COUNT(*) FROM utazas")) && hold.next());
            }
            addTrips(expected, 5);  // after the reader's snapshot: in the log whatever happens
            expected += 5;
            const QString target = out.filePath(QString::fromLatin1(c.name) + QStringLiteral(".zsd"));
            QString error;
            ASSERT_TRUE(backupDatabase(db(), target, &error)) << error.toStdString();
            if (c.readerHoldsTheLog) {
                EXPECT_GT(QFileInfo(live + QStringLiteral("-wal")).size(), 0) << "the reader kept the log";
                hold.finish();
                EXPECT_TRUE(hold.exec(QStringLiteral("COMMIT")));
            }
            hold.finish();
            reader.close();
            EXPECT_EQ(countIn(target, QStringLiteral("utazas WHERE rendszam = 'LOG001'")), expected);
            EXPECT_TRUE(checkDatabaseFile(target, true, true).ok());
            EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral("-wal")));
        }
        QSqlDatabase::removeDatabase(readerName);
    }
    // The program's connection goes on writing after either copy.
    addTrips(expected, 1);
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT COUNT(*) FROM utazas WHERE rendszam = 'LOG001'")), expected + 1);
}

// A damaged database gives no backup: the copy is checked (quick_check) before it is called done,
// and the message says that the database itself is damaged and how to get back a sound one.
TEST_F(BackupTest, ABackupOfADamagedFileIsRefusedAndLeavesNothing)
{
    QTemporaryDir dir;
    const QString live = dir.path() + QStringLiteral("/rdb.zsd");
    test::copyFixtureTo(live);
    damageTable(live, QStringLiteral("szerviz"));
    closeDatabase();
    ASSERT_TRUE(openDatabase(live));
    QTemporaryDir out;
    const QString target = out.filePath(QStringLiteral("mentes.zsd"));
    QString error;
    EXPECT_FALSE(backupDatabase(db(), target, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("sérült"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("„Biztonsági mentés” → „Visszaállítás...”"))) << error.toStdString();
    EXPECT_TRUE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    closeDatabase();
}

// What the program last closed cleanly is told from a file changed since, in every way that
// leaves a trace in the size, the modification time or SQLite's change counter.
TEST_F(BackupTest, AFileChangedSinceItsCleanCloseIsToldApart)
{
    const QString live = database->path();
    EXPECT_TRUE(changedSinceCleanClose(live)) << "nothing recorded yet";
    // A close without any check this run vouches for nothing.
    ASSERT_TRUE(checkpointAndClose());
    EXPECT_TRUE(changedSinceCleanClose(live));
    ASSERT_TRUE(openDatabase(live));
    ASSERT_TRUE(checkDatabaseFile(live, true, true).ok());
    ASSERT_TRUE(checkpointAndClose());
    EXPECT_FALSE(changedSinceCleanClose(live));
    const struct {
        const char *what;
        std::function<void()> change;
    } cases[] = {
        {"another program writes a row", [&] { execOnFile(live, {QStringLiteral("INSERT INTO utazas (rendszam, datum, km) VALUES ('MAS001', '2024-01-05', 3)")}); }},
        {"bytes overwritten in place", [&] { damageTable(live, QStringLiteral("matrica")); }},
        {"only the time", [&] {
             QFile f(live);
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             ASSERT_TRUE(f.setFileTime(QFileInfo(live).lastModified().addSecs(-3600), QFileDevice::FileModificationTime));
         }},
    };
    for (const auto &c : cases) {
        // The clean close lies a day back, as it does in use: a change written within the same
        // tick of the file system's clock would otherwise leave the same modification time.
        {
            QFile f(live);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addDays(-1), QFileDevice::FileModificationTime));
        }
        recordCleanClose(live);
        ASSERT_FALSE(changedSinceCleanClose(live)) << c.what;
        c.change();
        EXPECT_TRUE(changedSinceCleanClose(live)) << c.what;
    }
}

// The check that runs beside the user's work: a change waits for it, and once it found damage
// every change is refused with the advice to restore; a sound file takes changes as before.
TEST_F(BackupTest, TheDamageCheckBesideTheWorkHoldsBackChangesToADamagedFile)
{
    for (const bool damaged : {false, true}) {
        SCOPED_TRACE(damaged ? "damaged" : "sound");
        QTemporaryDir dir;
        const QString live = dir.path() + QStringLiteral("/rdb.zsd");
        test::copyFixtureTo(live);
        if (damaged)
            damageTable(live, QStringLiteral("szerviz"));
        closeDatabase();
        ASSERT_TRUE(openDatabase(live));
        startDamageCheck(live);
        // At once, before the check can have ended: the change waits for it.
        QString error;
        const bool added = exec(QStringLiteral("INSERT INTO utazas (rendszam, datum, km) VALUES ('UJ0001', '2024-01-05', 3)"), {}, &error);
        ASSERT_TRUE(damageCheckResult().has_value());
        EXPECT_EQ(damageCheckResult()->verdict == DatabaseFileCheck::Verdict::Damaged, damaged);
        EXPECT_EQ(added, !damaged) << error.toStdString();
        if (damaged) {
            EXPECT_TRUE(failureMessage(QStringLiteral("A mentés nem sikerült"), error)
                            .contains(QStringLiteral("„Biztonsági mentés” → „Visszaállítás...”")))
                << error.toStdString();
            EXPECT_FALSE(exec(QStringLiteral("DELETE FROM utazas")));
            // Reading goes on.
            EXPECT_GT(scalarInt(QStringLiteral("SELECT COUNT(*) FROM varos")), 0);
        }
        closeDatabase();
        EXPECT_EQ(countIn(live, QStringLiteral("utazas WHERE rendszam = 'UJ0001'")), damaged ? 0 : 1);
    }
}
