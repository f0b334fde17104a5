/*
 * Runs the audit and the re-pricing of one car's period, and prints the findings. The window
 * offers the cars, a period kind and the car's trip-log periods, and chosen turns the picked
 * period text into a date range. Checking fills the grid with findings and keeps the plate, period
 * and findings for printing, which AuditReport lays out on a landscape page. Re-pricing shows its
 * plan in the same grid, asks before writing, and runs the check again once the plan is stored.
 * m_preloaded records that findings were shown, so a later show does not refill the car list.
 */
#include "reports/ui/auditwindow.h"

#include "base/appstate.h"
#include "base/regional.h"
#include "base/ui/busy.h"
#include "base/ui/prompt.h"
#include "base/ui/radiogroup.h"
#include "base/ui/readonlygrid.h"
#include "base/ui/steps.h"
#include "base/ui/widgetkit.h"
#include "data/car.h"
#include "reports/reprice.h"
#include "reports/selection.h"
#include "reports/ui/reportparts.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <QTableWidget>
#include <QVBoxLayout>

namespace zirp {

using namespace reports;

namespace reports {

AuditReport::AuditReport(const QString &plate, const QString &periodText, const QList<AuditFinding> &findings)
{
    using report::Band;
    using report::BandKind;
    using report::Item;
    // The same title names the document and fills its title band.
    const QString title = auditTitle(plate, periodText);
    documentName = title;
    page.orientation = QPageLayout::Landscape;
    // These column names are the ones the detail band's fields read, so the two must match.
    data.columns = {QStringLiteral("napok"), QStringLiteral("szoveg")};
    for (const AuditFinding &f : findings)
        data.addRow({f.daysText(), f.text});
    addPageHeader(*this, 7.3);
    Band &titleBand = addBand(BandKind::Title, 14);
    titleBand.ruleBelow = true;
    addTitleText(titleBand, title);
    Band &detail = addBand(BandKind::Detail, 9);
    detail.ruleBelow = true;
    detail.add(Item::field(QStringLiteral("napok"), 2, 0.6)).box(48, 8).size(8);
    // The text field wraps, so a long finding grows its row instead of being cut off.
    detail.add(Item::field(QStringLiteral("szoveg"), 52, 0.6)).box(225, 8).size(8).wrap();
    Band &summary = addBand(BandKind::Summary, 8);
    // The summary counts the findings, or says no fault was found when the list is empty.
    summary.add(Item::label(findings.isEmpty() ? QStringLiteral("Az ellenőrzés nem talált hibát.")
                                               : QStringLiteral("Összesen %1 megállapítás.").arg(findings.size()),
                            2, 1.5));
    addPageFooter(*this, 6.5, true, 162.3);
}

} // namespace reports

AuditWindow::AuditWindow(QWidget *parent) : CommandDialog(parent)
{
    setObjectName(QStringLiteral("Tellenorzes"));
    setWindowTitle(QStringLiteral("Ellenőrzés"));

    // CarList provides the plate list, its heading and the owner line, and the window only lays
    // them out.
    m_cars = new CarList(QStringLiteral("Melyik gépjármű adatait ellenőrizze a program?"), this);
    plateList = kit::named(m_cars->list, QStringLiteral("ListBox1"));
    plateList->setMinimumSize(200, 120);
    periodKindChoice = new RadioGroup(QStringLiteral("RadioGroup1"), QStringLiteral("Időszak"),
                                 {QStringLiteral("Egy teljes évre"), QStringLiteral("Egy negyedévre"), QStringLiteral("Egy hónapra")}, this);
    periodList = new QListWidget(this);
    periodList->setObjectName(QStringLiteral("ListBox2"));
    periodList->setMinimumSize(120, 120);
    // The three columns are the plate, the day text and the finding.
    findingsGrid = new QTableWidget(0, 3, this);
    findingsGrid->setObjectName(QStringLiteral("Grid1"));
    findingsGrid->setHorizontalHeaderLabels(
        {QStringLiteral("Gépjármű"), QStringLiteral("Dátum"), QStringLiteral("Megállapítás")});
    setUpReadOnlyGrid(findingsGrid);
    // A finding is read whole: it wraps within its column and its row grows with it, whatever
    // the width the grid gets (also when findings are shown before the window is).
    findingsGrid->setWordWrap(true);
    findingsGrid->setTextElideMode(Qt::ElideNone);
    findingsGrid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    findingsGrid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    findingsGrid->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    findingsGrid->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    findingsGrid->setMinimumSize(900, 260);
    findingsCountLabel = new QLabel(this);
    findingsCountLabel->setWordWrap(true);
    findingsCountLabel->setObjectName(QStringLiteral("Label2"));
    checkButton = new QPushButton(QStringLiteral("Ellenőrzés"), this);
    checkButton->setObjectName(QStringLiteral("Ellenorzes"));
    repriceButton = new QPushButton(QStringLiteral("Újraárazás"), this);
    repriceButton->setObjectName(QStringLiteral("Ujraarazas"));
    printButton = new QPushButton(QStringLiteral("Nyomtatás"), this);
    printButton->setObjectName(QStringLiteral("Nyomtatas"));
    // Printing stays off until findings are shown, because it prints the stored findings.
    printButton->setEnabled(false);
    leaveButton = new QPushButton(QStringLiteral("Kilépés"), this);
    leaveButton->setObjectName(QStringLiteral("Button1"));

    auto *choice = new QHBoxLayout;
    auto *carColumn = new QVBoxLayout;
    carColumn->addWidget(m_cars->heading);
    carColumn->addWidget(plateList);
    carColumn->addWidget(m_cars->owner);
    choice->addLayout(carColumn, 2);
    choice->addWidget(periodKindChoice, 1);
    choice->addWidget(periodList, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(findingsCountLabel, 1);
    bottom->addWidget(checkButton);
    bottom->addWidget(repriceButton);
    bottom->addWidget(printButton);
    bottom->addWidget(leaveButton);
    auto *main = new QVBoxLayout(this);
    // SetMinimumSize keeps the window from shrinking below its contents' minimum size, such as the
    // grid's 900 by 260.
    main->setSizeConstraint(QLayout::SetMinimumSize);
    main->addLayout(choice);
    main->addWidget(findingsGrid, 1);
    main->addLayout(bottom);

    // Choosing a car or a period kind refills the periods, which drops any selected period.
    connect(m_cars, &CarList::carChosen, this, [this] { fillPeriods(); });
    connect(periodKindChoice, &RadioGroup::clicked, this, [this] { fillPeriods(); });
    connect(checkButton, &QPushButton::clicked, this, &AuditWindow::onCheckClicked);
    connect(repriceButton, &QPushButton::clicked, this, &AuditWindow::onRepriceClicked);
    connect(printButton, &QPushButton::clicked, this, &AuditWindow::onPrintClicked);
    connect(leaveButton, &QPushButton::clicked, this, [this] { leave(); });
}

void AuditWindow::showEvent(QShowEvent *e)
{
    CommandDialog::showEvent(e);
    // A spontaneous show, such as a minimised window coming back, and a window whose findings were
    // already shown both keep their lists; only a programmatic show before that fills the cars.
    if (e->spontaneous() || m_preloaded)
        return;
    BusyCursor busy;
    // The list's signals stay blocked while it is refilled, until the blocker leaves scope.
    const QSignalBlocker block(plateList);
    m_cars->fill(carChoices());
    // The first kind, a full year, is preselected.
    periodKindChoice->setItemIndex(0);
}

void AuditWindow::fillPeriods()
{
    periodList->clear();
    const QString plate = m_cars->plate();
    // With no car or no kind chosen, the period list stays empty.
    if (plate.isEmpty() || periodKindChoice->itemIndex() < 0)
        return;
    // The cast relies on the radio items being in PeriodKind's order. The periods always come from
    // the trip log, whatever the audit reads.
    periodList->addItems(periodsFor(plate, Content::TripLog, PeriodKind(periodKindChoice->itemIndex())));
}

bool AuditWindow::chosen(QString *plate, QString *periodText, DateRange *range)
{
    *plate = m_cars->plate();
    // Only the first selected period is used.
    const QList<QListWidgetItem *> period = periodList->selectedItems();
    if (plate->isEmpty() || period.isEmpty()) {
        prompt::information(this, QStringLiteral("Kérem válassza ki a gépjárművet és az időszakot, majd nyomja meg "
                                                 "újra a gombot."));
        return false;
    }
    *periodText = period.first()->text();
    const std::optional<DateRange> r = auditRange(*periodText);
    // A period text that gives no range returns false, with no message shown here.
    if (!r)
        return false;
    *range = *r;
    return true;
}

void AuditWindow::onCheckClicked()
{
    QString plate, text;
    DateRange range;
    if (!chosen(&plate, &text, &range))
        return;
    AuditResult result;
    {
        // The busy cursor ends with the block, before any message appears.
        BusyCursor busy;
        result = auditPeriod(plate, range, currentKmRates());
    }
    if (!result.ok()) {
        prompt::error(this, reportDataErrorText(result.error));
        return;
    }
    showFindings(plate, text, result.findings);
}

void AuditWindow::onRepriceClicked()
{
    QString plate, text;
    DateRange range;
    if (!chosen(&plate, &text, &range))
        return;
    RepricePlan plan;
    {
        BusyCursor busy;
        plan = planReprice(plate, range, currentKmRates());
    }
    // A failed read is shown as an error. A plan that cannot be applied, because of unpriced days
    // or no changes, only informs the user with its total text.
    if (!plan.ok()) {
        prompt::error(this, reportDataErrorText(plan.error));
        return;
    }
    if (!plan.canApply()) {
        prompt::information(this, repriceTotalText(plan));
        return;
    }
    // The preview stands in the grid while the question is asked.
    printButton->setEnabled(false);
    findingsGrid->setRowCount(0);
    for (const RepricedTrip &t : plan.changes) {
        const int row = findingsGrid->rowCount();
        findingsGrid->insertRow(row);
        const QStringList cells{plate, regional::formatDate(t.day), repriceChangeText(t)};
        for (int c = 0; c < cells.size(); ++c)
            findingsGrid->setItem(row, c, new QTableWidgetItem(cells[c]));
    }
    findingsGrid->resizeRowsToContents();
    fitColumnsToWidth(findingsGrid);
    findingsCountLabel->setText(repriceTotalText(plan));
    // Declining leaves the preview in the grid, and nothing is written.
    if (!prompt::question(this, repriceTotalText(plan) + QStringLiteral(" Tárolja az új értékeket?")))
        return;
    QString error;
    bool done = false;
    {
        BusyCursor busy;
        done = applyReprice(plan, &error);
    }
    if (!done) {
        prompt::error(this, repriceFailedText(error));
        return;
    }
    prompt::information(this, repriceDoneText(plan));
    // The check runs again on the same choice, replacing the preview with fresh findings and
    // turning printing back on.
    onCheckClicked();
}

void AuditWindow::showFindings(const QString &plate, const QString &periodText, const QList<AuditFinding> &findings)
{
    // From here on, showEvent leaves the lists as they are.
    m_preloaded = true;
    // The plate, period and findings are kept for onPrintClicked.
    m_plate = plate;
    m_period = periodText;
    m_findings = findings;
    findingsGrid->setRowCount(0);
    for (const AuditFinding &f : findings) {
        const int row = findingsGrid->rowCount();
        findingsGrid->insertRow(row);
        const QStringList cells{f.plate, f.daysText(), f.text};
        for (int c = 0; c < cells.size(); ++c) {
            auto *item = new QTableWidgetItem(cells[c]);
            // The tooltip carries the whole cell text.
            item->setToolTip(cells[c]);
            findingsGrid->setItem(row, c, item);
        }
    }
    findingsCountLabel->setText(
        findings.isEmpty()
            ? QStringLiteral("A(z) %1 gépjármű %2 időszakában az ellenőrzés nem talált hibát.").arg(plate, periodText)
            : QStringLiteral("A(z) %1 gépjármű %2 időszakában %3 megállapítás.")
                  .arg(plate, periodText)
                  .arg(findings.size()));
    printButton->setEnabled(true);
}

void AuditWindow::onPrintClicked()
{
    // Nothing is printed until findings have been shown once.
    if (m_plate.isEmpty())
        return;
    // The builder captures by reference and leaves its error argument unused; it builds the report
    // from the kept plate, period and findings.
    previewReport(this, [&](QString *) -> std::unique_ptr<report::Report> {
        return std::make_unique<AuditReport>(m_plate, m_period, m_findings);
    });
}

} // namespace zirp
