#pragma once
#include "expenses/ui/expenseregister.h"

class QDateEdit;
class QLabel;
class QLineEdit;

namespace zirp {

class ChoiceField;

// Each car's motorway vignettes; a new one may not start before a stored one has ended.
class Tmatrica : public ExpenseRegister {
    Q_OBJECT
public:
    explicit Tmatrica(QWidget *parent = nullptr);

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
