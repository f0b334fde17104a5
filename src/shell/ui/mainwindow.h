#pragma once
#include "shell/datalocation.h"
#include "shell/mainstate.h"
#include "shell/session.h"
#include "shell/ui/windows.h"

#include <QHash>
#include <QMainWindow>
#include <functional>

class QAction;
class QDialog;
class QLabel;
class QMenu;
class QTimer;

namespace zirp {

// The main window: the menu bar, the status line of row counts and the command pattern
// that opens every function as a modal window.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);

    // The program's start: the database opened last time (when it is still there and passes the
    // checks), else the default one, made from the reference database on the first start of an
    // installed copy; then the saying of the day and the description. False when the program must end.
    bool startProgram(const QString &programDir, const QStringList &arguments);

    // Start-up checks and connection on the rdb.zsd in `databaseFolder`, in order; false when
    // the program must end. `showDescription` runs the description window as every start does.
    bool startInFolder(const QString &databaseFolder, const QStringList &arguments, bool showDescription = true);

    // Opens the database file `path` in place of the current one, checked and refused as at
    // start-up; the current one stays open when the other is refused.
    bool switchToDatabase(const QString &path);
    QString databasePath() const { return m_session.path(); }

    // Where the last opened files are remembered (none: nothing is remembered).
    void setRecentFiles(const RecentFiles &recent);
    // The reference database every new database is a copy of.
    void setReferenceDatabase(const QString &path) { m_referenceDatabase = path; }

    void refreshMainWindow();

    // The last run left its lock behind: the database is checked for damage before use.
    void setPreviousRunUnclean(bool unclean) { m_previousRunUnclean = unclean; }

    // Runs one command by its menu item name, as a click on the item does.
    void runCommand(const QString &itemName);
    // The file handed to the import window by "Importálás".
    QString importFileName() const { return m_importFile; }

    QLabel *statusLine;
    QMenuBar *mainMenu;
    QHash<QString, QAction *> items;  // menu items by name (see menuitems.h)

    void setWindowFactory(const QString &itemName, WindowFactory factory);
    // "Kilépés" on a stop signal: the same ending, with nothing to answer.
    void endOnSignal();

public slots:
    void onNewDatabaseClicked();
    void onOpenDatabaseClicked();
    void onExitClicked();
    void onHelpClicked();
    void onImportClicked();

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    void quitNow();
    QAction *addItem(QMenu *menu, const QString &caption, const QString &name);
    void standardCommand(const QString &itemName);
    void installDefaultFactories();
    bool beginStart(const QStringList &arguments);
    bool startOn(const QString &path, bool showDescription);
    // Shows why a database was not opened; the start-up refusals keep their own texts.
    void reportRefusal(const DatabaseSession::Result &result, const QString &path, bool atStart);
    void databaseOpened(const DatabaseSession::Result &opened);
    void rebuildRecentMenu();
    // Tells the end of the damage check that runs beside the user's work, once it has ended.
    void reportDamageCheck();

    DatabaseSession m_session;
    RecentFiles m_recent;
    QString m_referenceDatabase;
    QString m_caption;
    QMenu *m_fileMenu = nullptr;
    QList<QAction *> m_recentItems;

    QHash<QString, WindowFactory> m_factories;
    ReferenceCounts m_referenceCounts;
    bool m_referenceCounted = false;
    bool m_quitting = false;
    bool m_refreshedOnShow = false;
    bool m_previousRunUnclean = false;
    QString m_importFile;
    QTimer *m_damageWatch = nullptr;
};

// The messages of the start-up checks.
QString dateFormatMessage(const QString &currentFormat);
QString missingDatabaseMessage();
QString connectionFailedMessage(const QString &message, const QString &kind,
                                const QString &fileName = QStringLiteral("rdb.zsd"));
QString missingDatabaseFileMessage(const QString &path);
QString alreadyOpenMessage(const QString &path);
QString noReferenceDatabaseMessage(const QString &programDir);

} // namespace zirp
