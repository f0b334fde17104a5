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

    QGroupBox *GroupBox1, *GroupBox4, *GroupBox3, *GroupBox2;
    QLabel *Label1, *Label2, *Label3;
    QListWidget *ListBox1;     // plates
    RadioGroup *RadioGroup2;   // content
    RadioGroup *RadioGroup1;   // period kind
    QListWidget *ListBox2;     // periods
    QPushButton *Button1;      // "Kilépés"
    QPushButton *Button2;      // "Nyomtatás"
    QToolButton *Image1;

    // The current choice, when all four steps are made.
    std::optional<reports::ReportSelection> selection() const;

public slots:
    void FormShow();
    void ListBox1Click();
    void RadioGroup2Click(int index);
    void RadioGroup1Click(int index);
    void ListBox2Click();
    void Button2Click();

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
