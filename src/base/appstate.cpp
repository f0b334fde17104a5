/*
 * Keeps the single program-wide state object and derives from it the database folder, the
 * command-line flag and the printout header and footer texts.
 */
#include "base/appstate.h"

#include <QFileInfo>
#include <QStringList>

namespace zirp {

// A function-local static, built on the first call and the same object for the whole run.
AppState &appState()
{
    static AppState state;
    return state;
}

QString AppState::databaseFolder() const
{
    return QFileInfo(databasePath).absolutePath();
}

bool menetlevelFromArguments(const QStringList &arguments)
{
    // arguments[0] is the program itself.
    return arguments.size() > 1 && arguments[1] == QLatin1String("-menetlevel");
}

QString printHeaderText()
{
    const AppState &s = appState();
    // Both choices end with the version text; csokk_fejlec only picks the prefix.
    return s.settings.csokk_fejlec ? QStringLiteral("Útnyilvántartó program: Vendrik ") + s.version
                                   : QStringLiteral("Zirpenda ") + s.version;
}

QString makerWebAddress()
{
    return QStringLiteral(ZIRP_WEB_ADDRESS);
}

QString makerMailAddress()
{
    return QStringLiteral(ZIRP_MAIL_ADDRESS);
}

QString printFooterText()
{
    return QStringLiteral("Bővebb információ a programról: ") + makerWebAddress();
}

} // namespace zirp
