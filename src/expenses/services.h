#pragma once
#include "data/database.h"
#include "data/datatable.h"

#include <QDate>
#include <QList>
#include <QString>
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

// The window's list: every column of the car's services, by date, then reading.
std::optional<report::DataTable> serviceListRows(const QString &plate, QString *error = nullptr);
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

// As listingRows, for services.
std::optional<report::DataTable> serviceListingRows(const QString &plate, const std::optional<DateRange> &period = std::nullopt,
                                     QString *error = nullptr);

} // namespace zirp::expenses
