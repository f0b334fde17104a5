/*
 * A modal register window. A stack of pages holds the register page (a list panel with the grid
 * and command buttons above an entry panel with fields and Save/Cancel), and an optional car
 * selection page put in front of it. applyState moves the window between Browsing, RowSelected,
 * Entering and Changing; it enables the buttons and shows the entry panel only while an entry is
 * open. Entry fields are grouped into ordered steps: Enter in a field runs its step's check and
 * then onPass, then opens the next step, or Save after the last. The data work is done through
 * m_rowSource, m_eraseSelected, saveEntry, loadSelectedForChange and printListing.
 */
#include "base/ui/registerwindow.h"

#include "base/ui/busy.h"
#include "base/ui/help.h"
#include "base/ui/prompt.h"
#include "base/ui/widgetkit.h"
#include "base/failuremessage.h"
#include "base/ui/carselectpage.h"
#include "base/ui/choicefield.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCloseEvent>
#include <QDateTimeEdit>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace zirp {

using kit::colourPanel;
using kit::isEnter;
using kit::makeButton;
using kit::named;

RegisterWindow::RegisterWindow(QWidget *parent)
    : CommandDialog(parent, true)
{

    // The register page is added first; a car page added later is inserted in front of it at index
    // 0.
    pages = named(new QStackedWidget(this), QStringLiteral("PageControl1"));
    registerPage = named(new QWidget(pages), QStringLiteral("registerPage"));
    pages->addWidget(registerPage);

    // The list panel: grid over the button row.
    listPanel = colourPanel(QStringLiteral("Panel1"), QColor(0xC0, 0xDC, 0xC0), registerPage);  // money green
    registerGrid = new RegisterGrid(listPanel);
    registerGrid->setMinimumSize(900, 280);
    registerHelpButton = makeHelpImage(listPanel);
    newButton = makeButton(QStringLiteral("Új"), QStringLiteral("new"), listPanel, QStringLiteral("Új bejegyzés felvitele"));
    eraseButton = makeButton(QStringLiteral("Törlés"), QStringLiteral("erase"), listPanel);
    modifyButton = makeButton(QStringLiteral("Módosítás"), QStringLiteral("modify"), listPanel);
    printAllButton = makeButton(QStringLiteral("Nyomtatás"), QStringLiteral("allprint"), listPanel,
                          QStringLiteral("Az ÖSSZES bejegyzés nyomtatása"));
    exitButton = makeButton(QStringLiteral("Kilépés"), QStringLiteral("exit"), listPanel);
    // Modify stays hidden until setHasModify(true).
    modifyButton->setVisible(false);

    // Kept as a member so that applyState can walk it, including buttons a window adds to the row
    // itself.
    m_buttonRow = new QHBoxLayout;
    m_buttonRow->addWidget(registerHelpButton);
    m_buttonRow->addStretch(1);
    for (QPushButton *b : {newButton, eraseButton, modifyButton, printAllButton, exitButton})
        m_buttonRow->addWidget(b);
    m_listLayout = new QVBoxLayout(listPanel);
    // The grid takes the list panel's spare height.
    m_listLayout->addWidget(registerGrid, 1);
    m_listLayout->addLayout(m_buttonRow);

    // The entry panel: fields over "Mentés" and "Mégsem". While it is hidden the grid takes its
    // place; the page keeps room for both, so the window does not jump (see reserveEntryRoom).
    entryPanel = colourPanel(QStringLiteral("Panel2"), QColor(0xA6, 0xCA, 0xF0), registerPage);  // sky blue
    saveButton = makeButton(QStringLiteral("Mentés"), QStringLiteral("save"), entryPanel);
    cancelButton = makeButton(QStringLiteral("Mégsem"), QStringLiteral("cancel"), entryPanel);
    m_entryGrid = new QGridLayout;
    auto *entryButtons = new QHBoxLayout;
    entryButtons->addStretch(1);
    entryButtons->addWidget(saveButton);
    entryButtons->addWidget(cancelButton);
    auto *entryLayout = new QVBoxLayout(entryPanel);
    entryLayout->addLayout(m_entryGrid);
    entryLayout->addLayout(entryButtons);

    auto *pageLayout = new QVBoxLayout(registerPage);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    // The list panel stretches, so while the entry panel is hidden the list panel gets its height.
    pageLayout->addWidget(listPanel, 1);
    pageLayout->addWidget(entryPanel);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(pages);
    // The window's size follows its layout's size hint and the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);  // single border: not resizable

    connect(registerGrid, &QTableView::clicked, this, &RegisterWindow::onGridRowClicked);
    connect(newButton, &QPushButton::clicked, this, &RegisterWindow::onNewClicked);
    connect(eraseButton, &QPushButton::clicked, this, &RegisterWindow::onEraseClicked);
    connect(modifyButton, &QPushButton::clicked, this, &RegisterWindow::onModifyClicked);
    connect(printAllButton, &QPushButton::clicked, this, &RegisterWindow::onPrintAllClicked);
    connect(exitButton, &QPushButton::clicked, this, &RegisterWindow::onExitClicked);
    connect(saveButton, &QPushButton::clicked, this, &RegisterWindow::onSaveClicked);
    connect(cancelButton, &QPushButton::clicked, this, &RegisterWindow::onCancelClicked);
    connect(registerHelpButton, &QToolButton::clicked, this, &RegisterWindow::onHelpClicked);

    // Hidden until an entry starts; reserveEntryRoom still reads its size hint to keep room for
    // it.
    entryPanel->setVisible(false);
}

RegisterWindow::~RegisterWindow() = default;

// ---------------------------------------------------------------- set-up

void RegisterWindow::setColumns(const QList<GridColumn> &columns, int searchColumn)
{
    model()->setColumns(columns);
    // A negative search column is clamped to the first column.
    registerGrid->setSearchColumn(qMax(0, searchColumn));
    // Clears any pending search and refits the columns to the new captions.
    registerGrid->applyColumns();
}

void RegisterWindow::setHasModify(bool on)
{
    m_hasModify = on;
    modifyButton->setVisible(on);
}

void RegisterWindow::addStep(const QList<QWidget *> &fields, std::function<bool()> check, const QString &message,
                             std::function<void()> onPass)
{
    // Steps run in the order they are added, and that order is the chain Enter follows.
    m_steps.append({fields, std::move(check), message, std::move(onPass)});
    for (QWidget *f : fields) {
        // The filter catches Enter and Alt+F4 in each field. ChoiceFields report Enter through
        // their signal instead, because eventFilter passes their Enter by.
        f->installEventFilter(this);
        if (auto *choice = qobject_cast<ChoiceField *>(f))
            connect(choice, &ChoiceField::enterPressed, this, [this, choice] { enterPressed(choice); });
    }
}

QList<QWidget *> RegisterWindow::chainFields() const
{
    QList<QWidget *> out;
    for (const Step &s : m_steps)
        out += s.fields;
    return out;
}

std::function<bool()> RegisterWindow::notEmpty(QLineEdit *field)
{
    // The field is captured and read only when the check runs, so the check sees the text at the
    // time Enter is pressed.
    return [field] { return !field->text().isEmpty(); };
}

std::function<bool()> RegisterWindow::isChoice(ChoiceField *field)
{
    return [field] { return field->acceptText(); };
}

CarSelectPage *RegisterWindow::addCarSelectionPage(const QString &heading, CarSource cars)
{
    m_carPage = new CarSelectPage(heading, pages);
    m_carPage->setCarSource(std::move(cars));
    // The car page is put first: onShown opens it whenever it exists, and the register page
    // follows once a car is chosen.
    pages->insertWidget(0, m_carPage);
    registerHelpButton->setObjectName(QStringLiteral("Image2"));
    connect(m_carPage, &CarSelectPage::carChosen, this, [this](const QString &p) { carChosen(p); });
    connect(m_carPage, &CarSelectPage::exitRequested, this, &RegisterWindow::onExitClicked);
    connect(m_carPage, &CarSelectPage::helpRequested, this, &RegisterWindow::onHelpClicked);
    return m_carPage;
}

void RegisterWindow::carChosen(const QString &plate)
{
    // The chosen plate is kept before the register page loads its list.
    m_plate = plate;
    showRegisterPage();
}

// ---------------------------------------------------------------- states

int RegisterWindow::selectedRow() const
{
    return registerGrid->currentRow();
}

void RegisterWindow::applyState(State s)
{
    m_state = s;
    // RowSelected counts as browsing; only Entering and Changing open the entry panel.
    const bool browsing = s == State::Browsing || s == State::RowSelected;
    // When m_wholePanel is set, the whole list panel is enabled or disabled along with the grid
    // and buttons.
    if (m_wholePanel)
        listPanel->setEnabled(browsing);
    registerGrid->setEnabled(browsing);
    for (QPushButton *w : {newButton, printAllButton, exitButton})
        w->setEnabled(browsing);
    for (QWidget *w : m_extraBrowse)
        w->setEnabled(browsing);
    // Buttons a window adds to the row are its own commands on the listed rows: they cannot act
    // while an entry is open.
    for (int i = 0; i < m_buttonRow->count(); ++i) {
        auto *b = qobject_cast<QPushButton *>(m_buttonRow->itemAt(i)->widget());
        if (b && b != eraseButton && b != modifyButton)
            b->setEnabled(browsing);
    }
    // Erase needs a selected row; Modify also needs m_hasModify.
    eraseButton->setEnabled(s == State::RowSelected);
    modifyButton->setEnabled(s == State::RowSelected && m_hasModify);
    entryPanel->setVisible(!browsing);
    cancelButton->setEnabled(!browsing);
    // Back in browsing, Save is always disabled; during an entry it is left to startEntry and the
    // last step.
    if (browsing)
        saveButton->setEnabled(false);
}

void RegisterWindow::focusExit()
{
    exitButton->setFocus();
}

void RegisterWindow::clearEntry()
{
    for (QWidget *f : chainFields()) {
        // Each field is reset by the first type it matches, ChoiceField first. Dates go back to
        // today instead of empty, and fields of other types keep their contents.
        if (auto *choice = qobject_cast<ChoiceField *>(f))
            choice->clearChoice();
        else if (auto *combo = qobject_cast<QComboBox *>(f))
            combo->setCurrentIndex(-1);
        else if (auto *edit = qobject_cast<QLineEdit *>(f))
            edit->clear();
        else if (auto *date = qobject_cast<QDateTimeEdit *>(f))
            date->setDate(QDate::currentDate());
        else if (auto *memo = qobject_cast<QPlainTextEdit *>(f))
            memo->clear();
        else if (auto *text = qobject_cast<QTextEdit *>(f))
            text->clear();
    }
}

void RegisterWindow::startEntry(Mode mode)
{
    m_mode = mode;
    clearEntry();
    // State first, so the entry panel is shown before the fields are enabled and focused.
    applyState(mode == Mode::New ? State::Entering : State::Changing);
    saveButton->setEnabled(false);
    // A new entry with m_allEnabledAtStart opens every field; otherwise all fields start disabled.
    // In Change mode they all stay disabled here, and loadSelectedForChange follows in
    // onModifyClicked.
    const bool allOn = mode == Mode::New && m_allEnabledAtStart;
    for (QWidget *f : chainFields())
        f->setEnabled(allOn);
    if (mode == Mode::New && !m_steps.isEmpty()) {
        for (QWidget *f : m_steps.first().fields)
            f->setEnabled(true);
        // The first step must hold at least one field, since it takes the focus.
        m_steps.first().fields.first()->setFocus();
    }
}

void RegisterWindow::endEntry()
{
    clearEntry();
    applyState(State::Browsing);
    focusExit();
}

int RegisterWindow::stepOf(QObject *field) const
{
    for (int i = 0; i < m_steps.size(); ++i) {
        for (QWidget *f : m_steps[i].fields) {
            if (f == field)
                return i;
        }
    }
    return -1;
}

void RegisterWindow::enterPressed(QWidget *field)
{
    const int i = stepOf(field);
    // Enter does nothing for a field outside every step, for a disabled field, or while browsing.
    if (i < 0 || !field->isEnabled() || m_state == State::Browsing || m_state == State::RowSelected)
        return;
    // A spin box commits its typed text first, so the check sees the value as typed.
    if (auto *spin = qobject_cast<QAbstractSpinBox *>(field))
        spin->interpretText();
    const Step &step = m_steps[i];
    if (step.check && !step.check()) {
        const auto *choice = qobject_cast<ChoiceField *>(field);
        // A ChoiceField's ambiguity text, when it has one, replaces the step's message.
        const QString message = choice && !choice->ambiguity().isEmpty() ? choice->ambiguity() : step.message;
        // A step with nothing to say (its check showed its own message) shows no empty box.
        if (!message.isEmpty())
            prompt::information(this, message);
        field->setFocus();
        return;
    }
    if (step.onPass)
        step.onPass();
    // Example: with three steps, a pass in step 0 enables step 1's fields and focuses its first
    // field; a pass in step 2 enables Save and focuses it. Fields of earlier steps stay enabled.
    if (i + 1 < m_steps.size()) {
        const QList<QWidget *> &next = m_steps[i + 1].fields;
        for (QWidget *f : next)
            f->setEnabled(true);
        next.first()->setFocus();
    } else {
        saveButton->setEnabled(true);
        saveButton->setFocus();
    }
}

// ---------------------------------------------------------------- handlers

void RegisterWindow::onShown()
{
    prepareShow();
    // With a car page, the list loads only after a car is chosen, through carChosen.
    if (m_carPage) {
        pages->setCurrentWidget(m_carPage);
        m_carPage->fill();
        m_carPage->exitButton->setFocus();
        return;
    }
    showRegisterPage();
}

void RegisterWindow::showRegisterPage()
{
    pages->setCurrentWidget(registerPage);
    reloadList();
    // After the load, the entry is cleared, the state returns to Browsing and the focus goes to
    // Exit.
    endEntry();
}

bool RegisterWindow::reloadList()
{
    // Without a row source, nothing is loaded and false is returned with no message.
    if (!m_rowSource)
        return false;
    QString reason;
    bool ok = false;
    {
        // The inner block ends the BusyCursor's scope with the load, before any error box is
        // shown.
        BusyCursor busy;
        ok = model()->loadRows(m_rowSource, &reason);
    }
    if (!ok)
        prompt::error(this, failureMessage(QStringLiteral("Az adatok betöltése nem sikerült"), reason));
    return ok;
}

void RegisterWindow::onGridRowClicked()
{
    // A click selects a row only while browsing; during an entry the grid is disabled anyway.
    if ((m_state == State::Browsing || m_state == State::RowSelected) && selectedRow() >= 0)
        applyState(State::RowSelected);
}

void RegisterWindow::onNewClicked()
{
    // The enabled check makes a direct call act like a click: nothing happens while the button is
    // disabled.
    if (!newButton->isEnabled())
        return;
    startEntry(Mode::New);
}

void RegisterWindow::onModifyClicked()
{
    if (!m_hasModify || !modifyButton->isEnabled() || selectedRow() < 0)
        return;
    startEntry(Mode::Change);
    // Loaded after startEntry, because startEntry clears every field.
    loadSelectedForChange();
}

void RegisterWindow::onSaveClicked()
{
    if (!saveButton->isEnabled() || (m_state != State::Entering && m_state != State::Changing))
        return;
    SaveResult r;
    {
        BusyCursor busy;
        r = saveEntry();
    }
    // Stored and Refused both close the entry and reload the list; Failed keeps the entry open;
    // Invalid reports the problem and focuses the field whose object name is r.field.
    switch (r.kind) {
    case SaveResult::Stored:
        endEntry();
        reloadList();
        break;
    case SaveResult::Refused:
        prompt::information(this, r.text);
        endEntry();
        reloadList();
        break;
    case SaveResult::Failed:
        // What was typed stays, so the user can put it right or cancel.
        prompt::error(this, failureMessage(QStringLiteral("Az adatok mentése nem sikerült"), r.text));
        break;
    case SaveResult::Invalid:
        // The rule's own message, then back to the field it is about.
        prompt::information(this, r.text);
        if (auto *field = r.field.isEmpty() ? nullptr : findChild<QWidget *>(r.field))
            field->setFocus();
        break;
    }
}

void RegisterWindow::onCancelClicked()
{
    if (m_state != State::Entering && m_state != State::Changing)
        return;
    endEntry();
}

void RegisterWindow::onEraseClicked()
{
    if (!eraseButton->isEnabled() || selectedRow() < 0)
        return;
    // With an erase warning set, the warning and a second note come before the question. Otherwise
    // an empty list returns at once, and Erase is disabled before the question is asked.
    if (!m_eraseWarning.isEmpty()) {
        prompt::warning(this, m_eraseWarning);
        prompt::information(this, QStringLiteral("Én szóltam!"));
    } else {
        if (model()->rowCount() == 0)
            return;
        eraseButton->setEnabled(false);
    }
    if (!prompt::question(this, QStringLiteral("Biztosan törli a tételt?")))
        return;
    QString reason;
    bool ok = false;
    {
        BusyCursor busy;
        // With no erase function, the erase counts as a failure with an empty reason.
        ok = m_eraseSelected ? m_eraseSelected(&reason) : false;
    }
    if (!ok) {
        prompt::error(this, failureMessage(QStringLiteral("A tétel törlése nem sikerült"), reason));
        return;
    }
    // The row that was selected is gone: nothing is selected any more.
    reloadList();
    // After the reload no row is selected, so Erase and Modify are disabled again.
    applyState(State::Browsing);
}

void RegisterWindow::onPrintAllClicked()
{
    if (!printAllButton->isEnabled())
        return;
    // Disabled while printing so that a second press is ignored; it is re-enabled only if the
    // window is still browsing.
    printAllButton->setEnabled(false);
    printListing();
    printAllButton->setEnabled(m_state == State::Browsing || m_state == State::RowSelected);
}

void RegisterWindow::onHelpClicked()
{
    showHelpTopic(this, m_helpTopic);
}

void RegisterWindow::onExitClicked()
{
    // Exit closes the window through leave with the Accepted result, from either page.
    leave(QDialog::Accepted);
}

void RegisterWindow::escapePressed()
{
    // During an entry, Escape acts as Cancel when Cancel can be pressed.
    if (m_state == State::Entering || m_state == State::Changing) {
        pressIfUsable(cancelButton);
        return;
    }
    // Every page has its own "Kilépés" (the car list, the register, a register's own pages);
    // one that is disabled (work under way) keeps the window open.
    QWidget *page = pages->currentWidget();
    if (!page)
        return;
    // Matched by caption: a page's exit button must read exactly "Kilépés". The first usable one
    // found is pressed.
    for (QPushButton *b : page->findChildren<QPushButton *>()) {
        if (b->text() == QStringLiteral("Kilépés") && pressIfUsable(b))
            return;
    }
}

// ---------------------------------------------------------------- events

void RegisterWindow::showEvent(QShowEvent *e)
{
    CommandDialog::showEvent(e);
    // m_shown makes this run once: later shows neither reload the list nor reset the page.
    if (!m_shown) {
        m_shown = true;
        reserveEntryRoom();
        onShown();
    }
}

void RegisterWindow::reserveEntryRoom()
{
    // The register page is as tall as the list and the entry panel together; browsing, the
    // grid has all of it and shows as many rows as it can.
    const int spacing = qMax(0, registerPage->layout()->spacing());
    // Example: a list panel with a minimum height of 400, spacing 6 and an entry panel hint of 200
    // give a page at least 606 high. While browsing, the stretching list panel gets all of it.
    registerPage->setMinimumHeight(listPanel->minimumSizeHint().height() + spacing + entryPanel->sizeHint().height());
}

bool RegisterWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *ke = static_cast<QKeyEvent *>(event);
        // Alt+F4 pressed in a watched field is swallowed.
        if (isAltF4(ke))
            return true;
        // Choice fields report Enter themselves, after taking a completion over.
        if (isEnter(ke) && !qobject_cast<ChoiceField *>(watched) && stepOf(watched) >= 0) {
            // Returning true stops the key here, so a field in a step never handles Enter itself.
            enterPressed(static_cast<QWidget *>(watched));
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace zirp
