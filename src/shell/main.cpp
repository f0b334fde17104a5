#include "base/appstate.h"
#include "shell/instance.h"
#include "shell/sayings.h"
#include "base/settings.h"
#include "shell/ui/mainform.h"
#include "base/ui/prompt.h"

#include <QApplication>
#include <QFileInfo>
#include <QScreen>
#include <random>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString programDir = QCoreApplication::applicationDirPath();
    zirp::appState().programDir = programDir;
    zirp::appState().iniPath = zirp::settingsPathFor(QCoreApplication::applicationFilePath());
    const bool idezet = zirp::Settings::readIdezet(zirp::appState().iniPath);

    const QString dbPath = programDir + QStringLiteral("/rdb.zsd");
    if (!QFileInfo::exists(dbPath)) {
        zirp::prompt::error(nullptr, zirp::missingDatabaseAtEntryMessage());
        return 1;
    }
    // One copy per database, whoever starts it: the lock lives beside the file.
    zirp::SingleInstance instance = zirp::SingleInstance::forDatabase(dbPath);
    switch (instance.acquire()) {
    case zirp::SingleInstance::Outcome::Acquired:
        break;
    case zirp::SingleInstance::Outcome::HeldByAnother:
        zirp::prompt::error(nullptr, zirp::secondInstanceMessage());
        return 1;
    case zirp::SingleInstance::Outcome::FolderNotWritable:
        zirp::prompt::error(nullptr, zirp::lockFolderMessage(programDir));
        return 1;
    }

    if (idezet) {
        const QStringList sayings = zirp::loadSayings(programDir + QStringLiteral("/sayings.txt"));
        std::mt19937 rng{std::random_device{}()};
        const int index = zirp::pickSayingIndex(int(sayings.size()), rng);
        if (index >= 0)
            zirp::prompt::information(nullptr, zirp::sayingMessage(sayings[index]));
    }
    QApplication::setApplicationName(QStringLiteral("Zirpenda"));

    zirp::Tmainform mainform;
    mainform.setPreviousRunUnclean(instance.recoveredStaleLock());
    if (!mainform.FormCreate(programDir, app.arguments()))
        return 1;
    mainform.adjustSize();
    if (QScreen *screen = QGuiApplication::primaryScreen())
        mainform.move(screen->availableGeometry().center() - mainform.rect().center());
    mainform.show();
    return app.exec();
}
