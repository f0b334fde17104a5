/*
 * Tests readGpx, parseGpxTime and the helpers around them: points from GPX 1.0 and 1.1, counts of
 * waypoints, routes and tracks, per-track fingerprints, refusals naming the file and line, size
 * and point limits, cancelling through a LongJob, converting other formats with gpsbabel, and
 * expanding folders into track files. readText feeds a byte array through a QBuffer and collects
 * every point handed to the callback, so tests see both the result and the stream of points.
 * Larger inputs come from the Drive builder of gpxfixture.h.
 */
#include "tracks/gpxreader.h"
#include "common/testdb.h"
#include "tracks/gpxfixture.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace zirp;
using namespace zirp::tracks;

namespace {

struct Read {
    GpxReadResult result;
    QList<TrackPoint> points;
};

Read readText(const QByteArray &text, const GpxLimits &limits = {})
{
    Read r;
    QBuffer buffer;
    buffer.setData(text);
    buffer.open(QIODevice::ReadOnly);
    // The callback's int argument is ignored here; points are collected in the order they arrive.
    r.result = readGpx(&buffer, QStringLiteral("utak.gpx"), [&](const TrackPoint &p, int) { r.points << p; }, limits);
    return r;
}

// Mixes what the reader must count but not return as track points (one waypoint, one route point)
// with a named track of two segments, a second track west and south of zero, a fractional second
// and a time with an offset.
const QByteArray kGpx10 =
    "<?xml version=\"1.0\"?>\n"
    "<gpx version=\"1.0\" xmlns=\"http://www.topografix.com/GPX/1/0\">\n"
    "<wpt lat=\"47.1\" lon=\"19.1\"/>\n"
    "<rte><rtept lat=\"47.2\" lon=\"19.2\"/></rte>\n"
    "<trk><name>A</name><trkseg>\n"
    "<trkpt lat=\"47.49801\" lon=\"19.03991\"><time>2024-03-04T07:00:00Z</time></trkpt>\n"
    "<trkpt lat=\"47.5\" lon=\"19.04\"><ele>100</ele><time>2024-03-04T07:00:10.5Z</time><speed>3</speed></trkpt>\n"
    "</trkseg><trkseg>\n"
    "<trkpt lat=\"47.51\" lon=\"19.05\"><time>2024-03-04T09:00:10+02:00</time></trkpt>\n"
    "</trkseg></trk>\n"
    "<trk><trkseg><trkpt lat=\"-33.5\" lon=\"-70.25\"><time>2024-03-05T00:00:00Z</time></trkpt></trkseg></trk>\n"
    "</gpx>\n";

} // namespace

TEST(GpxReader, ReadsTracksAndSegmentsAndNamesWhatItLeavesOut)
{
    const Read r = readText(kGpx10);
    ASSERT_TRUE(r.result.ok) << r.result.refusal.text().toStdString();
    ASSERT_EQ(r.points.size(), 4);
    // The waypoint and route point are only counted, and both segments of the first track add up
    // to its 3 points.
    EXPECT_EQ(r.result.points, 4);
    EXPECT_EQ(r.result.waypoints, 1);
    EXPECT_EQ(r.result.routes, 1);
    ASSERT_EQ(r.result.tracks.size(), 2);
    EXPECT_EQ(r.result.tracks[0].points, 3);
    EXPECT_EQ(r.result.tracks[1].points, 1);
    EXPECT_DOUBLE_EQ(r.points[1].lat, 47.5);
    // From 07:00:00 to 07:00:10.5 is 10,500 ms.
    EXPECT_EQ(r.points[1].utcMs - r.points[0].utcMs, 10500);
    // 09:00:10 at +02:00 is 07:00:10 UTC.
    EXPECT_EQ(r.points[2].utcMs - r.points[0].utcMs, 10000);
    EXPECT_DOUBLE_EQ(r.points[3].lon, -70.25);

    // The same points in GPX 1.1 with other line breaks and without the waypoint: the same fingerprint.
    QByteArray v11 = kGpx10;
    // The 1.1 copy changes namespace, version and line breaks and drops the waypoint; the first
    // track's fingerprint must not change, so it does not depend on layout or elements outside the
    // track.
    v11.replace("GPX/1/0", "GPX/1/1").replace("version=\"1.0\" xmlns", "version=\"1.1\" xmlns");
    v11.replace("<wpt lat=\"47.1\" lon=\"19.1\"/>\n", "").replace("</trkpt>\n", "</trkpt>");
    const Read again = readText(v11);
    ASSERT_TRUE(again.result.ok);
    EXPECT_EQ(again.result.tracks[0].fingerprint, r.result.tracks[0].fingerprint);
    QByteArray moved = kGpx10;
    // Moving one latitude by 0.0000002 degrees, about 2 cm, must change the fingerprint.
    moved.replace("lat=\"47.5\"", "lat=\"47.5000002\"");
    EXPECT_NE(readText(moved).result.tracks[0].fingerprint, r.result.tracks[0].fingerprint);
}

TEST(GpxReader, RefusesHostileAndBrokenFilesNamingTheLine)
{
    const QByteArray head = "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n"
                            "<trk><trkseg>\n";
    const QByteArray good = "<trkpt lat=\"47.5\" lon=\"19.0\"><time>2024-03-04T07:00:00Z</time></trkpt>\n";
    const QByteArray tail = "</trkseg></trk></gpx>\n";
    struct Case {
        const char *what;
        QByteArray text;
        qint64 line;
        const char *said;
    } cases[] = {
        {"doctype", "<?xml version=\"1.0\"?>\n<!DOCTYPE gpx SYSTEM \"file:///etc/passwd\">\n<gpx/>", 2, "DOCTYPE"},
        {"entity bomb",
         "<?xml version=\"1.0\"?>\n<!DOCTYPE lolz [\n<!ENTITY lol \"lol\">\n"
         "<!ENTITY lol2 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">\n"
         "<!ENTITY lol3 \"&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;\">\n]>\n"
         "<gpx><trk><name>&lol3;</name></trk></gpx>",
         6, "DOCTYPE"},
        {"empty", "", 0, "üres"},
        {"truncated", head + good + "<trkpt lat=\"47.6\" lon=", 5, "csonka"},
        {"not gpx", "<?xml version=\"1.0\"?>\n<kml xmlns=\"http://www.opengis.net/kml/2.2\"/>", 2, "nem GPX"},
        {"not xml", "lat,lon,time\n47.5,19.0,2024-03-04\n", 1, "nem szabályos XML"},
        {"nan", head + "<trkpt lat=\"NaN\" lon=\"19.0\"><time>2024-03-04T07:00:00Z</time></trkpt>\n" + tail, 4,
         "nem szám"},
        {"text", head + good + "<trkpt lat=\"47,5\" lon=\"19.0\"><time>2024-03-04T07:00:00Z</time></trkpt>\n" + tail,
         5, "nem szám"},
        {"latitude", head + "<trkpt lat=\"90.5\" lon=\"19.0\"><time>2024-03-04T07:00:00Z</time></trkpt>\n" + tail, 4,
         "-90..90"},
        {"longitude", head + good + good + "<trkpt lat=\"47\" lon=\"-180.01\"><time>2024-03-04T07:00:00Z</time></trkpt>\n" + tail,
         6, "-180..180"},
        {"no time", head + good + "<trkpt lat=\"47.6\" lon=\"19.0\"><ele>3</ele></trkpt>\n" + tail, 5, "nincs ideje"},
        {"bad time", head + "<trkpt lat=\"47.6\" lon=\"19.0\"><time>2024-02-30T07:00:00Z</time></trkpt>\n" + tail, 4,
         "ideje"},
    };
    for (const Case &c : cases) {
        const Read r = readText(c.text);
        EXPECT_FALSE(r.result.ok) << c.what;
        EXPECT_EQ(r.result.refusal.line, c.line) << c.what << ": " << r.result.refusal.text().toStdString();
        EXPECT_TRUE(r.result.refusal.text().contains(QString::fromUtf8(c.said))) << c.what << ": "
                                                                                  << r.result.refusal.text().toStdString();
        // Every refusal also names the file name passed to readGpx.
        EXPECT_TRUE(r.result.refusal.text().contains(QStringLiteral("utak.gpx"))) << c.what;
    }
}

TEST(GpxReader, RefusesFilesOverTheLimitsBeforeReadingOn)
{
    zirp::test::Drive drive(zirp::test::town(QStringLiteral("Budapest")), QStringLiteral("2024-03-04 08:00"));
    drive.stay(10, 0, 60);  // 11 points
    const QByteArray text = drive.gpx();

    GpxLimits points;
    // With a limit of 10, the eleventh point brings the refusal, and at most 10 points reach the
    // callback.
    points.maxPoints = 10;
    const Read many = readText(text, points);
    EXPECT_FALSE(many.result.ok);
    EXPECT_TRUE(many.result.refusal.text().contains(QStringLiteral("több mint 10 pontot"))) << many.result.refusal.text().toStdString();
    EXPECT_LE(many.points.size(), 10);

    GpxLimits bytes;
    // One byte under the file's size: refused before any point is handed out.
    bytes.maxBytes = text.size() - 1;
    const Read big = readText(text, bytes);
    EXPECT_FALSE(big.result.ok);
    EXPECT_TRUE(big.points.isEmpty());
    EXPECT_TRUE(big.result.refusal.text().contains(QStringLiteral("nagyobb a megengedett")));

    // A header that promises a billion points changes nothing: only what is there is read.
    QByteArray lying = text;
    // A count claimed in metadata extensions is ignored; the result counts the 11 points actually
    // present.
    lying.replace("<trk>", "<metadata><extensions><points>1000000000</points></extensions></metadata><trk>");
    const Read lie = readText(lying);
    ASSERT_TRUE(lie.result.ok) << lie.result.refusal.text().toStdString();
    EXPECT_EQ(lie.result.points, 11);
}

TEST(GpxReader, StopsWhenAsked)
{
    zirp::test::Drive drive(zirp::test::town(QStringLiteral("Budapest")), QStringLiteral("2024-03-04 08:00"));
    // 24 hours at 5 s is 86,400 / 5 = 17,280 steps after the start point.
    drive.stay(24 * 60, 0, 5);  // 17,281 points
    QBuffer buffer;
    buffer.setData(drive.gpx());
    buffer.open(QIODevice::ReadOnly);
    LongJob job(0);
    qint64 seen = 0;
    // The listener cancels on the first progress report, so the reader must check the job while
    // reading and stop early.
    job.setListener([&](const JobProgress &) { job.cancel(); });
    const GpxReadResult r = readGpx(&buffer, QStringLiteral("nap.gpx"), [&](const TrackPoint &, int) { ++seen; }, {}, &job);
    EXPECT_TRUE(r.cancelled);
    EXPECT_FALSE(r.ok);
    // Fewer points than the file holds show the read stopped before the end.
    EXPECT_LT(seen, 17281);
}

TEST(GpxReader, ReadsTimesOfTheGpxForm)
{
    struct Case {
        const char *text;
        bool ok;
        qint64 ms;
    } cases[] = {
        {"1970-01-01T00:00:00Z", true, 0},
        {"2024-03-31T01:00:00Z", true, 1711846800000},
        {"2024-03-31T03:00:00+02:00", true, 1711846800000},
        {"2024-03-31T03:00:00+0200", true, 1711846800000},
        {"2024-03-31T00:00:00-01:00", true, 1711846800000},
        {"2024-03-31T01:00:00.25Z", true, 1711846800250},
        {"2024-03-31T01:00:00", true, 1711846800000},
        {" 2024-02-29T12:00:00Z ", true, 1709208000000},
        {"2023-02-29T12:00:00Z", false, 0},
        {"2024-03-31 01:00:00Z", false, 0},
        {"2024-03-31T24:00:00Z", false, 0},
        {"2024-03-31T01:00:00Q", false, 0},
        {"2024-03-31T01:00:00.Z", false, 0},
        {"", false, 0},
    };
    for (const Case &c : cases) {
        // Starting at -1 shows a successful parse really wrote the value; it is compared only when
        // the parse succeeds.
        qint64 ms = -1;
        EXPECT_EQ(parseGpxTime(QString::fromLatin1(c.text), &ms), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(ms, c.ms) << c.text;
        }
    }
}

TEST(GpxReader, OtherFormatsGoThroughGpsbabelOrAreRefusedNamingIt)
{
    QTemporaryDir dir;
    // The name holds a space, an accented letter and a shell command substitution; the later check
    // that no file x appears shows the name reached the converter without being run by a shell.
    const QString kml = dir.filePath(QStringLiteral("út $(touch x).kml"));
    zirp::test::writeBytes(kml, "<kml/>");
    // The format follows the suffix, case-insensitively as a.FIT shows; a GPX file needs no
    // conversion, so its format is empty.
    EXPECT_EQ(babelFormatOf(kml), QStringLiteral("kml"));
    EXPECT_EQ(babelFormatOf(QStringLiteral("a.FIT")), QStringLiteral("garmin_fit"));
    EXPECT_EQ(babelFormatOf(QStringLiteral("a.nmea")), QStringLiteral("nmea"));
    EXPECT_TRUE(babelFormatOf(QStringLiteral("a.gpx")).isEmpty());

    // A converter path that does not exist gives an error text that names gpsbabel.
    const Conversion missing = convertWithGpsbabel(kml, dir.path(), dir.filePath(QStringLiteral("nincs-ilyen")));
    EXPECT_FALSE(missing.ok());
    EXPECT_TRUE(missing.error.contains(QStringLiteral("gpsbabel"))) << missing.error.toStdString();

    // A stand-in converter that records its arguments and writes a GPX where it is told to.
    const QString fake = dir.filePath(QStringLiteral("gpsbabel"));
    const QString argsFile = dir.filePath(QStringLiteral("args.txt"));
    // The script writes each argument on its own line to args.txt and writes a minimal GPX to its
    // last argument, the output path given after -F.
    zirp::test::writeBytes(fake, QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1'\n"
                                                "eval last=\\${$#}\nprintf '<gpx xmlns=\"http://www.topografix.com/GPX/1/1\"/>' > \"$last\"\n")
                                     .arg(argsFile)
                                     .toUtf8());
    // Owner execute permission lets the script be run as the converter.
    QFile::setPermissions(fake, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const Conversion c = convertWithGpsbabel(kml, dir.path(), fake);
    ASSERT_TRUE(c.ok()) << c.error.toStdString();
    QFile args(argsFile);
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    const QStringList given = QString::fromUtf8(args.readAll()).split(u'\n', Qt::SkipEmptyParts);
    // Input format, input file, output format and output file go in as separate arguments in this
    // order, with the file name unchanged.
    EXPECT_EQ(given, (QStringList{QStringLiteral("-i"), QStringLiteral("kml"), QStringLiteral("-f"), kml,
                                  QStringLiteral("-o"), QStringLiteral("gpx"), QStringLiteral("-F"), c.gpxPath}));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("x"))));
    // The converted file, which holds no points, reads as valid GPX through the path overload of
    // readGpx.
    EXPECT_TRUE(readGpx(c.gpxPath, [](const TrackPoint &, int) {}).ok);
}

TEST(GpxReader, AFolderStandsForItsTrackFiles)
{
    QTemporaryDir dir;
    for (const char *name : {"b.gpx", "a.GPX", "c.kml", "notes.txt"})
        zirp::test::writeBytes(dir.filePath(QString::fromLatin1(name)), "x");
    // A folder expands to its GPX and KML files in name order whatever the suffix case, leaving
    // other files out; a file path given directly is kept after them even though it does not
    // exist.
    const QStringList files = trackFilesOf({dir.path(), QStringLiteral("/tmp/egy.gpx")});
    EXPECT_EQ(files, (QStringList{dir.filePath(QStringLiteral("a.GPX")), dir.filePath(QStringLiteral("b.gpx")),
                                  dir.filePath(QStringLiteral("c.kml")), QStringLiteral("/tmp/egy.gpx")}));
}
