/*
 * Reads GPS tracks from GPX files as a stream and checks every point, sending each one to a
 * caller's sink. readGpx by path checks the file and opens it, then hands it to the device
 * overload. That overload walks the XML tokens with three flags (root seen, in track, in segment).
 * It counts waypoints and routes without reading them. For each track it keeps a running point
 * count and a SHA-256 fingerprint, and appends a TrackPrint when the track ends. parseGpxTime
 * turns each point's time into UTC milliseconds. Other formats are first turned into GPX by
 * running gpsbabel, and trackFilesOf expands folders into the files to read.
 */
#include "tracks/gpxreader.h"
#include "base/regional.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QXmlStreamReader>
#include <QtEndian>

#include <cmath>

namespace zirp::tracks {

namespace {

// The root may be in either of these namespaces or in none. Elements below the root are matched by
// local name alone.
const QLatin1String kGpx10("http://www.topografix.com/GPX/1/0");
const QLatin1String kGpx11("http://www.topografix.com/GPX/1/1");
constexpr qint64 kReportEvery = 4096;  // points between two questions to the job

// Reads exactly `count` ASCII digits starting at `at`; for example, "2024" gives 2024. A missing
// or non-digit character sets *ok to false and returns 0. Nothing sets *ok back to true, so in a
// chain of calls one failure stays.
int digits(QStringView t, qsizetype at, int count, bool *ok)
{
    int v = 0;
    for (int i = 0; i < count; ++i) {
        const qsizetype k = at + i;
        if (k >= t.size() || t[k] < u'0' || t[k] > u'9') {
            *ok = false;
            return 0;
        }
        v = v * 10 + (t[k].unicode() - '0');
    }
    return v;
}

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
qint64 daysFromCivil(int y, int m, int d)
{
    // Counts years from March so the leap day falls at a year's end. Whole 400-year eras of 146097
    // days are taken first. For 1970-01-01: y=1969, era=4, yoe=369, doy=306, doe=135080, and
    // 4*146097+135080-719468 gives 0.
    y -= m <= 2;
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const qint64 yoe = y - era * 400;
    const qint64 doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const qint64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

bool isLeap(int y)
{
    // Gregorian rule: 2024 and 2000 are leap years, 1900 is not.
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

TrackRefusal refusal(const QString &file, qint64 line, const QString &reason)
{
    return {file, line, reason};
}

// A track's fingerprint grows point by point: coordinates to 1e-7 degree and the moment.
class Fingerprint {
public:
    Fingerprint() : m_hash(QCryptographicHash::Sha256) {}
    void add(const TrackPoint &p)
    {
        // Degrees are rounded to whole 1e-7 units, so 47.4979123 becomes 474979123, and tiny float
        // differences below that give the same bytes. Little-endian order keeps the hash the same
        // whatever the host's byte order.
        const qint64 values[3] = {qToLittleEndian(qint64(std::llround(p.lat * 1e7))),
                                  qToLittleEndian(qint64(std::llround(p.lon * 1e7))), qToLittleEndian(p.utcMs)};
        m_hash.addData(QByteArrayView(reinterpret_cast<const char *>(values), sizeof values));
    }
    // The hash must be reset before it is used again; readGpx resets it at each track's start.
    QByteArray result() { return m_hash.result().toHex(); }
    void reset() { m_hash.reset(); }

private:
    QCryptographicHash m_hash;
};

QString fileLabel(const QString &path)
{
    // Uses the platform's own separators in messages.
    return QDir::toNativeSeparators(path);
}

} // namespace

QString TrackRefusal::text() const
{
    // A line number is shown only when it is positive; 0 stands for the whole file.
    if (line > 0)
        return QStringLiteral("A(z) %1 fájl nem olvasható be (%2. sor): %3").arg(fileLabel(file)).arg(line).arg(reason);
    return QStringLiteral("A(z) %1 fájl nem olvasható be: %2").arg(fileLabel(file), reason);
}

bool parseGpxTime(QStringView t, qint64 *utcMs)
{
    // Fields are read at fixed places (year 0, month 5, day 8, hour 11, minute 14, second 17).
    // digits checks bounds itself, so a short text fails safely before the length test.
    t = t.trimmed();
    bool ok = true;
    const int year = digits(t, 0, 4, &ok);
    const int month = digits(t, 5, 2, &ok);
    const int day = digits(t, 8, 2, &ok);
    const int hour = digits(t, 11, 2, &ok);
    const int minute = digits(t, 14, 2, &ok);
    const int second = digits(t, 17, 2, &ok);
    if (!ok || t.size() < 19 || t[4] != u'-' || t[7] != u'-' || (t[10] != u'T' && t[10] != u't') || t[13] != u':'
        || t[16] != u':')
        return false;
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Hour 24 and second 60 are refused; February gets 29 days only in a leap year, so 2024-02-29
    // passes and 2023-02-29 does not.
    if (month < 1 || month > 12 || day < 1 || hour > 23 || minute > 59 || second > 59
        || day > kDays[month - 1] + (month == 2 && isLeap(year) ? 1 : 0))
        return false;
    qsizetype at = 19;
    int millis = 0;
    // A dot or a comma starts the fraction. Digits count 100, 10, 1, then 0, so ".5" gives 500 ms
    // and ".123456" gives 123. A separator with no digit after it is refused.
    if (at < t.size() && (t[at] == u'.' || t[at] == u',')) {
        ++at;
        int scale = 100;
        const qsizetype start = at;
        while (at < t.size() && t[at] >= u'0' && t[at] <= u'9') {
            millis += scale * (t[at].unicode() - '0');
            scale /= 10;
            ++at;
        }
        if (at == start)
            return false;
    }
    int offsetMinutes = 0;
    if (at < t.size()) {
        if (t[at] == u'Z' || t[at] == u'z') {
            ++at;
        } else if (t[at] == u'+' || t[at] == u'-') {
            const int sign = t[at] == u'-' ? -1 : 1;
            const int oh = digits(t, at + 1, 2, &ok);
            // The offset may be written "+01:00" or "+0100"; the colon decides where the minutes
            // are read and how far `at` moves.
            const bool colon = at + 3 < t.size() && t[at + 3] == u':';
            const int om = digits(t, at + (colon ? 4 : 3), 2, &ok);
            if (!ok || oh > 23 || om > 59)
                return false;
            // For example, "+01:00" gives 60, and 3600 seconds are subtracted below to reach UTC.
            offsetMinutes = sign * (oh * 60 + om);
            at += colon ? 6 : 5;
        } else {
            return false;
        }
    }
    // Any text left after the time or its zone is refused.
    if (at != t.size())
        return false;
    // GPX times are UTC; one written without a zone is taken as such.
    const qint64 seconds = daysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second
        - qint64(offsetMinutes) * 60;
    *utcMs = seconds * 1000 + millis;
    return true;
}

GpxReadResult readGpx(const QString &path, const PointSink &sink, const GpxLimits &limits, LongJob *job)
{
    GpxReadResult result;
    QFile file(path);
    const QFileInfo info(path);
    // The checks run in this order, so a missing file and a folder get their own messages. Any
    // failure to open gets the read-permission message.
    if (!info.exists()) {
        result.refusal = refusal(path, 0, QStringLiteral("a fájl nem található. Ellenőrizze a nevét és a helyét!"));
        return result;
    }
    if (info.isDir()) {
        result.refusal = refusal(path, 0, QStringLiteral("ez egy mappa, nem fájl."));
        return result;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        result.refusal = refusal(path, 0, QStringLiteral("nincs rá olvasási jog. Adjon olvasási jogot a fájlra!"));
        return result;
    }
    // The QFile closes when this function returns, after the reading is done.
    return readGpx(&file, path, sink, limits, job);
}

GpxReadResult readGpx(QIODevice *device, const QString &name, const PointSink &sink, const GpxLimits &limits,
                      LongJob *job)
{
    GpxReadResult result;
    // The size is checked before any parsing; an empty device is refused as not a track.
    const qint64 size = device->size();
    if (size > limits.maxBytes) {
        result.refusal = refusal(name, 0,
                                 QStringLiteral("a fájl %1 bájt, nagyobb a megengedett %2 bájtnál. Bontsa több fájlra!")
                                     .arg(regional::formatInt(size), regional::formatInt(limits.maxBytes)));
        return result;
    }
    if (size == 0) {
        result.refusal = refusal(name, 0, QStringLiteral("a fájl üres, nem GPX nyomvonal."));
        return result;
    }

    // Nothing declared in the file is ever expanded: a DOCTYPE stops the reading below, before
    // any entity it declares could be referred to.
    QXmlStreamReader xml(device);
    // Parse state: the first element is the root, and points count only inside a trkseg inside a
    // trk.
    bool rootSeen = false;
    bool inTrack = false;
    bool inSegment = false;
    int trackNumber = 0;
    Fingerprint print;
    TrackPrint current;
    qint64 trackDepthPoints = 0;

    // The refusal takes the reader's current line. The tracks already finished are kept in the
    // returned result, but ok stays false.
    auto refuse = [&](const QString &reason) {
        result.refusal = refusal(name, xml.lineNumber(), reason);
        return result;
    };

    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::DTD)
            return refuse(QStringLiteral("DOCTYPE-ot (dokumentumtípus- vagy entitásdeklarációt) tartalmaz; ilyen "
                                         "fájlt a program biztonsági okból nem olvas be."));
        if (token == QXmlStreamReader::EntityReference)
            return refuse(QStringLiteral("deklarált entitásra hivatkozik; ilyen fájlt a program nem olvas be."));
        if (token == QXmlStreamReader::EndElement) {
            const QStringView n = xml.name();
            // A trk closes even when it held no points; it is still appended, with zero points and
            // an empty fingerprint.
            if (n == QLatin1String("trkseg")) {
                inSegment = false;
            } else if (n == QLatin1String("trk") && inTrack) {
                inTrack = false;
                current.points = trackDepthPoints;
                if (trackDepthPoints > 0)
                    current.fingerprint = print.result();
                result.tracks << current;
            }
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        const QStringView n = xml.name();
        // The first start element is taken as the root and checked once; the loop then goes on to
        // its children.
        if (!rootSeen) {
            rootSeen = true;
            const QStringView ns = xml.namespaceUri();
            if (n != QLatin1String("gpx") || !(ns.isEmpty() || ns == kGpx10 || ns == kGpx11))
                return refuse(QStringLiteral("nem GPX fájl (a gyökérelem %1). GPX 1.0 vagy 1.1 nyomvonalat adjon meg, "
                                             "más formátumot a gpsbabel alakít át.")
                                  .arg(n.toString()));
            continue;
        }
        if (n == QLatin1String("wpt")) {
            ++result.waypoints;
            // Waypoints and routes are skipped whole, with their children, and only counted.
            xml.skipCurrentElement();
        } else if (n == QLatin1String("rte")) {
            ++result.routes;
            xml.skipCurrentElement();
        } else if (n == QLatin1String("trk")) {
            inTrack = true;
            // Tracks are numbered from 1 in file order. The fingerprint and the per-track count
            // start afresh for each one.
            current = TrackPrint{++trackNumber};
            print.reset();
            trackDepthPoints = 0;
        } else if (n == QLatin1String("trkseg") && inTrack) {
            inSegment = true;
        } else if (n == QLatin1String("trkpt") && inSegment) {
            // The limit counts points over all tracks and is checked before the point is parsed.
            // With maxPoints 5, the sixth point is refused.
            if (++result.points > limits.maxPoints)
                return refuse(QStringLiteral("több mint %1 pontot tartalmaz. Bontsa több fájlra!")
                                  .arg(regional::formatInt(limits.maxPoints)));
            // The line is taken now, because reading the children below moves the reader on.
            const qint64 line = xml.lineNumber();
            const QXmlStreamAttributes attrs = xml.attributes();
            bool latOk = false;
            bool lonOk = false;
            TrackPoint p;
            p.lat = attrs.value(QLatin1String("lat")).toDouble(&latOk);
            p.lon = attrs.value(QLatin1String("lon")).toDouble(&lonOk);
            // A text can parse as NaN or infinity, so finiteness is checked as well as the parse
            // flags.
            if (!latOk || !lonOk || !std::isfinite(p.lat) || !std::isfinite(p.lon))
                return refuse(QStringLiteral("egy pont szélessége vagy hosszúsága (lat=\"%1\", lon=\"%2\") nem szám.")
                                  .arg(attrs.value(QLatin1String("lat")).toString(),
                                       attrs.value(QLatin1String("lon")).toString()));
            // Both ranges include their ends, so 90 and -180 pass.
            if (p.lat < -90 || p.lat > 90 || p.lon < -180 || p.lon > 180)
                return refuse(QStringLiteral("egy pont (%1, %2) kívül esik a -90..90 szélességen vagy a -180..180 "
                                             "hosszúságon.")
                                  .arg(p.lat)
                                  .arg(p.lon));
            bool timed = false;
            // Reads the point's children up to its own end tag, so the trkpt end tag never reaches
            // the outer loop. If a point holds several time elements, the last one wins.
            while (xml.readNextStartElement()) {
                if (xml.name() == QLatin1String("time")) {
                    const QString text = xml.readElementText();
                    if (!parseGpxTime(text, &p.utcMs))
                        return refuse(QStringLiteral("egy pont ideje (%1) nem értelmezhető; ÉÉÉÉ-HH-NNTÓÓ:PP:MMZ alakú "
                                                     "időt vár.")
                                          .arg(text.left(40)));
                    timed = true;
                } else {
                    xml.skipCurrentElement();
                }
            }
            // The break leaves XML errors to the checks after the loop, which pick the message.
            if (xml.hasError())
                break;
            if (!timed) {
                // The refusal names the line where the point started, not the reader's current
                // line.
                result.refusal = refusal(name, line,
                                         QStringLiteral("egy pontjának nincs ideje; időbélyeg nélküli nyomvonalból nem "
                                                        "állapítható meg az utak napja."));
                return result;
            }
            ++trackDepthPoints;
            print.add(p);
            // The sink is called only after all checks on the point pass, in file order.
            sink(p, trackNumber);
            // Every 4096 points the job gets the progress in bytes. If it answers false, reading
            // stops with cancelled set and ok false.
            if (job && result.points % kReportEvery == 0
                && !job->report({device->pos(), device->size(), QStringLiteral("Nyomvonal olvasása...")})) {
                result.cancelled = true;
                return result;
            }
        }
    }
    if (xml.hasError()) {
        // A premature end after the root means a cut-off file; before any element it means the
        // file is not XML at all.
        if (xml.error() == QXmlStreamReader::PrematureEndOfDocumentError)
            return refuse(rootSeen ? QStringLiteral("a fájl csonka, váratlanul véget ér.")
                                   : QStringLiteral("nem GPX fájl: nincs benne XML elem."));
        return refuse(QStringLiteral("nem szabályos XML, ezért nem GPX (%1).").arg(xml.errorString()));
    }
    if (!rootSeen)
        return refuse(QStringLiteral("nem GPX fájl: nincs benne XML elem."));
    // ok is set only here, after the whole document has been read without a refusal.
    result.ok = true;
    return result;
}

QString babelFormatOf(const QString &path)
{
    // The suffix is lowercased, so "KML" and "kml" match. GPX and unknown suffixes give an empty
    // string.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("kml"))
        return QStringLiteral("kml");
    if (suffix == QLatin1String("fit"))
        return QStringLiteral("garmin_fit");
    if (suffix == QLatin1String("nmea") || suffix == QLatin1String("nma"))
        return QStringLiteral("nmea");
    return QString();
}

Conversion convertWithGpsbabel(const QString &path, const QString &workDir, const QString &program)
{
    Conversion c;
    const QString format = babelFormatOf(path);
    // An explicit program is used as given; otherwise gpsbabel is looked for on the PATH. Either
    // must be executable.
    const QString babel = program.isEmpty() ? QStandardPaths::findExecutable(QStringLiteral("gpsbabel")) : program;
    if (babel.isEmpty() || !QFileInfo(babel).isExecutable()) {
        c.error = QStringLiteral("A(z) %1 fájl nem GPX; a KML, FIT és NMEA fájlokat a gpsbabel program alakítja át, "
                                 "de az nincs telepítve. Telepítse a gpsbabel csomagot (apt install gpsbabel), vagy "
                                 "mentse a nyomvonalat GPX-ként!")
                      .arg(fileLabel(path));
        return c;
    }
    // The output is named from the input's base name inside workDir, so two inputs with the same
    // base name map to the same output path.
    const QString out = QDir(workDir).filePath(QFileInfo(path).completeBaseName() + QStringLiteral(".gpx"));
    QProcess process;
    // Fixed arguments, no shell: a file's name is only ever an argument.
    process.start(babel, {QStringLiteral("-i"), format, QStringLiteral("-f"), path, QStringLiteral("-o"),
                          QStringLiteral("gpx"), QStringLiteral("-F"), out});
    constexpr int kMaxWaitMs = 10 * 60 * 1000;
    // Failure covers a timeout after ten minutes, a crash, a non-zero exit code and a missing
    // output file.
    if (!process.waitForFinished(kMaxWaitMs) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0 || !QFileInfo(out).isFile()) {
        // A process still running after a timeout is killed and given a second to end before its
        // error output is read.
        process.kill();
        process.waitForFinished(1000);
        // At most 300 characters of gpsbabel's error output are added to the message.
        const QString said = QString::fromLocal8Bit(process.readAllStandardError()).trimmed().left(300);
        c.error = QStringLiteral("A gpsbabel nem tudta GPX-re alakítani a(z) %1 fájlt.").arg(fileLabel(path))
            + (said.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(said));
        return c;
    }
    c.gpxPath = out;
    return c;
}

QStringList trackFilesOf(const QStringList &names)
{
    QStringList files;
    for (const QString &name : names) {
        const QFileInfo info(name);
        // Anything that is not a folder is kept as given, even a missing file, so readGpx reports
        // it later.
        if (!info.isDir()) {
            files << name;
            continue;
        }
        // Only files directly in the folder are listed, sorted by name; subfolders are not
        // entered.
        const QStringList inside = QDir(name).entryList({QStringLiteral("*.gpx"), QStringLiteral("*.GPX"),
                                                         QStringLiteral("*.kml"), QStringLiteral("*.KML"),
                                                         QStringLiteral("*.fit"), QStringLiteral("*.FIT"),
                                                         QStringLiteral("*.nmea"), QStringLiteral("*.NMEA")},
                                                        QDir::Files, QDir::Name);
        for (const QString &f : inside)
            files << QDir(name).filePath(f);
    }
    return files;
}

} // namespace zirp::tracks
