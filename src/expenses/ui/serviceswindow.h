/*
 * Declares the services register window, with the entry widgets it lays out and its show and save
 * overrides.
 */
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

    QDateEdit *dateEdit;
    QLineEdit *kmEdit;
    QPlainTextEdit *workDoneEdit;
    QLineEdit *workshopEdit;
    QLineEdit *workshopAddressEdit;
    QLineEdit *costEdit;
    QLineEdit *receiptEdit;
    // Shows the short money unit beside the cost field, and prepareShow sets it.
    QLabel *costCurrencyLabel;

protected:
    void prepareShow() override;
    SaveResult saveEntry() override;
};

} // namespace zirp
