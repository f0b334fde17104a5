#pragma once
#include "expenses/ui/expenseregister.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;

namespace zirp {

class ChoiceField;

// Each car's refuellings with the consumption figures between them, four charts and the listing.
class RefuellingsWindow : public ExpenseRegister {
    Q_OBJECT
public:
    explicit RefuellingsWindow(QWidget *parent = nullptr);

    QPushButton *BitBtn1;  // "Kút ársorrend"
    QPushButton *BitBtn2;  // "Átlag fogy.-k"
    QPushButton *BitBtn3;  // "Tankolás km-i"
    QPushButton *BitBtn4;  // "Fajlagos km kltsg."
    QLabel *Label14;       // least consumption
    QLabel *Label15;       // greatest
    QLabel *Label16;       // average

    QDateEdit *DateTimePicker1;
    QLineEdit *km;
    ChoiceField *uzemanyag;
    QLineEdit *liter;
    QLineEdit *ear;
    QLineEdit *fizet;
    QLineEdit *bizonylat;
    QComboBox *ComboBox1;  // place, with the car's earlier places as suggestions
    QLineEdit *Edit2;
    QLabel *earUnit;
    QLabel *fizetUnit;

public slots:
    void ADOQuery1AfterOpen();
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    void BitBtn4Click();

protected:
    void prepareShow() override;
    void clearEntry() override;
    SaveResult saveEntry() override;
};

} // namespace zirp
