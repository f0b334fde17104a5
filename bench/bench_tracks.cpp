// A year of GPS tracks read and proposed as trips: 365 days, about 2,000,000 points in twelve
// monthly GPX files (about 200 MB), generated into a temporary folder from the fixture towns.
// The floor is a plain QXmlStreamReader pass over the same files that only sums the distances
// between consecutive points. Each run is a child process of its own (this program started again
// with --child), which reports its CPU time and its peak resident memory.
//
// Targets: CPU time at most twice the floor's; peak memory at most 60 MB.
#include "data/database.h"
#include "tracks/trackimport.h"

#include "benchmain.h"
#include "floor.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTimeZone>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

using namespace zirp;

namespace {

const char *const kPlate = "BENCH01";
constexpr qint64 kTargetPoints = 2'000'000;

struct Spot {
    double lat, lon;
};
// Budapest (home), Vác, Gödöllő, Zsámbék, Tata, Pilisvörösvár: the fixture towns.
const Spot kHome{47.49801, 19.03991};
const Spot kAway[] = {{47.77591, 19.13612}, {47.59657, 19.35515}, {47.54814, 18.72057}, {47.65, 18.31667},
                      {47.61667, 18.91667}};

class TrackFile {
public:
    explicit TrackFile(const QString &path) : m_file(path)
    {
        bench::require(m_file.open(QIODevice::WriteOnly), "opening a track file");
        m_file.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gpx version=\"1.1\" creator=\"bench\" "
                     "xmlns=\"http://www.topografix.com/GPX/1/1\">\n");
    }
    void beginTrack() { m_file.write("<trk><trkseg>\n"); }
    void endTrack() { m_file.write("</trkseg></trk>\n"); }
    // Formats the UTC millisecond time through gmtime_r as an ISO time with a Z suffix, dropping
    // the milliseconds, and writes exactly the n bytes snprintf reports.
    void point(double lat, double lon, qint64 utcMs)
    {
        char line[200];
        const time_t seconds = time_t(utcMs / 1000);
        tm t{};
        gmtime_r(&seconds, &t);
        const int n = std::snprintf(line, sizeof line,
                                    "<trkpt lat=\"%.7f\" lon=\"%.7f\"><ele>112.4</ele><time>%04d-%02d-%02dT%02d:%02d:%02dZ"
                                    "</time><hdop>1.2</hdop></trkpt>\n",
                                    lat, lon, t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
        m_file.write(line, n);
        // Counted per file so writeYear can add up what each month produced.
        ++points;
    }
    ~TrackFile()
    {
        // The closing tag is written only here, so a file is complete GPX only once its TrackFile
        // is destroyed.
        m_file.write("</gpx>\n");
        m_file.close();
    }
    qint64 points = 0;

private:
    QFile m_file;
};

// One day: a while at home, out to a town and back with a stop there, a point every second.
void writeDay(TrackFile &f, qint64 dayStartUtcMs, const Spot &to, qint64 pointsWanted)
{
    f.beginTrack();
    // Each day's track starts at 07:00 UTC, and every point advances t by one second.
    qint64 t = dayStartUtcMs + 7LL * 3600 * 1000;
    // Stays wobble by at most 0.00002 degrees through sin and cos, so that consecutive points at
    // one place are not identical.
    auto stay = [&](const Spot &at, int seconds) {
        for (int s = 0; s < seconds; ++s, t += 1000)
            f.point(at.lat + 0.00002 * std::sin(s * 0.7), at.lon + 0.00002 * std::cos(s * 1.3), t);
    };
    auto drive = [&](const Spot &a, const Spot &b, int seconds) {
        // Starting at s = 1 means the first point is one step past a and the last lands exactly on
        // b, so the following stay does not repeat the drive's final point.
        for (int s = 1; s <= seconds; ++s, t += 1000) {
            const double k = double(s) / seconds;
            f.point(a.lat + (b.lat - a.lat) * k, a.lon + (b.lon - a.lon) * k, t);
        }
    };
    // The driving takes what is left of the day's points once the stays have theirs.
    const int stays = 300 + 900 + 300;
    // With 2,000,000 / 365 = 5479 points wanted, each leg gets (5479 - 1500) / 2 = 1989 points, so
    // a day holds 1500 + 2 * 1989 = 5478 points. The 600 floor keeps at least 300 points per leg.
    const int driving = int(std::max<qint64>(600, pointsWanted - stays) / 2);
    stay(kHome, 300);
    drive(kHome, to, driving);
    stay(to, 900);
    drive(to, kHome, driving);
    stay(kHome, 300);
    f.endTrack();
}

void writeYear(const QString &dir)
{
    const qint64 perDay = kTargetPoints / 365;
    const QDate start(2024, 1, 1);
    qint64 total = 0;
    for (int month = 1; month <= 12; ++month) {
        // Zero-padded names such as 2024-03.gpx sort by name into calendar order, which is the
        // order child reads them in.
        TrackFile f(QDir(dir).filePath(QStringLiteral("2024-%1.gpx").arg(month, 2, 10, QLatin1Char('0'))));
        // Because total only grows after a whole month, this check can only stop the loop at a
        // month boundary. 2024 has 366 days and 335 days reach only 1,835,130 points, so every day
        // is written: 366 * 5478 = 2,004,948 points.
        for (QDate d(2024, month, 1); d.month() == month && total < kTargetPoints; d = d.addDays(1)) {
            const qint64 dayMs = QDateTime(d, QTime(0, 0), QTimeZone::utc()).toMSecsSinceEpoch();
            // The destination cycles through the five towns by day number, so 1 January goes to
            // the first and 6 January goes to the first again.
            writeDay(f, dayMs, kAway[start.daysTo(d) % 5], perDay);
        }
        total += f.points;
    }
    std::fprintf(stderr, "bench_tracks: %lld points written\n", total);
}

// ---- the children

double floorPass(const QStringList &files, qint64 *points)
{
    // Sums great-circle distances with the haversine formula on a 6371.0088 km radius. It returns
    // -1 if a file cannot be opened or is malformed XML.
    double km = 0;
    for (const QString &path : files) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return -1;
        QXmlStreamReader xml(&f);
        // The flag is reset per file, so no distance is counted between the last point of one file
        // and the first of the next.
        bool have = false;
        double lat0 = 0, lon0 = 0;
        while (!xml.atEnd()) {
            // Only trkpt start elements count. name() is the local name, so the GPX default
            // namespace does not hide them.
            if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != QLatin1String("trkpt"))
                continue;
            const QXmlStreamAttributes a = xml.attributes();
            const double lat = a.value(QLatin1String("lat")).toDouble();
            const double lon = a.value(QLatin1String("lon")).toDouble();
            if (have) {
                constexpr double kRad = M_PI / 180.0;
                const double dLat = (lat - lat0) * kRad, dLon = (lon - lon0) * kRad;
                const double h = std::sin(dLat / 2) * std::sin(dLat / 2)
                    + std::cos(lat0 * kRad) * std::cos(lat * kRad) * std::sin(dLon / 2) * std::sin(dLon / 2);
                // Clamping to 1.0 keeps asin within its domain when rounding pushes sqrt(h) just
                // above 1.
                km += 2 * 6371.0088 * std::asin(std::min(1.0, std::sqrt(h)));
            }
            lat0 = lat;
            lon0 = lon;
            have = true;
            ++*points;
        }
        if (xml.hasError())
            return -1;
    }
    return km;
}

int child(const QString &what, const QString &dbPath, const QString &dir)
{
    QStringList files;
    for (const QString &f : QDir(dir).entryList({QStringLiteral("*.gpx")}, QDir::Files, QDir::Name))
        files << QDir(dir).filePath(f);
    // The clock starts after the files are listed, so the directory scan is not timed.
    const double start = bench::cpuSeconds();
    qint64 points = 0;
    double km = 0;
    if (what == QLatin1String("floor")) {
        km = floorPass(files, &points);
        if (km < 0)
            return 1;
    } else {
        QString error;
        if (!openDatabase(dbPath, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        const tracks::TrackImport imp = tracks::proposeTrips(QString::fromLatin1(kPlate), files);
        if (!imp.ok) {
            std::fprintf(stderr, "%s\n", qPrintable(imp.refusals.join(u'\n')));
            return 1;
        }
        for (const tracks::ProposedTrip &t : imp.trips)
            km += t.trackKm;
        // For the program run, the third field is the number of proposed trips. For the floor run,
        // it is the number of points.
        points = imp.trips.size();
        closeDatabase();
    }
    // Four space-separated fields (CPU seconds, peak MB, count, km) that runChild parses.
    std::printf("%.3f %.1f %lld %.0f\n", bench::cpuSeconds() - start, bench::peakRssMb(), points, km);
    return 0;
}

// ---- the parent

struct Run {
    double cpu = -1, peakMb = -1;
    QString said;
};

Run runChild(const QString &what, const QString &dbPath, const QString &dir)
{
    QProcess p;
    // The child's stderr passes straight through to this process, while its stdout is captured for
    // parsing.
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), what, dbPath, dir});
    // A child that fails to finish, exits nonzero or prints fewer than four fields yields the
    // default Run, whose cpu of -1 BM_TracksYear treats as a failure.
    if (!p.waitForFinished(-1) || p.exitCode() != 0)
        return {};
    const QStringList parts = QString::fromLatin1(p.readAllStandardOutput()).trimmed().split(u' ');
    if (parts.size() < 4)
        return {};
    // said keeps the count and km fields together for the report line.
    return {parts[0].toDouble(), parts[1].toDouble(), parts[2] + u' ' + parts[3]};
}

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    // With an even count this takes the upper middle value. An empty list gives -1.
    return v.isEmpty() ? -1 : v[v.size() / 2];
}

void BM_TracksYear(benchmark::State &state)
{
    for (auto _ : state) {
        QTemporaryDir dir;
        // The database lives inside the temporary folder, so it is removed along with the tracks
        // when dir goes out of scope.
        bench::require(bench::openFixtureDatabaseWithCar(dir.path(), QString::fromLatin1(kPlate)), "the fixture");
        for (int town : {6, 7, 8, 9, 10})
            bench::require(exec(QStringLiteral("INSERT INTO partner (nev, varos, cim, rendszam, rendszamtavolsag, "
                                               "rendszamtavolsag2, prior) VALUES (?, ?, '', ?, 30, 0, 1)"),
                                {QStringLiteral("Partner %1").arg(town), town, QString::fromLatin1(kPlate)}),
                           "a destination");
        const QString dbPath = db().databaseName();
        // The path is kept and the database closed here so that each child can open the same file
        // itself.
        closeDatabase();
        const QString tracksDir = dir.filePath(QStringLiteral("tracks"));
        QDir().mkpath(tracksDir);
        writeYear(tracksDir);
        qint64 bytes = 0;
        for (const QFileInfo &fi : QDir(tracksDir).entryInfoList(QDir::Files))
            bytes += fi.size();

        QList<double> cpu, floorCpu, peak, floorPeak;
        QString said, floorSaid;
        // The program and the floor alternate over three rounds, and each figure reported is the
        // median of its three runs.
        for (int i = 0; i < 3; ++i) {
            const Run r = runChild(QStringLiteral("program"), dbPath, tracksDir);
            const Run f = runChild(QStringLiteral("floor"), dbPath, tracksDir);
            if (r.cpu < 0 || f.cpu < 0) {
                state.SkipWithError("a child failed");
                return;
            }
            cpu << r.cpu;
            floorCpu << f.cpu;
            peak << r.peakMb;
            floorPeak << f.peakMb;
            said = r.said;
            floorSaid = f.said;
        }
        std::printf("| a year of tracks (%.0f MB GPX; trips, km: %s; floor points, km: %s): CPU time | %.2f s | "
                    "QXmlStreamReader pass %.2f s | ratio %.2f (target 2) |\n",
                    double(bytes) / 1e6, qPrintable(said), qPrintable(floorSaid), median(cpu), median(floorCpu),
                    median(floorCpu) > 0 ? median(cpu) / median(floorCpu) : 0);
        std::printf("| a year of tracks: peak memory | %.1f MB | QXmlStreamReader pass %.1f MB | ratio %.2f "
                    "(target 1.0; bound 60 MB, ratio = peak / 60 MB) |\n",
                    median(peak), median(floorPeak), median(peak) / 60);
        std::fflush(stdout);
    }
}
// One iteration, since each iteration regenerates about 200 MB of GPX.
BENCHMARK(BM_TracksYear)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // With exactly four arguments after the program name and --child first, this process acts as a
    // child and never runs the benchmarks.
    if (argc == 5 && std::strcmp(argv[1], "--child") == 0)
        return child(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[4]));
    return bench::runAll(argc, argv);
}
