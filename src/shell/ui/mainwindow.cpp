/*
 * Runs the main window over a DatabaseSession that can be swapped while the program runs: the File
 * menu creates or opens a .zsd file, and the recent-files list adds one numbered item per
 * remembered path. Start-up goes through beginStart and then either startOn with a given path or
 * startProgram, which tries the first remembered file and falls back to the prepared default
 * database. Every successful open passes through databaseOpened, which shows the session's
 * notices, records the file and starts a 100 ms timer polling for the damage check's verdict.
 * Commands open modal windows from factories keyed by item name, and every exit path closes the
 * session before quitting.
 */
#include "shell/ui/mainwindow.h"
#include "shell/ui/menuitems.h"

#include "base/appstate.h"
#include "base/regional.h"
#include "base/ui/busy.h"
#include "base/ui/help.h"
#include "base/ui/prompt.h"
#include "shell/instance.h"
#include "shell/sayings.h"
#include "shell/ui/windows.h"
#include "data/backup.h"
#include "data/database.h"
#include "data/dbcheck.h"
#include "data/valuerules.h"
#include "exchange/packageformat.h"
#include "expenses/ui/warningcheck.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTimer>
#include <random>

namespace zirp {

QString dateFormatMessage(const QString &currentFormat)
{
    return QStringLiteral("HIBA: a területi beállításoknál a dátumformátum nem megfelelő!\n\rA helyes formátum: "
                          "ÉÉÉÉ.HH.NN vagy ÉÉÉÉ.HH.N\n\rA jelenlegi beállítás :")
        + currentFormat;
}

QString missingDatabaseMessage()
{
    return QStringLiteral("HIBA: az RDB.ZSD adatbázisfile nem található!");
}

QString connectionFailedMessage(const QString &message, const QString &kind, const QString &fileName)
{
    return databaseErrorMessage(fileName, message) + QStringLiteral(" [%1]").arg(kind);
}

// The path appears with native separators: on Windows, C:/data/a.zsd shows as C:\data\a.zsd.
QString missingDatabaseFileMessage(const QString &path)
{
    return QStringLiteral("A(z) %1 adatbázisfájl nem található. Kérem válasszon egy meglévő adatbázist, vagy "
                          "készítsen újat az \"Új adatbázis...\" menüponttal!").arg(QDir::toNativeSeparators(path));
}

QString alreadyOpenMessage(const QString &path)
{
    return QStringLiteral("A(z) %1 adatbázis már meg van nyitva, ezzel dolgozik a program.")
        .arg(QDir::toNativeSeparators(path));
}

QString noReferenceDatabaseMessage(const QString &programDir)
{
    return referenceDatabaseMissingText(programDir)
        + QStringLiteral(" Új adatbázis csak ennek másolataként készíthető. Hordozható használatkor tegye a fájlt a "
                         "program melletti share/zirpenda mappába, vagy telepítse újra a programot!");
}

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("Tmainform"));
    // The title bar keeps its close box; closeEvent turns it into the same exit as the menu.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);

    mainMenu = menuBar();
    mainMenu->setObjectName(QStringLiteral("MainMenu1"));
    m_fileMenu = mainMenu->addMenu(QStringLiteral("Fájl"));
    m_fileMenu->menuAction()->setObjectName(menu::File);
    // The File menu's own action is registered by hand, since addItem only creates leaf actions.
    items.insert(menu::File, m_fileMenu->menuAction());
    addItem(m_fileMenu, QStringLiteral("Új adatbázis..."), menu::NewDatabase);
    addItem(m_fileMenu, QStringLiteral("Adatbázis megnyitása..."), menu::OpenDatabase);
    // Recent files come after this separator, because rebuildRecentMenu appends them to the end of
    // this menu.
    m_fileMenu->addSeparator();
    addItem(nullptr, QStringLiteral("Üzemanyagok"), menu::FuelPrices);
    QMenu *cars = mainMenu->addMenu(QStringLiteral("Autók"));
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
    addItem(nullptr, QStringLiteral("Ellenőrzés"), menu::Check);
    addItem(nullptr, QStringLiteral("Exportálás"), menu::Export);
    addItem(nullptr, QStringLiteral("Importálás"), menu::Import);
    addItem(nullptr, QStringLiteral("Biztonsági mentés"), menu::Backup);
    addItem(nullptr, QStringLiteral("Beállítások"), menu::Settings);
    addItem(nullptr, QStringLiteral("Segítség"), menu::Help);
    addItem(nullptr, QStringLiteral("Kilépés"), menu::Exit);

    statusLine = new QLabel(this);
    statusLine->setObjectName(QStringLiteral("Label1"));
    statusLine->setAlignment(Qt::AlignCenter);
    statusLine->setWordWrap(true);
    statusLine->setMinimumHeight(16);
    statusLine->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setCentralWidget(statusLine);
    // Wide enough for every menu item in one row (none behind the menu bar's "››"), never
    // wider than the screen.
    int width = qMax(1016, mainMenu->sizeHint().width() + 24);
    // width is the larger of 1016 and the menu's hint plus 24, then cut to the screen: a 1100 hint
    // gives 1124, and a 1024-wide screen trims that to 1024.
    if (const QScreen *s = screen())
        width = qMin(width, s->availableGeometry().width());
    setFixedWidth(width);

    installDefaultFactories();

    // Polls every 100 ms once databaseOpened starts it; reportDamageCheck stops it at the first
    // verdict.
    m_damageWatch = new QTimer(this);
    m_damageWatch->setInterval(100);
    connect(m_damageWatch, &QTimer::timeout, this, &MainWindow::reportDamageCheck);
}

void MainWindow::reportDamageCheck()
{
    const std::optional<DatabaseFileCheck> found = damageCheckResult();
    if (!found)
        return;
    m_damageWatch->stop();
    // Only a Damaged verdict is reported; any other verdict just ends the polling. The box has no
    // parent while the window is hidden.
    if (found->verdict == DatabaseFileCheck::Verdict::Damaged)
        prompt::error(isVisible() ? this : nullptr, damagedDatabaseMessage(QFileInfo(m_session.path()).fileName()));
}

QAction *MainWindow::addItem(QMenu *menu, const QString &caption, const QString &name)
{
    // A null menu places the action on the menu bar itself; the name captured by value makes a
    // click run the same path as runCommand.
    QAction *a = menu ? menu->addAction(caption) : mainMenu->addAction(caption);
    a->setObjectName(name);
    items.insert(name, a);
    connect(a, &QAction::triggered, this, [this, name] { runCommand(name); });
    return a;
}

void MainWindow::setWindowFactory(const QString &itemName, WindowFactory factory)
{
    // QHash::insert replaces any factory already stored under the name, so a call after the
    // constructor overrides the default.
    m_factories.insert(itemName, std::move(factory));
}

void MainWindow::installDefaultFactories()
{
    for (const CommandWindow &c : commandWindows())
        setWindowFactory(c.itemName, c.create);
}

// Shared by both start paths: it sets the caption, refuses a bad short date format and reads
// menetlevel from the arguments, and it opens no database.
bool MainWindow::beginStart(const QStringList &arguments)
{
    AppState &state = appState();
    state.version = QStringLiteral(ZIRP_VERSION_TEXT);
    m_caption = QStringLiteral("Zirpenda - Z.I.R.P ") + state.version;
    setWindowTitle(m_caption);
    QApplication::setApplicationDisplayName(QString());
    QApplication::setApplicationName(m_caption);

    const QString format = regional::shortDateFormat();
    if (!regional::isShortDateFormatAcceptable(format)) {
        prompt::error(this, dateFormatMessage(format));
        return false;
    }
    state.menetlevel = menetlevelFromArguments(arguments);
    return true;
}

bool MainWindow::startInFolder(const QString &databaseFolder, const QStringList &arguments, bool showDescription)
{
    // The && stops before any open when beginStart fails; the file is always rdb.zsd in the given
    // folder.
    return beginStart(arguments) && startOn(databaseFolder + QStringLiteral("/rdb.zsd"), showDescription);
}

bool MainWindow::startOn(const QString &path, bool showDescription)
{
    const DatabaseSession::Result opened = m_session.open(path, m_previousRunUnclean);
    if (!opened.opened()) {
        // atStart is true, so a missing file gets the short start-up message.
        reportRefusal(opened, path, true);
        return false;
    }
    databaseOpened(opened);
    if (showDescription)
        onHelpClicked();
    return true;
}

bool MainWindow::startProgram(const QString &programDir, const QStringList &arguments)
{
    appState().programDir = programDir;
    setRecentFiles(RecentFiles(RecentFiles::storePathFor(programDir)));
    m_referenceDatabase = referenceDatabasePath(programDir);
    if (!beginStart(arguments))
        return false;

    // value(0) gives an empty string when the list is empty, which skips the remembered file.
    const QString remembered = m_recent.files().value(0);
    bool opened = false;
    // The remembered file is tried only while it still exists as a file and is not the default
    // database, which the fallback below opens anyway.
    if (!remembered.isEmpty() && QFileInfo(remembered).isFile()
        && !isSameFile(remembered, defaultDatabasePath(programDir))) {
        const DatabaseSession::Result r = m_session.open(remembered, m_previousRunUnclean);
        opened = r.opened();
        if (opened)
            databaseOpened(r);
        // A refused remembered file is reported; unless another copy holds the lock, start-up
        // falls back to the default database.
        if (!opened) {
            reportRefusal(r, remembered, true);
            // Another copy works on it: this one ends, as a second copy always has.
            if (r.outcome == DatabaseSession::Outcome::LockHeld)
                return false;
        }
    }
    if (!opened) {
        // Made only when it is needed: a user of company files elsewhere never gets it unasked.
        const PreparedDatabase fallback = prepareDefaultDatabase(programDir);
        if (!fallback.ok()) {
            prompt::error(this, fallback.error);
            return false;
        }
        // created is true when prepareDefaultDatabase made the file from the reference database,
        // and the user is told its path.
        if (fallback.created)
            prompt::information(this, createdFromReferenceMessage(fallback.path));
        const DatabaseSession::Result r = m_session.open(fallback.path, m_previousRunUnclean);
        if (!r.opened()) {
            reportRefusal(r, fallback.path, true);
            return false;
        }
        databaseOpened(r);
    }

    if (appState().settings.idezet) {
        const QStringList sayings = loadSayings(sayingsFilePath(programDir));
        // Seeded from std::random_device, so each start may show a different saying; an index
        // below 0 shows none.
        std::mt19937 rng{std::random_device{}()};
        const int index = pickSayingIndex(int(sayings.size()), rng);
        if (index >= 0)
            prompt::information(this, sayingMessage(sayings[index]));
    }
    // The description window is shown on every start here, after the database and the saying.
    onHelpClicked();
    return true;
}

void MainWindow::reportRefusal(const DatabaseSession::Result &result, const QString &path, bool atStart)
{
    using Outcome = DatabaseSession::Outcome;
    // Each outcome gets one message; Opened gets none, and AlreadyOpen gets only an information
    // box because that file stays in use.
    switch (result.outcome) {
    case Outcome::Opened:
        return;
    case Outcome::AlreadyOpen:
        prompt::information(this, alreadyOpenMessage(path));
        return;
    case Outcome::Missing:
        // At start the short fixed message; later the message with the path and the hint to choose
        // or create a database.
        prompt::error(this, atStart ? missingDatabaseMessage() : missingDatabaseFileMessage(path));
        return;
    case Outcome::LockHeld:
        prompt::error(this, secondInstanceMessage());
        return;
    case Outcome::LockFolderNotWritable:
        prompt::error(this, lockFolderMessage(QFileInfo(path).absolutePath()));
        return;
    case Outcome::OpenFailed:
        prompt::error(this, connectionFailedMessage(result.message, QStringLiteral("QSQLITE"), QFileInfo(path).fileName()));
        return;
    case Outcome::Refused:
    case Outcome::NotCreated:
        prompt::error(this, result.message);
        return;
    }
}

void MainWindow::databaseOpened(const DatabaseSession::Result &opened)
{
    // The notices come in a fixed order: unclean-end check, out-of-range rows, settings notice,
    // then the close notice as a warning.
    if (opened.uncleanEndChecked)
        prompt::information(this, uncleanEndCheckedMessage());
    // Rows another tool left out of range are offered for listing before a report meets them.
    const QList<OutOfRangeRow> broken = outOfRangeRowsEverywhere(kOutOfRangeListLimit);
    // The listing is shown only when the user answers yes; at most kOutOfRangeListLimit rows are
    // gathered.
    if (!broken.isEmpty() && prompt::question(this, outOfRangeQuestion(broken.size())))
        prompt::information(this, outOfRangeListing(broken));
    if (!opened.settingsNotice.isEmpty())
        prompt::information(this, opened.settingsNotice);
    if (!opened.closeNotice.isEmpty())
        prompt::warning(this, opened.closeNotice);
    setWindowTitle(m_caption + QStringLiteral(" - ") + QFileInfo(m_session.path()).fileName());
    QString error;
    // A failure to record the file is only warned about; the database stays open.
    if (!m_recent.remember(m_session.path(), &error))
        prompt::warning(this, error);
    rebuildRecentMenu();
    // Another file has other reference tables.
    m_referenceCounted = false;
    m_damageWatch->start();
}

void MainWindow::setRecentFiles(const RecentFiles &recent)
{
    m_recent = recent;
    rebuildRecentMenu();
}

void MainWindow::rebuildRecentMenu()
{
    // The old recent items leave items, the menu and memory before the new ones are made, so no
    // name keeps pointing at a deleted action.
    for (QAction *a : std::as_const(m_recentItems)) {
        items.remove(a->objectName());
        m_fileMenu->removeAction(a);
        delete a;
    }
    m_recentItems.clear();
    const QStringList files = m_recent.files();
    for (int i = 0; i < files.size(); ++i) {
        const QString path = files[i];
        // Names and captions count from 1: the third path gets the prefix plus "3" and the caption
        // "&3 path", the & making 3 its keyboard mnemonic.
        const QString name = QString(menu::RecentFilePrefix) + QString::number(i + 1);
        QAction *a = m_fileMenu->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(QDir::toNativeSeparators(path)));
        a->setObjectName(name);
        items.insert(name, a);
        // The path is captured by value, so each item opens the file it showed when it was built.
        connect(a, &QAction::triggered, this, [this, path] { switchToDatabase(path); });
        m_recentItems << a;
    }
}

bool MainWindow::switchToDatabase(const QString &path)
{
    const DatabaseSession::Result r = m_session.open(path);
    if (!r.opened()) {
        reportRefusal(r, path, false);
        return false;
    }
    databaseOpened(r);
    // Called here because switching brings no show event to trigger the refresh.
    refreshMainWindow();
    return true;
}

void MainWindow::onOpenDatabaseClicked()
{
    const QString file = prompt::openFileName(this, QStringLiteral("Adatbázis megnyitása"), appState().databaseFolder(),
                                              QStringLiteral("Zirpenda adatbázis (*.zsd)"), QStringLiteral("zsd"));
    if (!file.isEmpty())
        switchToDatabase(file);
}

void MainWindow::onNewDatabaseClicked()
{
    // Checked before the save dialog, because a new database can only be made from the reference
    // file.
    if (m_referenceDatabase.isEmpty()) {
        prompt::error(this, noReferenceDatabaseMessage(appState().programDir));
        return;
    }
    const QString file = prompt::saveFileName(this, QStringLiteral("Új adatbázis"), appState().databaseFolder(),
                                              QStringLiteral("Zirpenda adatbázis (*.zsd)"), QStringLiteral("zsd"));
    if (file.isEmpty())
        return;
    DatabaseSession::Result r;
    {
        BusyCursor busy;
        // The busy cursor lasts only while the session creates and opens the file.
        r = m_session.create(m_referenceDatabase, file);
    }
    if (!r.opened()) {
        reportRefusal(r, file, false);
        return;
    }
    databaseOpened(r);
    refreshMainWindow();
}

void MainWindow::showEvent(QShowEvent *e)
{
    QMainWindow::showEvent(e);
    if (!m_refreshedOnShow) {
        // Only the first show queues a refresh; the zero-delay timer runs it once the show event
        // has returned.
        m_refreshedOnShow = true;
        // After the window is on screen, so that the warning boxes stand over it.
        QTimer::singleShot(0, this, &MainWindow::refreshMainWindow);
    }
}

void MainWindow::refreshMainWindow()
{
    // User tables are recounted on every refresh, and reference tables only after databaseOpened
    // clears m_referenceCounted.
    const TableCounts counts = countUserTables();
    if (!m_referenceCounted) {
        // The reference tables never change while the program runs: count them once.
        m_referenceCounts = countReferenceTables();
        m_referenceCounted = true;
    }
    const MenuEnabling m = menuEnablingFor(counts);
    items[menu::CarRegister]->setEnabled(m.carRegister);
    for (QLatin1String name : {menu::Destinations, menu::Refuellings, menu::Services, menu::Vignettes,
                               menu::Warnings, menu::Export})
        items[name]->setEnabled(m.perCarCommands);
    items[menu::ManualBooking]->setEnabled(m.booking);
    items[menu::Generation]->setEnabled(m.booking);
    items[menu::Reports]->setEnabled(m.reports);
    items[menu::Check]->setEnabled(m.reports);
    statusLine->setText(statusLineText(counts, m_referenceCounts));

    // One box per plate, again on every refresh, so also after every command window and every
    // database switch.
    for (const QString &plate : carsWithExpiringDocuments())
        prompt::information(this, expiringDocumentMessage(plate));

    runWarningCheck(this);
}

void MainWindow::runCommand(const QString &itemName)
{
    // Exit, the two File items, Help and Import go to their own handlers without the enabled
    // check; Import asks for its file first.
    if (itemName == menu::Exit)
        onExitClicked();
    else if (itemName == menu::NewDatabase)
        onNewDatabaseClicked();
    else if (itemName == menu::OpenDatabase)
        onOpenDatabaseClicked();
    else if (itemName == menu::Help)
        onHelpClicked();
    else if (itemName == menu::Import)
        onImportClicked();
    else
        standardCommand(itemName);
}

void MainWindow::standardCommand(const QString &itemName)
{
    QAction *item = items.value(itemName);
    // A disabled item does nothing; the item stays disabled from before its window is built until
    // after it closes.
    if (!item || !item->isEnabled())
        return;
    QDialog *window = nullptr;
    {
        BusyCursor busy;
        item->setEnabled(false);
        auto f = m_factories.constFind(itemName);
        // A missing or empty factory leaves window null: nothing is shown, and the refresh below
        // still runs.
        if (f != m_factories.constEnd() && *f)
            window = (*f)(this, this);
    }
    if (window) {
        window->setWindowModality(Qt::ApplicationModal);
        // exec blocks until the window closes; ApplicationModal keeps the rest of the program out
        // of reach meanwhile.
        window->exec();
    }
    refreshMainWindow();
    item->setEnabled(true);
    // A window may ask for another command's window once it is closed (the generation window
    // for the price window when a month has no price).
    const QString followUp = window ? window->property("followUpCommand").toString() : QString();
    // followUp was read before this delete; the check against itemName keeps a window from
    // reopening itself.
    delete window;
    if (!followUp.isEmpty() && followUp != itemName)
        standardCommand(followUp);
}

void MainWindow::onImportClicked()
{
    const QString file = prompt::openFileName(this, QStringLiteral("Importálás"), QString(),
                                              QString::fromUtf8(exchange::packageFileFilter),
                                              QStringLiteral("izd"));
    if (file.isEmpty())
        return;
    m_importFile = file;
    standardCommand(menu::Import);
}

void MainWindow::onHelpClicked()
{
    QAction *item = items.value(menu::Help);
    item->setEnabled(false);
    // The help window has no parent while the main window is hidden, as during start-up before the
    // first show.
    HelpWindow help(isVisible() ? this : nullptr);
    prompt::showWindow(help);
    item->setEnabled(true);
}

void MainWindow::onExitClicked()
{
    // The database file alone is then complete: a copy of it holds every change. A step that
    // fails is told, and the program still ends: the lock goes, and the log is read at the next start.
    QString problem;
    if (!m_session.close(&problem))
        prompt::warning(isVisible() ? this : nullptr, problem);
    quitNow();
}

void MainWindow::endOnSignal()
{
    // Nobody may be there to close a message box (a log-out, a kill): what failed goes to the log.
    QString problem;
    if (!m_session.close(&problem))
        qWarning("%s", qPrintable(problem));
    quitNow();
}

void MainWindow::quitNow()
{
    // Set before close() so that closeEvent, entered from it, accepts.
    m_quitting = true;
    close();
    QApplication::quit();
}

void MainWindow::keyPressEvent(QKeyEvent *e)
{
    if (isAltF4(e)) {
        // Alt+F4 is sent through close(), so it reaches closeEvent and the exit path.
        close();
        return;
    }
    QMainWindow::keyPressEvent(e);
}

void MainWindow::closeEvent(QCloseEvent *e)
{
    // The title bar's close box and Alt+F4 end the program the way "Kilépés" does; the window
    // stays when that way does not end it.
    if (!m_quitting)
        onExitClicked();
    if (!m_quitting) {
        e->ignore();
        return;
    }
    QMainWindow::closeEvent(e);
}

} // namespace zirp
