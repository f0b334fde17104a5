// The window program and a batch job on one database: the real window process holds the lock,
// and every name of its file (the path, a symbolic link, a hard link) is refused to the batch job.
#include "clirun.h"
#include "common/testdb.h"
#include "shell/instance.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <unistd.h>

using namespace zirp;
using namespace zirp::test;

namespace {

// Ends the window process whatever the test's outcome: asked first, killed when it does not go.
struct WindowProcess {
    QProcess process;
    ~WindowProcess()
    {
        if (process.state() == QProcess::NotRunning)
            return;
        process.terminate();
        if (!process.waitForFinished(5000)) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
};

// The pid the lock file beside the database names, 0 when there is none yet.
qint64 lockOwner(const QString &database)
{
    QFile f(SingleInstance::lockPathFor(database));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    return f.readLine().trimmed().toLongLong();
}

} // namespace

TEST(WindowLock, ARunningWindowRefusesTheBatchJobUnderEveryNameOfItsFile)
{
    QTemporaryDir home;
    QTemporaryDir elsewhere;
    ASSERT_TRUE(home.isValid() && elsewhere.isValid());
    // Portable use: the program copied beside a database in a folder that can be written, so the
    // window opens exactly that file and nothing of the user's own.
    const QString program = home.filePath(QStringLiteral("zirpenda"));
    const QString database = home.filePath(QStringLiteral("rdb.zsd"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(ZIRP_PROGRAM_PATH), program));
    ASSERT_TRUE(QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    copyFixtureTo(database);
    execOnFile(database, {QStringLiteral("INSERT INTO auto (rsz, tipus, ccm, uzemanyagtipus, norma, embernev, "
                                         "embervaros, embercim) VALUES ('ABC-123', 'Opel Astra', 1600, 1, 7.5, "
                                         "'Kovács Éva', 1, 'Fő utca 1.')")});
    const QString symlink = elsewhere.filePath(QStringLiteral("link.zsd"));
    const QString hardlink = elsewhere.filePath(QStringLiteral("hard.zsd"));
    ASSERT_TRUE(QFile::link(database, symlink));
    ASSERT_EQ(::link(QFile::encodeName(database).constData(), QFile::encodeName(hardlink).constData()), 0);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral(".local/share")));

    WindowProcess window;
    window.process.setProcessEnvironment(env);
    window.process.setProcessChannelMode(QProcess::MergedChannels);
    window.process.start(program, {});
    ASSERT_TRUE(window.process.waitForStarted(10000)) << window.process.errorString().toStdString();
    const qint64 pid = window.process.processId();
    // The OS lock on the file is taken before the lock file is written: a lock file naming the
    // window means both are held.
    QDeadlineTimer deadline(30000);
    while (lockOwner(database) != pid && !deadline.hasExpired() && window.process.state() == QProcess::Running)
        QThread::msleep(50);
    ASSERT_EQ(lockOwner(database), pid) << "the window did not take the lock; it said: "
                                        << window.process.readAll().toStdString();

    // The window checks and opens the file after taking the lock: wait until it leaves it alone.
    QByteArray before = fileChecksum(database);
    for (int steady = 0; steady < 4 && !deadline.hasExpired(); QThread::msleep(250)) {
        const QByteArray now = fileChecksum(database);
        steady = now == before ? steady + 1 : 0;
        before = now;
    }
    const QStringList addReading{QStringLiteral("odometer"), QStringLiteral("--car"), QStringLiteral("ABC-123"),
                                 QStringLiteral("--date"), QStringLiteral("2024.01.01"), QStringLiteral("--km"),
                                 QStringLiteral("20000")};
    for (const QString &name : {database, symlink, hardlink}) {
        const CliOutcome o = runCli(name, addReading, env);
        EXPECT_EQ(o.code, 1) << name.toStdString() << "\n" << o.err.toStdString();
        EXPECT_TRUE(o.err.contains(QStringLiteral("másik példány"))) << name.toStdString() << "\n" << o.err.toStdString();
        EXPECT_EQ(fileChecksum(database), before) << name.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(hardlink + QStringLiteral("-wal")));
    EXPECT_EQ(lockOwner(database), pid) << "a refused batch job must leave the window's lock alone";

    // Asked to stop, the window ends as "Kilépés" does: it lets the lock go, and the next batch
    // job finds no stale lock to report.
    window.process.terminate();
    ASSERT_TRUE(window.process.waitForFinished(15000));
    EXPECT_EQ(window.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(window.process.exitCode(), 0) << window.process.readAll().toStdString();
    EXPECT_FALSE(QFileInfo::exists(SingleInstance::lockPathFor(database)));
    const CliOutcome after = runCli(hardlink, addReading, env);
    EXPECT_EQ(after.code, 0) << after.err.toStdString();
    EXPECT_FALSE(after.err.contains(QStringLiteral("nem ért véget"))) << after.err.toStdString();
}
