/*
 * Maps command names to factories of their dialog windows; each factory builds its window with the
 * given parent and ignores the main form pointer.
 */
#include "app/ui/windows.h"
#include "app/ui/mainform.h"
#include "generation/ui/tkonyveles_generalt.h"

#include <QDialog>

namespace zirp {

namespace {
template <class Window>
WindowFactory make()
{
    return [](QWidget *parent, Tmainform *) -> QDialog * { return new Window(parent); };
}
} // namespace

QList<CommandWindow> commandWindows()
{
    return {
        {QStringLiteral("Automatngenerltadatok1"), make<Tkonyveles_generalt>()},
    };
}

void runWarningCheck(QWidget *parent)
{
    Q_UNUSED(parent);
}

} // namespace zirp
