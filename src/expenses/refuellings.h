#pragma once
#include "data/database.h"
#include "base/choicelist.h"
#include "data/refuellingrows.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace zirp::expenses {

// A refuelling as the entry panel gives it; numbers are the typed texts.
struct NewRefuelling {
    QString plate;
    QDate date;
    QString km;
    int fuelType = 0;
    QString litres;
    QString unitPrice;
    QString amount;
    QString receipt;
    QString place;
    QString remark;
};

// The field checks; each returns the message to show, empty when the text is accepted.
QString checkLitres(const QString &text);
QString checkUnitPrice(const QString &text);
QString checkAmount(const QString &text);  // zero is accepted

// Every value once more, the odometer check with the date as it is now included: the messages
// of what is wrong, none when the row can be stored.
QStringList checkRefuelling(const NewRefuelling &r);
// Checks and inserts; false with the reason (the messages of the checks, or the database's).
[[nodiscard]] bool insertRefuelling(const NewRefuelling &r, QString *error = nullptr);
[[nodiscard]] bool deleteRefuelling(qint64 id, QString *error = nullptr);

// The fuel types of refuellings by name, keyed by their code.
ChoiceList fuelTypes();
// Distinct places of the car's refuellings, sorted.
QStringList places(const QString &plate);

// ---- consumption ----
// What the consumption figures need of a refuelling, in list order.
struct ReadingRow {
    qint64 km = 0;
    double litres = 0;
    double amount = 0;
};

// Litres per 100 km of the interval that ends with `later`; nothing for an interval that is not
// longer than zero (two refuellings at one reading).
std::optional<double> intervalConsumption(const ReadingRow &earlier, const ReadingRow &later);
// Money per km from `row` to `next`; nothing for an interval that is not longer than zero.
std::optional<double> costPerKm(const ReadingRow &row, const ReadingRow &next);

struct ConsumptionFigures {
    bool usable = false;    // at least one interval longer than zero
    double least = 0;       // litres / 100 km
    double greatest = 0;
    double average = 0;
    qint64 distance = 0;    // last reading − first reading
    double perKm = 0;       // litres / km
    double costPerKm = 0;   // all amounts (the first included) / distance
};
// Intervals that are not longer than zero count in none of the figures.
ConsumptionFigures consumptionFigures(const QList<ReadingRow> &rows);

// The window's list: every refuelling of the car.
std::optional<QList<Refuelling>> refuellingList(const QString &plate, QString *error = nullptr);

} // namespace zirp::expenses
