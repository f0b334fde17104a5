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

    // The four chart buttons.
    QPushButton *stationPricesButton;
    QPushButton *consumptionButton;
    QPushButton *distancesButton;
    QPushButton *costPerKmButton;
    // The consumption figures between the refuellings in the list.
    QLabel *leastConsumptionLabel;
    QLabel *greatestConsumptionLabel;
    QLabel *averageConsumptionLabel;

    QDateEdit *dateEdit;
    QLineEdit *kmEdit;
    ChoiceField *fuelTypeField;
    QLineEdit *litresEdit;
    QLineEdit *unitPriceEdit;
    QLineEdit *amountEdit;
    QLineEdit *receiptEdit;
    QComboBox *placeCombo;  // the car's earlier places as suggestions
    QLineEdit *remarkEdit;
    QLabel *unitPriceCurrencyLabel;
    QLabel *amountCurrencyLabel;

public slots:
    void showConsumptionFigures();
    void onStationPricesClicked();
    void onConsumptionClicked();
    void onDistancesClicked();
    void onCostPerKmClicked();

protected:
    void prepareShow() override;
    void clearEntry() override;
    SaveResult saveEntry() override;
};

} // namespace zirp
