#include "data/database.h"

#include "base/collation.h"
#include "base/savedfile.h"
#include "data/dbcheck.h"
#include "data/schema.h"

#include <QHash>
#include <QSqlDriver>
#include <sqlite3.h>

#include <QFileInfo>
#include <QUrl>
#include <QSqlError>
#include <optional>

namespace zirp {

namespace {
// Halves the byte lengths to get a QChar count. fromRawData does not copy, so these strings are
// valid only during this call. The sign of compareHungarian's result is the collation's answer.
int hungarianCollation(void *, int lengthA, const void *a, int lengthB, const void *b)
{
    // SQLite hands the texts over as UTF-16 in the machine's byte order, lengths in bytes.
    const QString x = QString::fromRawData(static_cast<const QChar *>(a), lengthA / 2);
    const QString y = QString::fromRawData(static_cast<const QChar *>(b), lengthB / 2);
    return compareHungarian(x, y);
}

// Names, towns and streets sort in Hungarian order with ORDER BY ... COLLATE HU.
bool registerCollation(QSqlDatabase &conn, QString *error)
{
    // The handle is null when the connection is not SQLite's; that case fails with the same
    // message as a refused registration.
    sqlite3 *raw = sqliteHandle(conn);
    if (raw && sqlite3_create_collation(raw, kHungarianCollation, SQLITE_UTF16, nullptr, hungarianCollation)
            == SQLITE_OK)
        return true;
    if (error)
        *error = QStringLiteral("A magyar betűrend nem állítható be az adatbázis-kapcsolaton.");
    return false;
}

bool applyPragmas(QSqlDatabase &conn, QString *error)
{
    if (!registerCollation(conn, error))
        return false;
    QSqlQuery q(conn);
    for (const char *p : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=NORMAL", "PRAGMA foreign_keys=OFF"}) {
        if (!q.exec(QString::fromLatin1(p))) {
            if (error) *error = q.lastError().text();
            return false;
        }
    }
    return true;
}

} // namespace

QString databaseReason(const QSqlError &e)
{
    QString t = e.databaseText().isEmpty() ? e.text() : e.databaseText();
    return t.trimmed();
}

namespace {
// The connection `connectionName` opened on `path`, nothing set on it yet; closed on failure.
QSqlDatabase openPlain(const QString &path, const QString &connectionName, QString *error)
{
    // An existing connection of that name is reused without being opened, then closed, so the new
    // path takes effect. `error` is set only when the open fails, and the connection is returned
    // either way, so callers test isOpen.
    QSqlDatabase conn = QSqlDatabase::contains(connectionName)
        ? QSqlDatabase::database(connectionName, false)
        : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    if (conn.isOpen())
        conn.close();
    conn.setDatabaseName(path);
    if (!conn.open() && error)
        *error = databaseReason(conn.lastError());
    return conn;
}
} // namespace

// SQLite says "disk I/O error" when it cannot make its work files on a disk with no room left:
// the user is told the disk is full.
static void nameAFullDisk(const QString &path, QString *error)
{
    // Rewrites the message only once, and only when isDiskFull reports the path's disk as full.
    // For example, "disk I/O error" becomes "database or disk is full (disk I/O error)".
    if (error && !isDiskFullText(*error) && isDiskFull(path))
        *error = QStringLiteral("database or disk is full (%1)").arg(*error);
}

QSqlDatabase openNamedDatabase(const QString &path, const QString &connectionName, QString *error)
{
    QSqlDatabase conn = openPlain(path, connectionName, error);
    if (conn.isOpen() && !applyPragmas(conn, error))
        conn.close();
    if (!conn.isOpen())
        nameAFullDisk(path, error);
    return conn;
}

QSqlDatabase db()
{
    // The false argument keeps Qt from opening the connection if it is closed.
    return QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false);
}

bool openDatabase(const QString &path, QString *error)
{
    QSqlDatabase conn = openNamedDatabase(path, QLatin1String(QSqlDatabase::defaultConnection), error);
    if (!conn.isOpen())
        return false;
    // A file of an older version gets the tables added since, before anything reads them.
    if (!addLaterTables(conn, error)) {
        conn.close();
        nameAFullDisk(path, error);
        return false;
    }
    return true;
}

bool openDatabaseAfterLook(const QString &path, const std::function<bool(sqlite3 *)> &look, bool *looked,
                           QString *error)
{
    *looked = false;
    QSqlDatabase conn = openPlain(path, QLatin1String(QSqlDatabase::defaultConnection), error);
    if (!conn.isOpen())
        return false;
    if (!look(sqliteHandle(conn))) {
        conn.close();
        return false;
    }
    *looked = true;
    if (!applyPragmas(conn, error) || !addLaterTables(conn, error)) {
        conn.close();
        nameAFullDisk(path, error);
        return false;
    }
    return true;
}

bool openDatabaseReadOnly(const QString &path, QString *error)
{
    const QString name = QLatin1String(QSqlDatabase::defaultConnection);
    QSqlDatabase conn = QSqlDatabase::contains(name) ? QSqlDatabase::database(name, false)
                                                     : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    if (conn.isOpen())
        conn.close();
    // Immutable: SQLite neither locks the file nor makes a -wal or -shm beside it, which a user
    // who cannot write the file could not remove or write later either.
    conn.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI"));
    // The absolute path is turned into an encoded file URI with immutable=1; QSQLITE_OPEN_URI is
    // what lets SQLite read the name as a URI.
    conn.setDatabaseName(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded)
                         + QStringLiteral("?immutable=1"));
    const bool opened = conn.open();
    // The options are cleared after opening, so a later openPlain on this same connection name,
    // which sets none, opens read-write again.
    conn.setConnectOptions(QString());
    if (!opened) {
        if (error) *error = databaseReason(conn.lastError());
        return false;
    }
    if (!registerCollation(conn, error)) {
        conn.close();
        return false;
    }
    return true;
}

void closeDatabase()
{
    // The damage check must stop first: it removes its authorizer from db()'s handle, which needs
    // the connection still open.
    stopDamageCheck();
    if (QSqlDatabase::contains(QLatin1String(QSqlDatabase::defaultConnection))) {
        {
            QSqlDatabase conn = db();
            if (conn.isOpen())
                conn.close();
        }
        QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
    }
}

QSqlQuery run(QSqlDatabase conn, const QString &sql, const QVariantList &binds, QString *error)
{
    QSqlQuery q(conn);
    // A forward-only query only goes forward, which is enough for callers that only step through
    // rows with next().
    q.setForwardOnly(true);
    // A failed prepare returns the inactive query without binding anything.
    if (!q.prepare(sql)) {
        if (error) *error = databaseReason(q.lastError());
        return q;
    }
    // Values bind by position to the `?` placeholders in order, so the list must match them one
    // for one.
    for (const QVariant &v : binds)
        q.addBindValue(v);
    if (!q.exec() && error)
        *error = databaseReason(q.lastError());
    return q;
}

QSqlQuery run(const QString &sql, const QVariantList &binds, QString *error)
{
    return run(db(), sql, binds, error);
}

bool exec(const QString &sql, const QVariantList &binds, QString *error)
{
    return run(sql, binds, error).isActive();
}

bool deleteRowsWhere(const QString &table, const QString &column, const QVariant &value, QString *error)
{
    // For example, with 50,000 matching rows, the rounds delete 20,000, 20,000 and 10,000. A
    // fourth round affects no row and ends the loop with success.
    const QString sql = QStringLiteral("DELETE FROM %1 WHERE rowid IN (SELECT rowid FROM %1 WHERE %2 = ? LIMIT 20000)")
                            .arg(table, column);
    for (;;) {
        QSqlQuery q = run(sql, {value}, error);
        if (!q.isActive())
            return false;
        // A count of -1 (unknown) also ends the loop, just like 0.
        if (q.numRowsAffected() <= 0)
            return true;
    }
}

QVariant scalar(const QString &sql, const QVariantList &binds, const QVariant &fallback)
{
    QSqlQuery q = run(sql, binds);
    // A failed statement, no row and a NULL first value all return `fallback`; a SUM over no rows
    // is the NULL case.
    if (q.isActive() && q.next() && !q.value(0).isNull())
        return q.value(0);
    return fallback;
}

// Errors are not reported: a failed statement gives an empty list.
QStringList stringColumn(const QString &sql, const QVariantList &binds)
{
    QStringList out;
    QSqlQuery q = run(sql, binds);
    while (q.next())
        out << q.value(0).toString();
    return out;
}

qint64 scalarInt(const QString &sql, const QVariantList &binds)
{
    return scalar(sql, binds, 0).toLongLong();
}

double scalarDouble(const QString &sql, const QVariantList &binds)
{
    return scalar(sql, binds, 0.0).toDouble();
}

namespace {
// Open transaction levels per connection: the outermost is BEGIN/COMMIT, inner ones are savepoints,
// so a cascade delete or a trip write can run inside an import or an upgrade and stay all-or-nothing.
QHash<QString, int> &transactionDepths()
{
    // The map is keyed by connection name and shared by every Transaction object, and it counts
    // the levels open on each connection.
    static QHash<QString, int> depths;
    return depths;
}

bool runPlain(QSqlDatabase conn, const QString &sql, QString *error)
{
    QSqlQuery q(conn);
    if (q.exec(sql))
        return true;
    if (error) *error = databaseReason(q.lastError());
    return false;
}
} // namespace

int transactionDepth(QSqlDatabase conn)
{
    return transactionDepths().value(conn.connectionName(), 0);
}

static QString savepointName(int level)
{
    // For example, level 2 gives "zirp_sp2". Each depth has its own name, so an inner rollback
    // returns only to its own savepoint.
    return QStringLiteral("zirp_sp%1").arg(level);
}

// m_level takes the depth before it is raised. The depth is raised only after BEGIN or SAVEPOINT
// succeeds, so a failed start leaves m_open false and the count unchanged, and the destructor then
// does nothing.
Transaction::Transaction(QSqlDatabase conn, QString *error) : m_conn(conn)
{
    int &depth = transactionDepths()[conn.connectionName()];
    m_level = depth;
    if (m_level == 0) {
        if (!conn.transaction()) {
            if (error) *error = databaseReason(conn.lastError());
            return;
        }
    } else if (!runPlain(conn, QStringLiteral("SAVEPOINT ") + savepointName(m_level), error)) {
        return;
    }
    ++depth;
    m_open = true;
}

Transaction::~Transaction()
{
    // Does nothing if the level was already committed or rolled back.
    rollback();
}

bool Transaction::commit(QString *error)
{
    if (!m_open)
        return false;
    // The level is closed and the count lowered before any statement runs, so even a failed commit
    // leaves the count matching the levels still open.
    m_open = false;
    --transactionDepths()[m_conn.connectionName()];
    if (m_level == 0) {
        // A write that failed on a full disk (or an I/O error) makes SQLite end the transaction
        // itself; a COMMIT then only says "no transaction is active". Say the cause instead.
        if (sqlite3 *handle = sqliteHandle(m_conn); handle && sqlite3_get_autocommit(handle)) {
            const int cause = sqlite3_errcode(handle);
            if (error)
                *error = cause == SQLITE_FULL ? QStringLiteral("database or disk is full")
                       : QStringLiteral("Az adatbázis egy korábbi írási hiba (%1) miatt visszavonta a félkész "
                                        "módosításokat.").arg(QString::fromUtf8(sqlite3_errstr(cause)));
            return false;
        }
        if (m_conn.commit())
            return true;
        if (error) *error = databaseReason(m_conn.lastError());
        // A failed COMMIT is rolled back, so the connection does not stay in a half-open
        // transaction.
        m_conn.rollback();
        return false;
    }
    const QString savepoint = savepointName(m_level);
    // RELEASE folds the savepoint's work into the outer level. If it fails, the savepoint is
    // rolled back and then released, so the outer level can go on.
    if (runPlain(m_conn, QStringLiteral("RELEASE ") + savepoint, error))
        return true;
    runPlain(m_conn, QStringLiteral("ROLLBACK TO ") + savepoint, nullptr);
    runPlain(m_conn, QStringLiteral("RELEASE ") + savepoint, nullptr);
    return false;
}

void Transaction::rollback()
{
    if (!m_open)
        return;
    m_open = false;
    --transactionDepths()[m_conn.connectionName()];
    if (m_level == 0) {
        m_conn.rollback();
    } else {
        const QString savepoint = savepointName(m_level);
        runPlain(m_conn, QStringLiteral("ROLLBACK TO ") + savepoint, nullptr);
        runPlain(m_conn, QStringLiteral("RELEASE ") + savepoint, nullptr);
    }
}

// `work` writes to its own reason text, which is copied into `error` only when `work` fails. On
// success `error` gets commit's reason, if any.
bool inTransaction(QSqlDatabase conn, const std::function<bool(QString *)> &work, QString *error)
{
    Transaction level(conn, error);
    if (!level.isOpen())
        return false;
    QString reason;
    if (!work(&reason)) {
        level.rollback();
        if (error) *error = reason;
        return false;
    }
    return level.commit(error);
}

bool inTransaction(const std::function<bool(QString *)> &work, QString *error)
{
    return inTransaction(db(), work, error);
}

sqlite3 *sqliteHandle(const QSqlDatabase &conn)
{
    // Only a handle whose type name is "sqlite3*" is accepted; any other driver, or none, gives
    // null.
    const QVariant v = conn.driver() ? conn.driver()->handle() : QVariant();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(v.constData());
}

DateRange monthRange(int year, int month)
{
    QDate first(year, month, 1);
    // For example, month 2 of 2024 runs from 2024-02-01 to 2024-03-01 minus one day, which is
    // 2024-02-29.
    return {first, first.addMonths(1).addDays(-1)};
}

DateRange yearRange(int year)
{
    return {QDate(year, 1, 1), QDate(year, 12, 31)};
}

int townDistance(int fromTown, int toTown)
{
    // The lookup tries both directions. With only (5 to 3, 40 km) stored, townDistance(3, 5) finds
    // it through the second branch and gives 40. A missing pair gives scalarInt's fallback of 0.
    return int(scalarInt(QStringLiteral(
        "SELECT km FROM tavolsag WHERE honnan = ? AND hova = ? "
        "UNION ALL SELECT km FROM tavolsag WHERE honnan = ? AND hova = ? LIMIT 1"),
        {fromTown, toTown, toTown, fromTown}));
}

double daysFromNow(const QDate &d, const QDateTime &now)
{
    // Measures to midnight at the start of `d` and divides by the milliseconds in a day. For
    // example, noon on the day before `d` gives 0.5.
    return now.msecsTo(QDateTime(d, QTime(0, 0))) / 86400000.0;
}

} // namespace zirp
