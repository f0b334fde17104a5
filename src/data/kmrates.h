#pragma once
#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace zirp {

// One period of the per-km flat rate ("km-enkénti átalánydíj"): valid from `from` until the day
// before the next period's first day.
struct KmRate {
    QDate from;
    int forint = 0;
};

// The rate table a run prices with; every trip takes its own day's rate. A day before the first
// period takes the first period's rate (the first row stands for "from the earliest day").
class KmRates {
public:
    KmRates() = default;
    // One rate for every day: what a caller with a single figure (a test, a flat setting) means.
    KmRates(int flat) : m_flat(flat) {}  // NOLINT(google-explicit-constructor)
    // Periods in any order; two with the same first day keep the later one.
    explicit KmRates(QList<KmRate> periods, int fallback = 0);

    int on(const QDate &day) const;
    const QList<KmRate> &periods() const { return m_periods; }

private:
    QList<KmRate> m_periods;  // by first day
    int m_flat = 0;           // when there are no periods
};

// The day the first period starts when a single setting becomes the table.
inline QDate earliestRateDay() { return QDate(1900, 1, 1); }

// The stored periods; nothing, with the database's reason, when they cannot be read.
std::optional<KmRates> loadKmRates(int fallback, QString *error = nullptr);
// What every booking prices with: the stored table, which an empty one first gets from the
// settings' single rate (from the earliest day). When the table cannot be read or written (a
// read-only file of an older version) the settings' rate stands for every day.
KmRates currentKmRates();

// The rate's range: the settings field's four digits.
constexpr int kMaxKmRate = 9999;
// Why a period cannot be stored (a Hungarian sentence); empty when it can.
QString kmRateProblem(const QDate &from, int forint);
// Stores a period (replacing one that starts on the same day). Trips already booked keep their cost.
[[nodiscard]] bool setKmRate(const QDate &from, int forint, QString *error = nullptr);
// Deletes the period that starts on `from`; the last period cannot go (every day needs a rate).
[[nodiscard]] bool deleteKmRate(const QDate &from, QString *error = nullptr);

} // namespace zirp
