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

    GroupBox1 = kit::groupBox(QStringLiteral("1"), this, QStringLiteral("GroupBox1"));
    // The car list's owner line sits at the foot of the window, not in the step.
    m_cars = new CarList(QStringLiteral("Kérem válassza ki, hogy az adatbázisban szereplő gépjárművek közül melyik "
                                        "adatait szeretné kinyomtatni:"),
                         this);
    Label1 = kit::named(m_cars->heading, QStringLiteral("Label1"));
    Label1->setMinimumHeight(Label1->fontMetrics().lineSpacing() * 3);
    ListBox1 = kit::named(m_cars->list, QStringLiteral("ListBox1"));
    ListBox1->setMinimumSize(200, 160);
    GroupBox1->layout()->addWidget(Label1);
    GroupBox1->layout()->addWidget(ListBox1);

    GroupBox4 = kit::groupBox(QStringLiteral("2"), this, QStringLiteral("GroupBox4"));
    RadioGroup2 = new RadioGroup(QStringLiteral("RadioGroup2"), QStringLiteral("Nyomtatás tartalma?"), {}, GroupBox4);
    GroupBox4->layout()->addWidget(RadioGroup2);
    static_cast<QVBoxLayout *>(GroupBox4->layout())->addStretch(1);

    GroupBox3 = kit::groupBox(QStringLiteral("3"), this, QStringLiteral("GroupBox3"));
    RadioGroup1 = new RadioGroup(QStringLiteral("RadioGroup1"), QStringLiteral("Nyomtatás időszaka?"),
                                 {QStringLiteral("Egy teljes évre"), QStringLiteral("Egy hónapra")}, GroupBox3);
    GroupBox3->layout()->addWidget(RadioGroup1);
    static_cast<QVBoxLayout *>(GroupBox3->layout())->addStretch(1);

    GroupBox2 = kit::groupBox(QStringLiteral("4"), this, QStringLiteral("GroupBox2"));
    Label2 = new QLabel(QStringLiteral("Válassza ki a konkrét időszakot"), GroupBox2);
    Label2->setObjectName(QStringLiteral("Label2"));
    ListBox2 = new QListWidget(GroupBox2);
    ListBox2->setObjectName(QStringLiteral("ListBox2"));
    ListBox2->setMinimumSize(140, 160);
    GroupBox2->layout()->addWidget(Label2);
    GroupBox2->layout()->addWidget(ListBox2);

    Label3 = kit::named(m_cars->owner, QStringLiteral("Label3"));
    Button1 = new QPushButton(QStringLiteral("Kilépés"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("Nyomtatás"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Image1 = makeHelpImage(this);
    Image1->setToolTip(QStringLiteral("Súgó a program ezen funkciójáról"));

    auto *steps = new QHBoxLayout;
    steps->addWidget(GroupBox1, 2);
    steps->addWidget(GroupBox4, 1);
    steps->addWidget(GroupBox3, 1);
    steps->addWidget(GroupBox2, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(Image1);
    bottom->addWidget(Label3, 1);
    bottom->addWidget(Button2);
    bottom->addWidget(Button1);
    auto *main = new QVBoxLayout(this);
    main->setSizeConstraint(QLayout::SetFixedSize);  // not resizable, sized to its content
    main->addLayout(steps);
    main->addLayout(bottom);

    // A list that gets the focus makes its first row current without choosing it; only a
    // selection counts, and selections made by the program are made with signals blocked.
    connect(ListBox1, &QListWidget::itemSelectionChanged, this, &ReportSelectionWindow::ListBox1Click);
    connect(RadioGroup2, &RadioGroup::clicked, this, &ReportSelectionWindow::RadioGroup2Click);
    connect(RadioGroup1, &RadioGroup::clicked, this, &ReportSelectionWindow::RadioGroup1Click);
    connect(ListBox2, &QListWidget::itemSelectionChanged, this, &ReportSelectionWindow::ListBox2Click);
    connect(Button2, &QPushButton::clicked, this, &ReportSelectionWindow::Button2Click);
    connect(Button1, &QPushButton::clicked, this, [this] { leave(); });
    connect(Image1, &QToolButton::clicked, this, [this] { showHelpTopic(this, TopicReports); });
}

void ReportSelectionWindow::showEvent(QShowEvent *e)
{
    CommandDialog::showEvent(e);
    if (!e->spontaneous())
        FormShow();
}

void ReportSelectionWindow::clearList(QListWidget *list)
{
    const QSignalBlocker block(list);
    list->clearSelection();
    list->setCurrentRow(-1, QItemSelectionModel::NoUpdate);
}

void ReportSelectionWindow::FormShow()
{
    {
        BusyCursor busy;
        const QSignalBlocker block(ListBox1);
        m_cars->fill(carChoices());
    }
    for (RadioGroup *g : {RadioGroup2, RadioGroup1}) {
        g->setItemIndex(-1);
        g->setEnabled(false);
    }
    clearList(ListBox1);
    clearList(ListBox2);
    ListBox2->setEnabled(false);
    Button2->setEnabled(false);
    Label3->clear();
}

QString ReportSelectionWindow::chosenPlate() const
{
    return m_cars->plate();
}

void ReportSelectionWindow::ListBox1Click()
{
    {
        const QSignalBlocker block(ListBox2);
        ListBox2->clear();
    }
    RadioGroup2->setItemIndex(-1);
    const QString plate = chosenPlate();
    if (!plate.isEmpty()) {
        BusyCursor busy;
        QStringList items;
        for (Content c : contentsFor(plate))
            items << contentText(c);
        RadioGroup2->setItems(items);
        RadioGroup2->setEnabled(true);
    }
    Button2->setEnabled(false);
    ListBox2->setEnabled(false);
    RadioGroup1->setEnabled(false);
    RadioGroup1->setItemIndex(-1);
}

void ReportSelectionWindow::RadioGroup2Click(int index)
{
    if (index >= 0)
        RadioGroup1->setEnabled(true);
    {
        const QSignalBlocker block(ListBox2);
        ListBox2->clear();
    }
    ListBox2->setEnabled(false);
    Button2->setEnabled(false);
    RadioGroup1->setItemIndex(-1);
}

void ReportSelectionWindow::RadioGroup1Click(int index)
{
    const auto content = contentFromText(RadioGroup2->items().value(RadioGroup2->itemIndex()));
    {
        BusyCursor busy;
        const QSignalBlocker block(ListBox2);
        ListBox2->clear();
        if (content && index >= 0)
            ListBox2->addItems(periodsFor(chosenPlate(), *content, PeriodKind(index)));
    }
    clearList(ListBox2);
    ListBox2->setEnabled(ListBox2->count() > 0);
    Button2->setEnabled(false);
}

void ReportSelectionWindow::ListBox2Click()
{
    if (!ListBox2->selectedItems().isEmpty())
        Button2->setEnabled(true);
}

std::optional<ReportSelection> ReportSelectionWindow::selection() const
{
    const QString plate = chosenPlate();
    const auto content = contentFromText(RadioGroup2->items().value(RadioGroup2->itemIndex()));
    const QList<QListWidgetItem *> period = ListBox2->selectedItems();
    if (plate.isEmpty() || !content || RadioGroup1->itemIndex() < 0 || period.isEmpty())
        return std::nullopt;
    ReportSelection s;
    s.plate = plate;
    s.content = *content;
    s.period.kind = PeriodKind(RadioGroup1->itemIndex());
    s.period.text = period.first()->text();
    if (!s.period.isValid())
        return std::nullopt;
    return s;
}

void ReportSelectionWindow::Button2Click()
{
    const std::optional<ReportSelection> chosen = selection();
    if (!chosen) {
        prompt::warning(this, QStringLiteral("Kérem válassza ki a gépjárművet, a nyomtatás tartalmát és az időszakot, "
                                             "majd nyomja meg újra a \"Nyomtatás\" gombot."));
        return;
    }
    bool rows = true;
    if (asksRowsOrSummary(chosen->content, chosen->period.kind))
        rows = prompt::question(this, rowsOrSummaryQuestion());
    const Routine routine = routineFor(chosen->content, chosen->period.kind, rows);
    if (routine == Routine::TripLog && !checkedBeforePrinting(*chosen))
        return;
    run(routine, *chosen);
}

bool ReportSelectionWindow::checkedBeforePrinting(const ReportSelection &s)
{
    AuditResult result;
    {
        BusyCursor busy;
        result = auditPeriod(s.plate, s.period.range(), appState().settings.kmforint);
    }
    // A check that could not read its data does not hold the printout back; the log itself says
    // what it could not read.
    if (!result.ok() || result.findings.isEmpty())
        return true;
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
