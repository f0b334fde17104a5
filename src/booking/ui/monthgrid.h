#pragma once
#include "booking/bookingview.h"

#include <QAbstractTableModel>
#include <QTableView>

namespace zirp {

// The month's trips as the booking grid shows them. Only the visible columns are columns of
// the model; the hidden values (id, town id, comment, ...) stay in the rows.
class MonthGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Date, Leg, RoundTrip, ThereAndBack, Partner, Town, Address, Km, Liters, Cost, ColumnCount };

    explicit MonthGridModel(QObject *parent = nullptr);

    void setTrips(QList<MonthTrip> trips);
    const QList<MonthTrip> &trips() const { return m_trips; }
    const MonthTrip &trip(int row) const { return m_trips.at(row); }

    // Captions that come from the settings: the cost column is named after the currency.
    void setCostCaption(const QString &caption);
    void setShortMoney(const QString &shortMoney) { m_shortMoney = shortMoney; }

    QString displayText(int row, int column) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<MonthTrip> m_trips;
    QString m_costCaption;
    QString m_shortMoney;
};

// The read-only grid: whole rows, columns fitted to the width and never moved, one line per
// row, headers centred. Typing searches incrementally in the current column (the view's own
// keyboard search).
class MonthGridView : public QTableView {
    Q_OBJECT
public:
    explicit MonthGridView(QWidget *parent = nullptr);
    MonthGridModel *monthModel() const { return m_model; }
    // Current row, -1 when none.
    int currentRow() const;

signals:
    void mouseLeft();

protected:
    void leaveEvent(QEvent *e) override;

private:
    MonthGridModel *m_model;
};

} // namespace zirp
