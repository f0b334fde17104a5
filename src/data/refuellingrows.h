#pragma once
#include "data/database.h"

#include <QDate>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

// The refuellings are read here, below the areas, because the charts read them as well as the
// expense listings and the export.
namespace zirp::expenses {

// A stored refuelling as the listing, the export and the charts show it. Where the database
// holds null the field stays empty: no number, a null text, an invalid date.
struct Refuelling {
    qint64 id = 0;
    QDate date;
    std::optional<qint64> km;
    QString fuel;  // the fuel's name: from the fuel types, or from the prices when the type is missing
    std::optional<double> litres;
    std::optional<double> unitPrice;
    std::optional<double> amount;
    QString receipt;
    QString place;
    QString remark;
};

// Hands the car's refuellings (within `period` when given) to `visit` one at a time, by date,
// then reading, then entry; every refuelling once, also one whose fuel type is gone. Stops when
// `visit` returns false. False then, or when the read failed (the database's reason in `error`).
bool forEachRefuelling(const QString &plate, const std::optional<DateRange> &period,
                       const std::function<bool(const Refuelling &)> &visit, QString *error = nullptr);
// How many refuellings the same read hands over; nothing when the count failed.
std::optional<qsizetype> refuellingCount(const QString &plate, const std::optional<DateRange> &period,
                                         QString *error = nullptr);
// All of them at once, in the same order; nothing when the read failed.
std::optional<QList<Refuelling>> readRefuellings(const QString &plate, const std::optional<DateRange> &period = std::nullopt,
                                                 QString *error = nullptr);
} // namespace zirp::expenses
