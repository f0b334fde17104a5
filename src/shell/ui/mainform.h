#pragma once
#include "shell/mainstate.h"
#include "shell/ui/windows.h"

#include <QHash>
#include <QMainWindow>
#include <functional>

class QAction;
class QDialog;
class QLabel;
class QMenu;

namespace zirp {

// The main window: the menu bar, the status line of row counts and the command pattern
// that opens every function as a modal window.
class Tmainform : public QMainWindow {
    Q_OBJECT
public:
    explicit Tmainform(QWidget *parent = nullptr);

    // Start-up checks and connection, in order; false when the program must end.
    // `showDescription` runs the description window as every start does.
    bool FormCreate(const QString &programDir, const QStringList &arguments, bool showDescription = true);

    void RefreshMainWindow();

    // The last run left its lock behind: the database is checked for damage before use.
    void setPreviousRunUnclean(bool unclean) { m_previousRunUnclean = unclean; }

    // Runs one command by its menu item name, as a click on the item does.
    void runCommand(const QString &itemName);
    // The file handed to the import window by "Importálás".
    QString importFileName() const { return m_importFile; }

    QLabel *Label1;
    QMenuBar *MainMenu1;
    QHash<QString, QAction *> items;  // menu items by name (see menuitems.h)

    void setWindowFactory(const QString &itemName, WindowFactory factory);

public slots:
    void Kilps1Click();
    void Segtsg1Click();
    void Importls1Click();

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    QAction *addItem(QMenu *menu, const QString &caption, const QString &name);
    void standardCommand(const QString &itemName);
    void installDefaultFactories();

    QHash<QString, WindowFactory> m_factories;
    ReferenceCounts m_referenceCounts;
    bool m_referenceCounted = false;
    bool m_quitting = false;
    bool m_refreshedOnShow = false;
    bool m_previousRunUnclean = false;
    QString m_importFile;
};

// The messages of the start-up checks.
QString dateFormatMessage(const QString &currentFormat);
QString missingDatabaseAtEntryMessage();
QString missingDatabaseMessage();
QString connectionFailedMessage(const QString &message, const QString &kind);

} // namespace zirp
