#pragma once
#include "data/batchwriter.h"
#include "data/database.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QtGlobal>
#include <optional>

namespace zirp {

// One row of `utazas`: what manual booking and generation write and the month grid shows.
struct TripRow {
    QString plate;
    QDate day;
    int km = 0;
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

// The one way trips get into `utazas`: a prepared insert whose rows are kept in batches (see
// BatchWriter). Inside an open transaction it works in savepoints, never a BEGIN of its own.
class TripWriter {
public:
    explicit TripWriter(BatchPolicy policy = {}, QSqlDatabase conn = db());

    bool isReady(QString *error = nullptr) const { return m_writer.isReady(error); }
    // Writes one row; a refused row leaves the rows before it in the open batch.
    bool write(const TripRow &row, QString *error = nullptr);
    bool commit(QString *error = nullptr) { return m_writer.commit(error); }
    void discard() { m_writer.discard(); }
    const BatchWriter &batches() const { return m_writer; }

private:
    BatchWriter m_writer;
};

// Writes all rows as one: either every row is stored or none.
bool writeTripRows(const QList<TripRow> &rows, QString *error = nullptr);

} // namespace zirp
