#include "base/ui/readonlygrid.h"

#include <QHeaderView>
#include <QTableView>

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
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 6);
    QHeaderView *h = view->horizontalHeader();
    h->setSectionsMovable(false);
    h->setSectionsClickable(false);
    h->setDefaultAlignment(Qt::AlignCenter);
    h->setSectionResizeMode(QHeaderView::Stretch);
    h->setHighlightSections(false);
}

} // namespace zirp
