#pragma once
#include "data/database.h"

#include <QDate>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace zirp::expenses {

constexpr int kWorkLength = 120;  // the work box takes what its column holds

// A service as the entry panel gives it; numbers are the typed texts, empty texts stay empty.
struct NewService {
    QString plate;
    QDate date;
    QString km;
    QString work;
    QString workshop;
    QString address;
    QString cost;
    QString receipt;
};

// The messages of what is wrong (the odometer check with the date as it is now included).
QStringList checkService(const NewService &s);
[[nodiscard]] bool insertService(const NewService &s, QString *error = nullptr);
[[nodiscard]] bool deleteService(qint64 id, QString *error = nullptr);
QString workRequiredMessage();

// The grid shows the first line of the work text.
QString firstLine(const QString &text);

struct ServiceFigures {
    bool usable = false;  // at least two services
    double least = 0;
    double greatest = 0;
    double average = 0;
    qint64 distance = 0;                 // last reading − first reading
    std::optional<double> costPerKm;     // none when the distance is not longer than zero
};
struct ServiceRow {
    qint64 km = 0;
    double cost = 0;
};
ServiceFigures serviceFigures(const QList<ServiceRow> &rows);

// A stored service as the listing and the export show it; null stays empty as with refuellings.
struct Service {
    qint64 id = 0;
    QDate date;
    std::optional<qint64> km;
    QString work;
    QString workshop;
    QString address;
    std::optional<double> cost;
    QString receipt;
};

// The car's services (within `period` when given) one at a time, by date, then reading, then
// entry; stops when `visit` returns false. False then, or when the read failed (reason in `error`).
bool forEachService(const QString &plate, const std::optional<DateRange> &period,
                    const std::function<bool(const Service &)> &visit, QString *error = nullptr);
std::optional<qsizetype> serviceCount(const QString &plate, const std::optional<DateRange> &period,
                                      QString *error = nullptr);
std::optional<QList<Service>> readServices(const QString &plate, const std::optional<DateRange> &period = std::nullopt,
                                           QString *error = nullptr);
// The window's list: every service of the car.
std::optional<QList<Service>> serviceList(const QString &plate, QString *error = nullptr);

} // namespace zirp::expenses
