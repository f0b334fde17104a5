#include "base/ui/commanddialog.h"
#include "base/ui/help.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QScreen>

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
    // Escape would reject the dialog past its buttons; Alt+F4 is the window manager's close.
    if (isAltF4(e) || e->key() == Qt::Key_Escape) {
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

void CommandDialog::resizeEvent(QResizeEvent *e)
{
    QDialog::resizeEvent(e);
    keepOnScreen();
}

void CommandDialog::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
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
