/*
 * Two helpers for QTableView grids. setUpReadOnlyGrid turns off editing, sorting, dragging and
 * header interaction, selects one whole row at a time and gives every column a stretched share.
 * fitColumnsToWidth then measures each visible column's header and cell texts and sets fixed
 * section widths instead; when they do not fit the viewport, it shrinks only what the content asks
 * beyond the header. After fitColumnsToWidth, the stretch mode set up here is replaced by fixed
 * sections with a stretched last section.
 */
#include "base/ui/readonlygrid.h"

#include <QHeaderView>
#include <QStyle>
#include <QTableView>
#include <algorithm>
#include <cmath>

namespace zirp {

void setUpReadOnlyGrid(QTableView *view)
{
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setSortingEnabled(false);
    view->setWordWrap(false);
    view->setTabKeyNavigation(false);
    view->setDragEnabled(false);
    view->verticalHeader()->setVisible(false);
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Rows have a fixed height: the font's line height plus 6 pixels.
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 6);
    QHeaderView *h = view->horizontalHeader();
    h->setSectionsMovable(false);
    h->setSectionsClickable(false);
    h->setDefaultAlignment(Qt::AlignCenter);
    h->setSectionResizeMode(QHeaderView::Stretch);
    h->setHighlightSections(false);
}

} // namespace zirp

namespace zirp {

int fitColumnsToWidth(QTableView *view)
{
    QAbstractItemModel *model = view->model();
    QHeaderView *h = view->horizontalHeader();
    // No model: nothing is sized and 0 is returned.
    if (!model)
        return 0;
    h->setSectionResizeMode(QHeaderView::Fixed);
    // The last section takes whatever width is left when the columns together are narrower than
    // the viewport.
    h->setStretchLastSection(true);

    const QFontMetrics headerFont = h->fontMetrics();
    const QFontMetrics cellFont = view->fontMetrics();
    // Header padding is twice the style's header margin plus 10 pixels.
    const int padding = 2 * view->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h) + 10;
    // A long register is measured on its first rows: they show the kind of text it holds.
    const int rows = std::min(model->rowCount(), 1000);
    QList<int> columns;
    QList<int> headerWidth;
    QList<int> wanted;
    for (int c = 0; c < model->columnCount(); ++c) {
        if (view->isColumnHidden(c))
            continue;
        const int head = headerFont.horizontalAdvance(model->headerData(c, Qt::Horizontal).toString()) + padding;
        int content = 0;
        for (int r = 0; r < rows; ++r)
            content = std::max(content, cellFont.horizontalAdvance(model->index(r, c).data().toString()));
        columns << c;
        headerWidth << head;
        // A column wants the larger of its padded header width and its widest cell plus 12 pixels.
        wanted << std::max(head, content + 12);
    }
    if (columns.isEmpty())
        return 0;
    // Only the viewport's width counts: the frame and any vertical scroll bar are outside it.
    const int available = view->viewport()->width();
    int total = 0;
    for (int w : wanted)
        total += w;
    const int wantedTotal = total;
    if (total > available) {
        // What the content asks beyond the headers is shared out in proportion.
        int headers = 0;
        int extra = 0;
        for (int i = 0; i < columns.size(); ++i) {
            headers += headerWidth[i];
            extra += wanted[i] - headerWidth[i];
        }
        // Example: with 500 pixels available, headers totalling 300 and an excess of 400, the
        // share is 0.5, so a column with header 80 that wanted 180 gets 80 + 50 = 130. If the
        // headers alone exceed the space, the share is 0 and every column gets its header width.
        // With no excess, the share is also 0.
        const double share = extra > 0 ? std::max(0.0, double(available - headers) / extra) : 0.0;
        for (int i = 0; i < columns.size(); ++i)
            wanted[i] = headerWidth[i] + int(std::floor((wanted[i] - headerWidth[i]) * share));
    }
    for (int i = 0; i < columns.size(); ++i)
        h->resizeSection(columns[i], wanted[i]);
    // The total from before any shrinking, so the caller learns how wide the grid would need to
    // be.
    return wantedTotal;
}

} // namespace zirp
