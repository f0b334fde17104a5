/*
 * Tests UpgradeSource, which opens an older database file, counts its rows per table and copies
 * them into the current database. The copy replaces the current file's user rows but keeps its
 * fuel prices and town table. OldFile builds such older files, in layouts chosen through
 * OldLayout. The fixture's upgrade() opens a source, collects the count lines and every progress
 * text from a LongJob listener, and returns the UpgradeResult. The checks cover id remapping of
 * destinations and round-trip numbers, conversion of the value forms older versions stored,
 * refusal of foreign files, and rollback on a refused, failed or stopped run. They also cover the
 * kept row counts, rowid chunking, and carrying over everything but refused rows together with a
 * CSV list of them.
 */
#include "common/testdb.h"
#include "oldfiles.h"
#include "base/longjob.h"
#include "settings/upgrade.h"
#include "data/dbcheck.h"
#include "data/readings.h"
#include "data/schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QSqlRecord>

using namespace zirp;
using namespace zirp::test;

namespace {

class UpgradeTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // The current file already holds data of its own, which the upgrade replaces.
        addCar(QStringLiteral("CUR001"));
        addPartner(QStringLiteral("CUR001"), QStringLiteral("Mostani Kft."), 2, 12);
        // The counts of fuel prices and towns before any upgrade, which the upgrade must leave as
        // they are.
        fuelPrices = scalarInt(QStringLiteral("SELECT COUNT(*) FROM uzemanyag"));
        towns = scalarInt(QStringLiteral("SELECT COUNT(*) FROM varos"));
    }
    QString oldPath(const QString &name = QStringLiteral("temp.zsd")) const { return database->dir() + u'/' + name; }

    // Every user row of the current file, to see that a refused or failed upgrade changed nothing.
    QString userData() const
    {
        // Each row becomes "table:v1|v2|...". Comparing the whole text before and after shows
        // whether any row changed, fuel prices included.
        QStringList out;
        for (const char *t : {"auto", "partner", "utazas", "tankolas", "szerviz", "matrica", "figyelmeztetes", "uzemanyag"}) {
            QSqlQuery q = run(QStringLiteral("SELECT * FROM ") + QLatin1String(t));
            while (q.next()) {
                QStringList row;
                for (int i = 0; i < q.record().count(); ++i)
                    row << q.value(i).toString();
                out << QLatin1String(t) + u':' + row.join(u'|');
            }
        }
        return out.join(u'\n');
    }

    // A failed open returns Failed with the open error and copies nothing. When lines is given, it
    // first gets the count lines and then every progress text in order. With an empty
    // refusedRowsFile any refused row refuses the whole upgrade; with a path, the rest is carried
    // over and the refused rows are written there, as the carry-over test shows.
    UpgradeResult upgrade(const QString &path, QStringList *lines = nullptr, const QString &refusedRowsFile = QString())
    {
        UpgradeSource source(path);
        QString error;
        if (!source.open(&error))
            return {UpgradeStatus::Failed, error};
        if (lines)
            *lines = source.countLines();
        LongJob job(0);  // every report, for the lines
        // The listener captures the pointer, so with no lines the reports are dropped.
        job.setListener([lines](const JobProgress &p) {
            if (lines)
                *lines << p.text;
        });
        return source.copyInto(&job, refusedRowsFile);
    }

    qint64 fuelPrices = 0, towns = 0;
};

TEST_F(UpgradeTest, CopiesEveryTableAndKeepsTripsOnTheirDestinations)
{
    OldFile old(oldPath());
    old.car(QStringLiteral("OLD001"));
    old.car(QStringLiteral("OLD002"));
    // Old ids 501 and 502 are not the ids these partners get in the current file, so each trip's
    // partnerid must be rewritten.
    old.partner(501, QStringLiteral("OLD001"), QStringLiteral("Alfa Bt."), 2, 33, 30);
    old.partner(502, QStringLiteral("OLD002"), QStringLiteral("Béta Kft."), 3, 0, 47);
    old.trip(QStringLiteral("OLD001"), QStringLiteral("2023-03-01"), 501);
    // Both cars' round trips carry number 7 (an older import let that happen): they must part.
    old.trip(QStringLiteral("OLD001"), QStringLiteral("2023-03-02"), 501, "E", 7);
    old.trip(QStringLiteral("OLD001"), QStringLiteral("2023-03-02"), 501, "V", 7);
    old.trip(QStringLiteral("OLD002"), QStringLiteral("2023-03-05"), 502, "E", 7);
    old.trip(QStringLiteral("OLD002"), QStringLiteral("2023-03-05"), 502, "V", 7);
    old.exec(QStringLiteral("INSERT INTO tankolas (rsz, datum, kmoraallas, uzemanyagtipus, liter, egysegar, fizetendo, "
                            "szamlaszam, helyszin, megjegyzes) VALUES ('OLD001', '2023-03-03', 12000, 1, 40.5, 612.9, "
                            "24822.45, 'SZ-1', NULL, NULL)"));
    old.exec(QStringLiteral("INSERT INTO szerviz (rsz, datum, kmoraallas, munka, szerviznev, szervizcim, fizetendo, "
                            "szamlaszam) VALUES ('OLD001', '2023-04-01', 15000, 'olajcsere', 'Műhely', 'Gyár u. 1.', "
                            "30000, 'SZ-2')"));
    old.exec(QStringLiteral("INSERT INTO matrica (rsz, datum, tipus, helyszin, szamla, osszeg, fizetesmod, start_date, "
                            "end_date) VALUES ('OLD002', '2023-01-02', 'éves', 'Benzinkút', 'M-1', 42980, 'készpénz', "
                            "'2023-01-02', '2024-01-31')"));
    old.exec(QStringLiteral("INSERT INTO figyelmeztetes (rsz, kmoraallas, szoveg, datum, tipus, aktiv) VALUES "
                            "('OLD001', 20000, 'Vezérlés', '', 2, 1)"));
    // An old fuel price row, which the upgrade does not carry over.
    old.exec(QStringLiteral("INSERT INTO uzemanyag VALUES ('Régi benzin', '2001-01-01', '2001-12-31', 250, 9)"));
    old.close();

    QStringList lines;
    const UpgradeResult r = upgrade(old.path(), &lines);
    ASSERT_EQ(r.status, UpgradeStatus::Finished) << r.message.toStdString();
    EXPECT_EQ(r.message, QStringLiteral("A frissítés befejeződött..."));
    // Seven count lines, one per table, then an empty line before the progress lines.
    EXPECT_EQ(lines.mid(0, 8),
              (QStringList{"Az importálandó gépjárművek száma: 2", "Az importálandó üzleti partnerek száma: 2",
                           "Az importálandó könyvelt adatok száma: 5", "Az importálandó tankolasok száma: 1",
                           "Az importálandó szervizelések száma: 1", "Az importálandó autópálya matricák száma: 1",
                           "Az importálandó figyelmeztetések száma: 1", ""}));
    EXPECT_TRUE(lines.contains(QStringLiteral("Gépjármű importálása: 2/2")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Könyvelt adat importálása: 5/5")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Figyelmeztetés importálása: 1/1")));

    // Both old cars arrive, and the current file's CUR001 is gone.
    EXPECT_EQ(stringColumn(QStringLiteral("SELECT rsz FROM auto ORDER BY rsz")), (QStringList{"OLD001", "OLD002"}));
    // 2030-05-01 is the permit date OldFile's car helper stores.
    EXPECT_EQ(scalar(QStringLiteral("SELECT forgalmierv FROM auto WHERE rsz = 'OLD001'")).toString(), "2030-05-01");
    // The oldest format knows no drive: every car comes over as a combustion car.
    EXPECT_EQ(stringColumn(QStringLiteral("SELECT DISTINCT hajtas FROM auto")), QStringList{"Hagyományos"});
    // Each trip still points at its own destination under the destination's new id.
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT COUNT(*) FROM utazas u JOIN partner p ON p.id = u.partnerid "
                                       "WHERE p.rendszam = u.rendszam")),
              5);
    // The round-trip number 7, shared by two cars, becomes two numbers, and 7 stays with one car
    // only.
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT COUNT(DISTINCT korutid) FROM utazas WHERE korutid IS NOT NULL")), 2);
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT COUNT(DISTINCT rendszam) FROM utazas WHERE korutid = 7")), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT comment FROM utazas LIMIT 1")).toString(), QStringLiteral("út megjegyzés"));
    EXPECT_TRUE(scalar(QStringLiteral("SELECT helyszin FROM tankolas"), {}, "x").toString() == "x");  // null stays null
    // The row exists, yet its date, an empty string in the old file, arrives as NULL. The third
    // argument of scalar is what comes back for NULL.
    EXPECT_TRUE(run(QStringLiteral("SELECT datum FROM figyelmeztetes")).next());
    EXPECT_TRUE(scalar(QStringLiteral("SELECT datum FROM figyelmeztetes"), {}, "null").toString() == "null");
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT tipus FROM figyelmeztetes")), 2);
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT COUNT(*) FROM matrica")), 1);
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT COUNT(*) FROM szerviz")), 1);
    // The current file's fuel prices and reference tables stay; the old file's prices are not taken.
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT COUNT(*) FROM uzemanyag")), fuelPrices);
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT COUNT(*) FROM varos")), towns);
}

TEST_F(UpgradeTest, OlderLayoutsAreReadByTheColumnsTheyHave)
{
    // These flags leave out the permit columns, the partner and trip comments, and the expense
    // tables.
    OldLayout oldest;
    oldest.carPermits = false;
    oldest.partnerComment = false;
    oldest.tripComment = false;
    oldest.expenseTables = false;
    OldFile old(oldPath(), oldest);
    old.car(QStringLiteral("OLD001"));
    old.partner(9, QStringLiteral("OLD001"), QStringLiteral("Gamma Zrt."), 2, 0, 58);  // nothing typed
    old.partner(10, QStringLiteral("OLD001"), QStringLiteral("Delta Kft."), 3, 61, 60);
    old.trip(QStringLiteral("OLD001"), QStringLiteral("2022.11.30"), 9);
    old.close();

    QStringList lines;
    const UpgradeResult r = upgrade(old.path(), &lines);
    ASSERT_EQ(r.status, UpgradeStatus::Finished) << r.message.toStdString();
    // Tables the layout lacks count as 0 rows.
    EXPECT_EQ(lines.mid(3, 4),
              (QStringList{"Az importálandó tankolasok száma: 0", "Az importálandó szervizelések száma: 0",
                           "Az importálandó autópálya matricák száma: 0", "Az importálandó figyelmeztetések száma: 0"}));
    QSqlQuery car = run(QStringLiteral("SELECT forgalmi, forgalmierv, zoldk, zoldkerv FROM auto"));
    ASSERT_TRUE(car.next());
    // The four permit columns this layout lacks arrive as NULL.
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(car.value(i).isNull()) << i;
    // An entered distance of 0 arrives as the found one, in both columns.
    QSqlQuery p = run(QStringLiteral("SELECT rendszamtavolsag, rendszamtavolsag2, comment FROM partner ORDER BY nev"));
    ASSERT_TRUE(p.next());
    // ORDER BY nev puts Delta first. Its typed 61 and found 60 stay apart, while Gamma's typed 0
    // takes the found 58 in both columns.
    EXPECT_EQ(p.value(0).toInt(), 61);
    EXPECT_EQ(p.value(1).toInt(), 60);
    ASSERT_TRUE(p.next());
    EXPECT_EQ(p.value(0).toInt(), 58);
    EXPECT_EQ(p.value(1).toInt(), 58);
    // A partner comment absent from the layout arrives as an empty string, while an absent trip
    // comment arrives as NULL.
    EXPECT_EQ(p.value(2).toString(), QString(""));
    EXPECT_FALSE(p.value(2).isNull());
    QSqlQuery t = run(QStringLiteral("SELECT datum, comment FROM utazas"));
    ASSERT_TRUE(t.next());
    // The dotted date 2022.11.30 is stored as 2022-11-30.
    EXPECT_EQ(t.value(0).toString(), QStringLiteral("2022-11-30"));
    EXPECT_TRUE(t.value(1).isNull());
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT COUNT(*) FROM tankolas")), 0);
}

TEST_F(UpgradeTest, WarningsOfTheShortLayoutGetNoDateAndKindOne)
{
    OldLayout layout;
    // A layout without the warning's date and type columns.
    layout.warningDateType = false;
    OldFile old(oldPath(), layout);
    old.car(QStringLiteral("OLD001"));
    old.exec(QStringLiteral("INSERT INTO figyelmeztetes (rsz, kmoraallas, szoveg, aktiv) VALUES ('OLD001', 9000, 'Gumi', -1)"));
    old.close();
    ASSERT_EQ(upgrade(old.path()).status, UpgradeStatus::Finished);
    QSqlQuery w = run(QStringLiteral("SELECT datum, tipus, aktiv FROM figyelmeztetes"));
    ASSERT_TRUE(w.next());
    EXPECT_TRUE(w.value(0).isNull());
    // The absent type becomes 1, and the old true value -1 is stored as 1.
    EXPECT_EQ(w.value(1).toInt(), 1);
    EXPECT_EQ(w.value(2).toInt(), 1);
}

TEST_F(UpgradeTest, OnlyTheExactNameRdbZsdIsRefused)
{
    // Only a file whose name is exactly rdb.zsd is refused. Letter case matters, and a folder of
    // that name on the path does not count.
    struct Case {
        const char *path;
        bool refused;
    } cases[] = {{"/valahol/rdb.zsd", true}, {"rdb.zsd", true}, {"/x/RDB.ZSD", false}, {"/x/Rdb.zsd", false},
                 {"/x/temp.zsd", false}, {"/rdb.zsd/temp.zsd", false}};
    for (const Case &c : cases)
        EXPECT_EQ(isRefusedUpgradeFileName(QString::fromLatin1(c.path)), c.refused) << c.path;
    EXPECT_EQ(refusedUpgradeFileMessage(),
              QStringLiteral("Az rdb.zsd file nem választható ki, mert az már a legfrissebb adatbázis..."));

    // Upper case is an ordinary older file.
    OldFile old(oldPath(QStringLiteral("RDB.ZSD")));
    old.car(QStringLiteral("OLD001"));
    old.close();
    EXPECT_EQ(upgrade(old.path()).status, UpgradeStatus::Finished);
    // The upper-case file's car replaces the current one like any older file's would.
    EXPECT_EQ(stringColumn(QStringLiteral("SELECT rsz FROM auto")), QStringList{"OLD001"});
}

TEST_F(UpgradeTest, FilesThatAreNotOursAreRefusedBeforeAnythingChanges)
{
    const QString before = userData();
    // Writes the bytes under the database folder and returns the full path.
    auto writeFile = [&](const QString &name, const QByteArray &bytes) {
        QFile f(oldPath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    };
    // The refused candidates are plain text, an empty file, a path with no file, the current
    // database itself, a file with a foreign table and no auto table, and one with only two of the
    // four permit columns.
    QStringList paths{writeFile(QStringLiteral("szoveg.zsd"), "Ez egy szöveges file, nem adatbázis.\n"),
                      writeFile(QStringLiteral("ures.zsd"), QByteArray()), oldPath(QStringLiteral("nincs.zsd")),
                      database->path()};
    {
        OldFile other(oldPath(QStringLiteral("masik.zsd")));
        other.exec(QStringLiteral("CREATE TABLE vevok (id INTEGER, nev TEXT)"));
        other.exec(QStringLiteral("DROP TABLE auto"));
        paths << other.path();
    }
    {
        // Two of the four permit columns: no layout the program ever wrote.
        OldFile half(oldPath(QStringLiteral("fel.zsd")), OldLayout{false});
        half.exec(QStringLiteral("ALTER TABLE auto ADD COLUMN forgalmi VARCHAR(25)"));
        half.exec(QStringLiteral("ALTER TABLE auto ADD COLUMN zoldk VARCHAR(25)"));
        paths << half.path();
    }
    for (const QString &path : paths) {
        UpgradeSource source(path);
        QString error;
        // Each is turned away at open with a message starting "A ", and copyInto on the unopened
        // source reports Failed.
        EXPECT_FALSE(source.open(&error)) << path.toStdString();
        EXPECT_FALSE(error.isEmpty());
        EXPECT_TRUE(error.startsWith(QStringLiteral("A "))) << error.toStdString();
        EXPECT_EQ(source.copyInto().status, UpgradeStatus::Failed);
    }
    // No row of the current file changed.
    EXPECT_EQ(userData(), before);
}

TEST_F(UpgradeTest, AFailureHalfWayOrAStopLeavesTheCurrentDataAsTheyWere)
{
    const QString before = userData();
    {
        OldFile old(oldPath(QStringLiteral("rossz_datum.zsd")));
        old.car(QStringLiteral("OLD001"));
        old.partner(1, QStringLiteral("OLD001"), QStringLiteral("Alfa"), 2, 10, 10);
        old.trip(QStringLiteral("OLD001"), QStringLiteral("2023-01-01"), 1);
        // A word where a date belongs makes the second trip the refused row.
        old.trip(QStringLiteral("OLD001"), QStringLiteral("tegnap"), 1);
    }
    {
        // The old file did not guard plates; the current one refuses a second car of one plate.
        OldFile old(oldPath(QStringLiteral("dupla.zsd")));
        old.car(QStringLiteral("OLD001"));
        old.car(QStringLiteral("OLD001"));
    }
    {
        OldFile old(oldPath(QStringLiteral("hosszu.zsd")));
        // A plate longer than the limit of 9 that the message names.
        old.car(QStringLiteral("TÚLHOSSZÚRENDSZÁM"));
    }
    struct Case {
        const char *file;
        const char *reason;
    } cases[] = {{"rossz_datum.zsd", "utazas táblájának 2. sora"},
                 {"dupla.zsd", "auto táblájának 2. sora nem vehető át: az adatbázis nem veszi fel"},
                 {"hosszu.zsd", "legfeljebb 9"}};
    // Each file is refused with one refused row. The message opens with the fixed sentence that
    // nothing changed and names the reason, and the current data match the dump taken before.
    for (const Case &c : cases) {
        const UpgradeResult r = upgrade(oldPath(QString::fromLatin1(c.file)));
        EXPECT_EQ(r.status, UpgradeStatus::Refused) << c.file;
        EXPECT_EQ(r.refusedCount, 1) << c.file;
        EXPECT_TRUE(r.message.startsWith(QStringLiteral("A frissítés nem sikerült, az adatbázis adatai nem változtak.")));
        EXPECT_TRUE(r.message.contains(QString::fromUtf8(c.reason))) << r.message.toStdString();
        EXPECT_EQ(userData(), before) << c.file;
    }

    // Stopped at the first trip: nothing of the upgrade stays either.
    UpgradeSource source(oldPath(QStringLiteral("rossz_datum.zsd")));
    QString error;
    ASSERT_TRUE(source.open(&error));
    LongJob job;
    // The listener cancels from inside a progress report once trip copying reports a done count
    // above zero. The run then ends Stopped, and none of it stays in the current file.
    job.setListener([&job](const JobProgress &p) {
        if (p.done > 0 && p.text.startsWith(QStringLiteral("Könyvelt adat importálása: ")))
            job.cancel();
    });
    const UpgradeResult r = source.copyInto(&job);
    EXPECT_EQ(r.status, UpgradeStatus::Stopped);
    EXPECT_EQ(userData(), before);
}

} // namespace

namespace {

TEST_F(UpgradeTest, ReadingsOfAFileThatKeepsThemComeAlong)
{
    // A copy of a current file: it has the readings table, so its rows and its count line come along.
    copyFixtureTo(oldPath());
    // One reading in the current form, and one with a dotted date and its count stored as text.
    // They arrive as 2024-12-31 and the number 15000.
    execOnFile(oldPath(), {"INSERT INTO auto (rsz, tipus, uzemanyagtipus, norma, embervaros) VALUES ('OLD001', 'X', 1, 7, 1)",
                           "INSERT INTO kmora (rsz, datum, kmoraallas) VALUES ('OLD001', '2024-01-01', 12000)",
                           "INSERT INTO kmora (rsz, datum, kmoraallas) VALUES ('OLD001', '2024.12.31', '15000')"});
    ASSERT_TRUE(insertOwnReading(QStringLiteral("CUR001"), QDate(2024, 1, 1), 5));  // replaced like every user row
    QStringList lines;
    const UpgradeResult r = upgrade(oldPath(), &lines);
    ASSERT_EQ(r.status, UpgradeStatus::Finished) << r.message.toStdString();
    // When the old file has a readings table, it gets its own count line.
    EXPECT_TRUE(lines.contains(QStringLiteral("Az importálandó km-óra állások száma: 2")));
    // CUR001's own reading is gone, and only the two old readings remain, in date order.
    EXPECT_EQ(stringColumn(QStringLiteral("SELECT rsz || ' ' || datum || ' ' || kmoraallas FROM kmora ORDER BY datum")),
              (QStringList{"OLD001 2024-01-01 12000", "OLD001 2024-12-31 15000"}));
}

TEST_F(UpgradeTest, AFileOlderThanTheReadingsStartsAndGetsTheTable)
{
    // The start-up check takes a file without the readings table for an older one, not a wrong one;
    // opening it adds the table and keeps every row.
    const QString path = oldPath(QStringLiteral("older.zsd"));
    copyFixtureTo(path);
    execOnFile(path, {"INSERT INTO auto (rsz, tipus, uzemanyagtipus, norma, embervaros) VALUES ('OLD001', 'X', 1, 7, 1)",
                      "DROP TABLE kmora"});
    // checkDatabaseFile accepts the file despite the missing readings table.
    const DatabaseFileCheck check = checkDatabaseFile(path, true, true);
    EXPECT_TRUE(check.ok()) << check.message.toStdString();
    {
        const QString name = QStringLiteral("older_file");
        QString error;
        // A named connection, so it stays apart from the test's default one.
        QSqlDatabase conn = openNamedDatabase(path, name, &error);
        ASSERT_TRUE(conn.isOpen()) << error.toStdString();
        EXPECT_TRUE(layoutProblem(conn).isEmpty()) << "an older file is no wrong one";
        QSqlQuery before(conn);
        ASSERT_TRUE(before.exec(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = 'kmora'")) && before.next());
        EXPECT_EQ(before.value(0).toInt(), 0);
        // addLaterTables adds kmora and its index kmora_rsz and keeps the car. A second call
        // succeeds without change.
        ASSERT_TRUE(addLaterTables(conn, &error)) << error.toStdString();
        EXPECT_TRUE(layoutProblem(conn).isEmpty());
        QSqlQuery q(conn);
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*) FROM auto WHERE rsz = 'OLD001'")) && q.next());
        EXPECT_EQ(q.value(0).toInt(), 1);
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = 'kmora_rsz'")) && q.next());
        EXPECT_EQ(q.value(0).toInt(), 1);
        ASSERT_TRUE(addLaterTables(conn, &error)) << "a second time changes nothing";
        // conn and its queries end with this scope before removeDatabase, which Qt expects to run
        // with no live handle of the connection.
        conn.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("older_file"));
    // A file that lacks a table of the first layout is still refused.
    execOnFile(path, {"DROP TABLE matrica"});
    // Dropping a table of the first layout makes the check report WrongLayout.
    EXPECT_EQ(checkDatabaseFile(path, false, true).verdict, DatabaseFileCheck::Verdict::WrongLayout);
}

} // namespace

namespace {

// Every user row of the current file with its stored type (SQLite's quote()), in id order.
QString typedDump()
{
    QStringList out;
    for (const char *t : {"auto", "partner", "utazas", "tankolas", "szerviz", "matrica", "figyelmeztetes", "kmora"}) {
        const QStringList columns = stringColumn(QStringLiteral("SELECT name FROM pragma_table_info(?) ORDER BY cid"),
                                                 {QString::fromLatin1(t)});
        QStringList quoted;
        // quote() shows each value's stored type: text in single quotes, integers and reals bare,
        // NULL as NULL. So '123' and 123 differ in the dump.
        for (const QString &c : columns)
            quoted << QStringLiteral("quote(%1)").arg(c);
        // Columns are joined with '|' inside SQL, giving one text per row, and rows come in id
        // order.
        QSqlQuery q = run(QStringLiteral("SELECT %1 FROM %2 ORDER BY id").arg(quoted.join(QStringLiteral(" || '|' || ")),
                                                                             QString::fromLatin1(t)));
        while (q.next())
            out << QLatin1String(t) + u':' + q.value(0).toString();
    }
    return out.join(u'\n');
}

// An older file holding every form the older versions wrote: numbers and dates as texts, decimal
// commas, true as -1 or "True", dates with dots and times, round-trip numbers two cars share, a
// trip whose destination is gone.
void fillManyForms(OldFile &old)
{
    old.car(QStringLiteral("OLD001"));
    // Per the expected dump: ' 1300 ' becomes 1300, '6,5' becomes 6.5 and the number 123 in
    // forgalmi becomes the text '123'. '2031.01.02.' becomes '2031-01-02', '' stays '', and
    // '2032-1-2 00:00:00' becomes '2032-01-02'.
    old.exec(QStringLiteral("INSERT INTO auto (rsz, tipus, ccm, uzemanyagtipus, norma, embernev, embervaros, embercim, "
                            "forgalmi, forgalmierv, zoldk, zoldkerv) VALUES ('OLD002', 'Lada', ' 1300 ', '2', '6,5', "
                            "'Kis Ede', 3, 'Fő tér 2.', 123, '2031.01.02.', '', '2032-1-2 00:00:00')"));
    // 1400.0 becomes the integer 1400 and norma 5 the real 5.0. The time part is cut from
    // '2030-02-03T08:00:00'.
    old.exec(QStringLiteral("INSERT INTO auto (rsz, tipus, ccm, uzemanyagtipus, norma, embernev, embervaros, embercim, "
                            "forgalmi, forgalmierv, zoldk, zoldkerv) VALUES ('OLD003', NULL, 1400.0, 1, 5, NULL, NULL, "
                            "NULL, NULL, '2030-02-03T08:00:00', 'ZK', NULL)"));
    // Old ids 501, 7 and 90 arrive as 4, 2 and 3: the new ids follow the order of the old ids, not
    // the order of insertion.
    old.partner(501, QStringLiteral("OLD001"), QStringLiteral("Alfa Bt."), 2, 33, 30);
    old.partner(7, QStringLiteral("OLD002"), QStringLiteral("Béta Kft."), 3, 0, 47);
    // An empty typed distance beside '12' gives 12 in both columns, and the text '4' is stored as
    // the town number 4.
    old.exec(QStringLiteral("INSERT INTO partner (id, nev, varos, cim, rendszam, rendszamtavolsag, rendszamtavolsag2, "
                            "prior, comment) VALUES (90, 'Gamma', '4', NULL, 'OLD003', '', '12', NULL, NULL)"));
    old.trip(QStringLiteral("OLD001"), QStringLiteral("2023-03-01"), 501);
    // '2023.03.02.' and '2023.3.2' both become '2023-03-02'. OLD001's round trip keeps 7, while
    // OLD002's, which also used 7, gets 12 in the dump.
    old.trip(QStringLiteral("OLD001"), QStringLiteral("2023.03.02."), 501, "E", 7);
    old.trip(QStringLiteral("OLD001"), QStringLiteral("2023.3.2"), 501, "V", 7);
    old.trip(QStringLiteral("OLD002"), QStringLiteral("2023-3-5"), 7, "E", 7);
    // '2023-3-5' and '2023-03-05T18:00:00' both become '2023-03-05'.
    old.trip(QStringLiteral("OLD002"), QStringLiteral("2023-03-05T18:00:00"), 7, "V", 7);
    old.trip(QStringLiteral("OLD003"), QStringLiteral("2023-03-06 00:00:00"), 90, "E", 3);
    old.trip(QStringLiteral("OLD003"), QStringLiteral("2023-03-06"), 90, "V", 3);
    // Partner 999 does not exist, so the trip arrives with partnerid NULL.
    old.trip(QStringLiteral("OLD002"), QStringLiteral("2023-03-09"), 999, "", QVariant());
    // The spaces go from ' 2023-04-01 ' and ' 120 ', '8,25' becomes 8.25 and 'True' becomes 1. The
    // text partnerid '90' maps to the new id 3, and the number 42 in comment becomes the text
    // '42'.
    old.exec(QStringLiteral("INSERT INTO utazas (rendszam, datum, km, liter, forint, odavissza, partnernev, partnervaros, "
                            "partnercim, partnerid, korut, korutid, comment) VALUES ('OLD003', ' 2023-04-01 ', ' 120 ', "
                            "'8,25', '5000', 'True', 'Gamma', '4', NULL, '90', NULL, NULL, 42)"));
    // 'false' becomes 0 and -1 becomes 1. The korutid text '11' and the number 11 arrive as the
    // same 11, and the '' and NULL comments stay apart.
    old.exec(QStringLiteral("INSERT INTO utazas (rendszam, datum, km, liter, forint, odavissza, partnernev, partnervaros, "
                            "partnercim, partnerid, korut, korutid, comment) VALUES ('OLD003', '2023-04-02', 7, 0.5, 99, "
                            "'false', 'Gamma', 4, 'x', 90, 'E', '11', ''), ('OLD003', '2023-04-02', 7, 0.5, 99, -1, "
                            "'Gamma', 4, 'x', 90, 'V', 11, NULL)"));
    // '2023.03.03' becomes a date, '12000' an integer, '24822,45' the real 24822.45 and szamlaszam
    // 77 the text '77'. The all-NULL row stays all NULL.
    old.exec(QStringLiteral("INSERT INTO tankolas (rsz, datum, kmoraallas, uzemanyagtipus, liter, egysegar, fizetendo, "
                            "szamlaszam, helyszin, megjegyzes) VALUES ('OLD001', '2023.03.03', '12000', 1, '40,5', 612.9, "
                            "'24822,45', 77, NULL, ''), ('OLD002', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL)"));
    // '30000,5' becomes 30000.5.
    old.exec(QStringLiteral("INSERT INTO szerviz (rsz, datum, kmoraallas, munka, szerviznev, szervizcim, fizetendo, "
                            "szamlaszam) VALUES ('OLD001', '2023-04-01', 15000, 'olajcsere', 'Műhely', 'Gyár u. 1.', "
                            "'30000,5', 'SZ-2')"));
    // '42980' becomes the real 42980.0, and '2024.1.31' becomes '2024-01-31'.
    old.exec(QStringLiteral("INSERT INTO matrica (rsz, datum, tipus, helyszin, szamla, osszeg, fizetesmod, start_date, "
                            "end_date) VALUES ('OLD002', '2023.01.02', 'éves', 'Benzinkút', 'M-1', '42980', 'készpénz', "
                            "'2023-01-02', '2024.1.31')"));
    // aktiv -1 and 'TRUE' become 1 and NULL becomes 0. The empty date becomes NULL, and
    // '2024.05.06' becomes '2024-05-06'.
    old.exec(QStringLiteral("INSERT INTO figyelmeztetes (rsz, kmoraallas, szoveg, datum, tipus, aktiv) VALUES "
                            "('OLD001', 20000, 'Vezérlés', '', 2, -1), ('OLD002', '30000', 'Gumi', '2024.05.06', '1', "
                            "'TRUE'), ('OLD003', NULL, NULL, NULL, NULL, NULL)"));
}

// What the row-by-row upgrade made of fillManyForms, dumped with typedDump: the upgrade in SQL must
// store the same values with the same types and ids.
const char *const kManyFormsUpgraded = R"(auto:2|'OLD001'|'Opel Astra'|1600|1|7.5|'Régi Elek'|1|'Fő utca 1.'|'AB123'|'2030-05-01'|NULL|NULL|'Hagyományos'
auto:3|'OLD002'|'Lada'|1300|2|6.5|'Kis Ede'|3|'Fő tér 2.'|'123'|'2031-01-02'|''|'2032-01-02'|'Hagyományos'
auto:4|'OLD003'|NULL|1400|1|5.0|NULL|NULL|NULL|NULL|'2030-02-03'|'ZK'|NULL|'Hagyományos'
partner:2|'Béta Kft.'|3|'Kossuth utca 2.'|'OLD002'|47|47|3|'régi megjegyzés'
partner:3|'Gamma'|4|NULL|'OLD003'|12|12|NULL|NULL
partner:4|'Alfa Bt.'|2|'Kossuth utca 2.'|'OLD001'|33|30|3|'régi megjegyzés'
utazas:1|'OLD001'|'2023-03-01'|40|3.0|2000|1|'Partner'|2|'Kossuth utca 2.'|4|NULL|NULL|'út megjegyzés'
utazas:2|'OLD001'|'2023-03-02'|40|3.0|2000|1|'Partner'|2|'Kossuth utca 2.'|4|'E'|7|'út megjegyzés'
utazas:3|'OLD001'|'2023-03-02'|40|3.0|2000|1|'Partner'|2|'Kossuth utca 2.'|4|'V'|7|'út megjegyzés'
utazas:4|'OLD002'|'2023-03-05'|40|3.0|2000|1|'Partner'|2|'Kossuth utca 2.'|2|'E'|12|'út megjegyzés'
utazas:5|'OLD002'|'2023-03-05'|40|3.0|2000|1|'Partner'|2|'Kossuth utca 2.'|2|'V'|12|'út megjegyzés'
utazas:6|'OLD003'|'2023-03-06'|40|3.0|2000|1|'Partner'|2|'Kossuth utca 2.'|3|'E'|3|'út megjegyzés'
utazas:7|'OLD003'|'2023-03-06'|40|3.0|2000|1|'Partner'|2|'Kossuth utca 2.'|3|'V'|3|'út megjegyzés'
utazas:8|'OLD002'|'2023-03-09'|40|3.0|2000|1|'Partner'|2|'Kossuth utca 2.'|NULL|NULL|NULL|'út megjegyzés'
utazas:9|'OLD003'|'2023-04-01'|120|8.25|5000|1|'Gamma'|4|NULL|3|NULL|NULL|'42'
utazas:10|'OLD003'|'2023-04-02'|7|0.5|99|0|'Gamma'|4|'x'|3|'E'|11|''
utazas:11|'OLD003'|'2023-04-02'|7|0.5|99|1|'Gamma'|4|'x'|3|'V'|11|NULL
tankolas:1|'OLD001'|'2023-03-03'|12000|1|40.5|612.9|24822.45|'77'|NULL|''
tankolas:2|'OLD002'|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL
szerviz:1|'OLD001'|'2023-04-01'|15000|'olajcsere'|'Műhely'|'Gyár u. 1.'|30000.5|'SZ-2'
matrica:1|'OLD002'|'2023-01-02'|'éves'|'Benzinkút'|'M-1'|42980.0|'készpénz'|'2023-01-02'|'2024-01-31'
figyelmeztetes:1|'OLD001'|20000|'Vezérlés'|NULL|2|1
figyelmeztetes:2|'OLD002'|30000|'Gumi'|'2024-05-06'|1|1
figyelmeztetes:3|'OLD003'|NULL|NULL|NULL|NULL|0)";

TEST_F(UpgradeTest, AnOlderFileOfManyFormsArrivesAsTheRowByRowUpgradeStoredIt)
{
    OldFile old(oldPath());
    fillManyForms(old);
    old.close();
    const UpgradeResult r = upgrade(old.path());
    ASSERT_EQ(r.status, UpgradeStatus::Finished) << r.message.toStdString();
    // The dump compares quoted values, so a value with the right text but the wrong stored type
    // fails here.
    EXPECT_EQ(typedDump(), QString::fromUtf8(kManyFormsUpgraded));
}

// A value the rules refuse, of each kind of column, in the second row of its table: the upgrade
// names table, row and column, and the current data stay as they were.
TEST_F(UpgradeTest, ARowTheRulesRefuseIsNamedAndNothingChanges)
{
    struct Case {
        const char *table;
        const char *column;
        QString value;      // an SQL literal
        const char *words;  // what the message says about the value
    } cases[] = {
        {"utazas", "km", "-5", "-5"},
        {"utazas", "km", "'abc'", "nem egész szám"},
        {"utazas", "liter", "1e300", "közé kell essen"},
        {"utazas", "forint", "10000000000", "közé kell essen"},
        {"utazas", "datum", "'2024-02-30'", "nem dátum"},
        {"utazas", "datum", "NULL", "hiányzik"},
        {"utazas", "odavissza", "'talán'", "nem igen/nem érték"},
        {"utazas", "korut", "'Z'", "E, K, V"},
        {"partner", "nev", u'\'' + QString(51, u'x') + u'\'', "legfeljebb 50"},
        {"partner", "rendszamtavolsag2", "100000", "és 99999"},
        {"auto", "norma", "0", "a határok nélkül"},
        {"auto", "ccm", "'100000'", "és 99999"},
        {"tankolas", "liter", "'-1,5'", "-1,5"},
        {"tankolas", "egysegar", "'sok'", "nem szám"},
        {"szerviz", "kmoraallas", "1000000", "és 999999"},
        {"matrica", "osszeg", "1e11", "közé kell essen"},
        {"matrica", "end_date", "'2024-13-01'", "nem dátum"},
        {"figyelmeztetes", "kmoraallas", "-1", "és 999999"},
    };
    const QString before = userData();
    int n = 0;
    for (const Case &c : cases) {
        const QString table = QString::fromLatin1(c.table), column = QString::fromLatin1(c.column);
        const QString name = QStringLiteral("bad%1.zsd").arg(++n);
        {
            OldFile old(oldPath(name));
            // Two cars, each with one row in every table, so the UPDATE aimed at the largest rowid
            // hits the second row of its table.
            for (const char *plate : {"OLD001", "OLD002"}) {
                const QString p = QString::fromLatin1(plate);
                old.car(p);
                // The two partners get ids 1 and 2, while both trips point at partner 1.
                old.partner(p == QLatin1String("OLD001") ? 1 : 2, p, QStringLiteral("Alfa"), 2, 10, 10);
                old.trip(p, QStringLiteral("2023-01-01"), 1);
                old.exec(QStringLiteral("INSERT INTO tankolas (rsz, datum, kmoraallas, liter, egysegar, fizetendo) "
                                        "VALUES (?, '2023-01-02', 100, 30, 600, 18000)"), {p});
                old.exec(QStringLiteral("INSERT INTO szerviz (rsz, datum, kmoraallas, fizetendo) VALUES (?, '2023-01-03', "
                                        "200, 5000)"), {p});
                old.exec(QStringLiteral("INSERT INTO matrica (rsz, datum, osszeg, start_date, end_date) VALUES (?, "
                                        "'2023-01-04', 5000, '2023-01-04', '2023-02-03')"), {p});
                old.exec(QStringLiteral("INSERT INTO figyelmeztetes (rsz, kmoraallas, szoveg, aktiv) VALUES (?, 300, "
                                        "'olaj', 1)"), {p});
            }
            // Names and the value are the test's own literals.
            old.exec(QStringLiteral("UPDATE %1 SET %2 = %3 WHERE rowid = (SELECT MAX(rowid) FROM %1)")
                         .arg(table, column, c.value));
        }
        // No CSV path is given, so the one bad value refuses the whole file.
        const UpgradeResult r = upgrade(oldPath(name));
        const std::string at = std::string(c.table) + "." + c.column + " = " + c.value.toStdString();
        EXPECT_EQ(r.status, UpgradeStatus::Refused) << at;
        // Exactly one refused row, in the changed table and column, counted as row 2.
        ASSERT_EQ(r.refused.size(), 1) << at;
        EXPECT_EQ(r.refused.first().table, table) << at;
        EXPECT_EQ(r.refused.first().row, 2) << at;
        EXPECT_EQ(r.refused.first().column, column) << at;
        EXPECT_TRUE(r.message.startsWith(QStringLiteral("A frissítés nem sikerült, az adatbázis adatai nem változtak.")))
            << at;
        EXPECT_TRUE(r.message.contains(QStringLiteral("%1 táblájának 2. sora").arg(table))) << r.message.toStdString();
        // The message may name the column in either of two forms.
        EXPECT_TRUE(r.message.contains(QStringLiteral("a(z) %1 mező").arg(column))
                    || r.message.contains(QStringLiteral("„%1”").arg(column)))
            << r.message.toStdString();
        EXPECT_TRUE(r.message.contains(QString::fromUtf8(c.words))) << r.message.toStdString();
        // After every case the current data still match the dump taken before the loop.
        EXPECT_EQ(userData(), before) << at;
    }
}

} // namespace

namespace {

QString triggerDefinitions()
{
    // Each trigger's name and full SQL in name order, so a comparison shows whether the triggers
    // came back word for word.
    return stringColumn(QStringLiteral("SELECT name || ': ' || sql FROM sqlite_master WHERE type = 'trigger' ORDER BY name"))
        .join(u'\n');
}

// Each users' table's kept count beside its real one, "table kept/real".
QStringList keptAndRealCounts()
{
    QStringList out;
    // For each of userTables, reads the kept count from sorszamlalo.sorok and the real one from
    // COUNT(*).
    for (const QString &table : userTables())
        out << QStringLiteral("%1 %2/%3").arg(table)
                   .arg(scalarInt(QStringLiteral("SELECT sorok FROM sorszamlalo WHERE tabla = ?"), {table}))
                   .arg(scalarInt(QStringLiteral("SELECT COUNT(*) FROM ") + table));
    return out;
}

// The count triggers rest while the rows are copied: afterwards they are back as they were, every
// count is right, and they keep counting; a refused upgrade leaves them and the counts untouched.
TEST_F(UpgradeTest, TheKeptRowCountsAreRightAfterTheUpgradeAndFollowWhatComesLater)
{
    // The text of every trigger before any upgrade; utazas_sorszamlalo_uj must be among them.
    const QString triggers = triggerDefinitions();
    ASSERT_TRUE(triggers.contains(QStringLiteral("utazas_sorszamlalo_uj")));
    auto allRight = [](const QStringList &counts) {
        for (const QString &c : counts) {
            // Each "table kept/real" entry is split after its first space and at the slash, and
            // the two sides must be the same text.
            const QStringList parts = c.section(u' ', 1).split(u'/');
            if (parts[0] != parts[1])
                return false;
        }
        return true;
    };
    {
        OldFile old(oldPath());
        old.car(QStringLiteral("OLD001"));
        old.car(QStringLiteral("OLD002"));
        old.partner(1, QStringLiteral("OLD001"), QStringLiteral("Alfa"), 2, 10, 10);
        for (const char *day : {"2023-01-01", "2023-01-02", "2023-01-03"})
            old.trip(QStringLiteral("OLD001"), QString::fromLatin1(day), 1);
        old.exec(QStringLiteral("INSERT INTO tankolas (rsz, datum, kmoraallas, liter, egysegar, fizetendo) VALUES "
                                "('OLD001', '2023-01-02', 100, 30, 600, 18000)"));
    }
    const UpgradeResult r = upgrade(oldPath());
    ASSERT_EQ(r.status, UpgradeStatus::Finished) << r.message.toStdString();
    EXPECT_EQ(triggerDefinitions(), triggers);
    const QStringList after = keptAndRealCounts();
    EXPECT_TRUE(allRight(after)) << after.join(u',').toStdString();
    // Three trips and two cars copied while the triggers rested, and the kept counts agree with
    // them.
    EXPECT_TRUE(after.contains(QStringLiteral("utazas 3/3")));
    EXPECT_TRUE(after.contains(QStringLiteral("auto 2/2")));

    // One more car and one deleted trip move the kept counts to 3 and 2, so the triggers count
    // again.
    addCar(QStringLiteral("NEW001"));
    EXPECT_TRUE(exec(QStringLiteral("DELETE FROM utazas WHERE datum = '2023-01-01'")));
    EXPECT_TRUE(keptAndRealCounts().contains(QStringLiteral("auto 3/3")));
    EXPECT_TRUE(keptAndRealCounts().contains(QStringLiteral("utazas 2/2")));

    {
        OldFile old(oldPath(QStringLiteral("rossz.zsd")));
        old.car(QStringLiteral("OLD009"));
        old.partner(1, QStringLiteral("OLD009"), QStringLiteral("Alfa"), 2, 10, 10);
        old.trip(QStringLiteral("OLD009"), QStringLiteral("2023-01-01"), 1);
        // Every trip is refused, so the whole upgrade is refused.
        old.exec(QStringLiteral("UPDATE utazas SET km = -5"));
    }
    const QStringList before = keptAndRealCounts();
    EXPECT_EQ(upgrade(oldPath(QStringLiteral("rossz.zsd"))).status, UpgradeStatus::Refused);
    EXPECT_EQ(triggerDefinitions(), triggers);
    // After the refusal, both the trigger text and the counts are identical to before.
    EXPECT_EQ(keptAndRealCounts(), before);
}

// Chunks follow the old rowids, which may have gaps wider than a chunk and may be negative: every
// row arrives once, in the file's order, and the progress ends at the table's count.
TEST_F(UpgradeTest, RowidsWithWideGapsArriveOnceEachInTheirOrder)
{
    {
        OldFile old(oldPath());
        old.car(QStringLiteral("OLD001"));
        old.partner(1, QStringLiteral("OLD001"), QStringLiteral("Alfa"), 2, 10, 10);
        // Rowids include a negative one, values on both sides of 20000, a jump to 90000, and the
        // largest 64-bit rowid 9223372036854775807. The dates rise with the rowid.
        const QList<QPair<qint64, const char *>> rows{{-7, "2023-01-01"}, {1, "2023-01-02"}, {19999, "2023-01-03"},
                                                      {20000, "2023-01-04"}, {20001, "2023-01-05"},
                                                      {90000, "2023-01-06"}, {9223372036854775807LL, "2023-01-07"}};
        for (const auto &[id, day] : rows)
            old.exec(QStringLiteral("INSERT INTO utazas (id, rendszam, datum, km, liter, forint, odavissza, partnerid) "
                                    "VALUES (?, 'OLD001', ?, 10, 0.75, 400, 0, 1)"),
                     {id, QString::fromLatin1(day)});
    }
    QStringList lines;
    const UpgradeResult r = upgrade(oldPath(), &lines);
    ASSERT_EQ(r.status, UpgradeStatus::Finished) << r.message.toStdString();
    // New ids follow the old rowid order, so reading by id gives each date once, in rising order.
    EXPECT_EQ(stringColumn(QStringLiteral("SELECT datum FROM utazas ORDER BY id")),
              (QStringList{"2023-01-01", "2023-01-02", "2023-01-03", "2023-01-04", "2023-01-05", "2023-01-06",
                           "2023-01-07"}));
    // The trip progress ends at 7/7, the table's count.
    EXPECT_TRUE(lines.contains(QStringLiteral("Könyvelt adat importálása: 7/7")));
}

} // namespace

namespace {

// The rules of rows in their stored form are asked of the table's index of rows out of range once
// a chunk is in; with that index gone or made otherwise by another tool they are read with each
// row, and a refused row is named just the same.
TEST_F(UpgradeTest, ARefusedRowIsNamedWhateverBecameOfTheIndexOfRowsOutOfRange)
{
    {
        OldFile old(oldPath(QStringLiteral("rossz.zsd")));
        old.car(QStringLiteral("OLD001"));
        old.partner(1, QStringLiteral("OLD001"), QStringLiteral("Alfa"), 2, 10, 10);
        old.trip(QStringLiteral("OLD001"), QStringLiteral("2023-01-01"), 1);
        old.trip(QStringLiteral("OLD001"), QStringLiteral("2023-01-02"), 1);
        // Only the second trip carries km -5.
        old.exec(QStringLiteral("UPDATE utazas SET km = -5 WHERE rowid = 2"));
    }
    {
        OldFile old(oldPath(QStringLiteral("jo.zsd")));
        old.car(QStringLiteral("OLD001"));
        old.partner(1, QStringLiteral("OLD001"), QStringLiteral("Alfa"), 2, 10, 10);
        old.trip(QStringLiteral("OLD001"), QStringLiteral("2023-01-01"), 1);
    }
    // The two ways the index can differ: gone, or recreated with a condition unrelated to the
    // rules.
    const char *const changes[] = {
        "DROP INDEX utazas_kivul",
        "CREATE INDEX utazas_kivul ON utazas(datum) WHERE km < -1000",
    };
    for (const char *change : changes) {
        // Every round starts by dropping the index. The DROP entry is only a label; only the
        // CREATE entry has its text run afterwards.
        EXPECT_TRUE(exec(QStringLiteral("DROP INDEX IF EXISTS utazas_kivul")));
        if (QByteArray(change).startsWith("CREATE")) {
            ASSERT_TRUE(exec(QString::fromLatin1(change)));
        }
        // The refused file must name the second trip's km and leave the data as before, and the
        // good file must still end with its one trip.
        const QString before = userData();
        const UpgradeResult refused = upgrade(oldPath(QStringLiteral("rossz.zsd")));
        EXPECT_EQ(refused.status, UpgradeStatus::Refused) << change;
        EXPECT_TRUE(refused.message.contains(QStringLiteral("utazas táblájának 2. sora"))) << refused.message.toStdString();
        EXPECT_TRUE(refused.message.contains(QStringLiteral("„km”"))) << refused.message.toStdString();
        EXPECT_EQ(userData(), before) << change;
        const UpgradeResult taken = upgrade(oldPath(QStringLiteral("jo.zsd")));
        EXPECT_EQ(taken.status, UpgradeStatus::Finished) << change << " " << taken.message.toStdString();
        EXPECT_EQ(scalarInt(QStringLiteral("SELECT COUNT(*) FROM utazas")), 1) << change;
    }
}

} // namespace

namespace {

// Rows the rules refuse, in three tables and one of them twice: every one is listed (table, row,
// column, value); carried over, everything else arrives, the trips of a refused destination
// keep no stranger's id, and the refused rows stand in the CSV file with all their values.
TEST_F(UpgradeTest, AnOlderFileWithRefusedRowsIsCarriedOverWithItsList)
{
    OldFile old(oldPath());
    old.car(QStringLiteral("OLD001"));
    // A plate that is too long; partner 2's 51-letter name below is also too long.
    old.car(QStringLiteral("TÚLHOSSZÚRENDSZÁM"));
    old.partner(1, QStringLiteral("OLD001"), QStringLiteral("Alfa"), 2, 10, 10);
    old.partner(2, QStringLiteral("OLD001"), QString(51, u'x'), 2, 10, 10);
    for (const char *day : {"2023-01-01", "2023-01-02", "2023-01-03", "2023-01-04"})
        old.trip(QStringLiteral("OLD001"), QString::fromLatin1(day), 1);
    old.trip(QStringLiteral("OLD001"), QStringLiteral("2023-01-05"), 2);
    // Trips 2 and 4 hold bad values, and trip 5 points at partner 2, which is itself refused.
    old.exec(QStringLiteral("UPDATE utazas SET km = -5 WHERE datum = '2023-01-02'"));
    old.exec(QStringLiteral("UPDATE utazas SET datum = 'tegnap' WHERE datum = '2023-01-04'"));
    old.close();
    const QString before = userData();

    // Without a CSV path, the four refused rows refuse the upgrade. They are listed by table, then
    // row, and each is named in the message.
    const UpgradeResult listed = upgrade(old.path());
    ASSERT_EQ(listed.status, UpgradeStatus::Refused) << listed.message.toStdString();
    EXPECT_EQ(userData(), before);
    EXPECT_EQ(listed.refusedCount, 4);
    QStringList where;
    for (const RefusedRow &r : listed.refused)
        where << QStringLiteral("%1 %2 %3 %4").arg(r.table).arg(r.row).arg(r.column, r.value);
    EXPECT_EQ(where, (QStringList{"auto 2 rsz TÚLHOSSZÚRENDSZÁM", "partner 2 nev " + QString(51, u'x'),
                                  "utazas 2 km -5", "utazas 4 datum tegnap"}));
    for (const RefusedRow &r : listed.refused)
        EXPECT_TRUE(listed.message.contains(r.text())) << r.text().toStdString();
    // carryOverQuestion carries the count of refused rows, 4.
    EXPECT_TRUE(carryOverQuestion(listed, QStringLiteral("x.csv")).contains(QStringLiteral("4 sorát")));

    // A file that cannot be written carries nothing over.
    const UpgradeResult unwritable = upgrade(old.path(), nullptr, database->dir() + QStringLiteral("/nincs/x.csv"));
    EXPECT_EQ(unwritable.status, UpgradeStatus::Failed) << unwritable.message.toStdString();
    EXPECT_EQ(userData(), before);

    // refusedRowsFilePath puts the CSV in the database's folder.
    const QString csv = refusedRowsFilePath(database->path());
    EXPECT_EQ(QFileInfo(csv).absolutePath(), QFileInfo(database->path()).absolutePath());
    // With a writable path the rest is carried over, and the message names the file.
    const UpgradeResult carried = upgrade(old.path(), nullptr, csv);
    ASSERT_EQ(carried.status, UpgradeStatus::Finished) << carried.message.toStdString();
    EXPECT_TRUE(carried.message.contains(csv)) << carried.message.toStdString();
    // Only the good car and the good partner remain.
    EXPECT_EQ(stringColumn(QStringLiteral("SELECT rsz FROM auto")), QStringList{"OLD001"});
    EXPECT_EQ(stringColumn(QStringLiteral("SELECT nev FROM partner")), QStringList{"Alfa"});
    // Trips 1 and 3 point at Alfa's new id. Trip 5's partner was refused, so it holds NULL, shown
    // as nincs, rather than another partner's id. Trips 2 and 4 are left out.
    EXPECT_EQ(stringColumn(QStringLiteral("SELECT datum || ':' || IFNULL(partnerid, 'nincs') FROM utazas ORDER BY datum")),
              (QStringList{QStringLiteral("2023-01-01:%1").arg(scalarInt(QStringLiteral("SELECT id FROM partner"))),
                           QStringLiteral("2023-01-03:%1").arg(scalarInt(QStringLiteral("SELECT id FROM partner"))),
                           QStringLiteral("2023-01-05:nincs")}));

    QFile f(csv);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));  // UTF-8 with its mark, for spreadsheets
    // After the three-byte mark come CRLF lines: a header and one line per refused row, 1 + 4 = 5.
    const QStringList lines = QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[0], QStringLiteral("tábla;sor;oszlop;érték;ok;a sor értékei"));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("auto;2;rsz;TÚLHOSSZÚRENDSZÁM;"))) << lines[1].toStdString();
    // The value -5 is written as '-5 in the value column, while the column of the row's values
    // holds km=-5 as stored.
    EXPECT_TRUE(lines[3].startsWith(QStringLiteral("utazas;2;km;'-5;"))) << lines[3].toStdString();
    EXPECT_TRUE(lines[3].contains(QStringLiteral(";rendszam=OLD001;datum=2023-01-02;km=-5;"))) << lines[3].toStdString();
    EXPECT_TRUE(lines[4].startsWith(QStringLiteral("utazas;4;datum;tegnap;"))) << lines[4].toStdString();
    // Only the file itself is left beside the database, no work file.
    EXPECT_EQ(QDir(database->dir()).entryList({QStringLiteral("*.csv*"), QStringLiteral(".*.tmp")}, QDir::Files | QDir::Hidden),
              QStringList{QFileInfo(csv).fileName()});
}

} // namespace
