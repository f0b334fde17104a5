// What the schema keeps for large files: the users' tables' row counts kept by triggers, and the
// indexes of the rows out of range; both come with a new file and are added to an older one.
#include "common/testdb.h"
#include "data/database.h"
#include "data/schema.h"
#include "data/trips.h"
#include "data/valuerules.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <sqlite3.h>

using namespace zirp;
using zirp::test::DbTest;

namespace {

// Each users' table's kept count beside its real one, "table kept/counted".
QStringList keptAndCounted()
{
    QStringList out;
    for (const QString &t : userTables())
        out << QStringLiteral("%1 %2/%3")
                   .arg(t)
                   .arg(scalarInt(QStringLiteral("SELECT sorok FROM sorszamlalo WHERE tabla = ?"), {t}))
                   .arg(scalarInt(QStringLiteral("SELECT COUNT(*) FROM ") + t));
    return out;
}

QStringList countsAsCounted()
{
    QStringList out;
    for (const QString &t : userTables()) {
        const qint64 n = scalarInt(QStringLiteral("SELECT COUNT(*) FROM ") + t);
        out << QStringLiteral("%1 %2/%2").arg(t).arg(n);
    }
    return out;
}

// Names of the indexes and triggers the schema makes.
QStringList schemaIndexesAndTriggers()
{
    static const QRegularExpression made(QStringLiteral("^CREATE (INDEX|TRIGGER) (\\w+)"));
    QStringList names;
    for (const QString &stmt : schemaStatements()) {
        const auto m = made.match(stmt);
        if (m.hasMatch())
            names << m.captured(2);
    }
    return names;
}

TripRow trip(const QString &plate, int day)
{
    TripRow t;
    t.plate = plate;
    t.day = QDate(2024, 3, day);
    t.km = 20;
    t.liters = 1.5;
    t.cost = 900;
    t.partnerName = QStringLiteral("Kft");
    t.partnerTown = 1;
    t.partnerAddress = QStringLiteral("Fő utca 1.");
    return t;
}

// The most rows any statement run by `work` stepped through in a full scan (of a table or a
// whole index), read from SQLite's own statement counters.
int widestScan(const std::function<void()> &work)
{
    static int widest = 0;
    widest = 0;
    sqlite3 *handle = sqliteHandle(db());
    sqlite3_trace_v2(handle, SQLITE_TRACE_PROFILE, [](unsigned, void *, void *statement, void *) {
        widest = std::max(widest, sqlite3_stmt_status(static_cast<sqlite3_stmt *>(statement),
                                                      SQLITE_STMTSTATUS_FULLSCAN_STEP, 0));
        return 0;
    }, nullptr);
    work();
    sqlite3_trace_v2(handle, 0, nullptr, nullptr);
    return widest;
}

} // namespace

class SchemaUpkeep : public DbTest {};

TEST_F(SchemaUpkeep, KeptCountsFollowEveryWayRowsComeAndGo)
{
    EXPECT_EQ(keptAndCounted(), countsAsCounted()) << "a new file starts with its rows counted";
    test::addCar(QStringLiteral("ABC123"));
    test::addCar(QStringLiteral("XYZ789"));
    test::addPartner(QStringLiteral("ABC123"), QStringLiteral("Kft"), 2, 12);
    QString error;
    QList<TripRow> rows;
    for (int d = 1; d <= 20; ++d)
        rows << trip(d % 2 ? QStringLiteral("ABC123") : QStringLiteral("XYZ789"), d);
    ASSERT_TRUE(writeTripRows(rows, &error)) << error.toStdString();
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO utazas (rendszam, datum, km) SELECT rendszam, datum, km FROM utazas "
                                    "WHERE rendszam = 'ABC123'")));
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO kmora (rsz, datum, kmoraallas) VALUES ('ABC123', '2024-03-01', 100)")));
    EXPECT_EQ(keptAndCounted(), countsAsCounted());
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT sorok FROM sorszamlalo WHERE tabla = 'utazas'")), 30);

    // Taken back in a transaction that fails: the count goes back with the rows.
    EXPECT_FALSE(inTransaction([](QString *why) {
        EXPECT_TRUE(exec(QStringLiteral("DELETE FROM utazas WHERE rendszam = 'XYZ789'"), {}, why));
        *why = QStringLiteral("vissza");
        return false;
    }));
    EXPECT_EQ(keptAndCounted(), countsAsCounted());
    ASSERT_TRUE(exec(QStringLiteral("DELETE FROM utazas WHERE rendszam = 'XYZ789'")));
    ASSERT_TRUE(exec(QStringLiteral("DELETE FROM auto")));
    EXPECT_EQ(keptAndCounted(), countsAsCounted());
    ASSERT_TRUE(exec(QStringLiteral("DELETE FROM utazas")));
    EXPECT_EQ(keptAndCounted(), countsAsCounted());
}

TEST_F(SchemaUpkeep, AnOlderFileGetsTheCountsAndIndexesWhenOpened)
{
    const QString path = database->dir() + QStringLiteral("/older.zsd");
    test::copyFixtureTo(path);
    // A file of the version before: rows in it, and none of what the schema has added since.
    QStringList older{"INSERT INTO auto (rsz, tipus, uzemanyagtipus, norma, embervaros) VALUES ('OLD001', 'X', 1, 7, 1)",
                      "INSERT INTO utazas (rendszam, datum, km) VALUES ('OLD001', '2024-01-02', 10)",
                      "INSERT INTO utazas (rendszam, datum, km) VALUES ('OLD001', '2024-02-30', 10)",
                      "INSERT INTO tankolas (rsz, datum, kmoraallas) VALUES ('OLD001', '2024-01-03', 1000)"};
    for (const QString &stmt : schemaStatements()) {
        if (stmt.startsWith(QStringLiteral("CREATE TRIGGER ")))
            older << QStringLiteral("DROP TRIGGER ") + stmt.section(u' ', 2, 2);
        else if (stmt.contains(QStringLiteral(" WHERE ")) || stmt.contains(QStringLiteral("_kmoraallas ON ")))
            older << QStringLiteral("DROP INDEX ") + stmt.section(u' ', 2, 2);
    }
    older << "DROP TABLE sorszamlalo";
    test::execOnFile(path, older);

    QString error;
    ASSERT_TRUE(openDatabase(path, &error)) << error.toStdString();
    QStringList have = stringColumn(QStringLiteral("SELECT name FROM sqlite_master WHERE type IN ('index', 'trigger')"));
    for (const QString &name : schemaIndexesAndTriggers())
        EXPECT_TRUE(have.contains(name)) << name.toStdString();
    EXPECT_EQ(keptAndCounted(), countsAsCounted());
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT sorok FROM sorszamlalo WHERE tabla = 'utazas'")), 2);
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO utazas (rendszam, datum, km) VALUES ('OLD001', '2024-01-04', 10)")));
    EXPECT_EQ(keptAndCounted(), countsAsCounted());
    // The row another tool left out of range is found through the new index.
    const QList<OutOfRangeRow> broken = outOfRangeRows(QStringLiteral("utazas"), QStringLiteral("OLD001"));
    ASSERT_EQ(broken.size(), 1);
    EXPECT_EQ(broken[0].day, QStringLiteral("2024-02-30"));

    // Opening it again adds nothing and counts nothing twice.
    closeDatabase();
    ASSERT_TRUE(openDatabase(path, &error)) << error.toStdString();
    EXPECT_EQ(keptAndCounted(), countsAsCounted());
    EXPECT_EQ(stringColumn(QStringLiteral("SELECT name FROM sqlite_master WHERE type IN ('index', 'trigger')")), have);
}

// A file whose index of rows out of range was made under older rules (no latest day) gets the
// index of today's rules at open, and a day past the latest one is found through it.
TEST_F(SchemaUpkeep, AnIndexOfOlderRulesIsMadeAnewWhenOpened)
{
    const QString path = database->dir() + QStringLiteral("/oldrules.zsd");
    test::copyFixtureTo(path);
    QString current;
    for (const QString &stmt : schemaStatements())
        if (stmt.startsWith(QStringLiteral("CREATE INDEX utazas_kivul ")))
            current = stmt;
    const QString latest = QStringLiteral(" OR datum > '2099-12-31'");
    ASSERT_TRUE(current.contains(latest)) << current.toStdString();
    const QString older = QString(current).remove(latest);
    test::execOnFile(path, {"DROP INDEX utazas_kivul", older,
                            "INSERT INTO auto (rsz, tipus, uzemanyagtipus, norma, embervaros) VALUES ('FAR001', 'X', 1, 7, 1)",
                            "INSERT INTO utazas (rendszam, datum, km) VALUES ('FAR001', '9999-12-31', 10)",
                            "INSERT INTO utazas (rendszam, datum, km) VALUES ('FAR001', '2099-12-31', 10)"});

    QString error;
    ASSERT_TRUE(openDatabase(path, &error)) << error.toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'utazas_kivul'")).toString(), current);
    const QList<OutOfRangeRow> broken = outOfRangeRows(QStringLiteral("utazas"), QStringLiteral("FAR001"), 5);
    ASSERT_EQ(broken.size(), 1);
    EXPECT_EQ(broken[0].day, QStringLiteral("9999-12-31"));
    EXPECT_EQ(broken[0].problem, QStringLiteral("a(z) „datum” oszlop értéke (9999.12.31) későbbi, mint 2099.12.31"));
}

TEST_F(SchemaUpkeep, CountsMissedWhileTheTriggersWereGoneAreRecountedAtOpen)
{
    const QString path = database->dir() + QStringLiteral("/dropped.zsd");
    test::copyFixtureTo(path);
    QString error;
    ASSERT_TRUE(openDatabase(path, &error)) << error.toStdString();
    closeDatabase();
    // Another tool drops the trip table's count triggers and adds rows the count never sees.
    test::execOnFile(path, {"DROP TRIGGER utazas_sorszamlalo_uj", "DROP TRIGGER utazas_sorszamlalo_torolt",
                            "INSERT INTO auto (rsz, tipus, uzemanyagtipus, norma, embervaros) VALUES ('GON001', 'X', 1, 7, 1)",
                            "INSERT INTO utazas (rendszam, datum, km) VALUES ('GON001', '2024-01-02', 10)",
                            "INSERT INTO utazas (rendszam, datum, km) VALUES ('GON001', '2024-01-03', 10)"});
    ASSERT_TRUE(openDatabase(path, &error)) << error.toStdString();
    EXPECT_EQ(keptAndCounted(), countsAsCounted());
    ASSERT_TRUE(exec(QStringLiteral("DELETE FROM utazas WHERE datum = '2024-01-02'")));
    EXPECT_EQ(keptAndCounted(), countsAsCounted());
}

TEST_F(SchemaUpkeep, RowsOutOfRangeAreLookedUpWithoutReadingTheOthers)
{
    test::addCar(QStringLiteral("ABC123"));
    QList<TripRow> rows;
    for (int i = 0; i < 300; ++i)
        rows << trip(QStringLiteral("ABC123"), 1 + i % 28);
    QString error;
    ASSERT_TRUE(writeTripRows(rows, &error)) << error.toStdString();
    for (const char *stmt : {"INSERT INTO utazas (rendszam, datum, km) VALUES ('ABC123', '2024-03-05', 'abc')",
                             "INSERT INTO tankolas (rsz, datum, kmoraallas) VALUES ('ABC123', '2024-13-01', 10)",
                             "INSERT INTO partner (nev, rendszam, rendszamtavolsag) VALUES ('P', 'ABC123', -3)",
                             "INSERT INTO auto (rsz, ccm, norma) VALUES ('BAD1', 0, 7)"})
        ASSERT_TRUE(exec(QString::fromLatin1(stmt))) << stmt;
    for (int i = 0; i < 300; ++i)
        ASSERT_TRUE(exec(QStringLiteral("INSERT INTO tankolas (rsz, datum, kmoraallas) VALUES ('ABC123', ?, ?)"),
                         {sqlDate(QDate(2023, 1, 1).addDays(i)), 1000 + i}));

    QList<OutOfRangeRow> everywhere, ofTheCar;
    const int widest = widestScan([&] {
        everywhere = outOfRangeRowsEverywhere(kOutOfRangeListLimit);
        ofTheCar = outOfRangeRows(QStringLiteral("utazas"), QStringLiteral("ABC123"));
    });
    QStringList found;
    for (const OutOfRangeRow &r : everywhere)
        found << r.table + u' ' + r.column;
    EXPECT_EQ(found, (QStringList{"auto ccm", "partner rendszamtavolsag", "utazas km", "tankolas datum"}));
    ASSERT_EQ(ofTheCar.size(), 1);
    EXPECT_EQ(ofTheCar[0].column, QStringLiteral("km"));
    // Each lookup steps through the rows out of range alone, never the 300 trips or refuellings.
    EXPECT_LE(widest, 2);
}
