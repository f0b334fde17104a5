#pragma once
#include "base/inputcheck.h"
#include "base/ui/commanddialog.h"
#include "base/ui/registergrid.h"
#include "base/ui/steps.h"

#include <QDialog>
#include <QList>
#include <functional>

class QGridLayout;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace zirp {

class CarSelectPage;
class ChoiceField;

// What a register's save came to.
struct [[nodiscard]] SaveResult {
    enum Kind {
        Stored,   // written: back to browsing, the list reloaded
        Refused,  // a rule said no (its message in `text` is shown): back to browsing, nothing written
        Failed,   // the database refused (its reason in `text`): the entry stays open with what was typed
        Invalid,  // a rule refused a typed value: its message (`text`) is shown, the entry stays open
                  // and the focus goes back to that field (`field`, the control's objectName)
    };
    Kind kind = Stored;
    QString text;
    QString field;
    static SaveResult stored() { return {Stored, {}, {}}; }
    static SaveResult refused(const QString &message) { return {Refused, message, {}}; }
    static SaveResult failed(const QString &reason) { return {Failed, reason, {}}; }
    static SaveResult invalid(const QString &field, const QString &message) { return {Invalid, message, field}; }
    static SaveResult invalid(const InputCheck &check) { return invalid(check.field, check.message); }
};

// The common shape of the register windows: the list panel with the read-only grid and its
// buttons, the entry panel filled field by field with Enter, and the states that enable them.
// A register sets its columns, list source, fields and chain in its constructor and implements
// saveEntry (and loadSelectedForChange, printListing where it has them).
class RegisterWindow : public CommandDialog {
    Q_OBJECT
public:
    enum class State { Browsing, RowSelected, Entering, Changing };
    enum class Mode { New, Change };

    explicit RegisterWindow(QWidget *parent = nullptr);
    ~RegisterWindow() override;

    QStackedWidget *pages;  // pages without tabs; the register page is always there
    QWidget *registerPage;
    QWidget *listPanel;
    RegisterGrid *registerGrid;
    QToolButton *registerHelpButton;
    // The buttons' object names are their short English words ("new", "erase", "save", …).
    QPushButton *newButton;
    QPushButton *eraseButton;
    QPushButton *modifyButton;  // hidden unless the register changes rows
    QPushButton *printAllButton;
    QPushButton *exitButton;
    QWidget *entryPanel;
    QPushButton *saveButton;
    QPushButton *cancelButton;

    State state() const { return m_state; }
    Mode mode() const { return m_mode; }
    RegisterModel *model() const { return registerGrid->registerModel(); }
    // The grid's focused row, -1 when none.
    int selectedRow() const;
    // The focused row's entry; null when none is focused.
    template <class Row>
    const Row *selectedEntry() const
    {
        const QList<Row> *rows = model()->rowsOf<Row>();
        const int row = selectedRow();
        return rows && row >= 0 && row < rows->size() ? &rows->at(row) : nullptr;
    }
    // What a change or a delete says when no row is focused (the buttons need one, so only the
    // guards behind them show it).
    static QString noSelectionMessage() { return QStringLiteral("Kérem válassza ki a listából a tételt!"); }
    // The plate chosen on the car selection page of a per-car register.
    QString plate() const { return m_plate; }
    CarSelectPage *carPage() const { return m_carPage; }

public slots:
    void onShown();
    void onGridRowClicked();
    void onNewClicked();
    void onSaveClicked();
    void onCancelClicked();
    void onEraseClicked();
    void onModifyClicked();
    void onPrintAllClicked();
    void onHelpClicked();
    void onExitClicked();
    // Reads the list afresh from its source; a failure is shown and leaves the grid empty.
    bool reloadList();

protected:
    // ---- set-up, from a register's constructor ----
    // The columns are the register's column enumeration in order; typing searches `searchColumn`.
    void setColumns(const QList<GridColumn> &columns, int searchColumn);
    // The list's rows, read by `read`; `text` gives a cell by the register's column enumeration;
    // `erase` deletes a row with its dependants (false with the database's reason).
    template <class Row>
    void setRowSource(std::function<std::optional<QList<Row>>(QString *error)> read,
                      std::function<QString(const Row &, int column)> text,
                      std::function<bool(const Row &, QString *error)> erase)
    {
        m_rowSource = [read = std::move(read), text = std::move(text)](QString *reason) -> std::unique_ptr<GridRows> {
            std::optional<QList<Row>> rows = read(reason);
            if (!rows)
                return nullptr;
            return std::make_unique<TypedRows<Row>>(std::move(*rows), text);
        };
        m_eraseSelected = [this, erase = std::move(erase)](QString *error) {
            const Row *row = selectedEntry<Row>();
            if (!row) {
                if (error)
                    *error = noSelectionMessage();
                return false;
            }
            return erase(*row, error);
        };
    }
    void setHelpTopic(int topic) { m_helpTopic = topic; }
    void setHasModify(bool on);
    // A non-empty warning asks three times (warning, "Én szóltam!", the question); an empty one
    // asks only the question, only when the grid has rows, with `erase` disabled first.
    void setEraseWarning(const QString &warning) { m_eraseWarning = warning; }
    // While entering, disables the whole list panel instead of the grid and its buttons one by
    // one (the close box is CommandDialog::setCloseBox's business).
    void setDisableWholeListPanel(bool on) { m_wholePanel = on; }
    // Another control of the list panel that is usable only while browsing.
    void addBrowseControl(QWidget *w) { m_extraBrowse << w; }
    // Field area of the entry panel and the list panel's button row, to place one's own widgets.
    QGridLayout *entryGrid() const { return m_entryGrid; }
    QHBoxLayout *buttonRow() const { return m_buttonRow; }
    QVBoxLayout *listLayout() const { return m_listLayout; }

    // The field chain, in order. Enter in any of a step's fields runs its check; a failure shows
    // the message (none when it is empty: the check spoke itself, or nothing is said) and keeps the focus, a pass runs `onPass`, enables the next step's fields and
    // focuses the first of them; the last step enables `save` and focuses it.
    void addStep(const QList<QWidget *> &fields, std::function<bool()> check = {}, const QString &message = {},
                 std::function<void()> onPass = {});
    // Every chain field enabled when an entry starts (instead of the first step only).
    void setChainStartsAllEnabled(bool on) { m_allEnabledAtStart = on; }
    QList<QWidget *> chainFields() const;
    // Checks for the common kinds of fields.
    static std::function<bool()> notEmpty(QLineEdit *field);
    static std::function<bool()> isChoice(ChoiceField *field);

    // A car selection page in front of the register page (per-car registers), filled from
    // `cars` each time the window opens. The register page's help image becomes "Image2"; the
    // page's own is "Image1".
    CarSelectPage *addCarSelectionPage(const QString &heading, CarSource cars);
    void showRegisterPage();

    // ---- what each register supplies ----
    // Empties the chain's fields (line edits, choices, dates to today, memos).
    virtual void clearEntry();
    virtual SaveResult saveEntry() = 0;
    // Change mode: fill the fields from the selected row, enable what may change, maybe `save`.
    virtual void loadSelectedForChange() {}
    virtual void printListing() {}
    // onShown's own part, before the list opens (captions that follow settings and the like).
    virtual void prepareShow() {}
    // A plate was chosen on the car selection page: set the list query for it here, then call
    // the base, which opens the register page.
    virtual void carChosen(const QString &plate);

    void applyState(State s);
    void focusExit();

    void showEvent(QShowEvent *e) override;
    // Escape cancels an open entry; otherwise it leaves the page as its "Kilépés" does.
    void escapePressed() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Step {
        QList<QWidget *> fields;
        std::function<bool()> check;
        QString message;
        std::function<void()> onPass;
    };
    int stepOf(QObject *field) const;
    void enterPressed(QWidget *field);
    void startEntry(Mode mode);
    void endEntry();
    void reserveEntryRoom();

    QList<Step> m_steps;
    QList<QWidget *> m_extraBrowse;
    QGridLayout *m_entryGrid;
    QHBoxLayout *m_buttonRow;
    QVBoxLayout *m_listLayout;
    CarSelectPage *m_carPage = nullptr;
    std::function<std::unique_ptr<GridRows>(QString *error)> m_rowSource;
    std::function<bool(QString *error)> m_eraseSelected;
    QString m_eraseWarning;
    QString m_plate;
    State m_state = State::Browsing;
    Mode m_mode = Mode::New;
    int m_helpTopic = 0;
    bool m_hasModify = false;
    bool m_allEnabledAtStart = false;
    bool m_wholePanel = false;
    bool m_shown = false;
};

} // namespace zirp
