/*
 * Shows every odometer reading of one car in a read-only grid and lets the user add and delete the
 * car's own readings. refresh reloads the grid from loadReadings and records, row by row, the id
 * of each own reading in m_ownIds. onSaveClicked hands the date and the typed km to
 * expenses::addOwnReading, and onEraseClicked deletes through deleteOwnReading; each then calls
 * refresh, so the grid and m_ownIds stay in step. Enter in the km field is caught by eventFilter
 * and saves just as the button does.
 */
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
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace zirp {

OdometerReadingsWindow::OdometerReadingsWindow(const QString &plate, QWidget *parent) : CommandDialog(parent, true), m_plate(plate)
{
    setObjectName(QStringLiteral("Tkmora"));
    setWindowTitle(QStringLiteral("Km-óra állások"));
    headingLabel = new QLabel(QStringLiteral("A(z) %1 rendszámú gépjármű km-óra állásai (tankolások, szervizelések és a "
                                       "saját rögzítések):").arg(plate), this);
    headingLabel->setObjectName(QStringLiteral("Label1"));
    readingsGrid = new QTableWidget(0, 3, this);
    readingsGrid->setObjectName(QStringLiteral("Grid1"));
    readingsGrid->setHorizontalHeaderLabels({QStringLiteral("Dátum"), QStringLiteral("Km-óra állás"), QStringLiteral("Forrás")});
    setUpReadOnlyGrid(readingsGrid);
    readingsGrid->setMinimumSize(420, 300);
    datePicker = makeDatePicker(QStringLiteral("DateTimePicker1"), this);
    datePicker->setDate(QDate::currentDate());
    // One digit past the rule set's range: a longer reading is refused with its message, never cut.
    kmEdit = kit::lineEdit(QStringLiteral("km"), 7, this);
    installKeyFilter(kmEdit, KeyFilter::Numeric);
    // Enter in the date moves on to the km (the window's way); Enter in the km records the reading.
    kmEdit->installEventFilter(this);
    saveButton = new QPushButton(QStringLiteral("Rögzítés"), this);
    saveButton->setObjectName(QStringLiteral("save"));
    eraseButton = new QPushButton(QStringLiteral("Törlés"), this);
    eraseButton->setObjectName(QStringLiteral("erase"));
    leaveButton = new QPushButton(QStringLiteral("Kilépés"), this);
    leaveButton->setObjectName(QStringLiteral("Button1"));

    auto *entry = new QHBoxLayout;
    entry->addWidget(new QLabel(QStringLiteral("Dátum:"), this));
    entry->addWidget(datePicker);
    entry->addWidget(new QLabel(QStringLiteral("Km-óra állás:"), this));
    entry->addWidget(kmEdit);
    entry->addWidget(saveButton);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(eraseButton);
    bottom->addWidget(leaveButton);
    auto *main = new QVBoxLayout(this);
    main->addWidget(headingLabel);
    main->addWidget(readingsGrid, 1);
    main->addLayout(entry);
    main->addLayout(bottom);

    connect(saveButton, &QPushButton::clicked, this, &OdometerReadingsWindow::onSaveClicked);
    connect(eraseButton, &QPushButton::clicked, this, &OdometerReadingsWindow::onEraseClicked);
    connect(leaveButton, &QPushButton::clicked, this, [this] { leave(); });
    // Filled at once, so the grid shows the readings as soon as the window opens.
    refresh();
}

void OdometerReadingsWindow::refresh()
{
    // The grid and the id list are emptied together before loading. On a load failure both stay
    // empty, and onEraseClicked then finds no row to delete.
    readingsGrid->setRowCount(0);
    m_ownIds.clear();
    QString error;
    const auto readings = loadReadings(m_plate, &error);
    if (!readings) {
        prompt::error(this, QStringLiteral("A km-óra állások beolvasása nem sikerült: ") + error);
        return;
    }
    for (const OdometerReading &r : *readings) {
        const int row = readingsGrid->rowCount();
        readingsGrid->insertRow(row);
        readingsGrid->setItem(row, 0, new QTableWidgetItem(regional::formatDate(r.date)));
        auto *kmItem = new QTableWidgetItem(regional::formatInt(r.km) + QStringLiteral(" km"));
        kmItem->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        readingsGrid->setItem(row, 1, kmItem);
        readingsGrid->setItem(row, 2, new QTableWidgetItem(readingSourceText(r.source)));
        // One entry per row, appended in row order. Readings from refuellings or services get 0,
        // so they cannot be erased here.
        m_ownIds << (r.source == ReadingSource::Own ? r.id : 0);
    }
    fitColumnsToWidth(readingsGrid);
}

void OdometerReadingsWindow::onSaveClicked()
{
    QStringList errors;
    // Validation is left to addOwnReading, which fills errors with one message per problem; they
    // are shown together, one per line.
    if (!expenses::addOwnReading({m_plate, datePicker->date(), kmEdit->text()}, &errors)) {
        prompt::information(this, errors.join(QLatin1Char('\n')));
        // Focus returns to the km field so the value can be corrected.
        kmEdit->setFocus();
        return;
    }
    // The date is left as it was; only the km field is cleared before the grid is read again.
    kmEdit->clear();
    refresh();
}

bool OdometerReadingsWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Only an Enter key press on the km field is taken here. Returning true consumes the key, so
    // it goes no further.
    if (watched == kmEdit && event->type() == QEvent::KeyPress && kit::isEnter(static_cast<QKeyEvent *>(event))) {
        onSaveClicked();
        return true;
    }
    // Every other event goes to the base dialog's filter.
    return CommandDialog::eventFilter(watched, event);
}

void OdometerReadingsWindow::onEraseClicked()
{
    const int row = readingsGrid->currentRow();
    // currentRow is -1 when nothing is selected. The upper bound rules out a row that has no id
    // entry, as after a failed refresh.
    if (row < 0 || row >= m_ownIds.size()) {
        prompt::information(this, QStringLiteral("Kérem válassza ki a listából a törlendő km-óra állást!"));
        return;
    }
    // An id of 0 marks a row from the refuelling or service register, whose reading is deleted in
    // that register instead.
    if (m_ownIds[row] == 0) {
        prompt::information(this, QStringLiteral("Ez az állás egy tankolás vagy szervizelés része: a tankolások vagy "
                                                 "a szervizelések nyilvántartásában törölheti."));
        return;
    }
    // Nothing is deleted unless the user confirms.
    if (!prompt::question(this, QStringLiteral("Biztosan törli a kiválasztott km-óra állást?")))
        return;
    QString error;
    if (!deleteOwnReading(m_ownIds[row], &error)) {
        prompt::error(this, QStringLiteral("A km-óra állás törlése nem sikerült: ") + error);
        return;
    }
    // Read again so the rows and their ids shift together after the delete.
    refresh();
}

} // namespace zirp
