#pragma once
#include "tracks/trackimport.h"

#include <QString>

namespace zirp::tracks {

// The settings of reading tracks ("Beállítások"), kept in the settings file beside the
// database: how long and how near a stay makes a stop, and how near a destination's town a stop
// must be to be matched to it.
struct TrackSettings {
    int stopMinutes = 10;     // gpsmegallasperc
    int stopRadiusM = 150;    // gpsmegallasmeter
    double matchRadiusKm = 3; // gpsuticelkm

    static constexpr int kMinStopMinutes = 1, kMaxStopMinutes = 240;
    static constexpr int kMinStopRadiusM = 10, kMaxStopRadiusM = 5000;
    static constexpr double kMinMatchKm = 0.1, kMaxMatchKm = 50;

    // A missing or unreadable value keeps its default.
    static TrackSettings read(const QString &iniPath);
    [[nodiscard]] bool write(const QString &iniPath) const;
    // Why these cannot be used (a Hungarian sentence), empty when they can.
    QString problem() const;
    // The reading options these settings give.
    ImportOptions options() const;
};

// "2,5" or "2.5" as a number; nothing when the text is not one.
std::optional<double> parseDecimal(const QString &text);

} // namespace zirp::tracks
