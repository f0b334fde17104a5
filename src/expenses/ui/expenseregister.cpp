/*
 * The shared base of the per-car expense registers. The constructor wires the car selection page,
 * and `carChosen` points the list at the chosen plate's rows through the rules before the base
 * class takes the choice over. The entry helpers (`fieldAccepted`, `readingAccepted`, `empty`)
 * share one outcome: show the message, empty the field, keep the focus. `store` turns the rule
 * set's objections and the insert's result into a `SaveResult`. `printListing` builds the car's
 * listing under a busy cursor and either previews it or names the failed read.
 */
#include "expenses/ui/expenseregister.h"

#include "base/appstate.h"
#include "base/regional.h"
#include "base/ui/busy.h"
#include "base/ui/prompt.h"
#include "base/ui/carselectpage.h"
#include "data/car.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace zirp {

ExpenseRegister::ExpenseRegister(const QString &objectName, const QString &caption, const QString &carHeading,
                                 int helpTopic, Rules rules, const QString &plateCaption, QWidget *parent)
    : RegisterWindow(parent)
    , m_rules(std::move(rules))
    , m_plateCaption(plateCaption)
{
    setObjectName(objectName);
    setWindowTitle(caption);
    setHelpTopic(helpTopic);
    setDisableWholeListPanel(true);
    addCarSelectionPage(carHeading, [] { return carChoices(); });
    carPage()->setNextNeedsPlate(true);
    // After the base has started the entry (connections run in the order they were made).
    connect(newButton, &QPushButton::clicked, this, &ExpenseRegister::entryStarted);
}

void ExpenseRegister::carChosen(const QString &plate)
{
    // The rows are pointed at this car before the base's carChosen runs.
    m_rules.list(*this, plate);
    // For example, with the refuelling caption and plate "ABC-123" this gives "A(z) ABC-123
    // rendszámú gépjármű tankolásainak nyilvántartása".
    setWindowTitle(QStringLiteral("A(z) ") + plate + m_plateCaption);
    RegisterWindow::carChosen(plate);
}

void ExpenseRegister::entryStarted()
{
    // The click fires whether or not the base actually entered an entry, so the extra fields open
    // only when it did.
    if (state() != State::Entering)
        return;
    for (QWidget *f : m_openOnNew)
        f->setEnabled(true);
}

QLabel *ExpenseRegister::caption(const QString &text, const QString &name)
{
    // Parented to the entry panel, which owns and deletes it.
    auto *l = new QLabel(text, entryPanel);
    if (!name.isEmpty())
        l->setObjectName(name);
    return l;
}

void ExpenseRegister::empty(QLineEdit *field)
{
    field->clear();
    field->setFocus();
}

void ExpenseRegister::limitLength(QPlainTextEdit *memo, int length)
{
    // The memo is the connection's context, so the lambda goes away with the memo.
    QObject::connect(memo, &QPlainTextEdit::textChanged, memo, [memo, length] {
        const QString text = memo->toPlainText();
        if (text.size() <= length)
            return;
        // Setting the text raises textChanged once more, but the text then fits and the lambda
        // returns. With a length of 5, pasting "abcdefg" leaves "abcde", and the cursor is put
        // back at the end.
        memo->setPlainText(text.left(length));
        memo->moveCursor(QTextCursor::End);
    });
}

bool ExpenseRegister::fieldAccepted(QLineEdit *field, const QString &message)
{
    if (message.isEmpty())
        return true;
    prompt::information(this, message);
    empty(field);
    return false;
}

bool ExpenseRegister::readingAccepted(QLineEdit *km, const QDate &date, expenses::ReadingRegister reg)
{
    const auto reading = expenses::parseReading(km->text());
    // Text that does not parse as a reading gets the invalid-reading message and an emptied field.
    if (!reading)
        return fieldAccepted(km, expenses::invalidReadingMessage());
    expenses::ReadingCheck check;
    {
        // The busy cursor covers only the database check, so it is gone before any message box
        // opens.
        BusyCursor busy;
        check = expenses::checkReading(reg, plate(), date, *reading);
    }
    if (check.ok())
        return true;
    // Both messages can come, one after the other.
    for (const QString &m : expenses::readingMessages(check, date))
        prompt::information(this, m);
    empty(km);
    return false;
}

SaveResult ExpenseRegister::store(const QStringList &problems, const std::function<bool(QString *)> &insert)
{
    // Every objection is shown at once, one per line.
    if (!problems.isEmpty())
        return SaveResult::invalid(QString(), problems.join(u'\n'));
    QString error;
    if (!insert(&error))
        return SaveResult::failed(error);
    return SaveResult::stored();
}

void ExpenseRegister::printListing()
{
    // A register without a printed listing does nothing here.
    if (!m_rules.listing)
        return;
    std::unique_ptr<report::Report> listing;
    QString error;
    {
        BusyCursor busy;
        listing = makeExpenseListing(*m_rules.listing, plate(), {}, &error);
    }
    // Success is judged by the error text: a failed read names what was read, as in "A tankolások
    // beolvasása nem sikerült: <reason>".
    if (!error.isEmpty()) {
        prompt::error(this, m_rules.listed + QStringLiteral(" beolvasása nem sikerült: ") + error);
        return;
    }
    listing->preview(this);
}

QString ExpenseRegister::money()
{
    return appState().settings.money;
}

QString ExpenseRegister::shortMoney()
{
    return appState().settings.shortmoney;
}

QString ExpenseRegister::moneyText(const std::optional<double> &v, const QString &mask)
{
    if (!v)
        return {};
    // The number and the short currency name are joined with one blank.
    return regional::formatNumber(*v, mask) + u' ' + shortMoney();
}

} // namespace zirp
