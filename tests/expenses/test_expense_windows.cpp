/*
 * Drives the expense register windows for refuellings, services, vignettes and warnings through
 * their entry panels against a test database. Each test checks field-by-field validation, the
 * prompts raised, what gets stored and the labels derived from the list. A test seeds rows with
 * direct SQL and opens a window through openFor, which passes the car selection page. It then
 * types into fields with typeAndEnter and pressEnter: an accepted Enter enables the next field,
 * and a refused one raises a prompt that lastPrompt reads. Answers to question prompts come from
 * prompt::queueAnswer, which must be called before the action that asks.
 */
#include "common/testdb.h"
#include "base/ui/registerwindow.h"
#include "common/windowdriver.h"

#include "base/ui/radiogroup.h"
#include "data/database.h"
#include "expenses/ui/warningswindow.h"
#include "expenses/ui/vignetteswindow.h"
#include "expenses/ui/serviceswindow.h"
#include "expenses/ui/refuellingswindow.h"
#include "expenses/ui/warningcheck.h"
#include "statistics/ui/chartwidget.h"
#include "statistics/ui/statisticswindow.h"
#include "base/ui/carselectpage.h"
#include "base/ui/choicefield.h"

#include <QApplication>
#include <QComboBox>
#include <QTimer>
#include <QDateEdit>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QStackedWidget>

using namespace zirp;
using namespace zirp::test;

namespace {

// The one plate every test uses: openFor selects it by exact match, and the SQL seeds bind it as
// rsz.
const QString kCar = QStringLiteral("ABC123");

// Shows the window and walks from the car page to the car's register.
void openFor(RegisterWindow &w, const QString &plate = kCar)
{
    showWindow(w);
    EXPECT_FALSE(w.carPage()->nextButton->isEnabled());  // "Tovább" waits for a plate
    QListWidget *list = w.carPage()->plateList;
    // The exact match must find a single item. A missing or duplicated plate fails the ASSERT,
    // which returns only from this helper, so the calling test goes on with the window still on
    // its first page.
    const QList<QListWidgetItem *> items = list->findItems(plate, Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1);
    list->setCurrentItem(items.first());
    w.carPage()->nextButton->click();
    // Later steps use the list and entry widgets, which are only reachable once the stacked pages
    // show the register page.
    ASSERT_EQ(w.pages->currentWidget(), w.registerPage);
}

// Seeds a refuelling with fuel type 1, unit price 500, amount 10000 and an empty receipt. Only the
// date, km reading and litres vary, because those feed the reading checks and the consumption
// labels.
void refuelling(const QString &date, int km, double litres)
{
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO tankolas (rsz, datum, kmoraallas, uzemanyagtipus, liter, egysegar, "
                                    "fizetendo, szamlaszam) VALUES (?,?,?,1,?,500,10000,'')"),
                     {kCar, date, km, litres}));
}

class ExpenseWindows : public DbTest {
protected:
    // The base database setup runs first, then the car is added, so the car exists before any
    // window is built.
    void SetUp() override
    {
        DbTest::SetUp();
        addCar(kCar);
    }
};

} // namespace

// Walks a new refuelling through every field in order, with refused inputs on the way, then checks
// the stored row and the consumption labels it produces.
TEST_F(ExpenseWindows, RefuellingIsEnteredFieldByFieldAndTheAmountProposed)
{
    refuelling(QStringLiteral("2024-03-20"), 12000, 40);
    RefuellingsWindow w;
    openFor(w);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("A(z) ABC123 rendszámú gépjármű tankolásainak nyilvántartása"));
    EXPECT_EQ(w.model()->rowCount(), 1);

    w.newButton->click();
    EXPECT_FALSE(w.listPanel->isEnabled());
    w.dateEdit->setDate(QDate(2024, 3, 25));
    typeAndEnter(w.kmEdit, QStringLiteral("12x000"));  // the letter never arrives
    EXPECT_EQ(w.kmEdit->text(), QString());  // 12000 is not more than the reading before: emptied
    // The reading must be strictly greater than the last one dated before the entry's date. 12000
    // on 20 March equals it, so it is refused, and the prompt names the conflicting row.
    EXPECT_EQ(lastPrompt(), QStringLiteral("A Km óra állásának nagyobbnak kell lennie, mint a kívánt 2024.03.25 dátum "
                                           "előtti utolsó kmóra állás! Az ütköző állás: 2024.03.20, 12 000 km "
                                           "(tankolás)."));
    typeAndEnter(w.kmEdit, QStringLiteral("12500"));
    ASSERT_TRUE(w.fuelTypeField->isEnabled());
    // Clears the recorded prompts so the next checks can prove that an unlisted fuel type raises
    // none.
    prompt::clearShown();
    typeAndEnter(w.fuelTypeField, QStringLiteral("nincs ilyen"));
    EXPECT_FALSE(w.litresEdit->isEnabled());  // nothing happens, no message
    EXPECT_TRUE(prompt::shown().isEmpty());
    w.fuelTypeField->setEditText(QString());
    // The listed fuel type is accepted in lower case; the next test types it capitalised.
    typeAndEnter(w.fuelTypeField, QStringLiteral("gázolaj"));
    ASSERT_TRUE(w.litresEdit->isEnabled());
    typeAndEnter(w.litresEdit, QStringLiteral("0"));
    EXPECT_EQ(lastPrompt(), QStringLiteral("Kérem, nullától nagyobb mennyiséget adjon meg!"));
    EXPECT_EQ(w.litresEdit->text(), QString());
    typeAndEnter(w.litresEdit, QStringLiteral("35,5"));
    typeAndEnter(w.unitPriceEdit, QStringLiteral("299,9"));
    // 35.5 × 299.9 = 10646.45 is proposed as 10646,00, so the fraction is dropped before the
    // amount is formatted with two decimals.
    EXPECT_EQ(w.amountEdit->text(), QStringLiteral("10646,00"));
    pressEnter(w.amountEdit);
    typeAndEnter(w.receiptEdit, QStringLiteral("B-1"));
    typeAndEnter(w.placeCombo, QStringLiteral("MOL Győr"));
    // Save stays disabled until the last field, the remark, has been confirmed with Enter.
    EXPECT_FALSE(w.saveButton->isEnabled());
    typeAndEnter(w.remarkEdit, QStringLiteral("tele"));
    ASSERT_TRUE(w.saveButton->isEnabled());
    w.saveButton->click();

    EXPECT_FALSE(w.entryPanel->isVisible());
    ASSERT_EQ(w.model()->rowCount(), 2);
    // Column 3 shows litres with two decimals and an L unit; column 5 shows the amount with Ft.
    EXPECT_EQ(w.model()->displayText(1, 3), QStringLiteral("35,50 L"));
    EXPECT_EQ(w.model()->displayText(1, 5), QStringLiteral("10646,00 Ft"));
    // 35,5 l over 500 km.
    EXPECT_EQ(w.leastConsumptionLabel->text(), QStringLiteral("Min: 7,10 l/100km"));
    // Two rows give one interval, 12000 to 12500 km, so the minimum and the average are both 35.5
    // / 500 × 100 = 7.10.
    EXPECT_EQ(w.averageConsumptionLabel->text(), QStringLiteral("Átlag: 7,10 l/100km"));
    EXPECT_EQ(w.leastConsumptionLabel->toolTip(), QStringLiteral("Az adatok tájékoztató jellegűek"));
}

// A reading that was accepted while typing is checked again on save, against the date as it stands
// at that moment.
TEST_F(ExpenseWindows, DateChangedAfterTheReadingIsCheckedAgainOnSave)
{
    refuelling(QStringLiteral("2024-03-10"), 10000, 40);
    refuelling(QStringLiteral("2024-03-20"), 12000, 40);
    RefuellingsWindow w;
    openFor(w);
    w.newButton->click();
    w.dateEdit->setDate(QDate(2024, 3, 15));
    // 11000 fits 15 March, because the last reading before that date is 10000 on 10 March.
    typeAndEnter(w.kmEdit, QStringLiteral("11000"));
    typeAndEnter(w.fuelTypeField, QStringLiteral("Gázolaj"));
    typeAndEnter(w.litresEdit, QStringLiteral("30"));
    typeAndEnter(w.unitPriceEdit, QStringLiteral("500"));
    pressEnter(w.amountEdit);
    pressEnter(w.receiptEdit);
    pressEnter(w.placeCombo);
    pressEnter(w.remarkEdit);
    // The date stays editable: a date after 20 March no longer fits the reading.
    w.dateEdit->setDate(QDate(2024, 3, 25));
    // For 25 March the last reading before is 12000 on 20 March, so 11000 fails and the save is
    // refused.
    w.saveButton->click();
    EXPECT_TRUE(lastPrompt().contains(QStringLiteral("nagyobbnak kell lennie")));
    EXPECT_TRUE(w.entryPanel->isVisible());
    // The refused entry keeps its typed reading, and nothing is inserted: the table still holds
    // only the two seeded rows.
    EXPECT_EQ(w.kmEdit->text(), QStringLiteral("11000"));
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT COUNT(*) FROM tankolas")), 2);
}

// The labels need at least one interval with distance between two rows; otherwise both text and
// tooltip stay empty.
TEST_F(ExpenseWindows, ConsumptionLabelsFollowTheList)
{
    refuelling(QStringLiteral("2024-03-10"), 10000, 40);
    RefuellingsWindow w;
    openFor(w);
    EXPECT_EQ(w.leastConsumptionLabel->text(), QString());  // one row: empty
    EXPECT_EQ(w.leastConsumptionLabel->toolTip(), QString());
    w.close();

    refuelling(QStringLiteral("2024-03-10"), 10000, 5);  // same reading: no interval
    RefuellingsWindow again;
    openFor(again);
    EXPECT_EQ(again.leastConsumptionLabel->text(), QString());
    refuelling(QStringLiteral("2024-03-20"), 10500, 40);
    // The row was inserted behind the open window, so the list must be reloaded before the labels
    // can reflect it.
    again.reloadList();
    // The interval from 10000 to 10500 km with 40 l gives 40 / 500 × 100 = 8.00.
    EXPECT_EQ(again.greatestConsumptionLabel->text(), QStringLiteral("Max: 8,00 l/100km"));

    // Erasing rows down to one empties the labels again.
    for (int i = 0; i < 2; ++i) {
        clickRow(again.registerGrid, 0);
        // Each erase asks a question, so a Yes is queued before every click; without it the row
        // would stay.
        prompt::queueAnswer(true);
        again.eraseButton->click();
    }
    // Three rows minus two erased leave one, which gives no interval.
    EXPECT_EQ(again.model()->rowCount(), 1);
    EXPECT_EQ(again.greatestConsumptionLabel->text(), QString());
}

TEST_F(ExpenseWindows, ChartButtonsOpenTheirStatistics)
{
    RefuellingsWindow w;
    openFor(w);
    // Pairs each statistics button with the start of its chart title; the car's plate follows
    // later in the title.
    const QList<QPair<QPushButton *, QString>> cases = {
        {w.stationPricesButton, QStringLiteral("Az egyes benzinkutak átlagárai a(z) ")},
        {w.consumptionButton, QStringLiteral("Az egyes tankolásokhoz tartozó átlagfogyasztások a(z) ")},
        {w.distancesButton, QStringLiteral("Az egyes tankolások közötti futásteljesítmények a(z) ")},
        {w.costPerKmButton, QStringLiteral("Az egyes tankolásokhoz tartozó fajlagos km költségek a(z) ")},
    };
    for (const auto &c : cases) {
        QString title;
        // Queued before the click, so it runs from the event loop while the statistics form is the
        // active modal widget. It records the chart title and closes the form so the click can
        // return. If no modal form is found, the title stays empty and both checks fail.
        QTimer::singleShot(0, [&] {
            auto *form = qobject_cast<StatisticsWindow *>(QApplication::activeModalWidget());
            if (!form)
                return;
            title = form->chart->data().title;
            form->closeButton->click();
        });
        c.first->click();
        EXPECT_TRUE(title.startsWith(c.second)) << c.first->objectName().toStdString() << ": " << title.toStdString();
        EXPECT_TRUE(title.contains(kCar)) << title.toStdString();
    }
    EXPECT_EQ(w.costPerKmButton->text(), QStringLiteral("Fajlagos km kltsg."));
}

TEST_F(ExpenseWindows, ServiceOnTheSameDayMustBeHigher)
{
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO szerviz (rsz, datum, kmoraallas, munka, szerviznev, szervizcim, "
                                    "fizetendo, szamlaszam) VALUES (?, '2024-03-10', 10000, 'olaj', '', '', 1, '')"),
                     {kCar}));
    ServicesWindow w;
    openFor(w);
    w.newButton->click();
    w.dateEdit->setDate(QDate(2024, 3, 10));
    // The date and reading are the same as the stored service's: an equal reading is refused even
    // on the same day, and only 10001 passes.
    typeAndEnter(w.kmEdit, QStringLiteral("10000"));
    EXPECT_TRUE(lastPrompt().contains(QStringLiteral("nagyobbnak kell lennie")));
    typeAndEnter(w.kmEdit, QStringLiteral("10001"));
    ASSERT_TRUE(w.workDoneEdit->isEnabled());
    // An empty work description is refused with a prompt.
    pressEnter(w.workDoneEdit);
    EXPECT_EQ(lastPrompt(), QStringLiteral("Az elvégzett munkát kötelező megadni!"));
    typeAndEnter(w.workDoneEdit, QStringLiteral("Fékbetét"));
    EXPECT_EQ(w.workDoneEdit->toPlainText(), QStringLiteral("Fékbetét"));  // Enter adds no line break
    // Workshop name, address and receipt may stay empty and are stored as empty strings.
    pressEnter(w.workshopEdit);
    pressEnter(w.workshopAddressEdit);
    typeAndEnter(w.costEdit, QStringLiteral("15000"));
    pressEnter(w.receiptEdit);
    ASSERT_TRUE(w.saveButton->isEnabled());
    w.saveButton->click();
    ASSERT_EQ(w.model()->rowCount(), 2);
    EXPECT_EQ(w.model()->displayText(1, 5), QStringLiteral("15000 Ft"));
    // Counts both the seeded row and the new one, each with an empty name and receipt.
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT COUNT(*) FROM szerviz WHERE szerviznev = '' AND szamlaszam = ''")), 2);
}

TEST_F(ExpenseWindows, RefusedVignetteKeepsWhatWasTyped)
{
    // The stored vignette is valid from 1 to 30 June.
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO matrica (rsz, datum, tipus, helyszin, szamla, osszeg, fizetesmod, "
                                    "start_date, end_date) VALUES (?, '2024-05-20', 'Havi', 'Kút', '', 5000, "
                                    "'Készpénz', '2024-06-01', '2024-06-30')"),
                     {kCar}));
    VignettesWindow w;
    openFor(w);
    w.newButton->click();
    pressEnter(w.purchaseDateEdit);
    // The type is accepted in lower case and enables the validity dates.
    typeAndEnter(w.typeField, QStringLiteral("havi"));
    ASSERT_TRUE(w.validFromEdit->isEnabled());
    w.validFromEdit->setDate(QDate(2024, 4, 1));
    pressEnter(w.validFromEdit);
    // An end date of 31 March, before the 1 April start, is refused.
    w.validToEdit->setDate(QDate(2024, 3, 31));
    pressEnter(w.validToEdit);
    EXPECT_EQ(lastPrompt(), QStringLiteral("Hiba: Az érvényesség végének nagyobbnak, vagy egyenlőnek (1 napos matrica "
                                           "esetén) kell lennie, mint az érvényesség kezdete!"));
    w.validToEdit->setDate(QDate(2024, 4, 30));
    pressEnter(w.validToEdit);
    pressEnter(w.placeEdit);
    EXPECT_EQ(lastPrompt(), QStringLiteral("A vásárlás helyszínét kötelező megadni!"));
    typeAndEnter(w.placeEdit, QStringLiteral("Online"));
    pressEnter(w.receiptEdit);
    // The letter is dropped and the amount is shown with two decimals, 1500,00.
    typeAndEnter(w.amountEdit, QStringLiteral("15a00"));
    EXPECT_EQ(w.amountEdit->text(), QStringLiteral("1500,00"));
    typeAndEnter(w.paymentMethodField, QStringLiteral("Bankkártya"));
    ASSERT_TRUE(w.saveButton->isEnabled());
    w.saveButton->click();

    // April lies before the stored June vignette: refused, the entry stays as typed.
    EXPECT_EQ(lastPrompt(), QStringLiteral("Sajnálom, de már van olyan matrica az adatbázisban ehhez a gépjárműhöz, "
                                           "ami erre az időszakra szól!!"));
    EXPECT_TRUE(w.entryPanel->isVisible());
    EXPECT_EQ(w.placeEdit->text(), QStringLiteral("Online"));
    EXPECT_EQ(w.model()->rowCount(), 1);
    // Put right, it is stored.
    w.validFromEdit->setDate(QDate(2024, 7, 1));
    w.validToEdit->setDate(QDate(2024, 7, 31));
    w.saveButton->click();
    EXPECT_FALSE(w.entryPanel->isVisible());
    EXPECT_EQ(w.model()->rowCount(), 2);
}

TEST_F(ExpenseWindows, WarningIsEnteredAndShownWithItsKind)
{
    WarningsWindow w;
    openFor(w);
    EXPECT_FALSE(w.printAllButton->isVisible());
    w.newButton->click();
    // A new warning starts at the reading field; the text field stays disabled until a reading is
    // accepted.
    EXPECT_TRUE(w.kmEdit->hasFocus());
    EXPECT_FALSE(w.warningTextEdit->isEnabled());
    pressEnter(w.kmEdit);
    EXPECT_EQ(lastPrompt(), QStringLiteral("Kmóra állás megadása kötelező!"));
    typeAndEnter(w.kmEdit, QStringLiteral("50000"));
    EXPECT_TRUE(w.dateEdit->hasFocus());
    EXPECT_TRUE(w.warningTextEdit->isEnabled());
    w.dateEdit->setDate(QDate(2024, 6, 20));
    pressEnter(w.dateEdit);
    pressEnter(w.warningTextEdit);
    EXPECT_EQ(lastPrompt(), QStringLiteral("A figyelmeztetés szövegét kötelező megadni!"));
    typeAndEnter(w.warningTextEdit, QStringLiteral("Vezérlés csere"));
    EXPECT_EQ(w.warningTextEdit->toPlainText(), QStringLiteral("Vezérlés csere"));
    // Index 2 of the kind choice shows in the list as Km+Dátum.
    w.kindChoice->setItemIndex(2);
    ASSERT_TRUE(w.saveButton->isEnabled());
    w.saveButton->click();
    ASSERT_EQ(w.model()->rowCount(), 1);
    EXPECT_EQ(w.model()->displayText(0, 3), QStringLiteral("Km+Dátum"));
    // Column 4 shows the new warning as active.
    EXPECT_EQ(w.model()->displayText(0, 4), QStringLiteral("Igen"));
}

TEST_F(ExpenseWindows, YesKeepsAWarningAndNoSwitchesItOff)
{
    // The latest refuelling reading is 49500 km, and the stored active warning is for 50000 km
    // with a date far ahead.
    refuelling(QStringLiteral("2024-06-01"), 49500, 40);
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO figyelmeztetes (rsz, kmoraallas, szoveg, datum, aktiv, tipus) VALUES "
                                    "(?, 50000, 'olajcsere', '2030-01-01', 1, 1)"),
                     {kCar}));
    QWidget parent;
    // Yes is queued before the check asks, and it keeps the warning active.
    prompt::queueAnswer(true);
    runWarningCheck(&parent);
    ASSERT_EQ(prompt::shown().size(), 1);
    EXPECT_EQ(prompt::shown().last().kind, prompt::Kind::Question);
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT aktiv FROM figyelmeztetes")), 1);
    prompt::clearShown();
    runWarningCheck(&parent);  // asked again; no answer queued reads as No
    ASSERT_EQ(prompt::shown().size(), 1);
    // Answering No switches the warning off (aktiv 0).
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT aktiv FROM figyelmeztetes")), 0);
    prompt::clearShown();
    runWarningCheck(&parent);
    // Once inactive, the warning is not asked about again.
    EXPECT_TRUE(prompt::shown().isEmpty());
}

TEST_F(ExpenseWindows, EveryWindowFitsTheSmallScreenWithItsEntryOpen)
{
    RefuellingsWindow t;
    ServicesWindow s;
    VignettesWindow m;
    WarningsWindow f;
    // Each window is opened for the car with an entry started, then resized to its size hint, and
    // its frame must fit 1366 × 740. Cancel closes the entry before the next window is checked.
    for (RegisterWindow *w : {(RegisterWindow *)&t, (RegisterWindow *)&s, (RegisterWindow *)&m, (RegisterWindow *)&f}) {
        openFor(*w);
        w->newButton->click();
        w->adjustSize();
        EXPECT_LE(w->frameGeometry().width(), 1366) << w->objectName().toStdString();
        EXPECT_LE(w->frameGeometry().height(), 740) << w->objectName().toStdString();
        w->cancelButton->click();
    }
}
