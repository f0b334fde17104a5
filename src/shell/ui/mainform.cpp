#include "shell/ui/mainform.h"

#include "base/appstate.h"
#include "base/regional.h"
#include "base/ui/busy.h"
#include "base/ui/help.h"
#include "base/ui/prompt.h"
#include "shell/ui/windows.h"
#include "data/database.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTimer>

namespace zirp {

QString dateFormatMessage(const QString &currentFormat)
{
    return QStringLiteral("HIBA: a területi beállításoknál a dátumformátum nem megfelelő!\n\rA helyes formátum: "
                          "ÉÉÉÉ.HH.NN vagy ÉÉÉÉ.HH.N\n\rA jelenlegi beállítás :")
        + currentFormat;
}

QString missingDatabaseAtEntryMessage()
{
    return QStringLiteral("Hiba: Az rdb.zsd adatbázisfile nem található! Kérem ellenőrizze, hogy a program össze "
                          "file-ját kitömörítésre került!");
}

QString missingDatabaseMessage()
{
    return QStringLiteral("HIBA: az RDB.ZSD adatbázisfile nem található!");
}

QString connectionFailedMessage(const QString &message, const QString &kind)
{
    return QStringLiteral("Hiba keletkezett az adatbázis megnyitása során. Üzenet: %1 (%2)").arg(message, kind);
}

Tmainform::Tmainform(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("Tmainform"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    MainMenu1 = menuBar();
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    addItem(nullptr, QStringLiteral("Üzemanyagok"), QStringLiteral("Vrosok1"));
    QMenu *cars = MainMenu1->addMenu(QStringLiteral("Autók"));
    cars->menuAction()->setObjectName(QStringLiteral("Autk1"));
    items.insert(QStringLiteral("Autk1"), cars->menuAction());
    addItem(cars, QStringLiteral("Gépjárművek nyilvántartása"), QStringLiteral("Gpjrmveknyilvntartsa1"));
    addItem(cars, QStringLiteral("Tankolások nyilvántartása"), QStringLiteral("ankolsoknyilvntartsa1"));
    addItem(cars, QStringLiteral("Szervizelések nyilvántartása"), QStringLiteral("Szervizelseknyilvntartsa1"));
    addItem(cars, QStringLiteral("Autópálya matricák nyilvántartása"), QStringLiteral("Autplyamatricknyilvntartsa1"));
    addItem(cars, QStringLiteral("Figyelmeztetések nyilvántartása"), QStringLiteral("Figyelmeztetseknyilvntartsa1"));
    addItem(nullptr, QStringLiteral("Úticélok"), QStringLiteral("ticlok1"));
    addItem(nullptr, QStringLiteral("Kézi könyvelés"), QStringLiteral("Kziknyvels1"));
    addItem(nullptr, QStringLiteral("Automata könyvelés"), QStringLiteral("Automatngenerltadatok1"));
    addItem(nullptr, QStringLiteral("Jelentések"), QStringLiteral("Jelentsek1"));
    addItem(nullptr, QStringLiteral("Exportálás"), QStringLiteral("Exportls1"));
    addItem(nullptr, QStringLiteral("Importálás"), QStringLiteral("Importls1"));
    addItem(nullptr, QStringLiteral("Beállítások"), QStringLiteral("Frissts1"));
    addItem(nullptr, QStringLiteral("Segítség"), QStringLiteral("Segtsg1"));
    addItem(nullptr, QStringLiteral("Kilépés"), QStringLiteral("Kilps1"));

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setWordWrap(true);
    Label1->setMinimumHeight(16);
    Label1->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setCentralWidget(Label1);
    setFixedWidth(1016);

    installDefaultFactories();
}

QAction *Tmainform::addItem(QMenu *menu, const QString &caption, const QString &name)
{
    QAction *a = menu ? menu->addAction(caption) : MainMenu1->addAction(caption);
    a->setObjectName(name);
    items.insert(name, a);
    connect(a, &QAction::triggered, this, [this, name] { runCommand(name); });
    return a;
}

void Tmainform::setWindowFactory(const QString &itemName, WindowFactory factory)
{
    m_factories.insert(itemName, std::move(factory));
}

void Tmainform::installDefaultFactories()
{
    for (const CommandWindow &c : commandWindows())
        setWindowFactory(c.itemName, c.create);
}

bool Tmainform::FormCreate(const QString &programDir, const QStringList &arguments, bool showDescription)
{
    AppState &state = appState();
    state.version = QStringLiteral(ZIRP_VERSION_TEXT);
    const QString caption = QStringLiteral("Zirpenda - Z.I.R.P ") + state.version;
    setWindowTitle(caption);
    QApplication::setApplicationDisplayName(QString());
    QApplication::setApplicationName(caption);

    const QString format = regional::shortDateFormat();
    if (!regional::isShortDateFormatAcceptable(format)) {
        prompt::error(this, dateFormatMessage(format));
        return false;
    }
    const QString dbPath = programDir + QStringLiteral("/rdb.zsd");
    if (!QFileInfo::exists(dbPath)) {
        prompt::error(this, missingDatabaseMessage());
        return false;
    }
    QString error;
    if (!openDatabase(dbPath, &error)) {
        prompt::error(this, connectionFailedMessage(error, QStringLiteral("QSQLITE")));
        return false;
    }
    state.programDir = programDir;
    state.settings = Settings::read(state.iniPath);
    state.menetlevel = menetlevelFromArguments(arguments);
    if (showDescription)
        Segtsg1Click();
    return true;
}

void Tmainform::showEvent(QShowEvent *e)
{
    QMainWindow::showEvent(e);
    if (!m_refreshedOnShow) {
        m_refreshedOnShow = true;
        // After the window is on screen, so that the warning boxes stand over it.
        QTimer::singleShot(0, this, &Tmainform::RefreshMainWindow);
    }
}

void Tmainform::RefreshMainWindow()
{
    const TableCounts counts = countUserTables();
    if (!m_referenceCounted) {
        // The reference tables never change while the program runs: count them once.
        m_referenceCounts = countReferenceTables();
        m_referenceCounted = true;
    }
    const MenuEnabling m = menuEnablingFor(counts);
    items[QStringLiteral("Gpjrmveknyilvntartsa1")]->setEnabled(m.carRegister);
    for (const char *name : {"ticlok1", "ankolsoknyilvntartsa1", "Szervizelseknyilvntartsa1",
                             "Autplyamatricknyilvntartsa1", "Figyelmeztetseknyilvntartsa1", "Exportls1"})
        items[QLatin1String(name)]->setEnabled(m.perCarCommands);
    items[QStringLiteral("Kziknyvels1")]->setEnabled(m.booking);
    items[QStringLiteral("Automatngenerltadatok1")]->setEnabled(m.booking);
    items[QStringLiteral("Jelentsek1")]->setEnabled(m.reports);
    Label1->setText(statusLineText(counts, m_referenceCounts));

    for (const QString &plate : carsWithExpiringDocuments())
        prompt::information(this, expiringDocumentMessage(plate));

    runWarningCheck(this);
}

void Tmainform::runCommand(const QString &itemName)
{
    if (itemName == QLatin1String("Kilps1"))
        Kilps1Click();
    else if (itemName == QLatin1String("Segtsg1"))
        Segtsg1Click();
    else if (itemName == QLatin1String("Importls1"))
        Importls1Click();
    else
        standardCommand(itemName);
}

void Tmainform::standardCommand(const QString &itemName)
{
    QAction *item = items.value(itemName);
    if (!item || !item->isEnabled())
        return;
    QDialog *window = nullptr;
    {
        BusyCursor busy;
        item->setEnabled(false);
        auto f = m_factories.constFind(itemName);
        if (f != m_factories.constEnd() && *f)
            window = (*f)(this, this);
    }
    if (window) {
        window->setWindowModality(Qt::ApplicationModal);
        window->exec();
    } else {
        prompt::information(this, QStringLiteral("Ez a funkció ebben a változatban még nem érhető el."));
    }
    RefreshMainWindow();
    item->setEnabled(true);
    delete window;
}

void Tmainform::Importls1Click()
{
    const QString file = prompt::openFileName(this, QStringLiteral("Importálás"), QString(),
                                              QStringLiteral("Imported ZIRP Datas (IZD) (*.izd)"),
                                              QStringLiteral("izd"));
    if (file.isEmpty())
        return;
    m_importFile = file;
    standardCommand(QStringLiteral("Importls1"));
}

void Tmainform::Segtsg1Click()
{
    QAction *item = items.value(QStringLiteral("Segtsg1"));
    item->setEnabled(false);
    Thelp help(isVisible() ? this : nullptr);
    prompt::showWindow(help);
    item->setEnabled(true);
}

void Tmainform::Kilps1Click()
{
    appState().settings.write(appState().iniPath);
    closeDatabase();
    m_quitting = true;
    close();
    QApplication::quit();
}

void Tmainform::keyPressEvent(QKeyEvent *e)
{
    if (isAltF4(e))
        return;
    QMainWindow::keyPressEvent(e);
}

void Tmainform::closeEvent(QCloseEvent *e)
{
    // Only "Kilépés" ends the program.
    if (!m_quitting) {
        e->ignore();
        return;
    }
    QMainWindow::closeEvent(e);
}

} // namespace zirp
