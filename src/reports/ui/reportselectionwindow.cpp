/*
 * Report selection dialog built as four steps: car, content, period kind, and the period itself.
 * Each choice clears the later steps and enables only the next one, and the program fills and
 * clears the lists with signals blocked so that only the user's selections count as choices. Print
 * turns the four choices into a ReportSelection and may ask whether rows or a summary are wanted.
 * From that it picks a Routine, runs the audit before a trip log, and dispatches through
 * printRoutine to the matching printout or listing.
 */
#include "reports/ui/reportselectionwindow.h"

#include "base/ui/busy.h"
#include "base/ui/help.h"
#include "base/ui/prompt.h"
#include "base/ui/radiogroup.h"
#include "base/ui/steps.h"
#include "base/ui/widgetkit.h"
#include "data/car.h"
#include "reports/ui/expensereports.h"
#include "reports/ui/registerlistings.h"
#include "reports/ui/summaryreports.h"
#include "reports/ui/auditwindow.h"
#include "reports/auditcheck.h"
#include "base/appstate.h"
#include "reports/ui/triplogprintout.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace zirp {

using namespace reports;

ReportSelectionWindow::ReportSelectionWindow(QWidget *parent) : CommandDialog(parent)
{
    setObjectName(QStringLiteral("Tjelentes"));
    setWindowTitle(QStringLiteral("Könyvelt adatok nyomtatása"));

    // Each step is a group box titled with its number, "1" to "4".
    carStep = kit::groupBox(QStringLiteral("1"), this, QStringLiteral("GroupBox1"));
    // The car list's owner line sits at the foot of the window, not in the step.
    m_cars = new CarList(QStringLiteral("Kérem válassza ki, hogy az adatbázisban szereplő gépjárművek közül melyik "
                                        "adatait szeretné kinyomtatni:"),
                         this);
    carHeading = kit::named(m_cars->heading, QStringLiteral("Label1"));
    // Three lines high so the long heading text fits without resizing the fixed-size dialog.
    carHeading->setMinimumHeight(carHeading->fontMetrics().lineSpacing() * 3);
    plateList = kit::named(m_cars->list, QStringLiteral("ListBox1"));
    plateList->setMinimumSize(200, 160);
    carStep->layout()->addWidget(carHeading);
    carStep->layout()->addWidget(plateList);

    contentStep = kit::groupBox(QStringLiteral("2"), this, QStringLiteral("GroupBox4"));
    contentChoice =
        new RadioGroup(QStringLiteral("RadioGroup2"), QStringLiteral("Nyomtatás tartalma?"), {}, contentStep);
    contentStep->layout()->addWidget(contentChoice);
    // The stretch keeps the radio group at the top of its step.
    static_cast<QVBoxLayout *>(contentStep->layout())->addStretch(1);

    periodKindStep = kit::groupBox(QStringLiteral("3"), this, QStringLiteral("GroupBox3"));
    periodKindChoice = new RadioGroup(QStringLiteral("RadioGroup1"), QStringLiteral("Nyomtatás időszaka?"),
                                      {QStringLiteral("Egy teljes évre"), QStringLiteral("Egy negyedévre"), QStringLiteral("Egy hónapra")},
                                      periodKindStep);
    periodKindStep->layout()->addWidget(periodKindChoice);
    static_cast<QVBoxLayout *>(periodKindStep->layout())->addStretch(1);

    periodStep = kit::groupBox(QStringLiteral("4"), this, QStringLiteral("GroupBox2"));
    periodHeading = new QLabel(QStringLiteral("Válassza ki a konkrét időszakot"), periodStep);
    periodHeading->setObjectName(QStringLiteral("Label2"));
    periodList = new QListWidget(periodStep);
    periodList->setObjectName(QStringLiteral("ListBox2"));
    periodList->setMinimumSize(140, 160);
    periodStep->layout()->addWidget(periodHeading);
    periodStep->layout()->addWidget(periodList);

    ownerLabel = kit::named(m_cars->owner, QStringLiteral("Label3"));
    leaveButton = new QPushButton(QStringLiteral("Kilépés"), this);
    leaveButton->setObjectName(QStringLiteral("Button1"));
    printButton = new QPushButton(QStringLiteral("Nyomtatás"), this);
    printButton->setObjectName(QStringLiteral("Button2"));
    helpButton = makeHelpImage(this);
    helpButton->setToolTip(QStringLiteral("Súgó a program ezen funkciójáról"));

    auto *steps = new QHBoxLayout;
    steps->addWidget(carStep, 2);
    steps->addWidget(contentStep, 1);
    steps->addWidget(periodKindStep, 1);
    steps->addWidget(periodStep, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(helpButton);
    bottom->addWidget(ownerLabel, 1);
    bottom->addWidget(printButton);
    bottom->addWidget(leaveButton);
    auto *main = new QVBoxLayout(this);
    main->setSizeConstraint(QLayout::SetFixedSize);  // not resizable, sized to its content
    main->addLayout(steps);
    main->addLayout(bottom);

    // A list that gets the focus makes its first row current without choosing it; only a
    // selection counts, and selections made by the program are made with signals blocked.
    connect(plateList, &QListWidget::itemSelectionChanged, this, &ReportSelectionWindow::onCarChosen);
    // RadioGroup::clicked carries the chosen index, which the slots use directly.
    connect(contentChoice, &RadioGroup::clicked, this, &ReportSelectionWindow::onContentChosen);
    connect(periodKindChoice, &RadioGroup::clicked, this, &ReportSelectionWindow::onPeriodKindChosen);
    connect(periodList, &QListWidget::itemSelectionChanged, this, &ReportSelectionWindow::onPeriodChosen);
    connect(printButton, &QPushButton::clicked, this, &ReportSelectionWindow::onPrintClicked);
    connect(leaveButton, &QPushButton::clicked, this, [this] { leave(); });
    connect(helpButton, &QToolButton::clicked, this, [this] { showHelpTopic(this, TopicReports); });
}

void ReportSelectionWindow::showEvent(QShowEvent *e)
{
    CommandDialog::showEvent(e);
    // Only a show made by the program resets the steps; a spontaneous show from the window system,
    // such as restoring a minimised window, keeps the choices.
    if (!e->spontaneous())
        resetSteps();
}

void ReportSelectionWindow::clearList(QListWidget *list)
{
    // Blocked so clearing does not run onCarChosen or onPeriodChosen; NoUpdate removes the current
    // row without creating a selection.
    const QSignalBlocker block(list);
    list->clearSelection();
    list->setCurrentRow(-1, QItemSelectionModel::NoUpdate);
}

void ReportSelectionWindow::resetSteps()
{
    {
        BusyCursor busy;
        const QSignalBlocker block(plateList);
        // Refilling the car list with signals blocked does not count as choosing a car.
        m_cars->fill(carChoices());
    }
    // Both radio groups are cleared and disabled until a car is chosen.
    for (RadioGroup *g : {contentChoice, periodKindChoice}) {
        g->setItemIndex(-1);
        g->setEnabled(false);
    }
    clearList(plateList);
    clearList(periodList);
    periodList->setEnabled(false);
    printButton->setEnabled(false);
    ownerLabel->clear();
}

QString ReportSelectionWindow::chosenPlate() const
{
    return m_cars->plate();
}

void ReportSelectionWindow::onCarChosen()
{
    {
        const QSignalBlocker block(periodList);
        // Cleared with signals blocked, so emptying the list does not call onPeriodChosen.
        periodList->clear();
    }
    contentChoice->setItemIndex(-1);
    const QString plate = chosenPlate();
    if (!plate.isEmpty()) {
        BusyCursor busy;
        QStringList items;
        // The content choices depend on the car: only the contents contentsFor returns for this
        // plate are offered.
        for (Content c : contentsFor(plate))
            items << contentText(c);
        contentChoice->setItems(items);
        contentChoice->setEnabled(true);
    }
    printButton->setEnabled(false);
    periodList->setEnabled(false);
    periodKindChoice->setEnabled(false);
    periodKindChoice->setItemIndex(-1);
}

void ReportSelectionWindow::onContentChosen(int index)
{
    // A real choice opens step 3; the kind is reset so the period list is rebuilt only by a new
    // kind choice.
    if (index >= 0)
        periodKindChoice->setEnabled(true);
    {
        const QSignalBlocker block(periodList);
        periodList->clear();
    }
    periodList->setEnabled(false);
    printButton->setEnabled(false);
    periodKindChoice->setItemIndex(-1);
}

void ReportSelectionWindow::onPeriodKindChosen(int index)
{
    // The content is recovered from its displayed text; with no choice the index is -1 and
    // QList::value returns an empty text.
    const auto content = contentFromText(contentChoice->items().value(contentChoice->itemIndex()));
    {
        BusyCursor busy;
        const QSignalBlocker block(periodList);
        periodList->clear();
        // The radio index is cast straight to PeriodKind, so the item order (year, quarter, month)
        // must follow the enum's order.
        if (content && index >= 0)
            periodList->addItems(periodsFor(chosenPlate(), *content, PeriodKind(index)));
    }
    // Clears the current row addItems may have left, so no period counts as chosen until the user
    // selects one.
    clearList(periodList);
    // An empty period list stays disabled.
    periodList->setEnabled(periodList->count() > 0);
    printButton->setEnabled(false);
}

void ReportSelectionWindow::onPeriodChosen()
{
    // Only enables the button; every earlier step disables it again.
    if (!periodList->selectedItems().isEmpty())
        printButton->setEnabled(true);
}

std::optional<ReportSelection> ReportSelectionWindow::selection() const
{
    const QString plate = chosenPlate();
    const auto content = contentFromText(contentChoice->items().value(contentChoice->itemIndex()));
    const QList<QListWidgetItem *> period = periodList->selectedItems();
    // All four steps must be chosen, and the period text must then be valid for its kind.
    if (plate.isEmpty() || !content || periodKindChoice->itemIndex() < 0 || period.isEmpty())
        return std::nullopt;
    ReportSelection s;
    s.plate = plate;
    s.content = *content;
    s.period.kind = PeriodKind(periodKindChoice->itemIndex());
    s.period.text = period.first()->text();
    if (!s.period.isValid())
        return std::nullopt;
    return s;
}

void ReportSelectionWindow::onPrintClicked()
{
    const std::optional<ReportSelection> chosen = selection();
    if (!chosen) {
        prompt::warning(this, QStringLiteral("Kérem válassza ki a gépjárművet, a nyomtatás tartalmát és az időszakot, "
                                             "majd nyomja meg újra a \"Nyomtatás\" gombot."));
        return;
    }
    bool rows = true;
    // Only some content and period kind pairs ask the question; answering yes means rows.
    if (asksRowsOrSummary(chosen->content, chosen->period.kind))
        rows = prompt::question(this, rowsOrSummaryQuestion());
    const Routine routine = routineFor(chosen->content, chosen->period.kind, rows);
    // A trip log is printed only after the audit lets it through.
    if (routine == Routine::TripLog && !checkedBeforePrinting(*chosen))
        return;
    run(routine, *chosen);
}

bool ReportSelectionWindow::checkedBeforePrinting(const ReportSelection &s)
{
    AuditResult result;
    {
        BusyCursor busy;
        // The audit runs over the period's dates with the kilometre rates stored now.
        result = auditPeriod(s.plate, s.period.range(), currentKmRates());
    }
    // A check that could not read its data does not hold the printout back; the log itself says
    // what it could not read.
    if (!result.ok() || result.findings.isEmpty())
        return true;
    // Yes prints anyway; no opens the findings in an AuditWindow and prints nothing.
    if (prompt::question(this, printAnywayQuestion(int(result.findings.size()))))
        return true;
    AuditWindow findings(this);
    findings.showFindings(s.plate, s.period.text, result.findings);
    prompt::showWindow(findings);
    return false;
}

void ReportSelectionWindow::run(Routine routine, const ReportSelection &s)
{
    printRoutine(this, routine, s);
}

// Dispatches each Routine to its printing function and returns whether that preview opened; a
// value outside the switch returns false.
bool printRoutine(QWidget *parent, Routine routine, const ReportSelection &s)
{
    switch (routine) {
    case Routine::TripLog:
        return printTripLog(parent, s);
    case Routine::TripSummary:
        return printTripSummary(parent, s);
    case Routine::RefuellingSummary:
        return printRefuellingSummary(parent, s);
    case Routine::ServiceSummary:
        return printServiceSummary(parent, s);
    case Routine::VignetteSummary:
        return printVignetteSummary(parent, s);
    case Routine::MonthExpenses:
        return printMonthExpenses(parent, s);
    case Routine::YearExpenses:
        return printYearExpenses(parent, s);
    case Routine::RefuellingListing:
        return printRefuellingListing(parent, s);
    case Routine::ServiceListing:
        return printServiceListing(parent, s);
    case Routine::VignetteListing:
        return printVignetteListing(parent, s);
    }
    return false;
}

} // namespace zirp
