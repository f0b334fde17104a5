/*
 * A QGroupBox of radio buttons kept in a QButtonGroup whose ids are the items' positions, so the
 * checked id is also the item index and -1 means nothing is checked. setItems rebuilds the buttons
 * and placeButtons puts them into the box's grid layout, m_columns to a row. A click is passed on
 * as clicked(index) with the button's id.
 */
#include "base/ui/radiogroup.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QGridLayout>

namespace zirp {

RadioGroup::RadioGroup(const QString &objectName, const QString &title, const QStringList &items, QWidget *parent)
    : QGroupBox(title, parent), m_group(new QButtonGroup(this))
{
    setObjectName(objectName);
    // The grid is installed on the box here; placeButtons fetches it back through layout() and
    // casts it to QGridLayout.
    new QGridLayout(this);
    // Never squeezed below its buttons, never stretched into empty space.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setItems(items);
    connect(m_group, &QButtonGroup::idClicked, this, &RadioGroup::clicked);
}

void RadioGroup::setItems(const QStringList &items)
{
    // The old buttons go first, so the new ids 0..n-1 are never shared with a button still in the
    // group.
    for (QAbstractButton *b : m_group->buttons()) {
        m_group->removeButton(b);
        delete b;
    }
    for (int i = 0; i < items.size(); ++i) {
        auto *b = new QRadioButton(items[i], this);
        // Each button is named after the group plus its index, for example "steps_2" for the third
        // item of a group named "steps".
        b->setObjectName(objectName() + QStringLiteral("_%1").arg(i));
        m_group->addButton(b, i);
    }
    placeButtons();
}

void RadioGroup::setColumns(int columns)
{
    // At least one column, so the division and remainder in placeButtons never divide by zero.
    m_columns = qMax(1, columns);
    placeButtons();
}

void RadioGroup::placeButtons()
{
    auto *grid = static_cast<QGridLayout *>(layout());
    // Row by row: with 5 items in 2 columns, the cells are (0,0), (0,1), (1,0), (1,1), (2,0).
    for (int i = 0; i < count(); ++i)
        grid->addWidget(button(i), i / m_columns, i % m_columns);
}

QStringList RadioGroup::items() const
{
    QStringList texts;
    for (int i = 0; i < count(); ++i)
        texts << button(i)->text();
    return texts;
}

int RadioGroup::itemIndex() const
{
    return m_group->checkedId();
}

void RadioGroup::setItemIndex(int index)
{
    if (index < 0) {
        // An exclusive group cannot uncheck its last button; lift exclusivity for a moment.
        m_group->setExclusive(false);
        for (QAbstractButton *b : m_group->buttons())
            b->setChecked(false);
        m_group->setExclusive(true);
        return;
    }
    // An index with no button is ignored and the current choice stays.
    if (QAbstractButton *b = m_group->button(index))
        b->setChecked(true);
}

QRadioButton *RadioGroup::button(int index) const
{
    return qobject_cast<QRadioButton *>(m_group->button(index));
}

int RadioGroup::count() const
{
    return int(m_group->buttons().size());
}

} // namespace zirp
