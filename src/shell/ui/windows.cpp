#include "shell/ui/windows.h"
#include "shell/ui/mainform.h"
#include "shell/ui/menuitems.h"
#include "booking/ui/tkonyveles_kezi.h"
#include "expenses/ui/tfigyelmeztetes.h"
#include "expenses/ui/tmatrica.h"
#include "expenses/ui/tszerviz.h"
#include "expenses/ui/ttankolas.h"
#include "exchange/ui/texport.h"
#include "exchange/ui/timport.h"
#include "generation/ui/tkonyveles_generalt.h"
#include "registers/ui/tautok.h"
#include "registers/ui/tbezin.h"
#include "registers/ui/tpartner.h"
#include "reports/ui/tellenorzes.h"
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
        {menu::FuelPrices, make<Tbezin>()},
        {menu::CarRegister, make<Tautok>()},
        {menu::Destinations, make<Tpartner>()},
        {menu::ManualBooking, make<Tkonyveles_kezi>()},
        {menu::Generation, make<Tkonyveles_generalt>()},
        {menu::Refuellings, make<Ttankolas>()},
        {menu::Services, make<Tszerviz>()},
        {menu::Vignettes, make<Tmatrica>()},
        {menu::Warnings, make<Tfigyelmeztetes>()},
        {menu::Export, make<Texport>()},
        {menu::Import,
         [](QWidget *parent, Tmainform *main) -> QDialog * {
             return new Timport(main ? main->importFileName() : QString(), parent);
         }},
        {menu::Reports, make<Tjelentes>()},
        {menu::Check, make<Tellenorzes>()},
        {menu::Backup, make<Tbiztonsagimentes>()},
        {menu::Settings, make<Tbeallitasok>()},
    };
}

} // namespace zirp
