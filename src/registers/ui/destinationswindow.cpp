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

    setColumns({GridColumn::text(QStringLiteral("nev"), QStringLiteral("Partner neve")),
                GridColumn::text(QStringLiteral("varosnev"), QStringLiteral("Város")),
                GridColumn::text(QStringLiteral("cim"), QStringLiteral("Cím")),
                GridColumn::text(QStringLiteral("prior"), QStringLiteral("Prioritás")),
                GridColumn::text(QStringLiteral("orszagkod"), QStringLiteral("Ország")),
                GridColumn::hiddenField(QStringLiteral("id")),
                GridColumn::hiddenField(QStringLiteral("varos")),
                GridColumn::hiddenField(QStringLiteral("rendszam")),
                GridColumn::hiddenField(QStringLiteral("rendszamtavolsag")),
                GridColumn::hiddenField(QStringLiteral("rendszamtavolsag2")),
                GridColumn::hiddenField(QStringLiteral("comment"))},
               QStringLiteral("nev"));

    // Page 1: the base's car selection, with the copy button and menu item.
    CarSelectPage *page1 = addCarSelectionPage(
        QStringLiteral("Kérem válassza ki, hogy az adatbázisban szereplő gépjárművek közül melyik partnertörzsét "
                       "szeretné kezelni:"),
        [] { return carChoices(); });
    page1->setNoPlateMessage(QStringLiteral("Kérem válasszon ki egy rendszámot a program adatbázisából!"));
    Button3 = makeButton(QStringLiteral("->"), QStringLiteral("Button3"), page1,
                         QStringLiteral("A kiválasztott gépjármű partnertörzsének átmásolása..."));
    if (auto *box = qobject_cast<QBoxLayout *>(page1->layout()))
        box->addWidget(Button3, 0, Qt::AlignRight);
    copyAction = named(new QAction(QStringLiteral("Gépjármű partnereinek másolása másik gépjárműhöz"), page1->ListBox1),
                       QStringLiteral("copyAction"));
    page1->ListBox1->setContextMenuPolicy(Qt::ActionsContextMenu);
    page1->ListBox1->addAction(copyAction);
    connect(Button3, &QPushButton::clicked, this, &DestinationsWindow::Button3Click);
    connect(copyAction, &QAction::triggered, this, &DestinationsWindow::Button3Click);

    buildChoicePage();
    buildGeneratorPage();
    buildCopyPage();
    buildEntryFields();

    // The name tables are read once per window.
    NameTables::load(&m_names);
    m_generator = std::make_unique<PartnerGenerator>(m_names);
}

DestinationsWindow::~DestinationsWindow() = default;

void DestinationsWindow::setGeneratorSeed(unsigned seed)
{
    m_generator = std::make_unique<PartnerGenerator>(m_names, seed);
}

QWidget *DestinationsWindow::currentPage() const
{
    return PageControl1->currentWidget();
}

// ---------------------------------------------------------------- pages

void DestinationsWindow::buildChoicePage()
{
    choicePage = named(new QWidget(PageControl1), QStringLiteral("choicePage"));
    RadioGroup1 = new RadioGroup(QStringLiteral("RadioGroup1"), QStringLiteral("Művelet?"),
                                 {QStringLiteral("A partnertörzs kézi kezelése (felvitel, törlés, nyomtatás...)"),
                                  QStringLiteral("A partnertörzs elemeinek automatikus generálása")},
                                 choicePage);

    Button5 = makeButton(QStringLiteral("Kilépés"), QStringLiteral("Button5"), choicePage);
    Button4 = makeButton(QStringLiteral("Tovább"), QStringLiteral("Button4"), choicePage);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Button5);
    buttons->addWidget(Button4);
    auto *layout = new QVBoxLayout(choicePage);
    layout->addWidget(RadioGroup1);
    layout->addStretch(1);
    layout->addLayout(buttons);
    PageControl1->addWidget(choicePage);

    connect(Button4, &QPushButton::clicked, this, &DestinationsWindow::Button4Click);
    connect(Button5, &QPushButton::clicked, this, &DestinationsWindow::exitClick);
}

void DestinationsWindow::buildGeneratorPage()
{
    generatorPage = named(new QWidget(PageControl1), QStringLiteral("generatorPage"));
    auto *warning = wrapLabel(QStringLiteral(
        "A program most a kiválasztott gépjármű számára fog generálni egy partnertörzset. Mivel az így létrehozott "
        "partnertörzs valótlan adatokat tartalmaz, így annak felhasználhatósága teljes mértékben az aktuális "
        "jogszabályoktól függ. Használat előtt kérem tanulmányozza az ide vonatkozó jogszabályokat!"), generatorPage);
    auto *howto = wrapLabel(QStringLiteral(
        "A \"Generálás\" gombbal a program a megadott gépjármű számára létrehoz 500 darab fiktív partnert. Amennyiben "
        "az adott gépjárműhöz már létezik a program adatbázisában partner, úgy plusz 500-at hoz létre. A generálás "
        "több percig is eltarthat, és előfordulhat, hogy eközben a program nem válaszol."), generatorPage);

    rsz = namedLabel(QStringLiteral("rsz"), generatorPage);
    darab = namedLabel(QStringLiteral("darab"), generatorPage);
    gen = namedLabel(QStringLiteral("gen"), generatorPage);
    adat = namedLabel(QStringLiteral("adat"), generatorPage);
    adat->setWordWrap(true);
    adat->setMinimumWidth(480);
    ComboBox4 = named(new ChoiceField(generatorPage), QStringLiteral("ComboBox4"));
    ComboBox4->setMinimumContentsLength(40);
    SpinEdit1 = named(new QSpinBox(generatorPage), QStringLiteral("SpinEdit1"));
    SpinEdit1->setRange(0, 99999);
    SpinEdit1->setValue(0);
    Button6 = makeButton(QStringLiteral("Kilépés"), QStringLiteral("Button6"), generatorPage);
    Button8 = makeButton(QStringLiteral("Generálás"), QStringLiteral("Button8"), generatorPage);

    auto *grid = new QGridLayout;
    int row = 0;
    const auto pair = [&](const QString &caption, QWidget *value) {
        grid->addWidget(new QLabel(caption, generatorPage), row, 0);
        grid->addWidget(value, row, 1);
        ++row;
    };
    pair(QStringLiteral("A kiválasztott jármű rendszáma:"), rsz);
    pair(QStringLiteral("Az adott járműhöz tartozó partnerek száma:"), darab);
    pair(QStringLiteral("Generált elemek száma:"), gen);
    pair(QStringLiteral("Az aktuális generált partner adatai:"), adat);
    pair(QStringLiteral("Melyik település körzetében történjen a generálás:"), ComboBox4);
    pair(QStringLiteral("A generált partner maximális távolsága (km):"), SpinEdit1);
    grid->addWidget(new QLabel(QStringLiteral("(0km esetén bármilyen távolságra generálhat a program.)"), generatorPage),
                    row, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Button6);
    buttons->addWidget(Button8);
    auto *layout = new QVBoxLayout(generatorPage);
    layout->addWidget(warning);
    layout->addWidget(howto);
    layout->addLayout(grid);
    layout->addStretch(1);
    layout->addLayout(buttons);
    PageControl1->addWidget(generatorPage);

    connect(ComboBox4, &ChoiceField::enterPressed, this, [this] { SpinEdit1->setFocus(); });
    connect(Button8, &QPushButton::clicked, this, &DestinationsWindow::Button8Click);
    connect(Button6, &QPushButton::clicked, this, &DestinationsWindow::exitClick);
}

void DestinationsWindow::buildCopyPage()
{
    copyPage = named(new QWidget(PageControl1), QStringLiteral("copyPage"));
    // The target list is the car list of the step windows: sorted plates, a click shows the owner.
    m_copyTargets = new CarList(QString(), copyPage);
    copyHeading = named(m_copyTargets->heading, QStringLiteral("copyHeading"));
    ListBox2 = named(m_copyTargets->list, QStringLiteral("ListBox2"));
    targetLabel = named(m_copyTargets->owner, QStringLiteral("targetLabel"));
    copyProgress = namedLabel(QStringLiteral("copyProgress"), copyPage);
    Button10 = makeButton(QStringLiteral("Kilépés"), QStringLiteral("Button10"), copyPage);
    Button9 = makeButton(QStringLiteral("Másolás"), QStringLiteral("Button9"), copyPage);

    auto *listRow = new QHBoxLayout;
    listRow->addWidget(ListBox2, 1);
    listRow->addWidget(targetLabel, 1, Qt::AlignTop);
    auto *progressRow = new QHBoxLayout;
    progressRow->addWidget(new QLabel(QStringLiteral("Másolás alatt (aktuális/összesen):"), copyPage));
    progressRow->addWidget(copyProgress, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Button10);
    buttons->addWidget(Button9);
    auto *layout = new QVBoxLayout(copyPage);
    layout->addWidget(copyHeading);
    layout->addLayout(listRow, 1);
    layout->addLayout(progressRow);
    layout->addLayout(buttons);
    PageControl1->addWidget(copyPage);

    // Clicks and keys both end in a chosen car.
    connect(m_copyTargets, &CarList::carChosen, this, &DestinationsWindow::ListBox2Click);
    connect(Button9, &QPushButton::clicked, this, &DestinationsWindow::Button9Click);
    connect(Button10, &QPushButton::clicked, this, &DestinationsWindow::exitClick);
}

void DestinationsWindow::buildEntryFields()
{
    pnev = lineEdit(QStringLiteral("pnev"), 50, Panel2);
    pnev->setToolTip(QStringLiteral("A partner megnevezése"));
    ComboBox5 = named(new ChoiceField(Panel2), QStringLiteral("ComboBox5"));
    ComboBox5->setMinimumContentsLength(5);
    ComboBox5->setToolTip(QStringLiteral("A partner címének országkódja"));
    installKeyFilter(ComboBox5, KeyFilter::UpperCase);
    varos = named(new ChoiceField(Panel2), QStringLiteral("varos"));
    varos->setMinimumContentsLength(40);
    varos->setToolTip(QStringLiteral("A partner településének megnevezése"));
    cim = lineEdit(QStringLiteral("cim"), 50, Panel2);
    // One digit past the rule set's range: a longer distance is refused with its message, never cut.
    ptavolsag = lineEdit(QStringLiteral("ptavolsag"), 6, Panel2);
    installKeyFilter(ptavolsag, KeyFilter::Decimal);
    ComboBox2 = named(new ChoiceField(Panel2), QStringLiteral("ComboBox2"));
    ComboBox2->setMinimumContentsLength(3);
    ComboBox2->setItems({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
                         QStringLiteral("5")},
                        {1, 2, 3, 4, 5});
    commentEdit = kit::memo(QStringLiteral("Memo2"), Panel2);
    commentEdit->setFixedHeight(60);

    QGridLayout *g = entryGrid();
    const auto label = [this](const QString &t) { return new QLabel(t, Panel2); };
    g->addWidget(label(QStringLiteral("Partner neve:")), 0, 0);
    g->addWidget(pnev, 0, 1, 1, 3);
    g->addWidget(label(QStringLiteral("Országkód:")), 1, 0);
    g->addWidget(ComboBox5, 1, 1);
    g->addWidget(label(QStringLiteral("Település:")), 1, 2);
    g->addWidget(varos, 1, 3);
    g->addWidget(label(QStringLiteral("Cím:")), 2, 0);
    g->addWidget(cim, 2, 1, 1, 3);
    g->addWidget(label(QStringLiteral("A partner címének távolsága:")), 3, 0);
    auto *distanceRow = new QHBoxLayout;
    distanceRow->addWidget(ptavolsag);
    distanceRow->addWidget(label(QStringLiteral("[km]")));
    distanceRow->addStretch(1);
    g->addLayout(distanceRow, 3, 1);
    g->addWidget(label(QStringLiteral("Prioritás:")), 3, 2);
    g->addWidget(ComboBox2, 3, 3, Qt::AlignLeft);
    g->addWidget(label(QStringLiteral("Megjegyzés:")), 4, 0, Qt::AlignTop);
    g->addWidget(commentEdit, 4, 1, 1, 3);

    addStep({pnev}, notEmpty(pnev), QStringLiteral("A partner nevét kötelező megadni..."), [this] { nameConfirmed(); });
    addStep({ComboBox5}, isChoice(ComboBox5), QStringLiteral("Kérem válassza ki a partner címének megfelelő országkódot!"),
            [this] { countryConfirmed(); });
    addStep({varos}, isChoice(varos), QStringLiteral("A partner címét kötelező megadni..."), [this] { townConfirmed(); });
    addStep({cim}, notEmpty(cim), QStringLiteral("A partner címét kötelező megadni..."));
    addStep({ptavolsag}, [this] {
        bool ok = false;
        partners::parseDistance(ptavolsag->text(), &ok);
        return ok;
    }, QStringLiteral("A távolságot kötelező megadni! Km-ben!"));
    // The priority is the last thing required: saving is possible from here on, the memo is optional.
    addStep({ComboBox2}, isChoice(ComboBox2), QStringLiteral("A partner prioritását kötelező megadni..."),
            [this] { save->setEnabled(true); });
    addStep({commentEdit});
}

// ---------------------------------------------------------------- page 1 and 2

void DestinationsWindow::prepareShow()
{
    // Copying needs a second car.
    const bool twoCars = carPlates().size() >= 2;
    Button3->setVisible(twoCars);
    copyAction->setVisible(twoCars);
}

void DestinationsWindow::carChosen(const QString &plate)
{
    m_car = plate;
    m_homeTown = partners::homeTown(plate);
    m_destinations = partners::countDestinations(plate);
    // No choice is preset: "Tovább" asks for one.
    RadioGroup1->setItemIndex(-1);
    PageControl1->setCurrentWidget(choicePage);
    Button4->setFocus();
}

void DestinationsWindow::Button4Click()
{
    const int choice = RadioGroup1->itemIndex();
    if (choice == 0) {
        setListSource([plate = m_car](QString *error) { return partners::listRows(plate, error); });
        RegisterWindow::carChosen(m_car);
    } else if (choice == 1) {
        openGeneratorPage();
    } else {
        prompt::information(this, QStringLiteral(
            "Kérem válassza ki a kívánt műveletet, vagy használja a \"Kilépés\" gombot!"));
    }
}

// ---------------------------------------------------------------- page 3: generator

void DestinationsWindow::openGeneratorPage()
{
    rsz->setText(m_car);
    darab->setText(QString::number(m_destinations));
    gen->setText(QStringLiteral("0"));
    adat->clear();
    {
        BusyCursor busy;
        ComboBox4->setItems(townChoices(QStringLiteral("HUN")));
    }
    ComboBox4->selectKey(m_homeTown);
    PageControl1->setCurrentWidget(generatorPage);
    ComboBox4->setFocus();
}

void DestinationsWindow::Button8Click()
{
    if (!Button8->isEnabled())
        return;
    Button6->setEnabled(false);
    Button8->setEnabled(false);
    SpinEdit1->interpretText();
    const int home = ComboBox4->acceptText() ? ComboBox4->currentKey().toInt() : 0;
    const int maxKm = SpinEdit1->cleanText().trimmed().isEmpty() ? 0 : SpinEdit1->value();
    const int generatedBefore = gen->text().toInt();
    const int destinationsBefore = m_destinations;
    PartnerGenerationResult result;
    {
        BusyCursor busy;
        LongJob job;
        JobView view(job);
        view.showTextIn(adat).showWith([&](const JobProgress &p) {
            darab->setText(QString::number(destinationsBefore + p.done));
            gen->setText(QString::number(generatedBefore + p.done));
        });
        result = m_generator->run(m_car, home, maxKm, job);
    }
    m_destinations = destinationsBefore + result.generated;
    Button6->setEnabled(true);
    Button8->setEnabled(true);
    if (result.failed) {
        // Once, not per partner: the run stops at the first refused row, what was written stays.
        prompt::error(this, partnerGenerationFailedMessage(result.error));
        exitClick();
    }
}

// ---------------------------------------------------------------- page 5: copying

void DestinationsWindow::Button3Click()
{
    const QString source = carPage()->plate();
    if (source.isEmpty()) {
        prompt::information(this, QStringLiteral("Kérem válasszon egy gépjárművet a listáról!"));
        carPage()->ListBox1->setFocus();
        return;
    }
    m_copySource = source;
    m_copyTargets->fill(partners::copyTargets(source));
    copyProgress->clear();
    copyHeading->setText(QStringLiteral("Melyik másik gépjármű partnertörzséhez adjuk hozzá a(z) ") + source
                         + QStringLiteral(" gépjármű partnertörzsét?"));
    Button9->setEnabled(false);
    Button10->setEnabled(true);
    PageControl1->setCurrentWidget(copyPage);
    ListBox2->setFocus();
}

void DestinationsWindow::ListBox2Click()
{
    // The car list has shown the target's owner.
    if (!m_copyTargets->plate().isEmpty())
        Button9->setEnabled(true);
}

void DestinationsWindow::Button9Click()
{
    const QString target = m_copyTargets->plate();
    if (!Button9->isEnabled() || target.isEmpty())
        return;
    // Nothing that starts another action or leaves the window while rows are written.
    Button10->setEnabled(false);
    Button9->setEnabled(false);
    ListBox2->setEnabled(false);
    partners::CopyResult result;
    {
        BusyCursor busy;
        LongJob job;
        JobView view(job);
        view.showTextIn(copyProgress);
        result = partners::copyDestinations(m_copySource, target, job);
    }
    // The counter shows the rows gone through; how many were copied and left out is said here.
    if (result.failed)
        prompt::error(this, partners::copyReport(result, m_copySource, target));
    else
        prompt::information(this, partners::copyReport(result, m_copySource, target));
    ListBox2->setEnabled(true);
    Button9->setEnabled(true);
    Button10->setEnabled(true);
}

// ---------------------------------------------------------------- page 4: the register

void DestinationsWindow::clearEntry()
{
    RegisterWindow::clearEntry();
    ptavolsag->setText(QStringLiteral("0"));
    m_foundKm = 0;
}

void DestinationsWindow::nameConfirmed()
{
    // Afresh every time: the list may have been left half typed.
    ComboBox5->setItems(partners::countryCodes());
}

void DestinationsWindow::countryConfirmed()
{
    BusyCursor busy;
    varos->setItems(townChoices(ComboBox5->currentText()));
}

void DestinationsWindow::townConfirmed()
{
    const partners::DistanceProposal p = partners::proposeDistance(m_homeTown, varos->currentKey().toInt());
    m_foundKm = p.foundKm;
    ptavolsag->setText(p.fieldText);
}

SaveResult DestinationsWindow::saveEntry()
{
    QString error;
    if (!ComboBox2->acceptText())
        return SaveResult::invalid(ComboBox2->objectName(), QStringLiteral("A partner prioritását kötelező megadni..."));
    const int prior = ComboBox2->currentKey().toInt();
    if (mode() == Mode::Change) {
        if (!partners::updateDestination(selectedValue(QStringLiteral("id")).toInt(), prior, commentEdit->toPlainText(),
                                         &error))
            return SaveResult::failed(error);
        return SaveResult::stored();
    }
    // The chain checked the fields, but they stay editable until saving.
    if (!varos->acceptText())
        return SaveResult::invalid(varos->objectName(), QStringLiteral("A partner címét kötelező megadni..."));
    bool ok = false;
    const int typedKm = partners::parseDistance(ptavolsag->text(), &ok);
    if (!ok)
        return SaveResult::invalid(ptavolsag->objectName(), partners::distanceMessage(ptavolsag->text()));
    partners::NewDestination d;
    d.plate = m_car;
    d.name = pnev->text();
    d.town = varos->currentKey().toInt();
    d.address = cim->text();
    d.enteredKm = typedKm;
    d.foundKm = m_foundKm;
    d.prior = prior;
    d.comment = commentEdit->toPlainText();
    if (const InputCheck check = partners::checkNewDestination(d); !check.ok())
        return SaveResult::invalid(check);
    if (partners::insertDestination(d, &error) < 0)
        return SaveResult::failed(error);
    if (partners::offerMissingDistance(m_foundKm, d.town, m_homeTown))
        offerToMailDistance(d.town, typedKm);
    return SaveResult::stored();
}

void DestinationsWindow::offerToMailDistance(int town, int typedKm)
{
    // The question is asked from inside the save, which runs under the hourglass.
    QApplication::restoreOverrideCursor();
    const bool yes = prompt::question(this, partners::missingDistanceQuestion());
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (!yes)
        return;
    const QString address = makerMailAddress();
    if (!urlOpener || !urlOpener(partners::missingDistanceMailLink(m_homeTown, town, typedKm, address))) {
        QApplication::restoreOverrideCursor();
        prompt::information(this, partners::missingDistanceByHandText(m_homeTown, town, typedKm, address));
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
}

bool DestinationsWindow::eraseSelected(QString *error)
{
    return partners::deleteDestination(selectedValue(QStringLiteral("id")).toInt(), error);
}

void DestinationsWindow::loadSelectedForChange()
{
    pnev->setText(selectedValue(QStringLiteral("nev")).toString());
    ComboBox5->setEditText(selectedValue(QStringLiteral("orszagkod")).toString());
    varos->setEditText(selectedValue(QStringLiteral("varosnev")).toString());
    cim->setText(selectedValue(QStringLiteral("cim")).toString());
    ptavolsag->setText(selectedValue(QStringLiteral("rendszamtavolsag")).toString());
    commentEdit->setPlainText(selectedValue(QStringLiteral("comment")).toString());
    ComboBox2->selectKey(selectedValue(QStringLiteral("prior")).toInt());
    ComboBox2->setEnabled(true);
    ComboBox2->setFocus();
}

void DestinationsWindow::printListing()
{
    std::unique_ptr<DestinationListPrintout> listing;
    {
        BusyCursor busy;
        listing = std::make_unique<DestinationListPrintout>(m_car, appState().settings.printcommentpartner);
    }
    if (!listing->loadError.isEmpty()) {
        prompt::error(this, QStringLiteral("Az úticélok beolvasása nem sikerült: ") + listing->loadError);
        return;
    }
    listing->preview(this);
}

} // namespace zirp
