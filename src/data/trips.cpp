/*
 * Reads, writes and deletes rows of the utazas trip table. Reads and inserts go through SQLite's C
 * interface on the connection's own handle, and bindText and textAt follow Qt's driver so that
 * both paths agree on null versus empty text. TripWriter keeps one prepared insert and runs each
 * step inside its BatchWriter's batches. writeTripRows checks every row with tripRowProblem before
 * writing them as one batch, and deleteTripsById removes rows in one transaction.
 */
#include "data/trips.h"

#include "data/valuerules.h"
#include <QSqlDriver>
#include <QSqlError>
#include <sqlite3.h>

namespace zirp {

// loadTrips reads this result by position (0 is the id, 14 the comment, 7 the town's name), so a
// column moved here must move there too.
QString loadTripsSql()
{
    return QStringLiteral(
        "SELECT u.id, u.rendszam, u.datum, u.korut, u.korutid, u.odavissza, u.partnernev, v.megnevezes, "
        "u.partnercim, u.km, u.liter, u.forint, u.partnervaros, u.partnerid, u.comment "
        "FROM utazas u LEFT JOIN varos v ON v.id = u.partnervaros "
        "WHERE u.rendszam = ? AND u.datum >= ? AND u.datum <= ? ORDER BY u.datum, u.id");
}

namespace {
const char *const kTripInsertSql =
    "INSERT INTO utazas (rendszam, datum, km, liter, forint, odavissza, partnernev, partnervaros, partnercim, "
    "partnerid, korut, korutid, comment) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)";

// A null text is stored as NULL, as Qt binds it.
int bindText(sqlite3_stmt *stmt, int index, const QString &text)
{
    if (text.isNull())
        return sqlite3_bind_null(stmt, index);
    // The byte length is passed, so an empty but non-null text binds as '' and not NULL;
    // SQLITE_STATIC means the text must stay alive until the statement has been stepped.
    return sqlite3_bind_text16(stmt, index, text.utf16(), int(text.size() * sizeof(char16_t)), SQLITE_STATIC);
}

// A text column as Qt's driver reads it: NULL is a null string, '' an empty one.
QString textAt(sqlite3_stmt *stmt, int column)
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, column));
    if (!text)
        return {};
    const int bytes = sqlite3_column_bytes(stmt, column);
    // A non-null value of zero bytes becomes an empty, non-null QString, which keeps '' apart from
    // NULL.
    return bytes == 0 ? QStringLiteral("") : QString::fromUtf8(text, bytes);
}
} // namespace

QList<TripRow> loadTrips(const QString &plate, const DateRange &range)
{
    // A month may hold ten thousand trips: the rows are stepped on SQLite's own handle and each
    // value read once, without Qt's per-row copy of every column.
    QList<TripRow> trips;
    sqlite3 *handle = sqliteHandle(db());
    sqlite3_stmt *stmt = nullptr;
    // Without a SQLite handle, or when the statement does not prepare, the result is an empty
    // list, the same as for a range with no trips.
    if (!handle || sqlite3_prepare_v2(handle, loadTripsSql().toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK)
        return trips;
    const QByteArray plateText = plate.toUtf8();
    const QString first = sqlDate(range.first);
    const QString last = sqlDate(range.last);
    // bindText does not copy, so plate, first and last must outlive every step until the statement
    // is finalized.
    bindText(stmt, 1, plate);
    bindText(stmt, 2, first);
    bindText(stmt, 3, last);
    // The rows share the car's plate and their towns' names instead of a copy each.
    QHash<int, QString> townNames;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        TripRow t;
        t.id = sqlite3_column_int64(stmt, 0);
        const auto *rowPlate = reinterpret_cast<const char *>(sqlite3_column_text(stmt, 1));
        // When the stored plate has the same UTF-8 bytes as the requested one, the row takes the
        // caller's string and shares its data instead of decoding a new one.
        if (rowPlate && QByteArrayView(rowPlate, sqlite3_column_bytes(stmt, 1)) == plateText)
            t.plate = plate;
        else
            t.plate = textAt(stmt, 1);
        if (const auto *day = reinterpret_cast<const char *>(sqlite3_column_text(stmt, 2)))
            t.day = dateFromSqlText(QUtf8StringView(day, sqlite3_column_bytes(stmt, 2)));
        t.leg = textAt(stmt, 3);
        if (sqlite3_column_type(stmt, 4) != SQLITE_NULL)
            t.roundTripId = sqlite3_column_int64(stmt, 4);
        t.thereAndBack = sqlite3_column_int(stmt, 5) != 0;
        t.partnerName = textAt(stmt, 6);
        t.partnerAddress = textAt(stmt, 8);
        t.km = sqlite3_column_int(stmt, 9);
        t.liters = sqlite3_column_double(stmt, 10);
        t.cost = sqlite3_column_int64(stmt, 11);
        // sqlite3_column_int gives 0 for a NULL town. Only a town stored as an integer is used as
        // a cache key, so all rows of one town share one name string.
        t.partnerTown = sqlite3_column_int(stmt, 12);
        if (sqlite3_column_type(stmt, 12) == SQLITE_INTEGER) {
            auto town = townNames.constFind(t.partnerTown);
            if (town == townNames.constEnd())
                town = townNames.insert(t.partnerTown, textAt(stmt, 7));
            t.townName = *town;
        } else {
            // A town stored as NULL or as another type reads the joined name directly, which is a
            // null string when the join found nothing.
            t.townName = textAt(stmt, 7);
        }
        t.partnerId = sqlite3_column_int(stmt, 13);
        t.comment = textAt(stmt, 14);
        trips << std::move(t);
    }
    sqlite3_finalize(stmt);
    return trips;
}


TripWriter::TripWriter(BatchPolicy policy, QSqlDatabase conn)
    : m_writer(conn, QLatin1String(kTripInsertSql), policy)
{
    // A failure here is kept in m_stmtError and later reported by isReady and step; the object is
    // still built.
    sqlite3 *handle = sqliteHandle(conn);
    if (!handle)
        m_stmtError = QStringLiteral("A kapcsolat nem SQLite-adatbázishoz tartozik.");
    else if (sqlite3_prepare_v2(handle, kTripInsertSql, -1, &m_stmt, nullptr) != SQLITE_OK)
        m_stmtError = QString::fromUtf8(sqlite3_errmsg(handle));
}

TripWriter::~TripWriter()
{
    // The open batch is kept, as the batch writer keeps it; the statement must be done first.
    sqlite3_finalize(m_stmt);
}

bool TripWriter::isReady(QString *error) const
{
    if (!m_stmtError.isEmpty()) {
        if (error) *error = m_stmtError;
        return false;
    }
    return m_writer.isReady(error);
}

bool TripWriter::step(const TripRow &r, QString *error)
{
    if (!m_stmt) {
        if (error) *error = m_stmtError;
        return false;
    }
    // Each day's text is made once and kept in m_dayTexts. An invalid day gets a cache entry too,
    // but it is bound as NULL below.
    const qint64 julian = r.day.toJulianDay();
    auto day = m_dayTexts.constFind(julian);
    if (day == m_dayTexts.constEnd())
        day = m_dayTexts.insert(julian, sqlDate(r.day));
    sqlite3_stmt *s = m_stmt;
    bindText(s, 1, r.plate);
    if (r.day.isValid())
        bindText(s, 2, *day);
    else
        sqlite3_bind_null(s, 2);
    sqlite3_bind_int64(s, 3, r.km);
    sqlite3_bind_double(s, 4, r.liters);
    sqlite3_bind_int64(s, 5, r.cost);
    sqlite3_bind_int(s, 6, r.thereAndBack ? 1 : 0);
    bindText(s, 7, r.partnerName);
    sqlite3_bind_int64(s, 8, r.partnerTown);
    bindText(s, 9, r.partnerAddress);
    sqlite3_bind_int64(s, 10, r.partnerId);
    // An empty leg (a single trip) is stored as NULL, and so is a missing round-trip id.
    if (r.leg.isEmpty())
        sqlite3_bind_null(s, 11);
    else
        bindText(s, 11, r.leg);
    if (r.roundTripId)
        sqlite3_bind_int64(s, 12, *r.roundTripId);
    else
        sqlite3_bind_null(s, 12);
    bindText(s, 13, r.comment);
    const int rc = sqlite3_step(s);
    bool ok = rc == SQLITE_DONE;
    // The new row's id is taken only after a successful step; a failed step leaves the id of the
    // previous row.
    if (ok)
        m_lastId = sqlite3_last_insert_rowid(sqlite3_db_handle(s));
    if (!ok && error)
        *error = QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(s)));
    // Reset so that the statement holds nothing open when a batch ends.
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    return ok;
}

bool TripWriter::write(const TripRow &r, QString *error)
{
    if (!isReady(error))
        return false;
    // isReady is asked before every row, so a writer whose statement failed refuses each row. The
    // step runs through writeWith, inside the batch writer's current batch.
    return m_writer.writeWith([&](QString *reason) { return step(r, reason); }, error);
}

int deleteTripsById(const QList<qint64> &ids, QString *error)
{
    int deleted = 0;
    // One prepared delete is bound once per id. An id with no row adds zero to the count, and the
    // first failing delete ends the transaction as a failure.
    const bool ok = inTransaction([&](QString *reason) {
        QSqlQuery q(db());
        if (!q.prepare(QStringLiteral("DELETE FROM utazas WHERE id = ?"))) {
            if (reason) *reason = q.lastError().text();
            return false;
        }
        for (const qint64 id : ids) {
            q.bindValue(0, id);
            if (!q.exec()) {
                if (reason) *reason = q.lastError().text();
                return false;
            }
            deleted += q.numRowsAffected();
        }
        return true;
    }, error);
    // An empty id list deletes nothing and returns 0 when the transaction succeeds.
    return ok ? deleted : -1;
}

QString tripRowProblem(const TripRow &r)
{
    // The day goes through sqlDateOrNull, so an invalid day checks as missing and the required
    // utazas.datum rule refuses it. Town, partner id and the there-and-back flag are not checked
    // here.
    return rowProblem(QStringLiteral("utazas"),
                      {{QStringLiteral("rendszam"), r.plate},
                       {QStringLiteral("datum"), sqlDateOrNull(r.day)},
                       {QStringLiteral("km"), r.km},
                       {QStringLiteral("liter"), r.liters},
                       {QStringLiteral("forint"), r.cost},
                       {QStringLiteral("partnernev"), r.partnerName},
                       {QStringLiteral("partnercim"), r.partnerAddress},
                       {QStringLiteral("korut"), r.leg},
                       {QStringLiteral("comment"), r.comment}});
}

bool writeTripRows(const QList<TripRow> &rows, QString *error)
{
    // A booking is stored whole or not at all: every row passes the rule set before the first is written.
    for (const TripRow &r : rows) {
        if (const QString problem = tripRowProblem(r); !problem.isEmpty()) {
            if (error)
                *error = problem;
            return false;
        }
    }
    // Every row goes into one batch under BatchPolicy::whole(), so discard after the first refused
    // row drops the rows already written, and commit stores them together.
    TripWriter writer(BatchPolicy::whole());
    for (const TripRow &r : rows) {
        if (!writer.write(r, error)) {
            writer.discard();
            return false;
        }
    }
    return writer.commit(error);
}

} // namespace zirp
