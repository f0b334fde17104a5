#include "registers/ui/odometerreadingswindow.h"

#include "base/regional.h"
#include "base/ui/datepicker.h"
#include "base/ui/keyfilters.h"
#include "base/ui/prompt.h"
#include "base/ui/readonlygrid.h"
#include "base/ui/widgetkit.h"
#include "data/readings.h"
#include "expenses/odometer.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace zirp {

OdometerReadingsWindow::OdometerReadingsWindow(const QString &plate, QWidget *parent) : QDialog(parent), m_plate(plate)
{
    setObjectName(QStringLiteral("Tkmora"));
    setWindowTitle(QStringLiteral("Km-óra állások"));
    Label1 = new QLabel(QStringLiteral("A(z) %1 rendszámú gépjármű km-óra állásai (tankolások, szervizelések és a "
                                       "saját rögzítések):").arg(plate), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Grid1 = new QTableWidget(0, 3, this);
    Grid1->setObjectName(QStringLiteral("Grid1"));
    Grid1->setHorizontalHeaderLabels({QStringLiteral("Dátum"), QStringLiteral("Km-óra állás"), QStringLiteral("Forrás")});
    setUpReadOnlyGrid(Grid1);
    Grid1->setMinimumSize(420, 300);
    DateTimePicker1 = makeDatePicker(QStringLiteral("DateTimePicker1"), this);
    DateTimePicker1->setDate(QDate::currentDate());
    // One digit past the rule set's range: a longer reading is refused with its message, never cut.
    km = kit::lineEdit(QStringLiteral("km"), 7, this);
    installKeyFilter(km, KeyFilter::Numeric);
    save = new QPushButton(QStringLiteral("Rögzítés"), this);
    save->setObjectName(QStringLiteral("save"));
    save->setDefault(true);  // Enter in the km field records the reading
    erase = new QPushButton(QStringLiteral("Törlés"), this);
    erase->setObjectName(QStringLiteral("erase"));
    leaveButton = new QPushButton(QStringLiteral("Kilépés"), this);
    leaveButton->setObjectName(QStringLiteral("Button1"));

    auto *entry = new QHBoxLayout;
    entry->addWidget(new QLabel(QStringLiteral("Dátum:"), this));
    entry->addWidget(DateTimePicker1);
    entry->addWidget(new QLabel(QStringLiteral("Km-óra állás:"), this));
    entry->addWidget(km);
    entry->addWidget(save);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(erase);
    bottom->addWidget(leaveButton);
    auto *main = new QVBoxLayout(this);
    main->addWidget(Label1);
    main->addWidget(Grid1, 1);
    main->addLayout(entry);
    main->addLayout(bottom);

    connect(save, &QPushButton::clicked, this, &OdometerReadingsWindow::saveClick);
    connect(erase, &QPushButton::clicked, this, &OdometerReadingsWindow::eraseClick);
    connect(leaveButton, &QPushButton::clicked, this, &QDialog::accept);
    refresh();
}

void OdometerReadingsWindow::refresh()
{
    Grid1->setRowCount(0);
    m_ownIds.clear();
    QString error;
    const auto readings = loadReadings(m_plate, &error);
    if (!readings) {
        prompt::error(this, QStringLiteral("A km-óra állások beolvasása nem sikerült: ") + error);
        return;
    }
    for (const OdometerReading &r : *readings) {
        const int row = Grid1->rowCount();
        Grid1->insertRow(row);
        Grid1->setItem(row, 0, new QTableWidgetItem(regional::formatDate(r.date)));
        auto *kmItem = new QTableWidgetItem(regional::formatInt(r.km) + QStringLiteral(" km"));
        kmItem->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        Grid1->setItem(row, 1, kmItem);
        Grid1->setItem(row, 2, new QTableWidgetItem(readingSourceText(r.source)));
        m_ownIds << (r.source == ReadingSource::Own ? r.id : 0);
    }
    fitColumnsToWidth(Grid1);
}

void OdometerReadingsWindow::saveClick()
{
    QStringList errors;
    if (!expenses::addOwnReading({m_plate, DateTimePicker1->date(), km->text()}, &errors)) {
        prompt::information(this, errors.join(QLatin1Char('\n')));
        km->setFocus();
        return;
    }
    km->clear();
    refresh();
}

void OdometerReadingsWindow::eraseClick()
{
    const int row = Grid1->currentRow();
    if (row < 0 || row >= m_ownIds.size()) {
        prompt::information(this, QStringLiteral("Kérem válassza ki a listából a törlendő km-óra állást!"));
        return;
    }
    if (m_ownIds[row] == 0) {
        prompt::information(this, QStringLiteral("Ez az állás egy tankolás vagy szervizelés része: a tankolások vagy "
                                                 "a szervizelések nyilvántartásában törölheti."));
        return;
    }
    if (!prompt::question(this, QStringLiteral("Biztosan törli a kiválasztott km-óra állást?")))
        return;
    QString error;
    if (!deleteOwnReading(m_ownIds[row], &error)) {
        prompt::error(this, QStringLiteral("A km-óra állás törlése nem sikerült: ") + error);
        return;
    }
    refresh();
}

} // namespace zirp
