/*
 * Builds the register window for a car's odometer and date warnings. A grid is filled from
 * expenses::warningList through cellText, and an entry panel holds a reading, a date, the warning
 * text and a kind choice. Only the reading and the text are checked step by step. The date step
 * has no check, and the kind has no step at all. The print-all button is hidden because the base
 * class gets no listing. saveEntry turns the kind's zero-based index into the stored kind and
 * passes checkWarning's verdict and the insert to store.
 */
#include "expenses/ui/warningswindow.h"

#include "base/regional.h"
#include "base/ui/datepicker.h"
#include "base/ui/help.h"
#include "base/ui/keyfilters.h"
#include "base/ui/radiogroup.h"
#include "base/ui/widgetkit.h"
#include "expenses/odometer.h"
#include "expenses/warnings.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace zirp {

namespace {
enum Column { Km, Date, Text, Kind, Active };

QString cellText(const expenses::Warning &w, int column)
{
    switch (Column(column)) {
    // An absent reading leaves the cell empty rather than showing 0.
    case Km: return w.km ? QString::number(*w.km) : QString();
    case Date: return regional::formatDate(w.date);
    case Text: return w.text;
    case Kind: return expenses::warningKindText(w.kind);
    case Active: return w.active ? QStringLiteral("Igen") : QStringLiteral("Nem");
    }
    return {};
}
} // namespace

WarningsWindow::WarningsWindow(QWidget *parent)
    : ExpenseRegister(QStringLiteral("Tfigyelmeztetes"),
                      QStringLiteral("Az egyes gépjárművek figyelmeztetéseinek nyilvántartása"),
                      QStringLiteral("Kérem válassza ki, hogy melyik gépjármű figyelmeztetéseit szeretné kezelni:"),
                      TopicWarnings, {typedList<expenses::Warning>(&expenses::warningList, &cellText), expenses::deleteWarning, std::nullopt, {}},
                      QStringLiteral(" rendszámú gépjármű figyelmeztetéseinek nyilvántartása"), parent)
{
    setColumns({GridColumn::typed(QStringLiteral("Km óraállás")), GridColumn::typed(QStringLiteral("Dátum")),
                GridColumn::typed(QStringLiteral("Figyelmeztetés")), GridColumn::typed(QStringLiteral("Típus")),
                GridColumn::typed(QStringLiteral("Aktív"))},
               Km);
    printAllButton->setVisible(false);

    kmEdit = new QLineEdit(entryPanel);
    kmEdit->setObjectName(QStringLiteral("km"));
    // One digit past the rule set's range: a longer reading is refused with its message, never cut.
    kmEdit->setMaxLength(7);
    installKeyFilter(kmEdit, KeyFilter::Numeric);
    dateEdit = makeDatePicker(QStringLiteral("DateTimePicker2"), entryPanel);
    warningTextEdit = kit::memo(QStringLiteral("edit1"), entryPanel);
    warningTextEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    warningTextEdit->setFixedHeight(60);
    limitLength(warningTextEdit, expenses::kWarningTextLength);
    kindChoice = new RadioGroup(QStringLiteral("RadioGroup1"), QStringLiteral("Figyelmeztetés"),
                                expenses::warningKindChoices(), entryPanel);
    // The kind choices are laid out side by side in three columns across the full row below.
    kindChoice->setColumns(3);

    QGridLayout *g = entryGrid();
    g->addWidget(caption(QStringLiteral("Km óra állás:")), 0, 0);
    g->addWidget(kmEdit, 0, 1);
    g->addWidget(caption(QStringLiteral("(km)")), 0, 2);
    g->addWidget(caption(QStringLiteral("Dátum:")), 0, 3);
    g->addWidget(dateEdit, 0, 4);
    g->addWidget(caption(QStringLiteral("Elvégzett munka:")), 1, 0, Qt::AlignTop);
    g->addWidget(warningTextEdit, 1, 1, 1, 4);
    g->addWidget(kindChoice, 2, 0, 1, 5);

    // Empty and unparsable readings get separate messages. Only the form of the reading is checked
    // here, not how it relates to the car's other readings.
    addStep({kmEdit}, [this] {
        if (kmEdit->text().isEmpty())
            return fieldAccepted(kmEdit, expenses::readingRequiredMessage());
        if (!expenses::parseReading(kmEdit->text()))
            return fieldAccepted(kmEdit, expenses::invalidReadingMessage());
        return true;
    }, {}, [this] { warningTextEdit->setEnabled(true); });
    addStep({dateEdit});
    addStep({warningTextEdit}, [this] { return !warningTextEdit->toPlainText().isEmpty(); },
            expenses::warningTextRequiredMessage());
    // The date and the kind can be changed at any time before saving.
    openOnNew({dateEdit});
}

void WarningsWindow::clearEntry()
{
    RegisterWindow::clearEntry();
    // Each new entry starts at the first kind.
    kindChoice->setItemIndex(0);
}

SaveResult WarningsWindow::saveEntry()
{
    expenses::NewWarning w;
    w.plate = plate();
    w.km = kmEdit->text();
    w.text = warningTextEdit->toPlainText();
    w.date = dateEdit->date();
    // The radio index counts from 0 and stored kinds count from 1, so the first choice is stored
    // as kind 1.
    w.kind = kindChoice->itemIndex() + 1;
    // w is captured by reference, so store must run the lambda before saveEntry returns.
    return store(expenses::checkWarning(w), [&w](QString *error) { return expenses::insertWarning(w, error); });
}

} // namespace zirp
