#pragma once
#include "base/settings.h"

#include <QString>

namespace zirp {

// What the main window owns and every other window reads: the settings fields,
// the version text and the command-line flag.
struct AppState {
    Settings settings;
    QString version = QStringLiteral(ZIRP_VERSION_TEXT);
    bool menetlevel = false;
    QString programDir;    // folder of the program
    QString databasePath;  // the open database; backups and file dialogs start beside it
    QString iniPath;       // the open database's own settings file

    QString databaseFolder() const;
};

AppState &appState();

// "-menetlevel" as the first argument, exactly, sets the flag.
bool menetlevelFromArguments(const QStringList &arguments);

// The page header of printouts: reduced when csokk_fejlec is on.
QString printHeaderText();
// The page footer's right-hand text with the maker's web address.
QString printFooterText();
QString makerWebAddress();
QString makerMailAddress();

} // namespace zirp
