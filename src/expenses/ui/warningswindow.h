#pragma once
#include "expenses/ui/expenseregister.h"

class QDateEdit;
class QLineEdit;
class QPlainTextEdit;

namespace zirp {

class RadioGroup;

// Each car's odometer and date warnings. Rows are entered and erased, never changed, and there
// is no listing.
class WarningsWindow : public ExpenseRegister {
    Q_OBJECT
public:
    explicit WarningsWindow(QWidget *parent = nullptr);

    QLineEdit *km;
    QDateEdit *DateTimePicker2;
    QPlainTextEdit *edit1;
    RadioGroup *RadioGroup1;  // "Km óra", "Dátum", "Mindkettő"

protected:
    void clearEntry() override;
    SaveResult saveEntry() override;
};

} // namespace zirp
