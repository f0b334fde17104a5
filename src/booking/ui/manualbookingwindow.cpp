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

RepeatChoice repeatOf(const RadioGroup *group)
{
    const int index = group->itemIndex();
    return index < 0 ? RepeatChoice::None : static_cast<RepeatChoice>(index);
}

QString writeFailedMessage(const QString &reason)
{
    return QStringLiteral("Az utazás mentése nem sikerült, egyetlen sor sem került az adatbázisba.\n") + reason;
}

} // namespace

ManualBookingWindow::ManualBookingWindow(QWidget *parent) : CommandDialog(parent)
{
    BusyCursor busy;
    setObjectName(QStringLiteral("Tkonyveles_kezi"));
    setWindowTitle(QStringLiteral("Útnyilvántartás könyvelése"));

    auto *layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->setContentsMargins(0, 0, 0, 0);
    pages = kit::named(new QStackedWidget(this), "PageControl1");
    pages->addWidget(buildSelectionPage());
    pages->addWidget(buildMonthPage());
    layout->addWidget(pages);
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
    GroupBox1 = m_carStep;
    auto *g1 = new QGridLayout(GroupBox1);
    kit::named(m_carStep->heading, "Label1");
    ListBox1 = kit::named(m_carStep->list, "ListBox1");
    ListBox1->setMinimumSize(160, 150);
    Label6 = kit::named(m_carStep->owner, "Label6");
    Label6->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    g1->addWidget(m_carStep->heading, 0, 0, 1, 2);
    g1->addWidget(ListBox1, 1, 0);
    g1->addWidget(Label6, 1, 1);
    g1->setColumnStretch(1, 1);

    GroupBox2 = kit::named(new StepBox(2, page), "GroupBox2");
    auto *g2 = new QVBoxLayout(GroupBox2);
    auto *label2 = kit::named(new QLabel(QStringLiteral("Válassza ki a konkrét időszakot, vagy kezdjen el egy új hónapot:"),
                                    GroupBox2),
                         "Label2");
    label2->setWordWrap(true);
    ListBox2 = kit::named(new QListWidget(GroupBox2), "ListBox2");
    ListBox2->setSortingEnabled(true);
    ListBox2->setMinimumSize(160, 150);
    g2->addWidget(label2);
    g2->addWidget(ListBox2);

    Image1 = kit::named(new QToolButton(page), "Image1");
    Image1->setIcon(style()->standardIcon(QStyle::SP_MessageBoxQuestion));
    Image1->setIconSize(QSize(32, 32));
    Image1->setAutoRaise(true);
    Image1->setCursor(Qt::PointingHandCursor);
    Image1->setToolTip(QStringLiteral("Súgó a program ezen funkciójáról"));
    Button1 = kit::quietButton(QStringLiteral("Kilépés"), "Button1", page);
    Button2 = kit::quietButton(QStringLiteral("Tovább"), "Button2", page);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(Image1);
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);

    auto *groups = new QHBoxLayout;
    groups->addWidget(GroupBox1, 3);
    groups->addWidget(GroupBox2, 2);
    v->addLayout(groups);
    v->addLayout(buttons);

    m_steps.add(GroupBox1);
    m_steps.add(GroupBox2, [this] { ListBox2->clear(); });
    connect(ListBox1, &QListWidget::itemSelectionChanged, this, &ManualBookingWindow::ListBox1Click);
    connect(Button1, &QPushButton::clicked, this, &ManualBookingWindow::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &ManualBookingWindow::Button2Click);
    connect(Image1, &QToolButton::clicked, this, &ManualBookingWindow::Image1Click);
    return page;
}

QWidget *ManualBookingWindow::buildMonthPage()
{
    auto *page = kit::named(new QWidget, "TabSheet_month");
    auto *v = new QVBoxLayout(page);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);

    Panel1 = kit::named(new QWidget(page), "Panel1");
    kit::paintBackground(Panel1, QColor(0xC0, 0xDC, 0xC0));  // money green
    auto *p1 = new QVBoxLayout(Panel1);
    cxGrid1DBTableView1 = kit::named(new MonthGridView(Panel1), "cxGrid1DBTableView1");
    // At least the rows of a short month; a taller window gives its height to the grid.
    cxGrid1DBTableView1->setMinimumSize(960, 204);
    cxGrid1DBTableView1->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    QFont bold = font();
    bold.setBold(true);
    QPalette red = palette();
    red.setColor(QPalette::WindowText, Qt::red);
    Label3 = kit::named(new QLabel(Panel1), "Label3");
    Label3->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label3->setFont(bold);
    Label3->setPalette(red);
    Label18 = kit::named(new QLabel(Panel1), "Label18");
    Label18->setFont(bold);
    Label18->setPalette(red);
    Label18->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label17 = kit::named(new QLabel(Panel1), "Label17");
    Label17->setMinimumWidth(400);

    newButton = kit::quietButton(QStringLiteral("Új"), "new", Panel1, QStringLiteral("Új bejegyzés felvitele"));
    erase = kit::quietButton(QStringLiteral("Törlés"), "erase", Panel1);
    exitButton = kit::quietButton(QStringLiteral("Kilépés"), "exit", Panel1);
    BitBtn1 = kit::quietButton(QStringLiteral("Napi futások"), "BitBtn1", Panel1);
    BitBtn2 = kit::quietButton(QStringLiteral("Napi költségek"), "BitBtn2", Panel1);

    auto *totals = new QGridLayout;
    totals->addWidget(Label17, 0, 0, 2, 1, Qt::AlignLeft | Qt::AlignTop);
    totals->addWidget(Label3, 0, 1);
    totals->addWidget(Label18, 1, 1);
    totals->setColumnStretch(0, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(newButton);
    buttons->addWidget(erase);
    buttons->addSpacing(20);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    buttons->addStretch();
    buttons->addWidget(exitButton);
    p1->addWidget(cxGrid1DBTableView1, 1);
    p1->addLayout(totals);
    p1->addLayout(buttons);

    v->addWidget(Panel1, 1);
    v->addWidget(buildEntryPanel());

    connect(cxGrid1DBTableView1, &QTableView::clicked, this, &ManualBookingWindow::cxGrid1DBTableView1CellClick);
    connect(cxGrid1DBTableView1, &MonthGridView::mouseLeft, this, &ManualBookingWindow::cxGrid1MouseLeave);
    connect(newButton, &QPushButton::clicked, this, &ManualBookingWindow::newClick);
    connect(erase, &QPushButton::clicked, this, &ManualBookingWindow::eraseClick);
    connect(exitButton, &QPushButton::clicked, this, &ManualBookingWindow::exitClick);
    connect(BitBtn1, &QPushButton::clicked, this, &ManualBookingWindow::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &ManualBookingWindow::BitBtn2Click);
    return page;
}

QWidget *ManualBookingWindow::buildEntryPanel()
{
    Panel2 = kit::named(new QWidget, "Panel2");
    kit::paintBackground(Panel2, QColor(0xA6, 0xCA, 0xF0));  // sky blue
    auto *v = new QVBoxLayout(Panel2);

    // The page selector is drawn as two buttons, one of them always down.
    TabSheet1 = kit::quietButton(QStringLiteral("Egyedi utazás (oda, vagy oda-vissza)"), "TabSheet1", Panel2);
    TabSheet2 = kit::quietButton(QStringLiteral("Körutazás több partner érintésével adott sorrendben"), "TabSheet2", Panel2);
    auto *selector = new QButtonGroup(Panel2);
    for (QPushButton *b : {TabSheet1, TabSheet2}) {
        b->setCheckable(true);
        selector->addButton(b);
    }
    selector->setExclusive(true);
    auto *tabs = new QHBoxLayout;
    tabs->addWidget(TabSheet1);
    tabs->addWidget(TabSheet2);
    tabs->addStretch();

    PageControl2 = kit::named(new QStackedWidget(Panel2), "PageControl2");
    PageControl2->addWidget(buildSingleTripPage());
    PageControl2->addWidget(buildRoundTripPage());

    save = kit::quietButton(QStringLiteral("Mentés"), "save", Panel2);
    cancel = kit::quietButton(QStringLiteral("Mégsem"), "cancel", Panel2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(cancel);

    v->addLayout(tabs);
    v->addWidget(PageControl2);
    v->addLayout(buttons);
    Panel2->hide();

    connect(TabSheet1, &QPushButton::clicked, this, [this] { showEntryPage(0); });
    connect(TabSheet2, &QPushButton::clicked, this, [this] { showEntryPage(1); });
    connect(save, &QPushButton::clicked, this, &ManualBookingWindow::saveClick);
    connect(cancel, &QPushButton::clicked, this, &ManualBookingWindow::cancelClick);
    return Panel2;
}

QWidget *ManualBookingWindow::buildSingleTripPage()
{
    auto *page = kit::named(new QWidget, "TabSheet3");
    auto *g = new QGridLayout(page);

    tripDateEdit = makeDatePicker(QStringLiteral("DateTimePicker1"), page);
    tripDestinationCombo = kit::named(new QComboBox(page), "ComboBox1");
    tripDestinationCombo->setEditable(true);
    tripDestinationCombo->setInsertPolicy(QComboBox::NoInsert);
    tripDestinationCombo->setMaxVisibleItems(20);
    tripDestinationCombo->setMinimumWidth(560);
    tripDestinationCombo->setEditText(QStringLiteral("Partnerek..."));
    Label12 = kit::named(new QLabel(page), "Label12");
    Label9 = kit::named(new QLabel(page), "Label9");
    Label13 = kit::named(new QLabel(page), "Label13");
    returnTripCheck = kit::named(new QCheckBox(QStringLiteral("Oda-Vissza"), page), "CheckBox1");
    tripCommentEdit = kit::memo(QStringLiteral("Memo1"), page);
    tripCommentEdit->setFixedHeight(48);
    repeatChoice = new RadioGroup(QStringLiteral("RadioGroup1"),
                                 QStringLiteral("Opcionálisan a megadott dátumon kívül más napra is beszúrja ezt az "
                                                "utazást a program a hónapban?"),
                                 initialSingleRepeatItems(), page);
    repeatChoice->setColumns(4);

    g->addWidget(new QLabel(QStringLiteral("Dátum:"), page), 0, 0);
    g->addWidget(tripDateEdit, 0, 1, Qt::AlignLeft);
    g->addWidget(new QLabel(QStringLiteral("Partner:"), page), 1, 0);
    g->addWidget(tripDestinationCombo, 1, 1, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Távolság (km):"), page), 2, 0);
    g->addWidget(Label12, 2, 1);
    g->addWidget(Label9, 2, 2, Qt::AlignRight);
    g->addWidget(Label13, 2, 3);
    g->addWidget(returnTripCheck, 3, 1);
    g->addWidget(new QLabel(QStringLiteral("Megjegyzés:"), page), 4, 0, Qt::AlignTop);
    g->addWidget(tripCommentEdit, 4, 1, 1, 3);
    g->addWidget(repeatChoice, 5, 0, 1, 4);
    g->setColumnStretch(3, 1);

    for (QWidget *w : {static_cast<QWidget *>(tripDateEdit), static_cast<QWidget *>(tripDestinationCombo),
                       static_cast<QWidget *>(tripCommentEdit), static_cast<QWidget *>(returnTripCheck)})
        w->installEventFilter(this);
    tripDestinationCombo->lineEdit()->installEventFilter(this);

    connect(tripDateEdit, &QDateEdit::dateChanged, this, &ManualBookingWindow::onTripDateChanged);
    connect(tripDestinationCombo, &QComboBox::editTextChanged, this, &ManualBookingWindow::onTripDestinationEdited);
    connect(returnTripCheck, &QCheckBox::clicked, this, &ManualBookingWindow::onReturnTripClicked);
    limitLength(tripCommentEdit);
    return page;
}

QWidget *ManualBookingWindow::buildRoundTripPage()
{
    auto *page = kit::named(new QWidget, "TabSheet4");
    auto *g = new QGridLayout(page);

    DateTimePicker2 = makeDatePicker(QStringLiteral("DateTimePicker2"), page);
    ListBox3 = kit::named(new QListWidget(page), "ListBox3");
    ListBox4 = kit::named(new QListWidget(page), "ListBox4");
    for (QListWidget *l : {ListBox3, ListBox4})
        l->setFixedSize(400, 116);
    Button3 = kit::quietButton(QStringLiteral("->"), "Button3", page, QStringLiteral("Hozzáadás"));
    Button4 = kit::quietButton(QStringLiteral("<-"), "Button4", page, QStringLiteral("Törlés"));
    Button5 = kit::quietButton(QStringLiteral("Pihenő"), "Button5", page, QStringLiteral("Pihenőnap beszúrása"));
    roundTripCommentEdit = kit::memo(QStringLiteral("Memo2"), page);
    roundTripCommentEdit->setFixedHeight(48);
    RadioGroup2 = new RadioGroup(QStringLiteral("RadioGroup2"),
                                 QStringLiteral("Opcionálisan a megadott dátumon kívül más napra is beszúrja ezt a "
                                                "körutazást a program a hónapban?"),
                                 initialRoundRepeatItems(), page);
    RadioGroup2->setColumns(4);

    auto *middle = new QVBoxLayout;
    middle->addStretch();
    middle->addWidget(Button3);
    middle->addWidget(Button4);
    middle->addWidget(Button5);
    middle->addStretch();

    auto *dateRow = new QHBoxLayout;
    dateRow->addWidget(new QLabel(QStringLiteral("Dátum:"), page));
    dateRow->addWidget(DateTimePicker2);
    dateRow->addStretch();
    g->addLayout(dateRow, 0, 0, 1, 4);
    g->addWidget(new QLabel(QStringLiteral("Az adott kiindulási helyről elérhető partnerek:"), page), 1, 0, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("A körút során érintett partnerek sorrendben:"), page), 1, 3);
    g->addWidget(ListBox3, 2, 0, 1, 2);
    g->addLayout(middle, 2, 2);
    g->addWidget(ListBox4, 2, 3);
    // The comment beside its label, as on the single-trip page: the open entry keeps the window
    // within a 768-pixel screen.
    g->addWidget(new QLabel(QStringLiteral("Megjegyzés:"), page), 3, 0, Qt::AlignTop);
    g->addWidget(roundTripCommentEdit, 3, 1, 1, 3);
    g->addWidget(RadioGroup2, 4, 0, 1, 4);

    DateTimePicker2->installEventFilter(this);
    roundTripCommentEdit->installEventFilter(this);
    ListBox4->installEventFilter(this);

    connect(DateTimePicker2, &QDateEdit::dateChanged, this, &ManualBookingWindow::onTripDateChanged);
    connect(Button3, &QPushButton::clicked, this, &ManualBookingWindow::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &ManualBookingWindow::Button4Click);
    connect(Button5, &QPushButton::clicked, this, &ManualBookingWindow::Button5Click);
    connect(ListBox4, &QListWidget::itemSelectionChanged, this, &ManualBookingWindow::ListBox4Click);
    limitLength(roundTripCommentEdit);
    return page;
}

void ManualBookingWindow::limitLength(QPlainTextEdit *memo)
{
    // A comment is stored in 255 characters: what goes beyond is taken back where it was typed
    // or pasted, so the text in front of it stays as it was.
    auto lastChange = std::make_shared<QPair<int, int>>(0, 0);
    connect(memo->document(), &QTextDocument::contentsChange, memo,
            [lastChange](int position, int, int added) { *lastChange = {position, added}; });
    connect(memo, &QPlainTextEdit::textChanged, memo, [memo, lastChange] {
        QTextDocument *doc = memo->document();
        const int length = doc->characterCount() - 1;
        const int excess = length - kCommentLength;
        if (excess <= 0)
            return;
        int end = lastChange->first + lastChange->second;
        int start = end - excess;
        if (start < lastChange->first || end > length) {
            end = length;
            start = length - excess;
        }
        QTextCursor c(doc);
        c.setPosition(start);
        c.setPosition(end, QTextCursor::KeepAnchor);
        c.removeSelectedText();
    });
}

// ---------------------------------------------------------------- window

void ManualBookingWindow::showEvent(QShowEvent *e)
{
    CommandDialog::showEvent(e);
    if (!m_shownOnce) {
        m_shownOnce = true;
        FormShow();
    }
}

bool ManualBookingWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyRelease && watched == ListBox4) {
        auto *k = static_cast<QKeyEvent *>(event);
        if (k->key() == Qt::Key_Delete && ListBox4->count() > 0 && ListBox4->currentRow() == ListBox4->count() - 1 &&
            ListBox4->currentItem() && ListBox4->currentItem()->isSelected())
            Button4Click();
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto *k = static_cast<QKeyEvent *>(event);
    if (!kit::isEnter(k))
        return QDialog::eventFilter(watched, event);

    // Enter walks the single-trip fields; the destination must be one of the list's items first.
    if (watched == tripDateEdit || watched == DateTimePicker2) {
        if (PageControl2->currentIndex() == 0)
            tripDestinationCombo->setFocus();
        return true;
    }
    if (watched == tripDestinationCombo || watched == tripDestinationCombo->lineEdit()) {
        if (comboTextIsItem())
            tripCommentEdit->setFocus();
        return true;
    }
    if (watched == tripCommentEdit) {
        returnTripCheck->setFocus();
        return true;
    }
    if (watched == returnTripCheck) {
        if (comboTextIsItem())
            save->setFocus();
        return true;
    }
    if (watched == roundTripCommentEdit) {
        save->setFocus();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

QString ManualBookingWindow::selectedPeriod() const
{
    return m_shownMonth.isValid() ? periodOf(m_shownMonth) : m_period;
}

QStringList ManualBookingWindow::availableIds() const
{
    QStringList ids;
    for (int id : m_availableIds)
        ids << QString::number(id);
    return ids;
}

QStringList ManualBookingWindow::stopIds() const
{
    QStringList ids;
    for (const TripStop &s : m_stops)
        ids << (s.restDay ? QStringLiteral("X") : QString::number(s.partnerId));
    return ids;
}

QStringList ManualBookingWindow::stopDates() const
{
    QStringList dates;
    for (const QDate &d : stopDays(DateTimePicker2->date(), m_stops))
        dates << regional::formatDate(d);
    return dates;
}

// ---------------------------------------------------------------- page 1

void ManualBookingWindow::FormShow()
{
    {
        BusyCursor busy;
        m_carStep->fill(carChoices(true));
    }
    ListBox2->clearSelection();
    Button2->setEnabled(false);
    pages->setCurrentIndex(0);
    const QString money = appState().settings.money;
    cxGrid1DBTableView1->monthModel()->setCostCaption(money);
    cxGrid1DBTableView1->monthModel()->setShortMoney(appState().settings.shortmoney);
    Label9->setText(QStringLiteral("Költség (") + money + QStringLiteral("):"));
    Button5->setEnabled(false);
}

void ManualBookingWindow::ListBox1Click()
{
    BusyCursor busy;
    // A new car resets the period step; the car step shows the owner itself.
    m_steps.changed(0);
    QListWidgetItem *item = ListBox1->currentItem();
    if (!item || !item->isSelected())
        return;
    ListBox2->addItems(bookingPeriods(item->text()));
    Button2->setEnabled(true);
}

void ManualBookingWindow::Button2Click()
{
    QListWidgetItem *car = ListBox1->currentItem();
    QListWidgetItem *period = ListBox2->currentItem();
    if (!car || !period || !period->isSelected()) {
        prompt::information(this, noPeriodChosenMessage());
        return;
    }
    BusyCursor busy;
    m_car = car->text();
    m_period = period->text();
    m_tripCar = loadTripCar(m_car);
    const QDate first = periodFirstDay(m_period);
    if (first.isValid()) {
        showMonthTotals(m_car, first);
    } else {
        const QString money = appState().settings.money;
        Label3->setText(emptyMonthTotalsLine(money));
        Label18->setText(emptyYearTotalsLine(money));
        cxGrid1DBTableView1->monthModel()->setTrips({});
        m_shownMonth = QDate();
    }
    erase->setEnabled(false);
    pages->setCurrentIndex(1);
}

void ManualBookingWindow::Button1Click()
{
    leave(QDialog::Rejected);
}

void ManualBookingWindow::exitClick()
{
    leave(QDialog::Rejected);
}

void ManualBookingWindow::Image1Click()
{
    showHelpTopic(this, TopicManualBooking);
}

// ---------------------------------------------------------------- month view

void ManualBookingWindow::showMonthTotals(const QString &plate, const QDate &day)
{
    const QString money = appState().settings.money;
    QString reason;
    const std::optional<TripTotals> month = tripTotals(plate, monthRange(day.year(), day.month()), &reason);
    const std::optional<TripTotals> year = month ? tripTotals(plate, yearRange(day.year()), &reason) : std::nullopt;
    if (!month || !year)
        prompt::error(this, failureMessage(QStringLiteral("Az összesítés lekérdezése nem sikerült"), reason));
    Label3->setText(month ? monthTotalsLine(month->km, month->liters, month->cost, money) : QString());
    Label18->setText(year ? yearTotalsLine(year->km, year->liters, year->cost, money) : QString());
    cxGrid1DBTableView1->monthModel()->setTrips(loadMonthTrips(plate, day));
    m_shownMonth = QDate(day.year(), day.month(), 1);
}

void ManualBookingWindow::cxGrid1DBTableView1CellClick()
{
    const int row = cxGrid1DBTableView1->currentRow();
    if (row < 0)
        return;
    erase->setEnabled(true);
    Label17->setText(cxGrid1DBTableView1->monthModel()->trip(row).comment);
}

void ManualBookingWindow::cxGrid1MouseLeave()
{
    Label17->clear();
}

void ManualBookingWindow::setMonthViewEnabled(bool on)
{
    for (QWidget *w : {static_cast<QWidget *>(cxGrid1DBTableView1), static_cast<QWidget *>(newButton),
                       static_cast<QWidget *>(exitButton), static_cast<QWidget *>(BitBtn1),
                       static_cast<QWidget *>(BitBtn2)})
        w->setEnabled(on);
    if (!on)
        erase->setEnabled(false);
}

void ManualBookingWindow::eraseClick()
{
    const int row = cxGrid1DBTableView1->currentRow();
    if (row < 0)
        return;
    const qint64 id = cxGrid1DBTableView1->monthModel()->trip(row).id;
    erase->setEnabled(false);
    prompt::information(this, deleteWarningMessage());
    prompt::information(this, deleteToldYouMessage());
    if (!prompt::question(this, deleteConfirmMessage()))
        return;
    BusyCursor busy;
    QString error;
    if (!deleteTrip(id, &error))
        prompt::error(this, QStringLiteral("A törlés nem sikerült.\n") + error);
    showMonthTotals(m_car, m_shownMonth);
}

void ManualBookingWindow::openChart(int kind)
{
    // The chart shows the month the grid shows (the chosen period's month before any is shown).
    const QDate month = m_shownMonth.isValid() ? m_shownMonth : periodFirstDay(m_period);
    showStatistics(this, kind, m_car, month);
}

void ManualBookingWindow::BitBtn1Click()
{
    openChart(4);
}

void ManualBookingWindow::BitBtn2Click()
{
    openChart(5);
}

// ---------------------------------------------------------------- entry panel

void ManualBookingWindow::showEntryPage(int index)
{
    PageControl2->setCurrentIndex(index);
    TabSheet1->setChecked(index == 0);
    TabSheet2->setChecked(index == 1);
}

void ManualBookingWindow::fillAvailable(const QList<BookingDestination> &destinations)
{
    ListBox3->clear();
    m_availableIds.clear();
    for (const BookingDestination &d : destinations) {
        ListBox3->addItem(destinationShortText(d));
        m_availableIds << d.id;
    }
}

void ManualBookingWindow::newClick()
{
    DateTimePicker2->setEnabled(true);
    tripCommentEdit->clear();
    roundTripCommentEdit->clear();
    erase->setEnabled(false);

    QDate day = periodFirstDay(m_period);
    if (!day.isValid()) {
        const auto &trips = cxGrid1DBTableView1->monthModel()->trips();
        day = !trips.isEmpty() ? trips.first().day : latestPriceStart(carFuelType());
    }
    if (!day.isValid())
        day = QDate::currentDate();
    {
        const QSignalBlocker b1(tripDateEdit);
        const QSignalBlocker b2(DateTimePicker2);
        tripDateEdit->setDate(day);
        DateTimePicker2->setDate(day);
    }
    repeatChoice->setItems(repeatItemTexts(tripDateEdit->date()));
    RadioGroup2->setItems(repeatItemTexts(DateTimePicker2->date()));
    RadioGroup2->setVisible(true);

    QList<BookingDestination> destinations;
    {
        BusyCursor busy;
        ListBox4->clear();
        m_stops.clear();
        destinations = carDestinations(m_car);
        fillAvailable(destinations);
        const QSignalBlocker b(tripDestinationCombo);
        tripDestinationCombo->clear();
        for (const BookingDestination &d : destinations)
            tripDestinationCombo->addItem(destinationLongText(d), d.id);
    }

    Panel2->show();
    m_entryOpen = true;
    {
        const QSignalBlocker b(tripDestinationCombo);
        tripDestinationCombo->setCurrentIndex(-1);
        tripDestinationCombo->clearEditText();
    }
    returnTripCheck->setChecked(false);
    repeatChoice->setItemIndex(-1);
    RadioGroup2->setItemIndex(-1);
    clearPreview();

    bool priceFailed = false;
    m_dayPrice = fuelPriceOn(tripDateEdit->date(), &priceFailed);
    if (m_dayPrice == -1) {
        if (!priceFailed)
            prompt::information(this, noFuelPriceMessage(carFuelType(), tripDateEdit->date(), true));
        leave(QDialog::Rejected);
        return;
    }
    setMonthViewEnabled(false);
    showEntryPage(0);
    Button4->setEnabled(false);
    Button5->setEnabled(false);
    tripDateEdit->setFocus();
}

void ManualBookingWindow::endEntry()
{
    m_stops.clear();
    m_availableIds.clear();
    ListBox3->clear();
    ListBox4->clear();
    m_entryOpen = false;
    setMonthViewEnabled(true);
    erase->setEnabled(false);
    Panel2->hide();
}

void ManualBookingWindow::cancelClick()
{
    endEntry();
}

void ManualBookingWindow::clearPreview()
{
    m_partner.reset();
    m_tripKm = 0;
    m_tripCost = 0;
    Label12->clear();
    Label13->clear();
}

int ManualBookingWindow::comboMatchIndex() const
{
    // Letter case aside, the text must be a whole item.
    const QString text = tripDestinationCombo->currentText();
    if (text.isEmpty())
        return -1;
    return tripDestinationCombo->findText(text, Qt::MatchFixedString);
}

bool ManualBookingWindow::comboTextIsItem() const
{
    return comboMatchIndex() >= 0;
}

void ManualBookingWindow::onTripDateChanged()
{
    m_dayPrice = fuelPriceOn(tripDateEdit->date());
    repeatChoice->setItems(repeatItemTexts(tripDateEdit->date()));
    RadioGroup2->setItems(repeatItemTexts(DateTimePicker2->date()));
    // The cost shown is the cost that will be stored: a new day may have another price.
    if (m_partner) {
        if (m_dayPrice == -1) {
            m_tripCost = 0;
            Label13->clear();
        } else {
            m_tripCost = zirp::tripCost(m_tripKm, carNorm(), m_dayPrice, appState().settings.kmforint);
            Label13->setText(regional::formatInt(m_tripCost));
        }
    }
}

void ManualBookingWindow::onTripDestinationEdited()
{
    if (!m_entryOpen)
        return;
    const int index = comboMatchIndex();
    if (index < 0) {
        clearPreview();
        return;
    }
    if (m_dayPrice == -1) {
        // The entry ends before the message: the completion may change the text again while the
        // message is up, and that must not bring a second one.
        endEntry();
        prompt::information(this, noFuelPriceMessage(carFuelType(), tripDateEdit->date()));
        leave(QDialog::Rejected);
        return;
    }
    const std::optional<TripStop> stop = loadTripStop(tripDestinationCombo->itemData(index).toInt());
    if (!stop) {
        clearPreview();
        return;
    }
    m_partner = stop;
    m_tripKm = returnTripCheck->isChecked() ? 2 * qint64(stop->homeKm) : qint64(stop->homeKm);
    m_tripCost = zirp::tripCost(m_tripKm, carNorm(), m_dayPrice, appState().settings.kmforint);
    Label12->setText(regional::formatInt(m_tripKm));
    Label13->setText(regional::formatInt(m_tripCost));
}

void ManualBookingWindow::onReturnTripClicked()
{
    onTripDestinationEdited();
}

// ---------------------------------------------------------------- round trip

void ManualBookingWindow::refillAvailableAfterStops()
{
    BusyCursor busy;
    Button3->setEnabled(false);
    const TripStop *lastPartner = nullptr;
    for (auto it = m_stops.crbegin(); it != m_stops.crend(); ++it) {
        if (!it->restDay) {
            lastPartner = &*it;
            break;
        }
    }
    fillAvailable(lastPartner ? reachableDestinations(m_car, lastPartner->town) : carDestinations(m_car));
    Button3->setEnabled(true);
}

void ManualBookingWindow::Button3Click()
{
    QListWidgetItem *item = ListBox3->currentItem();
    const int row = ListBox3->currentRow();
    if (!item || !item->isSelected() || row < 0 || row >= m_availableIds.size())
        return;
    const std::optional<TripStop> stop = loadTripStop(m_availableIds.at(row));
    if (!stop)
        return;
    ListBox4->addItem(item->text());
    m_stops << *stop;
    refillAvailableAfterStops();
    Button5->setEnabled(true);
    // The round trip's first day is fixed once it has a stop.
    DateTimePicker2->setEnabled(false);
}

void ManualBookingWindow::Button5Click()
{
    if (m_stops.isEmpty())
        return;
    // A round trip with rest days is not repeated.
    RadioGroup2->setItemIndex(-1);
    RadioGroup2->setVisible(false);
    const QDate next = stopDays(DateTimePicker2->date(), m_stops).last().addDays(1);
    bool priceFailed = false;
    if (fuelPriceOn(next, &priceFailed) == -1) {
        if (!priceFailed)
            prompt::information(this, noRestDayPriceMessage(next));
    } else {
        ListBox4->addItem(restDayText());
        m_stops << TripStop::rest();
    }
    prompt::information(this, regional::formatDate(stopDays(DateTimePicker2->date(), m_stops).last().addDays(1)));
}

void ManualBookingWindow::updateRestDayState()
{
    const bool hasRest = std::any_of(m_stops.cbegin(), m_stops.cend(), [](const TripStop &s) { return s.restDay; });
    RadioGroup2->setItemIndex(-1);
    RadioGroup2->setVisible(!hasRest);
    Button4->setEnabled(false);
    // With no stop left the trip may start on another day again, and a rest day needs a stop before it.
    if (m_stops.isEmpty()) {
        DateTimePicker2->setEnabled(true);
        Button5->setEnabled(false);
    }
}

void ManualBookingWindow::Button4Click()
{
    if (m_stops.isEmpty())
        return;
    delete ListBox4->takeItem(ListBox4->count() - 1);
    ListBox4->setCurrentRow(-1);
    m_stops.removeLast();
    refillAvailableAfterStops();
    updateRestDayState();
}

void ManualBookingWindow::ListBox4Click()
{
    QListWidgetItem *item = ListBox4->currentItem();
    Button4->setEnabled(item && item->isSelected() && ListBox4->currentRow() == ListBox4->count() - 1);
}

// ---------------------------------------------------------------- saving

void ManualBookingWindow::saveClick()
{
    if (!m_entryOpen || !m_tripCar)
        return;
    if (PageControl2->currentIndex() == 0)
        saveSingleTrip();
    else
        saveRoundTrip();
}

int ManualBookingWindow::fuelPriceOn(const QDate &day, bool *failed)
{
    QString reason;
    const std::optional<int> price = lookupFuelPrice(carFuelType(), day, &reason);
    if (failed)
        *failed = !price;
    if (!price) {
        prompt::error(this, failureMessage(QStringLiteral("Az üzemanyagár lekérdezése nem sikerült"), reason));
        return kNoFuelPrice;
    }
    return *price;
}

bool ManualBookingWindow::saveSingleTrip()
{
    const QDate day = tripDateEdit->date();
    bool priceFailed = false;
    m_dayPrice = fuelPriceOn(day, &priceFailed);
    if (m_dayPrice == -1) {
        if (!priceFailed)
            prompt::information(this, noFuelPriceMessage(carFuelType(), day));
        cancelClick();
        return false;
    }
    const int index = comboMatchIndex();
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
    return writeEntry(singleTripRows(*m_tripCar, *stop, day, returnTripCheck->isChecked(), repeatOf(repeatChoice),
                                     tripCommentEdit->toPlainText(), appState().settings.kmforint));
}

bool ManualBookingWindow::saveRoundTrip()
{
    const QDate firstDay = DateTimePicker2->date();
    bool priceFailed = false;
    if (fuelPriceOn(firstDay, &priceFailed) == -1) {
        if (!priceFailed)
            prompt::information(this, noFuelPriceMessage(carFuelType(), firstDay));
        cancelClick();
        return false;
    }
    BusyCursor busy;
    return writeEntry(roundTripRows(*m_tripCar, firstDay, m_stops, repeatOf(RadioGroup2), roundTripCommentEdit->toPlainText(),
                                    appState().settings.kmforint, largestRoundTripNumber()));
}

bool ManualBookingWindow::writeEntry(const TripRows &rows)
{
    // A refused entry stays open with what was typed, so the user can mend it; only a missing
    // fuel price ends it, as no other input can mend that.
    if (!rows.ok()) {
        prompt::information(this, rows.message);
        if (rows.error == TripError::NoFuelPrice)
            cancelClick();
        return false;
    }
    QString error;
    if (!writeTripRows(rows.rows, &error)) {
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
    const int count = cxGrid1DBTableView1->monthModel()->rowCount();
    if (count > 0)
        cxGrid1DBTableView1->setCurrentIndex(cxGrid1DBTableView1->monthModel()->index(count - 1, 0));
    endEntry();
}

} // namespace zirp
