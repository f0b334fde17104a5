/*
 * Checks where the program finds its databases and shipped files, in an installed layout and in a
 * portable one. The InstalledLayout fixture builds a home folder and a system data folder under a
 * temporary root and points HOME and the XDG variables at them, putting the old values back
 * afterwards. The tests call the location functions directly, start a window on the default
 * database, and run a copy of the command-line program with the same environment. A last test
 * checks that createDatabaseFrom makes a checked copy or nothing.
 */
#include "common/testdb.h"
#include "common/windowdriver.h"
#include "data/backup.h"
#include "data/database.h"
#include "data/dbcheck.h"
#include "base/appstate.h"
#include "shell/datalocation.h"
#include "shell/ui/mainwindow.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

using namespace zirp;

namespace {

// A user's home with its own XDG folders, and system data folders holding a shipped
// reference database, as an unpacked package gives them.
class InstalledLayout : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each variable's value is saved together with whether it was set, so TearDown can restore
        // or unset exactly what the test process had.
        for (const char *name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_DATA_DIRS", "HOME"})
            saved.append({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
        home = root.path() + QStringLiteral("/home");
        system = root.path() + QStringLiteral("/usr/share");
        program = root.path() + QStringLiteral("/usr/bin");
        QDir().mkpath(home);
        QDir().mkpath(system + QStringLiteral("/zirpenda"));
        QDir().mkpath(program);
        // The fixture stands in the system data folder as the shipped reference database, as a
        // package would install it.
        test::copyFixtureTo(system + QStringLiteral("/zirpenda/rdb.zsd"));
        qputenv("HOME", home.toLocal8Bit());
        // With XDG_DATA_HOME and XDG_CONFIG_HOME unset, the user folders fall back to
        // HOME/.local/share and HOME/.config, which the tests expect.
        qunsetenv("XDG_DATA_HOME");
        qunsetenv("XDG_CONFIG_HOME");
        qputenv("XDG_DATA_DIRS", system.toLocal8Bit());
    }
    void TearDown() override
    {
        for (const Saved &s : saved) {
            // A variable that was set before, even to an empty value, is put back. Only one that
            // was absent is removed.
            if (s.wasSet)
                qputenv(s.name, s.value);
            else
                qunsetenv(s.name);
        }
    }

    struct Saved {
        const char *name;
        QByteArray value;
        bool wasSet;
    };
    QList<Saved> saved;
    // Every path of the fixture lies under root, so nothing outside the temporary folder is
    // touched.
    QTemporaryDir root;
    QString home, system, program;
};

} // namespace

TEST_F(InstalledLayout, TheFirstStartMakesTheUsersDatabaseFromTheShippedOne)
{
    // The user's copy goes into the data home under the capitalised folder, while the shipped copy
    // is read from the lower-case folder in XDG_DATA_DIRS.
    const QString expected = home + QStringLiteral("/.local/share/Zirpenda/rdb.zsd");
    // program holds no rdb.zsd, so the layout counts as installed.
    EXPECT_FALSE(isPortable(program));
    EXPECT_EQ(defaultDatabasePath(program), expected);
    EXPECT_EQ(referenceDatabasePath(program), system + QStringLiteral("/zirpenda/rdb.zsd"));
    EXPECT_EQ(RecentFiles::storePathFor(program), home + QStringLiteral("/.config/Zirpenda/recent-files.txt"));

    // The first call copies the shipped reference into the data home and reports created.
    const PreparedDatabase first = prepareDefaultDatabase(program);
    ASSERT_TRUE(first.ok()) << first.error.toStdString();
    EXPECT_TRUE(first.created);
    EXPECT_EQ(first.path, expected);
    EXPECT_TRUE(checkDatabaseFile(expected, true, true).ok());
    EXPECT_TRUE(createdFromReferenceMessage(expected).contains(expected));
    // Said once: the next start finds it and leaves it as it is.
    test::execOnFile(expected, {QStringLiteral("INSERT INTO auto (rsz) VALUES ('SAJAT1')")});
    const PreparedDatabase second = prepareDefaultDatabase(program);
    EXPECT_TRUE(second.ok());
    EXPECT_FALSE(second.created);
    EXPECT_EQ(test::fileChecksum(system + QStringLiteral("/zirpenda/rdb.zsd")),
              test::fileChecksum(test::fixtureDatabaseTemplate()))
        << "the shipped database is only read";
    // Nothing but the database itself was left in the data folder.
    EXPECT_EQ(QDir(home + QStringLiteral("/.local/share/Zirpenda")).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("rdb.zsd")});
}

TEST_F(InstalledLayout, TheProgramSaysOnceThatItMadeTheDatabase)
{
    prompt::setScripted(true);
    const QString made = home + QStringLiteral("/.local/share/Zirpenda/rdb.zsd");
    // Two starts: the first must show exactly the creation message, and the second none, because
    // by then the database exists.
    for (int start = 1; start <= 2; ++start) {
        prompt::clearShown();
        MainWindow w;
        ASSERT_TRUE(w.startProgram(program, {"zirpenda"})) << start;
        EXPECT_EQ(w.databasePath(), made);
        // The settings file lies beside the default database in the user's data folder.
        EXPECT_EQ(appState().iniPath, home + QStringLiteral("/.local/share/Zirpenda/zirpenda.ini"));
        QStringList messages;
        for (const prompt::Shown &s : prompt::shown())
            messages << s.text;
        EXPECT_EQ(messages, start == 1 ? QStringList{createdFromReferenceMessage(made)} : QStringList()) << start;
        w.onExitClicked();
    }
    // After both exits, the list in the config folder holds the made database once, not once per
    // start.
    EXPECT_EQ(RecentFiles(home + QStringLiteral("/.config/Zirpenda/recent-files.txt")).files(), QStringList{made});
    EXPECT_TRUE(QFileInfo::exists(home + QStringLiteral("/.local/share/Zirpenda/zirpenda.ini")));
    // Cleared so that the recorded prompts do not carry over to a later test.
    prompt::clearShown();
}

TEST_F(InstalledLayout, WithoutAShippedDatabaseTheStartSaysWhatIsMissing)
{
    // Removing the only shipped copy leaves nothing to make the user's database from.
    QFile::remove(system + QStringLiteral("/zirpenda/rdb.zsd"));
    const PreparedDatabase p = prepareDefaultDatabase(program);
    EXPECT_FALSE(p.ok());
    EXPECT_TRUE(p.error.contains(QStringLiteral("telepítse újra"))) << p.error.toStdString();
    // A failed preparation still reports the path it would have made, and no file is left there.
    EXPECT_FALSE(QFileInfo::exists(p.path));
    // Where it was looked for is said, the window's "Új adatbázis..." included, so the file can be put there.
    for (const QString &message : {p.error, noReferenceDatabaseMessage(program)}) {
        // The three places searched are share/zirpenda under the program folder, the user's data
        // home, and the system data folder. Both the start error and the window's message must
        // name each of them.
        for (const QString &place : {program + QStringLiteral("/share/zirpenda/rdb.zsd"),
                                     home + QStringLiteral("/.local/share/zirpenda/rdb.zsd"),
                                     system + QStringLiteral("/zirpenda/rdb.zsd")})
            EXPECT_TRUE(message.contains(place)) << place.toStdString() << "\n" << message.toStdString();
    }
}

TEST_F(InstalledLayout, ADatabaseBesideTheProgramMakesItPortable)
{
    // An rdb.zsd beside the program turns on the portable layout, where the database and the
    // recent-files list both stay in the program folder.
    test::copyFixtureTo(program + QStringLiteral("/rdb.zsd"));
    EXPECT_TRUE(isPortable(program));
    EXPECT_EQ(defaultDatabasePath(program), program + QStringLiteral("/rdb.zsd"));
    EXPECT_EQ(RecentFiles::storePathFor(program), program + QStringLiteral("/recent-files.txt"));
    const PreparedDatabase p = prepareDefaultDatabase(program);
    EXPECT_TRUE(p.ok());
    EXPECT_FALSE(p.created);
    // Nothing is made in the user's data home.
    EXPECT_FALSE(QFileInfo::exists(home + QStringLiteral("/.local/share/Zirpenda")));
}

TEST_F(InstalledLayout, ShippedFilesAreLookedForInTheBuildTreeTheXdgFoldersAndBesideBin)
{
    // In XDG_DATA_DIRS (set up above).
    EXPECT_EQ(shippedFilePath(program, QStringLiteral("rdb.zsd")), system + QStringLiteral("/zirpenda/rdb.zsd"));
    // The build tree's own share/zirpenda comes first.
    QDir().mkpath(program + QStringLiteral("/share/zirpenda"));
    // The lookup only tests that the file is there: the single byte "x" is enough for this path to
    // be chosen first.
    test::writeBytes(program + QStringLiteral("/share/zirpenda/rdb.zsd"), "x");
    EXPECT_EQ(shippedFilePath(program, QStringLiteral("rdb.zsd")), program + QStringLiteral("/share/zirpenda/rdb.zsd"));
    // A prefix moved elsewhere without XDG_DATA_DIRS: share/zirpenda beside bin.
    qputenv("XDG_DATA_DIRS", (root.path() + QStringLiteral("/nowhere")).toLocal8Bit());
    const QString moved = root.path() + QStringLiteral("/opt/zirpenda");
    QDir().mkpath(moved + QStringLiteral("/bin"));
    QDir().mkpath(moved + QStringLiteral("/share/zirpenda"));
    test::writeBytes(moved + QStringLiteral("/share/zirpenda/sayings.txt"), "a\nb\n");
    EXPECT_EQ(sayingsFilePath(moved + QStringLiteral("/bin")), moved + QStringLiteral("/share/zirpenda/sayings.txt"));
    // No rdb.zsd can be reached from the moved bin folder, so the lookup finds nothing.
    EXPECT_EQ(shippedFilePath(moved + QStringLiteral("/bin"), QStringLiteral("rdb.zsd")), QString());
}

TEST_F(InstalledLayout, TheCommandLineFindsTheDatabaseAsTheProgramDoes)
{
    // A copy of zirpenda-cli in a folder of its own stands for the installed program.
    const QString cli = program + QStringLiteral("/zirpenda-cli");
    // The copy is placed in program, which holds no rdb.zsd yet, so it starts in the installed
    // layout.
    ASSERT_TRUE(QFile::copy(QStringLiteral(ZIRP_CLI_PATH), cli));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.remove(QStringLiteral("XDG_DATA_HOME"));
    env.insert(QStringLiteral("XDG_DATA_DIRS"), system);
    // With the offscreen platform, the command-line program can start without a display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Runs cars, with optional leading arguments, in that environment and returns the code,
    // standard output and standard error.
    auto cars = [&](const QStringList &extra = {}) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(cli, extra + QStringList{QStringLiteral("cars")});
        EXPECT_TRUE(p.waitForFinished(120000));
        return std::tuple{p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
                          QString::fromUtf8(p.readAllStandardError())};
    };
    const QString made = home + QStringLiteral("/.local/share/Zirpenda/rdb.zsd");

    // Installed: the first run makes the user's database and says so on standard error.
    auto [code, out, err] = cars();
    EXPECT_EQ(code, 0) << err.toStdString();
    EXPECT_EQ(out, QString());
    EXPECT_TRUE(err.contains(QStringLiteral("elkészült a program alapadataiból"))) << err.toStdString();
    ASSERT_TRUE(QFileInfo::exists(made));
    test::execOnFile(made, {QStringLiteral("INSERT INTO auto (rsz, tipus) VALUES ('OTTHON', 'Opel')")});
    std::tie(code, out, err) = cars();
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(out.startsWith(QStringLiteral("OTTHON\t"))) << out.toStdString();
    EXPECT_FALSE(err.contains(QStringLiteral("elkészült"))) << "said only once";

    // --db still wins.
    const QString other = root.path() + QStringLiteral("/masik.zsd");
    test::copyFixtureTo(other);
    test::execOnFile(other, {QStringLiteral("INSERT INTO auto (rsz, tipus) VALUES ('MASIK1', 'Opel')")});
    // --db chooses another file even though the default one exists.
    std::tie(code, out, err) = cars({QStringLiteral("--db"), other});
    EXPECT_EQ(code, 0) << err.toStdString();
    EXPECT_TRUE(out.startsWith(QStringLiteral("MASIK1\t"))) << out.toStdString();

    // Portable: an rdb.zsd beside it is used, and nothing is looked for elsewhere.
    const QString beside = program + QStringLiteral("/rdb.zsd");
    // Copied only now, after the earlier runs made the home database. From here on, the file
    // beside the program is the one listed.
    test::copyFixtureTo(beside);
    test::execOnFile(beside, {QStringLiteral("INSERT INTO auto (rsz, tipus) VALUES ('MELLET', 'Opel')")});
    std::tie(code, out, err) = cars();
    EXPECT_EQ(code, 0) << err.toStdString();
    EXPECT_TRUE(out.startsWith(QStringLiteral("MELLET\t"))) << out.toStdString();
}

TEST(NewDatabaseFile, IsACheckedCopyOfTheReferenceDatabase)
{
    QTemporaryDir dir;
    const QString target = dir.path() + QStringLiteral("/ceg.zsd");
    QString error;
    // With false, an existing target is not replaced.
    ASSERT_TRUE(createDatabaseFrom(test::fixtureDatabaseTemplate(), target, false, &error)) << error.toStdString();
    EXPECT_TRUE(checkDatabaseFile(target, true, true).ok());
    // Without replacing, an existing file stays exactly as it is.
    test::execOnFile(target, {QStringLiteral("INSERT INTO auto (rsz) VALUES ('MARAD1')")});
    const QByteArray kept = test::fileChecksum(target);
    // On an existing target, the call returns true and leaves the file's checksum unchanged.
    EXPECT_TRUE(createDatabaseFrom(test::fixtureDatabaseTemplate(), target, false, &error));
    EXPECT_EQ(test::fileChecksum(target), kept);
    // Replacing gives a fresh copy.
    ASSERT_TRUE(createDatabaseFrom(test::fixtureDatabaseTemplate(), target, true, &error)) << error.toStdString();
    EXPECT_NE(test::fileChecksum(target), kept);

    // A damaged or missing reference database makes nothing.
    const QString damaged = dir.path() + QStringLiteral("/damaged-reference.zsd");
    test::copyFixtureTo(damaged);
    // damageTable breaks the varos table, so the reference fails its check and nothing is made at
    // fresh.
    test::damageTable(damaged, QStringLiteral("varos"));
    const QString fresh = dir.path() + QStringLiteral("/uj.zsd");
    EXPECT_FALSE(createDatabaseFrom(damaged, fresh, false, &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Az új adatbázis nem készült el, mert a program alapadatbázisa hibás")))
        << error.toStdString();
    EXPECT_FALSE(createDatabaseFrom(dir.path() + QStringLiteral("/nincs.zsd"), fresh, false, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("nem található"))) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(fresh));
    // A folder that does not exist is named.
    EXPECT_FALSE(createDatabaseFrom(test::fixtureDatabaseTemplate(), dir.path() + QStringLiteral("/nincs/uj.zsd"), false,
                                    &error));
    // The error names the missing folder, so the user can see which part of the path does not
    // exist.
    EXPECT_TRUE(error.contains(QStringLiteral("/nincs"))) << error.toStdString();
    // No temporary file is left behind.
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral(".*tmp*")}, QDir::Files | QDir::Hidden), QStringList());
}
