/*
 * Tests the behaviour shared by register windows, driven through CarsWindow, FuelPricesWindow,
 * DestinationsWindow and ProbeRegister, a minimal register over the szerviz table. controls()
 * turns the enabled state of the list controls and the entry panel into a short string, so a test
 * can state the whole window after each step. ProbeRegister chooses a car on its car page, then
 * its carChosen installs a reader, a cell formatter and a deleter bound to that plate before the
 * base class takes over. The tests cover enabling in each state, Cancel and Escape, help images,
 * the car page, the erase question, a failed reload and fuel completion.
 */
#include "common/testdb.h"
#include "base/ui/registerwindow.h"
#include "common/windowdriver.h"

#include "base/ui/help.h"
#include "data/car.h"
#include "data/database.h"
#include "data/storedrows.h"
#include "base/regional.h"
#include <QSqlQuery>
#include "base/ui/carselectpage.h"
#include "registers/ui/carswindow.h"
#include "base/ui/choicefield.h"
#include "registers/ui/fuelpriceswindow.h"
#include "registers/ui/destinationswindow.h"

#include <QLabel>
#include <QToolButton>
#include <QListWidget>
#include <QSignalSpy>
#include <QStackedWidget>

using namespace zirp;
using namespace zirp::test;

namespace {

// Which controls are usable, in the order of the enabling table: grid, new, erase, modify,
// print, exit, then the entry panel (shown or not) with save and cancel ("-" while hidden).
QString controls(const RegisterWindow &w)
{
    // Each widget gives '1' when enabled and '0' when not.
    const auto on = [](const QWidget *x) { return x->isEnabled() ? u'1' : u'0'; };
    QString s;
    // The six list controls always come first, in the fixed order of the expected strings.
    for (const QWidget *x : {(QWidget *)w.registerGrid, (QWidget *)w.newButton, (QWidget *)w.eraseButton, (QWidget *)w.modifyButton,
                             (QWidget *)w.printAllButton, (QWidget *)w.exitButton})
        s += on(x);
    // The space separates the list controls from the entry panel in the expected strings.
    s += u' ';
    // A hidden panel gives "0--", because its buttons cannot be used. A shown panel gives '1'
    // followed by save and cancel. Example: "000000 101" means every list control is off, the
    // panel is shown, save is off and cancel is on.
    if (w.entryPanel->isVisible()) {
        s += u'1';
        s += on(w.saveButton);
        s += on(w.cancelButton);
    } else {
        s += QStringLiteral("0--");
    }
    return s;
}

// A per-car register of the plainest kind, over the services: car page first, one question
// before a delete, the whole list panel off while entering.
struct ProbeRow {
    // The deleter uses the row id to pick the szerviz row it removes.
    qint64 id = 0;
    // The date is shown in column 0, formatted by regional::formatDate.
    QDate date;
    QString work;
};

class ProbeRegister : public RegisterWindow {
public:
    ProbeRegister()
    {
        setColumns({GridColumn::typed("Dátum"), GridColumn::typed("Munka")}, 0);
        // When an entry is opened, the whole list panel is disabled, including the help image, as
        // the erase test checks.
        setDisableWholeListPanel(true);
        addCarSelectionPage(QStringLiteral("Kérem válassza ki a gépjárművet:"), [] { return carChoices(); });
        // Next stays disabled until a plate is selected;
        // CarSelectPageListsSortedPlatesAndShowsTheOwner checks this.
        carPage()->setNextNeedsPlate(true);
    }

protected:
    // The row source is bound to the chosen plate. It is installed before handing on to
    // RegisterWindow::carChosen, so the base class already has this plate's source when it runs.
    void carChosen(const QString &p) override
    {
        setRowSource<ProbeRow>(
            [p](QString *error) {
                // The reader sorts by datum. A service added later with an earlier date is
                // therefore listed first.
                return readRows<ProbeRow>(
                    QStringLiteral("SELECT id, datum, munka FROM szerviz WHERE rsz = ? ORDER BY datum"), {p},
                    [](const QSqlQuery &q) {
                        return ProbeRow{q.value(0).toLongLong(), storedDate(q.value(1)), q.value(2).toString()};
                    },
                    error);
            },
            [](const ProbeRow &r, int column) { return column == 0 ? regional::formatDate(r.date) : r.work; },
            [](const ProbeRow &r, QString *error) {
                // The delete uses the id read into the row, not the shown date or work text, so
                // two services with the same date and work stay distinct.
                return zirp::exec(QStringLiteral("DELETE FROM szerviz WHERE id = ?"), {r.id}, error);
            });
        RegisterWindow::carChosen(p);
    }
    // An entry is reported as stored without writing anything. These tests only open and cancel
    // entries here.
    SaveResult saveEntry() override { return SaveResult::stored(); }
};

void addService(const QString &plate, const QString &date, const QString &work)
{
    // The odometer value is always 1000, because these tests only read the date and the work.
    EXPECT_TRUE(exec(QStringLiteral("INSERT INTO szerviz (rsz, datum, kmoraallas, munka) VALUES (?,?,1000,?)"),
                     {plate, date, work}));
}

class RegisterWindowTest : public DbTest {};

} // namespace

// Two cars are added, so clicking row 1 has a real row to select.
TEST_F(RegisterWindowTest, ControlsFollowTheStatesOfTheWindow)
{
    addCar(QStringLiteral("AAA111"), 3);
    addCar(QStringLiteral("BBB222"), 3);
    CarsWindow w;
    showWindow(w);
    // grid new erase modify allprint exit | panel save cancel
    EXPECT_EQ(controls(w), QStringLiteral("110011 0--")) << "shown, rows listed, none clicked";
    // A newly shown window puts focus on the exit button, and it does so again after a cancel.
    EXPECT_EQ(w.focusWidget(), w.exitButton);
    clickRow(w.registerGrid, 1);
    EXPECT_EQ(controls(w), QStringLiteral("111111 0--")) << "row selected";
    w.onNewClicked();
    // While a new entry is open, every list control is off and save waits for input, while cancel
    // stays usable.
    EXPECT_EQ(controls(w), QStringLiteral("000000 101")) << "entering";
    w.onCancelClicked();
    EXPECT_EQ(controls(w), QStringLiteral("110011 0--")) << "cancelled";
    EXPECT_EQ(w.focusWidget(), w.exitButton);
    clickRow(w.registerGrid, 0);
    w.onModifyClicked();
    // Changing an existing row opens the panel with save already enabled, unlike a new entry.
    EXPECT_EQ(controls(w), QStringLiteral("000000 111")) << "changing";
    w.onCancelClicked();
    // A register without changes has no modify button at all.
    FuelPricesWindow f;
    showWindow(f);
    // FuelPricesWindow hides its modify button. A row click enables erase but never modify.
    EXPECT_FALSE(f.modifyButton->isVisible());
    clickRow(f.registerGrid, 0);
    EXPECT_TRUE(f.eraseButton->isEnabled());
    EXPECT_FALSE(f.modifyButton->isEnabled());
}

TEST_F(RegisterWindowTest, CancelForgetsWhatWasTyped)
{
    CarsWindow w;
    showWindow(w);
    w.onNewClicked();
    // The plate is entered with Enter, but the car type is only typed into, so the entry is left
    // half filled.
    typeAndEnter(w.plateEdit, QStringLiteral("ABC123"));
    typeInto(w.carTypeEdit, QStringLiteral("Skoda"));
    w.cancelButton->click();
    // The cancel stored nothing.
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT COUNT(*) FROM auto")), 0);
    w.onNewClicked();
    EXPECT_EQ(w.plateEdit->text(), QString());
    EXPECT_EQ(w.carTypeEdit->text(), QString());
    // A fresh entry starts with empty fields, and the car type field is disabled again.
    EXPECT_FALSE(w.carTypeEdit->isEnabled());
}

TEST_F(RegisterWindowTest, EscapeCancelsAnOpenEntryFirstThenLeavesAndAltF4DoesNothing)
{
    CarsWindow w;
    showWindow(w);
    // Alt+F4 is ignored both on the window and inside an open entry field.
    QTest::keyClick(&w, Qt::Key_F4, Qt::AltModifier);
    EXPECT_TRUE(w.isVisible());
    w.onNewClicked();
    typeAndEnter(w.plateEdit, QStringLiteral("ABC123"));
    typeInto(w.carTypeEdit, QStringLiteral("Skoda"));
    QTest::keyClick(w.carTypeEdit, Qt::Key_F4, Qt::AltModifier);
    EXPECT_TRUE(w.isVisible());

    // Escape in a field of the entry: the entry is cancelled, the window stays.
    QTest::keyClick(w.carTypeEdit, Qt::Key_Escape);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.state(), RegisterWindow::State::Browsing);
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT COUNT(*) FROM auto")), 0);

    // Escape again: the window goes as "Kilépés" takes it.
    QTest::keyClick(w.registerGrid, Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.result(), QDialog::Accepted);
}

TEST_F(RegisterWindowTest, EscapeOnTheCarListLeavesAsItsKilepesDoes)
{
    DestinationsWindow w;
    showWindow(w);
    // DestinationsWindow opens on its car page. Escape on the plate list closes the window from
    // there.
    ASSERT_EQ(w.currentPage(), static_cast<QWidget *>(w.carPage()));
    QTest::keyClick(w.carPage()->plateList, Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
}

TEST_F(RegisterWindowTest, HelpImagesOpenTheirTopics)
{
    // The windows are never shown; clicking their help buttons alone must open the topic.
    FuelPricesWindow fuel;
    CarsWindow cars;
    struct Case {
        QAbstractButton *image;
        int topic;
    } cases[] = {
        {fuel.registerHelpButton, TopicFuelPrices},
        {cars.registerHelpButton, TopicCars},
        {cars.normHelpButton, TopicNorm},
    };
    for (const Case &c : cases) {
        QString title;
        // withModal clicks the image and then handles the modal that opens: it records the modal's
        // title and closes it with its "Button1".
        withModal([&] { c.image->click(); },
                  [&](QWidget *m) {
                      title = m->windowTitle();
                      m->findChild<QPushButton *>(QStringLiteral("Button1"))->click();
                  });
        EXPECT_EQ(title, HelpTopicWindow::topicTitles().at(c.topic)) << c.topic;
    }
}

TEST_F(RegisterWindowTest, CarSelectionPageListsSortedPlatesAndShowsTheOwner)
{
    // The cars are added out of order, so the sorted list below shows that the page sorts them.
    addCar(QStringLiteral("CCC333"), 3, 7.0, 1, QStringLiteral("Nagy Béla"));
    addCar(QStringLiteral("AAA111"), 3, 7.0, 1, QStringLiteral("Kiss Anna"));
    addCar(QStringLiteral("BBB222"), 1, 7.0, 1, QStringLiteral("Tóth Ede"));
    // BBB222 gets two services, with the February one added first. AAA111 gets one, which must not
    // appear after choosing BBB222.
    addService(QStringLiteral("BBB222"), QStringLiteral("2024-02-01"), QStringLiteral("fék"));
    addService(QStringLiteral("BBB222"), QStringLiteral("2024-01-01"), QStringLiteral("olaj"));
    addService(QStringLiteral("AAA111"), QStringLiteral("2024-01-05"), QStringLiteral("gumi"));

    ProbeRegister w;
    showWindow(w);
    CarSelectPage *page = w.carPage();
    ASSERT_EQ(w.pages->currentWidget(), page);
    QStringList plates;
    for (int i = 0; i < page->plateList->count(); ++i)
        plates << page->plateList->item(i)->text();
    EXPECT_EQ(plates, (QStringList{"AAA111", "BBB222", "CCC333"}));
    EXPECT_FALSE(page->nextButton->isEnabled());

    QListWidgetItem *item = page->plateList->item(1);
    // A real mouse click on row 1 (BBB222) fills the owner label from that car's row.
    QTest::mouseClick(page->plateList->viewport(), Qt::LeftButton, {},
                      page->plateList->visualItemRect(item).center());
    EXPECT_EQ(page->ownerLabel->text(), QStringLiteral("Tóth Ede (Opel Astra)"));
    ASSERT_TRUE(page->nextButton->isEnabled());
    page->nextButton->click();
    EXPECT_EQ(w.pages->currentWidget(), w.registerPage);
    EXPECT_EQ(w.plate(), QStringLiteral("BBB222"));
    // Only BBB222's two services are listed, and January's "olaj" comes first because of the
    // reader's date order.
    ASSERT_EQ(w.model()->rowCount(), 2);
    EXPECT_EQ(w.model()->index(0, 1).data().toString(), QStringLiteral("olaj"));
    EXPECT_EQ(controls(w), QStringLiteral("110011 0--"));  // no modify here, erase waits for a click
}

TEST_F(RegisterWindowTest, NextWithoutAPlateShowsTheMessageAndStays)
{
    addCar(QStringLiteral("AAA111"), 3);
    // The page is built on its own, with no window around it, so its signals can be checked
    // directly.
    CarSelectPage page(QStringLiteral("Válasszon:"));
    page.setNoPlateMessage(QStringLiteral("Kérem válasszon ki egy rendszámot a program adatbázisából!"));
    page.fill(carChoices());
    QSignalSpy chosen(&page, &CarSelectPage::carChosen);
    QSignalSpy left(&page, &CarSelectPage::exitRequested);
    // Next without a plate shows the no-plate message and does not emit carChosen.
    page.nextButton->click();
    EXPECT_EQ(prompt::shownTexts(), QStringList{"Kérem válasszon ki egy rendszámot a program adatbázisából!"});
    EXPECT_EQ(chosen.count(), 0);
    page.plateList->setCurrentRow(0);
    page.nextButton->click();
    ASSERT_EQ(chosen.count(), 1);
    // The signal's single argument is the selected plate.
    EXPECT_EQ(chosen.first().first().toString(), QStringLiteral("AAA111"));
    page.exitButton->click();
    EXPECT_EQ(left.count(), 1);
}

TEST_F(RegisterWindowTest, SingleQuestionRegistersDisableEraseBeforeAsking)
{
    addCar(QStringLiteral("AAA111"), 3);
    addService(QStringLiteral("AAA111"), QStringLiteral("2024-01-01"), QStringLiteral("olaj"));
    addService(QStringLiteral("AAA111"), QStringLiteral("2024-02-01"), QStringLiteral("fék"));
    ProbeRegister w;
    showWindow(w);
    w.carPage()->plateList->setCurrentRow(0);
    w.carPage()->nextButton->click();
    // Row 1 is the February "fék" service, because rows are sorted by date.
    clickRow(w.registerGrid, 1);
    ASSERT_TRUE(w.eraseButton->isEnabled());
    // No answer is queued, and the question is answered No: both rows remain.
    w.eraseButton->click();  // answered No
    EXPECT_EQ(prompt::shownTexts(), QStringList{"Biztosan törli a tételt?"});
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT COUNT(*) FROM szerviz")), 2);
    // After the question, erase stays disabled until a row is clicked again.
    EXPECT_FALSE(w.eraseButton->isEnabled());
    clickRow(w.registerGrid, 1);
    // With Yes queued, the second erase deletes the clicked row, and the list reloads to one row.
    prompt::queueAnswer(true);
    w.eraseButton->click();
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT COUNT(*) FROM szerviz WHERE munka = 'fék'")), 0);
    EXPECT_EQ(w.model()->rowCount(), 1);
    // Entering disables the whole list panel, help image included.
    w.onNewClicked();
    EXPECT_FALSE(w.listPanel->isEnabled());
    w.onCancelClicked();
    EXPECT_TRUE(w.listPanel->isEnabled());
}

TEST_F(RegisterWindowTest, AListThatCannotBeReadEmptiesTheGridAndSaysWhy)
{
    addCar(QStringLiteral("AAA111"), 3);
    addService(QStringLiteral("AAA111"), QStringLiteral("2024-01-01"), QStringLiteral("olaj"));
    ProbeRegister w;
    showWindow(w);
    w.carPage()->plateList->setCurrentRow(0);
    w.carPage()->nextButton->click();
    ASSERT_EQ(w.model()->rowCount(), 1);
    clickRow(w.registerGrid, 0);
    // Dropping the table makes the next read fail while a row is still selected.
    ASSERT_TRUE(exec(QStringLiteral("DROP TABLE szerviz")));
    // A failed reload returns false, empties the model and clears the selection.
    EXPECT_FALSE(w.reloadList());
    EXPECT_EQ(w.model()->rowCount(), 0);
    EXPECT_EQ(w.selectedEntry<ProbeRow>(), nullptr);
    const QStringList shown = prompt::shownTexts();
    // Exactly one message is shown. It starts with the load-failure prefix and includes the
    // database error text, which names the table.
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.first().startsWith(QStringLiteral("Az adatok betöltése nem sikerült: ")))
        << shown.first().toStdString();
    EXPECT_TRUE(shown.first().contains(QStringLiteral("szerviz"))) << shown.first().toStdString();
}

TEST_F(RegisterWindowTest, EnterCompletesAFuelFromItsFirstLetterAndReadingsWaitForTheEntry)
{
    addCar(QStringLiteral("AAA111"));
    CarsWindow w;
    showWindow(w);
    clickRow(w.registerGrid, 0);
    // The readings button needs a selected car row in the list.
    EXPECT_TRUE(w.odometerButton->isEnabled());
    w.onNewClicked();
    // The readings act on the listed car: not while an entry is open.
    EXPECT_FALSE(w.odometerButton->isEnabled());
    typeAndEnter(w.plateEdit, QStringLiteral("BBB222"));
    typeAndEnter(w.carTypeEdit, QStringLiteral("Skoda"));
    typeAndEnter(w.engineSizeEdit, QStringLiteral("1600"));
    prompt::clearShown();
    // A single "G" followed by Enter completes to "Gázolaj" with no message shown, and moves focus
    // to the norm field.
    typeAndEnter(w.fuelChoice, QStringLiteral("G"));
    EXPECT_EQ(prompt::shownTexts(), QStringList{});
    EXPECT_EQ(w.fuelChoice->currentText(), QStringLiteral("Gázolaj"));
    EXPECT_EQ(w.focusWidget(), static_cast<QWidget *>(w.normEdit));
    w.onCancelClicked();
    // Cancelling the entry enables the readings button again.
    EXPECT_TRUE(w.odometerButton->isEnabled());
}
