#pragma once
#include "data/valuerules.h"
#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

namespace zirp::expenses {

// Which register a reading is checked against. Refuellings of the picked day take no part;
// services of the picked day count as earlier ones.
enum class ReadingRegister { Refuellings, Services };

constexpr int kMaxReading = limits::kMaxReading;  // six digits

// The odometer field's text as a whole number: digits only, at most six of them.
std::optional<int> parseReading(const QString &text);

struct ReadingCheck {
    bool notAfterEarlier = false;  // not greater than the last earlier reading
    bool notBeforeLater = false;   // not less than the first later reading
    QString error;                 // the database's reason when the readings could not be read
    bool ok() const { return !notAfterEarlier && !notBeforeLater && error.isEmpty(); }
};

// Compares a new reading with the car's stored readings of the register: it must be greater
// than the last one before the date and less than the first one after it.
ReadingCheck checkReading(ReadingRegister reg, const QString &plate, const QDate &date, int reading);

// The messages of a failed check, in the order they are shown (both can come).
QStringList readingMessages(const ReadingCheck &check, const QDate &date);
QString invalidReadingMessage();

} // namespace zirp::expenses
