/*
 * Wraps a CarList in a page with help, exit and next buttons, exposing its heading, list and owner
 * label under fixed object names. The list's own choice only enables the next button; the plate
 * leaves through carChosen when next is clicked. fill() loads the cars from the installed source,
 * and setNextNeedsPlate decides whether next waits for a chosen plate.
 */
#include "base/ui/carselectpage.h"

#include "base/ui/busy.h"
#include "base/ui/help.h"
#include "base/ui/prompt.h"
#include "base/ui/widgetkit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace zirp {

using kit::named;

CarSelectPage::CarSelectPage(const QString &heading, QWidget *parent)
    : QWidget(parent)
    , m_cars(new CarList(heading, this))
{
    setObjectName(QStringLiteral("CarSelectPage"));
    headingLabel = named(m_cars->heading, QStringLiteral("Label1"));
    plateList = named(m_cars->list, QStringLiteral("ListBox1"));
    ownerLabel = named(m_cars->owner, QStringLiteral("CarLabel"));
    nextButton = kit::makeButton(QStringLiteral("Tovább"), QStringLiteral("Button2"), this);
    exitButton = kit::makeButton(QStringLiteral("Kilépés"), QStringLiteral("Button1"), this);
    helpButton = makeHelpImage(this);

    auto *listRow = new QHBoxLayout;
    listRow->addWidget(plateList, 1);
    listRow->addWidget(ownerLabel, 1, Qt::AlignTop);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(helpButton);
    buttons->addStretch(1);
    buttons->addWidget(exitButton);
    buttons->addWidget(nextButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(headingLabel);
    layout->addLayout(listRow, 1);
    layout->addLayout(buttons);

    connect(m_cars, &CarList::carChosen, this, &CarSelectPage::onPlateChosen);
    connect(nextButton, &QPushButton::clicked, this, &CarSelectPage::onNextClicked);
    connect(exitButton, &QPushButton::clicked, this, &CarSelectPage::exitRequested);
    connect(helpButton, &QToolButton::clicked, this, &CarSelectPage::helpRequested);
}

void CarSelectPage::setNextNeedsPlate(bool on)
{
    m_nextNeedsPlate = on;
    // With the rule on, next stays enabled only while a plate is chosen; with it off, next is
    // always enabled.
    nextButton->setEnabled(!on || !plate().isEmpty());
}

void CarSelectPage::fill(const QList<Car> &cars)
{
    m_cars->fill(cars);
    // A refill forgets the choice, so with the rule on next stays disabled until a new click
    // reaches onPlateChosen.
    nextButton->setEnabled(!m_nextNeedsPlate);
}

void CarSelectPage::fill()
{
    BusyCursor busy;
    // Without a car source the list is emptied.
    fill(m_source ? m_source() : QList<Car>());
}

QString CarSelectPage::plate() const
{
    return m_cars->plate();
}

void CarSelectPage::onPlateChosen()
{
    // The car list has shown the owner of the chosen plate.
    if (!plate().isEmpty())
        nextButton->setEnabled(true);
}

void CarSelectPage::onNextClicked()
{
    const QString p = plate();
    // Reachable when the rule is off; the message is shown instead of emitting carChosen.
    if (p.isEmpty()) {
        prompt::information(this, m_noPlateMessage);
        return;
    }
    emit carChosen(p);
}

} // namespace zirp
