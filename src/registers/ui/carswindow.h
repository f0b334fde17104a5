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

    QLineEdit *rsz;
    QLineEdit *tipus;
    QLineEdit *ccm;
    ChoiceField *uzemanyag;
    QLineEdit *norma;
    QLineEdit *nev;
    ChoiceField *varos;
    QLineEdit *cim;
    QLineEdit *forg;
    QDateEdit *DateTimePicker1;
    QLineEdit *zold;
    QDateEdit *DateTimePicker2;
    QToolButton *Image2;  // help on the trip log and the norm
    QPushButton *kmora;   // "Km-óra állások" of the chosen car

    static QString eraseWarningText();

public slots:
    void kmoraClick();

protected:
    void clearEntry() override;
    SaveResult saveEntry() override;
    bool eraseSelected(QString *error) override;
    void loadSelectedForChange() override;
    void printListing() override;

private:
    QString m_loadedPlate;
};

} // namespace zirp
