#pragma once
#include <QGroupBox>
#include <QStringList>

class QButtonGroup;
class QRadioButton;

namespace zirp {

// A titled group of exclusive radio buttons with an item index that may be -1 (nothing
// chosen), as the windows' step boxes need it.
class RadioGroup : public QGroupBox {
    Q_OBJECT
public:
    RadioGroup(const QString &objectName, const QString &title, const QStringList &items, QWidget *parent = nullptr);
    int itemIndex() const;
    void setItemIndex(int index);  // -1 clears the choice
    void setItems(const QStringList &items);
    QRadioButton *button(int index) const;
    int count() const;
    // Lays the items out in this many columns, row by row (one column unless set).
    void setColumns(int columns);
    QStringList items() const;

signals:
    void clicked(int index);

private:
    void placeButtons();
    QButtonGroup *m_group;
    int m_columns = 1;
};

} // namespace zirp
