// The per-km flat rate by period and the drive column: their tables, and older files that lack them.
#include "base/appstate.h"
#include "common/testdb.h"
#include "data/car.h"
#include "data/database.h"
#include "data/dbcheck.h"
#include "data/kmrates.h"

#include <QSqlQuery>

using namespace zirp;
using zirp::test::DbTest;

// A day takes the rate of the latest period that starts on or before it. The periods are given out
// of date order, so the constructor has to sort them. 2024-02-29 still gets 9, and the next day,
// 2024-03-01, gets 15.
TEST(KmRates, EachDayTakesThePeriodItFallsIn)
{
    const KmRates rates(QList<KmRate>{{QDate(2024, 3, 1), 15}, {QDate(1900, 1, 1), 9}, {QDate(2024, 7, 1), 18}});
    const struct {
        QDate day;
        int rate;
    } cases[] = {
        {QDate(1899, 12, 31), 9},  // before the first period: the first one's
        {QDate(1900, 1, 1), 9},   {QDate(2024, 2, 29), 9}, {QDate(2024, 3, 1), 15},
        {QDate(2024, 6, 30), 15}, {QDate(2024, 7, 1), 18}, {QDate(2030, 1, 1), 18},
    };
    for (const auto &c : cases)
        EXPECT_EQ(rates.on(c.day), c.rate) << c.day.toString(Qt::ISODate).toStdString();
    // A single rate is used for every day. A list with no periods falls back to the second
    // argument, here 7.
    EXPECT_EQ(KmRates(12).on(QDate(2024, 1, 1)), 12);
    EXPECT_EQ(KmRates(QList<KmRate>{}, 7).on(QDate(2024, 1, 1)), 7);
}

class KmRateTable : public DbTest {};

TEST_F(KmRateTable, TheSettingBecomesTheFirstPeriodAndPeriodsAreSetAndDeleted)
{
    // The setting is set before the first read, so it becomes the single period that starts on
    // earliestRateDay().
    appState().settings.kmforint = 11;
    const KmRates first = currentKmRates();
    ASSERT_EQ(first.periods().size(), 1);
    EXPECT_EQ(first.periods().first().from, earliestRateDay());
    EXPECT_EQ(first.periods().first().forint, 11);

    QString error;
    ASSERT_TRUE(setKmRate(QDate(2024, 3, 1), 15, &error)) << error.toStdString();
    // A second rate on the same start day replaces the first, so there are still two periods: the
    // setting's 11 and 2024-03-01.
    ASSERT_TRUE(setKmRate(QDate(2024, 3, 1), 16, &error)) << "the same day replaces";
    EXPECT_EQ(currentKmRates().periods().size(), 2);
    EXPECT_EQ(currentKmRates().on(QDate(2024, 3, 2)), 16);

    // 10000 is outside the allowed 0 to 9999.
    EXPECT_FALSE(setKmRate(QDate(2024, 4, 1), 10000, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("0 és 9999"))) << error.toStdString();
    // Deleting a start day that has no period fails, and the error names the day in the 2024.04.01
    // form.
    EXPECT_FALSE(deleteKmRate(QDate(2024, 4, 1), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("Nincs 2024.04.01-tól"))) << error.toStdString();
    ASSERT_TRUE(deleteKmRate(earliestRateDay(), &error)) << error.toStdString();
    // Only 2024-03-01 is left at this point, and the last period cannot be deleted.
    EXPECT_FALSE(deleteKmRate(QDate(2024, 3, 1), &error)) << "the last period stays";
    EXPECT_TRUE(error.contains(QStringLiteral("nem törölhető"))) << error.toStdString();
    // 2020 falls before the only period, so it takes that period's rate, 16.
    EXPECT_EQ(currentKmRates().on(QDate(2020, 1, 1)), 16);
}

TEST_F(KmRateTable, AnOlderFileWithoutTheDriveOrTheRateTableOpensAndGetsThem)
{
    // The car is added before the change, so a row exists that must get a drive value when the
    // column is added back.
    zirp::test::addCar(QStringLiteral("OLD001"), 1, 7.5);
    const QString path = database->path();
    // Closes the program's own connection so the file can be altered through a separate named one.
    closeDatabase();
    {
        QSqlDatabase old = openNamedDatabase(path, QStringLiteral("older"));
        ASSERT_TRUE(old.isOpen());
        QSqlQuery q(old);
        // The out-of-range index names the new column; an older file has it without.
        QStringList indexes;
        // SQLite refuses to drop a column that an index uses, so the indexes mentioning hajtas are
        // dropped first.
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = 'auto' "
                                          "AND sql LIKE '%hajtas%'")));
        while (q.next())
            indexes << q.value(0).toString();
        for (const QString &index : indexes)
            ASSERT_TRUE(q.exec(QStringLiteral("DROP INDEX %1").arg(index))) << q.lastError().text().toStdString();
        ASSERT_TRUE(q.exec(QStringLiteral("ALTER TABLE auto DROP COLUMN hajtas"))) << q.lastError().text().toStdString();
        ASSERT_TRUE(q.exec(QStringLiteral("DROP TABLE kmdij")));
        // The query and the connection must be finished before removeDatabase, or Qt warns that
        // the connection is still in use.
        q.finish();
        old.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("older"));

    EXPECT_TRUE(checkDatabaseFile(path, false, true).ok()) << checkDatabaseFile(path, false, true).message.toStdString();
    QString error;
    ASSERT_TRUE(openDatabase(path, &error)) << error.toStdString();
    // A row that predates the column reads back as Combustion and is stored as "Hagyományos".
    EXPECT_EQ(loadCar(QStringLiteral("OLD001"))->drive, Drive::Combustion);
    EXPECT_EQ(scalar(QStringLiteral("SELECT hajtas FROM auto WHERE rsz = 'OLD001'")).toString(),
              QStringLiteral("Hagyományos"));
    appState().settings.kmforint = 9;
    // Without a rate table, the setting again gives exactly one period.
    EXPECT_EQ(currentKmRates().periods().size(), 1);
}

TEST(Drives, NamesReadBackAndAnEmptyOneIsCombustion)
{
    for (Drive d : {Drive::Combustion, Drive::PluginHybrid, Drive::Electric})
        EXPECT_EQ(driveFromName(driveName(d)), d);
    // A null name means Combustion, while an unknown name gives no value at all.
    EXPECT_EQ(driveFromName(QString()), Drive::Combustion);
    EXPECT_FALSE(driveFromName(QStringLiteral("Dízel")).has_value());
}
