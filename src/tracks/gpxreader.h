#pragma once
#include "base/longjob.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>
#include <functional>

class QIODevice;

namespace zirp::tracks {

// One recorded position: degrees, and the moment in milliseconds since the epoch (UTC).
struct TrackPoint {
    double lat = 0;
    double lon = 0;
    qint64 utcMs = 0;
};

// What a file may hold before it is refused. Tests lower them to reach them with small files.
struct GpxLimits {
    qint64 maxBytes = 200LL * 1024 * 1024;
    qint64 maxPoints = 5'000'000;
};

// One track of a file: its place in the file (1-based), its points and a fingerprint of them
// (the same points in the same order give the same fingerprint, whatever the file's layout).
struct TrackPrint {
    int number = 0;
    qint64 points = 0;
    QByteArray fingerprint;  // hex SHA-256; empty for a track without points
};

// Why a file was not read: the file, the line (0 when the whole file is meant) and the reason.
struct TrackRefusal {
    QString file;
    qint64 line = 0;
    QString reason;
    QString text() const;
};

struct [[nodiscard]] GpxReadResult {
    bool ok = false;
    bool cancelled = false;
    TrackRefusal refusal;
    QList<TrackPrint> tracks;
    qint64 points = 0;
    int waypoints = 0;  // left out, but named
    int routes = 0;     // likewise
};

// Called for every track point in file order; `track` is the track's number in the file.
using PointSink = std::function<void(const TrackPoint &point, int track)>;

// Reads a GPX 1.0 or 1.1 file as a stream: every point of every track segment goes to `sink`
// as it is read, so memory does not grow with the file. A DOCTYPE (and so any entity
// declaration) is refused before anything in it is expanded; so is a file over the size limit,
// one with more points than the limit, a point outside -90..90 / -180..180 or not a number, a
// point without a time, and anything that is not well-formed GPX. The points given to the sink
// before a refusal are to be thrown away by the caller. `job` (optional) is asked to go on.
GpxReadResult readGpx(const QString &path, const PointSink &sink, const GpxLimits &limits = {},
                      LongJob *job = nullptr);
// The same over an open device; `name` is the file named in a refusal.
GpxReadResult readGpx(QIODevice *device, const QString &name, const PointSink &sink, const GpxLimits &limits = {},
                      LongJob *job = nullptr);

// "2024-03-04T08:15:30Z", with optional fraction and offset, as milliseconds since the epoch;
// false when the text is not such a time.
bool parseGpxTime(QStringView text, qint64 *utcMs);

// Files of other formats (KML, FIT, NMEA) are converted to GPX by gpsbabel, run as a program of
// its own with fixed arguments. The result's path is in `gpxPath` (inside `workDir`), or the
// reason it could not be made in `error`.
struct Conversion {
    QString gpxPath;
    QString error;
    bool ok() const { return error.isEmpty(); }
};
// The gpsbabel input format of a file by its suffix ("kml", "garmin_fit", "nmea"); empty when
// the file is GPX or of a kind the program does not know.
QString babelFormatOf(const QString &path);
// `program` is the gpsbabel to run (a test may name another); empty: found on the PATH.
Conversion convertWithGpsbabel(const QString &path, const QString &workDir, const QString &program = {});

// The files to read for the names given: a folder stands for the track files directly in it, in
// name order; a file stands for itself.
QStringList trackFilesOf(const QStringList &names);

} // namespace zirp::tracks
