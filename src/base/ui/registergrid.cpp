/*
 * Table model and view for a register's rows. RegisterModel holds the column list (caption and
 * alignment) and owns a GridRows object, filled by loadRows from a source the caller gives; a
 * cell's text comes from GridRows::text by row and column position. RegisterGrid creates its own
 * model and refits the columns on every model reset and every resize. It reports the width the
 * columns want through sizeHint, so a window can grow to show them. Typing in the grid runs an
 * incremental search on the search column; mouse presses, model resets and other keys end that
 * search.
 */
#include "base/ui/registergrid.h"
#include "base/ui/readonlygrid.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QScreen>
#include <QScrollBar>
#include <algorithm>

namespace zirp {

// ---------------------------------------------------------------- columns

GridColumn GridColumn::typed(const QString &caption, Qt::Alignment alignment)
{
    GridColumn c;
    c.caption = caption;
    c.alignment = alignment;
    return c;
}

// ---------------------------------------------------------------- model

RegisterModel::RegisterModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

void RegisterModel::setColumns(const QList<GridColumn> &columns)
{
    // A full reset: the views drop their indexes and RegisterGrid refits its columns.
    beginResetModel();
    m_columns = columns;
    endResetModel();
}

void RegisterModel::setCaption(int column, const QString &caption)
{
    // A column number out of range is ignored.
    if (column < 0 || column >= m_columns.size())
        return;
    m_columns[column].caption = caption;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

bool RegisterModel::loadRows(const std::function<std::unique_ptr<GridRows>(QString *error)> &source, QString *error)
{
    beginResetModel();
    // The old rows are freed before the source runs, so both sets are never held at once. A null
    // result leaves the model empty and makes the call return false.
    m_typed.reset();
    m_typed = source(error);
    endResetModel();
    return m_typed != nullptr;
}

void RegisterModel::clear()
{
    beginResetModel();
    m_typed.reset();
    endResetModel();
}

QString RegisterModel::displayText(int row, int column) const
{
    if (column < 0 || column >= m_columns.size())
        return {};
    // Empty text for a row outside the loaded rows, or when no rows are loaded.
    return m_typed && row >= 0 && row < m_typed->count() ? m_typed->text(row, column) : QString();
}

int RegisterModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    return m_typed ? m_typed->count() : 0;
}

int RegisterModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant RegisterModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return displayText(index.row(), index.column());
    case Qt::TextAlignmentRole:
        // Cells use their column's alignment; headers below are always centred.
        return QVariant::fromValue(m_columns[index.column()].alignment);
    default:
        return {};
    }
}

QVariant RegisterModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return {};
    if (role == Qt::DisplayRole)
        return m_columns[section].caption;
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    return {};
}

// ---------------------------------------------------------------- grid

RegisterGrid::RegisterGrid(QWidget *parent)
    : QTableView(parent)
    , m_model(new RegisterModel(this))
{
    setObjectName(QStringLiteral("cxGrid1"));
    setModel(m_model);
    setUpReadOnlyGrid(this);
    setAlternatingRowColors(true);
    // Each reset (setColumns, loadRows, clear) clears the pending search and refits the columns.
    connect(m_model, &QAbstractItemModel::modelReset, this, &RegisterGrid::applyColumns);
}

void RegisterGrid::applyColumns()
{
    m_search.clear();
    fitColumns();
}

void RegisterGrid::fitColumns()
{
    const int wanted = fitColumnsToWidth(this);
    // The geometry is updated only when the wanted width changes, not on every resize.
    if (wanted != m_wantedWidth) {
        m_wantedWidth = wanted;
        updateGeometry();  // the window may grow to show the columns whole
    }
}

QSize RegisterGrid::sizeHint() const
{
    QSize hint = QTableView::sizeHint();
    // As wide as the columns want, within the screen less the window's own margins.
    const int frame = 2 * frameWidth() + verticalScrollBar()->sizeHint().width();
    int width = m_wantedWidth + frame;
    if (QScreen *s = screen())
        width = qMin(width, s->availableGeometry().width() - 80);
    // Never narrower than the width QTableView would ask for anyway.
    hint.setWidth(qMax(hint.width(), width));
    return hint;
}

void RegisterGrid::resizeEvent(QResizeEvent *e)
{
    QTableView::resizeEvent(e);
    fitColumns();
}

int RegisterGrid::currentRow() const
{
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.row() : -1;
}

bool RegisterGrid::searchFor(const QString &text)
{
    for (int r = 0; r < m_model->rowCount(); ++r) {
        // The match is a case-insensitive prefix, and the first matching row wins; that cell
        // becomes current and is scrolled into view.
        if (m_model->displayText(r, m_searchColumn).startsWith(text, Qt::CaseInsensitive)) {
            const QModelIndex idx = m_model->index(r, m_searchColumn);
            setCurrentIndex(idx);
            scrollTo(idx);
            return true;
        }
    }
    return false;
}

void RegisterGrid::keyPressEvent(QKeyEvent *e)
{
    const QString t = e->text();
    const bool plain = !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    // Backspace shortens the search and searches again. When the search becomes empty, the current
    // row stays where it was. Backspace is consumed even with no search pending.
    if (plain && e->key() == Qt::Key_Backspace) {
        if (!m_search.isEmpty()) {
            m_search.chop(1);
            if (!m_search.isEmpty())
                searchFor(m_search);
        }
        e->accept();
        return;
    }
    // Escape is consumed only when it cancels a pending search; otherwise it goes on to the
    // table's normal handling.
    if (plain && e->key() == Qt::Key_Escape && !m_search.isEmpty()) {
        m_search.clear();
        e->accept();
        return;
    }
    if (plain && !t.isEmpty() && t[0].isPrint()) {
        // A character that matches no row is refused; what was found stays.
        if (searchFor(m_search + t))
            m_search += t;
        e->accept();
        return;
    }
    // Any other key, or any key with Ctrl, Alt or Meta, ends the search and is handled as usual.
    m_search.clear();
    QTableView::keyPressEvent(e);
}

void RegisterGrid::mousePressEvent(QMouseEvent *e)
{
    // Clicking ends the search, so the next typed character starts a new one.
    m_search.clear();
    QTableView::mousePressEvent(e);
}

} // namespace zirp
