#include "registers/ui/carswindow.h"
#include "base/ui/datepicker.h"

#include "base/regional.h"
#include "base/ui/busy.h"
#include "base/ui/help.h"
#include "base/storeddate.h"
#include "registers/cars.h"
#include "registers/choices.h"
#include "base/ui/choicefield.h"
#include "base/ui/keyfilters.h"
#include "base/ui/widgetkit.h"
#include "registers/ui/registerlistings.h"
#include "registers/ui/odometerreadingswindow.h"
#include "base/ui/prompt.h"
#include "base/ui/registerwindow.h"

#include <QHBoxLayout>

#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <memory>
#include <QPushButton>
#include <QToolButton>

namespace zirp {

using kit::lineEdit;
using kit::named;

namespace {
// The norm as the grid shows it and as it is typed: decimal comma, no needless zeros.
QString normText(const QVariant &stored)
{
    return stored.isNull() ? QString() : regional::formatNumber(stored.toDouble(), QStringLiteral("0.##"));
}
} // namespace

QString CarsWindow::eraseWarningText()
{
    return QStringLiteral(
        " Figyelem!\n\r\r\n A gépjármű törlése során az adatbázisból nem csak a gépjármű adatai törlődnek, hanem ezzel "
        "együtt a következők is:\n\r - a gépjárműhöz tartozó valamennyi partner is!\n\r - a gépjárműhöz tartozó "
        "könyvelt adatok is!\n\r - a gépjárműhöz tartozó tankolás adatok is!\n\r - a gépjárműhöz tartozó szerviz "
        "adatok is!\n\r - a gépjárműhöz tartozó autópálya matrica adatok is!\n\r\r\n Csak akkor törölje a gépjárművet "
        "az adatbázisból, ha biztos benne!");
}

CarsWindow::CarsWindow(QWidget *parent)
    : RegisterWindow(parent)
{
    setObjectName(QStringLiteral("Tautok"));
    setWindowTitle(QStringLiteral("A programmal könyvelt gépjárművek nyilvántartása"));
    setHelpTopic(TopicCars);
    setHasModify(true);
    setEraseWarning(eraseWarningText());

    const auto norm = [](const QVariant &v) {
        return v.isNull() ? QString() : normText(v) + QStringLiteral(" L/100Km");
    };
    setColumns({GridColumn::text(QStringLiteral("rsz"), QStringLiteral("Rendszám")),
                GridColumn::text(QStringLiteral("tipus"), QStringLiteral("Gépjármű típus")),
                GridColumn::suffixed(QStringLiteral("ccm"), QStringLiteral("Hengerűrtartalom"), QStringLiteral(" Ccm")),
                GridColumn::text(QStringLiteral("tip"), QStringLiteral("Üzemanyag")),
                GridColumn::custom(QStringLiteral("norma"), QStringLiteral("Norma"), norm),
                GridColumn::text(QStringLiteral("embernev"), QStringLiteral("Tulajdonos")),
                GridColumn::text(QStringLiteral("forgalmi"), QStringLiteral("Forgalmi engedély")),
                GridColumn::date(QStringLiteral("forgalmierv"), QStringLiteral("Forgalmi érv.")),
                GridColumn::text(QStringLiteral("zoldk"), QStringLiteral("Zöldkártya")),
                GridColumn::date(QStringLiteral("zoldkerv"), QStringLiteral("Zöldkártya érv.")),
                GridColumn::hiddenField(QStringLiteral("embercim")),
                GridColumn::hiddenField(QStringLiteral("embervaros")),
                GridColumn::hiddenField(QStringLiteral("uzemanyagtipus"))},
               QStringLiteral("rsz"));
    setListSource(&cars::listRows);

    rsz = lineEdit(QStringLiteral("rsz"), 9, Panel2);
    installKeyFilter(rsz, KeyFilter::Plate);
    tipus = lineEdit(QStringLiteral("tipus"), 50, Panel2);
    // One digit past the rule set's range: a longer number is refused with its message, never cut.
    ccm = lineEdit(QStringLiteral("ccm"), 6, Panel2);
    installKeyFilter(ccm, KeyFilter::Numeric);
    uzemanyag = named(new ChoiceField(Panel2), QStringLiteral("uzemanyag"));
    uzemanyag->setItems(pricedFuelChoices());
    norma = lineEdit(QStringLiteral("norma"), 4, Panel2);
    installKeyFilter(norma, KeyFilter::Decimal);
    nev = lineEdit(QStringLiteral("nev"), 50, Panel2);
    varos = named(new ChoiceField(Panel2), QStringLiteral("varos"));
    varos->setMinimumContentsLength(40);
    varos->setItems(townChoices(QStringLiteral("HUN")));
    cim = lineEdit(QStringLiteral("cim"), 50, Panel2);
    forg = lineEdit(QStringLiteral("forg"), 25, Panel2);
    DateTimePicker1 = makeDatePicker(QStringLiteral("DateTimePicker1"), Panel2);
    zold = lineEdit(QStringLiteral("zold"), 25, Panel2);
    DateTimePicker2 = makeDatePicker(QStringLiteral("DateTimePicker2"), Panel2);
    Image2 = makeHelpImage(Panel2, QStringLiteral("Image2"));
    connect(Image2, &QToolButton::clicked, this, [this] { showHelpTopic(this, TopicNorm); });

    QGridLayout *g = entryGrid();
    const auto label = [this](const QString &t) { return new QLabel(t, Panel2); };
    g->addWidget(label(QStringLiteral("Rendszám:")), 0, 0);
    g->addWidget(rsz, 0, 1);
    g->addWidget(label(QStringLiteral("Gépjármű típusa:")), 0, 2);
    g->addWidget(tipus, 0, 3);
    g->addWidget(label(QStringLiteral("Hengerűrtartalom (ccm):")), 1, 0);
    g->addWidget(ccm, 1, 1);
    g->addWidget(label(QStringLiteral("Üzemanyag:")), 1, 2);
    g->addWidget(uzemanyag, 1, 3);
    g->addWidget(label(QStringLiteral("Norma (liter/100km):")), 2, 0);
    g->addWidget(norma, 2, 1);
    g->addWidget(Image2, 2, 2, Qt::AlignLeft);
    g->addWidget(label(QStringLiteral("Tulajdonos neve:")), 3, 0);
    g->addWidget(nev, 3, 1);
    g->addWidget(label(QStringLiteral("Település:")), 3, 2);
    g->addWidget(varos, 3, 3);
    g->addWidget(label(QStringLiteral("Cím:")), 4, 0);
    g->addWidget(cim, 4, 1, 1, 3);
    g->addWidget(label(QStringLiteral("Forgalmi engedély:")), 5, 0);
    g->addWidget(forg, 5, 1);
    g->addWidget(label(QStringLiteral("Érvényes:")), 5, 2);
    g->addWidget(DateTimePicker1, 5, 3);
    g->addWidget(label(QStringLiteral("Zöldkártya:")), 6, 0);
    g->addWidget(zold, 6, 1);
    g->addWidget(label(QStringLiteral("Érvényes:")), 6, 2);
    g->addWidget(DateTimePicker2, 6, 3);

    addStep({rsz}, notEmpty(rsz), QStringLiteral("A rendszámot kötelező megadni..."));
    addStep({tipus}, notEmpty(tipus), QStringLiteral("A gépjármű típusát kötelező megadni..."));
    addStep({ccm}, notEmpty(ccm), QStringLiteral("A hengerűrtartalmat kötelező megadni..."));
    addStep({uzemanyag}, isChoice(uzemanyag), QStringLiteral("A felhasznált üzemanyag típusát kötelező megadni..."));
    addStep({norma}, notEmpty(norma), QStringLiteral("A gépjármű normáját kötelező megadni..."));
    addStep({nev}, notEmpty(nev), QStringLiteral("A tulajdonos nevét kötelező megadni..."));
    addStep({varos}, isChoice(varos), QStringLiteral("A tulajdonos címét kötelező megadni..."));
    addStep({cim}, notEmpty(cim), QStringLiteral("A tulajdonos címét kötelező megadni..."));
    addStep({forg, DateTimePicker1});
    addStep({zold, DateTimePicker2});

    kmora = new QPushButton(QStringLiteral("Km-óra állások"), Panel1);
    kmora->setObjectName(QStringLiteral("kmora"));
    buttonRow()->insertWidget(buttonRow()->count() - 1, kmora);
    connect(kmora, &QPushButton::clicked, this, &CarsWindow::kmoraClick);
}

void CarsWindow::kmoraClick()
{
    const QString plate = selectedValue(QStringLiteral("rsz")).toString();
    if (plate.isEmpty()) {
        prompt::information(this, QStringLiteral("Kérem válassza ki a listából a gépjárművet, amelynek km-óra állásait "
                                                 "látni szeretné!"));
        return;
    }
    OdometerReadingsWindow readings(plate, this);
    prompt::showWindow(readings);
}

void CarsWindow::clearEntry()
{
    RegisterWindow::clearEntry();
    m_loadedPlate.clear();
}

SaveResult CarsWindow::saveEntry()
{
    cars::CarDocuments docs{forg->text(), DateTimePicker1->date(), zold->text(), DateTimePicker2->date()};
    QString error;
    if (mode() == Mode::Change) {
        if (const InputCheck check = cars::checkDocuments(docs); !check.ok())
            return SaveResult::invalid(check);
        if (!cars::updateDocuments(m_loadedPlate, docs, &error))
            return SaveResult::failed(error);
        return SaveResult::stored();
    }
    // The chain checked the choices, but their texts stay editable until saving.
    if (!uzemanyag->acceptText())
        return SaveResult::invalid(uzemanyag->objectName(),
                                   QStringLiteral("A felhasznált üzemanyag típusát kötelező megadni..."));
    if (!varos->acceptText())
        return SaveResult::invalid(varos->objectName(), QStringLiteral("A tulajdonos címét kötelező megadni..."));
    cars::NewCar car;
    car.rsz = rsz->text();
    car.tipus = tipus->text();
    car.ccm = ccm->text();
    car.uzemanyagtipus = uzemanyag->currentKey().toInt();
    car.norma = norma->text();
    car.embernev = nev->text();
    car.embervaros = varos->currentKey().toInt();
    car.embercim = cim->text();
    car.forgalmi = docs.forgalmi;
    car.forgalmierv = docs.forgalmierv;
    car.zoldk = docs.zoldk;
    car.zoldkerv = docs.zoldkerv;
    if (const InputCheck check = cars::checkNewCar(car); !check.ok())
        return SaveResult::invalid(check);
    if (!cars::insertCar(car, &error))
        return SaveResult::failed(error);
    return SaveResult::stored();
}

bool CarsWindow::eraseSelected(QString *error)
{
    return cars::deleteCar(selectedValue(QStringLiteral("rsz")).toString(), error);
}

void CarsWindow::loadSelectedForChange()
{
    m_loadedPlate = selectedValue(QStringLiteral("rsz")).toString();
    rsz->setText(m_loadedPlate);
    tipus->setText(selectedValue(QStringLiteral("tipus")).toString());
    ccm->setText(selectedValue(QStringLiteral("ccm")).toString());
    uzemanyag->selectKey(selectedValue(QStringLiteral("uzemanyagtipus")));
    norma->setText(normText(selectedValue(QStringLiteral("norma"))));
    nev->setText(selectedValue(QStringLiteral("embernev")).toString());
    varos->selectKey(selectedValue(QStringLiteral("embervaros")));
    cim->setText(selectedValue(QStringLiteral("embercim")).toString());
    forg->setText(selectedValue(QStringLiteral("forgalmi")).toString());
    zold->setText(selectedValue(QStringLiteral("zoldk")).toString());
    // A missing date shows today; it is stored only when its number is given.
    const QDate fe = dateFromSql(selectedValue(QStringLiteral("forgalmierv")));
    const QDate ze = dateFromSql(selectedValue(QStringLiteral("zoldkerv")));
    DateTimePicker1->setDate(fe.isValid() ? fe : QDate::currentDate());
    DateTimePicker2->setDate(ze.isValid() ? ze : QDate::currentDate());

    for (QWidget *w : {static_cast<QWidget *>(forg), static_cast<QWidget *>(DateTimePicker1),
                       static_cast<QWidget *>(zold), static_cast<QWidget *>(DateTimePicker2)})
        w->setEnabled(true);
    save->setEnabled(true);
    forg->setFocus();
}

void CarsWindow::printListing()
{
    std::unique_ptr<CarListPrintout> listing;
    {
        BusyCursor busy;
        listing = std::make_unique<CarListPrintout>();
    }
    if (!listing->loadError.isEmpty()) {
        prompt::error(this, QStringLiteral("A gépjárművek beolvasása nem sikerült: ") + listing->loadError);
        return;
    }
    listing->preview(this);
}

} // namespace zirp
