/*
 * Implements the control helpers. Each one sets an object name through named and then applies one
 * setting, such as a tool tip, a maximum length, a background palette or a ready vertical layout.
 * The memo helper adds an event filter, parented to the memo, that turns Ctrl+Tab into a typed
 * tab, while plain Tab moves the focus.
 */
#include "base/ui/widgetkit.h"

#include <QColor>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zirp::kit {

QPushButton *makeButton(const QString &caption, const QString &name, QWidget *parent, const QString &hint)
{
    auto *b = named(new QPushButton(caption, parent), name);
    if (!hint.isEmpty())
        b->setToolTip(hint);
    return b;
}

QPushButton *quietButton(const QString &caption, const QString &name, QWidget *parent, const QString &hint)
{
    auto *b = makeButton(caption, name, parent, hint);
    // Both flags are cleared so that Enter in an entry field never triggers this button through
    // the dialog's default-button handling.
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

QLabel *namedLabel(const QString &name, QWidget *parent, const QString &text)
{
    return named(new QLabel(text, parent), name);
}

QLabel *wrapLabel(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setWordWrap(true);
    return l;
}

QLineEdit *lineEdit(const QString &name, int maxLength, QWidget *parent)
{
    auto *e = named(new QLineEdit(parent), name);
    e->setMaxLength(maxLength);
    return e;
}

void paintBackground(QWidget *widget, const QColor &colour)
{
    // Without autofill, the palette's Window colour is not painted behind the widget.
    widget->setAutoFillBackground(true);
    QPalette p = widget->palette();
    p.setColor(QPalette::Window, colour);
    widget->setPalette(p);
}

QFrame *colourPanel(const QString &name, const QColor &colour, QWidget *parent)
{
    auto *p = named(new QFrame(parent), name);
    p->setFrameShape(QFrame::StyledPanel);
    paintBackground(p, colour);
    return p;
}

QGroupBox *groupBox(const QString &title, QWidget *parent, const QString &name)
{
    auto *box = new QGroupBox(title, parent);
    if (!name.isEmpty())
        box->setObjectName(name);
    // The layout is parented to the box, which makes it the box's layout; callers reach it through
    // box->layout().
    new QVBoxLayout(box);
    return box;
}

bool isEnter(const QKeyEvent *event)
{
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

namespace {
class MemoTabTyper : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *edit = qobject_cast<QPlainTextEdit *>(watched);
        if (edit && event->type() == QEvent::KeyPress) {
            const auto *ke = static_cast<QKeyEvent *>(event);
            if (ke->key() == Qt::Key_Tab && ke->modifiers() == Qt::ControlModifier) {
                if (!edit->isReadOnly())
                    edit->insertPlainText(QStringLiteral("\t"));
                // The key is consumed even when the memo is read-only, so Ctrl+Tab never reaches
                // the edit's own key handling.
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};
} // namespace

QPlainTextEdit *memo(const QString &name, QWidget *parent)
{
    auto *edit = named(new QPlainTextEdit(parent), name);
    // With this on, plain Tab and Shift+Tab move the focus, and the filter takes over Ctrl+Tab.
    edit->setTabChangesFocus(true);
    edit->installEventFilter(new MemoTabTyper(edit));
    return edit;
}

} // namespace zirp::kit
