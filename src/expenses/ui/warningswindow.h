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

    QLineEdit *kmEdit;
    QDateEdit *dateEdit;
    QPlainTextEdit *warningTextEdit;
    RadioGroup *kindChoice;  // "Km óra", "Dátum", "Mindkettő"

protected:
    void clearEntry() override;
    SaveResult saveEntry() override;
};

} // namespace zirp
