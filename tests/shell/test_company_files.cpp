/*
 * Drives the main window through creating, opening and switching company database files, checking
 * that each file keeps its own rows and its own settings file, that a refused file leaves the open
 * one in place, and that the last file is reopened at the next start. A file choice is queued with
 * prompt::queueFileName before a menu action is triggered, and messages() reads back what the
 * window showed. The command-line program runs as a separate process, to see from outside whether
 * the window still holds a file's lock. A last test checks the recent-files list on its own.
 */
#include "base/appstate.h"
#include "base/settings.h"
#include "base/ui/prompt.h"
#include "common/testdb.h"
#include "common/windowdriver.h"
#include "data/backup.h"
#include "data/database.h"
#include "shell/datalocation.h"
#include "shell/ui/mainwindow.h"
#include "shell/ui/menuitems.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>

using namespace zirp;
using zirp::test::DbTest;

namespace {

// Result of one command-line run: exit code, with standard output and standard error decoded as
// UTF-8.
struct CliRun {
    int code = -1;
    QString out;
    QString err;
};

// zirpenda-cli as another process would run it: its lock is a real second holder.
CliRun runCli(const QString &program, const QStringList &arguments, const QProcessEnvironment &env = {})
{
    // Callers that pass no environment leave the child with the one QProcess gives it by default.
    QProcess p;
    if (!env.isEmpty())
        p.setProcessEnvironment(env);
    p.start(program, arguments);
    // The limit is two minutes. A timeout only fails this expectation, and the result is still
    // returned.
    EXPECT_TRUE(p.waitForFinished(120000));
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

CliRun carsIn(const QString &databasePath)
{
    // Lists the cars of one file through --db. Exit code 0 with a plate on the first line shows
    // the file is free. Exit code 1 with the lock message shows the window still holds it.
    return runCli(QStringLiteral(ZIRP_CLI_PATH), {QStringLiteral("--db"), databasePath, QStringLiteral("cars")});
}

// The messages shown, without the file dialogs that were answered.
QStringList messages()
{
    QStringList texts;
    for (const prompt::Shown &s : prompt::shown()) {
        // File dialogs are answered from the queue and are not messages to the user, so they are
        // dropped. Every other kind of prompt is kept.
        if (s.kind != prompt::Kind::OpenFile && s.kind != prompt::Kind::SaveFile)
            texts << s.text;
    }
    return texts;
}

QStringList plates()
{
    // Plates in the current connection, sorted, so that the comparisons do not depend on the order
    // of insertion.
    return stringColumn(QStringLiteral("SELECT rsz FROM auto ORDER BY rsz"));
}

bool journalFolded(const QString &databasePath)
{
    // In SQLite's WAL mode the journal lies beside the file with a -wal suffix. When it is absent
    // or empty, everything has been checkpointed, so the main file alone holds the data.
    const QFileInfo wal(databasePath + QStringLiteral("-wal"));
    return !wal.exists() || wal.size() == 0;
}

class CompanyFiles : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // Each test gets its own recent-files store in the temporary folder, so the user's real
        // list is neither read nor changed.
        recentStore = folder.path() + QStringLiteral("/recent-files.txt");
    }
    // The window as a fresh start makes it, with the fixture as the reference database.
    void prepare(MainWindow &w)
    {
        // New databases are copied from this reference, so a file made by newDatabase has the
        // fixture's reference tables but, as the first test checks, no cars.
        w.setReferenceDatabase(test::fixtureDatabaseTemplate());
        w.setRecentFiles(RecentFiles(recentStore));
    }
    // Queues the path as the answer to the save dialog before triggering the menu action, because
    // the dialog takes its answer from the queue when the action runs. The path is returned as
    // given, not made absolute.
    QString newDatabase(MainWindow &w, const QString &name)
    {
        const QString path = folder.path() + u'/' + name;
        prompt::queueFileName(path);
        w.items.value(menu::NewDatabase)->trigger();
        return path;
    }
    void openDatabase(MainWindow &w, const QString &path)
    {
        prompt::queueFileName(path);
        w.items.value(menu::OpenDatabase)->trigger();
    }

    // Holds every company file made by a test, together with the recent-files store, and is
    // removed with the fixture.
    QTemporaryDir folder;
    QString recentStore;
};

} // namespace

TEST_F(CompanyFiles, TwoCompaniesAreCreatedAndSwitchedEachKeepingItsDataAndSettings)
{
    MainWindow w;
    prepare(w);
    // Starts on the fixture's database, so that there is an open, locked file to leave behind.
    ASSERT_TRUE(w.startInFolder(database->dir(), {"zirpenda"}, false));
    EXPECT_TRUE(w.windowTitle().endsWith(QStringLiteral(" - rdb.zsd"))) << w.windowTitle().toStdString();

    // First company: a fresh copy of the reference data, with a car and a rate of its own.
    const QString kovacs = newDatabase(w, QStringLiteral("Kovács Kft.zsd"));
    // ASSERT stops here if creating the file showed any message, because every later step assumes
    // the new file is open.
    ASSERT_EQ(messages(), QStringList()) << messages().join(u'\n').toStdString();
    EXPECT_EQ(w.databasePath(), QFileInfo(kovacs).absoluteFilePath());
    EXPECT_EQ(appState().databasePath, w.databasePath());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Zirpenda - Z.I.R.P 0.32 build 3 - Kovács Kft.zsd"));
    EXPECT_EQ(plates(), QStringList());
    EXPECT_GT(scalarInt(QStringLiteral("SELECT COUNT(*) FROM varos")), 0) << "the reference data came along";
    test::addCar(QStringLiteral("KOV001"));
    // These changes are held in memory only. They must reach the company's .ini when the window
    // switches away, as the Settings::read below checks.
    appState().settings.kmforint = 21;
    appState().settings.money = QStringLiteral("Euró");

    // Second company: the first is closed cleanly and its lock let go.
    const QString szabo = newDatabase(w, QStringLiteral("szabo.zsd"));
    EXPECT_EQ(w.databasePath(), QFileInfo(szabo).absoluteFilePath());
    EXPECT_EQ(plates(), QStringList());
    EXPECT_EQ(appState().settings.kmforint, 9) << "a new company starts with the default settings";
    // The settings file is named after the database file and placed in its folder: x.zsd gives
    // x.ini.
    EXPECT_EQ(appState().iniPath, folder.path() + QStringLiteral("/szabo.ini"));
    EXPECT_TRUE(journalFolded(kovacs));
    EXPECT_EQ(Settings::read(folder.path() + QStringLiteral("/Kovács Kft.ini")).kmforint, 21);
    // The first file, now released, must be readable by another process: exit 0 and its one car on
    // the first line.
    const CliRun kovacsFromOutside = carsIn(kovacs);
    EXPECT_EQ(kovacsFromOutside.code, 0) << kovacsFromOutside.err.toStdString();
    EXPECT_TRUE(kovacsFromOutside.out.startsWith(QStringLiteral("KOV001\t"))) << kovacsFromOutside.out.toStdString();
    const CliRun szaboFromOutside = carsIn(szabo);
    // The file now open in the window must still be locked against a second process.
    EXPECT_EQ(szaboFromOutside.code, 1) << "the open file is locked";
    EXPECT_TRUE(szaboFromOutside.err.contains(QStringLiteral("másik példány"))) << szaboFromOutside.err.toStdString();
    test::addCar(QStringLiteral("SZA002"));
    test::addCar(QStringLiteral("SZA003"));
    appState().settings.kmforint = 33;
    // The status line counts the cars, so after two additions it must begin with 2.
    w.refreshMainWindow();
    EXPECT_TRUE(w.statusLine->text().startsWith(QStringLiteral("2 gépjármű - "))) << w.statusLine->text().toStdString();

    // Back to the first through the list of last files: its own rows and settings.
    EXPECT_EQ(w.items.value(QString(menu::RecentFilePrefix) + QStringLiteral("1"))->text(), QStringLiteral("&1 ") + QDir::toNativeSeparators(szabo));
    EXPECT_EQ(w.items.value(QString(menu::RecentFilePrefix) + QStringLiteral("2"))->text(), QStringLiteral("&2 ") + QDir::toNativeSeparators(kovacs));
    w.items.value(QString(menu::RecentFilePrefix) + QStringLiteral("2"))->trigger();
    EXPECT_EQ(w.databasePath(), QFileInfo(kovacs).absoluteFilePath());
    EXPECT_EQ(plates(), QStringList{QStringLiteral("KOV001")});
    EXPECT_EQ(appState().settings.kmforint, 21);
    EXPECT_EQ(appState().settings.money, QStringLiteral("Euró"));
    EXPECT_TRUE(w.statusLine->text().startsWith(QStringLiteral("1 gépjármű - "))) << w.statusLine->text().toStdString();
    EXPECT_TRUE(w.items.value(menu::Destinations)->isEnabled());
    EXPECT_TRUE(w.windowTitle().endsWith(QStringLiteral(" - Kovács Kft.zsd")));

    // And to the second through the open dialog.
    openDatabase(w, szabo);
    EXPECT_EQ(plates(), (QStringList{QStringLiteral("SZA002"), QStringLiteral("SZA003")}));
    EXPECT_EQ(appState().settings.kmforint, 33);
    // Money was never changed for the second company, so it reads the default value.
    EXPECT_EQ(appState().settings.money, QStringLiteral("Forint"));

    // A fresh RecentFiles on the same store shows the list was written to disk: three files,
    // newest first, with the starting database last.
    const QStringList remembered = RecentFiles(recentStore).files();
    EXPECT_EQ(remembered, (QStringList{QFileInfo(szabo).absoluteFilePath(), QFileInfo(kovacs).absoluteFilePath(),
                                       QFileInfo(database->path()).absoluteFilePath()}));
    EXPECT_EQ(messages(), QStringList()) << messages().join(u'\n').toStdString();

    // Leaving through "Kilépés" writes the open company's settings and lets its lock go.
    w.onExitClicked();
    EXPECT_EQ(Settings::read(folder.path() + QStringLiteral("/szabo.ini")).kmforint, 33);
    EXPECT_EQ(carsIn(szabo).code, 0);
}

TEST_F(CompanyFiles, ARefusedFileLeavesTheCurrentOneOpen)
{
    MainWindow w;
    prepare(w);
    ASSERT_TRUE(w.startInFolder(database->dir(), {"zirpenda"}, false));
    test::addCar(QStringLiteral("MARAD1"));
    // Kept so that each case can check that a refused open leaves the title unchanged.
    const QString title = w.windowTitle();

    // Each case makes the file to be opened and names the text that the single message must
    // contain.
    struct Case {
        const char *what;
        std::function<QString()> make;
        const char *saying;
    };
    const Case cases[] = {
        {"not a database",
         [&] {
             const QString p = folder.path() + QStringLiteral("/level.zsd");
             test::writeBytes(p, "Kedves Kovács úr!\n");
             return p;
         },
         "fájl nem adatbázis"},
        {"empty", [&] {
             const QString p = folder.path() + QStringLiteral("/ures.zsd");
             test::writeBytes(p, {});
             return p;
         },
         "üres (0 bájt)"},
        {"missing", [&] { return folder.path() + QStringLiteral("/nincs.zsd"); }, "nem található"},
        {"the open one", [&] { return database->path(); }, "már meg van nyitva"},
    };
    for (const Case &c : cases) {
        // Cleared for each case, so that exactly one message is counted per refusal.
        prompt::clearShown();
        const QString path = c.make();
        // A refused file must be left byte for byte as it was.
        const QByteArray before = test::fileChecksum(path);
        openDatabase(w, path);
        ASSERT_EQ(messages().size(), 1) << c.what;
        EXPECT_TRUE(messages().first().contains(QString::fromUtf8(c.saying)))
            << c.what << ": " << messages().first().toStdString();
        EXPECT_EQ(test::fileChecksum(path), before) << c.what;
        EXPECT_EQ(w.databasePath(), QFileInfo(database->path()).absoluteFilePath()) << c.what;
        EXPECT_EQ(plates(), QStringList{QStringLiteral("MARAD1")}) << c.what;
        EXPECT_EQ(w.windowTitle(), title) << c.what;
    }
    // A new database never takes the place of the open one.
    prompt::clearShown();
    // Choosing the open file as the target of a new database must be refused instead of
    // overwriting it.
    prompt::queueFileName(database->path());
    w.items.value(menu::NewDatabase)->trigger();
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages().first().contains(QStringLiteral("nem írható felül")));
    EXPECT_EQ(plates(), QStringList{QStringLiteral("MARAD1")});
    // Only the starting file is remembered. Neither the refused opens nor the refused new database
    // were added.
    EXPECT_EQ(RecentFiles(recentStore).files(), QStringList{QFileInfo(database->path()).absoluteFilePath()});
}

TEST_F(CompanyFiles, ANewDatabaseReplacesAnOldFileWithoutItsJournal)
{
    MainWindow w;
    prepare(w);
    ASSERT_TRUE(w.startInFolder(database->dir(), {"zirpenda"}, false));
    // An old company file whose journal still holds a car: the journal must not reach the new file.
    const QString old = folder.path() + QStringLiteral("/regi.zsd");
    test::copyFixtureTo(old);
    {
        QSqlDatabase conn = openNamedDatabase(old, QStringLiteral("old"));
        // With automatic checkpoints off, the inserted row stays in the -wal and does not reach
        // the main file.
        QSqlQuery(conn).exec(QStringLiteral("PRAGMA wal_autocheckpoint=0"));
        QSqlQuery(conn).exec(QStringLiteral("INSERT INTO auto (rsz) VALUES ('REGI01')"));
        // The -wal is copied aside while the connection is still open, because SQLite by default
        // checkpoints the journal and deletes it when the last connection closes.
        QFile::copy(old + QStringLiteral("-wal"), folder.path() + QStringLiteral("/saved-wal"));
        conn.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("old"));
    QFile::remove(old + QStringLiteral("-wal"));
    // Putting the saved journal back leaves an old file whose journal still holds REGI01.
    ASSERT_TRUE(QFile::copy(folder.path() + QStringLiteral("/saved-wal"), old + QStringLiteral("-wal")));

    // The new database replaces the old file under the same name. The empty car list shows that
    // the leftover journal was not replayed into it.
    newDatabase(w, QStringLiteral("regi.zsd"));
    EXPECT_EQ(messages(), QStringList()) << messages().join(u'\n').toStdString();
    EXPECT_EQ(w.databasePath(), QFileInfo(old).absoluteFilePath());
    EXPECT_EQ(plates(), QStringList());
}

TEST_F(CompanyFiles, TheLastFileIsOpenedAtTheNextStart)
{
    // The program's folder holds rdb.zsd and may be written: the portable layout.
    const QString programDir = database->dir();
    QString kovacs;
    {
        MainWindow w;
        // startProgram finds the default database on its own here, unlike startInFolder in the
        // other tests.
        ASSERT_TRUE(w.startProgram(programDir, {"zirpenda"}));
        EXPECT_EQ(w.databasePath(), QFileInfo(database->path()).absoluteFilePath());
        // Set after the start, so the new database is copied from the fixture.
        w.setReferenceDatabase(test::fixtureDatabaseTemplate());
        prompt::clearShown();
        kovacs = programDir + QStringLiteral("/kovacs.zsd");
        prompt::queueFileName(kovacs);
        w.items.value(menu::NewDatabase)->trigger();
        test::addCar(QStringLiteral("KOV001"));
        w.onExitClicked();
    }
    EXPECT_TRUE(QFileInfo::exists(programDir + QStringLiteral("/recent-files.txt")));
    {
        MainWindow w;
        // A fresh window without prepare() must open the last remembered file.
        ASSERT_TRUE(w.startProgram(programDir, {"zirpenda"}));
        EXPECT_EQ(w.databasePath(), QFileInfo(kovacs).absoluteFilePath());
        EXPECT_EQ(plates(), QStringList{QStringLiteral("KOV001")});
        EXPECT_TRUE(w.windowTitle().endsWith(QStringLiteral(" - kovacs.zsd")));
        w.onExitClicked();
    }
    // A remembered file that went bad is named, and the program starts on its default database.
    test::writeBytes(kovacs, "nem adatbázis");
    prompt::clearShown();
    {
        MainWindow w;
        ASSERT_TRUE(w.startProgram(programDir, {"zirpenda"}));
        ASSERT_EQ(messages().size(), 1);
        EXPECT_TRUE(messages().first().contains(QStringLiteral("kovacs.zsd")))
            << messages().first().toStdString();
        EXPECT_EQ(w.databasePath(), QFileInfo(database->path()).absoluteFilePath());
        w.onExitClicked();
    }
    // A remembered file that is gone is passed over without a word.
    QFile::remove(kovacs);
    prompt::clearShown();
    // Deleted, then remembered again, so the missing file is at the top of the list when the next
    // start looks.
    ASSERT_TRUE(RecentFiles(programDir + QStringLiteral("/recent-files.txt")).remember(kovacs));
    {
        MainWindow w;
        ASSERT_TRUE(w.startProgram(programDir, {"zirpenda"}));
        EXPECT_EQ(messages(), QStringList());
        EXPECT_EQ(w.databasePath(), QFileInfo(database->path()).absoluteFilePath());
        w.onExitClicked();
    }
}

TEST(RecentFilesList, KeepsFiveNewestFirstWithoutRepeats)
{
    QTemporaryDir dir;
    // The store is in a subfolder that does not exist yet, so remember has to create it.
    RecentFiles recent(dir.path() + QStringLiteral("/sub/recent-files.txt"));
    EXPECT_EQ(recent.files(), QStringList());
    QStringList made;
    // Seven files are remembered. made is kept newest first, so only its first five, ceg7 down to
    // ceg3, must remain.
    for (int i = 1; i <= 7; ++i) {
        made.prepend(dir.path() + QStringLiteral("/ceg%1.zsd").arg(i));
        test::writeBytes(made.first(), "x");
        ASSERT_TRUE(recent.remember(made.first()));
    }
    EXPECT_EQ(recent.files(), made.mid(0, 5));
    // Opened again under another name of the same file: it moves to the front, once.
    ASSERT_TRUE(recent.remember(dir.path() + QStringLiteral("/sub/../ceg4.zsd")));
    EXPECT_EQ(recent.files().size(), 5);
    EXPECT_EQ(QFileInfo(recent.files().first()).canonicalFilePath(), QFileInfo(made[3]).canonicalFilePath());
    EXPECT_EQ(recent.files().mid(1), (QStringList{made[0], made[1], made[2], made[4]}));
    // A store that cannot be written says so in Hungarian.
    test::writeBytes(dir.path() + QStringLiteral("/plain"), "x");
    QString error;
    EXPECT_FALSE(RecentFiles(dir.path() + QStringLiteral("/plain/recent-files.txt")).remember(made[0], &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("A legutóbb megnyitott adatbázisok listája nem írható"))) << error.toStdString();
    // No store: nothing remembered, nothing written.
    EXPECT_TRUE(RecentFiles().remember(made[0]));
    EXPECT_EQ(RecentFiles().files(), QStringList());
}
