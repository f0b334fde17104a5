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
    const QString title = auditTitle(plate, periodText);
    documentName = title;
    page.orientation = QPageLayout::Landscape;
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
    detail.add(Item::field(QStringLiteral("szoveg"), 52, 0.6)).box(225, 8).size(8).wrap();
    Band &summary = addBand(BandKind::Summary, 8);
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

    m_cars = new CarList(QStringLiteral("Melyik gépjármű adatait ellenőrizze a program?"), this);
    plateList = kit::named(m_cars->list, QStringLiteral("ListBox1"));
    plateList->setMinimumSize(200, 120);
    RadioGroup1 = new RadioGroup(QStringLiteral("RadioGroup1"), QStringLiteral("Időszak"),
                                 {QStringLiteral("Egy teljes évre"), QStringLiteral("Egy hónapra")}, this);
    ListBox2 = new QListWidget(this);
    ListBox2->setObjectName(QStringLiteral("ListBox2"));
    ListBox2->setMinimumSize(120, 120);
    Grid1 = new QTableWidget(0, 3, this);
    Grid1->setObjectName(QStringLiteral("Grid1"));
    Grid1->setHorizontalHeaderLabels({QStringLiteral("Gépjármű"), QStringLiteral("Dátum"), QStringLiteral("Megállapítás")});
    setUpReadOnlyGrid(Grid1);
    Grid1->setWordWrap(true);
    Grid1->setMinimumSize(900, 260);
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Ellenorzes = new QPushButton(QStringLiteral("Ellenőrzés"), this);
    Ellenorzes->setObjectName(QStringLiteral("Ellenorzes"));
    Nyomtatas = new QPushButton(QStringLiteral("Nyomtatás"), this);
    Nyomtatas->setObjectName(QStringLiteral("Nyomtatas"));
    Nyomtatas->setEnabled(false);
    leaveButton = new QPushButton(QStringLiteral("Kilépés"), this);
    leaveButton->setObjectName(QStringLiteral("Button1"));

    auto *choice = new QHBoxLayout;
    auto *carColumn = new QVBoxLayout;
    carColumn->addWidget(m_cars->heading);
    carColumn->addWidget(plateList);
    carColumn->addWidget(m_cars->owner);
    choice->addLayout(carColumn, 2);
    choice->addWidget(RadioGroup1, 1);
    choice->addWidget(ListBox2, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(Label2, 1);
    bottom->addWidget(Ellenorzes);
    bottom->addWidget(Nyomtatas);
    bottom->addWidget(leaveButton);
    auto *main = new QVBoxLayout(this);
    main->addLayout(choice);
    main->addWidget(Grid1, 1);
    main->addLayout(bottom);

    connect(m_cars, &CarList::carChosen, this, [this] { fillPeriods(); });
    connect(RadioGroup1, &RadioGroup::clicked, this, [this] { fillPeriods(); });
    connect(Ellenorzes, &QPushButton::clicked, this, &AuditWindow::EllenorzesClick);
    connect(Nyomtatas, &QPushButton::clicked, this, &AuditWindow::NyomtatasClick);
    connect(leaveButton, &QPushButton::clicked, this, [this] { leave(); });
}

void AuditWindow::showEvent(QShowEvent *e)
{
    CommandDialog::showEvent(e);
    if (e->spontaneous() || m_preloaded)
        return;
    BusyCursor busy;
    const QSignalBlocker block(plateList);
    m_cars->fill(carChoices());
    RadioGroup1->setItemIndex(0);
}

void AuditWindow::fillPeriods()
{
    ListBox2->clear();
    const QString plate = m_cars->plate();
    if (plate.isEmpty() || RadioGroup1->itemIndex() < 0)
        return;
    ListBox2->addItems(periodsFor(plate, Content::TripLog, PeriodKind(RadioGroup1->itemIndex())));
}

void AuditWindow::EllenorzesClick()
{
    const QString plate = m_cars->plate();
    const QList<QListWidgetItem *> period = ListBox2->selectedItems();
    if (plate.isEmpty() || period.isEmpty()) {
        prompt::information(this, QStringLiteral("Kérem válassza ki a gépjárművet és az időszakot, majd nyomja meg "
                                                 "újra az \"Ellenőrzés\" gombot."));
        return;
    }
    const QString text = period.first()->text();
    const std::optional<DateRange> range = auditRange(text);
    if (!range)
        return;
    AuditResult result;
    {
        BusyCursor busy;
        result = auditPeriod(plate, *range, appState().settings.kmforint);
    }
    if (!result.ok()) {
        prompt::error(this, reportDataErrorText(result.error));
        return;
    }
    showFindings(plate, text, result.findings);
}

void AuditWindow::showFindings(const QString &plate, const QString &periodText, const QList<AuditFinding> &findings)
{
    m_preloaded = true;
    m_plate = plate;
    m_period = periodText;
    m_findings = findings;
    Grid1->setRowCount(0);
    for (const AuditFinding &f : findings) {
        const int row = Grid1->rowCount();
        Grid1->insertRow(row);
        const QStringList cells{f.plate, f.daysText(), f.text};
        for (int c = 0; c < cells.size(); ++c)
            Grid1->setItem(row, c, new QTableWidgetItem(cells[c]));
    }
    Grid1->resizeRowsToContents();
    fitColumnsToWidth(Grid1);
    Label2->setText(findings.isEmpty()
                        ? QStringLiteral("A(z) %1 gépjármű %2 időszakában az ellenőrzés nem talált hibát.").arg(plate, periodText)
                        : QStringLiteral("A(z) %1 gépjármű %2 időszakában %3 megállapítás.")
                              .arg(plate, periodText).arg(findings.size()));
    Nyomtatas->setEnabled(true);
}

void AuditWindow::NyomtatasClick()
{
    if (m_plate.isEmpty())
        return;
    previewReport(this, [&](QString *) -> std::unique_ptr<report::Report> {
        return std::make_unique<AuditReport>(m_plate, m_period, m_findings);
    });
}

} // namespace zirp
