/*
 * Builds the odometer lines printed under a trip log and the yearly summary. periodReadings checks
 * three registers, then finds the readings on the period's first and last day and the business km
 * booked in between. tripLogReadingLine and shareLines turn that into Hungarian text, and fall
 * back to "nincs rögzítve" or "nem számítható" when either end reading is missing.
 */
#include "reports/readinglines.h"

#include "data/valuerules.h"
#include "base/regional.h"

namespace zirp::reports {

namespace {
QString km(qint64 v)
{
    return regional::formatInt(v) + QStringLiteral(" km");
}

QString readingOrNone(const std::optional<OdometerReading> &r)
{
    return r ? km(r->km) : notRecordedText();
}
} // namespace

// On any failure the result stays empty: no readings and 0 business km. `error` is cleared only
// when everything succeeded.
PeriodReadings periodReadings(const QString &plate, const DateRange &range, QString *error)
{
    PeriodReadings out;
    // The readings printed under a log come from three registers; one out of range stops the report.
    for (const char *table : {"tankolas", "szerviz", "kmora"}) {
        if (!rowsFitForReport(QLatin1String(table), plate, error))
            return out;
    }
    QString reason;
    const auto readings = loadReadings(plate, &reason);
    if (!readings) {
        if (error)
            *error = reason;
        return out;
    }
    out.start = readingOnDay(*readings, range.first, DayEnd::Start);
    out.end = readingOnDay(*readings, range.last, DayEnd::End);
    out.businessKm = businessKm(plate, range.first, range.last);
    if (error)
        error->clear();
    return out;
}

QString notRecordedText()
{
    return QStringLiteral("nincs rögzítve");
}

QString tripLogReadingLine(const PeriodReadings &r)
{
    QString line = QStringLiteral("Km-óra állása az időszak elején / végén: ") + readingOrNone(r.start)
        + QStringLiteral(" / ") + readingOrNone(r.end);
    // The distance is added only when both end readings exist, since driven() gives 0 otherwise.
    if (r.complete())
        line += QStringLiteral(", közte megtett távolság: ") + km(r.driven());
    return line;
}

ShareLines shareLines(const PeriodReadings &r)
{
    ShareLines s;
    s.business = QStringLiteral("Könyvelt üzleti út: ") + km(r.businessKm);
    // Without both ends, neither the private km nor the share can be worked out, so both lines say
    // so.
    if (!r.complete()) {
        s.driven = QStringLiteral("Megtett távolság a km-óra szerint: ") + notRecordedText()
            + QStringLiteral(" (kezdő állás: ") + readingOrNone(r.start) + QStringLiteral(", záró állás: ")
            + readingOrNone(r.end) + u')';
        s.privateKm = QStringLiteral("Magánhasználat: nem számítható");
        s.share = QStringLiteral("Üzleti arány: nem számítható");
        return s;
    }
    s.driven = QStringLiteral("Megtett távolság a km-óra szerint: ") + km(r.driven()) + QStringLiteral(" (")
        + km(r.start->km) + QStringLiteral(" – ") + km(r.end->km) + u')';
    // When more business km are booked than were driven, the sentence replaces the private-km line
    // and overBooked asks for it in bold.
    if (r.businessKm > r.driven()) {
        s.overBooked = true;
        s.privateKm = QStringLiteral("A könyvelt üzleti út (%1) több, mint a km-óra szerint megtett távolság (%2)!")
                          .arg(km(r.businessKm), km(r.driven()));
    } else {
        s.privateKm = QStringLiteral("Magánhasználat: ") + km(r.driven() - r.businessKm);
    }
    // The share is business km over driven km, with one decimal: 3000 km of 12 000 km gives "25.0
    // %". A zero distance avoids dividing by zero.
    if (r.driven() > 0)
        s.share = QStringLiteral("Üzleti arány: ")
            + regional::formatNumber(double(r.businessKm) * 100.0 / double(r.driven()), QStringLiteral("#,##0.0"))
            + QStringLiteral(" %");
    else
        s.share = QStringLiteral("Üzleti arány: nem számítható");
    return s;
}

} // namespace zirp::reports
