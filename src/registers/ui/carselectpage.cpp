/*
 * Lets the user pick one car plate from a sorted, single-selection list, shows that car's owner
 * and type beside the list, and emits carChosen with the plate when Tovább is pressed. fill loads
 * the plates, either from cars::plates() or from a given list, and resets the selection, the side
 * label and Tovább. setNextNeedsPlate decides whether Tovább stays disabled until a plate is
 * selected. Both the click handler and the Tovább handler read the selection through plate(), so
 * an empty selection never reaches carChosen.
 */
#include "registers/ui/carselectpage.h"

#include "base/ui/busy.h"
#include "base/ui/help.h"
#include "base/ui/prompt.h"
#include "registers/cars.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace zirp {

CarSelectPage::CarSelectPage(const QString &heading, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("CarSelectPage"));
    Label1 = new QLabel(heading, this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setSortingEnabled(true);
    ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    CarLabel = new QLabel(this);
    CarLabel->setObjectName(QStringLiteral("CarLabel"));
    CarLabel->setWordWrap(true);
    Button2 = new QPushButton(QStringLiteral("Tovább"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button1 = new QPushButton(QStringLiteral("Kilépés"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Image1 = makeHelpImage(this);

    auto *listRow = new QHBoxLayout;
    listRow->addWidget(ListBox1, 1);
    listRow->addWidget(CarLabel, 1, Qt::AlignTop);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(Image1);
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addLayout(listRow, 1);
    layout->addLayout(buttons);

    connect(ListBox1, &QListWidget::itemClicked, this, &CarSelectPage::ListBox1Click);
    // currentRowChanged also fires on keyboard moves, so arrow keys update the label as a click
    // does; the currentItem check skips the -1 row that clear and setCurrentRow(-1) produce in
    // fill.
    connect(ListBox1, &QListWidget::currentRowChanged, this, [this] {
        if (ListBox1->currentItem())
            ListBox1Click();
    });
    connect(Button2, &QPushButton::clicked, this, &CarSelectPage::Button2Click);
    connect(Button1, &QPushButton::clicked, this, &CarSelectPage::exitRequested);
    connect(Image1, &QToolButton::clicked, this, &CarSelectPage::helpRequested);
}

void CarSelectPage::setNextNeedsPlate(bool on)
{
    m_nextNeedsPlate = on;
    // With the rule on and nothing selected, Tovább is disabled; turning the rule off enables it
    // whatever the selection.
    Button2->setEnabled(!on || !plate().isEmpty());
}

void CarSelectPage::fill(const QStringList &plates)
{
    ListBox1->clear();
    ListBox1->addItems(plates);
    // Clearing both the current row and the selection leaves plate() empty, so the label and the
    // rule start from nothing picked.
    ListBox1->setCurrentRow(-1);
    ListBox1->clearSelection();
    CarLabel->clear();
    Button2->setEnabled(!m_nextNeedsPlate);
}

void CarSelectPage::fill()
{
    BusyCursor busy;
    fill(cars::plates());
}

QString CarSelectPage::plate() const
{
    const QList<QListWidgetItem *> sel = ListBox1->selectedItems();
    return sel.isEmpty() ? QString() : sel.first()->text();
}

void CarSelectPage::ListBox1Click()
{
    const QString p = plate();
    if (p.isEmpty())
        return;
    CarLabel->setText(cars::ownerAndType(p));
    // This is what lifts the block that fill puts on Tovább when the rule is on.
    Button2->setEnabled(true);
}

void CarSelectPage::Button2Click()
{
    const QString p = plate();
    if (p.isEmpty()) {
        // Reached only when the rule is off and nothing is selected; the message is shown instead
        // of emitting.
        prompt::information(this, m_noPlateMessage);
        return;
    }
    emit carChosen(p);
}

} // namespace zirp
