#pragma once
#include "base/failuremessage.h"
#include "base/storeddate.h"

#include <QDate>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QStringList>
#include <QVariantList>
#include <functional>

struct sqlite3;

namespace zirp {

// The program's one connection (Qt's default connection), opened on rdb.zsd.
QSqlDatabase db();
[[nodiscard]] bool openDatabase(const QString &path, QString *error = nullptr);
void closeDatabase();

// Opens a separate named connection with the program's pragmas (builder, tests, upgrade source).
QSqlDatabase openNamedDatabase(const QString &path, const QString &connectionName, QString *error = nullptr);

// Runs one statement with bound values on the program's connection (or on `conn`).
// The query comes back active on success; on failure `error` holds the database's reason.
QSqlQuery run(const QString &sql, const QVariantList &binds = {}, QString *error = nullptr);
QSqlQuery run(QSqlDatabase conn, const QString &sql, const QVariantList &binds, QString *error = nullptr);
[[nodiscard]] bool exec(const QString &sql, const QVariantList &binds = {}, QString *error = nullptr);
// Deletes the rows of `table` whose `column` equals `value`, a bounded number at a time: SQLite
// keeps the row ids of a deleting statement with a trigger in memory, and the count triggers sit
// on every large table, so one statement over a million trips would hold them all. Run it inside
// a transaction when the rows must go all or none. `table` and `column` are the program's own names.
[[nodiscard]] bool deleteRowsWhere(const QString &table, const QString &column, const QVariant &value, QString *error = nullptr);


// The database's own words for a failed statement, as `error` of the functions here holds them.
QString databaseReason(const QSqlError &e);

// First column of the first row; a missing row or a null (a sum over no rows) reads as `fallback`.
QVariant scalar(const QString &sql, const QVariantList &binds = {}, const QVariant &fallback = 0);
// The first column of every row, as texts.
QStringList stringColumn(const QString &sql, const QVariantList &binds = {});
qint64 scalarInt(const QString &sql, const QVariantList &binds = {});
double scalarDouble(const QString &sql, const QVariantList &binds = {});

// Runs `work` inside one transaction: commits when it returns true, rolls back otherwise.
// Inside an open transaction of the same connection it runs in a savepoint instead, so an
// inner failure takes back only the inner work and the outer work decides on the rest.
[[nodiscard]] bool inTransaction(QSqlDatabase conn, const std::function<bool(QString *)> &work, QString *error = nullptr);
[[nodiscard]] bool inTransaction(const std::function<bool(QString *)> &work, QString *error = nullptr);
// How many transaction levels (inTransaction or Transaction) are open on the connection (0: none).
int transactionDepth(QSqlDatabase conn);

// One transaction level as an object, for work that cannot sit in one function (a writer that
// commits in batches): BEGIN when none is open on the connection, a SAVEPOINT inside an open
// one. What is neither committed nor rolled back is rolled back when the object goes.
// Levels close in the reverse order of their opening.
class Transaction {
public:
    explicit Transaction(QSqlDatabase conn, QString *error = nullptr);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    bool isOpen() const { return m_open; }
    // True when this level is the connection's own transaction, not a savepoint.
    bool isOutermost() const { return m_level == 0; }
    // Keeps the work (COMMIT or RELEASE); on a failed COMMIT the work is rolled back.
    [[nodiscard]] bool commit(QString *error = nullptr);
    void rollback();

private:
    QSqlDatabase m_conn;
    int m_level = 0;
    bool m_open = false;
};

// SQLite's own handle of a connection, for the few hot paths that bind and step themselves;
// null when the connection is not SQLite's.
sqlite3 *sqliteHandle(const QSqlDatabase &conn);

// First and last day of a calendar month or year, for the per-car selections.
struct DateRange {
    QDate first;
    QDate last;
    QVariantList binds() const { return {sqlDate(first), sqlDate(last)}; }
};
DateRange monthRange(int year, int month);
DateRange yearRange(int year);

// Road distance between two towns, looked up in both directions; 0 when unknown.
int townDistance(int fromTown, int toTown);

// A stored date minus the current date and time, in days with fractions.
double daysFromNow(const QDate &d, const QDateTime &now = QDateTime::currentDateTime());

} // namespace zirp
