#pragma once
#include "data/valuerules.h"
#include <QList>

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

namespace zirp::fuelprices {

// The fuel names the price window offers, in its order.
QStringList fuelNames();

// The type number of a fuel name: taken from the stored price rows of that name; a name
// without prices yet takes it from the fuel type table. 0 when neither knows the name.
int fuelTypeOfName(const QString &name);

// What stands in the way of storing a new price period.
enum class PeriodCheck {
    Ok,
    StartAfterEnd,  // a one-day period (start == end) is allowed
    Collision,      // a stored period of the fuel ends after the new start day
};

// Periods are entered in the order of time: a new one must begin on or after the last day of
// every stored period of its fuel; a period ending on the new start day does not block it.
PeriodCheck checkPeriod(int tipus, const QDate &from, const QDate &to);

// A price is at most four digits wide.
constexpr int kMaxPrice = limits::kMaxPrice;

// The typed price as the whole number of forints the table keeps; ok=false, with a message for
// the user, when it is not a number or not a whole one.
int parsePrice(const QString &typed, bool *ok, QString *message = nullptr);
// The price field's message for what was typed.
QString priceMessage(const QString &typed);

// Refuses a price out of range (whoever calls it) with the field's message.
[[nodiscard]] bool insertPeriod(const QString &name, const QDate &from, const QDate &to, int price, int tipus,
                  QString *error = nullptr);

// Deletes the price rows of that type and dates together with every trip inside the period of
// every car running on that fuel, in one transaction.
[[nodiscard]] bool deletePeriod(const QDate &from, const QDate &to, int tipus, QString *error = nullptr);

// Every row of the price table, in the order the database keeps them (the listing prints this order).
QString listSql();
// A stored price period as the grid shows it.
struct PricePeriod {
    QString fuelName;  // megnevezes
    QDate from;
    QDate to;
    std::optional<qint64> price;  // whole forints a litre
    int fuelType = 0;
};
// The grid's rows: every price period by its first day, then by fuel name in Hungarian order;
// nothing, with the database's reason, when they cannot be read.
std::optional<QList<PricePeriod>> pricePeriodList(QString *error = nullptr);

} // namespace zirp::fuelprices
