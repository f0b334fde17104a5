#include "expenses/ui/vignetteswindow.h"

#include "base/ui/datepicker.h"
#include "base/ui/help.h"
#include "base/ui/keyfilters.h"
#include "base/ui/prompt.h"
#include "expenses/vignettes.h"
#include "base/ui/choicefield.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace zirp {

VignettesWindow::VignettesWindow(QWidget *parent)
    : ExpenseRegister(QStringLiteral("Tmatrica"), QStringLiteral("Az egyes gépjárművek autópálya matricáinak nyilvántartása"),
                      QStringLiteral("Kérem válassza ki, hogy melyik gépjármű autópálya matricáit szeretné kezelni:"),
                      TopicVignettes, {expenses::vignetteListRows, expenses::deleteVignette, ExpenseListing::Vignettes,
                       QStringLiteral("Az autópálya matricák")},
                      QStringLiteral(" rendszámú gépjármű autópálya matricáinak nyilvántartása"), parent)
{
    setColumns({GridColumn::date(QStringLiteral("datum"), QStringLiteral("Dátum")),
                GridColumn::date(QStringLiteral("start_date"), QStringLiteral("Érvényes -tól")),
                GridColumn::date(QStringLiteral("end_date"), QStringLiteral("Érvényes -ig")),
                GridColumn::text(QStringLiteral("tipus"), QStringLiteral("Matrica típusa")),
                GridColumn::text(QStringLiteral("helyszin"), QStringLiteral("Vásárlás helyszíne")),
                GridColumn::text(QStringLiteral("szamla"), QStringLiteral("Számla vagy nyugta száma")),
                GridColumn::custom(QStringLiteral("osszeg"), QString(),
                                   [](const QVariant &v) { return moneyText(v, QStringLiteral("####.#0")); },
                                   Qt::AlignRight | Qt::AlignVCenter),
                GridColumn::text(QStringLiteral("fizetesmod"), QStringLiteral("Fizetés módja")),
                GridColumn::hiddenField(QStringLiteral("id")), GridColumn::hiddenField(QStringLiteral("rsz"))},
               QStringLiteral("datum"));

    purchaseDateEdit = makeDatePicker(QStringLiteral("DateTimePicker1"), Panel2);
    typeField = new ChoiceField(Panel2);
    typeField->setObjectName(QStringLiteral("tipus"));
    typeField->setItems(expenses::vignetteTypes());
    typeField->setPlaceholderText(QStringLiteral("Válasszon típust!"));
    validFromEdit = makeDatePicker(QStringLiteral("tol"), Panel2);
    validToEdit = makeDatePicker(QStringLiteral("ig"), Panel2);
    placeEdit = new QLineEdit(Panel2);
    placeEdit->setObjectName(QStringLiteral("helyszin"));
    placeEdit->setMaxLength(50);
    receiptEdit = new QLineEdit(Panel2);
    receiptEdit->setObjectName(QStringLiteral("bizonylat"));
    receiptEdit->setMaxLength(50);
    amountEdit = new QLineEdit(Panel2);
    amountEdit->setObjectName(QStringLiteral("osszeg"));
    amountEdit->setMaxLength(13);  // room for a value past the rule set's range, which refuses it with its message
    installKeyFilter(amountEdit, KeyFilter::DecimalComma);
    paymentMethodField = new ChoiceField(Panel2);
    paymentMethodField->setObjectName(QStringLiteral("modja"));
    paymentMethodField->setItems(expenses::paymentMethods());
    paymentMethodField->setPlaceholderText(QStringLiteral("Válasszon típust!"));
    paymentMethodField->setMinimumContentsLength(20);
    amountCurrencyLabel = caption(QString(), QStringLiteral("osszegUnit"));

    QGridLayout *g = entryGrid();
    g->addWidget(caption(QStringLiteral("Vásárlás dátuma:")), 0, 0);
    g->addWidget(purchaseDateEdit, 0, 1);
    g->addWidget(caption(QStringLiteral("Matrica típusa:")), 0, 2);
    g->addWidget(typeField, 0, 3);
    g->addWidget(caption(QStringLiteral("Érvényes -tól:")), 1, 0);
    g->addWidget(validFromEdit, 1, 1);
    g->addWidget(caption(QStringLiteral("Érvényes -ig:")), 1, 2);
    g->addWidget(validToEdit, 1, 3);
    g->addWidget(caption(QStringLiteral("Vásárlás helyszíne:")), 2, 0);
    g->addWidget(placeEdit, 2, 1);
    g->addWidget(caption(QStringLiteral("Bizonylat száma:")), 2, 2);
    g->addWidget(receiptEdit, 2, 3);
    g->addWidget(caption(QStringLiteral("Fizetendő:")), 3, 0);
    g->addWidget(amountEdit, 3, 1);
    g->addWidget(amountCurrencyLabel, 3, 2);
    g->addWidget(caption(QStringLiteral("Fizetés módja:")), 4, 0);
    g->addWidget(paymentMethodField, 4, 1);

    addStep({purchaseDateEdit});
    // A text that names no type does nothing, with no message.
    addStep({typeField}, isChoice(typeField), {}, [this] { validFromEdit->setDate(QDate::currentDate()); });
    addStep({validFromEdit}, {}, {}, [this] { validToEdit->setDate(QDate::currentDate()); });
    addStep({validToEdit}, [this] { return validFromEdit->date() <= validToEdit->date(); },
            expenses::validityOrderMessage());
    addStep({placeEdit}, [this] {
        return fieldAccepted(placeEdit, placeEdit->text().isEmpty() ? expenses::placeRequiredMessage() : QString());
    });
    addStep({receiptEdit});
    addStep({amountEdit}, [this] {
        const auto amount = expenses::normaliseVignetteAmount(amountEdit->text());
        if (!amount)
            return fieldAccepted(amountEdit, expenses::invalidVignetteAmountMessage());
        amountEdit->setText(*amount);
        return true;
    });
    addStep({paymentMethodField}, isChoice(paymentMethodField));
}

void VignettesWindow::prepareShow()
{
    model()->setCaption(model()->columnOf(QStringLiteral("osszeg")), QStringLiteral("Fizetendő (") + money() + u')');
    amountCurrencyLabel->setText(u'(' + shortMoney() + u')');
}

SaveResult VignettesWindow::saveEntry()
{
    expenses::NewVignette v;
    v.plate = plate();
    v.bought = purchaseDateEdit->date();
    v.type = typeField->acceptText() ? typeField->currentText() : QString();
    v.from = validFromEdit->date();
    v.to = validToEdit->date();
    v.place = placeEdit->text();
    v.receipt = receiptEdit->text();
    v.amount = amountEdit->text();
    v.payment = paymentMethodField->acceptText() ? paymentMethodField->currentText() : QString();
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
