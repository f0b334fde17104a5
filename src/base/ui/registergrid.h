#pragma once
#include "base/datatable.h"

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>
#include <QTableView>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

namespace zirp {

// Where a register's grid takes its rows from: the register's rule, which reads them; nothing,
// with the reason in `error`, when they cannot be read.
using ListSource = std::function<std::optional<report::DataTable>(QString *error)>;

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

// One column of a register grid: the list's field it shows (none for typed rows), its caption
// and how a value reads on screen.
struct GridColumn {
    QString field;
    QString caption;
    bool hidden = false;
    std::function<QString(const QVariant &)> display;  // empty: the value as text, null as nothing
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;

    static GridColumn text(const QString &field, const QString &caption);
    // The stored YYYY-MM-DD date in the regional short form.
    static GridColumn date(const QString &field, const QString &caption);
    // The value followed by a fixed text, as "1600 Ccm".
    static GridColumn suffixed(const QString &field, const QString &caption, const QString &suffix);
    // A value through a function of one's own (money, litres, masks).
    static GridColumn custom(const QString &field, const QString &caption,
                             std::function<QString(const QVariant &)> display,
                             Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter);
    // Fetched with the row, never shown: handlers read it from the selected row.
    static GridColumn hiddenField(const QString &field);
    // A column of typed rows: the rows give its text.
    static GridColumn typed(const QString &caption, Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter);
};

// The rows of a register's list held in memory, shown through the columns' display texts.
// Display role: the text; Qt::UserRole: the stored value.
class RegisterModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit RegisterModel(QObject *parent = nullptr);

    void setColumns(const QList<GridColumn> &columns);
    const QList<GridColumn> &columns() const { return m_columns; }
    int columnOf(const QString &field) const;
    void setCaption(int column, const QString &caption);
    // The grid's own order, kept apart from the order the rows came in.
    void setSortFields(const QStringList &fields) { m_sortFields = fields; }

    // Takes the rows the source reads (in the grid's order when sort fields are set); the old
    // rows go first, so the new ones are read into the room they leave. When the source fails
    // the grid is empty and false comes back with its reason.
    bool load(const ListSource &source, QString *error = nullptr);
    // Takes typed rows (the columns set with GridColumn::typed); false with the reason, and an
    // empty grid, when the source read nothing.
    bool loadRows(const std::function<std::unique_ptr<GridRows>(QString *error)> &source, QString *error = nullptr);
    // The typed rows, when the grid holds such; null otherwise.
    const GridRows *typedRows() const { return m_typed.get(); }
    template <class Row>
    const QList<Row> *rowsOf() const
    {
        const auto *typed = dynamic_cast<const TypedRows<Row> *>(m_typed.get());
        return typed ? &typed->rows() : nullptr;
    }
    // No rows, no fields: the grid is empty.
    void clear();

    QVariant value(int row, const QString &field) const;
    QString displayText(int row, int column) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<GridColumn> m_columns;
    QStringList m_sortFields;
    QStringList m_fields;            // field names of the rows, by position
    QList<QVariantList> m_rows;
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
    // Shows the hidden columns of the model as hidden and sizes the others to header and content.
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
