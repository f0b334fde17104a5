#pragma once
#include "base/ui/registerwindow.h"

class QDateEdit;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace zirp {

class ChoiceField;

// The cars whose trip logs are kept, keyed by plate. Only the documents of a stored car change.
class CarsWindow : public RegisterWindow {
    Q_OBJECT
public:
    explicit CarsWindow(QWidget *parent = nullptr);

    QLineEdit *plateEdit;
    QLineEdit *carTypeEdit;
    QLineEdit *engineSizeEdit;
    ChoiceField *fuelChoice;
    QLineEdit *normEdit;
    QLineEdit *ownerNameEdit;
    ChoiceField *ownerTownChoice;
    QLineEdit *ownerAddressEdit;
    QLineEdit *registrationEdit;
    QDateEdit *registrationExpiryPicker;
    QLineEdit *greenCardEdit;
    QDateEdit *greenCardExpiryPicker;
    QToolButton *normHelpButton;  // help on the trip log and the norm
    QPushButton *odometerButton;  // the chosen car's readings

    static QString eraseWarningText();

public slots:
    void onOdometerClicked();

protected:
    void clearEntry() override;
    SaveResult saveEntry() override;
    void loadSelectedForChange() override;
    void printListing() override;

private:
    // The plate of the grid's focused car; empty when none is focused.
    QString selectedPlate() const;
    QString m_loadedPlate;
};

} // namespace zirp
