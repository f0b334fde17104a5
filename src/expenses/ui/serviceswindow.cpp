/*
 * Builds the register window for a car's services. A grid of stored services is filled from
 * expenses::serviceList through cellText, and an entry panel's fields are checked one step at a
 * time. The constructor hands the base class the list, delete and listing hooks, lays out the
 * columns and the entry grid, and registers one step per field in the panel's order. prepareShow
 * fills the money captions. saveEntry gathers the raw field texts and passes checkService's
 * verdict and the insert to store.
 */
#include "expenses/ui/serviceswindow.h"

#include "base/regional.h"
#include "base/ui/busy.h"
#include "base/ui/datepicker.h"
#include "base/ui/help.h"
#include "base/ui/keyfilters.h"
#include "base/ui/prompt.h"
#include "base/ui/widgetkit.h"
#include "expenses/odometer.h"
#include "expenses/refuellings.h"
#include "expenses/services.h"
#include "expenses/ui/expenselistings.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace zirp {

namespace {

// A stored number in the general format: no forced decimals, the regional separator.
QString generalNumber(double v)
{
    // The 'g' format with precision 15 drops trailing zeros, so 12500.0 prints as 12500 and
    // 12500.5 as 12500.5. The dot is then swapped for the regional separator.
    return QString::number(v, 'g', 15).replace(u'.', regional::decimalSeparator());
}

// The order must match the setColumns list in the constructor, because cellText casts the grid's
// column index straight to this enum.
enum Column { Date, Km, Work, Workshop, Address, Cost, Receipt };

QString cellText(const expenses::Service &s, int column)
{
    switch (Column(column)) {
    case Date: return regional::formatDate(s.date);
    // A record with no reading leaves the cell empty instead of showing a unit with no number; the
    // cost column below does the same.
    case Km: return s.km ? QString::number(*s.km) + QStringLiteral(" Km") : QString();
    // Only the first line of the multi-line work text fits in a grid cell.
    case Work: return expenses::firstLine(s.work);
    case Workshop: return s.workshop;
    case Address: return s.address;
    case Cost: return s.cost ? generalNumber(*s.cost) + u' ' + ExpenseRegister::shortMoney() : QString();
    case Receipt: return s.receipt;
    }
    // Reached only for an index outside the enum.
    return {};
}
} // namespace

ServicesWindow::ServicesWindow(QWidget *parent)
    : ExpenseRegister(QStringLiteral("Tszerviz"), QStringLiteral("Az egyes gépjárművek szervizeléseinek nyilvántartása"),
                      QStringLiteral("Kérem válassza ki, hogy melyik gépjármű szervizeléseit szeretné kezelni:"),
                      TopicServices, {typedList<expenses::Service>(&expenses::serviceList, &cellText), expenses::deleteService, ExpenseListing::Services,
                       QStringLiteral("A szervizelések")},
                      QStringLiteral(" rendszámú gépjármű szervizeléseinek nyilvántartása"), parent)
{
    // The cost column gets an empty caption here, because prepareShow fills it with the current
    // money name.
    setColumns({GridColumn::typed(QStringLiteral("Dátum")), GridColumn::typed(QStringLiteral("Kmóra állás (km)")),
                GridColumn::typed(QStringLiteral("Elvégzett munka")), GridColumn::typed(QStringLiteral("Szervíz")),
                GridColumn::typed(QStringLiteral("Szervíz címe")), GridColumn::typed(QString(), Qt::AlignRight | Qt::AlignVCenter),
                GridColumn::typed(QStringLiteral("Bizonylat/Számlaszám"))},
               Date);

    dateEdit = makeDatePicker(QStringLiteral("DateTimePicker1"), entryPanel);
    kmEdit = kit::lineEdit(QStringLiteral("km"), 7, entryPanel);  // one digit past the rule set's range
    installKeyFilter(kmEdit, KeyFilter::Numeric);
    workDoneEdit = kit::memo(QStringLiteral("edit1"), entryPanel);
    workDoneEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    workDoneEdit->setFixedHeight(60);
    // Keeps the typed work within the stored width kWorkLength, since a plain-text memo has no
    // maximum length of its own.
    limitLength(workDoneEdit, expenses::kWorkLength);
    workshopEdit = kit::lineEdit(QStringLiteral("liter"), 50, entryPanel);
    workshopAddressEdit = kit::lineEdit(QStringLiteral("ear"), 50, entryPanel);
    // One digit past the rule set's range (and two decimals): a longer amount is refused with its
    // message, never cut short unseen.
    costEdit = kit::lineEdit(QStringLiteral("fizet"), 14, entryPanel);
    installKeyFilter(costEdit, KeyFilter::DecimalComma);
    receiptEdit = kit::lineEdit(QStringLiteral("bizonylat"), 50, entryPanel);
    // Its text stays empty until prepareShow sets the short money unit.
    costCurrencyLabel = caption(QString(), QStringLiteral("fizetUnit"));

    QGridLayout *g = entryGrid();
    g->addWidget(caption(QStringLiteral("Dátum:")), 0, 0);
    g->addWidget(dateEdit, 0, 1);
    g->addWidget(caption(QStringLiteral("Km óra állás:")), 0, 2);
    g->addWidget(kmEdit, 0, 3);
    g->addWidget(caption(QStringLiteral("(km)")), 0, 4);
    g->addWidget(caption(QStringLiteral("Elvégzett munka:")), 1, 0, Qt::AlignTop);
    g->addWidget(workDoneEdit, 1, 1, 1, 4);
    g->addWidget(caption(QStringLiteral("Szervíz:")), 2, 0);
    g->addWidget(workshopEdit, 2, 1);
    g->addWidget(caption(QStringLiteral("Szervíz címe:")), 2, 2);
    g->addWidget(workshopAddressEdit, 2, 3, 1, 2);
    g->addWidget(caption(QStringLiteral("Költség:")), 3, 0);
    g->addWidget(costEdit, 3, 1);
    g->addWidget(costCurrencyLabel, 3, 2);
    g->addWidget(caption(QStringLiteral("Bizonylat száma:")), 4, 0);
    g->addWidget(receiptEdit, 4, 1);

    addStep({dateEdit});
    // The check reads the date already entered, which is why the date step is registered before
    // it.
    addStep({kmEdit}, [this] {
        return readingAccepted(kmEdit, dateEdit->date(), expenses::ReadingRegister::Services);
    });
    // A text of blanks only is work done as well.
    addStep({workDoneEdit}, [this] { return !workDoneEdit->toPlainText().isEmpty(); },
            expenses::workRequiredMessage());
    addStep({workshopEdit});
    addStep({workshopAddressEdit});
    // checkAmount returns an empty text for an accepted amount, and otherwise the message that
    // fieldAccepted shows against the field.
    addStep({costEdit}, [this] { return fieldAccepted(costEdit, expenses::checkAmount(costEdit->text())); });
    addStep({receiptEdit});
    openOnNew({kmEdit});
}

void ServicesWindow::prepareShow()
{
    // Both captions left empty by the constructor take the current money names here.
    model()->setCaption(Cost, QStringLiteral("Költség (") + money() + u')');
    costCurrencyLabel->setText(u'(' + shortMoney() + u')');
}

SaveResult ServicesWindow::saveEntry()
{
    expenses::NewService s;
    s.plate = plate();
    s.date = dateEdit->date();
    s.km = kmEdit->text();
    s.work = workDoneEdit->toPlainText();
    s.workshop = workshopEdit->text();
    s.address = workshopAddressEdit->text();
    s.cost = costEdit->text();
    s.receipt = receiptEdit->text();
    // s is captured by reference, so store must run the lambda before saveEntry returns and s goes
    // out of scope.
    return store(expenses::checkService(s), [&s](QString *error) { return expenses::insertService(s, error); });
}

} // namespace zirp
