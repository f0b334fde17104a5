#pragma once
#include "expenses/odometer.h"
#include "expenses/ui/expenselistings.h"
#include "base/ui/registerwindow.h"

#include <QList>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace zirp {

// What the four per-car expense registers share: the car selection page first ("Tovább" only
// after a plate was clicked), the whole list panel off while entering, only the question before
// a delete, and a caption that names the car once one is chosen.
class ExpenseRegister : public RegisterWindow {
    Q_OBJECT
public:
    // The long and short currency names of the settings.
    static QString money();
    static QString shortMoney();
    // A stored number through a mask, a blank and the short currency name; empty for null.
    static QString moneyText(const std::optional<double> &v, const QString &mask);

protected:
    // Points the register's list at a car's rows (see typedList).
    using CarList = std::function<void(ExpenseRegister &, const QString &plate)>;
    // The rules a register's list stands on.
    struct Rules {
        CarList list;
        // Deletes one row by its id; false with the database's reason.
        std::function<bool(qint64 id, QString *error)> erase;
        // The car's printed listing, when the register has one, and what it reads ("A tankolások"),
        // named when the read fails.
        std::optional<ExpenseListing> listing;
        QString listed;
    };
    // `plateCaption` goes after "A(z) " + plate.
    ExpenseRegister(const QString &objectName, const QString &caption, const QString &carHeading, int helpTopic,
                    Rules rules, const QString &plateCaption, QWidget *parent);

    // A list of typed rows that carry their `id`: `read` reads a car's rows, `text` gives a cell
    // by the register's column enumeration.
    template <class Row>
    static CarList typedList(std::function<std::optional<QList<Row>>(const QString &plate, QString *error)> read,
                             std::function<QString(const Row &, int column)> text)
    {
        return [read, text](ExpenseRegister &w, const QString &plate) {
            w.setRowSource<Row>([read, plate](QString *error) { return read(plate, error); }, text,
                                [&w](const Row &row, QString *error) { return w.m_rules.erase(row.id, error); });
        };
    }

    void carChosen(const QString &plate) override;
    void printListing() final;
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


private:
    void entryStarted();
    Rules m_rules;
    QString m_plateCaption;
    QList<QWidget *> m_openOnNew;
};

} // namespace zirp
