/*
 * The refuelling register of one car. It builds the grid's columns, a row of consumption figures
 * with four chart buttons under the grid, and an entry panel whose fields are filled as a chain of
 * steps, each checking its field on Enter. Every reset of the model recomputes the least, greatest
 * and average consumption from the rows now listed. `prepareShow` puts the settings' currency
 * names into the captions and loads the fuel types. `clearEntry` reloads the car's known places.
 * `saveEntry` gathers every field into a new refuelling, has the rule set check it again and
 * inserts it through `store`.
 */
#include "expenses/ui/refuellingswindow.h"

#include "base/regional.h"
#include "base/ui/busy.h"
#include "base/ui/datepicker.h"
#include "base/ui/help.h"
#include "base/ui/keyfilters.h"
#include "base/ui/prompt.h"
#include "base/ui/widgetkit.h"
#include "expenses/decimals.h"
#include "expenses/odometer.h"
#include "expenses/refuellings.h"
#include "expenses/ui/expenselistings.h"
#include "statistics/chartdata.h"
#include "statistics/ui/statisticswindow.h"
#include "base/ui/choicefield.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace zirp {

namespace {

// The tooltip of the consumption figures.
QString consumptionHint()
{
    return QStringLiteral("Az adatok tájékoztató jellegűek");
}

// The order matches the columns given to setColumns, and both cellText and setCaption index by it.
enum Column { Date, Km, Fuel, Litres, UnitPrice, Amount, Receipt, Place, Remark };

// An unset optional gives an empty cell. A km of 123456 reads "123456 Km", and money columns go
// through moneyText with the short currency name.
QString cellText(const expenses::Refuelling &r, int column)
{
    switch (Column(column)) {
    case Date: return regional::formatDate(r.date);
    case Km: return r.km ? QString::number(*r.km) + QStringLiteral(" Km") : QString();
    case Fuel: return r.fuel;
    case Litres:
        return r.litres ? regional::formatNumber(*r.litres, QStringLiteral("####.#0")) + QStringLiteral(" L") : QString();
    case UnitPrice: return ExpenseRegister::moneyText(r.unitPrice, QStringLiteral("####.#0"));
    case Amount: return ExpenseRegister::moneyText(r.amount, QStringLiteral("######.#0"));
    case Receipt: return r.receipt;
    case Place: return r.place;
    case Remark: return r.remark;
    }
    // Only reached for a column number outside the enumeration.
    return {};
}
} // namespace

// The rules: the list reads through refuellingList and cellText, a delete goes through
// deleteRefuelling, and the printed listing is the refuelling one. "A tankolások" names the rows
// when reading them fails.
RefuellingsWindow::RefuellingsWindow(QWidget *parent)
    : ExpenseRegister(QStringLiteral("Ttankolas"), QStringLiteral("Az egyes gépjárművek tankolásainak nyilvántartása"),
                      QStringLiteral("Kérem válassza ki, hogy melyik gépjármű tankolásait szeretné kezelni:"),
                      TopicRefuellings, {typedList<expenses::Refuelling>(&expenses::refuellingList, &cellText), expenses::deleteRefuelling, ExpenseListing::Refuellings,
                       QStringLiteral("A tankolások")},
                      QStringLiteral(" rendszámú gépjármű tankolásainak nyilvántartása"), parent)
{
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    // The unit price and amount captions start empty; prepareShow fills them with the settings'
    // currency name.
    setColumns({GridColumn::typed(QStringLiteral("Dátum")), GridColumn::typed(QStringLiteral("Kmóra állás (km)")),
                GridColumn::typed(QStringLiteral("Üzemanyag")), GridColumn::typed(QStringLiteral("Mennyiség (liter)"), right),
                GridColumn::typed(QString(), right), GridColumn::typed(QString(), right),
                GridColumn::typed(QStringLiteral("Bizonylat/Számlaszám")), GridColumn::typed(QStringLiteral("Helyszín")),
                GridColumn::typed(QStringLiteral("Megjegyzés"))},
               Date);

    // Consumption figures under the grid, and the four chart buttons.
    auto *figures = new QHBoxLayout;
    // The loop goes over the members' addresses, so each member receives its new red, bold label.
    for (QLabel **l : {&leastConsumptionLabel, &greatestConsumptionLabel, &averageConsumptionLabel}) {
        *l = new QLabel(listPanel);
        QPalette p = (*l)->palette();
        p.setColor(QPalette::WindowText, Qt::red);
        (*l)->setPalette(p);
        QFont f = (*l)->font();
        f.setBold(true);
        (*l)->setFont(f);
        figures->addWidget(*l);
    }
    // The names are set after the loop, once each member holds its label.
    leastConsumptionLabel->setObjectName(QStringLiteral("Label14"));
    greatestConsumptionLabel->setObjectName(QStringLiteral("Label15"));
    averageConsumptionLabel->setObjectName(QStringLiteral("Label16"));
    figures->addStretch(1);
    const auto chartButton = [this](const QString &name, const QString &text) {
        auto *b = new QPushButton(text, listPanel);
        b->setObjectName(name);
        return b;
    };
    stationPricesButton = chartButton(QStringLiteral("BitBtn1"), QStringLiteral("Kút ársorrend"));
    consumptionButton = chartButton(QStringLiteral("BitBtn2"), QStringLiteral("Átlag fogy.-k"));
    distancesButton = chartButton(QStringLiteral("BitBtn3"), QStringLiteral("Tankolás km-i"));
    costPerKmButton = chartButton(QStringLiteral("BitBtn4"), QStringLiteral("Fajlagos km kltsg."));
    for (QPushButton *b : {stationPricesButton, consumptionButton, distancesButton, costPerKmButton})
        figures->addWidget(b);
    // Inserted at position 1 of the list layout.
    listLayout()->insertLayout(1, figures);
    connect(stationPricesButton, &QPushButton::clicked, this, &RefuellingsWindow::onStationPricesClicked);
    connect(consumptionButton, &QPushButton::clicked, this, &RefuellingsWindow::onConsumptionClicked);
    connect(distancesButton, &QPushButton::clicked, this, &RefuellingsWindow::onDistancesClicked);
    connect(costPerKmButton, &QPushButton::clicked, this, &RefuellingsWindow::onCostPerKmClicked);
    // Every opening of the list, after saving and erasing too.
    connect(model(), &QAbstractItemModel::modelReset, this, &RefuellingsWindow::showConsumptionFigures);

    // The entry panel.
    dateEdit = makeDatePicker(QStringLiteral("DateTimePicker1"), entryPanel);
    // Every number field holds one digit past the rule set's range (and two decimals): a longer
    // number is refused with the rule set's message, never cut short unseen.
    kmEdit = kit::lineEdit(QStringLiteral("km"), 7, entryPanel);
    // Digits only, at most 7 of them.
    installKeyFilter(kmEdit, KeyFilter::Numeric);
    fuelTypeField = new ChoiceField(entryPanel);
    fuelTypeField->setObjectName(QStringLiteral("uzemanyag"));
    fuelTypeField->setPlaceholderText(QStringLiteral("Válasszon üzemanyagot!"));
    litresEdit = kit::lineEdit(QStringLiteral("liter"), 10, entryPanel);
    unitPriceEdit = kit::lineEdit(QStringLiteral("ear"), 14, entryPanel);
    amountEdit = kit::lineEdit(QStringLiteral("fizet"), 14, entryPanel);
    for (QLineEdit *e : {litresEdit, unitPriceEdit, amountEdit})
        installKeyFilter(e, KeyFilter::DecimalComma);
    receiptEdit = kit::lineEdit(QStringLiteral("bizonylat"), 50, entryPanel);
    placeCombo = new QComboBox(entryPanel);
    placeCombo->setObjectName(QStringLiteral("ComboBox1"));
    // Editable, so a new place can be typed. NoInsert keeps a typed place out of the drop-down
    // list, and its 50 characters match the receipt and remark limits.
    placeCombo->setEditable(true);
    placeCombo->setInsertPolicy(QComboBox::NoInsert);
    placeCombo->lineEdit()->setMaxLength(50);
    placeCombo->setMinimumContentsLength(25);
    remarkEdit = kit::lineEdit(QStringLiteral("Edit2"), 50, entryPanel);
    // Empty until prepareShow puts the short currency name into them.
    unitPriceCurrencyLabel = caption(QString(), QStringLiteral("earUnit"));
    amountCurrencyLabel = caption(QString(), QStringLiteral("fizetUnit"));

    QGridLayout *g = entryGrid();
    g->addWidget(caption(QStringLiteral("Dátum:")), 0, 0);
    g->addWidget(dateEdit, 0, 1);
    g->addWidget(caption(QStringLiteral("Km óra állás:")), 0, 2);
    g->addWidget(kmEdit, 0, 3);
    g->addWidget(caption(QStringLiteral("(km)")), 0, 4);
    g->addWidget(caption(QStringLiteral("Üzemanyag típusa:")), 1, 0);
    g->addWidget(fuelTypeField, 1, 1);
    g->addWidget(caption(QStringLiteral("Tankolt mennyiség:")), 1, 2);
    g->addWidget(litresEdit, 1, 3);
    g->addWidget(caption(QStringLiteral("(L)")), 1, 4);
    g->addWidget(caption(QStringLiteral("Egységár:")), 2, 0);
    g->addWidget(unitPriceEdit, 2, 1);
    g->addWidget(unitPriceCurrencyLabel, 2, 2);
    g->addWidget(caption(QStringLiteral("Fizetendő:")), 3, 0);
    g->addWidget(amountEdit, 3, 1);
    g->addWidget(amountCurrencyLabel, 3, 2);
    g->addWidget(caption(QStringLiteral("Bizonylat száma:")), 2, 3);
    // The receipt and place fields span two columns from column 4, and the remark spans five from
    // column 1.
    g->addWidget(receiptEdit, 2, 4, 1, 2);
    g->addWidget(caption(QStringLiteral("Helyszín:")), 3, 3);
    g->addWidget(placeCombo, 3, 4, 1, 2);
    g->addWidget(caption(QStringLiteral("Megjegyzés")), 4, 0);
    g->addWidget(remarkEdit, 4, 1, 1, 5);

    // The first step of the chain: the date has no check of its own.
    addStep({dateEdit});
    // The date as it is shown now: it stays editable while the later fields are filled.
    addStep({kmEdit}, [this] {
        return readingAccepted(kmEdit, dateEdit->date(), expenses::ReadingRegister::Refuellings);
    });
    // A text that names no fuel does nothing, with no message.
    addStep({fuelTypeField}, isChoice(fuelTypeField));
    addStep({litresEdit}, [this] { return fieldAccepted(litresEdit, expenses::checkLitres(litresEdit->text())); });
    // The `{}` is left as is. The last lambda fills Fizetendő with an amount proposed from the
    // typed litres and unit price.
    addStep({unitPriceEdit},
            [this] { return fieldAccepted(unitPriceEdit, expenses::checkUnitPrice(unitPriceEdit->text())); }, {},
            [this] { amountEdit->setText(expenses::proposeAmount(litresEdit->text(), unitPriceEdit->text())); });
    addStep({amountEdit}, [this] { return fieldAccepted(amountEdit, expenses::checkAmount(amountEdit->text())); });
    addStep({receiptEdit});
    addStep({placeCombo});
    addStep({remarkEdit});
    // The date, as the first of the chain, is open anyway, so the km field joins it as soon as an
    // entry starts.
    openOnNew({kmEdit});
}

void RefuellingsWindow::prepareShow()
{
    // For example, "Egységár (" plus the long currency name plus ")". This is re-read on each
    // prepareShow, so a changed setting shows up.
    model()->setCaption(UnitPrice, QStringLiteral("Egységár (") + money() + u')');
    model()->setCaption(Amount, QStringLiteral("Fizetendő (") + money() + u')');
    unitPriceCurrencyLabel->setText(u'(' + shortMoney() + u')');
    amountCurrencyLabel->setText(u'(' + shortMoney() + u')');
    // The fuel types are reloaded on each prepareShow.
    fuelTypeField->setItems(expenses::fuelTypes());
}

void RefuellingsWindow::showConsumptionFigures()
{
    QList<expenses::ReadingRow> rows;
    // rowsOf may give null, and then the rows stay empty.
    if (const QList<expenses::Refuelling> *listed = model()->rowsOf<expenses::Refuelling>()) {
        rows.reserve(listed->size());
        for (const expenses::Refuelling &r : *listed)
            rows.append({r.km.value_or(0), r.litres.value_or(0), r.amount.value_or(0)});
    }
    const expenses::ConsumptionFigures f = expenses::consumptionFigures(rows);
    // When the figures are not usable, both the labels and the tooltips are cleared, so an earlier
    // car's figures do not linger.
    if (!f.usable) {
        for (QLabel *l : {leastConsumptionLabel, greatestConsumptionLabel, averageConsumptionLabel}) {
            l->clear();
            l->setToolTip(QString());
        }
        return;
    }
    const auto text = [](const QString &caption, double v) {
        // For example, "Min: " plus the number through "###.#0" plus " l/100km".
        return caption + regional::formatNumber(v, QStringLiteral("###.#0")) + QStringLiteral(" l/100km");
    };
    leastConsumptionLabel->setText(text(QStringLiteral("Min: "), f.least));
    greatestConsumptionLabel->setText(text(QStringLiteral("Max: "), f.greatest));
    averageConsumptionLabel->setText(text(QStringLiteral("Átlag: "), f.average));
    for (QLabel *l : {leastConsumptionLabel, greatestConsumptionLabel, averageConsumptionLabel})
        l->setToolTip(consumptionHint());
}

void RefuellingsWindow::clearEntry()
{
    // The base clears first; then the combo is refilled with this car's places.
    RegisterWindow::clearEntry();
    placeCombo->clear();
    placeCombo->addItems(expenses::places(plate()));
    // Nothing is preselected: there is no current item and the edit text is empty.
    placeCombo->setCurrentIndex(-1);
    placeCombo->setEditText(QString());
}

SaveResult RefuellingsWindow::saveEntry()
{
    expenses::NewRefuelling r;
    r.plate = plate();
    r.date = dateEdit->date();
    r.km = kmEdit->text();
    // The fields stay open after their Enter: what is saved is checked once more.
    r.fuelType = fuelTypeField->acceptText() ? fuelTypeField->currentKey().toInt() : 0;
    r.litres = litresEdit->text();
    r.unitPrice = unitPriceEdit->text();
    r.amount = amountEdit->text();
    r.receipt = receiptEdit->text();
    // currentText also carries a place that was typed and is not in the list.
    r.place = placeCombo->currentText();
    r.remark = remarkEdit->text();
    // `r` is captured by reference, and that holds because store calls insert before returning.
    return store(expenses::checkRefuelling(r), [&r](QString *error) { return expenses::insertRefuelling(r, error); });
}

void RefuellingsWindow::onStationPricesClicked()
{
    // Each chart button opens the statistics window on its chart kind, passed as an int, for this
    // car.
    showStatistics(this, int(statistics::ChartKind::StationPrices), plate());
}

void RefuellingsWindow::onConsumptionClicked()
{
    showStatistics(this, int(statistics::ChartKind::Consumption), plate());
}

void RefuellingsWindow::onDistancesClicked()
{
    showStatistics(this, int(statistics::ChartKind::Distances), plate());
}

void RefuellingsWindow::onCostPerKmClicked()
{
    showStatistics(this, int(statistics::ChartKind::CostPerKm), plate());
}

} // namespace zirp
