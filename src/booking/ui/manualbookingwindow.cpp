/*
 * Lets a user choose a car and a booking period, shows that month's trips in a grid with month and
 * year totals, and opens an entry panel below the grid to book a single trip or a round trip. The
 * constructor builds two stacked pages (selection, then month) and wires every control. onShown
 * fills the cars on first show, onCarSelected fills the periods, onNextClicked loads the car and
 * shows the month, and onNewClicked opens the entry after checking the day's fuel price. Saving
 * builds rows with singleTripRows or roundTripRows, writeEntry stores them, and showWritten
 * rereads the month and closes the entry. The handlers share m_car, m_period, m_shownMonth,
 * m_tripCar, m_dayPrice, m_partner, m_tripKm, m_tripCost, m_entryOpen and the stop model m_stops.
 */
#include "booking/ui/manualbookingwindow.h"
#include "base/appstate.h"
#include "base/failuremessage.h"
#include "base/regional.h"
#include "base/ui/busy.h"
#include "base/ui/datepicker.h"
#include "base/ui/help.h"
#include "base/ui/prompt.h"
#include "base/ui/radiogroup.h"
#include "base/ui/steps.h"
#include "base/ui/widgetkit.h"
#include "booking/roundtripstops.h"
#include "booking/ui/monthgrid.h"
#include "data/car.h"
#include "statistics/ui/statisticswindow.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QTextBlock>
#include <QToolButton>
#include <QVBoxLayout>

namespace zirp {

namespace {

// Maps the radio group's selected index straight onto RepeatChoice, whose values are numbered as
// the radio items: index 2 gives SameWeekday. No selection (a negative index) gives None, the
// anchor day only.
RepeatChoice repeatOf(const RadioGroup *group)
{
    const int index = group->itemIndex();
    return index < 0 ? RepeatChoice::None : static_cast<RepeatChoice>(index);
}

// The text writeEntry shows when writeTripRows fails, with the database's reason on a line of its
// own.
QString writeFailedMessage(const QString &reason)
{
    return QStringLiteral("Az utazás mentése nem sikerült, egyetlen sor sem került az adatbázisba.\n") + reason;
}

} // namespace

ManualBookingWindow::ManualBookingWindow(QWidget *parent) : CommandDialog(parent)
{
    // The busy cursor stays up for the whole build and is restored when the constructor returns.
    BusyCursor busy;
    setObjectName(QStringLiteral("Tkonyveles_kezi"));
    setWindowTitle(QStringLiteral("Útnyilvántartás könyvelése"));
    // Made before the pages because buildRoundTripPage hands it to stopList as its model.
    m_stops = new RoundTripStops(this);

    auto *layout = new QVBoxLayout(this);
    // With a fixed-size constraint the window always takes its layout's size hint, so it grows
    // when the entry panel is shown and shrinks when it is hidden.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->setContentsMargins(0, 0, 0, 0);
    pages = kit::named(new QStackedWidget(this), "PageControl1");
    // Page 0 is the selection page and page 1 the month page; onShown and onNextClicked switch
    // between them by these indexes.
    pages->addWidget(buildSelectionPage());
    pages->addWidget(buildMonthPage());  // the entry panel opens below the month
    layout->addWidget(pages);

    // Wiring and event filters dereference the widget fields the builders set, so they must run
    // after every page is built.
    connectControls();
    watchKeys();
}

// ---------------------------------------------------------------- building

QWidget *ManualBookingWindow::buildSelectionPage()
{
    auto *page = kit::named(new QWidget, "TabSheet_selection");
    auto *v = new QVBoxLayout(page);

    m_carStep = kit::named(new CarListStep(1, QStringLiteral("Kérem válassza ki, hogy az adatbázisban szereplő "
                                                          "gépjárművek közül melyik számára szeretne könyvelt adatokat "
                                                          "létrehozni:"),
                                      page),
                      "GroupBox1");
    // The same widget as m_carStep, under the field name the step chain and layouts use.
    carStepBox = m_carStep;
    auto *g1 = new QGridLayout(carStepBox);
    kit::named(m_carStep->heading, "Label1");
    carList = kit::named(m_carStep->list, "ListBox1");
    // The minimum sizes give both step lists room even when they hold few lines.
    carList->setMinimumSize(160, 150);
    ownerLabel = kit::named(m_carStep->owner, "Label6");
    ownerLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    g1->addWidget(m_carStep->heading, 0, 0, 1, 2);
    g1->addWidget(carList, 1, 0);
    g1->addWidget(ownerLabel, 1, 1);
    g1->setColumnStretch(1, 1);

    periodStepBox = kit::named(new StepBox(2, page), "GroupBox2");
    auto *g2 = new QVBoxLayout(periodStepBox);
    auto *periodHeading = kit::named(
        new QLabel(QStringLiteral("Válassza ki a konkrét időszakot, vagy kezdjen el egy új hónapot:"), periodStepBox),
        "Label2");
    periodHeading->setWordWrap(true);
    periodList = kit::named(new QListWidget(periodStepBox), "ListBox2");
    // With sorting on, the periods appear ordered by their text, whatever order bookingPeriods
    // returns them in.
    periodList->setSortingEnabled(true);
    periodList->setMinimumSize(160, 150);
    g2->addWidget(periodHeading);
    g2->addWidget(periodList);

    helpButton = kit::named(new QToolButton(page), "Image1");
    helpButton->setIcon(style()->standardIcon(QStyle::SP_MessageBoxQuestion));
    helpButton->setIconSize(QSize(32, 32));
    helpButton->setAutoRaise(true);
    helpButton->setCursor(Qt::PointingHandCursor);
    helpButton->setToolTip(QStringLiteral("Súgó a program ezen funkciójáról"));
    selectionExitButton = kit::quietButton(QStringLiteral("Kilépés"), "Button1", page);
    nextButton = kit::quietButton(QStringLiteral("Tovább"), "Button2", page);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(helpButton);
    buttons->addStretch();
    buttons->addWidget(selectionExitButton);
    buttons->addWidget(nextButton);

    auto *groups = new QHBoxLayout;
    groups->addWidget(carStepBox, 3);
    groups->addWidget(periodStepBox, 2);
    v->addLayout(groups);
    v->addLayout(buttons);
    return page;
}

QWidget *ManualBookingWindow::buildMonthPage()
{
    auto *page = kit::named(new QWidget, "TabSheet_month");
    auto *v = new QVBoxLayout(page);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);

    monthPanel = kit::named(new QWidget(page), "Panel1");
    kit::paintBackground(monthPanel, QColor(0xC0, 0xDC, 0xC0));  // money green
    auto *p1 = new QVBoxLayout(monthPanel);
    // The grid's model also carries the money captions set in onShown and the trips set by
    // showMonthTotals.
    monthGrid = kit::named(new MonthGridView(monthPanel), "cxGrid1DBTableView1");
    // At least the rows of a short month; a taller window gives its height to the grid.
    monthGrid->setMinimumSize(960, 204);
    monthGrid->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    // Both totals lines are drawn bold and red, copied from the window's own font and palette.
    QFont bold = font();
    bold.setBold(true);
    QPalette red = palette();
    red.setColor(QPalette::WindowText, Qt::red);
    monthTotalsLabel = kit::named(new QLabel(monthPanel), "Label3");
    monthTotalsLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    monthTotalsLabel->setFont(bold);
    monthTotalsLabel->setPalette(red);
    yearTotalsLabel = kit::named(new QLabel(monthPanel), "Label18");
    yearTotalsLabel->setFont(bold);
    yearTotalsLabel->setPalette(red);
    yearTotalsLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    tripCommentLabel = kit::named(new QLabel(monthPanel), "Label17");
    tripCommentLabel->setMinimumWidth(400);

    newButton = kit::quietButton(QStringLiteral("Új"), "new", monthPanel, QStringLiteral("Új bejegyzés felvitele"));
    deleteButton = kit::quietButton(QStringLiteral("Törlés"), "erase", monthPanel);
    monthExitButton = kit::quietButton(QStringLiteral("Kilépés"), "exit", monthPanel);
    dailyKmButton = kit::quietButton(QStringLiteral("Napi futások"), "BitBtn1", monthPanel);
    dailyCostButton = kit::quietButton(QStringLiteral("Napi költségek"), "BitBtn2", monthPanel);
    tracksButton = kit::quietButton(QStringLiteral("Utak beolvasása GPS-ből..."), "gpsbeolvasas", monthPanel,
                                    QStringLiteral("A gépjármű GPS nyomvonalaiból (GPX) a megtett utak könyvelése"));

    auto *totals = new QGridLayout;
    // The trip comment spans both totals rows on the left, so the month and year lines stack on
    // the right.
    totals->addWidget(tripCommentLabel, 0, 0, 2, 1, Qt::AlignLeft | Qt::AlignTop);
    totals->addWidget(monthTotalsLabel, 0, 1);
    totals->addWidget(yearTotalsLabel, 1, 1);
    totals->setColumnStretch(0, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(newButton);
    buttons->addWidget(deleteButton);
    buttons->addSpacing(20);
    buttons->addWidget(dailyKmButton);
    buttons->addWidget(dailyCostButton);
    buttons->addWidget(tracksButton);
    buttons->addStretch();
    buttons->addWidget(monthExitButton);
    // Stretch factor 1 gives every extra pixel of height to the grid rather than to the totals or
    // the buttons.
    p1->addWidget(monthGrid, 1);
    p1->addLayout(totals);
    p1->addLayout(buttons);

    v->addWidget(monthPanel, 1);
    // The entry panel sits under the month panel on the same page, hidden until onNewClicked shows
    // it.
    v->addWidget(buildEntryPanel());
    return page;
}

QWidget *ManualBookingWindow::buildEntryPanel()
{
    entryPanel = kit::named(new QWidget, "Panel2");
    kit::paintBackground(entryPanel, QColor(0xA6, 0xCA, 0xF0));  // sky blue
    auto *v = new QVBoxLayout(entryPanel);

    // The page selector is drawn as two buttons, one of them always down.
    singleTripTab = kit::quietButton(QStringLiteral("Egyedi utazás (oda, vagy oda-vissza)"), "TabSheet1", entryPanel);
    roundTripTab = kit::quietButton(QStringLiteral("Körutazás több partner érintésével adott sorrendben"), "TabSheet2",
                                    entryPanel);
    // An exclusive button group keeps at most one tab checked; showEntryPage sets the checked
    // states as it switches entryPages.
    auto *selector = new QButtonGroup(entryPanel);
    for (QPushButton *b : {singleTripTab, roundTripTab}) {
        b->setCheckable(true);
        selector->addButton(b);
    }
    selector->setExclusive(true);
    auto *tabs = new QHBoxLayout;
    tabs->addWidget(singleTripTab);
    tabs->addWidget(roundTripTab);
    tabs->addStretch();

    entryPages = kit::named(new QStackedWidget(entryPanel), "PageControl2");
    // Index 0 is the single-trip page and 1 the round-trip page; eventFilter, onSaveClicked and
    // the two tab buttons rely on these numbers.
    entryPages->addWidget(buildSingleTripPage());
    entryPages->addWidget(buildRoundTripPage());

    saveButton = kit::quietButton(QStringLiteral("Mentés"), "save", entryPanel);
    cancelButton = kit::quietButton(QStringLiteral("Mégsem"), "cancel", entryPanel);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(saveButton);
    buttons->addWidget(cancelButton);

    v->addLayout(tabs);
    v->addWidget(entryPages);
    v->addLayout(buttons);
    // Hidden from the start; only onNewClicked shows it and endEntry hides it again.
    entryPanel->hide();
    return entryPanel;
}

QWidget *ManualBookingWindow::buildSingleTripPage()
{
    auto *page = kit::named(new QWidget, "TabSheet3");
    auto *g = new QGridLayout(page);

    tripDateEdit = makeDatePicker(QStringLiteral("DateTimePicker1"), page);
    tripDestinationCombo = kit::named(new QComboBox(page), "ComboBox1");
    // Editable but never inserting: typed text does not become a new item, it only counts once
    // comboMatchIndex finds it among the items onNewClicked filled in.
    tripDestinationCombo->setEditable(true);
    tripDestinationCombo->setInsertPolicy(QComboBox::NoInsert);
    tripDestinationCombo->setMaxVisibleItems(20);
    tripDestinationCombo->setMinimumWidth(560);
    tripDestinationCombo->setEditText(QStringLiteral("Partnerek..."));
    tripKmLabel = kit::named(new QLabel(page), "Label12");
    costCaptionLabel = kit::named(new QLabel(page), "Label9");
    tripCostLabel = kit::named(new QLabel(page), "Label13");
    returnTripCheck = kit::named(new QCheckBox(QStringLiteral("Oda-Vissza"), page), "CheckBox1");
    tripCommentEdit = kit::memo(QStringLiteral("Memo1"), page);
    tripCommentEdit->setFixedHeight(48);
    // The initial items are replaced by repeatItemTexts of the chosen day whenever an entry opens
    // or the date changes.
    repeatChoice = new RadioGroup(QStringLiteral("RadioGroup1"),
                                  QStringLiteral("Opcionálisan a megadott dátumon kívül más napra is beszúrja ezt az "
                                                 "utazást a program a hónapban?"),
                                  initialSingleRepeatItems(), page);
    // Four columns lay out all the repeat items on one row.
    repeatChoice->setColumns(4);

    g->addWidget(new QLabel(QStringLiteral("Dátum:"), page), 0, 0);
    g->addWidget(tripDateEdit, 0, 1, Qt::AlignLeft);
    g->addWidget(new QLabel(QStringLiteral("Partner:"), page), 1, 0);
    g->addWidget(tripDestinationCombo, 1, 1, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Távolság (km):"), page), 2, 0);
    g->addWidget(tripKmLabel, 2, 1);
    g->addWidget(costCaptionLabel, 2, 2, Qt::AlignRight);
    g->addWidget(tripCostLabel, 2, 3);
    g->addWidget(returnTripCheck, 3, 1);
    g->addWidget(new QLabel(QStringLiteral("Megjegyzés:"), page), 4, 0, Qt::AlignTop);
    g->addWidget(tripCommentEdit, 4, 1, 1, 3);
    g->addWidget(repeatChoice, 5, 0, 1, 4);
    g->setColumnStretch(3, 1);
    return page;
}

QWidget *ManualBookingWindow::buildRoundTripPage()
{
    auto *page = kit::named(new QWidget, "TabSheet4");
    auto *g = new QGridLayout(page);

    roundTripDateEdit = makeDatePicker(QStringLiteral("DateTimePicker2"), page);
    availableList = kit::named(new QListWidget(page), "ListBox3");
    stopList = kit::named(new QListView(page), "ListBox4");
    // Setting the model also gives the view its selection model, which connectControls connects
    // to; without a model there would be none to connect.
    stopList->setModel(m_stops);
    for (QAbstractItemView *l : {static_cast<QAbstractItemView *>(availableList), static_cast<QAbstractItemView *>(stopList)})
        l->setFixedSize(400, 116);
    addStopButton = kit::quietButton(QStringLiteral("->"), "Button3", page, QStringLiteral("Hozzáadás"));
    removeStopButton = kit::quietButton(QStringLiteral("<-"), "Button4", page, QStringLiteral("Törlés"));
    restDayButton = kit::quietButton(QStringLiteral("Pihenő"), "Button5", page, QStringLiteral("Pihenőnap beszúrása"));
    roundTripCommentEdit = kit::memo(QStringLiteral("Memo2"), page);
    roundTripCommentEdit->setFixedHeight(48);
    roundTripRepeatChoice = new RadioGroup(QStringLiteral("RadioGroup2"),
                                           QStringLiteral("Opcionálisan a megadott dátumon kívül más napra is beszúrja "
                                                          "ezt a körutazást a program a hónapban?"),
                                           initialRoundRepeatItems(), page);
    roundTripRepeatChoice->setColumns(4);

    auto *middle = new QVBoxLayout;
    middle->addStretch();
    middle->addWidget(addStopButton);
    middle->addWidget(removeStopButton);
    middle->addWidget(restDayButton);
    middle->addStretch();

    auto *dateRow = new QHBoxLayout;
    dateRow->addWidget(new QLabel(QStringLiteral("Dátum:"), page));
    dateRow->addWidget(roundTripDateEdit);
    dateRow->addStretch();
    g->addLayout(dateRow, 0, 0, 1, 4);
    g->addWidget(new QLabel(QStringLiteral("Az adott kiindulási helyről elérhető partnerek:"), page), 1, 0, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("A körút során érintett partnerek sorrendben:"), page), 1, 3);
    g->addWidget(availableList, 2, 0, 1, 2);
    g->addLayout(middle, 2, 2);
    g->addWidget(stopList, 2, 3);
    // The comment beside its label, as on the single-trip page: the open entry keeps the window
    // within a 768-pixel screen.
    g->addWidget(new QLabel(QStringLiteral("Megjegyzés:"), page), 3, 0, Qt::AlignTop);
    g->addWidget(roundTripCommentEdit, 3, 1, 1, 3);
    g->addWidget(roundTripRepeatChoice, 4, 0, 1, 4);
    return page;
}

void ManualBookingWindow::connectControls()
{
    // The car and the period are chosen in steps; a new car empties the periods.
    m_steps.add(carStepBox);
    // The period step carries a reset that empties the period list, run when an earlier step
    // changes.
    m_steps.add(periodStepBox, [this] { periodList->clear(); });
    connect(carList, &QListWidget::itemSelectionChanged, this, &ManualBookingWindow::onCarSelected);
    connect(selectionExitButton, &QPushButton::clicked, this, &ManualBookingWindow::onExitClicked);
    connect(nextButton, &QPushButton::clicked, this, &ManualBookingWindow::onNextClicked);
    connect(helpButton, &QToolButton::clicked, this, &ManualBookingWindow::onHelpClicked);

    connect(monthGrid, &QTableView::clicked, this, &ManualBookingWindow::onGridCellClicked);
    connect(monthGrid, &MonthGridView::mouseLeft, this, &ManualBookingWindow::onGridMouseLeft);
    connect(newButton, &QPushButton::clicked, this, &ManualBookingWindow::onNewClicked);
    connect(deleteButton, &QPushButton::clicked, this, &ManualBookingWindow::onDeleteClicked);
    connect(monthExitButton, &QPushButton::clicked, this, &ManualBookingWindow::onExitClicked);
    connect(dailyKmButton, &QPushButton::clicked, this, &ManualBookingWindow::onDailyKmClicked);
    connect(dailyCostButton, &QPushButton::clicked, this, &ManualBookingWindow::onDailyCostClicked);
    // The totals and grid of the shown month are reread right after the signal, so with a direct
    // connection anything its receivers wrote is already counted.
    connect(tracksButton, &QPushButton::clicked, this, [this] {
        emit tracksImportRequested(m_car);
        showMonthTotals(m_car, m_shownMonth);
    });

    connect(singleTripTab, &QPushButton::clicked, this, [this] { showEntryPage(0); });
    connect(roundTripTab, &QPushButton::clicked, this, [this] { showEntryPage(1); });
    connect(saveButton, &QPushButton::clicked, this, &ManualBookingWindow::onSaveClicked);
    connect(cancelButton, &QPushButton::clicked, this, &ManualBookingWindow::onCancelClicked);

    // Both date edits lead to the same handler, which reads the price for tripDateEdit's date and
    // refreshes the repeat items of both pages.
    connect(tripDateEdit, &QDateEdit::dateChanged, this, &ManualBookingWindow::onTripDateChanged);
    connect(tripDestinationCombo, &QComboBox::editTextChanged, this, &ManualBookingWindow::onTripDestinationEdited);
    connect(returnTripCheck, &QCheckBox::clicked, this, &ManualBookingWindow::onReturnTripClicked);
    // Each comment box gets its own length watch; see limitLength.
    limitLength(tripCommentEdit);

    connect(roundTripDateEdit, &QDateEdit::dateChanged, this, &ManualBookingWindow::onTripDateChanged);
    connect(addStopButton, &QPushButton::clicked, this, &ManualBookingWindow::onAddStopClicked);
    connect(removeStopButton, &QPushButton::clicked, this, &ManualBookingWindow::onRemoveStopClicked);
    connect(restDayButton, &QPushButton::clicked, this, &ManualBookingWindow::onRestDayClicked);
    // Enables the remove button only while the last stop is the selected row.
    connect(stopList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &ManualBookingWindow::onStopSelectionChanged);
    limitLength(roundTripCommentEdit);
}

void ManualBookingWindow::watchKeys()
{
    // Enter walks the entry fields (see eventFilter); Delete takes back the last stop.
    for (QWidget *w : {static_cast<QWidget *>(tripDateEdit), static_cast<QWidget *>(tripDestinationCombo),
                       static_cast<QWidget *>(tripCommentEdit), static_cast<QWidget *>(returnTripCheck),
                       static_cast<QWidget *>(tripDestinationCombo->lineEdit()),
                       static_cast<QWidget *>(roundTripDateEdit), static_cast<QWidget *>(roundTripCommentEdit),
                       static_cast<QWidget *>(stopList)})
        w->installEventFilter(this);
}

void ManualBookingWindow::limitLength(QPlainTextEdit *memo)
{
    // A comment is stored in 255 characters: what goes beyond is taken back where it was typed
    // or pasted, so the text in front of it stays as it was.
    auto lastChange = std::make_shared<QPair<int, int>>(0, 0);
    // contentsChange comes before textChanged, so the position and count of the characters just
    // added are known when the length is checked.
    connect(memo->document(), &QTextDocument::contentsChange, memo,
            [lastChange](int position, int, int added) { *lastChange = {position, added}; });
    connect(memo, &QPlainTextEdit::textChanged, memo, [memo, lastChange] {
        QTextDocument *doc = memo->document();
        // characterCount counts the closing paragraph separator too, hence the minus one.
        const int length = doc->characterCount() - 1;
        const int excess = length - kCommentLength;
        if (excess <= 0)
            return;
        // Cuts the tail of what was just added: with 250 characters and 10 pasted at position 100,
        // length is 260, excess 5, end 110 and start 105, so the last 5 pasted characters go and
        // the first 5 stay.
        int end = lastChange->first + lastChange->second;
        int start = end - excess;
        // When the excess is larger than what was just added, or the span runs past the text, the
        // end of the whole text is cut instead.
        if (start < lastChange->first || end > length) {
            end = length;
            start = length - excess;
        }
        QTextCursor c(doc);
        c.setPosition(start);
        c.setPosition(end, QTextCursor::KeepAnchor);
        // The removal fires textChanged again, but the excess is then zero, so this runs only once
        // per change.
        c.removeSelectedText();
    });
}

// ---------------------------------------------------------------- window

void ManualBookingWindow::showEvent(QShowEvent *e)
{
    CommandDialog::showEvent(e);
    // The flag is never cleared, so hiding and showing the window again does not refill the cars
    // or reset the pages.
    if (!m_shownOnce) {
        m_shownOnce = true;
        onShown();
    }
}

bool ManualBookingWindow::eventFilter(QObject *watched, QEvent *event)
{
    // A Delete release on the stop list removes a stop only when the last row is selected; false
    // lets the view handle the key as usual.
    if (event->type() == QEvent::KeyRelease && watched == stopList) {
        auto *k = static_cast<QKeyEvent *>(event);
        if (k->key() == Qt::Key_Delete && lastStopSelected())
            onRemoveStopClicked();
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto *k = static_cast<QKeyEvent *>(event);
    if (!kit::isEnter(k))
        return QDialog::eventFilter(watched, event);

    // Enter walks the single-trip fields; the destination must be one of the list's items first.
    if (watched == tripDateEdit || watched == roundTripDateEdit) {
        if (entryPages->currentIndex() == 0)
            tripDestinationCombo->setFocus();
        return true;
    }
    if (watched == tripDestinationCombo || watched == tripDestinationCombo->lineEdit()) {
        // Focus stays on the destination until its text matches an item.
        if (comboTextIsItem())
            tripCommentEdit->setFocus();
        return true;
    }
    if (watched == tripCommentEdit) {
        returnTripCheck->setFocus();
        return true;
    }
    // From the return-trip box Enter reaches Save only with a valid destination.
    if (watched == returnTripCheck) {
        if (comboTextIsItem())
            saveButton->setFocus();
        return true;
    }
    if (watched == roundTripCommentEdit) {
        saveButton->setFocus();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

QString ManualBookingWindow::selectedPeriod() const
{
    // The period of the shown month once one is shown, otherwise the period text chosen on the
    // first page.
    return m_shownMonth.isValid() ? periodOf(m_shownMonth) : m_period;
}

QStringList ManualBookingWindow::availableIds() const
{
    // The destination ids fillAvailable stored in each item, as decimal strings in list order.
    QStringList ids;
    for (int row = 0; row < availableList->count(); ++row)
        ids << QString::number(availableList->item(row)->data(Qt::UserRole).toInt());
    return ids;
}

QStringList ManualBookingWindow::stopIds() const
{
    return m_stops->ids();
}

QStringList ManualBookingWindow::stopDates() const
{
    QStringList dates;
    // The day of each stop counted from the round trip's first day, written in the regional date
    // format.
    for (const QDate &d : m_stops->days(roundTripDateEdit->date()))
        dates << regional::formatDate(d);
    return dates;
}

// ---------------------------------------------------------------- page 1

void ManualBookingWindow::onShown()
{
    {
        // The busy cursor covers only the car fill and ends with this block.
        BusyCursor busy;
        m_carStep->fill(carChoices(true));
    }
    periodList->clearSelection();
    // Next stays off until onCarSelected sees a selected car.
    nextButton->setEnabled(false);
    pages->setCurrentIndex(0);
    // The money names are read from the settings on the first show and passed to the grid and the
    // cost caption.
    const QString money = appState().settings.money;
    monthGrid->monthModel()->setCostCaption(money);
    monthGrid->monthModel()->setShortMoney(appState().settings.shortmoney);
    costCaptionLabel->setText(QStringLiteral("Költség (") + money + QStringLiteral("):"));
    // A rest day needs a stop before it, so the button starts off.
    restDayButton->setEnabled(false);
}

void ManualBookingWindow::onCarSelected()
{
    BusyCursor busy;
    // A new car resets the period step; the car step shows the owner itself.
    m_steps.changed(0);
    QListWidgetItem *item = carList->currentItem();
    // A selection change that leaves no selected car returns here with the periods emptied.
    if (!item || !item->isSelected())
        return;
    periodList->addItems(bookingPeriods(item->text()));
    nextButton->setEnabled(true);
}

void ManualBookingWindow::onNextClicked()
{
    QListWidgetItem *car = carList->currentItem();
    QListWidgetItem *period = periodList->currentItem();
    // Both a current car and a selected period are needed; the current period item alone is not
    // enough.
    if (!car || !period || !period->isSelected()) {
        prompt::information(this, noPeriodChosenMessage());
        return;
    }
    BusyCursor busy;
    m_car = car->text();
    m_period = period->text();
    // May be empty when the car cannot be read; onSaveClicked then refuses to save.
    m_tripCar = loadTripCar(m_car);
    const QDate first = periodFirstDay(m_period);
    // A period without a first day shows empty totals lines and an empty grid, and m_shownMonth is
    // reset so later steps fall back on the period text.
    if (first.isValid()) {
        showMonthTotals(m_car, first);
    } else {
        const QString money = appState().settings.money;
        monthTotalsLabel->setText(emptyMonthTotalsLine(money));
        yearTotalsLabel->setText(emptyYearTotalsLine(money));
        monthGrid->monthModel()->setTrips({});
        m_shownMonth = QDate();
    }
    // A freshly shown month has no chosen row, so delete waits for a grid click.
    deleteButton->setEnabled(false);
    pages->setCurrentIndex(1);
}

// Both pages' "Kilépés" close the window.
void ManualBookingWindow::onExitClicked()
{
    leave(QDialog::Rejected);
}

void ManualBookingWindow::onHelpClicked()
{
    showHelpTopic(this, TopicManualBooking);
}

// ---------------------------------------------------------------- month view

void ManualBookingWindow::showMonthTotals(const QString &plate, const QDate &day)
{
    const QString money = appState().settings.money;
    QString reason;
    // The year is only asked when the month succeeded, so one failure brings one message and
    // `reason` holds that failure's text.
    const std::optional<TripTotals> month = tripTotals(plate, monthRange(day.year(), day.month()), &reason);
    const std::optional<TripTotals> year = month ? tripTotals(plate, yearRange(day.year()), &reason) : std::nullopt;
    if (!month || !year)
        prompt::error(this, failureMessage(QStringLiteral("Az összesítés lekérdezése nem sikerült"), reason));
    // A failed sum leaves its line blank rather than showing old figures.
    monthTotalsLabel->setText(month ? monthTotalsLine(month->km, month->liters, month->cost, money) : QString());
    yearTotalsLabel->setText(year ? yearTotalsLine(year->km, year->liters, year->cost, money) : QString());
    // The grid is reread even when a sum failed.
    monthGrid->monthModel()->setTrips(loadMonthTrips(plate, day));
    // Normalised to the first of the month: day 17 of a month becomes day 1 of that month, and
    // later rereads use this day.
    m_shownMonth = QDate(day.year(), day.month(), 1);
}

void ManualBookingWindow::onGridCellClicked()
{
    const int row = monthGrid->currentRow();
    // A click that leaves no current row changes nothing.
    if (row < 0)
        return;
    deleteButton->setEnabled(true);
    // The comment stays shown until the mouse leaves the grid.
    tripCommentLabel->setText(monthGrid->monthModel()->trip(row).comment);
}

void ManualBookingWindow::onGridMouseLeft()
{
    tripCommentLabel->clear();
}

void ManualBookingWindow::setMonthViewEnabled(bool on)
{
    // Everything here is locked while an entry is open; the delete button is not turned back on,
    // as a row must be chosen again.
    for (QWidget *w : {static_cast<QWidget *>(monthGrid), static_cast<QWidget *>(newButton),
                       static_cast<QWidget *>(monthExitButton), static_cast<QWidget *>(dailyKmButton),
                       static_cast<QWidget *>(dailyCostButton), static_cast<QWidget *>(tracksButton)})
        w->setEnabled(on);
    if (!on)
        deleteButton->setEnabled(false);
}

void ManualBookingWindow::onDeleteClicked()
{
    const int row = monthGrid->currentRow();
    if (row < 0)
        return;
    // The id is read before the prompts, while the clicked row is still current.
    const qint64 id = monthGrid->monthModel()->trip(row).id;
    // Turned off at once, so after a refusal a row must be clicked again before another delete.
    deleteButton->setEnabled(false);
    prompt::information(this, deleteWarningMessage());
    prompt::information(this, deleteToldYouMessage());
    // Only a yes to the last of the three prompts deletes.
    if (!prompt::question(this, deleteConfirmMessage()))
        return;
    BusyCursor busy;
    QString error;
    if (!deleteTrip(id, &error))
        prompt::error(this, QStringLiteral("A törlés nem sikerült.\n") + error);
    // The shown month is reread whether the delete succeeded or not.
    showMonthTotals(m_car, m_shownMonth);
}

void ManualBookingWindow::openChart(int kind)
{
    // The chart shows the month the grid shows (the chosen period's month before any is shown).
    const QDate month = m_shownMonth.isValid() ? m_shownMonth : periodFirstDay(m_period);
    showStatistics(this, kind, m_car, month);
}

void ManualBookingWindow::onDailyKmClicked()
{
    openChart(4);
}

void ManualBookingWindow::onDailyCostClicked()
{
    openChart(5);
}

// ---------------------------------------------------------------- entry panel

void ManualBookingWindow::showEntryPage(int index)
{
    // Keeps the page stack and the two tab buttons in step.
    entryPages->setCurrentIndex(index);
    singleTripTab->setChecked(index == 0);
    roundTripTab->setChecked(index == 1);
}

void ManualBookingWindow::fillAvailable(const QList<BookingDestination> &destinations)
{
    availableList->clear();
    for (const BookingDestination &d : destinations) {
        auto *item = new QListWidgetItem(destinationShortText(d), availableList);
        // The destination id travels in the user role and is read back by onAddStopClicked and
        // availableIds.
        item->setData(Qt::UserRole, d.id);
    }
}

void ManualBookingWindow::onNewClicked()
{
    roundTripDateEdit->setEnabled(true);
    tripCommentEdit->clear();
    roundTripCommentEdit->clear();
    deleteButton->setEnabled(false);

    // The start day comes from the chosen period, else the first trip shown, else the start of the
    // latest price of the car's fuel, else today.
    QDate day = periodFirstDay(m_period);
    if (!day.isValid()) {
        const auto &trips = monthGrid->monthModel()->trips();
        day = !trips.isEmpty() ? trips.first().day : latestPriceStart(carFuelType());
    }
    if (!day.isValid())
        day = QDate::currentDate();
    {
        // Signals are blocked so onTripDateChanged does not read a price or prompt while the panel
        // is still being set up; the repeat items are refreshed by hand below.
        const QSignalBlocker b1(tripDateEdit);
        const QSignalBlocker b2(roundTripDateEdit);
        tripDateEdit->setDate(day);
        roundTripDateEdit->setDate(day);
    }
    repeatChoice->setItems(repeatItemTexts(tripDateEdit->date()));
    roundTripRepeatChoice->setItems(repeatItemTexts(roundTripDateEdit->date()));
    roundTripRepeatChoice->setVisible(true);

    QList<BookingDestination> destinations;
    {
        BusyCursor busy;
        // The stops of any earlier round trip are dropped before the lists are refilled.
        m_stops->clear();
        destinations = carDestinations(m_car);
        fillAvailable(destinations);
        const QSignalBlocker b(tripDestinationCombo);
        tripDestinationCombo->clear();
        for (const BookingDestination &d : destinations)
            tripDestinationCombo->addItem(destinationLongText(d), d.id);
    }

    // The panel is shown and m_entryOpen set before the combo is cleared, with its signals blocked
    // so no preview is computed for the empty text.
    entryPanel->show();
    m_entryOpen = true;
    {
        const QSignalBlocker b(tripDestinationCombo);
        tripDestinationCombo->setCurrentIndex(-1);
        tripDestinationCombo->clearEditText();
    }
    returnTripCheck->setChecked(false);
    repeatChoice->setItemIndex(-1);
    roundTripRepeatChoice->setItemIndex(-1);
    clearPreview();

    // The price of the opening day decides whether an entry can be made at all.
    m_dayPrice = fuelPriceOn(tripDateEdit->date());
    // Without a usable price the whole window closes. The no-price message appears only when the
    // price was read; a failed read was already reported by fuelPriceOn.
    if (!isPrice(m_dayPrice)) {
        if (m_dayPrice)
            prompt::information(this, noFuelPriceMessage(carFuelType(), tripDateEdit->date(), true));
        leave(QDialog::Rejected);
        return;
    }
    // The month view stays locked until endEntry.
    setMonthViewEnabled(false);
    showEntryPage(0);
    removeStopButton->setEnabled(false);
    restDayButton->setEnabled(false);
    tripDateEdit->setFocus();
}

void ManualBookingWindow::endEntry()
{
    // Undoes what onNewClicked opened; the combo and the comment boxes keep their text until the
    // next onNewClicked clears them.
    m_stops->clear();
    availableList->clear();
    // With the flag down, later edits of the destination are ignored by onTripDestinationEdited.
    m_entryOpen = false;
    setMonthViewEnabled(true);
    deleteButton->setEnabled(false);
    entryPanel->hide();
}

void ManualBookingWindow::onCancelClicked()
{
    endEntry();
}

void ManualBookingWindow::clearPreview()
{
    // Without m_partner onTripDateChanged no longer reprices the preview.
    m_partner.reset();
    m_tripKm = 0;
    m_tripCost = 0;
    tripKmLabel->clear();
    tripCostLabel->clear();
}

int ManualBookingWindow::comboMatchIndex() const
{
    // Letter case aside, the text must be a whole item.
    const QString text = tripDestinationCombo->currentText();
    if (text.isEmpty())
        return -1;
    // MatchFixedString compares whole texts without regard to case: a destination's long text
    // typed in other case matches its item, a part of it gives -1.
    return tripDestinationCombo->findText(text, Qt::MatchFixedString);
}

bool ManualBookingWindow::comboTextIsItem() const
{
    return comboMatchIndex() >= 0;
}

void ManualBookingWindow::onTripDateChanged()
{
    // The price is always read for tripDateEdit's date, whichever date edit changed, and a failed
    // read is reported by fuelPriceOn.
    m_dayPrice = fuelPriceOn(tripDateEdit->date());
    repeatChoice->setItems(repeatItemTexts(tripDateEdit->date()));
    roundTripRepeatChoice->setItems(repeatItemTexts(roundTripDateEdit->date()));
    // The cost shown is the cost that will be stored: a new day may have another price.
    if (m_partner) {
        // With no price for the new day the cost is blanked while the km stays shown.
        if (!isPrice(m_dayPrice)) {
            m_tripCost = 0;
            tripCostLabel->clear();
        } else {
            // Same rule as onTripDestinationEdited: the car's norm, the day's price and the per-km
            // rate in force on the day.
            m_tripCost = zirp::tripCost(m_tripKm, carNorm(), *m_dayPrice, currentKmRates().on(tripDateEdit->date()));
            tripCostLabel->setText(regional::formatInt(m_tripCost));
        }
    }
}

void ManualBookingWindow::onTripDestinationEdited()
{
    // Ignored while no entry is open, as after endEntry or during onNewClicked's fill.
    if (!m_entryOpen)
        return;
    const int index = comboMatchIndex();
    // Any text that is not a whole item wipes the preview, so a half-typed name shows no figures.
    if (index < 0) {
        clearPreview();
        return;
    }
    if (!isPrice(m_dayPrice)) {
        // The entry ends before the message: the completion may change the text again while the
        // message is up, and that must not bring a second one. A price that could not be read
        // was reported when the day was set; "no price" would not be true then.
        endEntry();
        if (m_dayPrice)
            prompt::information(this, noFuelPriceMessage(carFuelType(), tripDateEdit->date()));
        leave(QDialog::Rejected);
        return;
    }
    // The stop is read from the database by the id stored in the matched item; a failed read
    // leaves no preview.
    const std::optional<TripStop> stop = loadTripStop(tripDestinationCombo->itemData(index).toInt());
    if (!stop) {
        clearPreview();
        return;
    }
    m_partner = stop;
    // There and back doubles the home distance: 37 km gives 74.
    m_tripKm = returnTripCheck->isChecked() ? 2 * qint64(stop->homeKm) : qint64(stop->homeKm);
    // The 64-bit km keeps the doubled distance from wrapping before tripCost.
    m_tripCost = zirp::tripCost(m_tripKm, carNorm(), *m_dayPrice, currentKmRates().on(tripDateEdit->date()));
    tripKmLabel->setText(regional::formatInt(m_tripKm));
    tripCostLabel->setText(regional::formatInt(m_tripCost));
}

void ManualBookingWindow::onReturnTripClicked()
{
    // Ticking or unticking there-and-back reruns the preview with the doubled or single distance;
    // with no entry open nothing happens.
    onTripDestinationEdited();
}

// ---------------------------------------------------------------- round trip

void ManualBookingWindow::refillAvailableAfterStops()
{
    BusyCursor busy;
    // The add button is off while the list is rebuilt and on again afterwards.
    addStopButton->setEnabled(false);
    // The next stop is reached from the last destination, or from home before the first.
    const TripStop *last = m_stops->lastDestination();
    // Home is the car's own destination list; after a stop it is what can be reached from that
    // stop's town.
    fillAvailable(last ? reachableDestinations(m_car, last->town) : carDestinations(m_car));
    addStopButton->setEnabled(true);
}

void ManualBookingWindow::onAddStopClicked()
{
    QListWidgetItem *item = availableList->currentItem();
    // Only a selected item is added; a failed read of its stop adds nothing.
    if (!item || !item->isSelected())
        return;
    const std::optional<TripStop> stop = loadTripStop(item->data(Qt::UserRole).toInt());
    if (!stop)
        return;
    // The list text is kept as the stop's label in the stop list.
    m_stops->addStop(*stop, item->text());
    refillAvailableAfterStops();
    // A rest day can follow once there is a stop.
    restDayButton->setEnabled(true);
    // The round trip's first day is fixed once it has a stop.
    roundTripDateEdit->setEnabled(false);
}

void ManualBookingWindow::onRestDayClicked()
{
    if (m_stops->isEmpty())
        return;
    // A round trip with rest days is not repeated.
    roundTripRepeatChoice->setItemIndex(-1);
    roundTripRepeatChoice->setVisible(false);
    // The day after the last stop's day is where a rest day would fall, so its price is checked
    // first.
    const QDate next = m_stops->days(roundTripDateEdit->date()).last().addDays(1);
    if (const std::optional<int> price = fuelPriceOn(next); !isPrice(price)) {
        if (price)
            prompt::information(this, noRestDayPriceMessage(next));
    } else {
        // The rest day is added only when that day has a fuel price.
        m_stops->addRestDay();
    }
    // Shows the day following the last stop's day after the change, so with a rest day added it is
    // one day later than `next`.
    prompt::information(this, regional::formatDate(m_stops->days(roundTripDateEdit->date()).last().addDays(1)));
}

void ManualBookingWindow::updateRestDayState()
{
    roundTripRepeatChoice->setItemIndex(-1);
    // The repeat choice comes back only when no rest day remains among the stops.
    roundTripRepeatChoice->setVisible(!m_stops->hasRestDay());
    // Off until the last row is selected again.
    removeStopButton->setEnabled(false);
    // With no stop left the trip may start on another day again, and a rest day needs a stop before it.
    if (m_stops->isEmpty()) {
        roundTripDateEdit->setEnabled(true);
        restDayButton->setEnabled(false);
    }
}

void ManualBookingWindow::onRemoveStopClicked()
{
    // Nothing changes when there is no stop to remove.
    if (!m_stops->removeLast())
        return;
    // Clearing the current index keeps a stale selection from enabling removal of the new last
    // stop.
    stopList->setCurrentIndex(QModelIndex());
    refillAvailableAfterStops();
    updateRestDayState();
}

void ManualBookingWindow::onStopSelectionChanged()
{
    removeStopButton->setEnabled(lastStopSelected());
}

bool ManualBookingWindow::lastStopSelected() const
{
    const QModelIndex current = stopList->currentIndex();
    // All three are needed: a current, last and selected row, so the button and the Delete key
    // only ever take back the final stop.
    return current.isValid() && m_stops->isLastRow(current.row()) && stopList->selectionModel()->isSelected(current);
}

// ---------------------------------------------------------------- saving

void ManualBookingWindow::onSaveClicked()
{
    // Refuses when no entry is open or the car could not be read on the first page.
    if (!m_entryOpen || !m_tripCar)
        return;
    if (entryPages->currentIndex() == 0)
        saveSingleTrip();
    else
        saveRoundTrip();
}

// Three outcomes: nothing after a failed read, reported here; kNoFuelPrice when the day has no
// price; or the price. Callers show the no-price message only in the middle case.
std::optional<int> ManualBookingWindow::fuelPriceOn(const QDate &day)
{
    QString reason;
    const std::optional<int> price = lookupFuelPrice(carFuelType(), day, &reason);
    if (!price)
        prompt::error(this, fuelPriceFailedMessage(reason));
    return price;
}

bool ManualBookingWindow::saveSingleTrip()
{
    const QDate day = tripDateEdit->date();
    // The price is read again at save time rather than taken from the preview, and a day without
    // one ends the entry.
    m_dayPrice = fuelPriceOn(day);
    if (!isPrice(m_dayPrice)) {
        if (m_dayPrice)
            prompt::information(this, noFuelPriceMessage(carFuelType(), day));
        onCancelClicked();
        return false;
    }
    const int index = comboMatchIndex();
    // The destination must still match an item; the entry stays open with focus on the combo.
    if (index < 0) {
        prompt::information(this, destinationNotChosenMessage());
        tripDestinationCombo->setFocus();
        return false;
    }
    const std::optional<TripStop> stop = loadTripStop(tripDestinationCombo->itemData(index).toInt());
    if (!stop) {
        prompt::error(this, destinationNotReadableMessage());
        return false;
    }
    BusyCursor busy;
    // Rows are built from the car read on the first page, the day's repeat choice and the whole
    // comment text.
    return writeEntry(singleTripRows(*m_tripCar, *stop, day, returnTripCheck->isChecked(), repeatOf(repeatChoice),
                                     tripCommentEdit->toPlainText(), currentKmRates()));
}

bool ManualBookingWindow::saveRoundTrip()
{
    const QDate firstDay = roundTripDateEdit->date();
    // Only the first day is checked here; the days of the later stops are priced inside
    // roundTripRows, whose NoFuelPrice error also ends the entry in writeEntry.
    if (const std::optional<int> price = fuelPriceOn(firstDay); !isPrice(price)) {
        if (price)
            prompt::information(this, noFuelPriceMessage(carFuelType(), firstDay));
        onCancelClicked();
        return false;
    }
    BusyCursor busy;
    // The largest stored round-trip number is the base from which the new round trip's numbers are
    // counted.
    return writeEntry(roundTripRows(*m_tripCar, firstDay, m_stops->stops(), repeatOf(roundTripRepeatChoice), roundTripCommentEdit->toPlainText(),
                                    currentKmRates(), largestRoundTripNumber()));
}

bool ManualBookingWindow::writeEntry(const TripRows &rows)
{
    // A refused entry stays open with what was typed, so the user can mend it; only a missing
    // fuel price ends it, as no other input can mend that.
    if (!rows.ok()) {
        prompt::information(this, rows.message);
        if (rows.error == TripError::NoFuelPrice)
            onCancelClicked();
        return false;
    }
    QString error;
    if (!writeTripRows(rows.rows, &error)) {
        // A failed write keeps the entry open with what was typed.
        prompt::error(this, writeFailedMessage(error));
        return false;
    }
    showWritten(rows.rows);
    return true;
}

void ManualBookingWindow::showWritten(const QList<TripRow> &rows)
{
    // The month of the last day written, with the last row current.
    QDate last = rows.isEmpty() ? tripDateEdit->date() : rows.first().day;
    for (const TripRow &r : rows)
        last = std::max(last, r.day);
    showMonthTotals(m_car, last);
    const int count = monthGrid->monthModel()->rowCount();
    // Makes the grid's last row current, if the month has any.
    if (count > 0)
        monthGrid->setCurrentIndex(monthGrid->monthModel()->index(count - 1, 0));
    // Closing the entry last re-enables the month view on the month just shown.
    endEntry();
}

} // namespace zirp
