#include "base/ui/datepicker.h"
#include "base/regional.h"

#include <QKeyEvent>
#include <QRegularExpression>

namespace zirp {

namespace {

bool isDateSeparator(const QString &text)
{
    return text.size() == 1
        && (text[0] == u'.' || text[0] == u',' || text[0] == u'-' || text[0] == u'/' || text[0] == u' ');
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
        const int before = currentSectionIndex();
        QDateEdit::keyPressEvent(e);
        m_advancedByItself = plain && e->text().size() == 1 && e->text()[0].isDigit()
            && currentSectionIndex() != before;
    }

    void focusInEvent(QFocusEvent *e) override
    {
        m_advancedByItself = false;
        QDateEdit::focusInEvent(e);
    }

    // A section left with fewer digits than it shows ("2024.12.1" on Enter or Tab) still
    // counts: Qt would otherwise fall back to the date the field had before.
    void fixup(QString &input) const override
    {
        static const QRegularExpression number(QStringLiteral("\\d+"));
        QList<int> values;
        for (auto it = number.globalMatch(input); it.hasNext();)
            values << it.next().captured().toInt();
        if (values.size() != sectionCount()) {
            QDateEdit::fixup(input);
            return;
        }
        int year = 0, month = 0, day = 0;
        for (int i = 0; i < sectionCount(); ++i) {
            switch (sectionAt(i)) {
            case YearSection: year = values[i]; break;
            case MonthSection: month = values[i]; break;
            case DaySection: day = values[i]; break;
            default: QDateEdit::fixup(input); return;
            }
        }
        const QDate typed(year, month, day);
        if (typed.isValid())
            input = locale().toString(typed, displayFormat());
        else
            QDateEdit::fixup(input);
    }

private:
    bool m_advancedByItself = false;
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
