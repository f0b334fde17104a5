#include "base/qttexts.h"
#include "shell/ui/mainform.h"

#include <QApplication>
#include <QScreen>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // The user's data folder and the desktop entry (its icon on Wayland) are found by these names.
    QApplication::setApplicationName(QStringLiteral("Zirpenda"));
    QGuiApplication::setDesktopFileName(QStringLiteral("hu.zirpenda.Zirpenda"));
    zirp::installHungarianQtTexts();

    zirp::Tmainform mainform;
    if (!mainform.startProgram(QCoreApplication::applicationDirPath(), app.arguments()))
        return 1;
    mainform.adjustSize();
    if (QScreen *screen = QGuiApplication::primaryScreen())
        mainform.move(screen->availableGeometry().center() - mainform.rect().center());
    mainform.show();
    return app.exec();
}
