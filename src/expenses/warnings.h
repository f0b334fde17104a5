#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace zirp::expenses {

// Kinds of warnings, as stored: due by reading, by date, or by whichever comes first.
enum WarningKind { ByReading = 1, ByDate = 2, ByEither = 3 };
QStringList warningKindChoices();      // "Km óra", "Dátum", "Mindkettő"
QString warningKindText(int kind);     // the grid's text: "Km óra", "Dátum", "Km+Dátum"

constexpr int kWarningTextLength = 255;

struct NewWarning {
    QString plate;
    QString km;     // typed text
    QString text;
    QDate date;
    int kind = ByReading;
};
QString readingRequiredMessage();
QString warningTextRequiredMessage();
QStringList checkWarning(const NewWarning &w);
[[nodiscard]] bool insertWarning(const NewWarning &w, QString *error = nullptr);
[[nodiscard]] bool deleteWarning(qint64 id, QString *error = nullptr);
// A stored warning as the window lists it.
struct Warning {
    qint64 id = 0;
    std::optional<qint64> km;
    QDate date;
    QString text;
    int kind = ByReading;
    bool active = false;
};
// The window's list: the car's warnings by odometer reading, then in the order entered; nothing,
// with the database's reason, when they cannot be read.
std::optional<QList<Warning>> warningList(const QString &plate, QString *error = nullptr);

// ---- the check ----
// Thresholds: a reading less than this far ahead is due, and so is a date less than this many
// days ahead; both include what is already passed.
constexpr int kDueWithinKm = 1000;
constexpr double kDueWithinDays = 10;

bool isDue(int kind, qint64 warningReading, const QDate &warningDate, qint64 currentReading, const QDateTime &now);

struct DueWarning {
    qint64 id = 0;
    QString plate;
    qint64 currentReading = 0;
    qint64 reading = 0;
    QDate date;
    QString text;
    int kind = 0;
};
// Every active warning of a car that has a reading, with that reading (the greatest of the car's
// refuellings and services), by plate and then in the order entered. Nothing on failure. With
// `today` those that cannot be due on that day are left out (the rest still need isDue).
QList<DueWarning> activeWarnings(const QDate &today = QDate(), QString *error = nullptr);
// Those of them that are due `now`.
QList<DueWarning> dueWarnings(const QDateTime &now, QString *error = nullptr);
// The eleven lines of the question asked for a due warning.
QString warningQuestion(const DueWarning &w, const QDate &today);
[[nodiscard]] bool deactivateWarning(qint64 id, QString *error = nullptr);

// The whole check: for every due warning of every car asks `keepActive` (with the question
// text); a warning not kept is deactivated at once. Returns the reasons of what failed.
QStringList checkWarnings(const QDateTime &now, const std::function<bool(const QString &question)> &keepActive);

} // namespace zirp::expenses
