#pragma once
#include "expenses/odometer.h"
#include "expenses/ui/expenselistings.h"
#include "base/ui/registerwindow.h"

#include <QList>
#include <functional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace zirp {

// What the four per-car expense registers share: the car selection page first ("Tovább" only
// after a plate was clicked), the whole list panel off while entering, only the question before
// a delete, and a caption that names the car once one is chosen.
class ExpenseRegister : public RegisterWindow {
    Q_OBJECT
protected:
    // The rule that reads a car's rows for the list.
    using CarRows = std::function<std::optional<report::DataTable>(const QString &plate, QString *error)>;
    // `plateCaption` goes after "A(z) " + plate.
    ExpenseRegister(const QString &objectName, const QString &caption, const QString &carHeading, int helpTopic,
                    CarRows rows, const QString &plateCaption, QWidget *parent);

    void carChosen(const QString &plate) override;
    // Fields that are open as soon as an entry starts, besides the first of the chain.
    void openOnNew(const QList<QWidget *> &fields) { m_openOnNew = fields; }
    // A label of the entry panel.
    QLabel *caption(const QString &text, const QString &name = QString());
    // On a failed check: the field emptied, the focus kept.
    static void empty(QLineEdit *field);
    // A memo keeps no more than `length` characters: what goes beyond is cut off at the end.
    static void limitLength(QPlainTextEdit *memo, int length);
    // A field check's outcome: an empty message passes; otherwise it is shown and the field emptied.
    bool fieldAccepted(QLineEdit *field, const QString &message);
    // The odometer field's Enter: the reading must be a number and fit between the car's stored
    // readings around `date` in the register.
    bool readingAccepted(QLineEdit *km, const QDate &date, expenses::ReadingRegister reg);

    // The end of a save: the rules' objections keep the entry open with what was typed; otherwise
    // `insert` writes the row, and a refusal of the database keeps it open as well.
    static SaveResult store(const QStringList &problems, const std::function<bool(QString *)> &insert);
    // Previews the car's listing; a failed read is reported naming `what` was read ("A tankolások").
    void previewListing(ExpenseListing kind, const QString &what);

    // The long and short currency names of the settings.
    static QString money();
    static QString shortMoney();
    // A stored number through a mask, a blank and the short currency name; empty for null.
    static QString moneyText(const QVariant &v, const QString &mask);

private:
    void entryStarted();
    CarRows m_rows;
    QString m_plateCaption;
    QList<QWidget *> m_openOnNew;
};

} // namespace zirp
