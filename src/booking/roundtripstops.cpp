/*
 * Keeps a round trip's stops and their display texts in two parallel lists. Each change is
 * reported through the list-model signals, so an attached view stays in step with the lists.
 */
#include "booking/roundtripstops.h"
#include "booking/bookingview.h"

#include <algorithm>

namespace zirp {

RoundTripStops::RoundTripStops(QObject *parent) : QAbstractListModel(parent) {}

void RoundTripStops::clear()
{
    // An empty list is left alone, sparing the view a needless reset.
    if (m_stops.isEmpty())
        return;
    beginResetModel();
    m_stops.clear();
    m_texts.clear();
    endResetModel();
}

void RoundTripStops::addStop(const TripStop &stop, const QString &text)
{
    // A new stop goes after the last row; it is announced before both lists grow together.
    const int row = count();
    beginInsertRows({}, row, row);
    m_stops << stop;
    m_texts << text;
    endInsertRows();
}

void RoundTripStops::addRestDay()
{
    addStop(TripStop::rest(), restDayText());
}

bool RoundTripStops::removeLast()
{
    if (m_stops.isEmpty())
        return false;
    const int row = count() - 1;
    beginRemoveRows({}, row, row);
    m_stops.removeLast();
    m_texts.removeLast();
    endRemoveRows();
    return true;
}

// Points into the stored list, so it stays valid only until the stops next change.
const TripStop *RoundTripStops::lastDestination() const
{
    for (auto it = m_stops.crbegin(); it != m_stops.crend(); ++it) {
        if (!it->restDay)
            return &*it;
    }
    return nullptr;
}

bool RoundTripStops::hasRestDay() const
{
    return std::any_of(m_stops.cbegin(), m_stops.cend(), [](const TripStop &s) { return s.restDay; });
}

QStringList RoundTripStops::ids() const
{
    QStringList ids;
    for (const TripStop &s : m_stops)
        ids << (s.restDay ? QStringLiteral("X") : QString::number(s.partnerId));
    return ids;
}

int RoundTripStops::rowCount(const QModelIndex &parent) const
{
    // A flat list: no item has children.
    return parent.isValid() ? 0 : count();
}

QVariant RoundTripStops::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= count() || role != Qt::DisplayRole)
        return {};
    return m_texts.at(index.row());
}

} // namespace zirp
