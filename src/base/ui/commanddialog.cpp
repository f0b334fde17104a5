#include "base/ui/commanddialog.h"
#include "base/ui/help.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <cstdlib>

namespace zirp {

CommandDialog::CommandDialog(QWidget *parent, bool closeBox) : QDialog(parent)
{
    setCloseBox(closeBox);
}

void CommandDialog::setCloseBox(bool on)
{
    m_closeBox = on;
    Qt::WindowFlags f = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (on)
        f |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    setWindowFlags(f);
}

void CommandDialog::leave(int result)
{
    m_leaving = true;
    done(result);
    m_leaving = false;
}

void CommandDialog::keyPressEvent(QKeyEvent *e)
{
    // Alt+F4 is the window manager's close. Escape would reject the dialog past its buttons:
    // it goes the way of the window's own button instead.
    if (isAltF4(e)) {
        e->accept();
        return;
    }
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        e->accept();
        if (mayClose())
            escapePressed();
        return;
    }
    if (e->key() == Qt::Key_Escape) {
        e->accept();
        return;
    }
    // Enter reaches the window when the focused field has no use for it (a date, a choice, a
    // radio button): it moves on instead of pressing a default button that could close the
    // window. A focused button takes Enter itself.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
        && (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        e->accept();
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(e);
}

void CommandDialog::escapePressed()
{
    if (m_escapeButton) {
        pressIfUsable(m_escapeButton);
        return;
    }
    const QList<QPushButton *> buttons = findChildren<QPushButton *>();
    const auto shown = [&](const QString &caption) {
        QList<QPushButton *> found;
        for (QPushButton *b : buttons) {
            if (b->isVisible() && b->window() == this && QString(b->text()).remove(u'&') == caption)
                found << b;
        }
        return found;
    };
    for (QPushButton *b : shown(QStringLiteral("Mégsem"))) {
        if (pressIfUsable(b))
            return;
    }
    QList<QPushButton *> exits = shown(QStringLiteral("Kilépés")) + shown(QStringLiteral("Bezárás"));
    for (QPushButton *b : exits) {
        if (pressIfUsable(b))
            return;
    }
    if (exits.isEmpty())
        leave(QDialog::Rejected);
}

bool CommandDialog::pressIfUsable(QAbstractButton *button)
{
    if (!button || !button->isVisible() || !button->isEnabled())
        return false;
    button->click();
    return true;
}

void CommandDialog::resizeEvent(QResizeEvent *e)
{
    QDialog::resizeEvent(e);
    keepCentre(e->oldSize());
    keepOnScreen();
}

void CommandDialog::keepCentre(const QSize &oldSize)
{
    if (!isVisible() || !oldSize.isValid() || oldSize == size() || !screen())
        return;
    // A window that grows (an entry panel opened, a longer text) was centred by Qt when it
    // opened; it keeps that centre instead of growing to the right and down. One the user has
    // moved elsewhere stays where it was put.
    const QRect area = parentWidget() ? parentWidget()->window()->frameGeometry() : screen()->availableGeometry();
    const QSize frameExtra = frameGeometry().size() - size();
    const QRect before(frameGeometry().topLeft(), oldSize + frameExtra);
    const QPoint offCentre = before.center() - area.center();
    if (std::abs(offCentre.x()) > 2 || std::abs(offCentre.y()) > 2)
        return;
    const QSize grown = size() - oldSize;
    move(pos() - QPoint(grown.width() / 2, grown.height() / 2));
}

void CommandDialog::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // A layout with wrapped texts needs more height at its width than its plain minimum; a
    // window opened below it would draw its rows over each other.
    if (QLayout *l = layout()) {
        QSize need = l->totalMinimumSize();
        if (l->hasHeightForWidth())
            need.setHeight(qMax(need.height(), l->totalHeightForWidth(width())));
        if (height() < need.height() || width() < need.width())
            resize(size().expandedTo(need));
    }
    keepOnScreen();
}

void CommandDialog::keepOnScreen()
{
    if (!isVisible() || !screen())
        return;
    // A window that grew (an entry panel opened) moves up and left until its buttons are back
    // on the screen; its top-left corner never leaves it.
    const QRect available = screen()->availableGeometry();
    const QRect frame = frameGeometry();
    QPoint to = frame.topLeft();
    if (frame.right() > available.right())
        to.setX(available.right() - frame.width() + 1);
    if (frame.bottom() > available.bottom())
        to.setY(available.bottom() - frame.height() + 1);
    to.setX(qMax(to.x(), available.left()));
    to.setY(qMax(to.y(), available.top()));
    if (to != frame.topLeft())
        move(pos() + (to - frame.topLeft()));
}

void CommandDialog::closeEvent(QCloseEvent *e)
{
    if (!mayClose() || (!m_closeBox && !m_leaving)) {
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}

} // namespace zirp
