/*
 * Checks the expense menu commands of the main window against a test database. Each of the four
 * register commands, run through runCommand, must open a modal window with the expected object
 * name. A refresh must ask a question about an active warning for a car that has a service record.
 * With no answer queued, that warning is switched off, so a second refresh asks nothing.
 */
#include "base/ui/prompt.h"
#include "common/testdb.h"
#include "data/database.h"
#include "shell/ui/mainwindow.h"
#include "shell/ui/menuitems.h"
#include "shell/ui/windows.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QTimer>

using namespace zirp;
using zirp::test::DbTest;

class ExpenseCommands : public DbTest {};

TEST_F(ExpenseCommands, MenuItemsOpenTheRegisterWindows)
{
    test::addCar("ABC123");
    MainWindow w;
    ASSERT_TRUE(w.startInFolder(database->dir(), {"zirpenda"}, false));
    w.refreshMainWindow();
    const QList<QPair<QLatin1String, const char *>> commands = {
        {menu::Refuellings, "Ttankolas"},
        {menu::Services, "Tszerviz"},
        {menu::Vignettes, "Tmatrica"},
        {menu::Warnings, "Tfigyelmeztetes"},
    };
    for (const auto &[item, window] : commands) {
        QString opened;
        // The timer fires while runCommand is blocked in the modal window. The 50 ms delay lets
        // that window become the active modal widget, and accepting it lets runCommand return. If
        // no modal window opens, opened stays empty and the comparison below fails.
        QTimer::singleShot(50, [&opened] {
            if (QWidget *m = QApplication::activeModalWidget()) {
                opened = m->objectName();
                static_cast<QDialog *>(m)->accept();
            }
        });
        // Cleared before each command so the check below sees only this command's prompts.
        prompt::clearShown();
        w.runCommand(QString(item));
        EXPECT_EQ(opened, QString::fromLatin1(window)) << item.data();
        // QStringList::contains compares whole strings, so this fails only when that exact text
        // was one of the prompts shown.
        EXPECT_FALSE(prompt::shownTexts().contains(QStringLiteral("Ez a funkció ebben a változatban még nem érhető el.")));
    }
}

TEST_F(ExpenseCommands, RefreshAsksAboutADueWarning)
{
    test::addCar("ABC123");
    // The service gives ABC123 an odometer reading of 49001, below the warning's 50000. The
    // warning row is active (aktiv 1) and dated far ahead.
    ASSERT_TRUE(exec("INSERT INTO szerviz (rsz, datum, kmoraallas, munka, fizetendo) VALUES "
                     "('ABC123', '2024-01-05', 49001, 'olaj', 1)"));
    ASSERT_TRUE(exec("INSERT INTO figyelmeztetes (rsz, kmoraallas, szoveg, datum, aktiv, tipus) VALUES "
                     "('ABC123', 50000, 'vezérlés', '2099-01-01', 1, 1)"));
    MainWindow w;
    ASSERT_TRUE(w.startInFolder(database->dir(), {"zirpenda"}, false));
    w.refreshMainWindow();
    ASSERT_FALSE(prompt::shown().isEmpty());
    EXPECT_EQ(prompt::shown().last().kind, prompt::Kind::Question);
    EXPECT_TRUE(prompt::shown().last().text.startsWith(
        QStringLiteral("Beállított figyelmeztetés a(z) ABC123 rendszámú gépjárműhöz!")));
    // No answer queued reads as No: the warning is off and is not asked again.
    EXPECT_EQ(scalarInt("SELECT aktiv FROM figyelmeztetes"), 0);
    prompt::clearShown();
    w.refreshMainWindow();
    EXPECT_TRUE(prompt::shown().isEmpty());
}
