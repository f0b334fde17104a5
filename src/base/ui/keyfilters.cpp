#include "base/ui/keyfilters.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QObject>
#include <QWidget>

namespace zirp {

namespace {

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
        if (text.isEmpty() || (ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
            return false;
        if (text.size() == 1 && text[0].category() == QChar::Other_Control)
            return false;  // Backspace, Enter, Escape

        QString kept;
        for (QChar c : text) {
            switch (m_kind) {
            case KeyFilter::Numeric:
                if (c.isDigit() && c.unicode() < 128)
                    kept += c;
                break;
            case KeyFilter::Decimal:
                if ((c.isDigit() && c.unicode() < 128) || c == u'.')
                    kept += c;
                break;
            case KeyFilter::DecimalComma:
                if ((c.isDigit() && c.unicode() < 128) || c == u'.' || c == u',')
                    kept += c;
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

void installKeyFilter(QWidget *field, KeyFilter kind)
{
    field->installEventFilter(new KeyFilterObject(field, kind));
    if (kind == KeyFilter::Plate) {
        // Pasted text is held to the same rule as typed text.
        if (auto *edit = qobject_cast<QLineEdit *>(field)) {
            QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString &t) {
                QString clean = t.toUpper();
                clean.remove(u' ');
                clean.remove(u'\'');
                if (clean != t) {
                    const int cursor = edit->cursorPosition() - int(t.size() - clean.size());
                    edit->setText(clean);
                    edit->setCursorPosition(qMax(0, cursor));
                }
            });
        }
    }
}

} // namespace zirp
