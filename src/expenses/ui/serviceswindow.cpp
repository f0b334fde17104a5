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
    return QString::number(v, 'g', 15).replace(u'.', regional::decimalSeparator());
}

enum Column { Date, Km, Work, Workshop, Address, Cost, Receipt };

QString cellText(const expenses::Service &s, int column)
{
    switch (Column(column)) {
    case Date: return regional::formatDate(s.date);
    case Km: return s.km ? QString::number(*s.km) + QStringLiteral(" Km") : QString();
    case Work: return expenses::firstLine(s.work);
    case Workshop: return s.workshop;
    case Address: return s.address;
    case Cost: return s.cost ? generalNumber(*s.cost) + u' ' + ExpenseRegister::shortMoney() : QString();
    case Receipt: return s.receipt;
    }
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
    setColumns({GridColumn::typed(QStringLiteral("Dátum")), GridColumn::typed(QStringLiteral("Kmóra állás (km)")),
                GridColumn::typed(QStringLiteral("Elvégzett munka")), GridColumn::typed(QStringLiteral("Szervíz")),
                GridColumn::typed(QStringLiteral("Szervíz címe")), GridColumn::typed(QString(), Qt::AlignRight | Qt::AlignVCenter),
                GridColumn::typed(QStringLiteral("Bizonylat/Számlaszám"))},
               Date);

    DateTimePicker1 = makeDatePicker(QStringLiteral("DateTimePicker1"), Panel2);
    km = kit::lineEdit(QStringLiteral("km"), 7, Panel2);  // one digit past the rule set's range
    installKeyFilter(km, KeyFilter::Numeric);
    edit1 = kit::memo(QStringLiteral("edit1"), Panel2);
    edit1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    edit1->setFixedHeight(60);
    limitLength(edit1, expenses::kWorkLength);
    liter = kit::lineEdit(QStringLiteral("liter"), 50, Panel2);
    ear = kit::lineEdit(QStringLiteral("ear"), 50, Panel2);
    // One digit past the rule set's range (and two decimals): a longer amount is refused with its
    // message, never cut short unseen.
    fizet = kit::lineEdit(QStringLiteral("fizet"), 14, Panel2);
    installKeyFilter(fizet, KeyFilter::DecimalComma);
    bizonylat = kit::lineEdit(QStringLiteral("bizonylat"), 50, Panel2);
    fizetUnit = caption(QString(), QStringLiteral("fizetUnit"));

    QGridLayout *g = entryGrid();
    g->addWidget(caption(QStringLiteral("Dátum:")), 0, 0);
    g->addWidget(DateTimePicker1, 0, 1);
    g->addWidget(caption(QStringLiteral("Km óra állás:")), 0, 2);
    g->addWidget(km, 0, 3);
    g->addWidget(caption(QStringLiteral("(km)")), 0, 4);
    g->addWidget(caption(QStringLiteral("Elvégzett munka:")), 1, 0, Qt::AlignTop);
    g->addWidget(edit1, 1, 1, 1, 4);
    g->addWidget(caption(QStringLiteral("Szervíz:")), 2, 0);
    g->addWidget(liter, 2, 1);
    g->addWidget(caption(QStringLiteral("Szervíz címe:")), 2, 2);
    g->addWidget(ear, 2, 3, 1, 2);
    g->addWidget(caption(QStringLiteral("Költség:")), 3, 0);
    g->addWidget(fizet, 3, 1);
    g->addWidget(fizetUnit, 3, 2);
    g->addWidget(caption(QStringLiteral("Bizonylat száma:")), 4, 0);
    g->addWidget(bizonylat, 4, 1);

    addStep({DateTimePicker1});
    addStep({km}, [this] {
        return readingAccepted(km, DateTimePicker1->date(), expenses::ReadingRegister::Services);
    });
    // A text of blanks only is work done as well.
    addStep({edit1}, [this] { return !edit1->toPlainText().isEmpty(); }, expenses::workRequiredMessage());
    addStep({liter});
    addStep({ear});
    addStep({fizet}, [this] { return fieldAccepted(fizet, expenses::checkAmount(fizet->text())); });
    addStep({bizonylat});
    openOnNew({km});
}

void ServicesWindow::prepareShow()
{
    model()->setCaption(Cost, QStringLiteral("Költség (") + money() + u')');
    fizetUnit->setText(u'(' + shortMoney() + u')');
}

SaveResult ServicesWindow::saveEntry()
{
    expenses::NewService s;
    s.plate = plate();
    s.date = DateTimePicker1->date();
    s.km = km->text();
    s.work = edit1->toPlainText();
    s.workshop = liter->text();
    s.address = ear->text();
    s.cost = fizet->text();
    s.receipt = bizonylat->text();
    return store(expenses::checkService(s), [&s](QString *error) { return expenses::insertService(s, error); });
}

} // namespace zirp
