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
QString generalNumber(const QVariant &v)
{
    if (v.isNull())
        return {};
    return QString::number(v.toDouble(), 'g', 15).replace(u'.', regional::decimalSeparator());
}
} // namespace

ServicesWindow::ServicesWindow(QWidget *parent)
    : ExpenseRegister(QStringLiteral("Tszerviz"), QStringLiteral("Az egyes gépjárművek szervizeléseinek nyilvántartása"),
                      QStringLiteral("Kérem válassza ki, hogy melyik gépjármű szervizeléseit szeretné kezelni:"),
                      TopicServices, {expenses::serviceListRows, expenses::deleteService, ExpenseListing::Services,
                       QStringLiteral("A szervizelések")},
                      QStringLiteral(" rendszámú gépjármű szervizeléseinek nyilvántartása"), parent)
{
    setColumns({GridColumn::date(QStringLiteral("datum"), QStringLiteral("Dátum")),
                GridColumn::suffixed(QStringLiteral("kmoraallas"), QStringLiteral("Kmóra állás (km)"),
                                     QStringLiteral(" Km")),
                GridColumn::custom(QStringLiteral("munka"), QStringLiteral("Elvégzett munka"),
                                   [](const QVariant &v) { return expenses::firstLine(v.toString()); }),
                GridColumn::text(QStringLiteral("szerviznev"), QStringLiteral("Szervíz")),
                GridColumn::text(QStringLiteral("szervizcim"), QStringLiteral("Szervíz címe")),
                GridColumn::custom(QStringLiteral("fizetendo"), QString(),
                                   [](const QVariant &v) {
                                       return v.isNull() ? QString() : generalNumber(v) + u' ' + shortMoney();
                                   },
                                   Qt::AlignRight | Qt::AlignVCenter),
                GridColumn::text(QStringLiteral("szamlaszam"), QStringLiteral("Bizonylat/Számlaszám")),
                GridColumn::hiddenField(QStringLiteral("id"))},
               QStringLiteral("datum"));

    dateEdit = makeDatePicker(QStringLiteral("DateTimePicker1"), Panel2);
    kmEdit = kit::lineEdit(QStringLiteral("km"), 7, Panel2);  // one digit past the rule set's range
    installKeyFilter(kmEdit, KeyFilter::Numeric);
    workDoneEdit = kit::memo(QStringLiteral("edit1"), Panel2);
    workDoneEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    workDoneEdit->setFixedHeight(60);
    limitLength(workDoneEdit, expenses::kWorkLength);
    workshopEdit = kit::lineEdit(QStringLiteral("liter"), 50, Panel2);
    workshopAddressEdit = kit::lineEdit(QStringLiteral("ear"), 50, Panel2);
    // One digit past the rule set's range (and two decimals): a longer amount is refused with its
    // message, never cut short unseen.
    costEdit = kit::lineEdit(QStringLiteral("fizet"), 14, Panel2);
    installKeyFilter(costEdit, KeyFilter::DecimalComma);
    receiptEdit = kit::lineEdit(QStringLiteral("bizonylat"), 50, Panel2);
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
    addStep({kmEdit}, [this] {
        return readingAccepted(kmEdit, dateEdit->date(), expenses::ReadingRegister::Services);
    });
    // A text of blanks only is work done as well.
    addStep({workDoneEdit}, [this] { return !workDoneEdit->toPlainText().isEmpty(); },
            expenses::workRequiredMessage());
    addStep({workshopEdit});
    addStep({workshopAddressEdit});
    addStep({costEdit}, [this] { return fieldAccepted(costEdit, expenses::checkAmount(costEdit->text())); });
    addStep({receiptEdit});
    openOnNew({kmEdit});
}

void ServicesWindow::prepareShow()
{
    model()->setCaption(model()->columnOf(QStringLiteral("fizetendo")), QStringLiteral("Költség (") + money() + u')');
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
    return store(expenses::checkService(s), [&s](QString *error) { return expenses::insertService(s, error); });
}

} // namespace zirp
