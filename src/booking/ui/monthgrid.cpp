/*
 * Shows one month's trips in a read-only table. MonthGridModel keeps the trips as rows and turns
 * each visible column into display text, a check state or an alignment. Only the cost column's
 * caption can change while running; the other headers are fixed. MonthGridView owns its model and
 * emits mouseLeft each time the pointer leaves the view.
 */
#include "booking/ui/monthgrid.h"
#include "base/ui/readonlygrid.h"
#include "base/regional.h"

#include <QHeaderView>

namespace zirp {

MonthGridModel::MonthGridModel(QObject *parent) : QAbstractTableModel(parent) {}

void MonthGridModel::setTrips(QList<MonthTrip> trips)
{
    // The whole list is swapped inside a reset, so every attached view reloads all rows instead of
    // being told about single inserts or removals.
    beginResetModel();
    m_trips = std::move(trips);
    endResetModel();
}

void MonthGridModel::setCostCaption(const QString &caption)
{
    m_costCaption = caption;
    // Only the Cost section is signalled, because it is the one header whose text comes from a
    // setting.
    emit headerDataChanged(Qt::Horizontal, Cost, Cost);
}

int MonthGridModel::rowCount(const QModelIndex &parent) const
{
    // The table is flat: a valid parent has no children, so only the invisible root reports rows.
    return parent.isValid() ? 0 : int(m_trips.size());
}

int MonthGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QString MonthGridModel::displayText(int row, int column) const
{
    const MonthTrip &t = m_trips.at(row);
    switch (column) {
    case Date: return regional::formatDate(t.day);
    case Leg: return legDisplayText(t.leg);
    // The cell stays empty for a trip whose roundTripId is unset, meaning it is not part of a
    // round trip.
    case RoundTrip: return t.roundTripId ? QString::number(*t.roundTripId) : QString();
    case ThereAndBack: return QString();  // drawn as a check box
    case Partner: return t.partnerName;
    case Town: return t.townName;
    case Address: return t.partnerAddress;
    case Km: return kmDisplayText(t.km);
    case Liters: return litersDisplayText(t.liters);
    case Cost: return costDisplayText(t.cost, m_shortMoney);
    default: return {};
    }
}

QVariant MonthGridModel::data(const QModelIndex &index, int role) const
{
    // The row is checked against the current list so an index kept from before a setTrips reset
    // returns nothing instead of reading past the end.
    if (!index.isValid() || index.row() >= m_trips.size())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return displayText(index.row(), index.column());
    case Qt::CheckStateRole:
        // Only this column answers the check role; data() reports the thereAndBack flag as Checked
        // or Unchecked.
        if (index.column() == ThereAndBack)
            return m_trips.at(index.row()).thereAndBack ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::TextAlignmentRole:
        // Number columns, including the round-trip number, are right-aligned so their digits line
        // up.
        if (index.column() == Km || index.column() == Liters || index.column() == Cost ||
            index.column() == RoundTrip)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        if (index.column() == Leg || index.column() == ThereAndBack)
            return int(Qt::AlignCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant MonthGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    if (role != Qt::DisplayRole)
        return {};
    switch (section) {
    case Date: return QStringLiteral("Dátum");
    case Leg: return QStringLiteral("Kör út");
    case RoundTrip: return QStringLiteral("Körút sorsz.");
    case ThereAndBack: return QStringLiteral("Oda - Vissza");
    case Partner: return QStringLiteral("Partner");
    case Town: return QStringLiteral("Város");
    case Address: return QStringLiteral("Cím");
    case Km: return QStringLiteral("Km");
    case Liters: return QStringLiteral("Liter");
    case Cost: return m_costCaption;
    default: return {};
    }
}

MonthGridView::MonthGridView(QWidget *parent) : QTableView(parent), m_model(new MonthGridModel(this))
{
    setModel(m_model);
    setUpReadOnlyGrid(this);
}

int MonthGridView::currentRow() const
{
    const QModelIndex i = currentIndex();
    // Returns -1 when there is no current index, for example after a reset cleared it.
    return i.isValid() ? i.row() : -1;
}

void MonthGridView::leaveEvent(QEvent *e)
{
    // The base handling runs first; then listeners are told the pointer has left.
    QTableView::leaveEvent(e);
    emit mouseLeft();
}

} // namespace zirp
