/*
 * Tests the "tracks import" command line, which runs in its own process against the test database.
 * SetUp saves a two-day GPX file and closes the test's connection so the command opens the
 * database itself; count reopens it only for the length of one query. The tests check the dry-run
 * listing, a booking with options followed by a refusal of the same file, and the exit codes and
 * messages for unusable arguments and files.
 */
#include "data/database.h"
#include "shell/clirun.h"
#include "tracks/gpxfixture.h"

#include <QDir>

using namespace zirp;
using zirp::test::Drive;
using zirp::test::town;

namespace {

class TracksCli : public zirp::test::CliTest {
protected:
    void SetUp() override
    {
        CliTest::SetUp();
        // Budapest → Alfa Kft. in Vác and back on the 4th; to Tata, where the car has no
        // destination, and back on the 5th.
        Drive d(town(QStringLiteral("Budapest")), QStringLiteral("2024-03-04 08:00"));
        // The 24-hour stay at home moves the Tata trip to the 5th.
        d.driveTo(town(QStringLiteral("Vác"))).stay(30).driveTo(town(QStringLiteral("Budapest"))).stay(24 * 60, 0, 600);
        d.driveTo(town(QStringLiteral("Tata"))).stay(30).driveTo(town(QStringLiteral("Budapest")));
        file = QDir(database->dir()).filePath(QStringLiteral("napok.gpx"));
        d.save(file);
        // The connection is the program's; the command line opens the file on its own.
        closeDatabase();
    }
    // The connection is opened and closed around each query so that it is never held while the
    // command line runs; it is also used to read a single km value.
    qint64 count(const QString &sql)
    {
        QString error;
        EXPECT_TRUE(openDatabase(database->path(), &error)) << error.toStdString();
        const qint64 n = scalarInt(sql);
        closeDatabase();
        return n;
    }
    QStringList import(const QStringList &more = {}) const
    {
        // The arguments shared by the tests; extra options are appended after the file.
        return QStringList{QStringLiteral("tracks"), QStringLiteral("import"), QStringLiteral("--car"), plate(), file}
            + more;
    }
    QString file;
};

} // namespace

TEST_F(TracksCli, ADryRunListsTheTripsAndBooksNothing)
{
    // A dry run must exit with 0 and print one tab-separated line per proposed trip, then a
    // summary.
    const zirp::test::CliOutcome o = cli(import({QStringLiteral("--dry-run")}));
    EXPECT_EQ(o.code, 0) << o.err.toStdString();
    const QStringList lines = o.out.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 3) << o.out.toStdString();
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("2024.03.04\tOtthon (Budapest) → Alfa Kft. (Vác) és vissza\t")))
        << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains(QStringLiteral("\t24 km\tkönyvelendő"))) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].contains(QStringLiteral("Tata (új úticél"))) << lines[1].toStdString();
    // The Tata trip is skipped because it needs a new destination and none is added without being
    // asked for.
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("kimarad (új úticél kell)"))) << lines[1].toStdString();
    EXPECT_TRUE(o.out.contains(QStringLiteral("Próbafuttatás: 1 út könyvelhető")));
    // Nothing is written in a dry run.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM utazas")), 0);
}

TEST_F(TracksCli, BooksWithNewDestinationsAndReadingsThenRefusesTheSameFile)
{
    // Adding destinations lets the Tata trip be booked, stored km books the destinations' stored
    // distances, and the start reading produces three odometer readings.
    const zirp::test::CliOutcome o = cli(import({QStringLiteral("--add-destinations"), QStringLiteral("--stored-km"),
                                                 QStringLiteral("--start-km"), QStringLiteral("20000")}));
    ASSERT_EQ(o.code, 0) << o.err.toStdString() << o.out.toStdString();
    EXPECT_TRUE(o.out.contains(QStringLiteral("2 út könyvelve (2 sor), 1 új úticél, 3 km-óra állás."))) << o.out.toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM utazas WHERE comment = 'GPS'")), 2);
    // The stored distance of Alfa Kft. there and back.
    EXPECT_EQ(count(QStringLiteral("SELECT km FROM utazas WHERE datum = '2024-03-04'")), 24);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM kmora")), 3);

    // A second run on the same file, without options, is refused with a non-zero code and books
    // nothing more.
    const zirp::test::CliOutcome again = cli(import());
    EXPECT_NE(again.code, 0);
    EXPECT_TRUE(again.err.contains(QStringLiteral("már be lett olvasva"))) << again.err.toStdString();
    EXPECT_TRUE(again.err.contains(QStringLiteral("Semmi sem került könyvelésre.")));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM utazas")), 2);
}

TEST_F(TracksCli, RefusesWhatItCannotUseWithASentence)
{
    const QString broken = QDir(database->dir()).filePath(QStringLiteral("rossz.gpx"));
    // A file with a DOCTYPE, which the import refuses.
    zirp::test::writeBytes(broken, "<?xml version=\"1.0\"?>\n<!DOCTYPE gpx>\n<gpx/>");
    const struct {
        QStringList args;
        int code;
        const char *said;
    } cases[] = {
        {{QStringLiteral("tracks"), QStringLiteral("import"), QStringLiteral("--car"), plate(), file, broken}, 1,
         "DOCTYPE"},
        {{QStringLiteral("tracks"), QStringLiteral("import"), QStringLiteral("--car"), QStringLiteral("NINCS-1"), file},
         1, "NINCS-1"},
        {{QStringLiteral("tracks"), QStringLiteral("import"), QStringLiteral("--car"), plate()}, 2, "GPX fájlokat"},
        {{QStringLiteral("tracks"), QStringLiteral("--car"), plate(), file}, 2, "import szó"},
        {import({QStringLiteral("--stop-minutes"), QStringLiteral("0")}), 2, "1 és 240 perc"},
        {import({QStringLiteral("--radius-km"), QStringLiteral("sok")}), 2, "--radius-km"},
        {import({QStringLiteral("--start-km"), QStringLiteral("-5")}), 2, "--start-km"},
        {{QStringLiteral("tracks"), QStringLiteral("import"), QStringLiteral("--car"), plate(),
          QStringLiteral("/nincs/ilyen.kml")},
         1, "gpsbabel"},
    };
    for (const auto &c : cases) {
        // Each case runs in a fresh process whose PATH points nowhere, so gpsbabel cannot be found
        // and the KML file, which needs converting, is refused with exit code 1; argument errors
        // exit with 2.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PATH"), QStringLiteral("/nonexistent"));  // no gpsbabel
        const zirp::test::CliOutcome o = zirp::test::runCli(database->path(), c.args, env);
        EXPECT_EQ(o.code, c.code) << c.said << ": " << o.err.toStdString();
        EXPECT_TRUE(o.err.contains(QString::fromUtf8(c.said))) << c.said << ": " << o.err.toStdString();
    }
    // No case books anything, not even the good file given alongside the broken one.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM utazas")), 0);
}
