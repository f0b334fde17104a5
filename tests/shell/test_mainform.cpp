/*
 * Drives MainWindow against a test database through its startup checks, refresh, command, help and
 * exit paths. Most tests call startInFolder on the fixture folder, change tables with exec or the
 * test helpers, and call refreshMainWindow. They then read back the menu items' enabled state, the
 * status line or the prompts recorded by the prompt module, which are cleared between steps. Modal
 * windows are observed by single-shot timers that fire inside their event loops and close them.
 * Window factories stand in for real windows so the command sequence itself can be watched.
 */
#include "base/appstate.h"
#include "base/regional.h"
#include "shell/mainstate.h"
#include "base/ui/help.h"
#include "shell/ui/mainwindow.h"
#include "shell/ui/menuitems.h"
#include "base/ui/startupscreen.h"
#include <QProgressBar>
#include "base/ui/prompt.h"
#include "common/testdb.h"
#include "data/database.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <optional>
#include <QLabel>
#include <QPushButton>
#include <QPlainTextEdit>
#include <QTimer>
#include <QFile>
#include <QDialog>
#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <functional>
#include <QTest>

using namespace zirp;
using zirp::test::DbTest;

namespace {

// Enabled state of the four groups of menu items that change independently with the data. The
// other items are checked inside enabledItems, either as always on or as tied to one of these
// groups.
struct Enabled {
    bool cars, perCar, booking, reports;
};

// Reads each item through w.items by its menu name and asserts the fixed ties as it goes. Every
// per-car item must match Destinations, ManualBooking must match Generation, and FuelPrices,
// Import, Settings, Help and Exit must always be on. Every name used must be a key of w.items,
// because value() gives a null pointer for an absent key.
Enabled enabledItems(MainWindow &w)
{
    auto on = [&](QLatin1String name) { return w.items.value(name)->isEnabled(); };
    const bool perCar = on(menu::Destinations);
    for (QLatin1String n : {menu::Refuellings, menu::Services, menu::Vignettes, menu::Warnings, menu::Export})
        EXPECT_EQ(on(n), perCar) << n.data();
    EXPECT_EQ(on(menu::ManualBooking), on(menu::Generation));
    for (QLatin1String n : {menu::FuelPrices, menu::Import, menu::Settings, menu::Help, menu::Exit})
        EXPECT_TRUE(on(n)) << n.data();
    return {on(menu::CarRegister), perCar, on(menu::ManualBooking), on(menu::Reports)};
}

} // namespace

class MainformTest : public DbTest {};

TEST_F(MainformTest, MenuFollowsTheData)
{
    MainWindow w;
    ASSERT_TRUE(w.startInFolder(database->dir(), {"zirpenda"}, false));
    // Empties uzemanyag so the first step starts with no fuel prices.
    EXPECT_TRUE(exec("DELETE FROM uzemanyag"));

    struct Step {
        const char *what;
        std::function<void()> change;
        Enabled expected;
    };
    // The steps run in order, and each one builds on the data left by the one before. The expected
    // values are cars, perCar, booking and reports. For example, after "a destination" the booking
    // items come on (a car, a partner and fuel prices are present). Reports stay off until a
    // utazas row exists. Deleting the fuel prices afterwards turns off cars and booking but leaves
    // reports on.
    const Step steps[] = {
        {"empty", [] {}, {false, false, false, false}},
        {"fuel prices only", [] { test::addFuelPrice(1, "95-ös ólommentes", "2024-01-01", "2024-01-31", 583); },
         {true, false, false, false}},
        {"a car", [] { test::addCar("ABC123"); }, {true, true, false, false}},
        {"a destination", [] { test::addPartner("ABC123", "Kft", 2, 120); }, {true, true, true, false}},
        {"a booking", [] { EXPECT_TRUE(exec("INSERT INTO utazas (rendszam, datum, km) VALUES ('ABC123','2024-01-05',10)")); },
         {true, true, true, true}},
        {"no fuel price", [] { EXPECT_TRUE(exec("DELETE FROM uzemanyag")); }, {false, true, false, true}},
        {"only a service", [] {
             // With the booked trip gone, one szerviz row is enough to keep reports on.
             EXPECT_TRUE(exec("DELETE FROM utazas"));
             EXPECT_TRUE(exec("INSERT INTO szerviz (rsz, datum) VALUES ('ABC123','2024-01-05')"));
         }, {false, true, false, true}},
        {"car deleted", [] {
             // Removing the car and every row tied to it turns all four groups off again.
             EXPECT_TRUE(exec("DELETE FROM auto"));
             EXPECT_TRUE(exec("DELETE FROM partner"));
             EXPECT_TRUE(exec("DELETE FROM szerviz"));
         }, {false, false, false, false}},
    };
    for (const Step &s : steps) {
        s.change();
        // Each change is followed by a refresh before the items are read.
        w.refreshMainWindow();
        const Enabled e = enabledItems(w);
        EXPECT_EQ(e.cars, s.expected.cars) << s.what;
        EXPECT_EQ(e.perCar, s.expected.perCar) << s.what;
        EXPECT_EQ(e.booking, s.expected.booking) << s.what;
        EXPECT_EQ(e.reports, s.expected.reports) << s.what;
    }
}

TEST_F(MainformTest, StatusLineCountsUserAndReferenceTables)
{
    MainWindow w;
    ASSERT_TRUE(w.startInFolder(database->dir(), {"zirpenda"}, false));
    w.refreshMainWindow();
    // User tables are counted first, then reference tables. The fixture supplies the reference
    // counts (15, 88, 3, 4, 4), while every user table starts at zero.
    EXPECT_EQ(w.statusLine->text(),
              "0 gépjármű - 0 partner - 0 könyvelt út - 0 tankolás - 0 szervizelés - 0 matrica - 0 figyelmeztetés - "
              "15 város - 88 távolságadat - 3 utcanév - 4 vezetéknév - 4 keresztnév");
    test::addCar("ABC123");
    test::addPartner("ABC123", "Kft", 2, 120);
    EXPECT_TRUE(exec("INSERT INTO figyelmeztetes (rsz, szoveg) VALUES ('ABC123', 'olajcsere')"));
    w.refreshMainWindow();
    // Only the prefix is compared; it shows the new car, the partner and the warning each counted
    // once.
    EXPECT_TRUE(w.statusLine->text().startsWith("1 gépjármű - 1 partner - 0 könyvelt út - 0 tankolás - 0 szervizelés - "
                                            "0 matrica - 1 figyelmeztetés - 15 város"));
}

TEST_F(MainformTest, ExpiringDocumentsAreReportedAtEveryRefresh)
{
    MainWindow w;
    ASSERT_TRUE(w.startInFolder(database->dir(), {"zirpenda"}, false));
    const QDate today = QDate::currentDate();
    test::addCar("OLD111");
    test::addCar("SOON22");
    test::addCar("FAR333");
    test::addCar("NONE44");
    // OLD111's zoldkerv date, a year ago, and SOON22's forgalmierv date, 29 days ahead, must be
    // reported. FAR333's dates, 31 and 60 days ahead, are not, and neither is NONE44, which has no
    // dates. So the reporting limit falls between 29 and 31 days.
    EXPECT_TRUE(exec("UPDATE auto SET zoldkerv = ? WHERE rsz = 'OLD111'", {sqlDate(today.addYears(-1))}));
    EXPECT_TRUE(exec("UPDATE auto SET forgalmierv = ? WHERE rsz = 'SOON22'", {sqlDate(today.addDays(29))}));
    EXPECT_TRUE(exec("UPDATE auto SET forgalmierv = ?, zoldkerv = ? WHERE rsz = 'FAR333'",
         {sqlDate(today.addDays(31)), sqlDate(today.addDays(60))}));
    // Two rounds prove the report repeats on every refresh rather than showing once. The messages
    // are expected in the order OLD111, then SOON22.
    for (int round = 0; round < 2; ++round) {
        prompt::clearShown();
        w.refreshMainWindow();
        EXPECT_EQ(prompt::shownTexts(),
                  QStringList({expiringDocumentMessage("OLD111"), expiringDocumentMessage("SOON22")}));
    }
    EXPECT_TRUE(expiringDocumentMessage("X").startsWith(
        "Közelgő, vagy már lejárt forgalmi engedély / zöldkártya a következő rendszámú gépjárműnél: X"));
}

TEST_F(MainformTest, StartupChecksStopTheProgram)
{
    {
        // A short date format of M/d/yy makes startup fail with the date format message. The
        // format is cleared right after so later code sees the default again.
        regional::setShortDateFormat(QStringLiteral("M/d/yy"));
        MainWindow w;
        EXPECT_FALSE(w.startInFolder(database->dir(), {"zirpenda"}, false));
        regional::setShortDateFormat(QString());
        EXPECT_EQ(prompt::shownTexts(), QStringList{dateFormatMessage("M/d/yy")});
    }
    prompt::clearShown();
    {
        MainWindow w;
        // A folder that holds no database fails startup with its own message.
        EXPECT_FALSE(w.startInFolder(database->dir() + "/missing", {"zirpenda"}, false));
        EXPECT_EQ(prompt::shownTexts(), QStringList{missingDatabaseMessage()});
    }
}

TEST_F(MainformTest, MenetlevelAndSettingsAreReadAtCreation)
{
    {
        QFile f(appState().iniPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The INI file is written with CRLF line ends before the window exists, so kmforint 15 can
        // only come from reading it at startup. The -menetlevel argument sets the menetlevel flag.
        f.write("[CONFIG]\r\nkmforint=15\r\n");
    }
    MainWindow w;
    ASSERT_TRUE(w.startInFolder(database->dir(), {"zirpenda", "-menetlevel"}, false));
    EXPECT_TRUE(appState().menetlevel);
    EXPECT_EQ(appState().settings.kmforint, 15);
    // The title ends with the database file name.
    EXPECT_EQ(w.windowTitle(), "Zirpenda - Z.I.R.P 0.32 build 3 - rdb.zsd");
}

TEST_F(MainformTest, ExitWritesTheSettingsFile)
{
    MainWindow w;
    ASSERT_TRUE(w.startInFolder(database->dir(), {"zirpenda"}, false));
    // The settings file is removed first, so its existence and content afterwards prove that exit
    // wrote it. The expected kmforint is 9, the value in effect here.
    QFile::remove(appState().iniPath);
    w.onExitClicked();
    EXPECT_EQ(Settings::read(appState().iniPath).kmforint, 9);
    QFile f(appState().iniPath);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The raw bytes show the CONFIG header first and CRLF line ends.
    EXPECT_TRUE(f.readAll().startsWith("[CONFIG]\r\nkmforint=9\r\n"));
}

// "Kilépés" ends the program even when a step of closing fails, and says which step in Hungarian:
// a settings file that cannot be written (a folder in its place), a log a reader keeps.
TEST_F(MainformTest, ExitTellsWhatFailedAndStillCloses)
{
    const QString readerName = QStringLiteral("reader");
    struct Case {
        const char *what;
        std::function<void()> arrange;
        std::function<void()> cleanUp;
        const char *saying;
    };
    // hold keeps the reader's open transaction alive from arrange until cleanUp. logged numbers
    // the added cars (NAPLO1, NAPLO2), so each of the two exit routes adds a plate of its own.
    std::optional<QSqlQuery> hold;
    int logged = 0;
    const Case cases[] = {
        {"settings file",
         [] {
             QFile::remove(appState().iniPath);
             // A directory with a file inside occupies the settings path, so writing the settings
             // file fails. cleanUp removes the directory again.
             ASSERT_TRUE(QDir().mkpath(appState().iniPath + QStringLiteral("/belul")));
         },
         [] { QDir(appState().iniPath).removeRecursively(); }, "A beállításokat nem sikerült"},
        {"checkpoint",
         [&] {
             // Automatic checkpoints are off, and a second connection holds a read transaction.
             // The car added after its snapshot therefore stays in the WAL, and the checkpoint on
             // exit cannot finish.
             ASSERT_TRUE(exec(QStringLiteral("PRAGMA wal_autocheckpoint=0")));
             QSqlDatabase reader = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), readerName);
             reader.setDatabaseName(database->path());
             ASSERT_TRUE(reader.open());
             hold.emplace(reader);
             ASSERT_TRUE(hold->exec(QStringLiteral("BEGIN")));
             ASSERT_TRUE(hold->exec(QStringLiteral("SELECT COUNT(*) FROM auto")) && hold->next());
             // After the reader's snapshot: only in the log. A car of its own for each way of ending.
             zirp::test::addCar(QStringLiteral("NAPLO%1").arg(++logged));
         },
         [&] {
             // The query is finished and destroyed before its connection is closed and removed.
             // Otherwise removeDatabase would find the connection still in use.
             hold->finish();
             hold.reset();
             QSqlDatabase::database(readerName).close();
             QSqlDatabase::removeDatabase(readerName);
         },
         "biztonságban vannak a naplófájlban"},
    };
    // A stop signal ends the same way but asks nothing: no one may be there to answer.
    for (const bool bySignal : {false, true}) {
        for (const Case &c : cases) {
            {
                MainWindow w;
                ASSERT_TRUE(w.startInFolder(database->dir(), {"zirpenda"}, false)) << c.what;
                c.arrange();
                prompt::clearShown();
                // Ending by signal must show no prompt at all. The menu exit must show exactly one
                // message, and that message must contain the text naming the failed step.
                if (bySignal) {
                    w.endOnSignal();
                    EXPECT_TRUE(prompt::shownTexts().isEmpty()) << c.what;
                } else {
                    w.onExitClicked();
                    const QStringList shown = prompt::shownTexts();
                    ASSERT_EQ(shown.size(), 1) << c.what;
                    EXPECT_TRUE(shown.first().contains(QString::fromUtf8(c.saying))) << shown.first().toStdString();
                }
                // In every case the database ends closed and the window hidden, even though one
                // step failed.
                EXPECT_FALSE(db().isOpen()) << c.what;
                EXPECT_FALSE(w.isVisible()) << c.what;
            }
            // cleanUp runs after the window has been destroyed, so the next case gets a free
            // settings path and a database with no reader.
            c.cleanUp();
        }
    }
}

// The title bar's close box and Alt+F4 end the program as "Kilépés" does: the file is complete
// (checkpointed, closed) and the window gone, never a silent refusal.
TEST_F(MainformTest, TheCloseBoxAndAltF4EndAsKilepesDoes)
{
    for (const bool altF4 : {false, true}) {
        SCOPED_TRACE(altF4);
        MainWindow w;
        ASSERT_TRUE(w.startInFolder(database->dir(), {"zirpenda"}, false));
        w.show();
        // The close box must be offered at all, or the title-bar route could not be tested.
        EXPECT_TRUE(w.windowFlags() & Qt::WindowCloseButtonHint);
        QFile::remove(appState().iniPath);
        if (altF4)
            QTest::keyClick(&w, Qt::Key_F4, Qt::AltModifier);
        else
            w.close();
        // Both the close box and Alt+F4 must hide the window and close the database. The removed
        // settings file reappearing shows the exit path ran.
        EXPECT_FALSE(w.isVisible());
        EXPECT_FALSE(db().isOpen());
        EXPECT_TRUE(QFile::exists(appState().iniPath));  // written on the way out, as by "Kilépés"
    }
}

TEST_F(MainformTest, TheWholeMenuShowsOnASmallLaptopScreen)
{
    MainWindow w;
    ASSERT_TRUE(w.startInFolder(database->dir(), {"zirpenda"}, false));
    w.show();
    QCoreApplication::processEvents();
    // 1366 pixels is the laptop screen width this test targets. Every top-level action's geometry
    // must lie inside the bar's own rectangle.
    EXPECT_LE(w.frameGeometry().width(), 1366);
    const QRect bar = w.mainMenu->rect();
    for (QAction *a : w.mainMenu->actions())
        EXPECT_TRUE(bar.contains(w.mainMenu->actionGeometry(a))) << a->text().toStdString();
    // The menu bar's "››" stays hidden when everything fits.
    for (QWidget *child : w.mainMenu->findChildren<QWidget *>(QStringLiteral("qt_menubar_ext_button")))
        EXPECT_FALSE(child->isVisible());
}

TEST(HelpWindows, DescriptionCountsDownTenSeconds)
{
    HelpWindow h;
    h.show();
    // The count starts at 10 with the button off as soon as the window is shown.
    EXPECT_EQ(h.continueButton->text(), "10");
    EXPECT_FALSE(h.continueButton->isEnabled());
    QStringList captions;
    for (int i = 0; i < 10; ++i) {
        // The ticks are called directly instead of waiting on the timer. Ten ticks take the
        // caption from 10 down to 1, and the last one shows Tovább.
        h.onCountdownTick();
        captions << h.continueButton->text();
    }
    EXPECT_EQ(captions, QStringList({"9", "8", "7", "6", "5", "4", "3", "2", "1", "Tovább"}));
    // The last tick stops the countdown timer, but the button stays off until onUnlockTimeout
    // runs.
    EXPECT_FALSE(h.countdownTimer->isActive());
    EXPECT_FALSE(h.continueButton->isEnabled());
    h.onUnlockTimeout();
    EXPECT_TRUE(h.continueButton->isEnabled());
    EXPECT_TRUE(h.descriptionView->toPlainText().startsWith("L-E-Í-R-Á-S a \"Zirpenda 0.32 build 3\" programhoz"));
    // Shown again, the count starts again.
    h.hide();
    // Showing the window again resets both the caption and the button.
    h.show();
    EXPECT_EQ(h.continueButton->text(), "10");
    EXPECT_FALSE(h.continueButton->isEnabled());
}

TEST(HelpWindows, TopicWindowShowsItsTopic)
{
    const QStringList titles = HelpTopicWindow::topicTitles();
    // There are exactly 14 topics; each one must have text beyond whitespace.
    ASSERT_EQ(titles.size(), 14);
    HelpTopicWindow k;
    k.topic = TopicNorm;
    k.show();
    EXPECT_EQ(k.windowTitle(), "Útnyilvántartás és a gépjármű normája");
    for (int i = 0; i < 14; ++i)
        EXPECT_FALSE(HelpTopicWindow::topicText(i).trimmed().isEmpty()) << i;
    // Alt+F4 does not close the topic window, while Escape does.
    QTest::keyClick(&k, Qt::Key_F4, Qt::AltModifier);
    EXPECT_TRUE(k.isVisible());
    QTest::keyClick(&k, Qt::Key_Escape);  // as "Bezárás"
    EXPECT_FALSE(k.isVisible());
}

TEST(HelpWindows, EscapeClosesTheDescriptionOnlyOnceItMayBeLeft)
{
    HelpWindow h;
    h.show();
    // Escape is ignored while the countdown runs and the button is still locked.
    QTest::keyClick(&h, Qt::Key_Escape);  // the count is still running
    EXPECT_TRUE(h.isVisible());
    for (int i = 0; i < 10; ++i)
        h.onCountdownTick();
    // Only after all ten ticks and the unlock timeout does Escape close the window.
    h.onUnlockTimeout();
    QTest::keyClick(&h, Qt::Key_Escape);
    EXPECT_FALSE(h.isVisible());
}

TEST_F(MainformTest, CommandPatternOpensTheWindowModallyThenRefreshesAndReenablesTheItem)
{
    MainWindow w;
    ASSERT_TRUE(w.startInFolder(database->dir(), {"zirpenda"}, false));
    w.refreshMainWindow();
    bool itemDisabledWhileOpen = false;
    bool wasModal = false;
    // The factory replaces the FuelPrices window. Its zero-delay timer runs inside the dialog's
    // event loop, so it sees the state while the window is open.
    w.setWindowFactory(menu::FuelPrices, [&](QWidget *parent, MainWindow *main) {
        auto *d = new QDialog(parent);
        QTimer::singleShot(0, d, [d, main, &itemDisabledWhileOpen, &wasModal] {
            itemDisabledWhileOpen = !main->items.value(menu::FuelPrices)->isEnabled();
            wasModal = d->isModal() || d->windowModality() != Qt::NonModal;
            // What the window stored shows after it closes.
            test::addCar("NEW001");
            d->accept();
        });
        return d;
    });
    w.runCommand(menu::FuelPrices);
    // After runCommand returns, the item is enabled again. The refresh that follows shows the car
    // added while the window was open, both in the status line and by enabling Destinations.
    EXPECT_TRUE(itemDisabledWhileOpen);
    EXPECT_TRUE(wasModal);
    EXPECT_TRUE(w.items.value(menu::FuelPrices)->isEnabled());
    EXPECT_TRUE(w.statusLine->text().startsWith("1 gépjármű - "));
    EXPECT_TRUE(w.items.value(menu::Destinations)->isEnabled());
}

TEST_F(MainformTest, AWindowAskingForThePriceWindowGetsItAfterItClosed)
{
    test::addCar("ABC123");
    test::addPartner("ABC123", "Alfa Kft.", 2, 30);
    MainWindow w;
    ASSERT_TRUE(w.startInFolder(database->dir(), {"zirpenda"}, false));
    w.refreshMainWindow();
    ASSERT_TRUE(w.items.value(QString(menu::Generation))->isEnabled());
    QStringList opened;
    bool generationClosedFirst = false;
    w.setWindowFactory(QString(menu::Generation), [&](QWidget *parent, MainWindow *) {
        opened << "generation";
        auto *d = new QDialog(parent);
        // A zero-delay timer fires inside the generation dialog's loop. It leaves a
        // followUpCommand property holding a menu item name, then accepts.
        QTimer::singleShot(0, d, [d] {
            // What the generation window leaves when a month has no price and the user says Yes.
            d->setProperty("followUpCommand", QStringLiteral("fuelPricesItem"));
            d->accept();
        });
        return d;
    });
    w.setWindowFactory(QString(menu::FuelPrices), [&](QWidget *parent, MainWindow *main) {
        opened << "prices";
        // runCommand reads the property once the generation window is done and runs that command
        // next. The price window therefore finds Generation enabled again, meaning the first
        // window was closed and its item restored before the second opened.
        generationClosedFirst = main->items.value(QString(menu::Generation))->isEnabled();
        auto *d = new QDialog(parent);
        QTimer::singleShot(0, d, &QDialog::accept);
        return d;
    });
    w.runCommand(QString(menu::Generation));
    EXPECT_EQ(opened, (QStringList{"generation", "prices"}));
    EXPECT_TRUE(generationClosedFirst);
    // The name the generation window writes is the price window's menu item.
    EXPECT_EQ(QString(menu::FuelPrices), QStringLiteral("fuelPricesItem"));
}

// Every item of the menu bar does what it names: the command items open their windows, the
// file items ask for a file, help shows the description and exit ends the program. An item
// added to the menu without a row here fails the test.
TEST_F(MainformTest, EveryMenuItemOpensItsWindowOrRunsItsAction)
{
    // A car, a partner and a booked trip make every item enabled, as the loop below asserts for
    // each row.
    test::addCar("ABC123");
    test::addPartner("ABC123", "Alfa Kft.", 2, 30);
    EXPECT_TRUE(exec("INSERT INTO utazas (rendszam, datum, km) VALUES ('ABC123','2024-01-05',10)"));
    MainWindow w;
    ASSERT_TRUE(w.startInFolder(database->dir(), {"zirpenda"}, false));
    w.setReferenceDatabase(test::fixtureDatabaseTemplate());
    w.refreshMainWindow();

    struct Row {
        QLatin1String item;
        const char *window;              // the modal window that opens, or nullptr
        std::optional<prompt::Kind> ask;  // the first prompt it shows, if any
    };
    // The rows must follow the menu order exactly, because the two lists are compared in order.
    // Exit comes last, since triggering it ends the program.
    const Row rows[] = {
        {menu::NewDatabase, nullptr, prompt::Kind::SaveFile},
        {menu::OpenDatabase, nullptr, prompt::Kind::OpenFile},
        {menu::FuelPrices, "Tbezin", {}},
        {menu::CarRegister, "Tautok", {}},
        {menu::Refuellings, "Ttankolas", {}},
        {menu::Services, "Tszerviz", {}},
        {menu::Vignettes, "Tmatrica", {}},
        {menu::Warnings, "Tfigyelmeztetes", {}},
        {menu::Destinations, "Tpartner", {}},
        {menu::ManualBooking, "Tkonyveles_kezi", {}},
        {menu::Generation, "Tkonyveles_generalt", {}},
        {menu::Reports, "Tjelentes", {}},
        {menu::Check, "Tellenorzes", {}},
        {menu::Export, "Texport", {}},
        {menu::Import, "Timport", prompt::Kind::OpenFile},
        {menu::Backup, "Tbiztonsagimentes", {}},
        {menu::Settings, "Tbeallitasok", {}},
        {menu::Help, "Thelp", {}},
        {menu::Exit, nullptr, {}},
    };

    // The menu bar's items, submenus opened: the table covers each of them.
    QStringList inMenu;
    // Unlike the help test's helper, this one records only leaf actions, not the submenu entries
    // themselves. Recent-file entries are skipped, as their number varies.
    const std::function<void(const QList<QAction *> &)> collect = [&](const QList<QAction *> &actions) {
        for (QAction *a : actions) {
            if (a->menu())
                collect(a->menu()->actions());
            else if (!a->isSeparator() && !a->objectName().startsWith(menu::RecentFilePrefix))
                inMenu << a->objectName();
        }
    };
    collect(w.menuBar()->actions());
    QStringList inTable;
    for (const Row &r : rows)
        inTable << QString(r.item);
    EXPECT_EQ(inMenu, inTable);

    for (const Row &r : rows) {
        SCOPED_TRACE(r.item.data());
        ASSERT_TRUE(w.items.value(r.item)->isEnabled());
        // Exit is triggered for real; the settings file reappearing shows it took the same path as
        // "Kilépés".
        if (r.item == menu::Exit) {
            QFile::remove(appState().iniPath);
            w.items.value(r.item)->trigger();
            // Ended as "Kilépés" ends: the settings file is written on the way out.
            EXPECT_TRUE(QFile::exists(appState().iniPath));
            continue;
        }
        // The help window is shown only when windows are not scripted away.
        const bool unscripted = r.item == menu::Help;
        if (unscripted)
            prompt::setScripted(false);
        QString opened;
        // A 50 ms timer rejects whichever modal window opens and records its name. Rows without a
        // window leave opened empty.
        QTimer::singleShot(50, [&opened] {
            if (QWidget *m = QApplication::activeModalWidget()) {
                opened = m->objectName();
                static_cast<QDialog *>(m)->done(QDialog::Rejected);
            }
        });
        prompt::clearShown();
        // Import would stop at its open-file prompt without a file name queued, which is the case
        // the next test checks.
        if (r.item == menu::Import)
            prompt::queueFileName(database->dir() + QStringLiteral("/auto.izd"));
        w.items.value(r.item)->trigger();
        if (unscripted)
            prompt::setScripted(true);
        EXPECT_EQ(opened, r.window ? QString::fromLatin1(r.window) : QString());
        if (r.ask) {
            ASSERT_FALSE(prompt::shown().isEmpty());
            EXPECT_EQ(prompt::shown().first().kind, *r.ask);
        }
        // Each item must be enabled again after its command. processEvents lets deferred work
        // finish before the next row runs.
        EXPECT_TRUE(w.items.value(r.item)->isEnabled());
        QApplication::processEvents();
    }
}

TEST_F(MainformTest, ImportAsksForAFileAndHandsItOver)
{
    MainWindow w;
    ASSERT_TRUE(w.startInFolder(database->dir(), {"zirpenda"}, false));
    int opened = 0;
    QString handed;
    w.setWindowFactory(menu::Import, [&](QWidget *parent, MainWindow *main) {
        ++opened;
        handed = main->importFileName();
        auto *d = new QDialog(parent);
        QTimer::singleShot(0, d, &QDialog::accept);
        return d;
    });
    // With no file name queued, the open-file prompt is the only effect, and the factory never
    // runs.
    w.runCommand(menu::Import);  // cancelled: nothing else happens
    EXPECT_EQ(opened, 0);
    ASSERT_EQ(prompt::shown().size(), 1);
    EXPECT_EQ(prompt::shown().first().kind, prompt::Kind::OpenFile);
    prompt::queueFileName("/tmp/auto.izd");
    // With a file name queued, the import window gets it through importFileName.
    w.runCommand(menu::Import);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(handed, "/tmp/auto.izd");
}

TEST(ProgressWindow, ShowsThePositionInPercent)
{
    StartupScreen s;
    s.show();
    EXPECT_EQ(s.progressBar->minimum(), 0);
    EXPECT_EQ(s.progressBar->maximum(), 100);
    // The bar's text shows the position as a percentage, and 140 is clamped to the maximum of 100.
    s.setPosition(42);
    EXPECT_EQ(s.progressBar->text(), "42%");
    s.setPosition(140);
    EXPECT_EQ(s.progressBar->value(), 100);
    EXPECT_TRUE(s.windowFlags() & Qt::FramelessWindowHint);
}
