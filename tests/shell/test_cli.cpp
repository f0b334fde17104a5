/*
 * Runs the zirpenda-cli binary as a separate process against a fixture database, then checks its
 * exit codes, its Hungarian messages and what reached the database or the disk. Exit code 2 marks
 * arguments that cannot be used; 1 marks a run that was understood but failed or was refused. The
 * tests cover the split between zirpenda-cli and zirpenda-cli-full, the lock SingleInstance takes
 * on a database under any of its names, and full disks made with a private tmpfs. Where a test
 * reads the file's checksum or hands the file to another process, it calls closeDatabase first so
 * the fixture's rows are in the file itself.
 */
#include "clirun.h"
#include "common/testdb.h"
#include "exchange/exchangefixture.h"
#include "data/database.h"
#include "generation/calendar.h"
#include "shell/instance.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QSysInfo>
#include <unistd.h>

using namespace zirp;
using namespace zirp::test;

namespace {

// The fixture's car, which the base fixture stores with owner Kovács Éva and home town Budapest.
const QString kPlate = QStringLiteral("ABC-123");

using Outcome = CliOutcome;

class Cli : public CliTest {
protected:
    // The base SetUp runs first so the database exists before a partner is added for kPlate. The
    // export test relies on the resulting two partners for this car, and so does the import test.
    void SetUp() override
    {
        CliTest::SetUp();
        addPartner(kPlate, QStringLiteral("Béta Bt."), 2, 37, 2);
    }
};

} // namespace

TEST_F(Cli, ListsTheCarsWithOwnerTypeAndHomeTown)
{
    // A bare `cars` lists the cars, one tab-separated line each.
    const Outcome o = cli({QStringLiteral("cars")});
    EXPECT_EQ(o.code, 0) << o.err.toStdString();
    EXPECT_TRUE(o.out.startsWith(kPlate + QStringLiteral("\tKovács Éva\t"))) << o.out.toStdString();
    EXPECT_TRUE(o.out.contains(QStringLiteral("\tBudapest\n"))) << o.out.toStdString();
}

// Only printouts start the widget application: the other commands run where no display (and no
// platform plugin) could be had.
TEST_F(Cli, CommandsThatDoNotPrintNeedNoDisplay)
{
    // A platform plugin name that cannot exist makes any attempt to start a GUI fail. The command
    // passing shows it never tries.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("nincs-ilyen-kijelzo"));
    const CliOutcome cars = runCli(database->path(), {QStringLiteral("cars")}, env);
    EXPECT_EQ(cars.code, 0) << cars.err.toStdString();
    EXPECT_TRUE(cars.out.startsWith(kPlate)) << cars.out.toStdString();
}

// zirpenda-cli starts on Qt Core and Qt SQL: nothing that paints, no spreadsheet writer, no network.
// The libraries it names are what every command pays for at start.
TEST(CliLinking, TheCommandLineNamesNoLibraryBeyondQtCoreAndQtSql)
{
    // `readelf -d` prints the dynamic section, whose NEEDED entries are the shared libraries the
    // binary names.
    QProcess readelf;
    readelf.start(QStringLiteral("readelf"), {QStringLiteral("-d"), QStringLiteral(ZIRP_CLI_PATH)});
    ASSERT_TRUE(readelf.waitForFinished(60000));
    const QString dynamic = QString::fromUtf8(readelf.readAllStandardOutput());
    ASSERT_TRUE(dynamic.contains(QStringLiteral("libQt6Core.so"))) << dynamic.toStdString();
    // Each name is matched as a substring, so any soname version of these libraries counts.
    for (const char *heavy : {"libQt6Gui", "libQt6Widgets", "libQt6PrintSupport", "libQt6Charts", "libQt6Network",
                              "libxlsxwriter", "libjpeg", "libuemf"})
        EXPECT_FALSE(dynamic.contains(QLatin1String(heavy))) << heavy;
}

// Printouts, exports and prices are made by zirpenda-cli-full beside it; a copy of zirpenda-cli
// without it still does the rest and says for those what is missing.
TEST_F(Cli, WithoutTheFullProgramTheOtherCommandsStillWork)
{
    // A lone copy in an empty folder has no zirpenda-cli-full beside it, which is how the
    // delegated commands are made to find nothing.
    QTemporaryDir folder;
    const QString alone = folder.filePath(QStringLiteral("zirpenda-cli"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(ZIRP_CLI_PATH), alone));
    auto runAlone = [&](const QStringList &arguments) {
        QProcess p;
        // The database is given by --db, so only the missing companion program differs from a
        // normal run.
        p.start(alone, QStringList{QStringLiteral("--db"), database->path()} + arguments);
        EXPECT_TRUE(p.waitForFinished(120000));
        return Outcome{p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
                       QString::fromUtf8(p.readAllStandardError())};
    };
    const Outcome cars = runAlone({QStringLiteral("cars")});
    EXPECT_EQ(cars.code, 0) << cars.err.toStdString();
    EXPECT_TRUE(cars.out.startsWith(kPlate)) << cars.out.toStdString();
    // The general help still lists the delegated commands, even though they cannot run here.
    const Outcome help = runAlone({QStringLiteral("--help")});
    EXPECT_TRUE(help.out.contains(QStringLiteral("  report")) && help.out.contains(QStringLiteral("  export"))
                && help.out.contains(QStringLiteral("  prices")))
        << help.out.toStdString();
    for (const QString &command : {QStringLiteral("report"), QStringLiteral("export"), QStringLiteral("prices")}) {
        const Outcome o = runAlone({command, QStringLiteral("--help")});
        // Each delegated command fails with 1, even for --help, and the message names the missing
        // program and asks for a reinstall.
        EXPECT_EQ(o.code, 1) << command.toStdString();
        EXPECT_TRUE(o.err.contains(QStringLiteral("a zirpenda-cli-full program végzi"))
                    && o.err.contains(QStringLiteral("(nem található;"))
                    && o.err.contains(QStringLiteral("Telepítse újra a programot!")))
            << o.err.toStdString();
    }
}

// Run through zirpenda-cli, the full program works on the database zirpenda-cli was given.
TEST_F(Cli, HandedOverCommandsWorkOnTheSameDatabase)
{
    const QString csv = QDir(database->dir()).filePath(QStringLiteral("partnerek.csv"));
    // `export` runs in zirpenda-cli-full, and the test shows it got the same database: it writes
    // the car's two partner rows.
    const Outcome o = cli({QStringLiteral("export"), QStringLiteral("--car"), kPlate, QStringLiteral("--kind"),
                           QStringLiteral("destinations"), QStringLiteral("--format"), QStringLiteral("csv"),
                           QStringLiteral("--out"), csv});
    EXPECT_EQ(o.code, 0) << o.err.toStdString();
    EXPECT_EQ(o.out, QStringLiteral("2 sor kiírva: %1\n").arg(csv));
    EXPECT_TRUE(QFile(csv).size() > 0);
}

TEST_F(Cli, GeneratesWorkingDayTripsWithinThePeriodUpToTheTarget)
{
    // --from uses dots and --to uses dashes, so both date forms are read in one call. A fixed
    // --seed makes the generated trips repeatable.
    const Outcome o = cli({QStringLiteral("generate"), QStringLiteral("--car"), kPlate, QStringLiteral("--from"),
                           QStringLiteral("2024.01.01"), QStringLiteral("--to"), QStringLiteral("2024-02-15"),
                           QStringLiteral("--km"), QStringLiteral("3000"), QStringLiteral("--seed"),
                           QStringLiteral("7")});
    EXPECT_EQ(o.code, 0) << o.err.toStdString();
    const qint64 trips = scalarInt(QStringLiteral("SELECT COUNT(*) FROM utazas WHERE rendszam = ?"), {kPlate});
    EXPECT_GT(trips, 0);
    // The message starts with the number of trips booked, which must equal the rows in utazas for
    // the car.
    EXPECT_TRUE(o.out.startsWith(QString::number(trips) + QStringLiteral(" utazás könyvelve"))) << o.out.toStdString();
    const qint64 km = scalarInt(QStringLiteral("SELECT SUM(km) FROM utazas"));
    // With a target of 3000 km the total must reach 99.5 %, i.e. 2985 km.
    EXPECT_GE(km, 2985);  // 99.5 % of the target
    // The total may pass the target by at most twice 37, the number also passed to addPartner in
    // SetUp.
    EXPECT_LE(km, 3000 + 2 * 37);
    // Every booked day lies within the period and is a working day by the same calendar the
    // generator uses.
    QSqlQuery q = run(QStringLiteral("SELECT datum FROM utazas"));
    while (q.next()) {
        const QDate day = dateFromSql(q.value(0));
        ASSERT_GE(day, QDate(2024, 1, 1));
        ASSERT_LE(day, QDate(2024, 2, 15));
        ASSERT_FALSE(isNonWorkingDay(day)) << day.toString(Qt::ISODate).toStdString();
    }
}

TEST_F(Cli, RefusesWithTheReasonAndAFailingExitCode)
{
    struct Case {
        QStringList arguments;
        int code;
        QString message;
    };
    // The valid period shared by the cases that are meant to fail for another reason.
    const QStringList period{QStringLiteral("--from"), QStringLiteral("2024.01.01"), QStringLiteral("--to"),
                             QStringLiteral("2024.01.31")};
    const Case cases[] = {
        {QStringList{QStringLiteral("generate"), QStringLiteral("--car"), QStringLiteral("XXX-999")} + period
             + QStringList{QStringLiteral("--km"), QStringLiteral("100")},
         1, QStringLiteral("Nincs ilyen rendszámú gépjármű")},
        {{QStringLiteral("generate"), QStringLiteral("--car"), kPlate, QStringLiteral("--from"),
          QStringLiteral("2024.13.01"), QStringLiteral("--to"), QStringLiteral("2024.01.31"), QStringLiteral("--km"),
          QStringLiteral("100")},
         2, QStringLiteral("első és utolsó napját")},
        {{QStringLiteral("generate"), QStringLiteral("--car"), kPlate, QStringLiteral("--from"),
          QStringLiteral("2024.02.01"), QStringLiteral("--to"), QStringLiteral("2024.01.31"), QStringLiteral("--km"),
          QStringLiteral("100")},
         2, QStringLiteral("korábbi")},
        {QStringList{QStringLiteral("generate"), QStringLiteral("--car"), kPlate} + period, 2,
         QStringLiteral("Adja meg a célt")},
        {QStringList{QStringLiteral("generate"), QStringLiteral("--car"), kPlate} + period
             + QStringList{QStringLiteral("--money"), QStringLiteral("1,5")},
         2, QStringLiteral("nem pozitív egész szám")},
        // No fuel price after March 2024 in the fixture: the run cannot price a trip.
        {{QStringLiteral("generate"), QStringLiteral("--car"), kPlate, QStringLiteral("--from"),
          QStringLiteral("2030.01.01"), QStringLiteral("--to"), QStringLiteral("2030.01.31"), QStringLiteral("--km"),
          QStringLiteral("100")},
         1, QStringLiteral("2030")},
        {{QStringLiteral("frobnicate")}, 2, QStringLiteral("Ismeretlen parancs: frobnicate")},
        {{QStringLiteral("generate"), QStringLiteral("--colour"), QStringLiteral("red")}, 2,
         QStringLiteral("Hibás kapcsoló")},
        // Which of two values was meant is not guessed.
        {{QStringLiteral("odometer"), QStringLiteral("--car"), kPlate, QStringLiteral("--date"),
          QStringLiteral("2024.01.01"), QStringLiteral("--km"), QStringLiteral("21100"), QStringLiteral("--km"),
          QStringLiteral("21200")},
         2, QStringLiteral("A(z) --km kapcsolót csak egyszer adja meg (most 2 értékkel szerepel: 21100, 21200).")},
        {QStringList{QStringLiteral("generate"), QStringLiteral("--car"), kPlate, QStringLiteral("--car"), kPlate}
             + period + QStringList{QStringLiteral("--km"), QStringLiteral("100")},
         2, QStringLiteral("A(z) --car kapcsolót csak egyszer adja meg")},
    };
    for (const Case &c : cases) {
        const Outcome o = cli(c.arguments);
        // The arguments go into the failure message, because most cases differ only inside the
        // list.
        EXPECT_EQ(o.code, c.code) << c.arguments.join(' ').toStdString() << "\n" << o.err.toStdString();
        EXPECT_TRUE(o.err.contains(c.message)) << c.arguments.join(' ').toStdString() << "\n" << o.err.toStdString();
    }
    // Neither table has a row after all the refusals, so no refused command wrote anything
    // part-way.
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT COUNT(*) FROM utazas")), 0);
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT COUNT(*) FROM kmora")), 0);
}

// Under cron or ssh there is no runtime folder, and Qt says so in English; standard error is the
// program's own, so a command that succeeds leaves it empty, the full program's commands included.
TEST_F(Cli, ACommandThatSucceedsWritesNothingToStandardError)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // With no runtime folder, Qt prints its English warning at start. The test needs that warning
    // kept off standard error.
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    const QString dir = database->dir();
    // `cars` runs in zirpenda-cli itself; the xlsx export and the PDF report run in
    // zirpenda-cli-full.
    const QList<QStringList> commands{
        {QStringLiteral("cars")},
        {QStringLiteral("export"), QStringLiteral("--car"), kPlate, QStringLiteral("--kind"),
         QStringLiteral("destinations"), QStringLiteral("--format"), QStringLiteral("xlsx"), QStringLiteral("--out"),
         dir + QStringLiteral("/p.xlsx")},
        {QStringLiteral("report"), QStringLiteral("triplog"), QStringLiteral("--car"), kPlate, QStringLiteral("--period"),
         QStringLiteral("2024"), QStringLiteral("--pdf"), dir + QStringLiteral("/n.pdf")},
    };
    for (const QStringList &arguments : commands) {
        const Outcome o = runCli(database->path(), arguments, env);
        EXPECT_EQ(o.code, 0) << arguments.join(u' ').toStdString() << "\n" << o.err.toStdString();
        // Standard error must be exactly empty, not just free of errors.
        EXPECT_EQ(o.err, QString()) << arguments.join(u' ').toStdString();
    }
}

TEST_F(Cli, ALockedDatabaseIsLeftAlone)
{
    // The test holds the lock itself, at the lock path the program derives for this database.
    SingleInstance running(SingleInstance::lockPathFor(database->path()));
    ASSERT_TRUE(running.tryAcquire());
    const Outcome o = cli({QStringLiteral("generate"), QStringLiteral("--car"), kPlate, QStringLiteral("--from"),
                           QStringLiteral("2024.01.01"), QStringLiteral("--to"), QStringLiteral("2024.01.31"),
                           QStringLiteral("--km"), QStringLiteral("500")});
    // Exit 1 and no rows: the generation is refused before it touches the database.
    EXPECT_EQ(o.code, 1);
    EXPECT_TRUE(o.err.contains(QStringLiteral("másik példány"))) << o.err.toStdString();
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT COUNT(*) FROM utazas")), 0);
}

// The holder here does what the window and every batch job do on start-up; the refused one is a
// second process reaching the same file by another name.
TEST_F(Cli, ALockedDatabaseIsLeftAloneWhicheverNameOpensIt)
{
    QTemporaryDir elsewhere;
    const QString symlink = elsewhere.path() + QStringLiteral("/link.zsd");
    const QString hardlink = elsewhere.path() + QStringLiteral("/hard.zsd");
    ASSERT_TRUE(QFile::link(database->path(), symlink));
    // The hard link is made with POSIX link(), because QFile offers only symbolic links. Both
    // names then reach the same file.
    ASSERT_EQ(::link(QFile::encodeName(database->path()).constData(), QFile::encodeName(hardlink).constData()), 0);
    const QStringList import{QStringLiteral("generate"), QStringLiteral("--car"), kPlate, QStringLiteral("--from"),
                             QStringLiteral("2024.01.01"), QStringLiteral("--to"), QStringLiteral("2024.01.31"),
                             QStringLiteral("--km"), QStringLiteral("500")};
    // The file's checksum before the runs: a refused run must not change even its header or pages.
    const QByteArray before = fileChecksum(database->path());
    // Each of the three names takes a turn as the holder. The holder goes out of scope at the end
    // of the loop body, before the next one acquires, so each acquire must succeed.
    for (const QString &holder : {database->path(), symlink, hardlink}) {
        SingleInstance running = SingleInstance::forDatabase(holder);
        ASSERT_EQ(running.acquire(), SingleInstance::Outcome::Acquired);
        // All nine pairs of holder name and opening name are refused with 1 and the "másik
        // példány" message.
        for (const QString &name : {database->path(), symlink, hardlink}) {
            const Outcome o = runCli(name, import);
            EXPECT_EQ(o.code, 1) << holder.toStdString() << " / " << name.toStdString();
            EXPECT_TRUE(o.err.contains(QStringLiteral("másik példány"))) << o.err.toStdString();
        }
    }
    EXPECT_EQ(fileChecksum(database->path()), before);
    // A refused open must not even create SQLite's write-ahead log beside the hard-linked name.
    EXPECT_FALSE(QFileInfo::exists(hardlink + QStringLiteral("-wal")));
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT COUNT(*) FROM utazas")), 0);
}

TEST_F(Cli, AStaleLockIsTakenOverAndSaidOnce)
{
    closeDatabase();
    // A leftover lock file naming this machine's host, written while the database is closed, so
    // the first run finds it already in place.
    writeBytes(SingleInstance::lockPathFor(database->path()),
               "2147480000\nzirpenda\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    const Outcome first = runCli(database->path(), {QStringLiteral("cars")});
    EXPECT_EQ(first.code, 0) << first.err.toStdString();
    // The first run takes the lock over and warns about it exactly once.
    EXPECT_EQ(first.err.count(QStringLiteral("nem ért véget rendben")), 1) << first.err.toStdString();
    // The second run is silent, which shows the first one replaced the stale lock rather than
    // leaving it.
    const Outcome second = runCli(database->path(), {QStringLiteral("cars")});
    EXPECT_EQ(second.code, 0);
    EXPECT_FALSE(second.err.contains(QStringLiteral("nem ért véget"))) << second.err.toStdString();
}

TEST_F(Cli, SystemTextsAreSaidInHungarian)
{
    QTemporaryDir dir;
    struct Case {
        QStringList arguments;
        // The --db case names the folder itself, so the fixture's --db must not be added in front
        // of it.
        bool ownDb;  // the arguments name --db themselves
        QString says;
    };
    const Case cases[] = {
        {{QStringLiteral("cars"), QStringLiteral("--bogus")}, false, QStringLiteral("ismeretlen kapcsoló: --bogus")},
        {{QStringLiteral("generate"), QStringLiteral("--car")}, false, QStringLiteral("--car kapcsoló után hiányzik")},
        {{QStringLiteral("import"), dir.filePath(QStringLiteral("nincs.izd"))}, false, QStringLiteral("nem található")},
        {{QStringLiteral("import"), dir.path()}, false, QStringLiteral("helyén egy mappa van")},
        {{QStringLiteral("--db"), dir.path(), QStringLiteral("cars")}, true, QStringLiteral("egy mappa, nem adatbázisfájl")},
        {{QStringLiteral("report"), QStringLiteral("triplog"), QStringLiteral("--car"), kPlate, QStringLiteral("--period"),
          QStringLiteral("2024"), QStringLiteral("--pdf"), dir.path()},
         false, QStringLiteral("ezen a néven egy mappa van")},
        {{QStringLiteral("export"), QStringLiteral("--car"), kPlate, QStringLiteral("--kind"), QStringLiteral("trips"),
          QStringLiteral("--format"), QStringLiteral("csv"), QStringLiteral("--out"), dir.filePath(QStringLiteral("x/y.csv"))},
         false, QStringLiteral("a mappa nem létezik")},
    };
    closeDatabase();  // the fixture's rows are in the file itself now
    const QByteArray before = fileChecksum(database->path());
    for (const Case &c : cases) {
        QProcess p;
        p.start(QStringLiteral(ZIRP_CLI_PATH),
                c.ownDb ? c.arguments : QStringList{QStringLiteral("--db"), database->path()} + c.arguments);
        ASSERT_TRUE(p.waitForFinished(60000));
        const QString err = QString::fromUtf8(p.readAllStandardError());
        // Every case must fail, whatever its code.
        EXPECT_NE(p.exitCode(), 0) << c.arguments.join(' ').toStdString();
        EXPECT_TRUE(err.contains(c.says)) << c.arguments.join(' ').toStdString() << "\n" << err.toStdString();
        // None of these English phrases may appear: such system or parser texts must reach the
        // user in Hungarian.
        for (const char *english : {"Unknown option", "No such file", "refers to a directory", "Missing value"})
            EXPECT_FALSE(err.contains(QLatin1String(english))) << err.toStdString();
    }
    // No failing case changed the database file.
    EXPECT_EQ(fileChecksum(database->path()), before);
}

// A full disk, made with a small tmpfs in a mount namespace of the command's own; skipped where
// such a namespace cannot be had.
TEST_F(Cli, AFullDiskIsNamedAndLeavesNoFile)
{
    if (QStandardPaths::findExecutable(QStringLiteral("unshare")).isEmpty())
        GTEST_SKIP() << "no unshare";
    QProcess probe;
    // `unshare -rm` asks for a user namespace mapped to root and a private mount namespace, which
    // the tmpfs mount needs without real root.
    probe.start(QStringLiteral("unshare"), {QStringLiteral("-rm"), QStringLiteral("true")});
    if (!probe.waitForFinished(10000) || probe.exitCode() != 0)
        GTEST_SKIP() << "no user and mount namespace here";
    // 300 trips, so the report, package and exports outgrow a 16 KiB disk.
    for (int i = 0; i < 300; ++i)
        addTrip(kPlate, QStringLiteral("2024-03-%1").arg(1 + i % 28, 2, 10, QLatin1Char('0')), 12, 1, 500, 1,
                QStringLiteral("Alfa Kft."), 2, QStringLiteral("Fő utca %1.").arg(i), QVariant(), QVariant(), QString());
    closeDatabase();
    // The printout, the package and the exports, each on a 16 KiB disk of its own; then what is left on it is listed.
    const QList<QPair<QString, QStringList>> cases{
        {QStringLiteral("naplo.pdf"),
         {QStringLiteral("report"), QStringLiteral("triplog"), QStringLiteral("--car"), kPlate, QStringLiteral("--period"),
          QStringLiteral("2024"), QStringLiteral("--pdf")}},
        {QStringLiteral("auto.izd"), {QStringLiteral("package"), QStringLiteral("--car"), kPlate, QStringLiteral("--out")}},
        {QStringLiteral("utak.csv"),
         {QStringLiteral("export"), QStringLiteral("--car"), kPlate, QStringLiteral("--kind"), QStringLiteral("trips"),
          QStringLiteral("--format"), QStringLiteral("csv"), QStringLiteral("--out")}},
        {QStringLiteral("utak.html"),
         {QStringLiteral("export"), QStringLiteral("--car"), kPlate, QStringLiteral("--kind"), QStringLiteral("trips"),
          QStringLiteral("--format"), QStringLiteral("html"), QStringLiteral("--out")}},
    };
    for (const auto &[fileName, command] : cases) {
        SCOPED_TRACE(fileName.toStdString());
        QTemporaryDir mountPoint;
        // The script mounts a 16k tmpfs at its first argument, exiting 99 if it cannot, and drops
        // that argument with shift. It runs the rest as the command, prints "---" followed by
        // whatever is left in the mount, and exits with the command's own code.
        const QString script = QStringLiteral(
            "mount -t tmpfs -o size=16k tmpfs \"$1\" || exit 99; shift; \"$@\"; rc=$?; echo \"--- $(ls -A \"$MP\")\"; exit $rc");
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("MP"), mountPoint.path());
        p.setProcessEnvironment(env);
        // The output path goes last, so it is the value for the --pdf or --out that ends each
        // command.
        p.start(QStringLiteral("unshare"),
                QStringList{QStringLiteral("-rm"), QStringLiteral("sh"), QStringLiteral("-c"), script, QStringLiteral("sh"),
                            mountPoint.path(), QStringLiteral(ZIRP_CLI_PATH), QStringLiteral("--db"), database->path()}
                    + command + QStringList{mountPoint.path() + u'/' + fileName});
        ASSERT_TRUE(p.waitForFinished(120000));
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        const QString err = QString::fromUtf8(p.readAllStandardError());
        // 99 is the script's own failed mount, not the program's answer.
        ASSERT_NE(p.exitCode(), 99) << err.toStdString();
        EXPECT_EQ(p.exitCode(), 1) << out.toStdString() << err.toStdString();
        // No success message may be printed for output that could not be written.
        EXPECT_FALSE(out.contains(QStringLiteral("elkészült"))) << out.toStdString();
        EXPECT_TRUE(err.contains(fileName)) << err.toStdString();
        EXPECT_TRUE(err.contains(QStringLiteral("megtelt a lemez"))) << err.toStdString();
        // Nothing after "---" means the command removed its partial file.
        EXPECT_TRUE(out.trimmed().endsWith(QStringLiteral("---"))) << "left on the disk: " << out.toStdString();
    }
}

// A generation batch that hits a full disk names the full disk, not SQLite's "cannot commit".
TEST_F(Cli, AGenerationOnAFullDiskSaysSo)
{
    // Without unshare the probe fails to start, and waitForFinished returning false skips the test
    // too.
    QProcess probe;
    probe.start(QStringLiteral("unshare"), {QStringLiteral("-rm"), QStringLiteral("true")});
    if (!probe.waitForFinished(10000) || probe.exitCode() != 0)
        GTEST_SKIP() << "no user and mount namespace here";
    closeDatabase();
    // The database's size once closed, to size the tmpfs so the copy fits.
    const qint64 size = QFileInfo(database->path()).size();
    QTemporaryDir mountPoint;
    // The tmpfs holds the database copy with 64 KiB to spare. The copy fits; three months of trips
    // up to 40000 km should not, so the commit runs out of space. Exit 98 marks a failed copy.
    const QString script = QStringLiteral(
        "mount -t tmpfs -o size=%1 tmpfs \"$MP\" || exit 99; cp \"$DB\" \"$MP/rdb.zsd\" || exit 98; \"$@\"")
                               .arg(size + 64 * 1024);
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MP"), mountPoint.path());
    env.insert(QStringLiteral("DB"), database->path());
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("unshare"),
            {QStringLiteral("-rm"), QStringLiteral("sh"), QStringLiteral("-c"), script, QStringLiteral("sh"),
             QStringLiteral(ZIRP_CLI_PATH), QStringLiteral("--db"), mountPoint.path() + QStringLiteral("/rdb.zsd"),
             QStringLiteral("generate"), QStringLiteral("--car"), kPlate, QStringLiteral("--from"),
             QStringLiteral("2024.01.01"), QStringLiteral("--to"), QStringLiteral("2024.03.31"), QStringLiteral("--km"),
             QStringLiteral("40000"), QStringLiteral("--seed"), QStringLiteral("3")});
    ASSERT_TRUE(p.waitForFinished(120000));
    const QString err = QString::fromUtf8(p.readAllStandardError());
    // Codes 98 and 99 belong to the script. Anything below them is the program's.
    ASSERT_LT(p.exitCode(), 98) << err.toStdString();
    EXPECT_NE(p.exitCode(), 0);
    // The message must name the full disk in Hungarian, not pass on SQLite's commit error.
    EXPECT_TRUE(err.contains(QStringLiteral("Megtelt a lemez"))) << err.toStdString();
    EXPECT_FALSE(err.contains(QStringLiteral("cannot commit"))) << err.toStdString();
}

TEST_F(Cli, EveryCommandHasItsHelp)
{
    for (const QString &command : {QStringLiteral("cars"), QStringLiteral("generate")}) {
        const Outcome o = cli({command, QStringLiteral("--help")});
        EXPECT_EQ(o.code, 0);
        // Each command's help starts with its own usage line, which includes the optional --db.
        EXPECT_TRUE(o.out.startsWith(QStringLiteral("Használat: zirpenda-cli [--db FÁJL] ") + command))
            << o.out.toStdString();
    }
}

TEST_F(Cli, BooksAMonthAndPrintsItsTripLog)
{
    // The month is booked by a money target rather than kilometres. February 2024 runs to the
    // 29th.
    ASSERT_EQ(cli({QStringLiteral("generate"), QStringLiteral("--car"), kPlate, QStringLiteral("--from"),
                   QStringLiteral("2024.02.01"), QStringLiteral("--to"), QStringLiteral("2024.02.29"),
                   QStringLiteral("--money"), QStringLiteral("60000"), QStringLiteral("--seed"), QStringLiteral("3")})
                  .code,
              0);
    // The month's total forint, which the printed total must show in digits.
    const qint64 money = scalarInt(QStringLiteral("SELECT SUM(forint) FROM utazas"));
    const QString pdf = database->dir() + QStringLiteral("/napló.pdf");
    const Outcome o = cli({QStringLiteral("report"), QStringLiteral("triplog"), QStringLiteral("--car"), kPlate,
                           QStringLiteral("--period"), QStringLiteral("2024.02"), QStringLiteral("--pdf"), pdf});
    EXPECT_EQ(o.code, 0) << o.err.toStdString();
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(kPlate)) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("azaz"))) << text.toStdString();
    // The total in words is the month's sum of the trips' money.
    EXPECT_GT(money, 0);
    // Spaces are removed so the number still matches when the PDF text splits it into digit
    // groups.
    EXPECT_TRUE(text.simplified().remove(u' ').contains(QString::number(money))) << money;

    // Month 13 is refused as unusable arguments (2).
    const Outcome refused = cli({QStringLiteral("report"), QStringLiteral("summary"), QStringLiteral("--car"), kPlate,
                                 QStringLiteral("--period"), QStringLiteral("2024.13"), QStringLiteral("--pdf"), pdf});
    EXPECT_EQ(refused.code, 2);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("Az időszak"))) << refused.err.toStdString();
    // An unknown car is refused as a failed run (1).
    const Outcome unknown = cli({QStringLiteral("report"), QStringLiteral("triplog"), QStringLiteral("--car"),
                                 QStringLiteral("NINCS-1"), QStringLiteral("--period"), QStringLiteral("2024"),
                                 QStringLiteral("--pdf"), pdf});
    EXPECT_EQ(unknown.code, 1);
    EXPECT_TRUE(unknown.err.contains(QStringLiteral("Nincs ilyen rendszámú"))) << unknown.err.toStdString();
}

TEST_F(Cli, ExportsAndCarriesACarToAnotherDatabase)
{
    ASSERT_EQ(cli({QStringLiteral("generate"), QStringLiteral("--car"), kPlate, QStringLiteral("--from"),
                   QStringLiteral("2024.01.01"), QStringLiteral("--to"), QStringLiteral("2024.01.31"),
                   QStringLiteral("--km"), QStringLiteral("800"), QStringLiteral("--seed"), QStringLiteral("9")})
                  .code,
              0);
    const qint64 trips = scalarInt(QStringLiteral("SELECT COUNT(*) FROM utazas"));
    const QString csv = database->dir() + QStringLiteral("/utak.csv");
    Outcome o = cli({QStringLiteral("export"), QStringLiteral("--car"), kPlate, QStringLiteral("--kind"),
                     QStringLiteral("trips"), QStringLiteral("--format"), QStringLiteral("csv"), QStringLiteral("--out"),
                     csv});
    EXPECT_EQ(o.code, 0) << o.err.toStdString();
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The CSV ends lines with CRLF: one header line plus one line per trip.
    EXPECT_EQ(file.readAll().count("\r\n"), trips + 1);  // the title line and one line a trip

    const QString izd = database->dir() + QStringLiteral("/auto.izd");
    o = cli({QStringLiteral("package"), QStringLiteral("--car"), kPlate, QStringLiteral("--out"), izd});
    EXPECT_EQ(o.code, 0) << o.err.toStdString();
    // Into a second database: the whole car arrives.
    QTemporaryDir otherDir;
    const QString other = otherDir.path() + QStringLiteral("/rdb.zsd");
    // The second database starts from the fixture template, apart from this test's own database.
    ASSERT_TRUE(QFile::copy(fixtureDatabaseTemplate(), other));
    // The copy is made writable by its owner, since import writes into it.
    QFile::setPermissions(other, QFile::ReadOwner | QFile::WriteOwner);
    QProcess p;
    p.start(QStringLiteral(ZIRP_CLI_PATH), {QStringLiteral("--db"), other, QStringLiteral("import"), izd});
    ASSERT_TRUE(p.waitForFinished(120000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    {
        // The named connection lives only inside this block, so it is gone before removeDatabase
        // below drops its name.
        QSqlDatabase conn = openNamedDatabase(other, QStringLiteral("other"));
        QSqlQuery q = run(conn, QStringLiteral("SELECT (SELECT COUNT(*) FROM utazas WHERE rendszam = ?), "
                                               "(SELECT COUNT(*) FROM partner WHERE rendszam = ?)"),
                          {kPlate, kPlate});
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toLongLong(), trips);
        // Both partners of the car arrive, along with all its trips.
        EXPECT_EQ(q.value(1).toLongLong(), 2);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("other"));

    // A CSV is not a package, so importing it fails with 1 and a message.
    const Outcome broken = cli({QStringLiteral("import"), csv});
    EXPECT_EQ(broken.code, 1);
    EXPECT_FALSE(broken.err.isEmpty());
}
