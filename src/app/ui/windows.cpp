#include "app/ui/windows.h"
#include "app/ui/mainform.h"

#include <QDialog>

namespace zirp {

QList<CommandWindow> commandWindows()
{
    return {};
}

void runWarningCheck(QWidget *parent)
{
    Q_UNUSED(parent);
}

} // namespace zirp
