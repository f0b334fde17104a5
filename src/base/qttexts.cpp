/*
 * Loads Qt's own Hungarian texts into the running application. It fails when there is no
 * application object.
 */
#include "base/qttexts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace zirp {

bool installHungarianQtTexts()
{
    auto *app = QCoreApplication::instance();
    if (!app)
        return false;
    // Parenting the translator to the application keeps an installed translator alive; a failed
    // one is deleted at once.
    auto *translator = new QTranslator(app);
    if (!translator->load(QStringLiteral("qtbase_hu"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))
        || !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return false;
    }
    return true;
}

} // namespace zirp
