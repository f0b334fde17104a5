#pragma once
#include <QString>
#include <QList>
#include <QVariant>

namespace zirp {

// The ranges of the central tables' values, in one place: the register windows' rules, the
// import, the package writer and the upgrade all ask here, so nothing can be stored that could
// not be read back, and nothing read that could not have been stored. (The widths of the text
// columns come from the schema itself: columnWidth.)
namespace limits {
constexpr int kMinCapacity = 1;
constexpr int kMaxCapacity = 99999;       // cm³
constexpr double kNormLimit = 100.0;      // litres per 100 km, both ends excluded
constexpr int kMaxDistance = 99999;       // km of a destination
constexpr int kMaxReading = 999999;       // an odometer's six digits
constexpr int kMaxPrice = 9999;           // Ft per litre of an official price
constexpr double kMaxTripKm = 2.0 * kMaxDistance;   // there and back
constexpr double kMaxLitres = 999999.0;
constexpr double kMaxAmount = 9999999999.0;        // forint of one trip or one bill
} // namespace limits

// Why `value` cannot stand in `table`.`column`, as the end of a Hungarian sentence
// ("a(z) „km” oszlop értéke (-5) 0 és 199 998 közé kell essen"); empty when it can (or when
// the column has no rule beyond its form). A null or empty value is refused only where the
// column must hold one.
QString valueProblem(const QString &table, const QString &column, const QVariant &value);

// The same rules (the width from the schema included) as an SQL condition on `expr` that holds
// when its value breaks them; empty when the column has none. `expr` is SQL of the program's
// own making, never a user's text. What reads many rows at once (the upgrade) finds a refused one
// with it and then names it with valueProblem.
QString valueBreaksSql(const QString &table, const QString &column, const QString &expr);
// The width part of valueBreaksSql alone: a text longer than its column. The other rules of a
// stored row are what the table's partial index of rows out of range holds (outOfRangeRows finds
// them), so a bulk copy checks the widths as it reads and the rest once it has written.
QString textTooLongSql(const QString &table, const QString &column, const QString &expr);

// The rule set's verdict on a row about to be stored, with the values it binds: a Hungarian
// sentence naming the first value the rules refuse, empty when the whole row may be stored.
// Every register's save asks this last, so a window's own checks can never let through what the
// import or the package writer would refuse.
using ColumnValues = QList<QPair<QString, QVariant>>;
QString rowProblem(const QString &table, const ColumnValues &values);
// Stores the row when rowProblem finds nothing; false with its sentence or the database's reason.
// The table and column names are the program's own, never a user's text. `id` gets the new row's id.
[[nodiscard]] bool insertCheckedRow(const QString &table, const ColumnValues &values, QString *error = nullptr, qint64 *id = nullptr);

// A stored row whose value the rules refuse (another tool changed the file).
struct OutOfRangeRow {
    QString table;
    qint64 id = 0;
    QString plate;
    QString day;     // the row's date as stored, empty when it has none
    QString column;
    QString problem; // valueProblem's words
    // "A(z) ABC-123 gépjármű 2024-02-30 napi utazása (azonosító: 17): a(z) „km” oszlop …"
    QString text() const;
};

// The first `limit` rows of `table` (of car `plate`; of every car when it is empty) holding a
// value the rules refuse, in date and id order. Empty when there is none, or on a failing
// statement (then `error` holds the reason).
QList<OutOfRangeRow> outOfRangeRows(const QString &table, const QString &plate = QString(), int limit = 1,
                                    QString *error = nullptr);
// One partial index per table with rules, holding only the rows that break them, so looking for
// such rows costs nothing however large the tables grow (part of the schema).
QStringList outOfRangeIndexStatements();
// The same over every table with rules.
QList<OutOfRangeRow> outOfRangeRowsEverywhere(int limitPerTable, QString *error = nullptr);
// The start-up check's offer, and the list it (and the maintenance tab) shows.
QString outOfRangeQuestion(qsizetype count);
QString outOfRangeListing(const QList<OutOfRangeRow> &rows);
// At most this many rows of each table are listed.
constexpr int kOutOfRangeListLimit = 20;
// What a report says when it meets such a row: it stops and prints nothing wrong.
QString outOfRangeReportMessage(const OutOfRangeRow &row);
// What every report asks before it reads car `plate`'s rows of `table`: false when one of them is
// out of range (`error` then holds outOfRangeReportMessage of the first) or when they cannot be
// checked (the database's reason). A report that gets false stops and prints nothing.
bool rowsFitForReport(const QString &table, const QString &plate, QString *error);

} // namespace zirp
