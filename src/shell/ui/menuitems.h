#pragma once
#include <QLatin1String>

// The main menu's items by name. The names are the items' object names: the window
// registry, the menu's enabling rules and the help topics find the items by them, so
// they are written here once.
namespace zirp::menu {

inline constexpr QLatin1String File{"Fajl1"};
inline constexpr QLatin1String NewDatabase{"Ujadatbazis1"};
inline constexpr QLatin1String OpenDatabase{"Adatbazismegnyitasa1"};
// The last opened files follow as "Legutobbi1" to "Legutobbi5".
inline constexpr QLatin1String RecentFilePrefix{"Legutobbi"};
inline constexpr QLatin1String FuelPrices{"Vrosok1"};
inline constexpr QLatin1String Cars{"Autk1"};
inline constexpr QLatin1String CarRegister{"Gpjrmveknyilvntartsa1"};
inline constexpr QLatin1String Refuellings{"ankolsoknyilvntartsa1"};
inline constexpr QLatin1String Services{"Szervizelseknyilvntartsa1"};
inline constexpr QLatin1String Vignettes{"Autplyamatricknyilvntartsa1"};
inline constexpr QLatin1String Warnings{"Figyelmeztetseknyilvntartsa1"};
inline constexpr QLatin1String Destinations{"ticlok1"};
inline constexpr QLatin1String ManualBooking{"Kziknyvels1"};
inline constexpr QLatin1String Generation{"Automatngenerltadatok1"};
inline constexpr QLatin1String Reports{"Jelentsek1"};
inline constexpr QLatin1String Export{"Exportls1"};
inline constexpr QLatin1String Import{"Importls1"};
inline constexpr QLatin1String Backup{"Biztonsgimentes1"};
inline constexpr QLatin1String Settings{"Frissts1"};
inline constexpr QLatin1String Help{"Segtsg1"};
inline constexpr QLatin1String Exit{"Kilps1"};

} // namespace zirp::menu
