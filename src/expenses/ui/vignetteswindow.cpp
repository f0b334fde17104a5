#include "expenses/ui/vignetteswindow.h"

#include "base/ui/datepicker.h"
#include "base/ui/help.h"
#include "base/ui/keyfilters.h"
#include "base/ui/prompt.h"
#include "expenses/vignettes.h"
#include "base/regional.h"
#include "base/ui/choicefield.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace zirp {

namespace {
enum Column { Bought, From, To, Type, Place, Receipt, Amount, Payment };

QString cellText(const expenses::Vignette &v, int column)
{
    switch (Column(column)) {
    case Bought: return regional::formatDate(v.bought);
    case From: return regional::formatDate(v.from);
    case To: return regional::formatDate(v.to);
    case Type: return v.type;
    case Place: return v.place;
    case Receipt: return v.receipt;
    case Amount: return ExpenseRegister::moneyText(v.amount, QStringLiteral("####.#0"));
    case Payment: return v.payment;
    }
    return {};
}
} // namespace

VignettesWindow::VignettesWindow(QWidget *parent)
    : ExpenseRegister(QStringLiteral("Tmatrica"), QStringLiteral("Az egyes gépjárművek autópálya matricáinak nyilvántartása"),
                      QStringLiteral("Kérem válassza ki, hogy melyik gépjármű autópálya matricáit szeretné kezelni:"),
                      TopicVignettes, {typedList<expenses::Vignette>(&expenses::vignetteList, &cellText), expenses::deleteVignette, ExpenseListing::Vignettes,
                       QStringLiteral("Az autópálya matricák")},
                      QStringLiteral(" rendszámú gépjármű autópálya matricáinak nyilvántartása"), parent)
{
    setColumns({GridColumn::typed(QStringLiteral("Dátum")), GridColumn::typed(QStringLiteral("Érvényes -tól")),
                GridColumn::typed(QStringLiteral("Érvényes -ig")), GridColumn::typed(QStringLiteral("Matrica típusa")),
                GridColumn::typed(QStringLiteral("Vásárlás helyszíne")),
                GridColumn::typed(QStringLiteral("Számla vagy nyugta száma")),
                GridColumn::typed(QString(), Qt::AlignRight | Qt::AlignVCenter),
                GridColumn::typed(QStringLiteral("Fizetés módja"))},
               Bought);

    DateTimePicker1 = makeDatePicker(QStringLiteral("DateTimePicker1"), Panel2);
    tipus = new ChoiceField(Panel2);
    tipus->setObjectName(QStringLiteral("tipus"));
    tipus->setItems(expenses::vignetteTypes());
    tipus->setPlaceholderText(QStringLiteral("Válasszon típust!"));
    tol = makeDatePicker(QStringLiteral("tol"), Panel2);
    ig = makeDatePicker(QStringLiteral("ig"), Panel2);
    helyszin = new QLineEdit(Panel2);
    helyszin->setObjectName(QStringLiteral("helyszin"));
    helyszin->setMaxLength(50);
    bizonylat = new QLineEdit(Panel2);
    bizonylat->setObjectName(QStringLiteral("bizonylat"));
    bizonylat->setMaxLength(50);
    osszeg = new QLineEdit(Panel2);
    osszeg->setObjectName(QStringLiteral("osszeg"));
    osszeg->setMaxLength(13);  // room for a value past the rule set's range, which refuses it with its message
    installKeyFilter(osszeg, KeyFilter::DecimalComma);
    modja = new ChoiceField(Panel2);
    modja->setObjectName(QStringLiteral("modja"));
    modja->setItems(expenses::paymentMethods());
    modja->setPlaceholderText(QStringLiteral("Válasszon típust!"));
    modja->setMinimumContentsLength(20);
    osszegUnit = caption(QString(), QStringLiteral("osszegUnit"));

    QGridLayout *g = entryGrid();
    g->addWidget(caption(QStringLiteral("Vásárlás dátuma:")), 0, 0);
    g->addWidget(DateTimePicker1, 0, 1);
    g->addWidget(caption(QStringLiteral("Matrica típusa:")), 0, 2);
    g->addWidget(tipus, 0, 3);
    g->addWidget(caption(QStringLiteral("Érvényes -tól:")), 1, 0);
    g->addWidget(tol, 1, 1);
    g->addWidget(caption(QStringLiteral("Érvényes -ig:")), 1, 2);
    g->addWidget(ig, 1, 3);
    g->addWidget(caption(QStringLiteral("Vásárlás helyszíne:")), 2, 0);
    g->addWidget(helyszin, 2, 1);
    g->addWidget(caption(QStringLiteral("Bizonylat száma:")), 2, 2);
    g->addWidget(bizonylat, 2, 3);
    g->addWidget(caption(QStringLiteral("Fizetendő:")), 3, 0);
    g->addWidget(osszeg, 3, 1);
    g->addWidget(osszegUnit, 3, 2);
    g->addWidget(caption(QStringLiteral("Fizetés módja:")), 4, 0);
    g->addWidget(modja, 4, 1);

    addStep({DateTimePicker1});
    // A text that names no type does nothing, with no message.
    addStep({tipus}, isChoice(tipus), {}, [this] { tol->setDate(QDate::currentDate()); });
    addStep({tol}, {}, {}, [this] { ig->setDate(QDate::currentDate()); });
    addStep({ig}, [this] { return tol->date() <= ig->date(); }, expenses::validityOrderMessage());
    addStep({helyszin}, [this] { return fieldAccepted(helyszin, helyszin->text().isEmpty()
                                                                    ? expenses::placeRequiredMessage() : QString()); });
    addStep({bizonylat});
    addStep({osszeg}, [this] {
        const auto amount = expenses::normaliseVignetteAmount(osszeg->text());
        if (!amount)
            return fieldAccepted(osszeg, expenses::invalidVignetteAmountMessage());
        osszeg->setText(*amount);
        return true;
    });
    addStep({modja}, isChoice(modja));
}

void VignettesWindow::prepareShow()
{
    model()->setCaption(Amount, QStringLiteral("Fizetendő (") + money() + u')');
    osszegUnit->setText(u'(' + shortMoney() + u')');
}

SaveResult VignettesWindow::saveEntry()
{
    expenses::NewVignette v;
    v.plate = plate();
    v.bought = DateTimePicker1->date();
    v.type = tipus->acceptText() ? tipus->currentText() : QString();
    v.from = tol->date();
    v.to = ig->date();
    v.place = helyszin->text();
    v.receipt = bizonylat->text();
    v.amount = osszeg->text();
    v.payment = modja->acceptText() ? modja->currentText() : QString();
    QString error;
    switch (expenses::insertVignette(v, &error)) {
    case expenses::VignetteSave::Stored:
        return SaveResult::stored();
    case expenses::VignetteSave::Overlap:
    case expenses::VignetteSave::Invalid:
        // What was typed stays, so that the dates can be put right.
        return SaveResult::invalid(QString(), error);
    case expenses::VignetteSave::Failed:
        break;
    }
    return SaveResult::failed(error);
}

} // namespace zirp
