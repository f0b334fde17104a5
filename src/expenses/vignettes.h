#pragma once
#include "data/database.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace zirp::expenses {

QStringList vignetteTypes();    // "1 napos" … "Éves"
QStringList paymentMethods();   // "Készpénz" … "Interneten"

struct NewVignette {
    QString plate;
    QDate bought;
    QString type;
    QDate from;
    QDate to;
    QString place;
    QString receipt;
    QString amount;   // typed text
    QString payment;
};

// The amount field's Enter: the text read exactly and written back as "##0.#0"; nothing when
// it is not a number (or does not fit eight integer digits).
std::optional<QString> normaliseVignetteAmount(const QString &text);
QString invalidVignetteAmountMessage();
QString validityOrderMessage();
QString placeRequiredMessage();
QString overlapMessage();

// A stored vignette of the car that ends after `from` (one ending on that day does not count).
// Nothing when the read failed (the reason in `error`).
std::optional<bool> overlapsStored(const QString &plate, const QDate &from, QString *error = nullptr);

enum class VignetteSave { Stored, Overlap, Invalid, Failed };
// Checks every value and the overlap, then inserts; the message of what went wrong in `error`.
VignetteSave insertVignette(const NewVignette &v, QString *error = nullptr);
[[nodiscard]] bool deleteVignette(qint64 id, QString *error = nullptr);

// A stored vignette as the listing and the export show it; null stays empty as with refuellings.
struct Vignette {
    qint64 id = 0;
    QDate bought;
    QString type;
    QString place;
    QString receipt;
    std::optional<double> amount;
    QString payment;
    QDate from;
    QDate to;
};

// The car's vignettes bought within `period` (when given) one at a time, by purchase date, then
// entry; stops when `visit` returns false. False then, or when the read failed (reason in `error`).
bool forEachVignette(const QString &plate, const std::optional<DateRange> &period,
                     const std::function<bool(const Vignette &)> &visit, QString *error = nullptr);
std::optional<qsizetype> vignetteCount(const QString &plate, const std::optional<DateRange> &period,
                                       QString *error = nullptr);
std::optional<QList<Vignette>> readVignettes(const QString &plate, const std::optional<DateRange> &period = std::nullopt,
                                             QString *error = nullptr);
// The window's list: every vignette of the car, by purchase date, then start day, then entry.
std::optional<QList<Vignette>> vignetteList(const QString &plate, QString *error = nullptr);

} // namespace zirp::expenses
