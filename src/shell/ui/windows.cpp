#include "shell/ui/windows.h"
#include "shell/ui/mainform.h"
#include "booking/ui/tkonyveles_kezi.h"
#include "expenses/ui/tfigyelmeztetes.h"
#include "expenses/ui/tmatrica.h"
#include "expenses/ui/tszerviz.h"
#include "expenses/ui/ttankolas.h"
#include "expenses/ui/warningcheck.h"
#include "exchange/ui/texport.h"
#include "exchange/ui/timport.h"
#include "generation/ui/tkonyveles_generalt.h"
#include "registers/ui/tautok.h"
#include "registers/ui/tbezin.h"
#include "registers/ui/tpartner.h"
#include "reports/ui/tjelentes.h"
#include "settings/ui/tbiztonsagimentes.h"
#include "settings/ui/tbeallitasok.h"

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
        {QStringLiteral("Vrosok1"), make<Tbezin>()},
        {QStringLiteral("Gpjrmveknyilvntartsa1"), make<Tautok>()},
        {QStringLiteral("ticlok1"), make<Tpartner>()},
        {QStringLiteral("Kziknyvels1"), make<Tkonyveles_kezi>()},
        {QStringLiteral("Automatngenerltadatok1"), make<Tkonyveles_generalt>()},
        {QStringLiteral("ankolsoknyilvntartsa1"), make<Ttankolas>()},
        {QStringLiteral("Szervizelseknyilvntartsa1"), make<Tszerviz>()},
        {QStringLiteral("Autplyamatricknyilvntartsa1"), make<Tmatrica>()},
        {QStringLiteral("Figyelmeztetseknyilvntartsa1"), make<Tfigyelmeztetes>()},
        {QStringLiteral("Exportls1"), make<Texport>()},
        {QStringLiteral("Importls1"),
         [](QWidget *parent, Tmainform *main) -> QDialog * {
             return new Timport(main ? main->importFileName() : QString(), parent);
         }},
        {QStringLiteral("Jelentsek1"), make<Tjelentes>()},
        {QStringLiteral("Biztonsgimentes1"), make<Tbiztonsagimentes>()},
        {QStringLiteral("Frissts1"), make<Tbeallitasok>()},
    };
}

void runWarningCheck(QWidget *parent)
{
    CheckWarnings(parent);
}

} // namespace zirp
