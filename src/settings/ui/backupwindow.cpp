/*
 * A dialog with two actions on the open database: saving it to one chosen file, and restoring it
 * from such a file. Each action asks for a file through the prompt helpers and runs the data call
 * under a busy cursor. It then reports success, or shows the error text the call filled in.
 */
#include "settings/ui/backupwindow.h"

#include "base/appstate.h"
#include "base/ui/busy.h"
#include "base/ui/prompt.h"
#include "data/backup.h"
#include "data/database.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zirp {

namespace {
// Both file dialogs offer only this filter, and "zsd" is passed as the default suffix.
const QString kFilter = QStringLiteral("Zirpenda adatbázis (*.zsd)");
}

BackupWindow::BackupWindow(QWidget *parent) : CommandDialog(parent)
{
    setObjectName(QStringLiteral("Tbiztonsagimentes"));
    setWindowTitle(QStringLiteral("Biztonsági mentés"));

    auto *layout = new QVBoxLayout(this);
    explanation = new QLabel(QStringLiteral(
        "A \"Mentés...\" gomb a teljes adatbázist (a legutolsó változásokkal együtt) egyetlen fájlba menti, a program "
        "futása közben is. Ezt a fájlt tegye biztonságos helyre (például pendrive-ra).\n\n"
        "A \"Visszaállítás...\" gomb egy korábbi mentést tölt vissza: a program előbb ellenőrzi a kiválasztott fájlt, "
        "és csak ép mentéssel cseréli le az adatbázist. A mentés óta rögzített adatok ekkor elvesznek."), this);
    explanation->setObjectName(QStringLiteral("Label1"));
    explanation->setWordWrap(true);
    explanation->setMinimumWidth(420);
    layout->addWidget(explanation);

    backupButton = new QPushButton(QStringLiteral("Mentés..."), this);
    backupButton->setObjectName(QStringLiteral("mentes"));
    restoreButton = new QPushButton(QStringLiteral("Visszaállítás..."), this);
    restoreButton->setObjectName(QStringLiteral("visszaallitas"));
    closeButton = new QPushButton(QStringLiteral("Kilépés"), this);
    closeButton->setObjectName(QStringLiteral("Button1"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(backupButton);
    buttons->addWidget(restoreButton);
    buttons->addStretch(1);
    buttons->addWidget(closeButton);
    layout->addLayout(buttons);

    connect(backupButton, &QPushButton::clicked, this, &BackupWindow::onBackupClicked);
    connect(restoreButton, &QPushButton::clicked, this, &BackupWindow::onRestoreClicked);
    // The close button goes through leave rather than closing the dialog directly.
    connect(closeButton, &QPushButton::clicked, this, [this] { leave(); });
}

// Read from the application state on each call, so the window always works on whichever database
// is open.
QString BackupWindow::databasePath() const
{
    return appState().databasePath;
}

void BackupWindow::onBackupClicked()
{
    // The suggested name sits in the database's folder; an empty answer means the user cancelled.
    const QString target = prompt::saveFileName(this, QStringLiteral("Biztonsági mentés"),
                                                appState().databaseFolder() + u'/' + defaultBackupFileName(), kFilter,
                                                QStringLiteral("zsd"));
    if (target.isEmpty())
        return;
    QString error;
    bool ok = false;
    {
        // The busy cursor covers only the backup call, so it is gone before the message box opens.
        BusyCursor busy;
        ok = backupDatabase(db(), target, &error);
    }
    if (ok)
        prompt::information(this, QStringLiteral("A biztonsági mentés elkészült: %1")
                                      .arg(QDir::toNativeSeparators(target)));
    else
        prompt::error(this, error);
}

void BackupWindow::onRestoreClicked()
{
    const QString source = prompt::openFileName(this, QStringLiteral("Visszaállítás biztonsági mentésből"),
                                                appState().databaseFolder(), kFilter, QStringLiteral("zsd"));
    if (source.isEmpty())
        return;
    // Restoring replaces the open database, so it runs only after an explicit yes; declining
    // leaves everything as it was.
    if (!prompt::question(this, QStringLiteral("Biztosan visszaállítja az adatbázist a(z) %1 mentésből? A jelenlegi "
                                               "adatbázis helyére a mentés kerül, a mentés óta rögzített adatok "
                                               "elvesznek.").arg(QDir::toNativeSeparators(source))))
        return;
    QString error;
    bool ok = false;
    {
        BusyCursor busy;
        // Whatever restoreDatabase reports in error is shown unchanged.
        ok = restoreDatabase(source, databasePath(), &error);
    }
    if (ok)
        prompt::information(this, QStringLiteral("Az adatbázis visszaállítása sikerült."));
    else
        prompt::error(this, error);
}

} // namespace zirp
