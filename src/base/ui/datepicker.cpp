#include "base/ui/datepicker.h"
#include "base/regional.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>

namespace zirp {

namespace {

bool isDateSeparator(const QString &text)
{
    return text.size() == 1
        && (text[0] == u'.' || text[0] == u',' || text[0] == u'-' || text[0] == u'/' || text[0] == u' ');
}

// The numbers of a date text in order ("2024.1.5", "2024-01-05 " give 2024, 1, 5).
QList<int> numbersOf(const QString &text)
{
    static const QRegularExpression number(QStringLiteral("\\d+"));
    QList<int> values;
    for (auto it = number.globalMatch(text); it.hasNext();)
        values << it.next().captured().toInt();
    return values;
}

// Users type a date the way they write it, "2024.11.15" or "2024.1.5". Qt's own editor moves
// to the next section by itself once a section is full and then takes the typed point as one
// more step, so the month ended up in the day. Here a point moves exactly one section on, and a
// point right after a section that filled itself is swallowed; digits alone still work.
class DatePicker : public QDateEdit {
public:
    using QDateEdit::QDateEdit;

protected:
    void keyPressEvent(QKeyEvent *e) override
    {
        const bool plain = !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        if (plain && isDateSeparator(e->text())) {
            const int next = currentSectionIndex() + 1;
            if (!m_advancedByItself && next < sectionCount())
                setSelectedSection(sectionAt(next));
            m_advancedByItself = false;
            e->accept();
            return;
        }
        if (e->matches(QKeySequence::Paste)) {
            pasteDate();
            e->accept();
            return;
        }
        const bool digit = plain && e->text().size() == 1 && e->text()[0].isDigit();
        if (digit && selectSectionToTypeInto() > 0 && sectionAt(0) == YearSection) {
            // Several sections after the year were selected: the digits may be a month and day,
            // or a whole date. The first two tell: more than 12 is no month, so they begin a year.
            m_pendingFrom = date();
            m_pendingDigits.clear();
            m_pending = true;
        }
        const int before = currentSectionIndex();
        QDateEdit::keyPressEvent(e);
        m_advancedByItself = digit && currentSectionIndex() != before;
        if (m_pending && digit) {
            m_pendingDigits += e->text();
            if (m_pendingDigits.size() == 2) {
                m_pending = false;
                if (m_pendingDigits.toInt() > 12)
                    retypeFromTheYear(m_pendingDigits);
            }
        } else if (m_pending) {
            m_pending = false;
        }
    }

    // The date as it was, the year selected, and the digits typed again: from there Qt's own
    // typing gives the whole date as typed.
    void retypeFromTheYear(const QString &digits)
    {
        setDate(m_pendingFrom);
        setSelectedSection(sectionAt(0));
        m_advancedByItself = false;
        for (const QChar c : digits) {
            QKeyEvent key(QEvent::KeyPress, Qt::Key_0 + (c.unicode() - u'0'), Qt::NoModifier, QString(c));
            keyPressEvent(&key);
        }
    }

    void focusInEvent(QFocusEvent *e) override
    {
        m_advancedByItself = false;
        m_pending = false;
        QDateEdit::focusInEvent(e);
    }

    // Qt types a digit only into one selected section or one still being typed; a digit over
    // a selection of several sections (Ctrl+A, a double click) or over a full section with no
    // selection (the caret at the start) was dropped, and the date kept the old year while the
    // month and day took the typed ones. The digit goes instead into the first section the
    // selection touches, or the full section at the caret (the next one from its end).
    // Returns the index of the first section of a selection over several sections, else -1.
    int selectSectionToTypeInto()
    {
        QLineEdit *edit = lineEdit();
        const QString text = edit->text();
        QList<std::pair<int, int>> spans;  // start and end of each run of digits
        for (int i = 0; i < text.size();) {
            if (!text[i].isDigit()) {
                ++i;
                continue;
            }
            const int start = i;
            while (i < text.size() && text[i].isDigit())
                ++i;
            spans.append({start, i});
        }
        if (spans.size() != sectionCount())
            return -1;
        int target = -1;
        const bool selected = edit->hasSelectedText();
        if (selected) {
            const int from = edit->selectionStart();
            const int to = from + int(edit->selectedText().size());
            for (int k = 0; k < spans.size(); ++k) {
                if (from >= spans[k].first && to <= spans[k].second)
                    return -1;  // within one section: Qt's own typing
                if (target < 0 && spans[k].second > from)
                    target = k;
            }
        } else {
            const int caret = edit->cursorPosition();
            for (int k = 0; k < spans.size(); ++k) {
                if (caret < spans[k].first || caret > spans[k].second)
                    continue;
                const int full = sectionAt(k) == YearSection ? 4 : 2;
                if (spans[k].second - spans[k].first < full)
                    return -1;  // a section being typed takes the next digit
                target = caret == spans[k].second && k + 1 < spans.size() ? k + 1 : k;
                break;
            }
        }
        if (target >= 0) {
            setSelectedSection(sectionAt(target));
            m_advancedByItself = false;
        }
        return selected ? target : -1;
    }

    // A pasted date replaces the whole date when it reads as one in the field's order, in any
    // of the forms a user types; anything else leaves the date as it was.
    void pasteDate()
    {
        if (isReadOnly())
            return;
        const QList<int> values = numbersOf(QApplication::clipboard()->text());
        const QDate pasted = dateOf(values);
        if (pasted.isValid() && pasted >= minimumDate() && pasted <= maximumDate()) {
            setDate(pasted);
            setSelectedSection(sectionAt(0));
        } else {
            QApplication::beep();
        }
        m_advancedByItself = false;
    }

    // The date the numbers give in the order of the field's sections; invalid otherwise.
    QDate dateOf(const QList<int> &values) const
    {
        if (values.size() != sectionCount())
            return {};
        int year = 0, month = 0, day = 0;
        for (int i = 0; i < sectionCount(); ++i) {
            switch (sectionAt(i)) {
            case YearSection: year = values[i]; break;
            case MonthSection: month = values[i]; break;
            case DaySection: day = values[i]; break;
            default: return {};
            }
        }
        return QDate(year, month, day);
    }

    // A section left with fewer digits than it shows ("2024.12.1" on Enter or Tab) still
    // counts: Qt would otherwise fall back to the date the field had before.
    void fixup(QString &input) const override
    {
        const QDate typed = dateOf(numbersOf(input));
        if (typed.isValid())
            input = locale().toString(typed, displayFormat());
        else
            QDateEdit::fixup(input);
    }

private:
    bool m_advancedByItself = false;
    // Typing over a selection of month and day, until its first two digits tell what it is.
    bool m_pending = false;
    QString m_pendingDigits;
    QDate m_pendingFrom;
};

} // namespace

QDateEdit *makeDatePicker(const QString &objectName, QWidget *parent)
{
    auto *d = new DatePicker(QDate::currentDate(), parent);
    d->setObjectName(objectName);
    d->setDisplayFormat(regional::shortDateFormat());
    d->setCalendarPopup(true);
    return d;
}

} // namespace zirp
