#pragma once
#include "expenses/ui/expenseregister.h"

class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace zirp {

// Each car's services and repairs, with their listing.
class ServicesWindow : public ExpenseRegister {
    Q_OBJECT
public:
    explicit ServicesWindow(QWidget *parent = nullptr);

    QDateEdit *DateTimePicker1;
    QLineEdit *km;
    QPlainTextEdit *edit1;  // work done
    QLineEdit *liter;       // workshop name
    QLineEdit *ear;         // workshop address
    QLineEdit *fizet;       // cost
    QLineEdit *bizonylat;
    QLabel *fizetUnit;

protected:
    void prepareShow() override;
    SaveResult saveEntry() override;
};

} // namespace zirp
