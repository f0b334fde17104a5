#pragma once
#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace zirp {

// Where an odometer reading was recorded: a refuelling, a service, or the car's own list
// (`kmora`, "Km-óra állások" in the car register).
enum class ReadingSource { Refuelling, Service, Own };

struct OdometerReading {
    QDate date;
    qint64 km = 0;
    ReadingSource source = ReadingSource::Own;
    qint64 id = 0;  // the row's id in its own table
};

// "tankolás", "szervizelés", "saját rögzítés".
QString readingSourceText(ReadingSource source);
// "2024.03.10, 12 345 km (tankolás)": how a message names a reading.
QString readingText(const OdometerReading &r);

// Every reading of the car from the three sources, by date, then km. Nothing when the read fails.
std::optional<QList<OdometerReading>> loadReadings(const QString &plate, QString *error = nullptr);

// The reading recorded on that day (the lowest of the day for a period's start, the highest for its
// end); none when the day has none: the program never makes a reading up.
enum class DayEnd { Start, End };
std::optional<OdometerReading> readingOnDay(const QList<OdometerReading> &readings, const QDate &day, DayEnd end);

// Two readings next to each other by date, and the business km booked between them.
// A trip belongs to the stretch that ends at the first reading dated on or after its day; the trips
// of the first reading's own day belong to the first stretch. Trips before the first reading or
// after the last belong to none.
struct ReadingStretch {
    OdometerReading from, to;
    qint64 businessKm = 0;
    qint64 distance() const { return to.km - from.km; }
};
// `tripKmByDay` holds each day's business km, by day ascending.
QList<ReadingStretch> readingStretches(const QList<OdometerReading> &readings,
                                       const QList<QPair<QDate, qint64>> &tripKmByDay);
// The index of the stretch a trip of `day` belongs to, or -1.
int stretchOfDay(const QList<ReadingStretch> &stretches, const QDate &day);

// The business km of the car's trips per day between two days (both included), by day.
std::optional<QList<QPair<QDate, qint64>>> tripKmByDay(const QString &plate, const QDate &first, const QDate &last,
                                                      QString *error = nullptr);

// More km of trips than this on one day is more than a car drives.
constexpr qint64 kMaxKmPerDay = 1500;

// The business km booked for the car between two days (both included): every trip of the log.
qint64 businessKm(const QString &plate, const QDate &first, const QDate &last);

// The refuellings of the car between two days (both included) and their litres in hundredths.
struct RefuelledLitres {
    qint64 refuellings = 0;
    qint64 hundredths = 0;
};
std::optional<RefuelledLitres> refuelledLitres(const QString &plate, const QDate &first, const QDate &last,
                                               QString *error = nullptr);

// ---- the car's own readings (`kmora`) ----
// Stores one reading; the caller has checked it (expenses::checkOwnReading).
[[nodiscard]] bool insertOwnReading(const QString &plate, const QDate &date, qint64 km, QString *error = nullptr);
[[nodiscard]] bool deleteOwnReading(qint64 id, QString *error = nullptr);

} // namespace zirp
