/*
 * Builds and drives the dialog that generates booked trips for one car. Five step boxes collect
 * the car, the period, the allowed days, the destination filter and the kind and amount of the
 * limit, and the buttons start, stop or take back a run. onGenerateClicked checks the inputs,
 * builds a GenerationRequest from the car and the choices, and turns a business share into a km
 * target when that kind is chosen. It then runs runGeneration under a LongJob whose view drives
 * the progress label and the stop button. The ids of the trips that run stored are kept for
 * onUndoClicked, and m_running blocks exit, closing and a second start while a run goes.
 */
#include "generation/ui/generationwindow.h"

#include "base/appstate.h"
#include "base/regional.h"
#include "base/ui/busy.h"
#include "base/ui/datepicker.h"
#include "base/ui/help.h"
#include "base/ui/jobview.h"
#include "base/ui/keyfilters.h"
#include "base/ui/prompt.h"
#include "base/ui/radiogroup.h"
#include "base/ui/steps.h"
#include "base/ui/widgetkit.h"
#include "booking/triprules.h"
#include "data/trips.h"
#include "generation/generation.h"
#include "data/car.h"

#include <QCloseEvent>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace zirp {

namespace {
// onShown fills limitKindChoice in this order, and the chosen index is also cast straight to
// LimitKind, so the list, this constant and the enum must agree.
constexpr int kShareItem = 3;  // "Üzleti arány" in the target kinds
}

namespace {
// The empty vertical layout lets callers add widgets through box->layout(), and the constructor
// later casts it back to QVBoxLayout to add a stretch.
QGroupBox *stepBox(int number, QWidget *parent)
{
    auto *box = new StepBox(number, parent);
    new QVBoxLayout(box);
    return box;
}

} // namespace

GenerationWindow::GenerationWindow(QWidget *parent) : CommandDialog(parent)
{
    setObjectName(QStringLiteral("Tkonyveles_generalt"));
    setWindowTitle(QStringLiteral("Könyvelt adatok automatikus generálása..."));

    auto *grid = new QGridLayout(this);
    // The dialog can never be made smaller than its layout's minimum size, so the fixed-size hints
    // and the two-line owner label always fit.
    grid->setSizeConstraint(QLayout::SetMinimumSize);

    auto *step1 = new CarListStep(
        1, QStringLiteral("Kérem válassza ki, hogy az adatbázisban szereplő gépjárművek közül melyik számára szeretne "
                          "könyvelt adatokat generáltatni:"), this);
    m_carStep = step1;
    carList = step1->list;
    carList->setObjectName(QStringLiteral("ListBox1"));
    carList->setMinimumWidth(180);
    ownerLabel = step1->owner;
    ownerLabel->setObjectName(QStringLiteral("Label5"));
    // The owner wraps within the list's width and has two lines kept for it, so choosing a car
    // with a long name neither widens nor shifts the window.
    ownerLabel->setWordWrap(true);
    // With the list's minimum width of 180, the owner label is at most 240 px wide.
    ownerLabel->setMaximumWidth(carList->minimumWidth() + 60);
    // Two lines of text plus 4 px, so the label's height stays the same whether the owner takes
    // one line or two.
    ownerLabel->setMinimumHeight(ownerLabel->fontMetrics().lineSpacing() * 2 + 4);
    // CarListStep is not made by stepBox, so its layout is built here: heading, list, then owner.
    auto *step1Layout = new QVBoxLayout(step1);
    step1Layout->addWidget(step1->heading);
    step1Layout->addWidget(carList);
    step1Layout->addWidget(ownerLabel);
    connect(step1, &CarListStep::carChosen, this, &GenerationWindow::onCarChosen);

    QGroupBox *step2 = stepBox(2, this);
    periodKindChoice = new RadioGroup(QStringLiteral("RadioGroup1"),
                                      QStringLiteral("Milyen időszakra történjen a generálás?"),
                                      {QStringLiteral("Egy teljes évre"), QStringLiteral("Egy negyedévre"), QStringLiteral("Egy hónapra"),
                                       QStringLiteral("Egy hétre"), QStringLiteral("Egy napra")}, step2);
    // Two columns keep the five kinds short enough for the window to fit a laptop screen.
    periodKindChoice->setColumns(2);
    step2->layout()->addWidget(periodKindChoice);
    periodDateEdit = makeDatePicker(QStringLiteral("datum"), step2);
    step2->layout()->addWidget(periodDateEdit);
    QLabel *dateHint = kit::wrapLabel(
        QStringLiteral("Adjon meg egy dátumot. A dátumból ha évet választott ki, akkor csak az évet fogja figyelembe "
                       "venni a program, ha negyedévet vagy hónapot választott ki, akkor csak arra a negyedévre vagy "
                       "hónapra fog generálni a program, amelyikbe a megadott dátum is esik."), step2);
    // Wrapped labels do not report their height to a grid: the hints get their height at a fixed
    // width, so the choices above them are never squeezed.
    const auto fixHint = [](QLabel *hint) {
        hint->setFixedWidth(320);
        hint->setFixedHeight(hint->heightForWidth(320));
    };
    fixHint(dateHint);
    step2->layout()->addWidget(dateHint);
    connect(periodKindChoice, &RadioGroup::clicked, this, &GenerationWindow::onPeriodKindClicked);
    // Steps 1 and 2 stand on their own; a new period kind resets the day choice of step 3.
    m_steps.add(step1);
    m_steps.add(step2);

    QGroupBox *step3 = stepBox(3, this);
    dayChoice = new RadioGroup(QStringLiteral("RadioGroup2"), QStringLiteral("Munkaszüneti napra generálhat-e a program?"),
                               {QStringLiteral("Igen (teljes hét)"), QStringLiteral("Nem (csak munkanap)"),
                                QStringLiteral("Csak hétvége (és ünnepnap)")}, step3);
    step3->layout()->addWidget(dayChoice);
    // This reset runs when an earlier step changes: it clears the day choice and re-enables it,
    // undoing the lock that a single-day period puts on it.
    m_steps.add(step3, [this] {
        dayChoice->setItemIndex(-1);
        dayChoice->setEnabled(true);
    });

    QGroupBox *step4 = stepBox(4, this);
    destinationFilterChoice = new RadioGroup(QStringLiteral("RadioGroup4"), QStringLiteral("Partnerek szűkítése"),
                                             {QStringLiteral("Minden partner"), QStringLiteral("Csak a belföldi partnerek"),
                                              QStringLiteral("Csak a külföldi partnerek")}, step4);
    step4->layout()->addWidget(destinationFilterChoice);

    QGroupBox *step5 = stepBox(5, this);
    // The items are left empty here; onShown sets them on every showing so the money item carries
    // the unit from the current settings.
    limitKindChoice = new RadioGroup(QStringLiteral("RadioGroup3"),
                                     QStringLiteral("Mi alapján történjen a generálás?"), {}, step5);
    step5->layout()->addWidget(limitKindChoice);
    limitEdit = new QLineEdit(step5);
    limitEdit->setObjectName(QStringLiteral("limit"));
    limitEdit->setMaxLength(8);
    // The window's eventFilter catches Return and Enter in this field.
    limitEdit->installEventFilter(this);
    installKeyFilter(limitEdit, KeyFilter::Decimal);
    step5->layout()->addWidget(limitEdit);
    QLabel *limitHint = kit::wrapLabel(
        QStringLiteral("Az adott időszakra vonatkozó megkötés (limit) típusát megadhatja összegben, távolságban, vagy a "
                       "felhasznált üzemanyag mennyiségben, vagy üzleti arányként (százalék) a km-óra állásokhoz."),
        step5);
    fixHint(limitHint);
    step5->layout()->addWidget(limitHint);

    progressLabel = new QLabel(this);
    progressLabel->setObjectName(QStringLiteral("Label4"));
    exitButton = new QPushButton(QStringLiteral("Kilépés"), this);
    exitButton->setObjectName(QStringLiteral("Button1"));
    generateButton = new QPushButton(QStringLiteral("Generálás"), this);
    generateButton->setObjectName(QStringLiteral("Button2"));
    stopButton = new QPushButton(QStringLiteral("Leállítás"), this);
    stopButton->setObjectName(QStringLiteral("Leallitas"));
    // Enabled only while a run goes (the job view enables it for the run).
    stopButton->setEnabled(false);
    undoButton = new QPushButton(QStringLiteral("Visszavonás"), this);
    undoButton->setObjectName(QStringLiteral("Visszavonas"));
    // It stays disabled until a run has stored at least one trip.
    undoButton->setEnabled(false);
    connect(undoButton, &QPushButton::clicked, this, &GenerationWindow::onUndoClicked);
    helpButton = makeHelpImage(this);
    // The exit button is also disabled during a run; this check covers a click that arrives while
    // m_running is set.
    connect(exitButton, &QPushButton::clicked, this, [this] {
        if (!m_running)
            leave();
    });
    connect(generateButton, &QPushButton::clicked, this, &GenerationWindow::onGenerateClicked);
    connect(helpButton, &QToolButton::clicked, this, [this] { showHelpTopic(this, TopicAutomaticBooking); });

    // The stretch keeps each box's widgets at the top when its grid row is taller than they need;
    // step 1 has its own layout and gets none.
    for (QGroupBox *box : {step2, step3, step4, step5})
        static_cast<QVBoxLayout *>(box->layout())->addStretch(1);
    grid->addWidget(step1, 0, 0, 2, 1);
    grid->addWidget(step2, 0, 1);
    grid->addWidget(step3, 0, 2);
    grid->addWidget(step4, 1, 1);
    grid->addWidget(step5, 1, 2);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(helpButton);
    bottom->addWidget(progressLabel, 1);
    bottom->addWidget(generateButton);
    bottom->addWidget(stopButton);
    bottom->addWidget(undoButton);
    bottom->addWidget(exitButton);
    grid->addLayout(bottom, 2, 0, 1, 3);
}

// Only shows asked for by the program reset the window; a spontaneous show from the window system,
// such as restoring it, keeps the user's choices.
void GenerationWindow::showEvent(QShowEvent *e)
{
    CommandDialog::showEvent(e);
    if (!e->spontaneous())
        onShown();
}

void GenerationWindow::onShown()
{
    {
        // The inner braces end the busy cursor once the car list is refilled, before the rest of
        // the reset.
        BusyCursor busy;
        carList->clear();
        m_carStep->fill(carChoices(true));
    }
    // -1 leaves a group with no choice, so every showing asks for the period kind, days and filter
    // again.
    for (RadioGroup *g : {periodKindChoice, dayChoice, destinationFilterChoice})
        g->setItemIndex(-1);
    // Undoes the lock a single-day period may have left from an earlier showing.
    dayChoice->setEnabled(true);
    periodDateEdit->setDate(QDate::currentDate());
    limitEdit->clear();
    limitKindChoice->setItems({appState().settings.money + QStringLiteral(" limit"), QStringLiteral("Kilométer limit"),
                               QStringLiteral("Liter limit"), QStringLiteral("Üzleti arány")});
    limitKindChoice->setItemIndex(-1);
    progressLabel->clear();
}

void GenerationWindow::onCarChosen()
{
    // The car step shows the owner itself; nothing later depends on the car.
}

void GenerationWindow::onPeriodKindClicked(int index)
{
    // This must come before the lock below: the step 3 reset clears and enables dayChoice, so
    // calling it afterwards would wipe the AnyDay choice.
    m_steps.changed(1);
    // A single day is taken whatever kind of day it is.
    if (index == int(PeriodKind::Day)) {
        dayChoice->setItemIndex(int(DayChoice::AnyDay));
        dayChoice->setEnabled(false);
    }
}

bool GenerationWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Return or Enter in the limit field is consumed and only moves the focus to the Generate
    // button, so it does not reach the dialog.
    if (watched == limitEdit && event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            generateButton->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void GenerationWindow::stopGeneration()
{
    // m_job is set only while runGeneration runs, so outside a run this does nothing.
    if (m_job)
        m_job->cancel();
}

void GenerationWindow::onGenerateClicked()
{
    if (m_running)
        return;
    const QList<QListWidgetItem *> chosen = carList->selectedItems();
    // The check receives whether a car is selected, the four choice indices (-1 for none) and the
    // raw limit text; on failure, focusTarget asks for the limit field to get the focus.
    const GenerationInputCheck check = checkGenerationInputs(
        {!chosen.isEmpty(), periodKindChoice->itemIndex(), dayChoice->itemIndex(), limitKindChoice->itemIndex(),
         destinationFilterChoice->itemIndex(), limitEdit->text()});
    if (!check.ok()) {
        prompt::information(this, check.message);
        if (check.focusTarget)
            limitEdit->setFocus();
        return;
    }
    const qint64 target = check.target;
    // The car is looked up by the text of the first selected list item.
    const std::optional<TripCar> car = loadTripCar(chosen.first()->text());
    if (!car) {
        prompt::information(this, QStringLiteral("A kiválasztott gépjármű (%1) nem található az adatbázisban.")
                                      .arg(chosen.first()->text()));
        return;
    }

    GenerationRequest request = requestForCar(*car);
    // The choice indices are cast straight to their enums, so each group's item order must match
    // its enum.
    request.period = PeriodKind(periodKindChoice->itemIndex());
    request.date = periodDateEdit->date();
    request.dayChoice = DayChoice(dayChoice->itemIndex());
    request.filter = DestinationFilter(destinationFilterChoice->itemIndex());
    request.limitKind = LimitKind(limitKindChoice->itemIndex());
    request.target = target;
    // Without a seed set by setSeed, the request keeps the seed that requestForCar gave it.
    if (m_hasSeed)
        request.seed = m_seed;
    // The progress text compares against this value: the limit as typed, or, for a share, the km
    // derived from it.
    double shownTarget = double(target);
    if (limitKindChoice->itemIndex() == kShareItem) {
        // The share becomes a km target between the period's readings.
        const DateRange period = periodBounds(request.period, request.date);
        // The share percentage is passed as an int, so any fraction of the typed target is dropped
        // here.
        const ShareTarget share = shareTarget(request.plate, period.first, period.last, int(target));
        if (!share.ok()) {
            prompt::information(this, share.message);
            return;
        }
        request = shareRequest(request, share);
        shownTarget = double(share.totalKm);
    }

    // m_running is set before the run because mayClose and the exit handler read it while the job
    // runs.
    m_running = true;
    exitButton->setEnabled(false);
    generateButton->setEnabled(false);
    // The job lives on the stack, and m_job points at it only inside the inner scope and is
    // cleared before that scope ends, so stopGeneration never reaches a destroyed job.
    LongJob job;
    GenerationResult result;
    {
        // The view is bound to this job only for the run's scope: it shows the job's text in
        // progressLabel and ties stopButton to the job.
        JobView view(job);
        view.showTextIn(progressLabel).stopWith(stopButton);
        m_job = &job;
        result = runGeneration(request, job);
        m_job = nullptr;
    }
    m_running = false;
    // Only this run's ids are kept; a later run replaces them, so undo takes back the latest run
    // alone.
    m_runTrips = result.tripIds;
    m_lastRequest = request;
    undoButton->setEnabled(!m_runTrips.isEmpty());
    progressLabel->setText(generationProgressText(result.finalTotal, shownTarget));
    exitButton->setEnabled(true);
    // A window runs one generation; it stays finished whatever the outcome. A run refused
    // before its first trip changed nothing, so the user may correct the inputs.
    generateButton->setEnabled(result.status == GenerationStatus::TooManyTrips
                               || result.status == GenerationStatus::InvalidTarget
                               || result.status == GenerationStatus::NoRuleForDay
                               || result.status == GenerationStatus::MissingFuelPrice);
    if (result.status == GenerationStatus::MissingFuelPrice) {
        // One command window at a time: this one closes, and the main window opens the price
        // window after it (the menu item of "Üzemanyagárak").
        if (prompt::question(this, result.message + QStringLiteral("\n\rMegnyitja most az „Üzemanyagárak” ablakot?"))) {
            // The main window reads this property after the dialog closes to open the fuel price
            // window.
            setProperty("followUpCommand", QStringLiteral("fuelPricesItem"));
            leave(QDialog::Accepted);
        }
        return;
    }
    // Finished and cancelled runs are reported as information; every other status is shown as an
    // error.
    if (result.status == GenerationStatus::Finished || result.status == GenerationStatus::Cancelled)
        prompt::information(this, result.message);
    else
        prompt::error(this, result.message);
}

void GenerationWindow::onUndoClicked()
{
    // Nothing runs during a generation, or when the last run stored no trips or its trips were
    // already taken back.
    if (m_running || m_runTrips.isEmpty())
        return;
    if (!prompt::question(this, QStringLiteral("Visszavonja a most generált %1 utazást? A kézzel könyvelt és a korábban "
                                               "generált utazások megmaradnak.")
                                    .arg(regional::formatInt(m_runTrips.size()))))
        return;
    QString error;
    // A negative count means the deletion failed and error holds the database's reason; the
    // message states that nothing changed.
    const int deleted = deleteTripsById(m_runTrips, &error);
    if (deleted < 0) {
        prompt::error(this, QStringLiteral("A generált utazások törlése nem sikerült, az adatbázis nem változott: ")
                                + error);
        return;
    }
    // Clearing the ids disables undo, so the same trips cannot be deleted twice.
    m_runTrips.clear();
    undoButton->setEnabled(false);
    // "Jelenleg" follows the take-back: the car's total as it now stands.
    if (const std::optional<double> total = periodTotal(m_lastRequest))
        progressLabel->setText(generationProgressText(*total, double(m_lastRequest.target)));
    prompt::information(this, QStringLiteral("%1 generált utazás törölve.").arg(regional::formatInt(deleted)));
}

} // namespace zirp
