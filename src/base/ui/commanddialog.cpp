#include "base/ui/commanddialog.h"
#include "base/ui/help.h"

#include <QCloseEvent>
#include <QKeyEvent>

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

void CommandDialog::closeEvent(QCloseEvent *e)
{
    if (!mayClose() || (!m_closeBox && !m_leaving)) {
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}

} // namespace zirp
