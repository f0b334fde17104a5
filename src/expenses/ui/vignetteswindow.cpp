/*
 * Builds the register window for a car's motorway vignettes. A grid is filled from
 * expenses::vignetteList through cellText, and an entry panel leads from the purchase date through
 * type, validity, place, receipt and amount to the payment method. Some steps check their field
 * and some preset the next one. Accepting the type sets the start of validity to today, and
 * accepting the start sets the end. saveEntry gathers the fields and turns the outcome of
 * insertVignette into a SaveResult. A refusal by the rules or an overlap keeps the entry, while a
 * database failure is reported as failed.
 */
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
// The order must match the setColumns list below, because cellText casts the grid's column index
// to this enum.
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
    // The amount column gets an empty caption, because prepareShow fills it with the current money
    // name.
    setColumns({GridColumn::typed(QStringLiteral("Dátum")), GridColumn::typed(QStringLiteral("Érvényes -tól")),
                GridColumn::typed(QStringLiteral("Érvényes -ig")), GridColumn::typed(QStringLiteral("Matrica típusa")),
                GridColumn::typed(QStringLiteral("Vásárlás helyszíne")),
                GridColumn::typed(QStringLiteral("Számla vagy nyugta száma")),
                GridColumn::typed(QString(), Qt::AlignRight | Qt::AlignVCenter),
                GridColumn::typed(QStringLiteral("Fizetés módja"))},
               Bought);

    purchaseDateEdit = makeDatePicker(QStringLiteral("DateTimePicker1"), entryPanel);
    typeField = new ChoiceField(entryPanel);
    typeField->setObjectName(QStringLiteral("tipus"));
    typeField->setItems(expenses::vignetteTypes());
    typeField->setPlaceholderText(QStringLiteral("Válasszon típust!"));
    validFromEdit = makeDatePicker(QStringLiteral("tol"), entryPanel);
    validToEdit = makeDatePicker(QStringLiteral("ig"), entryPanel);
    placeEdit = new QLineEdit(entryPanel);
    placeEdit->setObjectName(QStringLiteral("helyszin"));
    placeEdit->setMaxLength(50);
    receiptEdit = new QLineEdit(entryPanel);
    receiptEdit->setObjectName(QStringLiteral("bizonylat"));
    receiptEdit->setMaxLength(50);
    amountEdit = new QLineEdit(entryPanel);
    amountEdit->setObjectName(QStringLiteral("osszeg"));
    amountEdit->setMaxLength(13);  // room for a value past the rule set's range, which refuses it with its message
    installKeyFilter(amountEdit, KeyFilter::DecimalComma);
    paymentMethodField = new ChoiceField(entryPanel);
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
    // Presetting the end to today lets a vignette that starts today pass the next step's order
    // check with equal dates, which is the 1-day case. A later start needs the end moved as well.
    addStep({validFromEdit}, {}, {}, [this] { validToEdit->setDate(QDate::currentDate()); });
    addStep({validToEdit}, [this] { return validFromEdit->date() <= validToEdit->date(); },
            expenses::validityOrderMessage());
    addStep({placeEdit}, [this] {
        // An empty message text tells fieldAccepted the place is accepted.
        return fieldAccepted(placeEdit, placeEdit->text().isEmpty() ? expenses::placeRequiredMessage() : QString());
    });
    addStep({receiptEdit});
    addStep({amountEdit}, [this] {
        // The check and the rewrite use the same parse: an accepted amount replaces the typed text
        // with its normalised form, so saveEntry later reads the normalised text.
        const auto amount = expenses::normaliseVignetteAmount(amountEdit->text());
        if (!amount)
            return fieldAccepted(amountEdit, expenses::invalidVignetteAmountMessage());
        amountEdit->setText(*amount);
        return true;
    });
    // The payment method must match one of the offered items, as the type step's check requires
    // for the type.
    addStep({paymentMethodField}, isChoice(paymentMethodField));
}

void VignettesWindow::prepareShow()
{
    model()->setCaption(Amount, QStringLiteral("Fizetendő (") + money() + u')');
    // Fills the label left empty by the constructor with the short money unit.
    amountCurrencyLabel->setText(u'(' + shortMoney() + u')');
}

SaveResult VignettesWindow::saveEntry()
{
    expenses::NewVignette v;
    v.plate = plate();
    v.bought = purchaseDateEdit->date();
    // Text not accepted as one of the items becomes empty, and insertVignette then refuses it as
    // missing from the list.
    v.type = typeField->acceptText() ? typeField->currentText() : QString();
    v.from = validFromEdit->date();
    v.to = validToEdit->date();
    v.place = placeEdit->text();
    v.receipt = receiptEdit->text();
    v.amount = amountEdit->text();
    v.payment = paymentMethodField->acceptText() ? paymentMethodField->currentText() : QString();
    // insertVignette fills this with the joined field problems, the overlap message or the
    // database reason.
    QString error;
    switch (expenses::insertVignette(v, &error)) {
    case expenses::VignetteSave::Stored:
        return SaveResult::stored();
    case expenses::VignetteSave::Overlap:
    case expenses::VignetteSave::Invalid:
        // What was typed stays, so that the dates can be put right.
        return SaveResult::invalid(QString(), error);
    // Failed comes from the overlap query or the insert itself, so only the database's reason is
    // shown.
    case expenses::VignetteSave::Failed:
        break;
    }
    return SaveResult::failed(error);
}

} // namespace zirp
