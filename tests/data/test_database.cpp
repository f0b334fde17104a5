/*
 * Checks the schema and data layer against the database that the DbTest fixture provides. It
 * covers each table's columns and the column widths read from the schema's statements, the unique
 * plate, the reference rows and the town distance lookup, month and year ranges, nested
 * transactions, reading stored date text, and deleting a car's rows in steps. Queries go through
 * the free helpers run, exec, scalar, scalarInt and stringColumn. The tests expect the reference
 * rows to be present and the auto and utazas tables to start empty.
 */
#include "common/testdb.h"
#include "data/database.h"
#include "data/schema.h"

#include <QSqlQuery>
#include <QSqlRecord>

using namespace zirp;
using zirp::test::DbTest;

namespace {

QStringList columnsOf(const QString &table)
{
    QStringList cols;
    QSqlQuery q = run(QStringLiteral("SELECT name FROM pragma_table_info(?) ORDER BY cid"), {table});
    while (q.next())
        cols << q.value(0).toString();
    return cols;
}

} // namespace

// Adds nothing to DbTest; it only groups the schema tests under one name.
class SchemaTest : public DbTest {};

TEST_F(SchemaTest, TablesHoldTheirColumnsInOrder)
{
    // Each list must match exactly, so an added, dropped or reordered column fails the test for
    // that table.
    const QList<QPair<QString, QStringList>> expected{
        {"auto", {"id", "rsz", "tipus", "ccm", "uzemanyagtipus", "norma", "embernev", "embervaros", "embercim",
                  "forgalmi", "forgalmierv", "zoldk", "zoldkerv", "hajtas"}},
        {"kmdij", {"kdatum", "forint"}},
        {"uzemanyag", {"megnevezes", "kdatum", "vdatum", "ar", "tipus"}},
        {"uzemanyag_tipus", {"megnevezes", "tipus"}},
        {"tavolsag", {"honnan", "hova", "km"}},
        {"partner", {"id", "nev", "varos", "cim", "rendszam", "rendszamtavolsag", "rendszamtavolsag2", "prior",
                     "comment"}},
        {"utazas", {"id", "rendszam", "datum", "km", "liter", "forint", "odavissza", "partnernev", "partnervaros",
                    "partnercim", "partnerid", "korut", "korutid", "comment"}},
        {"tankolas", {"id", "rsz", "datum", "kmoraallas", "uzemanyagtipus", "liter", "egysegar", "fizetendo",
                      "szamlaszam", "helyszin", "megjegyzes"}},
        {"szerviz", {"id", "rsz", "datum", "kmoraallas", "munka", "szerviznev", "szervizcim", "fizetendo",
                     "szamlaszam"}},
        {"matrica", {"id", "rsz", "datum", "tipus", "helyszin", "szamla", "osszeg", "fizetesmod", "start_date",
                     "end_date"}},
        {"figyelmeztetes", {"id", "rsz", "kmoraallas", "szoveg", "datum", "tipus", "aktiv"}},
        {"elonevek", {"elonev"}},
        {"vezeteknevek", {"vezeteknev"}},
        {"utcanevek", {"utcanev"}},
    };
    // The table name is streamed with each failure so a mismatch says which table it came from.
    for (const auto &[table, cols] : expected)
        EXPECT_EQ(columnsOf(table), cols) << table.toStdString();

    const QStringList varos = columnsOf("varos");
    // ASSERT stops the test here, so the indexes up to 6 below are never read from a shorter list;
    // the other varos columns are left free.
    ASSERT_GE(varos.size(), 7);
    EXPECT_EQ(varos[0], "id");
    EXPECT_EQ(varos[1], "megnevezes");
    EXPECT_EQ(varos[3], "megye");
    EXPECT_EQ(varos[6], "orszagkod");
    EXPECT_TRUE(varos.contains("tipus"));
    EXPECT_TRUE(varos.contains("lakossagkod"));
    // For keresztnevek only the number of columns is fixed, not their names.
    EXPECT_EQ(columnsOf("keresztnevek").size(), 2);
}

// The start-up check compares a file with the columns read from the schema's own statements, not
// with a database made from them: both must say the same for every table, and the widths the
// value rules use come from the same reading.
TEST_F(SchemaTest, ColumnsReadFromTheStatementsAreTheOnesSQLiteMakes)
{
    // An empty map would let the loop below pass without checking anything.
    ASSERT_FALSE(schemaColumns().isEmpty());
    for (auto t = schemaColumns().cbegin(); t != schemaColumns().cend(); ++t) {
        QStringList names;
        for (const SchemaColumn &c : t.value())
            names << c.name;
        EXPECT_EQ(names, columnsOf(t.key())) << t.key().toStdString();
    }
    // Counting the tables in sqlite_master, without SQLite's own sqlite-prefixed ones, shows that
    // the reading found every table the schema makes.
    EXPECT_EQ(schemaColumns().size(), scalarInt("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' "
                                                "AND name NOT LIKE 'sqlite%'"));

    // A width of 0 is expected both for a column given no width (auto.ccm) and for a table that
    // does not exist (nincs).
    const QList<std::tuple<const char *, const char *, int>> widths{
        {"auto", "rsz", 9},  {"auto", "tipus", 50},        {"auto", "ccm", 0},        {"partner", "comment", 255},
        {"sorszamlalo", "tabla", 30}, {"utazas", "korut", 1}, {"szerviz", "munka", 120}, {"nincs", "rsz", 0}};
    for (const auto &[table, column, width] : widths)
        EXPECT_EQ(columnWidth(table, column), width) << table << "." << column;
}

TEST_F(SchemaTest, PlateIsUniqueAndKeysAreGiven)
{
    test::addCar("ABC123");
    QString err;
    // The second car with the same plate must be refused, and exec must fill in the error text.
    EXPECT_FALSE(exec("INSERT INTO auto (rsz) VALUES ('ABC123')", {}, &err));
    EXPECT_FALSE(err.isEmpty());
    // Unlike cars, partners may share a plate; the second one gets the next id.
    const int a = test::addPartner("ABC123", "Első", 2, 10);
    const int b = test::addPartner("ABC123", "Második", 3, 20);
    EXPECT_GT(a, 0);
    EXPECT_EQ(b, a + 1);
}

TEST_F(SchemaTest, ReferenceBuildFillsTablesAndDistancesAreFoundBothWays)
{
    EXPECT_EQ(scalarInt("SELECT COUNT(*) FROM varos"), 15);
    EXPECT_EQ(scalarInt("SELECT COUNT(*) FROM uzemanyag_tipus"), 5);
    EXPECT_EQ(scalar("SELECT megnevezes FROM uzemanyag_tipus WHERE tipus = 2").toString(), "98-as ólommentes");
    EXPECT_EQ(scalarInt("SELECT COUNT(*) FROM uzemanyag"), 12);
    EXPECT_EQ(scalar("SELECT elonev FROM elonevek ORDER BY elonev LIMIT 1").toString(), "Dr. ");
    // No row from a town to itself, each pair once.
    EXPECT_EQ(scalarInt("SELECT COUNT(*) FROM tavolsag WHERE honnan = hova"), 0);
    // MIN and MAX put each pair in one order, so a pair stored both as a-b and as b-a falls into
    // one group, and any group with more than one row fails.
    EXPECT_EQ(scalarInt("SELECT COUNT(*) FROM (SELECT MIN(honnan,hova), MAX(honnan,hova) FROM tavolsag "
                        "GROUP BY 1, 2 HAVING COUNT(*) > 1)"), 0);
    // Budapest-Győr is stored one way; the lookup finds it both ways.
    const int there = townDistance(1, 2);
    EXPECT_GT(there, 100);
    EXPECT_LT(there, 200);
    EXPECT_EQ(townDistance(2, 1), there);
    // Every pair of domestic towns; a foreign town only within 300 km.
    EXPECT_GT(townDistance(1, 13), 0);   // Budapest - Wien
    // A distance of 0 means that no row is stored for the pair.
    EXPECT_EQ(townDistance(1, 15), 0);   // Budapest - Lisboa: too far
    EXPECT_EQ(townDistance(3, 4), townDistance(4, 3));
}

TEST_F(SchemaTest, MonthAndYearSelectionAndEmptySums)
{
    test::addCar("ABC123");
    EXPECT_TRUE(exec("INSERT INTO utazas (rendszam, datum, km) VALUES ('ABC123', '2024-01-31', 10)"));
    EXPECT_TRUE(exec("INSERT INTO utazas (rendszam, datum, km) VALUES ('ABC123', '2024-02-01', 20)"));
    // Each range supplies the two BETWEEN bounds: January gives 10, the whole of 2024 gives 10 +
    // 20 = 30, and March matches no row, so SUM is NULL, which scalarInt is expected to give as 0.
    const QString sum = "SELECT SUM(km) FROM utazas WHERE rendszam = 'ABC123' AND datum BETWEEN ? AND ?";
    EXPECT_EQ(scalarInt(sum, monthRange(2024, 1).binds()), 10);
    EXPECT_EQ(scalarInt(sum, yearRange(2024).binds()), 30);
    EXPECT_EQ(scalarInt(sum, monthRange(2024, 3).binds()), 0);
}

TEST_F(SchemaTest, FailedTransactionLeavesNothing)
{
    QString err;
    // The second insert repeats the plate and fails, so the first insert must be undone with it
    // and the error reported through err.
    const bool ok = inTransaction([](QString *e) {
        if (!exec("INSERT INTO auto (rsz) VALUES ('X1')", {}, e))
            return false;
        return exec("INSERT INTO auto (rsz) VALUES ('X1')", {}, e);
    }, &err);
    EXPECT_FALSE(ok);
    EXPECT_FALSE(err.isEmpty());
    EXPECT_EQ(scalarInt("SELECT COUNT(*) FROM auto"), 0);
}

TEST_F(SchemaTest, InnerFailureTakesBackOnlyTheInnerWork)
{
    QString err;
    const bool ok = inTransaction([](QString *e) {
        if (!exec("INSERT INTO auto (rsz) VALUES ('OUT1')", {}, e))
            return false;
        QString inner;
        // The inner failure must undo only IN1; the outer transaction keeps OUT1 and goes on.
        const bool innerOk = inTransaction([](QString *ie) {
            if (!exec("INSERT INTO auto (rsz) VALUES ('IN1')", {}, ie))
                return false;
            return exec("INSERT INTO auto (rsz) VALUES ('IN1')", {}, ie); // duplicate plate
        }, &inner);
        EXPECT_FALSE(innerOk);
        EXPECT_FALSE(inner.isEmpty());
        // Once the failed inner level has ended, only the outer level is still open.
        EXPECT_EQ(transactionDepth(db()), 1);
        return exec("INSERT INTO auto (rsz) VALUES ('OUT2')", {}, e);
    }, &err);
    EXPECT_TRUE(ok) << err.toStdString();
    EXPECT_EQ(stringColumn("SELECT rsz FROM auto ORDER BY rsz"), QStringList({"OUT1", "OUT2"}));
    EXPECT_EQ(transactionDepth(db()), 0);
}

TEST_F(SchemaTest, OuterFailureTakesBackCommittedInnerWork)
{
    // The inner work succeeds, but it is still inside the outer transaction, so the outer refusal
    // must take it back too.
    const bool ok = inTransaction([](QString *e) {
        const bool innerOk = inTransaction([](QString *ie) {
            return exec("INSERT INTO auto (rsz) VALUES ('IN1')", {}, ie);
        });
        EXPECT_TRUE(innerOk);
        // This call passes no error pointer, so e may be null here.
        if (e) *e = QStringLiteral("outer refused");
        return false;
    });
    EXPECT_FALSE(ok);
    EXPECT_EQ(scalarInt("SELECT COUNT(*) FROM auto"), 0);
    // The connection is usable for a fresh transaction afterwards.
    EXPECT_TRUE(inTransaction([](QString *e) { return exec("INSERT INTO auto (rsz) VALUES ('N1')", {}, e); }));
    EXPECT_EQ(scalarInt("SELECT COUNT(*) FROM auto"), 1);
}

TEST(DateArithmetic, DaysFromNowHasFractions)
{
    const QDateTime now(QDate(2024, 5, 10), QTime(12, 0));
    // Noon on 10 May to midnight starting 11 May is 12 hours, which is 0.5 days; the same day's
    // midnight lies 12 hours back, which is -0.5.
    EXPECT_DOUBLE_EQ(daysFromNow(QDate(2024, 5, 11), now), 0.5);
    EXPECT_DOUBLE_EQ(daysFromNow(QDate(2024, 5, 10), now), -0.5);
}

// Stored dates are read digit by digit; every text must give the day Qt's reading of the format
// gave, odd ones included.
TEST(DateArithmetic, StoredDateTextReadsAsQtReadsIt)
{
    // The texts include impossible days and months, wrong separators, unpadded fields, a leading
    // space, non-ASCII digits, the empty string and a trailing time.
    const char *const texts[] = {"2024-03-05", "2024-12-31 23:59:59", "2024-02-29", "2023-02-29", "2024-13-01",
                                 "2024-00-10", "0000-01-01", "9999-12-31", "2024-3-05", "2024/03/05",
                                 "2024-03-0x", "２０２４-03-05", " 2024-03-05", "20240305", "", "2024-03-05T10:00"};
    for (const char *text : texts) {
        const QString s = QString::fromUtf8(text);
        // Only the first ten characters are given to Qt, so "2024-12-31 23:59:59" is expected to
        // read as 2024-12-31.
        const QDate expected = QDate::fromString(s.left(10), QStringLiteral("yyyy-MM-dd"));
        // All three entry points (QString, a UTF-8 view and QVariant) must agree with Qt for each
        // text.
        EXPECT_EQ(dateFromSqlText(s), expected) << text;
        EXPECT_EQ(dateFromSqlText(QUtf8StringView(text)), expected) << text;
        EXPECT_EQ(dateFromSql(QVariant(s)), expected) << text;
    }
    EXPECT_EQ(dateFromSqlText(QStringLiteral("2024-03-05")), QDate(2024, 3, 5));
    // A null QVariant must give an invalid date, not a default day.
    EXPECT_FALSE(dateFromSql(QVariant()).isValid());
}

// A car's rows go in bounded steps (one statement over them all would keep every row id in
// memory for the count trigger); the steps must still take every row, leave the others, keep
// the kept counts right and stay all-or-none inside a transaction.
TEST_F(SchemaTest, DeletingACarsRowsInStepsTakesThemAllAndOnlyThem)
{
    // The recursive CTE makes n rows in a single statement, with km running from 1 to n.
    const auto addTrips = [](const char *plate, int n) {
        ASSERT_TRUE(exec(QStringLiteral("WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < %1) "
                                        "INSERT INTO utazas (rendszam, datum, km) SELECT ?, '2024-01-02', i FROM s")
                             .arg(n),
                         {QString::fromLatin1(plate)}));
    };
    addTrips("AAA111", 45001);  // more than two steps, not a whole number of them
    addTrips("BBB222", 7);
    const auto counted = [] { return scalarInt("SELECT sorok FROM sorszamlalo WHERE tabla = 'utazas'"); };
    // The kept count is 45001 + 7; it must also follow the deletion below.
    ASSERT_EQ(counted(), 45008);

    QString err;
    // The deletion succeeds, but the transaction is then refused, so every deleted row must come
    // back.
    EXPECT_FALSE(inTransaction([](QString *e) {
        if (!deleteRowsWhere(QStringLiteral("utazas"), QStringLiteral("rendszam"), QStringLiteral("AAA111"), e))
            return false;
        *e = QStringLiteral("megszakítva");
        return false;
    }, &err));
    EXPECT_EQ(scalarInt("SELECT COUNT(*) FROM utazas WHERE rendszam = 'AAA111'"), 45001) << "a failed transaction brings them all back";

    // This time the transaction commits; BBB222's seven rows must stay, and the kept count must
    // drop to them.
    ASSERT_TRUE(inTransaction([](QString *e) {
        return deleteRowsWhere(QStringLiteral("utazas"), QStringLiteral("rendszam"), QStringLiteral("AAA111"), e);
    }, &err)) << qPrintable(err);
    EXPECT_EQ(scalarInt("SELECT COUNT(*) FROM utazas WHERE rendszam = 'AAA111'"), 0);
    EXPECT_EQ(scalarInt("SELECT COUNT(*) FROM utazas WHERE rendszam = 'BBB222'"), 7);
    EXPECT_EQ(counted(), 7);
    // Called outside any transaction, with no matching rows, the deletion must still report
    // success.
    EXPECT_TRUE(deleteRowsWhere(QStringLiteral("utazas"), QStringLiteral("rendszam"), QStringLiteral("NINCS1"), &err))
        << "nothing to delete is no fault";
}
