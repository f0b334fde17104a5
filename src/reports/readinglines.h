#pragma once
#include "data/database.h"
#include "data/readings.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace zirp::reports {

// The odometer at a period's ends and the business km booked in it: what the trip log and the
// yearly summary print under their totals.
struct PeriodReadings {
    std::optional<OdometerReading> start, end;  // recorded on the first and on the last day, else none
    qint64 businessKm = 0;                      // the period's trips
    bool complete() const { return start && end; }
    qint64 driven() const { return complete() ? end->km - start->km : 0; }
};
PeriodReadings periodReadings(const QString &plate, const DateRange &range, QString *error = nullptr);

// "nincs rögzítve" for a day without a reading.
QString notRecordedText();

// "Km-óra állása az időszak elején / végén: 10 000 km / 25 000 km, közte megtett távolság: 15 000 km".
QString tripLogReadingLine(const PeriodReadings &r);

// The yearly summary's lines: km driven (end − start), business km booked, private km and the
// business share in percent with one decimal. When the business km exceed the km driven the
// private line is replaced by a sentence saying so, and `overBooked` asks for it in bold.
struct ShareLines {
    QString driven, business, privateKm, share;
    bool overBooked = false;
};
ShareLines shareLines(const PeriodReadings &r);

} // namespace zirp::reports
