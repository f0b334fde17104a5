/*
 * Compares countReferenceTables with direct COUNT(*) queries over five reference tables: as built,
 * after rows are added and removed, and with SQLite's sqlite_stat1 statistics table dropped. Both
 * lambdas return the five figures in the same order, so the arrays compare as wholes.
 */
#include "common/testdb.h"
#include "data/database.h"
#include "shell/mainstate.h"

using namespace zirp;
using zirp::test::DbTest;

class ReferenceCounts_ : public DbTest {};

TEST_F(ReferenceCounts_, StayTrueWhenTheTablesChangeAfterTheBuild)
{
    auto counted = [] {
        return std::array<qint64, 5>{scalarInt("SELECT COUNT(*) FROM varos"), scalarInt("SELECT COUNT(*) FROM tavolsag"),
                                     scalarInt("SELECT COUNT(*) FROM utcanevek"),
                                     scalarInt("SELECT COUNT(*) FROM vezeteknevek"),
                                     scalarInt("SELECT COUNT(*) FROM keresztnevek")};
    };
    auto shown = [] {
        const ReferenceCounts r = countReferenceTables();
        return std::array<qint64, 5>{r.varos, r.tavolsag, r.utcanevek, r.vezeteknevek, r.keresztnevek};
    };
    // tavolsag must have rows, since the two deletes below remove one row more than was inserted.
    ASSERT_GT(counted()[1], 0);
    EXPECT_EQ(shown(), counted());
    // Rows added or taken away after the build's statistics must not leave a stale figure.
    ASSERT_TRUE(exec("INSERT INTO tavolsag (honnan, hova, km) VALUES (1, 2, 99)"));
    ASSERT_TRUE(exec("INSERT INTO utcanevek VALUES ('Új utca')"));
    EXPECT_EQ(shown(), counted());
    ASSERT_TRUE(exec("DELETE FROM tavolsag WHERE rowid = (SELECT MAX(rowid) FROM tavolsag)"));
    ASSERT_TRUE(exec("DELETE FROM tavolsag WHERE rowid = (SELECT MAX(rowid) FROM tavolsag)"));
    EXPECT_EQ(shown(), counted());
    // A file without statistics is counted.
    ASSERT_TRUE(exec("DROP TABLE sqlite_stat1"));
    EXPECT_EQ(shown(), counted());
}
