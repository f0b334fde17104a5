#pragma once
#include "expenses/ui/expenseregister.h"

class QDateEdit;
class QLabel;
class QLineEdit;

namespace zirp {

class ChoiceField;

// Each car's motorway vignettes; a new one may not start before a stored one has ended.
class VignettesWindow : public ExpenseRegister {
    Q_OBJECT
public:
    explicit VignettesWindow(QWidget *parent = nullptr);

    QDateEdit *purchaseDateEdit;
    ChoiceField *typeField;
    QDateEdit *validFromEdit;
    QDateEdit *validToEdit;
    QLineEdit *placeEdit;
    QLineEdit *receiptEdit;
    QLineEdit *amountEdit;
    ChoiceField *paymentMethodField;
    QLabel *amountCurrencyLabel;

protected:
    void prepareShow() override;
    SaveResult saveEntry() override;
};

} // namespace zirp
