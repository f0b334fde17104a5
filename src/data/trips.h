#pragma once
#include "data/batchwriter.h"
#include "data/database.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QtGlobal>
#include <optional>

struct sqlite3_stmt;

namespace zirp {

// One row of `utazas`: what manual booking and generation write and the month grid shows.
struct TripRow {
    QString plate;
    QDate day;
    qint64 km = 0;
    double liters = 0;
    qint64 cost = 0;
    bool thereAndBack = false;
    QString partnerName;
    int partnerTown = 0;
    QString partnerAddress;
    int partnerId = 0;
    QString leg;                        // "" single trip, "E" first, "K" middle, "V" last leg
    std::optional<qint64> roundTripId;  // none for single trips
    QString comment;                    // null for generated trips, text (maybe empty) for booked ones
    qint64 id = 0;                      // set when read back
    QString townName;                   // read with the row, never stored with it
};

// A car's trips in a date range with their towns' names, by date and then by id. A trip whose
// town is missing from the town table is read too: it counts in every total.
QList<TripRow> loadTrips(const QString &plate, const DateRange &range);
// The query loadTrips runs; its values are the plate and the range's first and last day.
QString loadTripsSql();

// The one way trips get into `utazas`: a prepared insert whose rows are kept in batches (see
// BatchWriter). Inside an open transaction it works in savepoints, never a BEGIN of its own.
class TripWriter {
public:
    explicit TripWriter(BatchPolicy policy = {}, QSqlDatabase conn = db());

    bool isReady(QString *error = nullptr) const;
    // Writes one row; a refused row leaves the rows before it in the open batch.
    [[nodiscard]] bool write(const TripRow &row, QString *error = nullptr);
    [[nodiscard]] bool commit(QString *error = nullptr) { return m_writer.commit(error); }
    // The id of the row written last.
    qint64 lastInsertId() const { return m_lastId; }
    void discard() { m_writer.discard(); }
    const BatchWriter &batches() const { return m_writer; }

    ~TripWriter();
    TripWriter(const TripWriter &) = delete;
    TripWriter &operator=(const TripWriter &) = delete;

private:
    [[nodiscard]] bool step(const TripRow &row, QString *error);

    BatchWriter m_writer;
    // The insert runs once per generated trip: it is bound and stepped on SQLite's own handle
    // of the connection (Qt's binding cost more than SQLite's insert), inside the same batches.
    ::sqlite3_stmt *m_stmt = nullptr;
    QString m_stmtError;
    QHash<qint64, QString> m_dayTexts;  // a run books many trips on few days
    qint64 m_lastId = 0;
};

// Takes back trips by their ids (a generation run's), all or nothing; other rows stay.
// Returns the number of rows deleted, -1 on failure.
int deleteTripsById(const QList<qint64> &ids, QString *error = nullptr);

// The rule set's verdict on a trip row about to be stored (empty when it may be).
QString tripRowProblem(const TripRow &r);
// Writes all rows as one: either every row is stored or none; a row the rule set refuses stops
// it before anything is written.
[[nodiscard]] bool writeTripRows(const QList<TripRow> &rows, QString *error = nullptr);

} // namespace zirp

// Nothing in a row points into the row itself: a growing list may move rows as bytes.
Q_DECLARE_TYPEINFO(zirp::TripRow, Q_RELOCATABLE_TYPE);
