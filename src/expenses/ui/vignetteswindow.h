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

    QDateEdit *DateTimePicker1;  // purchase date
    ChoiceField *tipus;
    QDateEdit *tol;
    QDateEdit *ig;
    QLineEdit *helyszin;
    QLineEdit *bizonylat;
    QLineEdit *osszeg;
    ChoiceField *modja;
    QLabel *osszegUnit;

protected:
    void prepareShow() override;
    SaveResult saveEntry() override;
};

} // namespace zirp
