#pragma once
#include "generation/partnergen.h"
#include "base/ui/registerwindow.h"

#include <QUrl>
#include <functional>
#include <memory>

class QAction;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QSpinBox;

namespace zirp {

class ChoiceField;
class RadioGroup;

// Each car's destinations: car selection, a choice between the register and the partner
// generator, the register itself, the generator page and copying to another car.
class DestinationsWindow : public RegisterWindow {
    Q_OBJECT
public:
    explicit DestinationsWindow(QWidget *parent = nullptr);
    ~DestinationsWindow() override;

    // ---- page 1: car selection (the base's page) and the copy button
    QPushButton *Button3;  // "->"
    QAction *copyAction;   // the car list's context menu item

    // ---- page 2: what to do
    QWidget *choicePage;
    RadioGroup *RadioGroup1;  // "Művelet?": 0 the register by hand, 1 the generator
    QPushButton *Button4;  // "Tovább"
    QPushButton *Button5;  // "Kilépés"

    // ---- page 3: partner generator
    QWidget *generatorPage;
    QLabel *rsz;
    QLabel *darab;
    QLabel *gen;
    QLabel *adat;
    ChoiceField *ComboBox4;  // home town; its ids stand in for the hidden ComboBox3
    QSpinBox *SpinEdit1;
    QPushButton *Button8;  // "Generálás"
    QPushButton *Button6;  // "Kilépés"

    // ---- page 4: the register's entry fields
    QLineEdit *pnev;
    ChoiceField *ComboBox5;  // country code
    ChoiceField *varos;      // towns of the country; its ids stand in for the hidden ComboBox1
    QLineEdit *cim;
    QLineEdit *ptavolsag;
    ChoiceField *ComboBox2;  // priority "1" to "5"
    QPlainTextEdit *commentEdit;

    // ---- page 5: copying
    QWidget *copyPage;
    QLabel *copyHeading;
    QListWidget *ListBox2;
    QLabel *targetLabel;
    QLabel *copyProgress;
    QPushButton *Button9;   // "Másolás"
    QPushButton *Button10;  // "Kilépés"

    QWidget *currentPage() const;
    // The car the window works on (chosen on page 1).
    QString car() const { return m_car; }
    int foundDistance() const { return m_foundKm; }

    // Opens mail links; tests put a recorder here.
    std::function<bool(const QUrl &)> urlOpener;
    // A fixed seed for the generator's draws (tests).
    void setGeneratorSeed(unsigned seed);

public slots:
    void Button3Click();     // "->" and the context menu item
    void Button4Click();     // page 2 "Tovább"
    void Button8Click();     // "Generálás"
    void ListBox2Click();
    void Button9Click();     // "Másolás"

protected:
    void prepareShow() override;
    void carChosen(const QString &plate) override;
    void clearEntry() override;
    SaveResult saveEntry() override;
    bool eraseSelected(QString *error) override;
    void loadSelectedForChange() override;
    void printListing() override;

private:
    void buildChoicePage();
    void buildGeneratorPage();
    void buildCopyPage();
    void buildEntryFields();
    void openGeneratorPage();
    void nameConfirmed();
    void countryConfirmed();
    void townConfirmed();
    void offerToMailDistance(int town, int typedKm);

    QString m_car;
    int m_homeTown = 0;
    int m_foundKm = 0;
    int m_destinations = 0;
    QString m_copySource;
    CarList *m_copyTargets = nullptr;  // the copy page's list of target cars
    NameTables m_names;
    std::unique_ptr<PartnerGenerator> m_generator;
};

} // namespace zirp
