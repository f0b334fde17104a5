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

QString consumptionHint()
{
    return QStringLiteral("Az adatok tájékoztató jellegűek");
}

enum Column { Date, Km, Fuel, Litres, UnitPrice, Amount, Receipt, Place, Remark };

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
    return {};
}
} // namespace

RefuellingsWindow::RefuellingsWindow(QWidget *parent)
    : ExpenseRegister(QStringLiteral("Ttankolas"), QStringLiteral("Az egyes gépjárművek tankolásainak nyilvántartása"),
                      QStringLiteral("Kérem válassza ki, hogy melyik gépjármű tankolásait szeretné kezelni:"),
                      TopicRefuellings, {typedList<expenses::Refuelling>(&expenses::refuellingList, &cellText), expenses::deleteRefuelling, ExpenseListing::Refuellings,
                       QStringLiteral("A tankolások")},
                      QStringLiteral(" rendszámú gépjármű tankolásainak nyilvántartása"), parent)
{
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    setColumns({GridColumn::typed(QStringLiteral("Dátum")), GridColumn::typed(QStringLiteral("Kmóra állás (km)")),
                GridColumn::typed(QStringLiteral("Üzemanyag")), GridColumn::typed(QStringLiteral("Mennyiség (liter)"), right),
                GridColumn::typed(QString(), right), GridColumn::typed(QString(), right),
                GridColumn::typed(QStringLiteral("Bizonylat/Számlaszám")), GridColumn::typed(QStringLiteral("Helyszín")),
                GridColumn::typed(QStringLiteral("Megjegyzés"))},
               Date);

    // Consumption figures under the grid, and the four chart buttons.
    auto *figures = new QHBoxLayout;
    for (QLabel **l : {&Label14, &Label15, &Label16}) {
        *l = new QLabel(Panel1);
        QPalette p = (*l)->palette();
        p.setColor(QPalette::WindowText, Qt::red);
        (*l)->setPalette(p);
        QFont f = (*l)->font();
        f.setBold(true);
        (*l)->setFont(f);
        figures->addWidget(*l);
    }
    Label14->setObjectName(QStringLiteral("Label14"));
    Label15->setObjectName(QStringLiteral("Label15"));
    Label16->setObjectName(QStringLiteral("Label16"));
    figures->addStretch(1);
    const auto chartButton = [this](const QString &name, const QString &text) {
        auto *b = new QPushButton(text, Panel1);
        b->setObjectName(name);
        return b;
    };
    BitBtn1 = chartButton(QStringLiteral("BitBtn1"), QStringLiteral("Kút ársorrend"));
    BitBtn2 = chartButton(QStringLiteral("BitBtn2"), QStringLiteral("Átlag fogy.-k"));
    BitBtn3 = chartButton(QStringLiteral("BitBtn3"), QStringLiteral("Tankolás km-i"));
    BitBtn4 = chartButton(QStringLiteral("BitBtn4"), QStringLiteral("Fajlagos km kltsg."));
    for (QPushButton *b : {BitBtn1, BitBtn2, BitBtn3, BitBtn4})
        figures->addWidget(b);
    listLayout()->insertLayout(1, figures);
    connect(BitBtn1, &QPushButton::clicked, this, &RefuellingsWindow::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &RefuellingsWindow::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &RefuellingsWindow::BitBtn3Click);
    connect(BitBtn4, &QPushButton::clicked, this, &RefuellingsWindow::BitBtn4Click);
    // Every opening of the list, after saving and erasing too.
    connect(model(), &QAbstractItemModel::modelReset, this, &RefuellingsWindow::ADOQuery1AfterOpen);

    // The entry panel.
    DateTimePicker1 = makeDatePicker(QStringLiteral("DateTimePicker1"), Panel2);
    // Every number field holds one digit past the rule set's range (and two decimals): a longer
    // number is refused with the rule set's message, never cut short unseen.
    km = kit::lineEdit(QStringLiteral("km"), 7, Panel2);
    installKeyFilter(km, KeyFilter::Numeric);
    uzemanyag = new ChoiceField(Panel2);
    uzemanyag->setObjectName(QStringLiteral("uzemanyag"));
    uzemanyag->setPlaceholderText(QStringLiteral("Válasszon üzemanyagot!"));
    liter = kit::lineEdit(QStringLiteral("liter"), 10, Panel2);
    ear = kit::lineEdit(QStringLiteral("ear"), 14, Panel2);
    fizet = kit::lineEdit(QStringLiteral("fizet"), 14, Panel2);
    for (QLineEdit *e : {liter, ear, fizet})
        installKeyFilter(e, KeyFilter::DecimalComma);
    bizonylat = kit::lineEdit(QStringLiteral("bizonylat"), 50, Panel2);
    ComboBox1 = new QComboBox(Panel2);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(true);
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    ComboBox1->lineEdit()->setMaxLength(50);
    ComboBox1->setMinimumContentsLength(25);
    Edit2 = kit::lineEdit(QStringLiteral("Edit2"), 50, Panel2);
    earUnit = caption(QString(), QStringLiteral("earUnit"));
    fizetUnit = caption(QString(), QStringLiteral("fizetUnit"));

    QGridLayout *g = entryGrid();
    g->addWidget(caption(QStringLiteral("Dátum:")), 0, 0);
    g->addWidget(DateTimePicker1, 0, 1);
    g->addWidget(caption(QStringLiteral("Km óra állás:")), 0, 2);
    g->addWidget(km, 0, 3);
    g->addWidget(caption(QStringLiteral("(km)")), 0, 4);
    g->addWidget(caption(QStringLiteral("Üzemanyag típusa:")), 1, 0);
    g->addWidget(uzemanyag, 1, 1);
    g->addWidget(caption(QStringLiteral("Tankolt mennyiség:")), 1, 2);
    g->addWidget(liter, 1, 3);
    g->addWidget(caption(QStringLiteral("(L)")), 1, 4);
    g->addWidget(caption(QStringLiteral("Egységár:")), 2, 0);
    g->addWidget(ear, 2, 1);
    g->addWidget(earUnit, 2, 2);
    g->addWidget(caption(QStringLiteral("Fizetendő:")), 3, 0);
    g->addWidget(fizet, 3, 1);
    g->addWidget(fizetUnit, 3, 2);
    g->addWidget(caption(QStringLiteral("Bizonylat száma:")), 2, 3);
    g->addWidget(bizonylat, 2, 4, 1, 2);
    g->addWidget(caption(QStringLiteral("Helyszín:")), 3, 3);
    g->addWidget(ComboBox1, 3, 4, 1, 2);
    g->addWidget(caption(QStringLiteral("Megjegyzés")), 4, 0);
    g->addWidget(Edit2, 4, 1, 1, 5);

    addStep({DateTimePicker1});
    // The date as it is shown now: it stays editable while the later fields are filled.
    addStep({km}, [this] {
        return readingAccepted(km, DateTimePicker1->date(), expenses::ReadingRegister::Refuellings);
    });
    // A text that names no fuel does nothing, with no message.
    addStep({uzemanyag}, isChoice(uzemanyag));
    addStep({liter}, [this] { return fieldAccepted(liter, expenses::checkLitres(liter->text())); });
    addStep({ear}, [this] { return fieldAccepted(ear, expenses::checkUnitPrice(ear->text())); },
            {}, [this] { fizet->setText(expenses::proposeAmount(liter->text(), ear->text())); });
    addStep({fizet}, [this] { return fieldAccepted(fizet, expenses::checkAmount(fizet->text())); });
    addStep({bizonylat});
    addStep({ComboBox1});
    addStep({Edit2});
    openOnNew({km});
}

void RefuellingsWindow::prepareShow()
{
    model()->setCaption(UnitPrice, QStringLiteral("Egységár (") + money() + u')');
    model()->setCaption(Amount, QStringLiteral("Fizetendő (") + money() + u')');
    earUnit->setText(u'(' + shortMoney() + u')');
    fizetUnit->setText(u'(' + shortMoney() + u')');
    uzemanyag->setItems(expenses::fuelTypes());
}

void RefuellingsWindow::ADOQuery1AfterOpen()
{
    QList<expenses::ReadingRow> rows;
    if (const QList<expenses::Refuelling> *listed = model()->rowsOf<expenses::Refuelling>()) {
        rows.reserve(listed->size());
        for (const expenses::Refuelling &r : *listed)
            rows.append({r.km.value_or(0), r.litres.value_or(0), r.amount.value_or(0)});
    }
    const expenses::ConsumptionFigures f = expenses::consumptionFigures(rows);
    if (!f.usable) {
        for (QLabel *l : {Label14, Label15, Label16}) {
            l->clear();
            l->setToolTip(QString());
        }
        return;
    }
    const auto text = [](const QString &caption, double v) {
        return caption + regional::formatNumber(v, QStringLiteral("###.#0")) + QStringLiteral(" l/100km");
    };
    Label14->setText(text(QStringLiteral("Min: "), f.least));
    Label15->setText(text(QStringLiteral("Max: "), f.greatest));
    Label16->setText(text(QStringLiteral("Átlag: "), f.average));
    for (QLabel *l : {Label14, Label15, Label16})
        l->setToolTip(consumptionHint());
}

void RefuellingsWindow::clearEntry()
{
    RegisterWindow::clearEntry();
    ComboBox1->clear();
    ComboBox1->addItems(expenses::places(plate()));
    ComboBox1->setCurrentIndex(-1);
    ComboBox1->setEditText(QString());
}

SaveResult RefuellingsWindow::saveEntry()
{
    expenses::NewRefuelling r;
    r.plate = plate();
    r.date = DateTimePicker1->date();
    r.km = km->text();
    // The fields stay open after their Enter: what is saved is checked once more.
    r.fuelType = uzemanyag->acceptText() ? uzemanyag->currentKey().toInt() : 0;
    r.litres = liter->text();
    r.unitPrice = ear->text();
    r.amount = fizet->text();
    r.receipt = bizonylat->text();
    r.place = ComboBox1->currentText();
    r.remark = Edit2->text();
    return store(expenses::checkRefuelling(r), [&r](QString *error) { return expenses::insertRefuelling(r, error); });
}

void RefuellingsWindow::BitBtn1Click()
{
    showStatistics(this, 1, plate());
}

void RefuellingsWindow::BitBtn2Click()
{
    showStatistics(this, 2, plate());
}

void RefuellingsWindow::BitBtn3Click()
{
    showStatistics(this, 3, plate());
}

void RefuellingsWindow::BitBtn4Click()
{
    showStatistics(this, 6, plate());
}

} // namespace zirp
