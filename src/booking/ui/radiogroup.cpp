#include "booking/ui/radiogroup.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>

namespace zirp {

RadioGroup::RadioGroup(const QString &caption, int columns, QWidget *parent)
    : QGroupBox(caption, parent), m_columns(qMax(1, columns)), m_layout(new QGridLayout(this)),
      m_group(new QButtonGroup(this))
{
    connect(m_group, &QButtonGroup::idClicked, this, &RadioGroup::itemIndexChanged);
}

void RadioGroup::setItems(const QStringList &items)
{
    // Rebuilding keeps the buttons where the texts alone change, so the group does not flicker.
    while (m_buttons.size() > items.size()) {
        QRadioButton *b = m_buttons.takeLast();
        m_group->removeButton(b);
        delete b;
    }
    for (int i = 0; i < items.size(); ++i) {
        if (i == m_buttons.size()) {
            auto *b = new QRadioButton(this);
            b->setObjectName(objectName() + QStringLiteral("_item%1").arg(i));
            m_group->addButton(b, i);
            m_layout->addWidget(b, i / m_columns, i % m_columns);
            m_buttons << b;
        }
        m_buttons[i]->setText(items[i]);
    }
    setItemIndex(-1);
}

QStringList RadioGroup::items() const
{
    QStringList texts;
    for (QRadioButton *b : m_buttons)
        texts << b->text();
    return texts;
}

int RadioGroup::itemIndex() const
{
    return m_group->checkedId();
}

void RadioGroup::setItemIndex(int index)
{
    if (index >= 0 && index < m_buttons.size()) {
        m_buttons[index]->setChecked(true);
        return;
    }
    // An exclusive group will not let its last checked button go: lift the rule for a moment.
    m_group->setExclusive(false);
    for (QRadioButton *b : m_buttons)
        b->setChecked(false);
    m_group->setExclusive(true);
}

} // namespace zirp
