#include "expenses/ui/warningswindow.h"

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

WarningsWindow::WarningsWindow(QWidget *parent)
    : ExpenseRegister(QStringLiteral("Tfigyelmeztetes"),
                      QStringLiteral("Az egyes gépjárművek figyelmeztetéseinek nyilvántartása"),
                      QStringLiteral("Kérem válassza ki, hogy melyik gépjármű figyelmeztetéseit szeretné kezelni:"),
                      TopicWarnings, {tableList(&expenses::warningListRows), expenses::deleteWarning, std::nullopt, {}},
                      QStringLiteral(" rendszámú gépjármű figyelmeztetéseinek nyilvántartása"), parent)
{
    setColumns({GridColumn::text(QStringLiteral("kmoraallas"), QStringLiteral("Km óraállás")),
                GridColumn::date(QStringLiteral("datum"), QStringLiteral("Dátum")),
                GridColumn::text(QStringLiteral("szoveg"), QStringLiteral("Figyelmeztetés")),
                GridColumn::custom(QStringLiteral("tipus"), QStringLiteral("Típus"),
                                   [](const QVariant &v) { return expenses::warningKindText(v.toInt()); }),
                GridColumn::custom(QStringLiteral("aktiv"), QStringLiteral("Aktív"),
                                   [](const QVariant &v) {
                                       return v.toInt() != 0 ? QStringLiteral("Igen") : QStringLiteral("Nem");
                                   }),
                GridColumn::hiddenField(QStringLiteral("id")), GridColumn::hiddenField(QStringLiteral("rsz"))},
               QStringLiteral("kmoraallas"));
    allprint->setVisible(false);

    km = new QLineEdit(Panel2);
    km->setObjectName(QStringLiteral("km"));
    // One digit past the rule set's range: a longer reading is refused with its message, never cut.
    km->setMaxLength(7);
    installKeyFilter(km, KeyFilter::Numeric);
    DateTimePicker2 = makeDatePicker(QStringLiteral("DateTimePicker2"), Panel2);
    edit1 = kit::memo(QStringLiteral("edit1"), Panel2);
    edit1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    edit1->setFixedHeight(60);
    limitLength(edit1, expenses::kWarningTextLength);
    RadioGroup1 = new RadioGroup(QStringLiteral("RadioGroup1"), QStringLiteral("Figyelmeztetés"),
                                 expenses::warningKindChoices(), Panel2);
    RadioGroup1->setColumns(3);

    QGridLayout *g = entryGrid();
    g->addWidget(caption(QStringLiteral("Km óra állás:")), 0, 0);
    g->addWidget(km, 0, 1);
    g->addWidget(caption(QStringLiteral("(km)")), 0, 2);
    g->addWidget(caption(QStringLiteral("Dátum:")), 0, 3);
    g->addWidget(DateTimePicker2, 0, 4);
    g->addWidget(caption(QStringLiteral("Elvégzett munka:")), 1, 0, Qt::AlignTop);
    g->addWidget(edit1, 1, 1, 1, 4);
    g->addWidget(RadioGroup1, 2, 0, 1, 5);

    addStep({km}, [this] {
        if (km->text().isEmpty())
            return fieldAccepted(km, expenses::readingRequiredMessage());
        if (!expenses::parseReading(km->text()))
            return fieldAccepted(km, expenses::invalidReadingMessage());
        return true;
    }, {}, [this] { edit1->setEnabled(true); });
    addStep({DateTimePicker2});
    addStep({edit1}, [this] { return !edit1->toPlainText().isEmpty(); }, expenses::warningTextRequiredMessage());
    // The date and the kind can be changed at any time before saving.
    openOnNew({DateTimePicker2});
}

void WarningsWindow::clearEntry()
{
    RegisterWindow::clearEntry();
    RadioGroup1->setItemIndex(0);
}

SaveResult WarningsWindow::saveEntry()
{
    expenses::NewWarning w;
    w.plate = plate();
    w.km = km->text();
    w.text = edit1->toPlainText();
    w.date = DateTimePicker2->date();
    w.kind = RadioGroup1->itemIndex() + 1;
    return store(expenses::checkWarning(w), [&w](QString *error) { return expenses::insertWarning(w, error); });
}

} // namespace zirp
