/*
 * Runs the destinations register as a stack of pages: car selection, a choice of action, the base
 * class's register for entry by hand, a partner generator, and copying one car's destinations to
 * another car. carChosen stores the plate, home town and destination count, then shows the choice
 * page. "Tovább" either installs the register's row source and hands the plate to the base class,
 * or opens the generator. The entry fields are checked by a chain of steps whose confirmations
 * load the next field's choices: countries, then towns, then a proposed distance. saveEntry then
 * either updates the selected row or inserts a new one. Generation and copying run as a LongJob
 * shown through JobView, with their buttons disabled until the job ends.
 */
#include "registers/ui/destinationswindow.h"

#include "base/appstate.h"
#include "base/ui/busy.h"
#include "base/ui/jobview.h"
#include "base/ui/help.h"
#include "base/ui/prompt.h"
#include "base/ui/radiogroup.h"
#include "base/ui/steps.h"
#include "base/ui/urlopener.h"
#include "base/ui/widgetkit.h"
#include "data/car.h"
#include "registers/cars.h"
#include "registers/choices.h"
#include "registers/partners.h"
#include "base/ui/carselectpage.h"
#include "base/ui/choicefield.h"
#include "base/ui/keyfilters.h"
#include "registers/ui/destinationlisting.h"

#include <QAction>
#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace zirp {

using kit::lineEdit;
using kit::makeButton;
using kit::named;
using kit::namedLabel;
using kit::wrapLabel;

namespace {
// The order must match the setColumns list in the constructor, because cellText turns the grid's
// column index into this enum.
enum Column { Name, Town, Address, Priority, Country };

QString cellText(const partners::ListedDestination &d, int column)
{
    switch (Column(column)) {
    case Name: return d.name;
    case Town: return d.townName;
    case Address: return d.address;
    // A destination without a priority shows an empty cell.
    case Priority: return d.prior ? QString::number(*d.prior) : QString();
    case Country: return d.country;
    }
    // A column index outside the enum gives an empty cell.
    return {};
}
} // namespace

DestinationsWindow::DestinationsWindow(QWidget *parent)
    : RegisterWindow(parent)
    , urlOpener(openUrl)
{
    setObjectName(QStringLiteral("Tpartner"));
    setWindowTitle(QStringLiteral("Az egyes autókhoz tartozó partnertörzs adatbázis kezelése"));
    setHelpTopic(TopicDestinations);
    setCloseBox(false);
    setHasModify(true);
    setDisableWholeListPanel(true);
    setEraseWarning(partners::eraseWarningText());

    // The five columns follow the Column enum, so cellText's switch covers each of them.
    setColumns({GridColumn::typed(QStringLiteral("Partner neve")), GridColumn::typed(QStringLiteral("Város")),
                GridColumn::typed(QStringLiteral("Cím")), GridColumn::typed(QStringLiteral("Prioritás")),
                GridColumn::typed(QStringLiteral("Ország"))},
               Name);

    // Page 1: the base's car selection, with the copy button and menu item.
    CarSelectPage *page1 = addCarSelectionPage(
        QStringLiteral("Kérem válassza ki, hogy az adatbázisban szereplő gépjárművek közül melyik partnertörzsét "
                       "szeretné kezelni:"),
        [] { return carChoices(); });
    page1->setNoPlateMessage(QStringLiteral("Kérem válasszon ki egy rendszámot a program adatbázisából!"));
    openCopyPageButton = makeButton(QStringLiteral("->"), QStringLiteral("Button3"), page1,
                         QStringLiteral("A kiválasztott gépjármű partnertörzsének átmásolása..."));
    // The copy button is added at the end of the car page's layout, right-aligned, only when that
    // layout is a box layout.
    if (auto *box = qobject_cast<QBoxLayout *>(page1->layout()))
        box->addWidget(openCopyPageButton, 0, Qt::AlignRight);
    copyAction = named(new QAction(QStringLiteral("Gépjármű partnereinek másolása másik gépjárműhöz"), page1->plateList),
                       QStringLiteral("copyAction"));
    // With ActionsContextMenu, a right click on the plate list offers copyAction. The action and
    // the "->" button lead to the same slot.
    page1->plateList->setContextMenuPolicy(Qt::ActionsContextMenu);
    page1->plateList->addAction(copyAction);
    connect(openCopyPageButton, &QPushButton::clicked, this, &DestinationsWindow::onOpenCopyPageClicked);
    connect(copyAction, &QAction::triggered, this, &DestinationsWindow::onOpenCopyPageClicked);

    // The choice, generator and copy pages are added to the stack in this order, after the base
    // class's car page. The entry fields go into the base class's entryPanel.
    buildChoicePage();
    buildGeneratorPage();
    buildCopyPage();
    buildEntryFields();

    // The name tables are read once per window.
    NameTables::load(&m_names);
    // The generator is built from the name tables just loaded, so the load has to come first.
    m_generator = std::make_unique<PartnerGenerator>(m_names);
}

DestinationsWindow::~DestinationsWindow() = default;

void DestinationsWindow::setGeneratorSeed(unsigned seed)
{
    // Replaces the generator with one seeded for repeatable draws. It uses the same name tables.
    m_generator = std::make_unique<PartnerGenerator>(m_names, seed);
}

QWidget *DestinationsWindow::currentPage() const
{
    return pages->currentWidget();
}

// ---------------------------------------------------------------- pages

void DestinationsWindow::buildChoicePage()
{
    choicePage = named(new QWidget(pages), QStringLiteral("choicePage"));
    // With no item preset, itemIndex stays -1 until the user picks one, and onNextClicked turns -1
    // into a prompt.
    actionChoice = new RadioGroup(QStringLiteral("RadioGroup1"), QStringLiteral("Művelet?"),
                                 {QStringLiteral("A partnertörzs kézi kezelése (felvitel, törlés, nyomtatás...)"),
                                  QStringLiteral("A partnertörzs elemeinek automatikus generálása")},
                                 choicePage);

    choiceExitButton = makeButton(QStringLiteral("Kilépés"), QStringLiteral("Button5"), choicePage);
    nextButton = makeButton(QStringLiteral("Tovább"), QStringLiteral("Button4"), choicePage);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(choiceExitButton);
    buttons->addWidget(nextButton);
    auto *layout = new QVBoxLayout(choicePage);
    layout->addWidget(actionChoice);
    layout->addStretch(1);
    layout->addLayout(buttons);
    pages->addWidget(choicePage);

    connect(nextButton, &QPushButton::clicked, this, &DestinationsWindow::onNextClicked);
    connect(choiceExitButton, &QPushButton::clicked, this, &DestinationsWindow::onExitClicked);
}

void DestinationsWindow::buildGeneratorPage()
{
    generatorPage = named(new QWidget(pages), QStringLiteral("generatorPage"));
    auto *warning = wrapLabel(QStringLiteral(
        "A program most a kiválasztott gépjármű számára fog generálni egy partnertörzset. Mivel az így létrehozott "
        "partnertörzs valótlan adatokat tartalmaz, így annak felhasználhatósága teljes mértékben az aktuális "
        "jogszabályoktól függ. Használat előtt kérem tanulmányozza az ide vonatkozó jogszabályokat!"), generatorPage);
    auto *howto = wrapLabel(QStringLiteral(
        "A \"Generálás\" gombbal a program a megadott gépjármű számára létrehoz 500 darab fiktív partnert. Amennyiben "
        "az adott gépjárműhöz már létezik a program adatbázisában partner, úgy plusz 500-at hoz létre. A generálás "
        "több percig is eltarthat, és előfordulhat, hogy eközben a program nem válaszol."), generatorPage);

    generatorPlateLabel = namedLabel(QStringLiteral("rsz"), generatorPage);
    destinationCountLabel = namedLabel(QStringLiteral("darab"), generatorPage);
    generatedCountLabel = namedLabel(QStringLiteral("gen"), generatorPage);
    generatedPartnerLabel = namedLabel(QStringLiteral("adat"), generatorPage);
    generatedPartnerLabel->setWordWrap(true);
    generatedPartnerLabel->setMinimumWidth(480);
    generatorTownChoice = named(new ChoiceField(generatorPage), QStringLiteral("ComboBox4"));
    generatorTownChoice->setMinimumContentsLength(40);
    maxDistanceSpin = named(new QSpinBox(generatorPage), QStringLiteral("SpinEdit1"));
    // 0 is allowed and, as the page's note says, means no distance limit.
    maxDistanceSpin->setRange(0, 99999);
    maxDistanceSpin->setValue(0);
    generatorExitButton = makeButton(QStringLiteral("Kilépés"), QStringLiteral("Button6"), generatorPage);
    generateButton = makeButton(QStringLiteral("Generálás"), QStringLiteral("Button8"), generatorPage);

    auto *grid = new QGridLayout;
    int row = 0;
    // Each call puts its caption in column 0 and its widget in column 1 of the current row, then
    // moves to the next row. The note about 0 km then goes under the last pair.
    const auto pair = [&](const QString &caption, QWidget *value) {
        grid->addWidget(new QLabel(caption, generatorPage), row, 0);
        grid->addWidget(value, row, 1);
        ++row;
    };
    pair(QStringLiteral("A kiválasztott jármű rendszáma:"), generatorPlateLabel);
    pair(QStringLiteral("Az adott járműhöz tartozó partnerek száma:"), destinationCountLabel);
    pair(QStringLiteral("Generált elemek száma:"), generatedCountLabel);
    pair(QStringLiteral("Az aktuális generált partner adatai:"), generatedPartnerLabel);
    pair(QStringLiteral("Melyik település körzetében történjen a generálás:"), generatorTownChoice);
    pair(QStringLiteral("A generált partner maximális távolsága (km):"), maxDistanceSpin);
    grid->addWidget(new QLabel(QStringLiteral("(0km esetén bármilyen távolságra generálhat a program.)"), generatorPage),
                    row, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(generatorExitButton);
    buttons->addWidget(generateButton);
    auto *layout = new QVBoxLayout(generatorPage);
    layout->addWidget(warning);
    layout->addWidget(howto);
    layout->addLayout(grid);
    layout->addStretch(1);
    layout->addLayout(buttons);
    pages->addWidget(generatorPage);

    // Enter in the town field moves on to the distance limit.
    connect(generatorTownChoice, &ChoiceField::enterPressed, this, [this] { maxDistanceSpin->setFocus(); });
    connect(generateButton, &QPushButton::clicked, this, &DestinationsWindow::onGenerateClicked);
    connect(generatorExitButton, &QPushButton::clicked, this, &DestinationsWindow::onExitClicked);
}

void DestinationsWindow::buildCopyPage()
{
    copyPage = named(new QWidget(pages), QStringLiteral("copyPage"));
    // The target list is the car list of the step windows: sorted plates, a click shows the owner.
    m_copyTargets = new CarList(QString(), copyPage);
    copyHeading = named(m_copyTargets->heading, QStringLiteral("copyHeading"));
    copyTargetList = named(m_copyTargets->list, QStringLiteral("ListBox2"));
    targetLabel = named(m_copyTargets->owner, QStringLiteral("targetLabel"));
    copyProgress = namedLabel(QStringLiteral("copyProgress"), copyPage);
    copyExitButton = makeButton(QStringLiteral("Kilépés"), QStringLiteral("Button10"), copyPage);
    copyButton = makeButton(QStringLiteral("Másolás"), QStringLiteral("Button9"), copyPage);

    auto *listRow = new QHBoxLayout;
    listRow->addWidget(copyTargetList, 1);
    listRow->addWidget(targetLabel, 1, Qt::AlignTop);
    auto *progressRow = new QHBoxLayout;
    progressRow->addWidget(new QLabel(QStringLiteral("Másolás alatt (aktuális/összesen):"), copyPage));
    progressRow->addWidget(copyProgress, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(copyExitButton);
    buttons->addWidget(copyButton);
    auto *layout = new QVBoxLayout(copyPage);
    layout->addWidget(copyHeading);
    layout->addLayout(listRow, 1);
    layout->addLayout(progressRow);
    layout->addLayout(buttons);
    pages->addWidget(copyPage);

    // Clicks and keys both end in a chosen car.
    connect(m_copyTargets, &CarList::carChosen, this, &DestinationsWindow::onCopyTargetChosen);
    connect(copyButton, &QPushButton::clicked, this, &DestinationsWindow::onCopyClicked);
    connect(copyExitButton, &QPushButton::clicked, this, &DestinationsWindow::onExitClicked);
}

void DestinationsWindow::buildEntryFields()
{
    nameEdit = lineEdit(QStringLiteral("pnev"), 50, entryPanel);
    nameEdit->setToolTip(QStringLiteral("A partner megnevezése"));
    countryChoice = named(new ChoiceField(entryPanel), QStringLiteral("ComboBox5"));
    countryChoice->setMinimumContentsLength(5);
    countryChoice->setToolTip(QStringLiteral("A partner címének országkódja"));
    // Country codes are typed in upper case.
    installKeyFilter(countryChoice, KeyFilter::UpperCase);
    townChoice = named(new ChoiceField(entryPanel), QStringLiteral("varos"));
    townChoice->setMinimumContentsLength(40);
    townChoice->setToolTip(QStringLiteral("A partner településének megnevezése"));
    addressEdit = lineEdit(QStringLiteral("cim"), 50, entryPanel);
    // One digit past the rule set's range: a longer distance is refused with its message, never cut.
    distanceEdit = lineEdit(QStringLiteral("ptavolsag"), 6, entryPanel);
    // The distance field takes only keys allowed by the Decimal filter; the parseDistance check
    // decides what is accepted.
    installKeyFilter(distanceEdit, KeyFilter::Decimal);
    priorityChoice = named(new ChoiceField(entryPanel), QStringLiteral("ComboBox2"));
    priorityChoice->setMinimumContentsLength(3);
    priorityChoice->setItems({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
                         QStringLiteral("5")},
                        {1, 2, 3, 4, 5});
    commentEdit = kit::memo(QStringLiteral("Memo2"), entryPanel);
    commentEdit->setFixedHeight(60);

    QGridLayout *g = entryGrid();
    const auto label = [this](const QString &t) { return new QLabel(t, entryPanel); };
    g->addWidget(label(QStringLiteral("Partner neve:")), 0, 0);
    g->addWidget(nameEdit, 0, 1, 1, 3);
    g->addWidget(label(QStringLiteral("Országkód:")), 1, 0);
    g->addWidget(countryChoice, 1, 1);
    g->addWidget(label(QStringLiteral("Település:")), 1, 2);
    g->addWidget(townChoice, 1, 3);
    g->addWidget(label(QStringLiteral("Cím:")), 2, 0);
    g->addWidget(addressEdit, 2, 1, 1, 3);
    g->addWidget(label(QStringLiteral("A partner címének távolsága:")), 3, 0);
    auto *distanceRow = new QHBoxLayout;
    distanceRow->addWidget(distanceEdit);
    distanceRow->addWidget(label(QStringLiteral("[km]")));
    distanceRow->addStretch(1);
    g->addLayout(distanceRow, 3, 1);
    g->addWidget(label(QStringLiteral("Prioritás:")), 3, 2);
    g->addWidget(priorityChoice, 3, 3, Qt::AlignLeft);
    g->addWidget(label(QStringLiteral("Megjegyzés:")), 4, 0, Qt::AlignTop);
    g->addWidget(commentEdit, 4, 1, 1, 3);

    // The steps run in this order. A step whose check fails shows its message, and a passing step
    // runs its callback. Confirming the name loads the country codes, the country loads its towns,
    // and the town proposes a distance.
    addStep({nameEdit}, notEmpty(nameEdit), QStringLiteral("A partner nevét kötelező megadni..."), [this] { nameConfirmed(); });
    addStep({countryChoice}, isChoice(countryChoice), QStringLiteral("Kérem válassza ki a partner címének megfelelő országkódot!"),
            [this] { countryConfirmed(); });
    addStep({townChoice}, isChoice(townChoice), QStringLiteral("A partner címét kötelező megadni..."), [this] { townConfirmed(); });
    addStep({addressEdit}, notEmpty(addressEdit), QStringLiteral("A partner címét kötelező megadni..."));
    // The parsed value is thrown away here; saveEntry parses the field again, because the user can
    // still edit it.
    addStep({distanceEdit}, [this] {
        bool ok = false;
        partners::parseDistance(distanceEdit->text(), &ok);
        return ok;
    }, QStringLiteral("A távolságot kötelező megadni! Km-ben!"));
    // The priority is the last thing required: saving is possible from here on, the memo is optional.
    addStep({priorityChoice}, isChoice(priorityChoice), QStringLiteral("A partner prioritását kötelező megadni..."),
            [this] { saveButton->setEnabled(true); });
    // The memo step has no check, so an empty comment is accepted.
    addStep({commentEdit});
}

// ---------------------------------------------------------------- page 1 and 2

void DestinationsWindow::prepareShow()
{
    // Copying needs a second car.
    const bool twoCars = carPlates().size() >= 2;
    // With fewer than two cars there is no copy target, so both the button and the menu item are
    // hidden.
    openCopyPageButton->setVisible(twoCars);
    copyAction->setVisible(twoCars);
}

void DestinationsWindow::carChosen(const QString &plate)
{
    m_car = plate;
    // The home town is used to preset the generator's town, to propose distances and to build the
    // missing-distance mail.
    m_homeTown = partners::homeTown(plate);
    // The count is shown on the generator page and grows with each generation run.
    m_destinations = partners::countDestinations(plate);
    // No choice is preset: "Tovább" asks for one.
    actionChoice->setItemIndex(-1);
    pages->setCurrentWidget(choicePage);
    nextButton->setFocus();
}

void DestinationsWindow::onNextClicked()
{
    const int choice = actionChoice->itemIndex();
    if (choice == 0) {
        // Captures the plate by value, so the row source keeps reading this car even if m_car
        // changes later. Rows are deleted by their id.
        setRowSource<partners::ListedDestination>(
            [plate = m_car](QString *error) { return partners::destinationList(plate, error); }, &cellText,
            [](const partners::ListedDestination &d, QString *error) {
                return partners::deleteDestination(int(d.id), error);
            });
        // Only now, after the row source is installed, does the base class take over with the
        // stored plate, so the register loads this car's rows.
        RegisterWindow::carChosen(m_car);
    } else if (choice == 1) {
        openGeneratorPage();
    } else {
        // Reached with -1, the state carChosen leaves when nothing was picked.
        prompt::information(this, QStringLiteral(
            "Kérem válassza ki a kívánt műveletet, vagy használja a \"Kilépés\" gombot!"));
    }
}

// ---------------------------------------------------------------- page 3: generator

void DestinationsWindow::openGeneratorPage()
{
    generatorPlateLabel->setText(m_car);
    destinationCountLabel->setText(QString::number(m_destinations));
    // The generated counter restarts at 0 each time the page is opened; repeated runs on the page
    // add to it.
    generatedCountLabel->setText(QStringLiteral("0"));
    generatedPartnerLabel->clear();
    {
        BusyCursor busy;
        // The generator always offers the towns of "HUN". The busy cursor covers the load.
        generatorTownChoice->setItems(townChoices(QStringLiteral("HUN")));
    }
    // The town list is keyed by town id, so the home town is selected by its id.
    generatorTownChoice->selectKey(m_homeTown);
    pages->setCurrentWidget(generatorPage);
    generatorTownChoice->setFocus();
}

void DestinationsWindow::onGenerateClicked()
{
    // Returns at once while a run is under way, because the button stays disabled for the whole
    // run.
    if (!generateButton->isEnabled())
        return;
    generatorExitButton->setEnabled(false);
    generateButton->setEnabled(false);
    // Commits any half-typed spin text before its value is read.
    maxDistanceSpin->interpretText();
    // If the town field's text is not accepted as a choice, the run gets town 0.
    const int home = generatorTownChoice->acceptText() ? generatorTownChoice->currentKey().toInt() : 0;
    // An empty spin field counts as 0, which means no distance limit.
    const int maxKm = maxDistanceSpin->cleanText().trimmed().isEmpty() ? 0 : maxDistanceSpin->value();
    // Read back from the label, so runs add up: two full runs on the page show 1000.
    const int generatedBefore = generatedCountLabel->text().toInt();
    const int destinationsBefore = m_destinations;
    PartnerGenerationResult result;
    {
        BusyCursor busy;
        LongJob job;
        JobView view(job);
        // Both counters show their starting value plus the partners done so far. For example, 120
        // destinations and 37 done shows 157.
        view.showTextIn(generatedPartnerLabel).showWith([&](const JobProgress &p) {
            destinationCountLabel->setText(QString::number(destinationsBefore + p.done));
            generatedCountLabel->setText(QString::number(generatedBefore + p.done));
        });
        result = m_generator->run(m_car, home, maxKm, job);
    }
    // The count uses result.generated, so rows written before a failure are counted too.
    m_destinations = destinationsBefore + result.generated;
    generatorExitButton->setEnabled(true);
    generateButton->setEnabled(true);
    if (result.failed) {
        // Once, not per partner: the run stops at the first refused row, what was written stays.
        prompt::error(this, partnerGenerationFailedMessage(result.error));
        // After the error, the window leaves the page as the "Kilépés" button would.
        onExitClicked();
    }
}

// ---------------------------------------------------------------- page 5: copying

void DestinationsWindow::onOpenCopyPageClicked()
{
    // The source is the plate selected on the car page; the copy slot starts from there whether
    // the button or the menu item was used.
    const QString source = carPage()->plate();
    if (source.isEmpty()) {
        prompt::information(this, QStringLiteral("Kérem válasszon egy gépjárművet a listáról!"));
        carPage()->plateList->setFocus();
        return;
    }
    m_copySource = source;
    // The target list is filled only with the cars that copyTargets offers for this source.
    m_copyTargets->fill(partners::copyTargets(source));
    copyProgress->clear();
    copyHeading->setText(QStringLiteral("Melyik másik gépjármű partnertörzséhez adjuk hozzá a(z) ") + source
                         + QStringLiteral(" gépjármű partnertörzsét?"));
    // Copying stays off until a target is chosen, which onCopyTargetChosen turns on.
    copyButton->setEnabled(false);
    copyExitButton->setEnabled(true);
    pages->setCurrentWidget(copyPage);
    copyTargetList->setFocus();
}

void DestinationsWindow::onCopyTargetChosen()
{
    // The car list has shown the target's owner.
    if (!m_copyTargets->plate().isEmpty())
        copyButton->setEnabled(true);
}

void DestinationsWindow::onCopyClicked()
{
    const QString target = m_copyTargets->plate();
    // Skips the copy when the button is off (no target yet, or a copy is running) or when no plate
    // is selected.
    if (!copyButton->isEnabled() || target.isEmpty())
        return;
    // Nothing that starts another action or leaves the window while rows are written.
    copyExitButton->setEnabled(false);
    copyButton->setEnabled(false);
    copyTargetList->setEnabled(false);
    partners::CopyResult result;
    {
        BusyCursor busy;
        LongJob job;
        JobView view(job);
        view.showTextIn(copyProgress);
        // Copies the rows from the source to the target. The job's text shows the running count in
        // copyProgress.
        result = partners::copyDestinations(m_copySource, target, job);
    }
    // The counter shows the rows gone through; how many were copied and left out is said here.
    if (result.failed)
        prompt::error(this, partners::copyReport(result, m_copySource, target));
    else
        prompt::information(this, partners::copyReport(result, m_copySource, target));
    // The controls come back on after the report, so the same source can be copied to another car.
    copyTargetList->setEnabled(true);
    copyButton->setEnabled(true);
    copyExitButton->setEnabled(true);
}

// ---------------------------------------------------------------- page 4: the register

void DestinationsWindow::clearEntry()
{
    RegisterWindow::clearEntry();
    // The distance restarts at "0", and the found distance restarts at 0, so a proposal from an
    // earlier entry is not stored with the next one.
    distanceEdit->setText(QStringLiteral("0"));
    m_foundKm = 0;
}

void DestinationsWindow::nameConfirmed()
{
    // Afresh every time: the list may have been left half typed.
    countryChoice->setItems(partners::countryCodes());
}

void DestinationsWindow::countryConfirmed()
{
    BusyCursor busy;
    // The country field's text selects the country whose towns are listed.
    townChoice->setItems(townChoices(countryChoice->currentText()));
}

void DestinationsWindow::townConfirmed()
{
    // Proposes the distance from the home town to the chosen town by id. The found value is kept
    // for saving, and the field text can still be changed before saving.
    const partners::DistanceProposal p = partners::proposeDistance(m_homeTown, townChoice->currentKey().toInt());
    m_foundKm = p.foundKm;
    distanceEdit->setText(p.fieldText);
}

SaveResult DestinationsWindow::saveEntry()
{
    QString error;
    // The priority is checked first because both modes store it.
    if (!priorityChoice->acceptText())
        return SaveResult::invalid(priorityChoice->objectName(), QStringLiteral("A partner prioritását kötelező megadni..."));
    const int prior = priorityChoice->currentKey().toInt();
    // In Change mode only the priority and the comment are written; the other fields loaded by
    // loadSelectedForChange are not stored.
    if (mode() == Mode::Change) {
        const partners::ListedDestination *d = selectedEntry<partners::ListedDestination>();
        // With no selected row the save is refused rather than failed.
        if (!d)
            return SaveResult::refused(noSelectionMessage());
        if (!partners::updateDestination(int(d->id), prior, commentEdit->toPlainText(), &error))
            return SaveResult::failed(error);
        return SaveResult::stored();
    }
    // The chain checked the fields, but they stay editable until saving.
    if (!townChoice->acceptText())
        return SaveResult::invalid(townChoice->objectName(), QStringLiteral("A partner címét kötelező megadni..."));
    bool ok = false;
    // The typed distance is parsed again, because the field stays editable after its step passed.
    const int typedKm = partners::parseDistance(distanceEdit->text(), &ok);
    if (!ok)
        return SaveResult::invalid(distanceEdit->objectName(), partners::distanceMessage(distanceEdit->text()));
    partners::NewDestination d;
    d.plate = m_car;
    d.name = nameEdit->text();
    d.town = townChoice->currentKey().toInt();
    d.address = addressEdit->text();
    d.enteredKm = typedKm;
    // The new row carries both the typed distance and the found one; checkNewDestination judges
    // them together before the insert.
    d.foundKm = m_foundKm;
    d.prior = prior;
    d.comment = commentEdit->toPlainText();
    if (const InputCheck check = partners::checkNewDestination(d); !check.ok())
        return SaveResult::invalid(check);
    // A negative result from insertDestination means the row was not stored.
    if (partners::insertDestination(d, &error) < 0)
        return SaveResult::failed(error);
    // The offer to mail a missing distance comes only after the row has been stored, so declining
    // it or failing to send the mail does not undo the save.
    if (partners::offerMissingDistance(m_foundKm, d.town, m_homeTown))
        offerToMailDistance(d.town, typedKm);
    return SaveResult::stored();
}

void DestinationsWindow::offerToMailDistance(int town, int typedKm)
{
    // The question is asked from inside the save, which runs under the hourglass.
    QApplication::restoreOverrideCursor();
    const bool yes = prompt::question(this, partners::missingDistanceQuestion());
    // The hourglass is put back so the rest of the save runs under it as before.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (!yes)
        return;
    const QString address = makerMailAddress();
    // Without an opener, or when it reports failure, the same data is shown as a text to send by
    // hand, with the cursor lifted around the message.
    if (!urlOpener || !urlOpener(partners::missingDistanceMailLink(m_homeTown, town, typedKm, address))) {
        QApplication::restoreOverrideCursor();
        prompt::information(this, partners::missingDistanceByHandText(m_homeTown, town, typedKm, address));
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
}

void DestinationsWindow::loadSelectedForChange()
{
    const partners::ListedDestination *d = selectedEntry<partners::ListedDestination>();
    if (!d)
        return;
    nameEdit->setText(d->name);
    countryChoice->setEditText(d->country);
    townChoice->setEditText(d->townName);
    addressEdit->setText(d->address);
    // A row without an entered distance leaves the distance field empty.
    distanceEdit->setText(d->enteredKm ? QString::number(*d->enteredKm) : QString());
    commentEdit->setPlainText(d->comment);
    // A missing priority selects key 0, which is not among the keys 1 to 5.
    priorityChoice->selectKey(int(d->prior.value_or(0)));
    // Focus goes straight to the priority, one of the two fields that Change mode stores.
    priorityChoice->setEnabled(true);
    priorityChoice->setFocus();
}

void DestinationsWindow::printListing()
{
    std::unique_ptr<DestinationListPrintout> listing;
    {
        BusyCursor busy;
        // The printout reads its rows in its constructor, so the busy cursor covers the read. The
        // printcommentpartner setting decides whether comment lines are printed.
        listing = std::make_unique<DestinationListPrintout>(m_car, appState().settings.printcommentpartner);
    }
    // A read error is reported and no preview is opened.
    if (!listing->loadError.isEmpty()) {
        prompt::error(this, QStringLiteral("Az úticélok beolvasása nem sikerült: ") + listing->loadError);
        return;
    }
    listing->preview(this);
}

} // namespace zirp
