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
const QString kFilter = QStringLiteral("Zirpenda adatbázis (*.zsd)");
}

BackupWindow::BackupWindow(QWidget *parent) : CommandDialog(parent)
{
    setObjectName(QStringLiteral("Tbiztonsagimentes"));
    setWindowTitle(QStringLiteral("Biztonsági mentés"));

    auto *layout = new QVBoxLayout(this);
    Label1 = new QLabel(QStringLiteral(
        "A \"Mentés...\" gomb a teljes adatbázist (a legutolsó változásokkal együtt) egyetlen fájlba menti, a program "
        "futása közben is. Ezt a fájlt tegye biztonságos helyre (például pendrive-ra).\n\n"
        "A \"Visszaállítás...\" gomb egy korábbi mentést tölt vissza: a program előbb ellenőrzi a kiválasztott fájlt, "
        "és csak ép mentéssel cseréli le az adatbázist. A mentés óta rögzített adatok ekkor elvesznek."), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    Label1->setMinimumWidth(420);
    layout->addWidget(Label1);

    mentes = new QPushButton(QStringLiteral("Mentés..."), this);
    mentes->setObjectName(QStringLiteral("mentes"));
    visszaallitas = new QPushButton(QStringLiteral("Visszaállítás..."), this);
    visszaallitas->setObjectName(QStringLiteral("visszaallitas"));
    Button1 = new QPushButton(QStringLiteral("Kilépés"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(mentes);
    buttons->addWidget(visszaallitas);
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    layout->addLayout(buttons);

    connect(mentes, &QPushButton::clicked, this, &BackupWindow::mentesClick);
    connect(visszaallitas, &QPushButton::clicked, this, &BackupWindow::visszaallitasClick);
    connect(Button1, &QPushButton::clicked, this, [this] { leave(); });
}

QString BackupWindow::databasePath() const
{
    return appState().databasePath;
}

void BackupWindow::mentesClick()
{
    const QString target = prompt::saveFileName(this, QStringLiteral("Biztonsági mentés"),
                                                appState().databaseFolder() + u'/' + defaultBackupFileName(), kFilter,
                                                QStringLiteral("zsd"));
    if (target.isEmpty())
        return;
    QString error;
    bool ok = false;
    {
        BusyCursor busy;
        ok = backupDatabase(db(), target, &error);
    }
    if (ok)
        prompt::information(this, QStringLiteral("A biztonsági mentés elkészült: %1")
                                      .arg(QDir::toNativeSeparators(target)));
    else
        prompt::error(this, error);
}

void BackupWindow::visszaallitasClick()
{
    const QString source = prompt::openFileName(this, QStringLiteral("Visszaállítás biztonsági mentésből"),
                                                appState().databaseFolder(), kFilter, QStringLiteral("zsd"));
    if (source.isEmpty())
        return;
    if (!prompt::question(this, QStringLiteral("Biztosan visszaállítja az adatbázist a(z) %1 mentésből? A jelenlegi "
                                               "adatbázis helyére a mentés kerül, a mentés óta rögzített adatok "
                                               "elvesznek.").arg(QDir::toNativeSeparators(source))))
        return;
    QString error;
    bool ok = false;
    {
        BusyCursor busy;
        ok = restoreDatabase(source, databasePath(), &error);
    }
    if (ok)
        prompt::information(this, QStringLiteral("Az adatbázis visszaállítása sikerült."));
    else
        prompt::error(this, error);
}

} // namespace zirp
