/*
 * Builds the single table that pairs each menu item name with a factory for that command's modal
 * window. Each factory gets the parent widget and the main window and returns a new dialog. Most
 * entries come from the `make` template, which only passes the parent on. The manual booking and
 * import entries are written out by hand: the first wires up the track import, the second needs a
 * value from the main window.
 */
#include "shell/ui/windows.h"
#include "shell/ui/mainwindow.h"
#include "shell/ui/menuitems.h"
#include "booking/ui/manualbookingwindow.h"
#include "expenses/ui/warningswindow.h"
#include "expenses/ui/vignetteswindow.h"
#include "expenses/ui/serviceswindow.h"
#include "expenses/ui/refuellingswindow.h"
#include "exchange/ui/exportwindow.h"
#include "exchange/ui/importwindow.h"
#include "generation/ui/generationwindow.h"
#include "registers/ui/carswindow.h"
#include "registers/ui/fuelpriceswindow.h"
#include "registers/ui/destinationswindow.h"
#include "reports/ui/auditwindow.h"
#include "reports/ui/reportselectionwindow.h"
#include "settings/ui/backupwindow.h"
#include "settings/ui/settingswindow.h"
#include "tracks/ui/trackimportwindow.h"

#include <QDialog>

namespace zirp {

namespace {
// A factory for any window whose constructor takes only its parent; the MainWindow argument is
// ignored.
template <class Window>
WindowFactory make()
{
    return [](QWidget *parent, MainWindow *) -> QDialog * { return new Window(parent); };
}
} // namespace

QList<CommandWindow> commandWindows()
{
    return {
        {menu::FuelPrices, make<FuelPricesWindow>()},
        {menu::CarRegister, make<CarsWindow>()},
        {menu::Destinations, make<DestinationsWindow>()},
        {menu::ManualBooking,
         [](QWidget *parent, MainWindow *) -> QDialog * {
             auto *window = new ManualBookingWindow(parent);
             // The track import books into the car the booking window shows, and lives above it.
             QObject::connect(window, &ManualBookingWindow::tracksImportRequested, window, [window](const QString &plate) {
                 TrackImportWindow tracks(plate, window);
                 tracks.exec();
             });
             return window;
         }},
        {menu::Generation, make<GenerationWindow>()},
        {menu::Refuellings, make<RefuellingsWindow>()},
        {menu::Services, make<ServicesWindow>()},
        {menu::Vignettes, make<VignettesWindow>()},
        {menu::Warnings, make<WarningsWindow>()},
        {menu::Export, make<ExportWindow>()},
        {menu::Import,
         [](QWidget *parent, MainWindow *main) -> QDialog * {
             // A null main window is allowed here; the import window then gets an empty file name.
             return new ImportWindow(main ? main->importFileName() : QString(), parent);
         }},
        {menu::Reports, make<ReportSelectionWindow>()},
        {menu::Check, make<AuditWindow>()},
        {menu::Backup, make<BackupWindow>()},
        {menu::Settings, make<SettingsWindow>()},
    };
}

} // namespace zirp
