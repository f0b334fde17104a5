#pragma once
#include "base/ui/registerwindow.h"
#include "data/car.h"

class QDateEdit;
class QComboBox;
class QLabel;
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
    QComboBox *driveChoice;       // "Hagyományos", "Tölthető hibrid", "Tisztán elektromos"
    QLineEdit *engineSizeEdit;
    ChoiceField *fuelChoice;
    QLineEdit *normEdit;
    QLabel *normProposalLabel;    // "Javasolt norma: …" from the law's table, empty without one
    QPushButton *takeNormButton;  // puts the proposal into the norm field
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
    Drive chosenDrive() const;
    // The proposal beside the norm follows the capacity, the fuel and the drive; an electric car
    // is accounted with the law's fuel and norm, so those fields show them and cannot be typed.
    void onCarFigureEdited();
    QString m_loadedPlate;
};

} // namespace zirp
