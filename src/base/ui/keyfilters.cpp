#include "base/ui/keyfilters.h"

#include "base/regional.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QObject>
#include <QWidget>

namespace zirp {

namespace {

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

class KeyFilterObject : public QObject {
public:
    KeyFilterObject(QWidget *field, KeyFilter kind)
        : QObject(field)
        , m_kind(kind)
    {
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (m_forwarding || event->type() != QEvent::KeyPress)
            return false;
        auto *ke = static_cast<QKeyEvent *>(event);
        const QString text = ke->text();
        // Shortcuts (select all, copy, paste, cut, undo) and keys that type nothing are the
        // field's own business; pasted text is filtered when it arrives.
        if (text.isEmpty() || (ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
            return false;
        for (QChar c : text) {
            if (c.category() == QChar::Other_Control)
                return false;  // Backspace, Enter, Escape, Tab, Delete
        }
        const QString kept = filteredText(m_kind, text);
        if (kept == text)
            return false;
        if (kept.isEmpty())
            return true;
        // Hand the field the changed characters as if they had been typed.
        QKeyEvent changed(QEvent::KeyPress, ke->key(), ke->modifiers(), kept, ke->isAutoRepeat());
        m_forwarding = true;
        QCoreApplication::sendEvent(watched, &changed);
        m_forwarding = false;
        return true;
    }

private:
    KeyFilter m_kind;
    bool m_forwarding = false;
};

} // namespace

QString filteredText(KeyFilter kind, const QString &text)
{
    QString kept;
    kept.reserve(text.size());
    for (QChar c : text) {
        switch (kind) {
        case KeyFilter::Numeric:
            if (isAsciiDigit(c))
                kept += c;
            break;
        case KeyFilter::Decimal:
        case KeyFilter::DecimalComma:
            // Both marks mean the decimal separator: dropping one would make 7,5 into 75.
            if (isAsciiDigit(c))
                kept += c;
            else if (c == u'.' || c == u',')
                kept += regional::decimalSeparator();
            break;
        case KeyFilter::Plate:
            if (c != u' ' && c != u'\'')
                kept += c.toUpper();
            break;
        case KeyFilter::UpperCase:
            kept += c.toUpper();
            break;
        }
    }
    return kept;
}

void installKeyFilter(QWidget *field, KeyFilter kind)
{
    field->installEventFilter(new KeyFilterObject(field, kind));
    QLineEdit *edit = qobject_cast<QLineEdit *>(field);
    if (!edit) {
        if (auto *combo = qobject_cast<QComboBox *>(field))
            edit = combo->lineEdit();
    }
    if (!edit)
        return;
    // Pasted text is held to the same rule as typed text.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit, kind](const QString &t) {
        const QString clean = filteredText(kind, t);
        if (clean == t)
            return;
        const QString beforeCursor = filteredText(kind, t.left(edit->cursorPosition()));
        edit->setText(clean);
        edit->setCursorPosition(int(beforeCursor.size()));
    });
}

} // namespace zirp
