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
    QPushButton *openCopyPageButton;
    QAction *copyAction;   // the car list's context menu item

    // ---- page 2: what to do
    QWidget *choicePage;
    RadioGroup *actionChoice;  // "Művelet?": 0 the register by hand, 1 the generator
    QPushButton *nextButton;
    QPushButton *choiceExitButton;

    // ---- page 3: partner generator
    QWidget *generatorPage;
    QLabel *generatorPlateLabel;
    QLabel *destinationCountLabel;
    QLabel *generatedCountLabel;
    QLabel *generatedPartnerLabel;
    ChoiceField *generatorTownChoice;  // preset to the home town; keyed by town id
    QSpinBox *maxDistanceSpin;
    QPushButton *generateButton;
    QPushButton *generatorExitButton;

    // ---- page 4: the register's entry fields
    QLineEdit *nameEdit;
    ChoiceField *countryChoice;
    ChoiceField *townChoice;  // towns of the chosen country, keyed by town id
    QLineEdit *addressEdit;
    QLineEdit *distanceEdit;
    ChoiceField *priorityChoice;  // "1" to "5"
    QPlainTextEdit *commentEdit;

    // ---- page 5: copying
    QWidget *copyPage;
    QLabel *copyHeading;
    QListWidget *copyTargetList;
    QLabel *targetLabel;
    QLabel *copyProgress;
    QPushButton *copyButton;
    QPushButton *copyExitButton;

    QWidget *currentPage() const;
    // The car the window works on (chosen on page 1).
    QString car() const { return m_car; }
    int foundDistance() const { return m_foundKm; }

    // Opens mail links; tests put a recorder here.
    std::function<bool(const QUrl &)> urlOpener;
    // A fixed seed for the generator's draws (tests).
    void setGeneratorSeed(unsigned seed);

public slots:
    void onOpenCopyPageClicked();  // "->" and the context menu item
    void onNextClicked();          // page 2 "Tovább"
    void onGenerateClicked();
    void onCopyTargetChosen();
    void onCopyClicked();

protected:
    void prepareShow() override;
    void carChosen(const QString &plate) override;
    void clearEntry() override;
    SaveResult saveEntry() override;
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
