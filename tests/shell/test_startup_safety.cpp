/*
 * Starts MainWindow on database files that are empty, foreign, missing a table or damaged, and on
 * files carrying rows out of range. Each start is then checked for the messages it shows through
 * prompt and for whether the file stayed byte for byte the same. prompt::clearShown comes before
 * each start so that shown() holds only that start's messages, and queueAnswer answers a question
 * in advance. countUserTables is checked with one table gone. SingleInstance is checked to keep
 * one lock per database file, whatever the lock folder or the name the file is reached by.
 */
#include "base/ui/prompt.h"
#include "common/testdb.h"
#include "data/database.h"
#include "registers/choices.h"
#include "shell/instance.h"
#include "shell/mainstate.h"
#include "shell/ui/mainwindow.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTest>
#include <QSysInfo>
#include <unistd.h>

using namespace zirp;
using zirp::test::DbTest;

class StartupSafetyTest : public DbTest {};

TEST_F(StartupSafetyTest, BadDatabaseFilesEndTheStartWithTheFileUnchanged)
{
    // make builds a bad database file at the path it is given; saying is a text the single error
    // must contain.
    struct Case {
        const char *what;
        std::function<void(const QString &)> make;
        const char *saying;
    };
    const Case cases[] = {
        {"0 bytes", [](const QString &p) { test::writeBytes(p, {}); }, "üres (0 bájt)"},
        {"another program's database",
         [](const QString &p) { test::execOnFile(p, {QStringLiteral("CREATE TABLE jegyzet (szoveg TEXT)")}); },
         "nem a program adatbázisa"},
        {"a table missing",
         [](const QString &p) {
             test::copyFixtureTo(p);
             test::execOnFile(p, {QStringLiteral("DROP TABLE matrica")});
         },
         "„matrica” tábla"},
    };
    for (const Case &c : cases) {
        QTemporaryDir dir;
        const QString db = dir.path() + QStringLiteral("/rdb.zsd");
        c.make(db);
        // A checksum taken before the start that matches afterwards, together with no write-ahead
        // log file beside the database, shows the refused start wrote nothing.
        const QByteArray before = test::fileChecksum(db);
        prompt::clearShown();
        MainWindow w;
        EXPECT_FALSE(w.startInFolder(dir.path(), {"zirpenda"}, false)) << c.what;
        ASSERT_EQ(prompt::shown().size(), 1) << c.what;
        EXPECT_EQ(prompt::shown().first().kind, prompt::Kind::Error);
        EXPECT_TRUE(prompt::shown().first().text.contains(QString::fromUtf8(c.saying)))
            << c.what << ": " << prompt::shown().first().text.toStdString();
        EXPECT_EQ(test::fileChecksum(db), before) << c.what;
        EXPECT_FALSE(QFileInfo::exists(db + QStringLiteral("-wal"))) << c.what;
    }
}

TEST_F(StartupSafetyTest, ADatabaseWithoutTheOtherTownNamesStillStarts)
{
    // Made before towns kept their other names: it opens, and its towns are found by their names.
    QTemporaryDir dir;
    const QString db = dir.path() + QStringLiteral("/rdb.zsd");
    test::copyFixtureTo(db);
    // Without the varosnev table, the town list for AUT still comes from the town names and has no
    // other names.
    test::execOnFile(db, {QStringLiteral("DROP TABLE varosnev")});
    prompt::clearShown();
    MainWindow w;
    EXPECT_TRUE(w.startInFolder(dir.path(), {"zirpenda"}, false)) << prompt::shownTexts().join(u'\n').toStdString();
    const ChoiceList towns = townChoices(QStringLiteral("AUT"));
    EXPECT_EQ(towns.names, QStringList{QStringLiteral("Wien")});
    EXPECT_TRUE(towns.otherNames.isEmpty());
}

TEST_F(StartupSafetyTest, DamageIsLookedForAfterAnUncleanEnd)
{
    QTemporaryDir dir;
    const QString db = dir.path() + QStringLiteral("/rdb.zsd");
    test::copyFixtureTo(db);
    // The checksum is taken after the damage, so the comparison shows that the check itself
    // changes nothing.
    test::damageTable(db, QStringLiteral("partner"));
    const QByteArray before = test::fileChecksum(db);

    prompt::clearShown();
    MainWindow w;
    w.setPreviousRunUnclean(true);  // the lock of a dead copy was found
    // With the unclean flag the damage check runs during the start and refuses it with one message
    // containing "megsérült".
    EXPECT_FALSE(w.startInFolder(dir.path(), {"zirpenda"}, false));
    ASSERT_EQ(prompt::shownTexts().size(), 1);
    EXPECT_TRUE(prompt::shownTexts().first().contains(QStringLiteral("megsérült"))) << prompt::shownTexts().first().toStdString();
    EXPECT_EQ(test::fileChecksum(db), before);
}

// After a clean end the window starts at once and checks the file while the user works: damage
// found then is told, pointing to the restore, and nothing more is written into the file.
TEST_F(StartupSafetyTest, DamageFoundBesideTheWorkIsToldAndStopsEveryChange)
{
    QTemporaryDir dir;
    const QString db = dir.path() + QStringLiteral("/rdb.zsd");
    test::copyFixtureTo(db);
    test::damageTable(db, QStringLiteral("szerviz"));

    prompt::clearShown();
    MainWindow w;
    // After a clean end the start succeeds despite the damage; the message arrives later.
    ASSERT_TRUE(w.startInFolder(dir.path(), {"zirpenda"}, false)) << prompt::shownTexts().join(u'\n').toStdString();
    // Waits at most 100 × 50 ms, five seconds, while processing events, and stops as soon as a
    // message is shown.
    for (int i = 0; i < 100 && prompt::shown().isEmpty(); ++i)
        QTest::qWait(50);
    ASSERT_EQ(prompt::shown().size(), 1);
    EXPECT_EQ(prompt::shown().first().kind, prompt::Kind::Error);
    EXPECT_TRUE(prompt::shown().first().text.contains(QStringLiteral("„Biztonsági mentés” → „Visszaállítás...”")))
        << prompt::shown().first().text.toStdString();
    QString error;
    // The insert must fail, its error text going into error, and the trip count stays 0.
    EXPECT_FALSE(exec(QStringLiteral("INSERT INTO utazas (rendszam, datum, km) VALUES ('UJ0001', '2024-01-05', 3)"), {},
                      &error));
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT COUNT(*) FROM utazas")), 0);
    closeDatabase();
}

TEST_F(StartupSafetyTest, OneFailingCountDoesNotZeroTheOthers)
{
    test::addCar(QStringLiteral("SZAM01"));
    test::addPartner(QStringLiteral("SZAM01"), QStringLiteral("Kft"), 2, 10);
    EXPECT_TRUE(exec(QStringLiteral("INSERT INTO matrica (rsz, datum) VALUES ('SZAM01', '2024-01-05')")));
    // With tankolas dropped its count reads 0. Cars, partners and vignettes still read the one row
    // each added above, and fuel prices keep the fixture's count.
    ASSERT_TRUE(exec(QStringLiteral("DROP TABLE tankolas")));
    const TableCounts c = countUserTables();
    EXPECT_EQ(c.tankolas, 0);
    EXPECT_EQ(c.autok, 1);
    EXPECT_EQ(c.partner, 1);
    EXPECT_EQ(c.matrica, 1);
    EXPECT_GT(c.uzemanyag, 0);
}

TEST(SingleInstanceSafety, TheLockBelongsToTheDatabaseNotToTheUser)
{
    QTemporaryDir data;
    QTemporaryDir runtimeA;
    QTemporaryDir runtimeB;
    const QString db = data.path() + QStringLiteral("/rdb.zsd");
    test::writeBytes(db, {});
    // Two users: each has a lock folder of their own.
    qputenv("ZIRPENDA_LOCK_DIR", runtimeA.path().toLocal8Bit());
    SingleInstance first = SingleInstance::forDatabase(db);
    ASSERT_EQ(first.acquire(), SingleInstance::Outcome::Acquired);
    EXPECT_FALSE(first.recoveredStaleLock());
    qputenv("ZIRPENDA_LOCK_DIR", runtimeB.path().toLocal8Bit());
    SingleInstance second = SingleInstance::forDatabase(db);
    // Although the environment names another lock folder, the second copy is refused, and the
    // first copy's lock lies in the database's own folder.
    EXPECT_EQ(second.acquire(), SingleInstance::Outcome::HeldByAnother);
    EXPECT_TRUE(first.lockPath().startsWith(data.path()));
    // Unset so that later tests use the default lock place.
    qunsetenv("ZIRPENDA_LOCK_DIR");

    // Another database is another lock.
    QTemporaryDir otherData;
    SingleInstance other = SingleInstance::forDatabase(otherData.path() + QStringLiteral("/rdb.zsd"));
    // A database in another folder gets its own lock while first still holds its lock.
    EXPECT_EQ(other.acquire(), SingleInstance::Outcome::Acquired);
}

TEST(SingleInstanceSafety, ALockOfADeadCopyMeansAnUncleanEnd)
{
    QTemporaryDir data;
    const QString db = data.path() + QStringLiteral("/rdb.zsd");
    // The lock file is written before any instance exists, with this machine's host name on its
    // third line. acquire takes it over, and recoveredStaleLock reports that.
    test::writeBytes(SingleInstance::lockPathFor(db),
              "2147480000\nzirpenda\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    SingleInstance instance = SingleInstance::forDatabase(db);
    ASSERT_EQ(instance.acquire(), SingleInstance::Outcome::Acquired);
    EXPECT_TRUE(instance.recoveredStaleLock());
}

TEST(SingleInstanceSafety, AnUnwritableFolderIsSaidInHungarian)
{
    const QString m = lockFolderMessage(QStringLiteral("/srv/zirp"));
    EXPECT_TRUE(m.startsWith(QStringLiteral("Az adatbázis mappájába (/srv/zirp) nem lehet írni")));
    // Built straight from a lock path in a folder that doesn't exist, so acquire cannot create the
    // lock.
    SingleInstance nowhere(QStringLiteral("/nonexistent-folder/rdb.zsd.ZIRP.lock"));
    EXPECT_EQ(nowhere.acquire(), SingleInstance::Outcome::FolderNotWritable);
}

TEST(SingleInstanceSafety, EveryNameOfTheFileIsOneLock)
{
    QTemporaryDir data;
    QTemporaryDir elsewhere;
    const QString db = data.path() + QStringLiteral("/rdb.zsd");
    test::copyFixtureTo(db);
    const QString symlink = elsewhere.path() + QStringLiteral("/link.zsd");
    const QString hardlink = elsewhere.path() + QStringLiteral("/hard.zsd");
    // A symbolic link and a POSIX hard link give the same file two more names in another folder.
    ASSERT_TRUE(QFile::link(db, symlink));
    ASSERT_EQ(::link(QFile::encodeName(db).constData(), QFile::encodeName(hardlink).constData()), 0);
    const QString names[] = {db, symlink, hardlink};
    // While each name in turn holds the lock, every name is refused, its own included. first is
    // destroyed at the end of each round, which frees the lock for the next.
    for (const QString &holder : names) {
        SingleInstance first = SingleInstance::forDatabase(holder);
        ASSERT_EQ(first.acquire(), SingleInstance::Outcome::Acquired) << holder.toStdString();
        for (const QString &other : names) {
            SingleInstance second = SingleInstance::forDatabase(other);
            EXPECT_EQ(second.acquire(), SingleInstance::Outcome::HeldByAnother)
                << holder.toStdString() << " then " << other.toStdString();
        }
    }
    // Released with its owner: the next one through any name gets it.
    SingleInstance after = SingleInstance::forDatabase(hardlink);
    EXPECT_EQ(after.acquire(), SingleInstance::Outcome::Acquired);
}

TEST_F(StartupSafetyTest, AnUncleanEndIsSaidOnceAndLeftoversOfKilledWorkGo)
{
    QTemporaryDir dir;
    const QString db = dir.path() + QStringLiteral("/rdb.zsd");
    test::copyFixtureTo(db);
    // Leftovers the start must remove: TEMP plus the database name with its journal, and hidden
    // .tmp copies named after the database or its backups, including a -wal.
    const QStringList ours{QStringLiteral("TEMPrdb.zsd"), QStringLiteral("TEMPrdb.zsd-journal"),
                           QStringLiteral(".rdb.zsd.0123456789ab.tmp"), QStringLiteral(".rdb.zsd.0123456789ab.tmp-wal"),
                           QStringLiteral(".rdb-mentes-2024-05-01.zsd.a1b2c3d4e5f6.tmp")};
    // Near misses that must stay: another database's .tmp, a TEMP name with an extra extension,
    // and an unrelated file.
    const QStringList others{QStringLiteral(".other.zsd.0123456789ab.tmp"), QStringLiteral("TEMPrdb.zsd.txt"),
                             QStringLiteral("jegyzet.txt")};
    for (const QString &name : ours + others)
        test::writeBytes(dir.path() + QLatin1Char('/') + name, QByteArray(64, 'x'));

    prompt::clearShown();
    {
        MainWindow w;
        // The unclean flag gives one Information message saying the run didn't end properly and
        // that the file was checked.
        w.setPreviousRunUnclean(true);
        ASSERT_TRUE(w.startInFolder(dir.path(), {"zirpenda"}, false));
        ASSERT_EQ(prompt::shown().size(), 1);
        EXPECT_EQ(prompt::shown().first().kind, prompt::Kind::Information);
        EXPECT_TRUE(prompt::shown().first().text.contains(QStringLiteral("nem ért véget rendben")));
        EXPECT_TRUE(prompt::shown().first().text.contains(QStringLiteral("ellenőriztem")));
        closeDatabase();
    }
    for (const QString &name : ours)
        EXPECT_FALSE(QFileInfo::exists(dir.path() + QLatin1Char('/') + name)) << name.toStdString();
    for (const QString &name : others)
        EXPECT_TRUE(QFileInfo::exists(dir.path() + QLatin1Char('/') + name)) << name.toStdString();

    // A second start without the flag shows nothing, so the notice is given only once.
    prompt::clearShown();
    MainWindow again;
    ASSERT_TRUE(again.startInFolder(dir.path(), {"zirpenda"}, false));
    EXPECT_TRUE(prompt::shown().isEmpty());
    closeDatabase();
}

TEST_F(StartupSafetyTest, RowsOutOfRangeAreOfferedForListingAtStartUp)
{
    QTemporaryDir dir;
    const QString db = dir.path() + QStringLiteral("/rdb.zsd");
    test::copyFixtureTo(db);
    // Two trips out of range: a date that doesn't exist, and text in km.
    test::execOnFile(db, {QStringLiteral("INSERT INTO utazas (rendszam, datum, km, liter, forint, odavissza) "
                                         "VALUES ('KIS001', '2024-02-30', 12, 1, 100, 0)"),
                          QStringLiteral("INSERT INTO utazas (rendszam, datum, km, liter, forint, odavissza) "
                                         "VALUES ('KIS001', '2024-03-01', 'abc', 1, 100, 0)")});
    prompt::clearShown();
    // Answers yes to the question, so a second message with the listing follows.
    prompt::queueAnswer(true);
    {
        MainWindow w;
        ASSERT_TRUE(w.startInFolder(dir.path(), {"zirpenda"}, false));
        closeDatabase();
    }
    ASSERT_EQ(prompt::shown().size(), 2);
    EXPECT_EQ(prompt::shown()[0].kind, prompt::Kind::Question);
    // The question counts the rows, and the listing names each row by car and day, or by column
    // and value.
    EXPECT_TRUE(prompt::shown()[0].text.contains(QStringLiteral("2 olyan sor"))) << prompt::shown()[0].text.toStdString();
    const QString listing = prompt::shown()[1].text;
    EXPECT_TRUE(listing.contains(QStringLiteral("KIS001 gépjármű 2024-02-30 napi utazása"))) << listing.toStdString();
    EXPECT_TRUE(listing.contains(QStringLiteral("„km” oszlop értéke (abc)"))) << listing.toStdString();
}
