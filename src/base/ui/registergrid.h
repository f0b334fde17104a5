#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>
#include <QTableView>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

namespace zirp {

// A register's rows as its rule reads them, typed: the grid shows a cell by the register's
// column enumeration (the columns are its values in order), never by a field's name.
class GridRows {
public:
    virtual ~GridRows() = default;
    virtual int count() const = 0;
    virtual QString text(int row, int column) const = 0;
};

template <class Row>
class TypedRows final : public GridRows {
public:
    using CellText = std::function<QString(const Row &, int column)>;
    TypedRows(QList<Row> rows, CellText text)
        : m_rows(std::move(rows))
        , m_text(std::move(text))
    {
    }
    int count() const override { return int(m_rows.size()); }
    QString text(int row, int column) const override { return m_text(m_rows.at(row), column); }
    const QList<Row> &rows() const { return m_rows; }

private:
    QList<Row> m_rows;
    CellText m_text;
};

// One column of a register grid: its caption and alignment; the register's typed rows give its
// text by the column's position.
struct GridColumn {
    QString caption;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;

    static GridColumn typed(const QString &caption, Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter);
};

// The typed rows of a register's list held in memory, shown as their cells' texts.
class RegisterModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit RegisterModel(QObject *parent = nullptr);

    void setColumns(const QList<GridColumn> &columns);
    const QList<GridColumn> &columns() const { return m_columns; }
    void setCaption(int column, const QString &caption);
    // Takes the rows the source reads; the old rows go first, so the new ones are read into the
    // room they leave. False with the reason, and an empty grid, when the source read nothing.
    bool loadRows(const std::function<std::unique_ptr<GridRows>(QString *error)> &source, QString *error = nullptr);
    template <class Row>
    const QList<Row> *rowsOf() const
    {
        const auto *typed = dynamic_cast<const TypedRows<Row> *>(m_typed.get());
        return typed ? &typed->rows() : nullptr;
    }
    // No rows: the grid is empty.
    void clear();

    QString displayText(int row, int column) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<GridColumn> m_columns;
    std::unique_ptr<GridRows> m_typed;
};

// The read-only grid `registerGrid`: whole rows selected, columns neither moved nor resized by the
// user and sized to header and content within the width, one line per cell, headers centred. Typing searches incrementally in the
// search column: the first row whose text starts with what was typed becomes the current one.
class RegisterGrid : public QTableView {
    Q_OBJECT
public:
    explicit RegisterGrid(QWidget *parent = nullptr);

    RegisterModel *registerModel() const { return m_model; }
    void setSearchColumn(int column) { m_searchColumn = column; }
    int searchColumn() const { return m_searchColumn; }
    QString searchText() const { return m_search; }
    // Current row, -1 when none.
    int currentRow() const;
    // Sizes the columns to header and content.
    void applyColumns();
    QSize sizeHint() const override;

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    bool searchFor(const QString &text);
    void fitColumns();
    RegisterModel *m_model;
    int m_wantedWidth = 0;
    int m_searchColumn = 0;
    QString m_search;
};

} // namespace zirp
