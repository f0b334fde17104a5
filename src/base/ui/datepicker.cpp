#include "base/ui/datepicker.h"
#include "base/regional.h"
#include "base/ui/prompt.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTimer>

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
        // Enter on a day that does not exist settles nothing: it is named, and the text stays
        // as typed for correction.
        if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && refuseMissingDay()) {
            e->accept();
            return;
        }
        // Backspace after a day that does not exist takes the whole day away, to be typed again
        // (Qt would read a lone "3" left in February as the 3rd).
        if (e->key() == Qt::Key_Backspace && !lineEdit()->hasSelectedText() && missingDay(text()).isValid()) {
            QString t = text();
            while (!t.isEmpty() && t.back().isDigit())
                t.chop(1);
            m_typingDay = true;
            lineEdit()->setText(t);
            m_typingDay = false;
            m_dayDigits.clear();
            e->accept();
            return;
        }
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
        // Digits typed into the day are the user's day: one the month lacks is named and kept as
        // typed, never clamped to the month's end or read as another day ("30" in February as 3).
        const bool intoDay = digit && currentSection() == DaySection;
        // (Qt may take a first digit as the whole day and select it, "3" in February: the second
        // digit still belongs to it.)
        if (!intoDay || m_dayDigits.size() != 1)
            m_dayDigits.clear();
        if (intoDay) {
            if (m_dayDigits.isEmpty())
                m_dateBeforeDay = date();
            m_dayDigits += e->text();
            if (keepMissingDay()) {
                e->accept();
                return;
            }
        }
        m_typingDay = intoDay;
        QDateEdit::keyPressEvent(e);
        m_typingDay = false;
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

    // Tab would walk the sections and put the last good date back: it names the day instead,
    // and the focus stays.
    bool focusNextPrevChild(bool next) override
    {
        if (refuseMissingDay())
            return true;
        return QDateEdit::focusNextPrevChild(next);
    }

    // Leaving the field with a day that does not exist keeps the text as typed (Qt would put the
    // last good date back); leaving it for another field names the day and brings the user back.
    void focusOutEvent(QFocusEvent *e) override
    {
        if (!missingDay(text()).isValid()) {
            QDateEdit::focusOutEvent(e);
            return;
        }
        QWidget::focusOutEvent(e);
        m_heldText = text();
        const Qt::FocusReason r = e->reason();
        if (r == Qt::ActiveWindowFocusReason || r == Qt::PopupFocusReason || m_refusing)
            return;
        QTimer::singleShot(0, this, [this] {
            const QString held = m_heldText;
            if (!refuseMissingDay(held))
                return;
            setFocus(Qt::OtherFocusReason);
            m_heldText = held;
            restoreHeldText();
        });
    }

    void mousePressEvent(QMouseEvent *e) override
    {
        m_dayDigits.clear();
        QDateEdit::mousePressEvent(e);
    }

    void focusInEvent(QFocusEvent *e) override
    {
        m_advancedByItself = false;
        m_pending = false;
        if (!m_refusing)
            m_dayDigits.clear();
        QDateEdit::focusInEvent(e);
        // Back in the field, the day that does not exist is there again for correction (Qt shows
        // the last good date on coming in).
        restoreHeldText();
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

    // The year, month and day the numbers give in the order of the field's sections; false when
    // they are not one number a section.
    bool partsOf(const QList<int> &values, int *year, int *month, int *day) const
    {
        if (values.size() != sectionCount())
            return false;
        for (int i = 0; i < sectionCount(); ++i) {
            switch (sectionAt(i)) {
            case YearSection: *year = values[i]; break;
            case MonthSection: *month = values[i]; break;
            case DaySection: *day = values[i]; break;
            default: return false;
            }
        }
        return true;
    }

    // The date the numbers give in the order of the field's sections; invalid otherwise.
    QDate dateOf(const QList<int> &values) const
    {
        int year = 0, month = 0, day = 0;
        return partsOf(values, &year, &month, &day) ? QDate(year, month, day) : QDate();
    }

    // A typed day the calendar does not have is no date to settle on: Qt would clamp it to the
    // month's end ("2023.2.29" to 28 February), so it stays a text being typed until it is
    // corrected. (A day that a month typed afterwards lacks is still moved to the month's end,
    // in sight, as Qt does: the user is then about to type the day.)
    QValidator::State validate(QString &input, int &pos) const override
    {
        if ((m_typingDay || missingDay(text()).isValid()) && missingDay(input).isValid())
            return QValidator::Intermediate;
        return QDateEdit::validate(input, pos);
    }

    // The year and month of a text whose day that month does not have ("2023.2.29", "2024.4.31"),
    // as the first of that month; invalid otherwise.
    QDate missingDay(const QString &input) const
    {
        int year = 0, month = 0, day = 0;
        if (!partsOf(numbersOf(input), &year, &month, &day))
            return {};
        const QDate first(year, month, 1);
        if (!first.isValid() || day <= first.daysInMonth() || day > 31)
            return {};
        return first;
    }

    // Two digits typed into the day that the month lacks: the text shows them as typed, the
    // date stays as it was, and the day is named. False when they make a day of the month.
    bool keepMissingDay()
    {
        if (m_dayDigits.size() != 2)
            return false;
        const int day = m_dayDigits.toInt();
        QString format = displayFormat();
        int year = 0, month = 0, shownDay = 0;
        if (!partsOf(numbersOf(text()), &year, &month, &shownDay) || !format.contains(QLatin1String("yyyy"))
            || !format.contains(QLatin1String("MM")) || !format.contains(QLatin1String("dd")))
            return false;
        const QDate first(year, month, 1);
        if (!first.isValid() || day <= first.daysInMonth() || day > 31)
            return false;
        format.replace(QLatin1String("yyyy"), QStringLiteral("%1").arg(year, 4, 10, QLatin1Char('0')));
        format.replace(QLatin1String("MM"), QStringLiteral("%1").arg(month, 2, 10, QLatin1Char('0')));
        format.replace(QLatin1String("dd"), m_dayDigits);
        // Qt may have taken the first digit as a day of its own ("3"): the date is the one from
        // before the day was typed.
        setDate(m_dateBeforeDay);
        m_typingDay = true;
        lineEdit()->setText(format);
        m_typingDay = false;
        lineEdit()->setCursorPosition(int(format.size()));
        m_dayDigits.clear();
        refuseMissingDay();
        return true;
    }

    void restoreHeldText()
    {
        if (m_heldText.isEmpty())
            return;
        m_typingDay = true;
        lineEdit()->setText(m_heldText);
        m_typingDay = false;
        lineEdit()->setCursorPosition(int(m_heldText.size()));
        m_heldText.clear();
    }

    // Names a typed day that does not exist (in `shown`, else the field's text); false when the
    // text holds none.
    bool refuseMissingDay(const QString &shown = QString())
    {
        const QString typed = shown.isEmpty() ? text() : shown;
        const QDate month = missingDay(typed);
        if (!month.isValid() || m_refusing)
            return month.isValid();
        int year = 0, monthNumber = 0, day = 0;
        partsOf(numbersOf(typed), &year, &monthNumber, &day);
        const QString named = QStringLiteral("%1.%2.%3")
                                  .arg(month.year(), 4, 10, QLatin1Char('0'))
                                  .arg(month.month(), 2, 10, QLatin1Char('0'))
                                  .arg(day, 2, 10, QLatin1Char('0'));
        m_refusing = true;
        prompt::warning(this, QStringLiteral("A(z) %1 nap nem létezik: a hónap %2 napos. Javítsa a dátumot!")
                                  .arg(named)
                                  .arg(month.daysInMonth()));
        m_refusing = false;
        return true;
    }

    // A section left with fewer digits than it shows ("2024.12.1" on Enter or Tab) still
    // counts: Qt would otherwise fall back to the date the field had before.
    void fixup(QString &input) const override
    {
        const QDate typed = dateOf(numbersOf(input));
        if (typed.isValid())
            input = locale().toString(typed, displayFormat());
        else if (!missingDay(input).isValid())
            QDateEdit::fixup(input);
    }

private:
    bool m_advancedByItself = false;
    bool m_refusing = false;  // the message is up: the focus it takes is no leaving
    bool m_typingDay = false; // a digit is going into the day section
    QString m_dayDigits;      // digits typed into the day section one after the other
    QDate m_dateBeforeDay;    // the date when the first of them was typed
    QString m_heldText;       // a day that does not exist, kept while the focus is away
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
