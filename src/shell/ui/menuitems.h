#pragma once
#include <QLatin1String>

// The main menu's items by name. The names are the items' object names: the window
// registry, the menu's enabling rules and the tests find the items by them, so they are
// written here once.
namespace zirp::menu {

inline constexpr QLatin1String File{"fileMenu"};
inline constexpr QLatin1String NewDatabase{"newDatabaseItem"};
inline constexpr QLatin1String OpenDatabase{"openDatabaseItem"};
// The last opened files follow as "recentFileItem1" to "recentFileItem5".
inline constexpr QLatin1String RecentFilePrefix{"recentFileItem"};
inline constexpr QLatin1String FuelPrices{"fuelPricesItem"};
inline constexpr QLatin1String Cars{"carsMenu"};
inline constexpr QLatin1String CarRegister{"carRegisterItem"};
inline constexpr QLatin1String Refuellings{"refuellingsItem"};
inline constexpr QLatin1String Services{"servicesItem"};
inline constexpr QLatin1String Vignettes{"vignettesItem"};
inline constexpr QLatin1String Warnings{"warningsItem"};
inline constexpr QLatin1String Destinations{"destinationsItem"};
inline constexpr QLatin1String ManualBooking{"manualBookingItem"};
inline constexpr QLatin1String Generation{"generationItem"};
inline constexpr QLatin1String Reports{"reportsItem"};
inline constexpr QLatin1String Check{"checkItem"};
inline constexpr QLatin1String Export{"exportItem"};
inline constexpr QLatin1String Import{"importItem"};
inline constexpr QLatin1String Backup{"backupItem"};
inline constexpr QLatin1String Settings{"settingsItem"};
inline constexpr QLatin1String Help{"helpItem"};
inline constexpr QLatin1String Exit{"exitItem"};

} // namespace zirp::menu
