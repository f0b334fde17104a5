#pragma once
#include "booking/triprules.h"

#include <QAbstractListModel>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace zirp {

// The stops of a round trip being put together, in order, rest days included, each with the
// text its list shows. The list view shows this model, so a stop is added or taken back in one
// place. Only the last stop can be taken back: the reachable destinations follow from it.
class RoundTripStops : public QAbstractListModel {
    Q_OBJECT
public:
    explicit RoundTripStops(QObject *parent = nullptr);

    void clear();
    void addStop(const TripStop &stop, const QString &text);
    void addRestDay();
    // Takes back the last stop; false when there is none.
    bool removeLast();

    bool isEmpty() const { return m_stops.isEmpty(); }
    int count() const { return int(m_stops.size()); }
    bool isLastRow(int row) const { return row >= 0 && row == count() - 1; }
    const QList<TripStop> &stops() const { return m_stops; }
    QStringList texts() const { return m_texts; }

    // The last stop that is a destination (rest days skipped); null when there is none.
    const TripStop *lastDestination() const;
    bool hasRestDay() const;
    // Destination ids in order, "X" for a rest day.
    QStringList ids() const;
    // The day of each stop when the trip starts on `firstDay`.
    QList<QDate> days(const QDate &firstDay) const { return stopDays(firstDay, m_stops); }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    QList<TripStop> m_stops;
    QStringList m_texts;  // one per stop
};

} // namespace zirp
