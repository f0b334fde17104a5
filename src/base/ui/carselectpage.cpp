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
    Label1 = named(m_cars->heading, QStringLiteral("Label1"));
    ListBox1 = named(m_cars->list, QStringLiteral("ListBox1"));
    CarLabel = named(m_cars->owner, QStringLiteral("CarLabel"));
    Button2 = kit::makeButton(QStringLiteral("Tovább"), QStringLiteral("Button2"), this);
    Button1 = kit::makeButton(QStringLiteral("Kilépés"), QStringLiteral("Button1"), this);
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

    connect(m_cars, &CarList::carChosen, this, &CarSelectPage::ListBox1Click);
    connect(Button2, &QPushButton::clicked, this, &CarSelectPage::Button2Click);
    connect(Button1, &QPushButton::clicked, this, &CarSelectPage::exitRequested);
    connect(Image1, &QToolButton::clicked, this, &CarSelectPage::helpRequested);
}

void CarSelectPage::setNextNeedsPlate(bool on)
{
    m_nextNeedsPlate = on;
    Button2->setEnabled(!on || !plate().isEmpty());
}

void CarSelectPage::fill(const QList<Car> &cars)
{
    m_cars->fill(cars);
    Button2->setEnabled(!m_nextNeedsPlate);
}

void CarSelectPage::fill()
{
    BusyCursor busy;
    fill(m_source ? m_source() : QList<Car>());
}

QString CarSelectPage::plate() const
{
    return m_cars->plate();
}

void CarSelectPage::ListBox1Click()
{
    // The car list has shown the owner of the chosen plate.
    if (!plate().isEmpty())
        Button2->setEnabled(true);
}

void CarSelectPage::Button2Click()
{
    const QString p = plate();
    if (p.isEmpty()) {
        prompt::information(this, m_noPlateMessage);
        return;
    }
    emit carChosen(p);
}

} // namespace zirp
