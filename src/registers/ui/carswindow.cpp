/*
 * Register window for cars: a grid of stored cars fed by cars::carList through cellText, an entry
 * panel whose fields are checked step by step, and a Km-óra állások button that opens the selected
 * car's odometer readings. A new car is checked and inserted whole, while in change mode only its
 * registration and green card documents are checked and updated, for the plate remembered by
 * loadSelectedForChange. onCarFigureEdited runs whenever the capacity, fuel or drive changes, and
 * keeps the norm proposal, its take button and the electric defaults in step. clearEntry resets
 * the drive and reruns it, so no figures from a previous entry remain.
 */
#include "registers/ui/carswindow.h"
#include "base/ui/datepicker.h"

#include "base/regional.h"
#include "base/ui/busy.h"
#include "base/ui/help.h"
#include "data/storedrows.h"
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
QString normText(const std::optional<double> &norm)
{
    // An empty optional gives an empty string, so a car with no norm leaves the cell and the field
    // blank.
    return norm ? regional::formatNumber(*norm, QStringLiteral("0.##")) : QString();
}

// The enumerators follow the order of the headings given to setColumns, and cellText maps a column
// index through them, so adding a column means changing both lists together.
enum Column { Plate, Type, Ccm, Fuel, Norm, Owner, Registration, RegistrationValid, GreenCard, GreenCardValid, DriveColumn };

QString cellText(const cars::ListedCar &c, int column)
{
    switch (Column(column)) {
    case Plate: return c.plate;
    case Type: return c.type;
    // The unit is appended only when a value exists, so an unknown capacity shows as an empty cell
    // rather than " Ccm".
    case Ccm: return c.ccm ? QString::number(*c.ccm) + QStringLiteral(" Ccm") : QString();
    case Fuel: return c.fuelName;
    case Norm: return c.norm ? normText(c.norm) + QStringLiteral(" L/100Km") : QString();
    case Owner: return c.ownerName;
    case Registration: return c.registration;
    case RegistrationValid: return regional::formatDate(c.registrationValid);
    case GreenCard: return c.greenCard;
    case GreenCardValid: return regional::formatDate(c.greenCardValid);
    case DriveColumn: return c.drive;
    }
    // Reached only for an index outside the enum.
    return {};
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

    setColumns({GridColumn::typed(QStringLiteral("Rendszám")), GridColumn::typed(QStringLiteral("Gépjármű típus")),
                GridColumn::typed(QStringLiteral("Hengerűrtartalom")), GridColumn::typed(QStringLiteral("Üzemanyag")),
                GridColumn::typed(QStringLiteral("Norma")), GridColumn::typed(QStringLiteral("Tulajdonos")),
                GridColumn::typed(QStringLiteral("Forgalmi engedély")), GridColumn::typed(QStringLiteral("Forgalmi érv.")),
                GridColumn::typed(QStringLiteral("Zöldkártya")), GridColumn::typed(QStringLiteral("Zöldkártya érv.")),
                GridColumn::typed(QStringLiteral("Hajtás"))},
               Plate);
    // The deleter receives the listed car and removes it by its plate; the result and the error
    // text go back to the register window.
    setRowSource<cars::ListedCar>(&cars::carList, &cellText, [](const cars::ListedCar &car, QString *error) {
        return cars::deleteCar(car.plate, error);
    });

    plateEdit = lineEdit(QStringLiteral("rsz"), 9, entryPanel);
    installKeyFilter(plateEdit, KeyFilter::Plate);
    carTypeEdit = lineEdit(QStringLiteral("tipus"), 50, entryPanel);
    // One digit past the rule set's range: a longer number is refused with its message, never cut.
    // Opens with the capacity (it has a value from the start); the checks of the capacity, the
    // fuel and the norm ask it.
    driveChoice = named(new QComboBox(entryPanel), QStringLiteral("hajtas"));
    // chosenDrive casts the index straight to Drive, and clearEntry and loadSelectedForChange set
    // the index from a Drive, so driveNames must list the drives in the enum's order.
    driveChoice->addItems(driveNames());
    engineSizeEdit = lineEdit(QStringLiteral("ccm"), 6, entryPanel);
    installKeyFilter(engineSizeEdit, KeyFilter::Numeric);
    fuelChoice = named(new ChoiceField(entryPanel), QStringLiteral("uzemanyag"));
    fuelChoice->setItems(pricedFuelChoices());
    normEdit = lineEdit(QStringLiteral("norma"), 4, entryPanel);
    installKeyFilter(normEdit, KeyFilter::Decimal);
    ownerNameEdit = lineEdit(QStringLiteral("nev"), 50, entryPanel);
    ownerTownChoice = named(new ChoiceField(entryPanel), QStringLiteral("varos"));
    ownerTownChoice->setMinimumContentsLength(40);
    ownerTownChoice->setItems(townChoices(QStringLiteral("HUN")));
    ownerAddressEdit = lineEdit(QStringLiteral("cim"), 50, entryPanel);
    registrationEdit = lineEdit(QStringLiteral("forg"), 25, entryPanel);
    registrationExpiryPicker = makeDatePicker(QStringLiteral("DateTimePicker1"), entryPanel);
    greenCardEdit = lineEdit(QStringLiteral("zold"), 25, entryPanel);
    greenCardExpiryPicker = makeDatePicker(QStringLiteral("DateTimePicker2"), entryPanel);
    normHelpButton = makeHelpImage(entryPanel, QStringLiteral("Image2"));
    connect(normHelpButton, &QToolButton::clicked, this, [this] { showHelpTopic(this, TopicNorm); });
    normProposalLabel = named(new QLabel(entryPanel), QStringLiteral("javasoltnorma"));
    takeNormButton = named(new QPushButton(QStringLiteral("Átveszem"), entryPanel), QStringLiteral("normaatvetel"));
    // Keeps the button from becoming the default one that Enter presses while the user types in
    // the entry fields.
    takeNormButton->setAutoDefault(false);
    // onCarFigureEdited enables it once a proposal exists outside change mode.
    takeNormButton->setEnabled(false);
    connect(takeNormButton, &QPushButton::clicked, this, [this] {
        bool ok = false;
        // An empty or non-numeric capacity is passed on as 0 rather than refused; for example, "1
        // 6" fails toInt and 0 is used.
        const int ccm = engineSizeEdit->text().trimmed().toInt(&ok);
        // Only a proposal with a value overwrites the norm; when there is none, the typed norm
        // stays.
        if (const auto norm = cars::proposedNorm(ok ? ccm : 0, fuelChoice->currentKey().toInt(), chosenDrive()))
            normEdit->setText(normText(norm));
    });
    // All three signals feed the same recompute, so the proposal follows whichever of capacity,
    // fuel or drive changed.
    connect(engineSizeEdit, &QLineEdit::textChanged, this, &CarsWindow::onCarFigureEdited);
    connect(fuelChoice, &QComboBox::currentIndexChanged, this, &CarsWindow::onCarFigureEdited);
    connect(driveChoice, &QComboBox::currentIndexChanged, this, &CarsWindow::onCarFigureEdited);

    QGridLayout *g = entryGrid();
    const auto label = [this](const QString &t) { return new QLabel(t, entryPanel); };
    g->addWidget(label(QStringLiteral("Rendszám:")), 0, 0);
    g->addWidget(plateEdit, 0, 1);
    g->addWidget(label(QStringLiteral("Gépjármű típusa:")), 0, 2);
    g->addWidget(carTypeEdit, 0, 3);
    g->addWidget(label(QStringLiteral("Hengerűrtartalom (ccm):")), 1, 0);
    g->addWidget(engineSizeEdit, 1, 1);
    g->addWidget(label(QStringLiteral("Hajtás:")), 1, 2);
    g->addWidget(driveChoice, 1, 3);
    g->addWidget(label(QStringLiteral("Üzemanyag:")), 2, 0);
    g->addWidget(fuelChoice, 2, 1);
    g->addWidget(label(QStringLiteral("Norma (liter/100km):")), 3, 0);
    g->addWidget(normEdit, 3, 1);
    g->addWidget(normHelpButton, 3, 2, Qt::AlignLeft);
    {
        auto *proposal = new QHBoxLayout;
        proposal->addWidget(normProposalLabel, 1);
        proposal->addWidget(takeNormButton);
        g->addLayout(proposal, 3, 3);
    }
    g->addWidget(label(QStringLiteral("Tulajdonos neve:")), 4, 0);
    g->addWidget(ownerNameEdit, 4, 1);
    g->addWidget(label(QStringLiteral("Település:")), 4, 2);
    g->addWidget(ownerTownChoice, 4, 3);
    g->addWidget(label(QStringLiteral("Cím:")), 5, 0);
    g->addWidget(ownerAddressEdit, 5, 1, 1, 3);
    g->addWidget(label(QStringLiteral("Forgalmi engedély:")), 6, 0);
    g->addWidget(registrationEdit, 6, 1);
    g->addWidget(label(QStringLiteral("Érvényes:")), 6, 2);
    g->addWidget(registrationExpiryPicker, 6, 3);
    g->addWidget(label(QStringLiteral("Zöldkártya:")), 7, 0);
    g->addWidget(greenCardEdit, 7, 1);
    g->addWidget(label(QStringLiteral("Érvényes:")), 7, 2);
    g->addWidget(greenCardExpiryPicker, 7, 3);

    // An electric car needs no capacity, fuel or norm of its own: the law's stand in.
    const auto orElectric = [this](std::function<bool()> check) {
        return [this, check] { return chosenDrive() == Drive::Electric || check(); };
    };
    // Each step pairs the widgets it concerns with a check and the message shown when that check
    // fails.
    addStep({plateEdit}, notEmpty(plateEdit), QStringLiteral("A rendszámot kötelező megadni..."));
    addStep({carTypeEdit}, notEmpty(carTypeEdit), QStringLiteral("A gépjármű típusát kötelező megadni..."));
    addStep({engineSizeEdit, driveChoice}, orElectric(notEmpty(engineSizeEdit)),
            QStringLiteral("A hengerűrtartalmat kötelező megadni..."));
    addStep({fuelChoice}, orElectric(isChoice(fuelChoice)),
            QStringLiteral("A felhasznált üzemanyag típusát kötelező megadni..."));
    addStep({normEdit}, orElectric(notEmpty(normEdit)), QStringLiteral("A gépjármű normáját kötelező megadni..."));
    addStep({ownerNameEdit}, notEmpty(ownerNameEdit), QStringLiteral("A tulajdonos nevét kötelező megadni..."));
    // The town and the address steps share one message, since both are parts of the owner's
    // address.
    addStep({ownerTownChoice}, isChoice(ownerTownChoice), QStringLiteral("A tulajdonos címét kötelező megadni..."));
    addStep({ownerAddressEdit}, notEmpty(ownerAddressEdit), QStringLiteral("A tulajdonos címét kötelező megadni..."));
    // The document steps are given no check or message here.
    addStep({registrationEdit, registrationExpiryPicker});
    addStep({greenCardEdit, greenCardExpiryPicker});

    odometerButton = new QPushButton(QStringLiteral("Km-óra állások"), listPanel);
    odometerButton->setObjectName(QStringLiteral("kmora"));
    // Inserted before the row's last widget, so the button sits just left of it.
    buttonRow()->insertWidget(buttonRow()->count() - 1, odometerButton);
    connect(odometerButton, &QPushButton::clicked, this, &CarsWindow::onOdometerClicked);
}

void CarsWindow::onOdometerClicked()
{
    // Uses the car focused in the grid, not the entry fields, so it works without loading the car
    // for change.
    const QString plate = selectedPlate();
    if (plate.isEmpty()) {
        prompt::information(this, QStringLiteral("Kérem válassza ki a listából a gépjárművet, amelynek km-óra állásait "
                                                 "látni szeretné!"));
        return;
    }
    OdometerReadingsWindow readings(plate, this);
    prompt::showWindow(readings);
}

QString CarsWindow::selectedPlate() const
{
    const cars::ListedCar *car = selectedEntry<cars::ListedCar>();
    return car ? car->plate : QString();
}

Drive CarsWindow::chosenDrive() const
{
    // A combo with no current item (index -1) counts as a combustion car.
    return driveChoice->currentIndex() < 0 ? Drive::Combustion : Drive(driveChoice->currentIndex());
}

void CarsWindow::onCarFigureEdited()
{
    const bool electric = chosenDrive() == Drive::Electric;
    // In change mode the fuel and norm are not overwritten, so a stored electric car keeps its
    // stored values; only a new electric entry gets petrol 95 and the electric norm.
    if (electric && mode() != Mode::Change) {
        fuelChoice->selectKey(kPetrol95FuelType);
        normEdit->setText(normText(kElectricNorm));
    }
    // Read-only holds in both modes while the drive is electric, and is lifted as soon as another
    // drive is chosen.
    normEdit->setReadOnly(electric);
    bool ok = false;
    const int ccm = engineSizeEdit->text().trimmed().toInt(&ok);
    // The proposal is computed even for an electric car; the label then shows the fixed text
    // instead, but the take button still follows the computed proposal.
    const QString proposal = cars::normProposalText(ok ? ccm : 0, fuelChoice->currentKey().toInt(), chosenDrive());
    normProposalLabel->setText(electric ? QStringLiteral("3 liter 95-ös benzin / 100 km, ahogy a jogszabály elszámolja")
                                        : proposal);
    // Never enabled in change mode, where only the documents are saved.
    takeNormButton->setEnabled(!proposal.isEmpty() && mode() != Mode::Change);
}

void CarsWindow::clearEntry()
{
    RegisterWindow::clearEntry();
    // Forgetting the loaded plate keeps a later change-mode save from reusing the previous car's
    // plate.
    m_loadedPlate.clear();
    // setCurrentIndex signals only when the index actually changes, so the explicit call below
    // also covers a drive that was already combustion.
    driveChoice->setCurrentIndex(int(Drive::Combustion));
    onCarFigureEdited();
}

SaveResult CarsWindow::saveEntry()
{
    // The documents are gathered first because both branches save them.
    cars::CarDocuments docs{registrationEdit->text(), registrationExpiryPicker->date(), greenCardEdit->text(), greenCardExpiryPicker->date()};
    QString error;
    if (mode() == Mode::Change) {
        // In change mode only the documents are checked and written, for the plate loaded earlier;
        // edits to other fields are not saved.
        if (const InputCheck check = cars::checkDocuments(docs); !check.ok())
            return SaveResult::invalid(check);
        if (!cars::updateDocuments(m_loadedPlate, docs, &error))
            return SaveResult::failed(error);
        return SaveResult::stored();
    }
    // The chain checked the choices, but their texts stay editable until saving.
    if (chosenDrive() != Drive::Electric && !fuelChoice->acceptText())
        return SaveResult::invalid(fuelChoice->objectName(),
                                   QStringLiteral("A felhasznált üzemanyag típusát kötelező megadni..."));
    // The town is required for every drive, electric included.
    if (!ownerTownChoice->acceptText())
        return SaveResult::invalid(ownerTownChoice->objectName(), QStringLiteral("A tulajdonos címét kötelező megadni..."));
    // The capacity and norm go in as typed text and are judged by checkNewCar; an electric car may
    // reach this point with an empty capacity, because its steps were skipped.
    cars::NewCar car;
    car.rsz = plateEdit->text();
    car.tipus = carTypeEdit->text();
    car.ccm = engineSizeEdit->text();
    car.uzemanyagtipus = fuelChoice->currentKey().toInt();
    car.norma = normEdit->text();
    car.embernev = ownerNameEdit->text();
    car.embervaros = ownerTownChoice->currentKey().toInt();
    car.embercim = ownerAddressEdit->text();
    car.forgalmi = docs.forgalmi;
    car.forgalmierv = docs.forgalmierv;
    car.zoldk = docs.zoldk;
    car.zoldkerv = docs.zoldkerv;
    car.drive = chosenDrive();
    if (const InputCheck check = cars::checkNewCar(car); !check.ok())
        return SaveResult::invalid(check);
    if (!cars::insertCar(car, &error))
        return SaveResult::failed(error);
    return SaveResult::stored();
}

void CarsWindow::loadSelectedForChange()
{
    const cars::ListedCar *car = selectedEntry<cars::ListedCar>();
    if (!car)
        return;
    // updateDocuments uses this remembered plate, not the plate field, so editing the plate in the
    // form does not redirect the update.
    m_loadedPlate = car->plate;
    plateEdit->setText(m_loadedPlate);
    carTypeEdit->setText(car->type);
    engineSizeEdit->setText(car->ccm ? QString::number(*car->ccm) : QString());
    // A drive name that driveFromName cannot read falls back to combustion.
    driveChoice->setCurrentIndex(int(driveFromName(car->drive).value_or(Drive::Combustion)));
    fuelChoice->selectKey(orNull(car->fuelType));
    normEdit->setText(normText(car->norm));
    // Runs before the owner fields are filled; in change mode it leaves the loaded fuel and norm
    // untouched and keeps the take button disabled.
    onCarFigureEdited();
    ownerNameEdit->setText(car->ownerName);
    ownerTownChoice->selectKey(orNull(car->ownerTown));
    ownerAddressEdit->setText(car->ownerAddress);
    registrationEdit->setText(car->registration);
    greenCardEdit->setText(car->greenCard);
    // A missing date shows today; it is stored only when its number is given.
    const QDate fe = car->registrationValid;
    const QDate ze = car->greenCardValid;
    registrationExpiryPicker->setDate(fe.isValid() ? fe : QDate::currentDate());
    greenCardExpiryPicker->setDate(ze.isValid() ? ze : QDate::currentDate());

    // Only these four document widgets are enabled here, which matches the change branch of
    // saveEntry, the only one that stores them.
    for (QWidget *w : {static_cast<QWidget *>(registrationEdit), static_cast<QWidget *>(registrationExpiryPicker),
                       static_cast<QWidget *>(greenCardEdit), static_cast<QWidget *>(greenCardExpiryPicker)})
        w->setEnabled(true);
    saveButton->setEnabled(true);
    // Focus starts on the first document field, the first one a change can touch.
    registrationEdit->setFocus();
}

void CarsWindow::printListing()
{
    // The listing is built under the busy cursor, and the inner scope releases that cursor before
    // any error box or preview appears.
    std::unique_ptr<CarListPrintout> listing;
    {
        BusyCursor busy;
        listing = std::make_unique<CarListPrintout>();
    }
    // A non-empty loadError means the cars could not be read; the error is shown and no preview
    // opens.
    if (!listing->loadError.isEmpty()) {
        prompt::error(this, QStringLiteral("A gépjárművek beolvasása nem sikerült: ") + listing->loadError);
        return;
    }
    listing->preview(this);
}

} // namespace zirp
