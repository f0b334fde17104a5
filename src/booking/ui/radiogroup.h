#pragma once
#include <QGroupBox>
#include <QList>
#include <QStringList>

class QButtonGroup;
class QGridLayout;
class QRadioButton;

namespace zirp {

// A captioned group of radio items laid out in columns, with "no item" as a valid state
// (index -1), as the repeat choices of the booking window need.
class RadioGroup : public QGroupBox {
    Q_OBJECT
public:
    explicit RadioGroup(const QString &caption, int columns, QWidget *parent = nullptr);

    // Replaces the items; no item is chosen afterwards.
    void setItems(const QStringList &items);
    QStringList items() const;
    int itemIndex() const;
    void setItemIndex(int index);
    QRadioButton *button(int index) const { return m_buttons.value(index); }

signals:
    void itemIndexChanged(int index);

private:
    int m_columns;
    QGridLayout *m_layout;
    QButtonGroup *m_group;
    QList<QRadioButton *> m_buttons;
};

} // namespace zirp
