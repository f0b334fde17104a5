#pragma once
#include "base/ui/commanddialog.h"
#include "reports/selection.h"

#include <optional>

class QLabel;
class QListWidget;
class QPushButton;
class QToolButton;
class QGroupBox;

namespace zirp {

class CarList;
class RadioGroup;

// Runs one of the ten printouts for a choice: its preview opens (or goes to the preview sink).
// False when the report could not be made (the reason was shown).
bool printRoutine(QWidget *parent, reports::Routine routine, const reports::ReportSelection &selection);

// The report selection: car, content, period kind and period in four steps, each enabled
// only after the one before; "Nyomtatás" runs the chosen printout with the choice as a value.
class ReportSelectionWindow : public CommandDialog {
    Q_OBJECT
public:
    explicit ReportSelectionWindow(QWidget *parent = nullptr);

    QGroupBox *carStep, *contentStep, *periodKindStep, *periodStep;
    QLabel *carHeading, *periodHeading, *ownerLabel;
    QListWidget *plateList;
    RadioGroup *contentChoice;
    RadioGroup *periodKindChoice;
    QListWidget *periodList;
    QPushButton *leaveButton;
    QPushButton *printButton;
    QToolButton *helpButton;

    // The current choice, when all four steps are made.
    std::optional<reports::ReportSelection> selection() const;

public slots:
    // Refills the car list and takes the choice back to its first step.
    void resetSteps();
    void onCarChosen();
    void onContentChosen(int index);
    void onPeriodKindChosen(int index);
    void onPeriodChosen();
    void onPrintClicked();

protected:
    void showEvent(QShowEvent *e) override;

private:
    QString chosenPlate() const;
    void clearList(QListWidget *list);
    void run(reports::Routine routine, const reports::ReportSelection &selection);
    // The check of a trip log's period; with findings, asks whether to print anyway (default: no,
    // the findings are shown). True when printing goes on.
    bool checkedBeforePrinting(const reports::ReportSelection &selection);

    CarList *m_cars;
};

} // namespace zirp
