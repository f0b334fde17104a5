/*
 * Builds the parts of step windows: numbered group boxes, a car list, a step box wrapping that
 * list, and a sequence that resets later steps when an earlier one changes. The car list stores
 * each owner text under Qt::UserRole beside the visible plate, and only a real selection emits
 * carChosen. The sequence keeps non-owning widget pointers with optional reset callbacks.
 */
#include "base/ui/steps.h"

#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

namespace zirp {

StepBox::StepBox(int number, QWidget *parent) : QGroupBox(QString::number(number), parent), m_number(number) {}

CarList::CarList(const QString &headingText, QWidget *parent) : QObject(parent)
{
    heading = new QLabel(headingText, parent);
    heading->setWordWrap(true);
    list = new QListWidget(parent);
    list->setSortingEnabled(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    owner = new QLabel(parent);
    owner->setWordWrap(true);
    // A list that gets the focus makes its first row current without choosing it: only a
    // real choice (a selection) names the car.
    connect(list, &QListWidget::itemSelectionChanged, this, &CarList::showChoice);
}

void CarList::fill(const QList<Car> &cars)
{
    list->clear();
    for (const Car &c : cars) {
        auto *item = new QListWidgetItem(c.first);
        item->setData(Qt::UserRole, c.second);
        list->addItem(item);
    }
    // Clearing both the current row and the selection means a refilled list names no plate until
    // the user picks one, so plate() returns empty.
    list->setCurrentRow(-1);
    list->clearSelection();
    owner->clear();
}

QString CarList::plate() const
{
    const QList<QListWidgetItem *> chosen = list->selectedItems();
    return chosen.isEmpty() ? QString() : chosen.first()->text();
}

void CarList::showChoice()
{
    const QList<QListWidgetItem *> chosen = list->selectedItems();
    if (chosen.isEmpty())
        return;
    owner->setText(chosen.first()->data(Qt::UserRole).toString());
    emit carChosen(chosen.first()->text());
}

CarListStep::CarListStep(int number, const QString &headingText, QWidget *parent)
    : StepBox(number, parent)
    , m_cars(new CarList(headingText, this))
{
    heading = m_cars->heading;
    list = m_cars->list;
    owner = m_cars->owner;
    // Forwards the inner list's signal, so users connect to the step box itself.
    connect(m_cars, &CarList::carChosen, this, &CarListStep::carChosen);
}

int StepSequence::add(QWidget *step, std::function<void()> reset)
{
    m_steps.append({step, std::move(reset)});
    return int(m_steps.size()) - 1;
}

void StepSequence::setInOrder(bool on)
{
    m_inOrder = on;
}

void StepSequence::changed(int index)
{
    // Example: with four steps in order, changing step 1 resets steps 2 and 3, enables step 2 and
    // disables step 3, while steps 0 and 1 keep their state.
    for (int i = index + 1; i < m_steps.size(); ++i) {
        if (m_steps[i].reset)
            m_steps[i].reset();
        if (m_inOrder && m_steps[i].widget)
            m_steps[i].widget->setEnabled(i == index + 1);
    }
}

void StepSequence::resetAll()
{
    for (int i = 0; i < m_steps.size(); ++i) {
        if (m_steps[i].reset)
            m_steps[i].reset();
        if (m_inOrder && m_steps[i].widget)
            m_steps[i].widget->setEnabled(i == 0);
    }
}

} // namespace zirp
