/*
 * Builds the main window's menu bar and a status line of row counts. Every menu item is registered
 * by name in `items` and routed through runCommand. FormCreate must run first: it checks the date
 * format, checks rdb.zsd beside the program read-only, opens it and fills the shared AppState. The
 * first show queues one refresh that sets which items are enabled and shows the expiry and warning
 * boxes. standardCommand builds a command's window from its factory, runs it modally, refreshes
 * and may chain to a follow-up command, and only the exit item lets the window close.
 */
#include "shell/ui/mainform.h"
#include "shell/ui/menuitems.h"

#include "base/appstate.h"
#include "base/regional.h"
#include "base/ui/busy.h"
#include "base/ui/help.h"
#include "base/ui/prompt.h"
#include "shell/ui/windows.h"
#include "data/backup.h"
#include "data/database.h"
#include "data/dbcheck.h"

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

// The database error text for rdb.zsd with the driver kind in brackets: kind "QSQLITE" adds "
// [QSQLITE]" to the end.
QString connectionFailedMessage(const QString &message, const QString &kind)
{
    return databaseErrorMessage(QStringLiteral("rdb.zsd"), message) + QStringLiteral(" [%1]").arg(kind);
}

Tmainform::Tmainform(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("Tmainform"));
    // CustomizeWindowHint with only the title hint leaves the title bar without its buttons, so it
    // offers no close box.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    MainMenu1 = menuBar();
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    addItem(nullptr, QStringLiteral("Üzemanyagok"), menu::FuelPrices);
    QMenu *cars = MainMenu1->addMenu(QStringLiteral("Autók"));
    cars->menuAction()->setObjectName(menu::Cars);
    items.insert(menu::Cars, cars->menuAction());
    addItem(cars, QStringLiteral("Gépjárművek nyilvántartása"), menu::CarRegister);
    addItem(cars, QStringLiteral("Tankolások nyilvántartása"), menu::Refuellings);
    addItem(cars, QStringLiteral("Szervizelések nyilvántartása"), menu::Services);
    addItem(cars, QStringLiteral("Autópálya matricák nyilvántartása"), menu::Vignettes);
    addItem(cars, QStringLiteral("Figyelmeztetések nyilvántartása"), menu::Warnings);
    addItem(nullptr, QStringLiteral("Úticélok"), menu::Destinations);
    addItem(nullptr, QStringLiteral("Kézi könyvelés"), menu::ManualBooking);
    addItem(nullptr, QStringLiteral("Automata könyvelés"), menu::Generation);
    addItem(nullptr, QStringLiteral("Jelentések"), menu::Reports);
    addItem(nullptr, QStringLiteral("Exportálás"), menu::Export);
    addItem(nullptr, QStringLiteral("Importálás"), menu::Import);
    addItem(nullptr, QStringLiteral("Biztonsági mentés"), menu::Backup);
    addItem(nullptr, QStringLiteral("Beállítások"), menu::Settings);
    addItem(nullptr, QStringLiteral("Segítség"), menu::Help);
    addItem(nullptr, QStringLiteral("Kilépés"), menu::Exit);

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setWordWrap(true);
    Label1->setMinimumHeight(16);
    Label1->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setCentralWidget(Label1);
    setFixedWidth(1016);

    // Done last in the constructor; a later setWindowFactory for the same name replaces the
    // default, since QHash::insert overwrites.
    installDefaultFactories();
}

QAction *Tmainform::addItem(QMenu *menu, const QString &caption, const QString &name)
{
    QAction *a = menu ? menu->addAction(caption) : MainMenu1->addAction(caption);
    a->setObjectName(name);
    items.insert(name, a);
    // A null menu puts the action straight on the menu bar; the name is captured by value, so a
    // click takes the same path as a call to runCommand from code.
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
    // The database is expected directly in programDir under the fixed name rdb.zsd; a missing file
    // ends start-up before any check touches it.
    const QString dbPath = programDir + QStringLiteral("/rdb.zsd");
    if (!QFileInfo::exists(dbPath)) {
        prompt::error(this, missingDatabaseMessage());
        return false;
    }
    // Looked at read-only before anything may write to it or switch its journal: a wrong,
    // empty or damaged file is left exactly as it was.
    const bool unclean = m_previousRunUnclean || hasLeftoverJournal(dbPath);
    // unclean joins the flag from setPreviousRunUnclean with a journal left beside the file;
    // either one is passed to the check.
    const DatabaseFileCheck check = checkDatabaseFile(dbPath, unclean, true);
    if (!check.ok()) {
        prompt::error(this, check.message);
        return false;
    }
    QString error;
    if (!openDatabase(dbPath, &error)) {
        prompt::error(this, connectionFailedMessage(error, QStringLiteral("QSQLITE")));
        return false;
    }
    // AppState's folder, settings and menetlevel are filled only once the database is open; any
    // earlier false return leaves them as they were.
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
    // Only the first show refreshes; a later show brings no repeat of the warning boxes.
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
    // One MenuEnabling decides the items: perCarCommands alone governs the six items in the loop,
    // and booking governs both booking items.
    const MenuEnabling m = menuEnablingFor(counts);
    items[menu::CarRegister]->setEnabled(m.carRegister);
    for (QLatin1String name : {menu::Destinations, menu::Refuellings, menu::Services, menu::Vignettes,
                               menu::Warnings, menu::Export})
        items[name]->setEnabled(m.perCarCommands);
    items[menu::ManualBooking]->setEnabled(m.booking);
    items[menu::Generation]->setEnabled(m.booking);
    items[menu::Reports]->setEnabled(m.reports);
    Label1->setText(statusLineText(counts, m_referenceCounts));

    // One information box per plate returned, shown again on every refresh, so also after every
    // command window.
    for (const QString &plate : carsWithExpiringDocuments())
        prompt::information(this, expiringDocumentMessage(plate));

    runWarningCheck(this);
}

void Tmainform::runCommand(const QString &itemName)
{
    // Exit and Help go straight to their handlers without the enabled check or a factory; Import
    // first asks for its file.
    if (itemName == menu::Exit)
        Kilps1Click();
    else if (itemName == menu::Help)
        Segtsg1Click();
    else if (itemName == menu::Import)
        Importls1Click();
    else
        standardCommand(itemName);
}

void Tmainform::standardCommand(const QString &itemName)
{
    QAction *item = items.value(itemName);
    // A disabled item does nothing; because the item is disabled from before its window is built
    // until after it closes, this also turns away a nested call for the same command.
    if (!item || !item->isEnabled())
        return;
    QDialog *window = nullptr;
    {
        BusyCursor busy;
        item->setEnabled(false);
        auto f = m_factories.constFind(itemName);
        // No factory, or an empty one, leaves window null and brings the not-available message
        // below.
        if (f != m_factories.constEnd() && *f)
            window = (*f)(this, this);
    }
    if (window) {
        window->setWindowModality(Qt::ApplicationModal);
        window->exec();
    } else {
        prompt::information(this, QStringLiteral("Ez a funkció ebben a változatban még nem érhető el."));
    }
    // Refresh runs once the window has closed, so the counts and enabled items reflect what it
    // changed.
    RefreshMainWindow();
    item->setEnabled(true);
    // A window may ask for another command's window once it is closed (the generation window
    // for the price window when a month has no price).
    const QString followUp = window ? window->property("followUpCommand").toString() : QString();
    // followUp was read from the window before this delete; comparing it with itemName keeps a
    // window from reopening itself.
    delete window;
    if (!followUp.isEmpty() && followUp != itemName)
        standardCommand(followUp);
}

void Tmainform::Importls1Click()
{
    const QString file = prompt::openFileName(this, QStringLiteral("Importálás"), QString(),
                                              QStringLiteral("Imported ZIRP Datas (IZD) (*.izd)"),
                                              QStringLiteral("izd"));
    if (file.isEmpty())
        return;
    // Stored before the command runs, so the import window's factory can read it through
    // importFileName.
    m_importFile = file;
    standardCommand(menu::Import);
}

void Tmainform::Segtsg1Click()
{
    QAction *item = items.value(menu::Help);
    item->setEnabled(false);
    // The help window has no parent while the main window is hidden, as when FormCreate shows the
    // description before the first show.
    Thelp help(isVisible() ? this : nullptr);
    prompt::showWindow(help);
    item->setEnabled(true);
}

void Tmainform::Kilps1Click()
{
    // Settings go to the ini file first, then the database is checkpointed and closed, and only
    // then does the window close.
    appState().settings.write(appState().iniPath);
    // The database file alone is then complete: a copy of it holds every change.
    checkpointAndClose();
    m_quitting = true;
    close();
    QApplication::quit();
}

void Tmainform::keyPressEvent(QKeyEvent *e)
{
    // When isAltF4 matches, the key is dropped before the base handler sees it.
    if (isAltF4(e))
        return;
    QMainWindow::keyPressEvent(e);
}

void Tmainform::closeEvent(QCloseEvent *e)
{
    // Only "Kilépés" ends the program.
    if (!m_quitting) {
        // Ignoring the event keeps the window open for every close request that does not come
        // through Kilps1Click.
        e->ignore();
        return;
    }
    QMainWindow::closeEvent(e);
}

} // namespace zirp
