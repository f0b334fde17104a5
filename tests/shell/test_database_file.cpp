// The database file under the command line: a file the user cannot write, a damaged file, and a
// disk too full to finish the closing checkpoint.
#include "clirun.h"
#include "common/testdb.h"
#include "data/database.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>

using namespace zirp;
using namespace zirp::test;

namespace {

const QString kPlate = QStringLiteral("ABC-123");

// The first value of `sql` in a database file read alone: immutable, so neither a -wal beside it
// is read nor anything is changed or left beside it; -1 when it cannot be read or, with
// `mustBeSound`, when quick_check finds it damaged.
qint64 countInFileAlone(const QString &path, const QString &sql, bool mustBeSound = true)
{
    const QString name = QStringLiteral("alone_") + QUuid::createUuid().toString(QUuid::Id128);
    qint64 n = -1;
    {
        QSqlDatabase conn = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        conn.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI"));
        conn.setDatabaseName(QStringLiteral("file:") + path + QStringLiteral("?immutable=1"));
        if (conn.open()) {
            QSqlQuery q(conn);
            const bool sound = !mustBeSound
                || (q.exec(QStringLiteral("PRAGMA quick_check")) && q.next() && q.value(0).toString() == QStringLiteral("ok"));
            if (sound && q.exec(sql) && q.next())
                n = q.value(0).toLongLong();
        }
        conn.close();
    }
    QSqlDatabase::removeDatabase(name);
    return n;
}

bool haveMountNamespace()
{
    QProcess probe;
    probe.start(QStringLiteral("unshare"), {QStringLiteral("-rm"), QStringLiteral("true")});
    return probe.waitForFinished(10000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0;
}

// Runs the command line on a copy of `database` on a tmpfs of `size` bytes of its own (a mount
// namespace of the command's own); what the disk held afterwards is copied into `keep`
// (rdb.zsd, and rdb.zsd-wal when one was left).
CliOutcome runOnSmallDisk(const QString &database, qint64 size, const QString &keep, const QStringList &arguments,
                          bool fillTheRest = false)
{
    QTemporaryDir mountPoint;
    const QString script = QStringLiteral(
        "mount -t tmpfs -o size=%1 tmpfs \"$MP\" || exit 99; cp \"$DB\" \"$MP/rdb.zsd\" || exit 98; "
        "%2 \"$@\"; rc=$?; cp \"$MP/rdb.zsd\" \"$KEEP/\"; [ -f \"$MP/rdb.zsd-wal\" ] && cp \"$MP/rdb.zsd-wal\" \"$KEEP/\"; "
        "exit $rc").arg(size).arg(fillTheRest ? QStringLiteral("cat /dev/zero > \"$MP/tele\" 2>/dev/null;") : QString());
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MP"), mountPoint.path());
    env.insert(QStringLiteral("DB"), database);
    env.insert(QStringLiteral("KEEP"), keep);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("unshare"),
            QStringList{QStringLiteral("-rm"), QStringLiteral("sh"), QStringLiteral("-c"), script, QStringLiteral("sh"),
                        QStringLiteral(ZIRP_CLI_PATH), QStringLiteral("--db"), mountPoint.path() + QStringLiteral("/rdb.zsd")}
                + arguments);
    EXPECT_TRUE(p.waitForFinished(120000));
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

class DatabaseFile : public CliTest {};

} // namespace

// A file the user cannot write is only read, and nothing is made beside it; once it is made
// writable, as the message for writing says, writes go in. File modes do not stop an administrator,
// so what shows the fault is what is left beside the file: SQLite, left to itself, would make a -wal
// and -shm with the file's read-only mode, which then refuse every later write.
TEST_F(DatabaseFile, AReadOnlyFileIsReadWithoutWorkFilesAndWritableOnceAllowed)
{
    closeDatabase();
    const QString path = database->path();
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    const CliOutcome read = cli({QStringLiteral("cars")});
    EXPECT_EQ(read.code, 0) << read.err.toStdString();
    EXPECT_TRUE(read.out.startsWith(kPlate)) << read.out.toStdString();
    for (const char *suffix : {"-wal", "-shm", "-journal"})
        EXPECT_FALSE(QFileInfo::exists(path + QLatin1String(suffix))) << suffix;

    const QStringList write{QStringLiteral("odometer"), QStringLiteral("--car"), kPlate, QStringLiteral("--date"),
                            QStringLiteral("2024.01.01"), QStringLiteral("--km"), QStringLiteral("10000")};
    const CliOutcome refused = cli(write);
    EXPECT_EQ(refused.code, 1);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("csak olvasható"))) << refused.err.toStdString();
    EXPECT_TRUE(refused.err.contains(QStringLiteral("adjon írási jogot"))) << refused.err.toStdString();

    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
    const CliOutcome written = cli(write);
    EXPECT_EQ(written.code, 0) << written.err.toStdString();
    EXPECT_EQ(countInFileAlone(path, QStringLiteral("SELECT COUNT(*) FROM kmora")), 1);
}

// Leftover work files the user cannot write are named with what to do, for reading as for writing.
TEST_F(DatabaseFile, ReadOnlyLeftoverWorkFilesAreNamedWithWhatToDo)
{
    closeDatabase();
    const QString path = database->path();
    writeBytes(path + QStringLiteral("-shm"), QByteArray(32768, '\0'));
    ASSERT_TRUE(QFile::setPermissions(path + QStringLiteral("-shm"), QFile::ReadOwner));
    for (const QString &command : {QStringLiteral("cars"), QStringLiteral("check")}) {
        const CliOutcome o = cli({command});
        EXPECT_EQ(o.code, 1) << command.toStdString();
        EXPECT_TRUE(o.err.contains(QStringLiteral("rdb.zsd-shm"))) << o.err.toStdString();
        EXPECT_TRUE(o.err.contains(QStringLiteral("törölje"))) << o.err.toStdString();
    }
}

// A file changed since the program last closed it is checked before the first write: a damaged
// one is refused for writing, pointing to the restore, and left as it was. Reading it stays possible.
TEST_F(DatabaseFile, ADamagedFileIsRefusedForWritingAndLeftAsItWas)
{
    closeDatabase();
    const QString path = database->path();
    damageTable(path, QStringLiteral("matrica"));
    const QByteArray before = fileChecksum(path);
    const CliOutcome o = cli({QStringLiteral("odometer"), QStringLiteral("--car"), kPlate, QStringLiteral("--date"),
                              QStringLiteral("2024.01.01"), QStringLiteral("--km"), QStringLiteral("10000")});
    EXPECT_EQ(o.code, 1);
    EXPECT_TRUE(o.err.contains(QStringLiteral("sérült"))) << o.err.toStdString();
    EXPECT_TRUE(o.err.contains(QStringLiteral("„Biztonsági mentés” → „Visszaállítás...”"))) << o.err.toStdString();
    EXPECT_EQ(fileChecksum(path), before);
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral("-wal")));

    const CliOutcome read = cli({QStringLiteral("cars")});
    EXPECT_EQ(read.code, 0) << read.err.toStdString();
    EXPECT_TRUE(read.out.startsWith(kPlate));
}

// A file the program closed cleanly is not checked again before a write; one changed since is.
TEST_F(DatabaseFile, OnlyAFileChangedSinceTheCleanCloseIsCheckedBeforeAWrite)
{
    closeDatabase();
    const QString path = database->path();
    const QStringList write{QStringLiteral("odometer"), QStringLiteral("--car"), kPlate, QStringLiteral("--date"),
                            QStringLiteral("2024.01.01"), QStringLiteral("--km"), QStringLiteral("10000")};
    ASSERT_EQ(cli(write).code, 0);
    // Damage that comes without the program knowing: bytes of a page overwritten in place, the
    // size, the change counter and the modification time as they were. The stamp then matches
    // and the write is not held up.
    const qint64 page = countInFileAlone(path, QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = 'matrica'"));
    const qint64 pageSize = countInFileAlone(path, QStringLiteral("PRAGMA page_size"));
    ASSERT_GT(page, 1);
    const QDateTime modified = QFileInfo(path).lastModified();
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.seek((page - 1) * pageSize));
        ASSERT_EQ(f.write(QByteArray(64, '\xFF')), 64);
        f.close();
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(modified, QFileDevice::FileModificationTime));
    }
    ASSERT_EQ(countInFileAlone(path, QStringLiteral("SELECT 1")), -1) << "the page must be damaged";
    const QStringList second{QStringLiteral("odometer"), QStringLiteral("--car"), kPlate, QStringLiteral("--date"),
                             QStringLiteral("2024.02.01"), QStringLiteral("--km"), QStringLiteral("11000")};
    const CliOutcome secondRun = cli(second);
    EXPECT_EQ(secondRun.code, 0) << secondRun.err.toStdString();
    // Touched since (a copy over it, another program): checked, and the damage found.
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(modified.addSecs(60), QFileDevice::FileModificationTime));
    }
    const QStringList third{QStringLiteral("odometer"), QStringLiteral("--car"), kPlate, QStringLiteral("--date"),
                            QStringLiteral("2024.03.01"), QStringLiteral("--km"), QStringLiteral("12000")};
    const CliOutcome refused = cli(third);
    EXPECT_EQ(refused.code, 1);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("sérült"))) << refused.err.toStdString();
}

// The closing checkpoint of a command that wrote, on disks with less and less room. Whatever the
// room, the command either ends well with the file alone complete, or says what failed; when it is
// the checkpoint, it says that the data are safe in the log and how to finish, and the next start
// with room does finish it.
TEST_F(DatabaseFile, ACheckpointThatCannotFinishIsReportedAndTheNextStartFinishesIt)
{
    if (!haveMountNamespace())
        GTEST_SKIP() << "no user and mount namespace here (unshare -rm), so no small disk can be made";
    closeDatabase();
    const QStringList generate{QStringLiteral("generate"), QStringLiteral("--car"), kPlate, QStringLiteral("--from"),
                               QStringLiteral("2024.01.01"), QStringLiteral("--to"), QStringLiteral("2024.03.31"),
                               QStringLiteral("--km"), QStringLiteral("20000"), QStringLiteral("--seed"),
                               QStringLiteral("5")};
    // With room: how many trips the run books.
    QTemporaryDir roomy;
    const QString reference = roomy.path() + QStringLiteral("/rdb.zsd");
    ASSERT_TRUE(QFile::copy(database->path(), reference));
    const CliOutcome full = runCli(reference, generate);
    ASSERT_EQ(full.code, 0) << full.err.toStdString();
    const qint64 trips = countInFileAlone(reference, QStringLiteral("SELECT COUNT(*) FROM utazas"));
    ASSERT_GT(trips, 100);

    const qint64 size = QFileInfo(database->path()).size();
    bool checkpointFailed = false;
    for (qint64 room = 16 * 1024; room <= 1024 * 1024; room += 16 * 1024) {
        SCOPED_TRACE(room);
        QTemporaryDir keep;
        const CliOutcome o = runOnSmallDisk(database->path(), size + room, keep.path(), generate);
        ASSERT_LT(o.code, 98) << o.err.toStdString();
        const QString kept = keep.path() + QStringLiteral("/rdb.zsd");
        if (o.code == 0) {
            EXPECT_TRUE(o.err.isEmpty()) << o.err.toStdString();
            // The promise of a clean end: the file alone holds every trip.
            EXPECT_EQ(countInFileAlone(kept, QStringLiteral("SELECT COUNT(*) FROM utazas")), trips);
            break;
        }
        EXPECT_TRUE(o.err.contains(QStringLiteral("megtelt a lemez"), Qt::CaseInsensitive)) << o.err.toStdString();
        if (!o.err.contains(QStringLiteral("naplófájl")))
            continue;  // the generation itself found no room: told, and nothing booked
        checkpointFailed = true;
        EXPECT_TRUE(o.err.contains(QStringLiteral("biztonságban vannak a naplófájlban"))) << o.err.toStdString();
        EXPECT_TRUE(o.err.contains(QStringLiteral("ne másolja"))) << o.err.toStdString();
        EXPECT_TRUE(o.err.contains(QStringLiteral("indítsa el újra"))) << o.err.toStdString();
        ASSERT_TRUE(QFileInfo::exists(kept + QStringLiteral("-wal")));
        // The next start with room finishes the checkpoint: then the file alone is complete.
        const CliOutcome next = runCli(kept, {QStringLiteral("cars")});
        EXPECT_EQ(next.code, 0) << next.err.toStdString();
        EXPECT_EQ(countInFileAlone(kept, QStringLiteral("SELECT COUNT(*) FROM utazas")), trips);
    }
    EXPECT_TRUE(checkpointFailed) << "no room left the checkpoint short; the sweep missed it";
}

// Opening a database on a disk with no room left names the full disk, not a missing permission.
TEST_F(DatabaseFile, OpeningOnAFullDiskSaysTheDiskIsFull)
{
    if (!haveMountNamespace())
        GTEST_SKIP() << "no user and mount namespace here (unshare -rm), so no full disk can be made";
    closeDatabase();
    QTemporaryDir keep;
    const CliOutcome o = runOnSmallDisk(database->path(), QFileInfo(database->path()).size() + 64 * 1024, keep.path(),
                                        {QStringLiteral("cars")}, true);
    ASSERT_LT(o.code, 98) << o.err.toStdString();
    EXPECT_EQ(o.code, 1);
    EXPECT_TRUE(o.err.contains(QStringLiteral("megtelt a lemez"))) << o.err.toStdString();
    EXPECT_FALSE(o.err.contains(QStringLiteral("írási jog"))) << o.err.toStdString();
}
