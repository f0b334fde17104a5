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
constexpr int kShareItem = 3;  // "Üzleti arány" in the target kinds
}

namespace {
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
    grid->setSizeConstraint(QLayout::SetMinimumSize);

    auto *step1 = new CarListStep(
        1, QStringLiteral("Kérem válassza ki, hogy az adatbázisban szereplő gépjárművek közül melyik számára szeretne "
                          "könyvelt adatokat generáltatni:"), this);
    m_carStep = step1;
    ListBox1 = step1->list;
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setMinimumWidth(180);
    Label5 = step1->owner;
    Label5->setObjectName(QStringLiteral("Label5"));
    Label5->setWordWrap(false);
    auto *step1Layout = new QVBoxLayout(step1);
    step1Layout->addWidget(step1->heading);
    step1Layout->addWidget(ListBox1);
    step1Layout->addWidget(Label5);
    connect(step1, &CarListStep::carChosen, this, &GenerationWindow::ListBox1Click);

    QGroupBox *step2 = stepBox(2, this);
    RadioGroup1 = new RadioGroup(QStringLiteral("RadioGroup1"), QStringLiteral("Milyen időszakra történjen a generálás?"),
                                 {QStringLiteral("Egy teljes évre"), QStringLiteral("Egy hónapra"),
                                  QStringLiteral("Egy hétre"), QStringLiteral("Egy napra")}, step2);
    step2->layout()->addWidget(RadioGroup1);
    datum = makeDatePicker(QStringLiteral("datum"), step2);
    step2->layout()->addWidget(datum);
    QLabel *dateHint = kit::wrapLabel(
        QStringLiteral("Adjon meg egy dátumot. A dátumból ha évet választott ki, akkor csak az évet fogja figyelembe "
                       "venni a program, ha hónapot választott ki, akkor csak arra a hónapra fog generálni a program, "
                       "amelyikbe a megadott dátum is esik."), step2);
    dateHint->setMinimumWidth(300);
    // Wrapped labels do not report their height to a grid; reserve it so the choices above
    // are never squeezed.
    dateHint->setMinimumHeight(dateHint->fontMetrics().lineSpacing() * 6);
    step2->layout()->addWidget(dateHint);
    connect(RadioGroup1, &RadioGroup::clicked, this, &GenerationWindow::RadioGroup1Click);
    // Steps 1 and 2 stand on their own; a new period kind resets the day choice of step 3.
    m_steps.add(step1);
    m_steps.add(step2);

    QGroupBox *step3 = stepBox(3, this);
    RadioGroup2 = new RadioGroup(QStringLiteral("RadioGroup2"), QStringLiteral("Munkaszüneti napra generálhat-e a program?"),
                                 {QStringLiteral("Igen (teljes hét)"), QStringLiteral("Nem (csak munkanap)"),
                                  QStringLiteral("Csak hétvége (és ünnepnap)")}, step3);
    step3->layout()->addWidget(RadioGroup2);
    m_steps.add(step3, [this] {
        RadioGroup2->setItemIndex(-1);
        RadioGroup2->setEnabled(true);
    });

    QGroupBox *step4 = stepBox(4, this);
    RadioGroup4 = new RadioGroup(QStringLiteral("RadioGroup4"), QStringLiteral("Partnerek szűkítése"),
                                 {QStringLiteral("Minden partner"), QStringLiteral("Csak a belföldi partnerek"),
                                  QStringLiteral("Csak a külföldi partnerek")}, step4);
    step4->layout()->addWidget(RadioGroup4);

    QGroupBox *step5 = stepBox(5, this);
    RadioGroup3 = new RadioGroup(QStringLiteral("RadioGroup3"), QStringLiteral("Mi alapján történjen a generálás?"), {},
                                 step5);
    step5->layout()->addWidget(RadioGroup3);
    limit = new QLineEdit(step5);
    limit->setObjectName(QStringLiteral("limit"));
    limit->setMaxLength(8);
    limit->installEventFilter(this);
    installKeyFilter(limit, KeyFilter::Decimal);
    step5->layout()->addWidget(limit);
    step5->layout()->addWidget(kit::wrapLabel(
        QStringLiteral("Az adott időszakra vonatkozó megkötés (limit) típusát megadhatja összegben, távolságban, vagy a "
                       "felhasznált üzemanyag mennyiségben, vagy üzleti arányként (százalék) a km-óra állásokhoz."),
        step5));

    Label4 = new QLabel(this);
    Label4->setObjectName(QStringLiteral("Label4"));
    Button1 = new QPushButton(QStringLiteral("Kilépés"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("Generálás"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Leallitas = new QPushButton(QStringLiteral("Leállítás"), this);
    Leallitas->setObjectName(QStringLiteral("Leallitas"));
    // Enabled only while a run goes (the job view enables it for the run).
    Leallitas->setEnabled(false);
    Visszavonas = new QPushButton(QStringLiteral("Visszavonás"), this);
    Visszavonas->setObjectName(QStringLiteral("Visszavonas"));
    Visszavonas->setEnabled(false);
    connect(Visszavonas, &QPushButton::clicked, this, &GenerationWindow::VisszavonasClick);
    Image1 = makeHelpImage(this);
    connect(Button1, &QPushButton::clicked, this, [this] {
        if (!m_running)
            leave();
    });
    connect(Button2, &QPushButton::clicked, this, &GenerationWindow::Button2Click);
    connect(Image1, &QToolButton::clicked, this, [this] { showHelpTopic(this, TopicAutomaticBooking); });

    for (QGroupBox *box : {step2, step3, step4, step5})
        static_cast<QVBoxLayout *>(box->layout())->addStretch(1);
    grid->addWidget(step1, 0, 0, 2, 1);
    grid->addWidget(step2, 0, 1);
    grid->addWidget(step3, 0, 2);
    grid->addWidget(step4, 1, 1);
    grid->addWidget(step5, 1, 2);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(Image1);
    bottom->addWidget(Label4, 1);
    bottom->addWidget(Button2);
    bottom->addWidget(Leallitas);
    bottom->addWidget(Visszavonas);
    bottom->addWidget(Button1);
    grid->addLayout(bottom, 2, 0, 1, 3);
}

void GenerationWindow::showEvent(QShowEvent *e)
{
    CommandDialog::showEvent(e);
    if (!e->spontaneous())
        FormShow();
}

void GenerationWindow::FormShow()
{
    {
        BusyCursor busy;
        ListBox1->clear();
        m_carStep->fill(carChoices(true));
    }
    for (RadioGroup *g : {RadioGroup1, RadioGroup2, RadioGroup4})
        g->setItemIndex(-1);
    RadioGroup2->setEnabled(true);
    datum->setDate(QDate::currentDate());
    limit->clear();
    RadioGroup3->setItems({appState().settings.money + QStringLiteral(" limit"), QStringLiteral("Kilométer limit"),
                           QStringLiteral("Liter limit"), QStringLiteral("Üzleti arány")});
    RadioGroup3->setItemIndex(-1);
    Label4->clear();
}

void GenerationWindow::ListBox1Click()
{
    // The car step shows the owner itself; nothing later depends on the car.
}

void GenerationWindow::RadioGroup1Click(int index)
{
    m_steps.changed(1);
    // A single day is taken whatever kind of day it is.
    if (index == int(PeriodKind::Day)) {
        RadioGroup2->setItemIndex(int(DayChoice::AnyDay));
        RadioGroup2->setEnabled(false);
    }
}

bool GenerationWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == limit && event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            Button2->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void GenerationWindow::stopGeneration()
{
    if (m_job)
        m_job->cancel();
}

void GenerationWindow::Button2Click()
{
    if (m_running)
        return;
    const QList<QListWidgetItem *> chosen = ListBox1->selectedItems();
    const GenerationInputCheck check = checkGenerationInputs(
        {!chosen.isEmpty(), RadioGroup1->itemIndex(), RadioGroup2->itemIndex(), RadioGroup3->itemIndex(),
         RadioGroup4->itemIndex(), limit->text()});
    if (!check.ok()) {
        prompt::information(this, check.message);
        if (check.focusTarget)
            limit->setFocus();
        return;
    }
    const qint64 target = check.target;
    const std::optional<TripCar> car = loadTripCar(chosen.first()->text());
    if (!car) {
        prompt::information(this, QStringLiteral("A kiválasztott gépjármű (%1) nem található az adatbázisban.")
                                      .arg(chosen.first()->text()));
        return;
    }

    GenerationRequest request;
    request.plate = car->plate;
    request.norm = car->norm;
    request.fuelType = car->fuelType;
    request.period = PeriodKind(RadioGroup1->itemIndex());
    request.date = datum->date();
    request.dayChoice = DayChoice(RadioGroup2->itemIndex());
    request.filter = DestinationFilter(RadioGroup4->itemIndex());
    request.limitKind = LimitKind(RadioGroup3->itemIndex());
    request.target = target;
    request.kmforint = appState().settings.kmforint;
    if (m_hasSeed)
        request.seed = m_seed;
    double shownTarget = double(target);
    if (RadioGroup3->itemIndex() == kShareItem) {
        // The share becomes a km target between the period's readings.
        const DateRange period = periodBounds(request.period, request.date);
        const ShareTarget share = shareTarget(request.plate, period.first, period.last, int(target));
        if (!share.ok()) {
            prompt::information(this, share.message);
            return;
        }
        request = shareRequest(request, share);
        shownTarget = double(share.totalKm);
    }

    m_running = true;
    Button1->setEnabled(false);
    Button2->setEnabled(false);
    LongJob job;
    GenerationResult result;
    {
        JobView view(job);
        view.showTextIn(Label4).stopWith(Leallitas);
        m_job = &job;
        result = runGeneration(request, job);
        m_job = nullptr;
    }
    m_running = false;
    m_runTrips = result.tripIds;
    m_lastRequest = request;
    Visszavonas->setEnabled(!m_runTrips.isEmpty());
    Label4->setText(generationProgressText(result.finalTotal, shownTarget));
    Button1->setEnabled(true);
    // A window runs one generation; it stays finished whatever the outcome. A run refused
    // before its first trip changed nothing, so the user may correct the inputs.
    Button2->setEnabled(result.status == GenerationStatus::TooManyTrips
                        || result.status == GenerationStatus::InvalidTarget
                        || result.status == GenerationStatus::MissingFuelPrice);
    if (result.status == GenerationStatus::MissingFuelPrice) {
        // One command window at a time: this one closes, and the main window opens the price
        // window after it (the menu item of "Üzemanyagárak").
        if (prompt::question(this, result.message + QStringLiteral("\n\rMegnyitja most az „Üzemanyagárak” ablakot?"))) {
            setProperty("followUpCommand", QStringLiteral("fuelPricesItem"));
            leave(QDialog::Accepted);
        }
        return;
    }
    if (result.status == GenerationStatus::Finished || result.status == GenerationStatus::Cancelled)
        prompt::information(this, result.message);
    else
        prompt::error(this, result.message);
}

void GenerationWindow::VisszavonasClick()
{
    if (m_running || m_runTrips.isEmpty())
        return;
    if (!prompt::question(this, QStringLiteral("Visszavonja a most generált %1 utazást? A kézzel könyvelt és a korábban "
                                               "generált utazások megmaradnak.")
                                    .arg(regional::formatInt(m_runTrips.size()))))
        return;
    QString error;
    const int deleted = deleteTripsById(m_runTrips, &error);
    if (deleted < 0) {
        prompt::error(this, QStringLiteral("A generált utazások törlése nem sikerült, az adatbázis nem változott: ")
                                + error);
        return;
    }
    m_runTrips.clear();
    Visszavonas->setEnabled(false);
    // "Jelenleg" follows the take-back: the car's total as it now stands.
    if (const std::optional<double> total = periodTotal(m_lastRequest))
        Label4->setText(generationProgressText(*total, double(m_lastRequest.target)));
    prompt::information(this, QStringLiteral("%1 generált utazás törölve.").arg(regional::formatInt(deleted)));
}

} // namespace zirp
