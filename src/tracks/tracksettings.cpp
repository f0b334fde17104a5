/*
 * Loads, checks, stores and hands on the three track-reading settings kept in the settings file.
 * read starts from the struct's defaults and replaces a value only when its stored text parses and
 * lies within the struct's own limits, so a bad entry silently keeps the default. problem applies
 * the same limits to the current values and returns the first one out of range as a Hungarian
 * message. write stores nothing while problem is non-empty, and options copies the values into the
 * import options the reader uses.
 */
#include "tracks/tracksettings.h"
#include "base/configkeys.h"

#include <cmath>

namespace zirp::tracks {

namespace {
const QString kStopMinutes = QStringLiteral("gpsmegallasperc");
const QString kStopMetres = QStringLiteral("gpsmegallasmeter");
const QString kMatchKm = QStringLiteral("gpsuticelkm");
} // namespace

std::optional<double> parseDecimal(const QString &text)
{
    QString t = text.trimmed();
    t.replace(u',', u'.');
    bool ok = false;
    const double v = t.toDouble(&ok);
    // Non-finite results are refused as well as unparsable text, so callers only ever get an
    // ordinary number.
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

TrackSettings TrackSettings::read(const QString &iniPath)
{
    TrackSettings s;
    bool ok = false;
    // toInt sets ok on every call, so reusing it cannot carry an earlier success over. A stored
    // "300" minutes is outside 1..240, so stopMinutes stays 10.
    const int minutes = readConfigValue(iniPath, kStopMinutes).toInt(&ok);
    if (ok && minutes >= kMinStopMinutes && minutes <= kMaxStopMinutes)
        s.stopMinutes = minutes;
    const int metres = readConfigValue(iniPath, kStopMetres).toInt(&ok);
    if (ok && metres >= kMinStopRadiusM && metres <= kMaxStopRadiusM)
        s.stopRadiusM = metres;
    const std::optional<double> km = parseDecimal(readConfigValue(iniPath, kMatchKm));
    if (km && *km >= kMinMatchKm && *km <= kMaxMatchKm)
        s.matchRadiusKm = *km;
    return s;
}

QString TrackSettings::problem() const
{
    if (stopMinutes < kMinStopMinutes || stopMinutes > kMaxStopMinutes)
        return QStringLiteral("A megálló hossza 1 és 240 perc között lehet. Kérem javítsa!");
    if (stopRadiusM < kMinStopRadiusM || stopRadiusM > kMaxStopRadiusM)
        return QStringLiteral("A megálló sugara 10 és 5000 méter között lehet. Kérem javítsa!");
    // Written as a negated in-range test so that NaN, which fails every comparison, is reported
    // instead of passing.
    if (!(matchRadiusKm >= kMinMatchKm && matchRadiusKm <= kMaxMatchKm))
        return QStringLiteral("Az úticél távolsága 0,1 és 50 km között lehet. Kérem javítsa!");
    return QString();
}

bool TrackSettings::write(const QString &iniPath) const
{
    if (!problem().isEmpty())
        return false;
    // All three keys go out in one call. QString::number writes the decimal with a point, which
    // parseDecimal reads back.
    return writeConfigValues(iniPath, {{kStopMinutes, QString::number(stopMinutes)},
                                       {kStopMetres, QString::number(stopRadiusM)},
                                       {kMatchKm, QString::number(matchRadiusKm)}});
}

ImportOptions TrackSettings::options() const
{
    ImportOptions o;
    o.legs.stopMinutes = stopMinutes;
    o.legs.stopRadiusM = stopRadiusM;
    o.matchRadiusKm = matchRadiusKm;
    return o;
}

} // namespace zirp::tracks
