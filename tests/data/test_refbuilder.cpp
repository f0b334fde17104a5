/*
 * Tests buildReferenceDatabase, which reads a folder of CSV files into a new database file.
 * BuildFolder puts the fixture's other CSVs in a temporary folder beside a towns.csv made from the
 * test's own rows. Each test builds the file, then opens it under its own connection name to check
 * the tables and indexes. It removes that connection once the handle is out of scope. The failure
 * cases check that bad rows stop the build and that no output file is left.
 */
#include "data/database.h"
#include "data/refbuilder.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <gtest/gtest.h>

using namespace zirp;

namespace {

// A data folder with the fixture's fuel and name tables and a towns.csv of our own (and
// town_names.csv when a test writes one).
class BuildFolder {
public:
    // Every fixture CSV is copied except the two town files, so the only towns are the ones given
    // here. The rows are written as raw text under a nine-column header.
    explicit BuildFolder(const QStringList &townRows)
    {
        const QDir fixtures(QStringLiteral(ZIRP_FIXTURES_DIR));
        for (const QString &name : fixtures.entryList({QStringLiteral("*.csv")}, QDir::Files)) {
            // The other names belong to the fixture's own towns.
            if (name != QLatin1String("towns.csv") && name != QLatin1String("town_names.csv"))
                QFile::copy(fixtures.filePath(name), dir.filePath(name));
        }
        QFile f(dir.filePath(QStringLiteral("towns.csv")));
        f.open(QIODevice::WriteOnly | QIODevice::Text);
        QTextStream out(&f);
        out << "id,megnevezes,tipus,megye,lakossagkod,lakossag,orszagkod,szelesseg,hosszusag\n";
        for (const QString &row : townRows)
            out << row << '\n';
    }
    // town_names.csv holds pairs of town id and another name, and exists only when a test calls
    // this.
    void writeTownNames(const QStringList &rows)
    {
        QFile f(dir.filePath(QStringLiteral("town_names.csv")));
        f.open(QIODevice::WriteOnly | QIODevice::Text);
        QTextStream out(&f);
        out << "varos,nev\n";
        for (const QString &row : rows)
            out << row << '\n';
    }
    QString path() const { return dir.path(); }
    // The output sits inside the temporary folder, so it goes away with it.
    QString out() const { return dir.filePath(QStringLiteral("built.zsd")); }

private:
    // QTemporaryDir deletes the folder and its contents when the BuildFolder is destroyed.
    QTemporaryDir dir;
};

// The coordinates kept by id, so each stored distance can be recomputed.
struct TownAt {
    qint64 id;
    double lat, lon;
};

} // namespace

// Enough towns that the distances fill several statements' worth of rows, so the
// bulk path and the remainder are both written.
TEST(ReferenceBuild, EveryPairIsStoredOnceWithItsRoadDistance)
{
    QStringList rows;
    QHash<qint64, TownAt> towns;
    // Latitude grows by 0.02 degrees per village, and longitude cycles through three values, so no
    // two villages share a place.
    for (int i = 0; i < 30; ++i) {
        TownAt t{100 + i, 47.0 + i * 0.02, 19.0 + (i % 3) * 0.1};
        towns.insert(t.id, t);
        rows << QStringLiteral("%1,Falu %2,község,Pest,3,2500,HUN,%3,%4").arg(t.id).arg(i).arg(t.lat).arg(t.lon);
    }
    towns.insert(500, {500, 47.3, 18.0});
    rows << QStringLiteral("500,Közel,község,Ausztria,4,9000,AUT,47.3,18.0");      // ~80 km from all
    rows << QStringLiteral("501,Lisboa,főváros,Portugália,6,500000,PRT,38.7,-9.1"); // beyond 300 km
    BuildFolder folder(rows);

    QString error;
    ReferenceBuildStats stats;
    ASSERT_TRUE(buildReferenceDatabase(folder.path(), folder.out(), &error, &stats)) << error.toStdString();
    // 30 villages give 30·29/2 = 435 pairs, and each pairs with town 500 for 30 more, 465 in all.
    // Lisboa pairs with nothing, yet it still counts among the 32 towns.
    const qint64 expectedPairs = 30 * 29 / 2 + 30;
    EXPECT_EQ(stats.towns, 32);
    EXPECT_EQ(stats.distances, expectedPairs);

    // The file is left in the program's journal mode: header bytes 18 and 19 are 2 for WAL.
    QFile raw(folder.out());
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    const QByteArray header = raw.read(20);
    raw.close();
    ASSERT_EQ(header.size(), 20);
    // Bytes 18 and 19 of an SQLite header are the write and read format versions, and 2 means WAL.
    EXPECT_EQ(int(header[18]), 2);
    EXPECT_EQ(int(header[19]), 2);

    const QString conn = QStringLiteral("refbuilder_test");
    {
        QSqlDatabase db = openNamedDatabase(folder.out(), conn, &error);
        ASSERT_TRUE(db.isOpen()) << error.toStdString();
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT honnan, hova, km FROM tavolsag")));
        QSet<QPair<qint64, qint64>> seen;
        while (q.next()) {
            qint64 a = q.value(0).toLongLong(), b = q.value(1).toLongLong();
            // Lisboa is left out of the map, so a stored pair with it fails here.
            ASSERT_TRUE(towns.contains(a) && towns.contains(b)) << a << " " << b;
            EXPECT_NE(a, b);
            // Ordering each pair as (smaller, larger) makes a pair stored in both directions count
            // as a duplicate.
            const QPair<qint64, qint64> pair{std::min(a, b), std::max(a, b)};
            EXPECT_FALSE(seen.contains(pair)) << a << " " << b;
            seen.insert(pair);
            const TownAt &x = towns[a];
            const TownAt &y = towns[b];
            // Each km must equal roadDistanceKm of the two towns' own coordinates.
            EXPECT_EQ(q.value(2).toInt(), roadDistanceKm(x.lat, x.lon, y.lat, y.lon)) << a << " " << b;
        }
        EXPECT_EQ(seen.size(), expectedPairs);

        // The lookups' indexes are there after the load.
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' "
                                          "AND tbl_name = 'tavolsag'")));
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toInt(), 2);
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(conn);
}

TEST(ReferenceBuild, BadSourceLeavesNoFileBehind)
{
    // The second row has three fields instead of nine.
    BuildFolder folder({QStringLiteral("1,Budapest,főváros,Budapest,6,1752286,HUN,47.49801,19.03991"),
                        QStringLiteral("2,Győr,megyeszékhely")});
    QString error;
    EXPECT_FALSE(buildReferenceDatabase(folder.path(), folder.out(), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("short row"))) << error.toStdString();
    // Neither the output nor any WAL, shared-memory or journal file beside it may remain.
    for (const char *suffix : {"", "-wal", "-shm", "-journal"})
        EXPECT_FALSE(QFile::exists(folder.out() + QLatin1String(suffix))) << suffix;
}

TEST(ReferenceBuild, OtherTownNamesAreKeptForTheirTownsOnly)
{
    const QStringList towns{QStringLiteral("1,Budapest,főváros,Budapest,6,1752286,HUN,47.49801,19.03991"),
                            QStringLiteral("2,Vienna,főváros,Ausztria,6,1691468,AUT,48.20849,16.37208")};
    {
        BuildFolder folder(towns);
        // Both names belong to town 2. Ordered by name, Bécs comes before Wien.
        folder.writeTownNames({QStringLiteral("2,Bécs"), QStringLiteral("2,Wien")});
        QString error;
        ReferenceBuildStats stats;
        ASSERT_TRUE(buildReferenceDatabase(folder.path(), folder.out(), &error, &stats)) << error.toStdString();
        EXPECT_EQ(stats.townNames, 2);
        const QString conn = QStringLiteral("refbuilder_names");
        {
            QSqlDatabase db = openNamedDatabase(folder.out(), conn, &error);
            QSqlQuery q(db);
            ASSERT_TRUE(q.exec(QStringLiteral("SELECT v.megnevezes, n.nev FROM varosnev n JOIN varos v ON v.id = n.varos "
                                              "ORDER BY n.nev")));
            QStringList found;
            while (q.next())
                found << q.value(0).toString() + u'=' + q.value(1).toString();
            EXPECT_EQ(found, (QStringList{QStringLiteral("Vienna=Bécs"), QStringLiteral("Vienna=Wien")}));
            q.finish();
            db.close();
        }
        QSqlDatabase::removeDatabase(conn);
    }
    // A name of a town the list does not hold is a fault of the data: no file is made.
    BuildFolder folder(towns);
    folder.writeTownNames({QStringLiteral("3,Pozsony")});
    QString error;
    // Town 3 is not among the towns, so the name file is rejected and named in the error.
    EXPECT_FALSE(buildReferenceDatabase(folder.path(), folder.out(), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("town_names.csv"))) << error.toStdString();
    EXPECT_FALSE(QFile::exists(folder.out()));
}
