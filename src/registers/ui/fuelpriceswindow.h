#pragma once
#include "base/ui/registerwindow.h"

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zirp {

class ChoiceField;

// Fuel prices by period: entered and deleted, never changed.
class FuelPricesWindow : public RegisterWindow {
    Q_OBJECT
public:
    explicit FuelPricesWindow(QWidget *parent = nullptr);

    QDateEdit *fromDatePicker;
    QDateEdit *toDatePicker;
    ChoiceField *fuelChoice;
    QLineEdit *priceEdit;
    QLabel *priceLabel;         // "Ár [Ft/liter]:", with the money setting's short name
    QPushButton *importButton;  // NAV's table pasted or from a file

    // The price label's text, which also heads the price column and the listing's price column.
    static QString priceCaption();
    static QString eraseWarningText();

public slots:
    // Opens the price table reader; the list is read again when it stored anything.
    void onImportClicked();

protected:
    void prepareShow() override;
    void clearEntry() override;
    SaveResult saveEntry() override;
    void printListing() override;
};

} // namespace zirp
