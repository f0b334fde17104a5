/*
 * Tests the database maintenance actions. The fixture holds one car, one partner, 2000 trips with
 * 200-character comments, a refuelling, a warning and the fuel prices. The tests cover compaction
 * through a TEMP-prefixed work file beside the database, refusal to compact inside an open
 * transaction, and a database file left unchanged when compaction fails. They also cover the two
 * wipes, of all user data or only the trips, which keep fuel prices and towns and are taken back
 * whole when one delete fails.
 */
#include "common/testdb.h"
#include "data/database.h"
#include "settings/maintenance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace zirp;
using namespace zirp::test;

namespace {

class MaintenanceTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        addCar(QStringLiteral("ABC123"));
        const int p = addPartner(QStringLiteral("ABC123"), QStringLiteral("Alfa Kft."), 2, 25);
        // Enough rows that deleting them leaves free pages for the compaction to drop.
        EXPECT_TRUE(inTransaction([&](QString *) {
            for (int i = 0; i < 2000; ++i) {
                if (!exec(QStringLiteral("INSERT INTO utazas (rendszam, datum, km, liter, forint, odavissza, partnernev, "
                                         "partnervaros, partnercim, partnerid, comment) VALUES (?,?,?,?,?,?,?,?,?,?,?)"),
                          {"ABC123", "2024-01-02", 50, 3.75, 2400, 1, "Alfa Kft.", 2, "Petőfi utca 1.", p,
                           QString(200, u'x')}))
                    return false;
            }
            return true;
        }));
        EXPECT_TRUE(exec(QStringLiteral("INSERT INTO tankolas (rsz, datum, kmoraallas, uzemanyagtipus, liter) VALUES "
                            "('ABC123', '2024-01-03', 1000, 1, 30)")));
        EXPECT_TRUE(exec(QStringLiteral("INSERT INTO figyelmeztetes (rsz, kmoraallas, szoveg, tipus, aktiv) VALUES "
                            "('ABC123', 5000, 'Olaj', 1, 1)")));
        addFuelPrice(1, QStringLiteral("Benzin"), QStringLiteral("2024-01-01"), QStringLiteral("2024-12-31"), 600);
        // Stored so later checks compare with whatever the table held after setup, not only the
        // one price added here.
        fuelPrices = count("uzemanyag");
    }
    qint64 fuelPrices = 0;
    QString temp() const { return compactionTempPath(database->path()); }
    // If the open fails, readAll() returns nothing and the hash is that of empty data.
    static QByteArray digest(const QString &path)
    {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
    }
    qint64 count(const char *table) { return scalarInt(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table)); }
};

TEST_F(MaintenanceTest, WorkFileLiesBesideTheDatabaseWithTempInFront)
{
    // For /prog/rdb.zsd, TEMP goes in front of the file name and the folder stays the same.
    EXPECT_EQ(compactionTempPath(QStringLiteral("/prog/rdb.zsd")), QStringLiteral("/prog/TEMPrdb.zsd"));
}

TEST_F(MaintenanceTest, CompactionShrinksTheFileKeepsTheDataAndLeavesNoWorkFile)
{
    // A leftover of an earlier broken run is removed first.
    {
        QFile left(temp());
        ASSERT_TRUE(left.open(QIODevice::WriteOnly));
        left.write("félbemaradt tömörítés");
    }
    ASSERT_TRUE(deleteAllTrips());
    // TRUNCATE moves the WAL contents into the main file and empties the WAL, so the measured size
    // includes the pages freed by the deleted trips.
    EXPECT_TRUE(exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")));
    const qint64 before = QFileInfo(database->path()).size();

    QString error;
    ASSERT_TRUE(compactDatabase(&error)) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(temp()));
    EXPECT_TRUE(db().isOpen());
    EXPECT_LT(QFileInfo(database->path()).size(), before);
    EXPECT_EQ(count("auto"), 1);
    EXPECT_EQ(count("partner"), 1);
    EXPECT_EQ(count("tankolas"), 1);
    EXPECT_EQ(count("uzemanyag"), fuelPrices);
    EXPECT_GT(count("varos"), 0);
    // The reopened connection is back in WAL mode.
    EXPECT_EQ(scalar(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
    // The reopened connection writes as before.
    EXPECT_TRUE(exec(QStringLiteral("DELETE FROM tankolas")));
    // No file or folder whose name starts with TEMP is left in the database folder.
    EXPECT_EQ(QDir(database->dir()).entryList({QStringLiteral("TEMP*")}, QDir::Files | QDir::Dirs), QStringList{});
}

TEST_F(MaintenanceTest, AFailedCompactionLeavesTheDatabaseFileAsItWas)
{
    EXPECT_TRUE(exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")));
    const QByteArray before = digest(database->path());
    // A folder where the work file would go cannot be cleared away.
    ASSERT_TRUE(QDir().mkpath(temp() + QStringLiteral("/belul")));

    QString error;
    EXPECT_FALSE(compactDatabase(&error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Az adatbázis tömörítése nem sikerült"))) << error.toStdString();
    EXPECT_EQ(digest(database->path()), before);
    EXPECT_TRUE(db().isOpen());
    // The connection stays open and all 2000 trips are still there.
    EXPECT_EQ(count("utazas"), 2000);
}

TEST_F(MaintenanceTest, CompactionWaitsForAnOpenChange)
{
    QString error;
    bool inner = true;
    EXPECT_TRUE(inTransaction([&](QString *) {
        // Called inside an open transaction, it returns false with a message and creates no work
        // file, while the outer transaction still commits.
        inner = compactDatabase(&error);
        return true;
    }));
    EXPECT_FALSE(inner);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(temp()));
}

TEST_F(MaintenanceTest, DeletingAllUserDataKeepsFuelPricesAndReferenceTables)
{
    const qint64 towns = count("varos");
    EXPECT_TRUE(databaseHasUserData());
    ASSERT_TRUE(deleteAllUserData());
    for (const char *t : {"auto", "partner", "utazas", "tankolas", "szerviz", "matrica", "figyelmeztetes"})
        EXPECT_EQ(count(t), 0) << t;
    EXPECT_EQ(count("uzemanyag"), fuelPrices);
    EXPECT_EQ(count("varos"), towns);
    EXPECT_FALSE(databaseHasUserData());
}

TEST_F(MaintenanceTest, DeletingAllTripsKeepsEverythingElse)
{
    ASSERT_TRUE(deleteAllTrips());
    EXPECT_EQ(count("utazas"), 0);
    EXPECT_EQ(count("auto"), 1);
    EXPECT_EQ(count("partner"), 1);
    EXPECT_EQ(count("figyelmeztetes"), 1);
}

TEST_F(MaintenanceTest, AFailingDeleteTakesBackTheWholeWipe)
{
    // A trigger that refuses the last table's delete stands in for a failing statement.
    EXPECT_TRUE(exec(QStringLiteral("CREATE TRIGGER no_wipe BEFORE DELETE ON figyelmeztetes BEGIN SELECT RAISE(ABORT, 'tilos'); END")));
    QString error;
    EXPECT_FALSE(deleteAllUserData(&error));
    EXPECT_TRUE(error.contains(QStringLiteral("változatlanok"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("tilos")));
    EXPECT_EQ(count("utazas"), 2000);
    EXPECT_EQ(count("auto"), 1);
}

} // namespace
