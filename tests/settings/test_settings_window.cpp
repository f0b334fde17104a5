/*
 * Drives SettingsWindow through its widgets the way a user would. It covers the version check
 * against a local server, saving or refusing typed settings, links and the distance list sent
 * through a replaceable URL opener, the delete and compact buttons, and the upgrade from an older
 * database file. SettingsWindowTest installs an opener that records each URL and returns
 * openerAccepts, and builds a new window aimed at a local version server before every test.
 * Answers and file names are queued with prompt::queueAnswer and prompt::queueFileName before the
 * click that asks for them. What was shown is read back through prompt::shown and lastPrompt.
 */
#include "common/testdb.h"
#include "httpserver.h"
#include "oldfiles.h"
#include "common/windowdriver.h"
#include "base/ui/urlopener.h"
#include "base/appstate.h"
#include "settings/ui/settingswindow.h"
#include "shell/ui/windows.h"
#include "shell/ui/menuitems.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkProxy>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QUrlQuery>

using namespace zirp;
using namespace zirp::test;

namespace {

class SettingsWindowTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        // The lambda captures this, so a test can flip openerAccepts between clicks and read
        // opened afterwards.
        setUrlOpener([this](const QUrl &url) {
            opened << url;
            return openerAccepts;
        });
        // The opener is installed before the window exists, and the window's version request goes
        // to the fixture's server with a 3000 ms limit.
        window = std::make_unique<SettingsWindow>();
        window->setVersionUrl(server.url(), 3000);
    }
    void TearDown() override
    {
        // The window is destroyed first, while the fixture's opener and database are still in
        // place.
        window.reset();
        // The recording opener captures this fixture, which is about to go away, so an opener that
        // refuses every URL takes its place.
        setUrlOpener([](const QUrl &) { return false; });
        DbTest::TearDown();
    }
    void click(QAbstractButton *b) { QTest::mouseClick(b, Qt::LeftButton); }
    // Ctrl+A and Backspace empty the field through key events, and typeInto types the new text.
    // The field's own input rules therefore apply to each key, which the "15x" case relies on.
    void clearAndType(QLineEdit *e, const QString &text)
    {
        e->setFocus();
        QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(e, Qt::Key_Backspace);
        typeInto(e, text);
    }

    // The latestVersion label ends up with just the first line of this body.
    LocalHttpServer server{LocalHttpServer::Mode::Serve, "0.33 build 1\r\nújdonságok\r\n"};
    std::unique_ptr<SettingsWindow> window;
    QList<QUrl> opened;
    bool openerAccepts = true;
};

TEST_F(SettingsWindowTest, OpensOnTheFirstTabWithTheSettingsAndAsksForTheVersionWithoutWaiting)
{
    // The window was built in SetUp, so these values reach its fields only because it reads
    // appState when shown.
    appState().settings.kmforint = 12;
    appState().settings.money = QStringLiteral("Euro");
    appState().settings.printkm = false;
    appState().settings.csokk_fejlec = true;
    // A tab chosen before showing is not kept: the window opens on the first one.
    window->tabs->setCurrentIndex(3);
    showWindow(*window);

    EXPECT_EQ(window->tabs->currentIndex(), 0);
    QStringList tabs;
    for (int i = 0; i < window->tabs->count(); ++i)
        tabs << window->tabs->tabText(i);
    EXPECT_EQ(tabs, (QStringList{"Verzió", "Testreszabás", "Karbantartás", "Program frissítése"}));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Beállítások"));
    EXPECT_EQ(window->ownVersion->text(), QStringLiteral(ZIRP_VERSION_TEXT));
    // The version label still shows its placeholder right after showing, so opening the window
    // does not wait for the server.
    EXPECT_EQ(window->latestVersion->text(), QStringLiteral("letöltés..."));
    EXPECT_EQ(window->kmRateEdit->text(), QStringLiteral("12"));
    EXPECT_EQ(window->currencyNameEdit->text(), QStringLiteral("Euro"));
    EXPECT_FALSE(window->printDistanceCheck->isChecked());
    EXPECT_TRUE(window->shortHeaderCheck->isChecked());
    EXPECT_EQ(window->cancelButton->text(), QStringLiteral("Mégsem"));
    EXPECT_EQ(window->saveButton->text(), QStringLiteral("Mentés"));
    // The frame fits a 1366 × 768 screen.
    EXPECT_LE(window->frameGeometry().width(), 1366);
    EXPECT_LE(window->frameGeometry().height(), 768);

    // The placeholder gives way once the reply arrives, within 5 s.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->latestVersion->text() != QStringLiteral("letöltés..."); }, 5000));
    EXPECT_EQ(window->latestVersion->text(), QStringLiteral("0.33 build 1"));
    // Alt+F4 does not close it.
    QTest::keyClick(window.get(), Qt::Key_F4, Qt::AltModifier);
    EXPECT_TRUE(window->isVisible());
}

TEST_F(SettingsWindowTest, AnUnreachableServerShowsNemElerheto)
{
    // A server that answers NotFound leads to the not-reachable text on the label.
    LocalHttpServer missing(LocalHttpServer::Mode::NotFound);
    window->setVersionUrl(missing.url(), 3000);
    showWindow(*window);
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->latestVersion->text() == QStringLiteral("Nem elérhető..."); }, 5000));
}

TEST_F(SettingsWindowTest, SavingPutsTheTypedValuesIntoTheProgramAndTheFile)
{
    showWindow(*window);
    window->tabs->setCurrentIndex(1);
    clearAndType(window->kmRateEdit, QStringLiteral("15x"));  // the letter does not get in
    clearAndType(window->currencyNameEdit, QStringLiteral("Euró"));
    clearAndType(window->currencyShortEdit, QStringLiteral("€"));
    // Each click flips a box. Distance printing starts on and ends off, and the saying at start
    // starts off and ends on.
    click(window->printDistanceCheck);
    click(window->sayingAtStartCheck);
    click(window->saveButton);

    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->result(), QDialog::Accepted);
    const Settings &s = appState().settings;
    EXPECT_EQ(s.kmforint, 15);
    EXPECT_EQ(s.money, QStringLiteral("Euró"));
    EXPECT_EQ(s.shortmoney, QStringLiteral("€"));
    EXPECT_FALSE(s.printkm);
    EXPECT_TRUE(s.idezet);
    // Settings::read reads the ini file back, so the file holds the same values. printpartner was
    // not touched and reads as true.
    const Settings back = Settings::read(appState().iniPath);
    EXPECT_EQ(std::tuple(back.kmforint, back.money, back.shortmoney, back.printkm, back.idezet, back.printpartner),
              std::tuple(15, QStringLiteral("Euró"), QStringLiteral("€"), false, true, true));
}

TEST_F(SettingsWindowTest, AnEmptyRateIsRefusedAtTheFieldAndNothingChanges)
{
    showWindow(*window);
    window->tabs->setCurrentIndex(1);
    clearAndType(window->kmRateEdit, QString());
    clearAndType(window->currencyNameEdit, QStringLiteral("Dollár"));
    click(window->saveButton);

    EXPECT_TRUE(window->isVisible());
    // The refusal shows a prompt, puts the focus back in the rate field and keeps the window open.
    // Every setting stays as it was, the typed currency included, and no ini file is written.
    EXPECT_EQ(lastPrompt(), QStringLiteral("A km-enkénti átalánydíjat egész számként adja meg, legfeljebb négy "
                                           "számjeggyel (például 9)."));
    EXPECT_EQ(QApplication::focusWidget(), window->kmRateEdit);
    EXPECT_EQ(appState().settings.kmforint, 9);
    EXPECT_EQ(appState().settings.money, QStringLiteral("Forint"));
    EXPECT_FALSE(QFile::exists(appState().iniPath));

    // Cancel closes without applying the currency typed earlier.
    click(window->cancelButton);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(appState().settings.money, QStringLiteral("Forint"));
}

TEST_F(SettingsWindowTest, LinksGoToTheMakersPagesThroughTheOpener)
{
    showWindow(*window);
    // Each link label's text is HTML. The href is the text between its first two double quotes,
    // and emitting linkActivated with it takes the same path as a click.
    for (QLabel *l : {window->downloadLink, window->newsLink, window->mailLink}) {
        const QString html = l->text();
        const QString href = html.section(u'"', 1, 1);
        emit l->linkActivated(href);
    }
    // The download and news links both lead to ZIRP_WEB_ADDRESS, and the mail link to a mailto of
    // ZIRP_MAIL_ADDRESS.
    ASSERT_EQ(opened.size(), 3);
    EXPECT_EQ(opened[0], QUrl(QStringLiteral(ZIRP_WEB_ADDRESS)));
    EXPECT_EQ(opened[1], QUrl(QStringLiteral(ZIRP_WEB_ADDRESS)));
    EXPECT_EQ(opened[2], QUrl(QStringLiteral("mailto:" ZIRP_MAIL_ADDRESS)));
}

TEST_F(SettingsWindowTest, TypedDistancesGoIntoAMailOrIntoUjutakTxt)
{
    addCar(QStringLiteral("ABC123"));
    // One partner of ABC123 whose distances make the single list row 1;2;125.
    addPartner(QStringLiteral("ABC123"), QStringLiteral("Alfa"), 2, 125, 1, 121);
    showWindow(*window);
    const QString file = database->dir() + QStringLiteral("/ujutak.txt");

    // With the opener accepting, the list goes out as a mailto link. Its body holds a header, one
    // row per distance and a closing count line, joined with CRLF, and no file is written.
    click(window->sendDistancesButton);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].scheme(), QStringLiteral("mailto"));
    EXPECT_EQ(opened[0].path(), QStringLiteral(ZIRP_MAIL_ADDRESS));
    EXPECT_EQ(QUrlQuery(opened[0]).queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded),
              QStringLiteral("honnan;hova;km\r\n1;2;125\r\nÖsszesen 1 sor."));
    EXPECT_FALSE(QFile::exists(file));

    // No mail program: the list lands beside the database.
    openerAccepts = false;
    // A refusing opener makes the window save ujutak.txt beside the database and name it in a
    // prompt.
    click(window->sendDistancesButton);
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_TRUE(lastPrompt().startsWith(QStringLiteral("A program az elküldhető távolságadatok listáját lementette a ")
                                        + file));

    // Too long for a link: straight into the file, the opener is not asked.
    for (int i = 0; i < 200; ++i)
        addPartner(QStringLiteral("ABC123"), QStringLiteral("P%1").arg(i), 3 + i % 10, 100 + i, 1, 1);
    // The file, the opened list and the prompts are reset, so this round is seen on its own and
    // must show exactly one prompt.
    QFile::remove(file);
    opened.clear();
    openerAccepts = true;
    prompt::clearShown();
    click(window->sendDistancesButton);
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_EQ(prompt::shown().size(), 1);
}

TEST_F(SettingsWindowTest, TheDeletesAskFirstAndCompactAfterwards)
{
    addCar(QStringLiteral("ABC123"));
    // A car, its partner and one trip, so each delete has something to remove.
    const int p = addPartner(QStringLiteral("ABC123"), QStringLiteral("Alfa"), 2, 125);
    EXPECT_TRUE(exec(QStringLiteral("INSERT INTO utazas (rendszam, datum, km, partnerid) VALUES ('ABC123', '2024-02-01', 250, ?)"), {p}));
    showWindow(*window);
    window->tabs->setCurrentIndex(2);

    // Compacting reports its end and leaves the window enabled again.
    click(window->compactButton);
    EXPECT_EQ(lastPrompt(), QStringLiteral("Tömörítés elvégezve"));
    EXPECT_TRUE(window->isEnabled());

    // "No" changes nothing.
    prompt::clearShown();
    // The queued No answers the question the delete-all button asks, so the car stays. The next No
    // does the same for the trips.
    prompt::queueAnswer(false);
    click(window->deleteAllDataButton);
    ASSERT_EQ(prompt::shown().size(), 1);
    EXPECT_EQ(prompt::shown()[0].kind, prompt::Kind::Question);
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT COUNT(*) FROM auto")), 1);
    prompt::queueAnswer(false);
    click(window->deleteTripsButton);
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT COUNT(*) FROM utazas")), 1);

    // Yes to deleting trips empties utazas but keeps the partner, and a compaction follows.
    prompt::queueAnswer(true);
    click(window->deleteTripsButton);
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT COUNT(*) FROM utazas")), 0);
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT COUNT(*) FROM partner")), 1);
    EXPECT_EQ(lastPrompt(), QStringLiteral("Tömörítés elvégezve"));

    prompt::queueAnswer(true);
    // Yes to delete-all empties cars and partners but keeps the fuel price rows. It compacts and
    // leaves no TEMPrdb.zsd work file beside the database.
    click(window->deleteAllDataButton);
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT COUNT(*) FROM auto")), 0);
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT COUNT(*) FROM partner")), 0);
    EXPECT_GT(scalarInt(QStringLiteral("SELECT COUNT(*) FROM uzemanyag")), 0);
    EXPECT_EQ(lastPrompt(), QStringLiteral("Tömörítés elvégezve"));
    EXPECT_FALSE(QFile::exists(database->dir() + QStringLiteral("/TEMPrdb.zsd")));
}

TEST_F(SettingsWindowTest, UpgradeRefusesRdbZsdAndBrokenFilesAndCopiesAGoodOne)
{
    showWindow(*window);
    window->tabs->setCurrentIndex(3);

    // The rdb.zsd name is refused on its own, whatever folder it sits in.
    prompt::queueFileName(QStringLiteral("/masik/mappa/rdb.zsd"));
    click(window->upgradeButton);
    EXPECT_EQ(lastPrompt(), QStringLiteral("Az rdb.zsd file nem választható ki, mert az már a legfrissebb adatbázis..."));

    // 4096 bytes of one letter are no database. The error prompt ends the attempt, and the save
    // and cancel buttons are enabled again.
    const QString broken = database->dir() + QStringLiteral("/hibas.zsd");
    {
        QFile f(broken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'z'));
    }
    prompt::queueFileName(broken);
    click(window->upgradeButton);
    EXPECT_TRUE(lastPrompt().startsWith(QStringLiteral("A kiválasztott file nem a program adatbázisa")));
    EXPECT_EQ(prompt::shown().last().kind, prompt::Kind::Error);
    EXPECT_TRUE(window->saveButton->isEnabled());
    EXPECT_TRUE(window->cancelButton->isEnabled());

    const QString good = database->dir() + QStringLiteral("/temp.zsd");
    {
        // The scope ends the OldFile before the upgrade opens the file.
        OldFile old(good);
        old.car(QStringLiteral("OLD001"));
        old.partner(3, QStringLiteral("OLD001"), QStringLiteral("Alfa"), 2, 10, 12);
        old.trip(QStringLiteral("OLD001"), QStringLiteral("2023-05-05"), 3);
    }
    // The current file's own car. The queued Yes lets the upgrade replace it, so afterwards only
    // OLD001 is left.
    addCar(QStringLiteral("CUR001"));
    prompt::clearShown();
    prompt::queueFileName(good);
    prompt::queueAnswer(true);  // the current file's own cars give way
    click(window->upgradeButton);
    QList<prompt::Kind> kinds;
    for (const prompt::Shown &p : prompt::shown())
        kinds << p.kind;
    // A successful upgrade shows these three prompts in order: the file choice, the question and
    // the closing information.
    EXPECT_EQ(kinds, (QList<prompt::Kind>{prompt::Kind::OpenFile, prompt::Kind::Question, prompt::Kind::Information}));
    EXPECT_EQ(lastPrompt(), QStringLiteral("A frissítés befejeződött..."));
    // The log starts with the count of cars to import, reports each table's progress as
    // done/total, and ends with the closing line.
    const QStringList memo = window->upgradeLog->toPlainText().split(u'\n');
    EXPECT_EQ(memo.first(), QStringLiteral("Az importálandó gépjárművek száma: 1"));
    EXPECT_TRUE(memo.contains(QStringLiteral("Gépjármű importálása: 1/1")));
    EXPECT_TRUE(memo.contains(QStringLiteral("Könyvelt adat importálása: 1/1")));
    EXPECT_EQ(memo.last(), QStringLiteral("A frissítés befejeződött..."));
    EXPECT_EQ(stringColumn(QStringLiteral("SELECT rsz FROM auto")), QStringList{"OLD001"});
    EXPECT_TRUE(window->saveButton->isEnabled());
    EXPECT_TRUE(window->cancelButton->isEnabled());
    // All three buttons are enabled again once the upgrade is over.
    EXPECT_TRUE(window->upgradeButton->isEnabled());
}

// A file with a refused row: the log lists it, the question offers the rest, and Yes carries it
// over with the row in a CSV file beside the database; No leaves everything as it was.
TEST_F(SettingsWindowTest, UpgradeOffersToCarryOverAllButTheRefusedRows)
{
    // Pointing databasePath at the test database puts the refused-rows CSV beside it.
    appState().databasePath = database->path();
    showWindow(*window);
    window->tabs->setCurrentIndex(3);
    const QString old = database->dir() + QStringLiteral("/temp.zsd");
    {
        OldFile file(old);
        file.car(QStringLiteral("OLD001"));
        file.partner(3, QStringLiteral("OLD001"), QStringLiteral("Alfa"), 2, 10, 12);
        file.trip(QStringLiteral("OLD001"), QStringLiteral("2023-05-05"), 3);
        file.trip(QStringLiteral("OLD001"), QStringLiteral("2023-05-06"), 3);
        file.exec(QStringLiteral("UPDATE utazas SET km = -5 WHERE datum = '2023-05-06'"));
    }
    // No first, then Yes. The refused row is logged both times, and the question mentions one row.
    for (const bool carry : {false, true}) {
        SCOPED_TRACE(carry);
        prompt::clearShown();
        prompt::queueFileName(old);
        prompt::queueAnswer(carry);
        click(window->upgradeButton);
        EXPECT_TRUE(window->upgradeLog->toPlainText().contains(
            QStringLiteral("A régi file utazas táblájának 2. sora nem vehető át: a(z) „km” oszlop értéke (-5)")))
            << window->upgradeLog->toPlainText().toStdString();
        const QList<prompt::Shown> shown = prompt::shown();
        ASSERT_GE(shown.size(), 2);
        EXPECT_EQ(shown[1].kind, prompt::Kind::Question);
        EXPECT_TRUE(shown[1].text.contains(QStringLiteral("1 sorát"))) << shown[1].text.toStdString();
        // With No the trip count stays 0; with Yes the one good trip of the two arrives.
        EXPECT_EQ(scalarInt(QStringLiteral("SELECT COUNT(*) FROM utazas")), carry ? 1 : 0);
    }
    EXPECT_TRUE(lastPrompt().contains(QStringLiteral("1 sora nem került át"))) << lastPrompt().toStdString();
    // Only the Yes run writes a CSV, so exactly one file matches, and the last prompt names it.
    const QStringList files = QDir(database->dir()).entryList({QStringLiteral("*-kimaradt-sorok-*.csv")}, QDir::Files);
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(lastPrompt().contains(files.first()));
}

TEST_F(SettingsWindowTest, UpgradeRefusesTheOpenCompanyFileWhateverItsName)
{
    const QString company = database->dir() + QStringLiteral("/Kovács Kft.zsd");
    // The database in use becomes a copy of the fixture under another name, and databasePath
    // points at it.
    copyFixtureTo(company);
    closeDatabase();
    ASSERT_TRUE(openDatabase(company));
    appState().databasePath = company;
    addCar(QStringLiteral("CEG001"));
    showWindow(*window);
    window->tabs->setCurrentIndex(3);
    // Reached by another name of the same file.
    prompt::queueFileName(database->dir() + QStringLiteral("/./Kovács Kft.zsd"));
    // Though the chosen path differs in text, it is refused as the file in use. The warning leaves
    // CEG001 in place and the log empty.
    click(window->upgradeButton);
    EXPECT_EQ(lastPrompt(), QStringLiteral("A(z) Kovács Kft.zsd a program által most használt adatbázis, így nem lehet "
                                           "a frissítés forrása. Kérem a régebbi adatbázisfájlt válassza!"));
    EXPECT_EQ(prompt::shown().last().kind, prompt::Kind::Warning);
    EXPECT_EQ(stringColumn(QStringLiteral("SELECT rsz FROM auto")), QStringList{"CEG001"});
    EXPECT_TRUE(window->upgradeLog->toPlainText().isEmpty());
}

TEST_F(SettingsWindowTest, TheMainWindowsBeallitasokOpensThisWindow)
{
    // Searches commandWindows for the settings menu item, creates its window with null arguments
    // and checks that it is a SettingsWindow. Leaving the loop means no item matched.
    for (const CommandWindow &c : commandWindows()) {
        if (c.itemName != menu::Settings)
            continue;
        std::unique_ptr<QDialog> w(c.create(nullptr, nullptr));
        EXPECT_NE(dynamic_cast<SettingsWindow *>(w.get()), nullptr);
        return;
    }
    FAIL() << "the settings item has no window";
}

} // namespace
