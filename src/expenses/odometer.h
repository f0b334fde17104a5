#pragma once
#include "data/valuerules.h"
#include <QDate>
#include <QString>
#include <QStringList>
#include "data/readings.h"

#include <optional>

namespace zirp::expenses {

// Which register a reading is entered in. It is checked against the car's readings of all three
// registers (refuellings, services, own readings) of the other days; of the picked day only the
// register's own services or own readings take part, as earlier ones.
enum class ReadingRegister { Refuellings, Services, Own };

constexpr int kMaxReading = limits::kMaxReading;  // six digits

// The odometer field's text as a whole number: digits only, at most six of them.
std::optional<int> parseReading(const QString &text);

struct [[nodiscard]] ReadingCheck {
    bool notAfterEarlier = false;  // not greater than the last earlier reading
    bool notBeforeLater = false;   // not less than the first later reading
    QString error;                 // the database's reason when the readings could not be read
    std::optional<OdometerReading> earlier, later;  // the neighbours it was compared with
    bool ok() const { return !notAfterEarlier && !notBeforeLater && error.isEmpty(); }
};

// Compares a new reading with the car's stored readings: it must be greater than the last one
// before the date and less than the first one after it.
ReadingCheck checkReading(ReadingRegister reg, const QString &plate, const QDate &date, int reading);

// The messages of a failed check, in the order they are shown (both can come).
QStringList readingMessages(const ReadingCheck &check, const QDate &date);
QString invalidReadingMessage();

// An own reading typed in the car register or on the command line: the car must exist, the day be
// a real one and the km a whole number of at most six digits; then the order check. The messages of
// every fault, empty when it may be stored.
struct NewOwnReading {
    QString plate;
    QDate date;
    QString km;
};
QStringList checkOwnReading(const NewOwnReading &r);
// Checks and stores; false with the messages (or the database's reason) in `errors`.
[[nodiscard]] bool addOwnReading(const NewOwnReading &r, QStringList *errors);

} // namespace zirp::expenses
