/*
 * Tests for the fuel price register, run against a test database that each test starts with a
 * single diesel price for January 2024. The rules themselves are checked through
 * `fuelprices::checkPeriod` and `fuelprices::fuelTypeOfName`. The rest drive `FuelPricesWindow` as
 * a user would: `enterPeriod` clicks New, presses Enter through each field and saves. Results are
 * then read from the prompts the window showed, the `uzemanyag` and `utazas` tables, and the grid
 * model. Tests that expect a refusal or a database failure check both the exact message and that
 * nothing was stored or deleted.
 */
#include "common/testdb.h"
#include "base/ui/registerwindow.h"
#include "common/windowdriver.h"

#include "base/appstate.h"
#include "data/database.h"
#include "registers/fuelprices.h"
#include "base/ui/choicefield.h"
#include "registers/ui/fuelpriceswindow.h"

#include <QDateEdit>
#include <QLabel>

using namespace zirp;
using namespace zirp::test;

namespace {

const QString kCollision = QStringLiteral(
    "Sajnálom, de már van olyan üzemanyag ár felvive az adatbázisba erre az üzemanyagfajtára, amely a megadott "
    "időszakkal ütközik!");
// Expected text of the refusal when the start date is later than the end date, matched exactly
// like the collision message.
const QString kStartAfterEnd =
    QStringLiteral("Hiba: A kezdeti dátumnak kisebbnek kell lennie, mint a végső dátum!!!");

// Parses a "YYYY-MM-DD" literal; a string Qt cannot parse in ISO form yields an invalid QDate
// rather than an error.
QDate d(const char *iso)
{
    return QDate::fromString(QString::fromLatin1(iso), Qt::ISODate);
}

// Only plate and date vary between trips; the other columns are fixed values. A failed insert is
// reported with ADD_FAILURE, so the test keeps running and fails later on its own counts.
void addTrip(const QString &plate, const QString &date)
{
    QString err;
    if (!exec(QStringLiteral("INSERT INTO utazas (rendszam, datum, km, liter, forint, odavissza, partnernev) "
                             "VALUES (?,?,10,0.75,500,0,'P')"),
              {plate, date}, &err))
        ADD_FAILURE() << err.toStdString();
}

// Thin wrapper over scalarInt that makes the bind list optional; it is also used to read a single
// column value, not just COUNT(*).
qint64 count(const QString &sql, const QVariantList &binds = {})
{
    return scalarInt(sql, binds);
}

class FuelPriceTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // One stored period: diesel in January.
        EXPECT_TRUE(exec(QStringLiteral("DELETE FROM uzemanyag")));
        addFuelPrice(3, QStringLiteral("Gázolaj"), QStringLiteral("2024-01-01"), QStringLiteral("2024-01-31"), 614);
    }

    // Types a whole period into the window and saves it.
    void enterPeriod(FuelPricesWindow &w, const QDate &from, const QDate &to, const QString &fuel, const QString &price)
    {
        // Opens the entry panel. Each Enter moves the focus on, and the Enter in the price field
        // is what enables save.
        w.onNewClicked();
        w.fromDatePicker->setDate(from);
        pressEnter(w.fromDatePicker);
        // The end date is set only after Enter in the start date, because that Enter moves the end
        // date to the day after the start and would overwrite an earlier value.
        w.toDatePicker->setDate(to);
        pressEnter(w.toDatePicker);
        typeAndEnter(w.fuelChoice, fuel);
        typeAndEnter(w.priceEdit, price);
        // ASSERT inside a void helper returns only from enterPeriod, not from the calling test, so
        // the caller's later checks still run after a failure here.
        ASSERT_TRUE(w.saveButton->isEnabled()) << prompt::shownTexts().join(u'|').toStdString();
        w.saveButton->click();
    }
};

} // namespace

// One row of the checkPeriod table: a label for failure output, the fuel number, ISO start and end
// dates, and the expected verdict.
struct PeriodCase {
    const char *what;
    int tipus;
    const char *from;
    const char *to;
    fuelprices::PeriodCheck expected;
};

// With the stored diesel end at 2024-01-31, a start on that same day is accepted but 2024-01-30
// collides. A December period also collides although it does not overlap, so the rule is "start on
// or after every stored end of the same fuel", not an overlap test. Fuel 1 ignores the diesel row,
// and a reversed period gets its own verdict.
TEST_F(FuelPriceTest, NewPeriodMustBeginOnOrAfterEveryStoredEndOfItsFuel)
{
    using C = fuelprices::PeriodCheck;
    const PeriodCase cases[] = {
        {"starts on the stored last day", 3, "2024-01-31", "2024-02-28", C::Ok},
        {"starts a day before the stored end", 3, "2024-01-30", "2024-02-28", C::Collision},
        {"lies wholly before the stored period", 3, "2023-12-01", "2023-12-31", C::Collision},
        {"inside the stored period of another fuel", 1, "2024-01-10", "2024-01-20", C::Ok},
        {"one-day period after the stored one", 3, "2024-02-01", "2024-02-01", C::Ok},
        {"start after end", 3, "2024-02-05", "2024-02-01", C::StartAfterEnd},
    };
    // The label streamed after each expectation names the failing case.
    for (const PeriodCase &c : cases)
        EXPECT_EQ(fuelprices::checkPeriod(c.tipus, d(c.from), d(c.to)), c.expected) << c.what;
}

// "Gázolaj" is found through the stored price row (3), and the 98 petrol through the fuel type
// table because it has no price row yet (2). A name found in neither gives 0.
TEST_F(FuelPriceTest, TypeNumberComesFromStoredRowsThenFromTheFuelTypeTable)
{
    EXPECT_EQ(fuelprices::fuelTypeOfName(QStringLiteral("Gázolaj")), 3);
    // No price row yet: the reference table knows the number.
    EXPECT_EQ(fuelprices::fuelTypeOfName(QStringLiteral("98-as ólommentes")), 2);
    EXPECT_EQ(fuelprices::fuelTypeOfName(QStringLiteral("Kerozin")), 0);
}

TEST_F(FuelPriceTest, WindowStoresAPeriodWithTheNumberOfItsName)
{
    FuelPricesWindow w;
    showWindow(w);
    enterPeriod(w, d("2024-03-01"), d("2024-03-31"), QStringLiteral("98-AS ÓLOMMENTES"), QStringLiteral("640"));
    // An empty prompt list means the save went through with no refusal or error.
    EXPECT_TRUE(prompt::shown().isEmpty()) << prompt::shownTexts().join(u'|').toStdString();
    QSqlQuery q = run(QStringLiteral("SELECT megnevezes, kdatum, vdatum, ar, tipus FROM uzemanyag WHERE tipus = 2"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("98-as ólommentes"));
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("2024-03-01"));
    EXPECT_EQ(q.value(2).toString(), QStringLiteral("2024-03-31"));
    EXPECT_EQ(q.value(3).toInt(), 640);
    // After a successful save the entry panel closes and the grid holds the setup row plus the new
    // one, hence 2.
    EXPECT_FALSE(w.entryPanel->isVisible());
    EXPECT_EQ(w.model()->rowCount(), 2);
}

// Both cases are diesel periods. 01-30 starts before the stored end 01-31 and collides; 02-10 to
// 02-09 is reversed.
TEST_F(FuelPriceTest, RefusedPeriodsShowTheirMessageAndStoreNothing)
{
    struct Case {
        const char *from;
        const char *to;
        QString message;
    } cases[] = {
        {"2024-01-30", "2024-02-28", kCollision},
        {"2024-02-10", "2024-02-09", kStartAfterEnd},
    };
    for (const Case &c : cases) {
        // Prompts are cleared and a fresh window is built for each case, so exactly one message,
        // the one from this case, is expected.
        prompt::clearShown();
        FuelPricesWindow w;
        showWindow(w);
        enterPeriod(w, d(c.from), d(c.to), QStringLiteral("Gázolaj"), QStringLiteral("600"));
        EXPECT_EQ(prompt::shownTexts(), QStringList{c.message}) << c.from;
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM uzemanyag")), 1) << c.from;
        EXPECT_FALSE(w.entryPanel->isVisible()) << c.from;
        EXPECT_TRUE(w.newButton->isEnabled()) << c.from;
    }
}

TEST_F(FuelPriceTest, EnterInStartDateMovesEndToTheFollowingDay)
{
    FuelPricesWindow w;
    showWindow(w);
    w.onNewClicked();
    // All four fields are open at once; save waits for the price.
    EXPECT_TRUE(w.fromDatePicker->isEnabled() && w.toDatePicker->isEnabled() && w.fuelChoice->isEnabled() && w.priceEdit->isEnabled());
    EXPECT_FALSE(w.saveButton->isEnabled());
    // New puts the focus in the start date first.
    EXPECT_EQ(w.focusWidget(), w.fromDatePicker);
    w.fromDatePicker->setDate(d("2024-05-10"));
    w.toDatePicker->setDate(d("2024-12-31"));  // already later: still moved
    pressEnter(w.fromDatePicker);
    // 2024-05-10 moves the end to 2024-05-11, replacing the later 2024-12-31 that was already
    // there.
    EXPECT_EQ(w.toDatePicker->date(), d("2024-05-11"));
    EXPECT_EQ(w.focusWidget(), w.toDatePicker);
    pressEnter(w.toDatePicker);
    EXPECT_EQ(w.focusWidget(), w.fuelChoice);
}

TEST_F(FuelPriceTest, FuelAndPriceChecksKeepTheFocus)
{
    FuelPricesWindow w;
    showWindow(w);
    w.onNewClicked();
    // "Dízel" is not a known fuel name: a prompt is shown and the focus stays in the fuel field.
    typeAndEnter(w.fuelChoice, QStringLiteral("Dízel"));
    EXPECT_EQ(lastPrompt(), QStringLiteral("A felhasznált üzemanyag típusát kötelező megadni..."));
    EXPECT_EQ(w.focusWidget(), w.fuelChoice);
    // The rejected text is cleared before the next name is typed.
    w.fuelChoice->clearChoice();
    typeAndEnter(w.fuelChoice, QStringLiteral("lpg AUTÓGÁZ"));
    // Mixed case is matched to the stored spelling "LPG autógáz", and the focus moves on to the
    // price.
    EXPECT_EQ(w.fuelChoice->currentText(), QStringLiteral("LPG autógáz"));
    EXPECT_EQ(w.focusWidget(), w.priceEdit);
    // Enter with an empty price shows a prompt and leaves save disabled.
    pressEnter(w.priceEdit);
    EXPECT_EQ(lastPrompt(), QStringLiteral("Ennyiért még a határ túloldalán se veszed meg..."));
    EXPECT_FALSE(w.saveButton->isEnabled());
    typeAndEnter(w.priceEdit, QStringLiteral("3x2,5"));
    EXPECT_EQ(w.priceEdit->text(), QStringLiteral("32,5"));
    EXPECT_TRUE(w.saveButton->isEnabled());
    EXPECT_EQ(w.focusWidget(), w.saveButton);
}

TEST_F(FuelPriceTest, PriceCaptionAndPricesFollowTheShortCurrencyName)
{
    // The short currency name is changed before the window is created; both the caption and the
    // price cells use it.
    appState().settings.shortmoney = QStringLiteral("EUR");
    // This second row shares the start date 2024-01-01 with the diesel row, so the name decides
    // the order and "95-ös ólommentes" comes first.
    addFuelPrice(1, QStringLiteral("95-ös ólommentes"), QStringLiteral("2024-01-01"), QStringLiteral("2024-01-31"), 583);
    FuelPricesWindow w;
    showWindow(w);
    EXPECT_EQ(w.priceLabel->text(), QStringLiteral("Ár [EUR/liter]:"));
    const int priceColumn = 3;  // start, end, fuel, price
    EXPECT_EQ(w.model()->headerData(priceColumn, Qt::Horizontal).toString(), QStringLiteral("Ár [EUR/liter]:"));
    // Sorted by start date, then by name; dates in the regional form.
    EXPECT_EQ(w.model()->index(0, 2).data().toString(), QStringLiteral("95-ös ólommentes"));
    // Prices are shown with the short currency name appended, e.g. 583 becomes "583 EUR".
    EXPECT_EQ(w.model()->index(0, priceColumn).data().toString(), QStringLiteral("583 EUR"));
    EXPECT_EQ(w.model()->index(1, 2).data().toString(), QStringLiteral("Gázolaj"));
    EXPECT_EQ(w.model()->index(1, 0).data().toString(), QStringLiteral("2024.01.01"));
    // The fuel's number is the row's, never a column of the grid.
    EXPECT_EQ(w.model()->columnCount(), 4);
}

// After setup there are diesel rows for January and February and a petrol row for February. Trips
// on 02-01 and 02-29 by the two diesel cars fall inside February's bounds, which count
// inclusively, and are deleted. 03-01 and 01-31 fall outside, and the petrol car's 02-15 trip
// belongs to another fuel, so three trips remain.
TEST_F(FuelPriceTest, DeletingAPeriodTakesThatFuelsTripsOfThePeriodForEveryCar)
{
    addFuelPrice(3, QStringLiteral("Gázolaj"), QStringLiteral("2024-02-01"), QStringLiteral("2024-02-29"), 606);
    addFuelPrice(1, QStringLiteral("95-ös ólommentes"), QStringLiteral("2024-02-01"), QStringLiteral("2024-02-29"), 566);
    addCar(QStringLiteral("DIE001"), 3);
    addCar(QStringLiteral("DIE002"), 3);
    addCar(QStringLiteral("BEN001"), 1);
    addTrip(QStringLiteral("DIE001"), QStringLiteral("2024-02-01"));
    addTrip(QStringLiteral("DIE002"), QStringLiteral("2024-02-29"));
    addTrip(QStringLiteral("DIE001"), QStringLiteral("2024-03-01"));
    addTrip(QStringLiteral("DIE001"), QStringLiteral("2024-01-31"));
    addTrip(QStringLiteral("BEN001"), QStringLiteral("2024-02-15"));

    FuelPricesWindow w;
    showWindow(w);
    const int row = rowWithText(w.registerGrid, 2, QStringLiteral("Gázolaj"));
    ASSERT_GE(row, 0);
    int febDiesel = -1;
    // Two grid rows read "Gázolaj", so the February one is picked from the model's backing list by
    // start date and fuel number. Its index there is then clicked as the grid row.
    const QList<fuelprices::PricePeriod> *periods = w.model()->rowsOf<fuelprices::PricePeriod>();
    ASSERT_NE(periods, nullptr);
    for (int r = 0; r < periods->size(); ++r) {
        if (periods->at(r).from == QDate(2024, 2, 1) && periods->at(r).fuelType == 3)
            febDiesel = r;
    }
    ASSERT_GE(febDiesel, 0);
    clickRow(w.registerGrid, febDiesel);
    ASSERT_TRUE(w.eraseButton->isEnabled());
    // Answers yes to the confirmation that the erase button asks for.
    prompt::queueAnswer(true);
    w.eraseButton->click();

    // Three prompts appear, in this order: the warning, a follow-up line, and the confirmation
    // question.
    EXPECT_EQ(prompt::shownTexts(),
              (QStringList{FuelPricesWindow::eraseWarningText(), QStringLiteral("Én szóltam!"),
                           QStringLiteral("Biztosan törli a tételt?")}));
    EXPECT_TRUE(FuelPricesWindow::eraseWarningText().startsWith(QStringLiteral(" Figyelem!")));
    // Only the January diesel period remains, and the February petrol period is untouched.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM uzemanyag WHERE tipus = 3")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM uzemanyag WHERE tipus = 1")), 1);
    QStringList left;
    QSqlQuery q = run(QStringLiteral("SELECT rendszam || ' ' || datum FROM utazas ORDER BY id"));
    while (q.next())
        left << q.value(0).toString();
    EXPECT_EQ(left, (QStringList{"DIE001 2024-03-01", "DIE001 2024-01-31", "BEN001 2024-02-15"}));
    EXPECT_EQ(w.model()->rowCount(), 2);
    // After the deletion no row is selected, so erase is disabled.
    EXPECT_FALSE(w.eraseButton->isEnabled());
}

TEST_F(FuelPriceTest, DeleteIsWholeOrNothing)
{
    addCar(QStringLiteral("DIE001"), 3);
    // The only stored period is the January diesel one, and deleting it would also remove DIE001's
    // 01-15 trip.
    addTrip(QStringLiteral("DIE001"), QStringLiteral("2024-01-15"));
    // The second statement fails: the first must not stay in force.
    EXPECT_TRUE(exec(QStringLiteral("CREATE TRIGGER no_trip_delete BEFORE DELETE ON utazas "
                        "BEGIN SELECT RAISE(ABORT, 'trips are locked'); END")));
    FuelPricesWindow w;
    showWindow(w);
    // Row 0 is the setup's single period.
    clickRow(w.registerGrid, 0);
    prompt::queueAnswer(true);
    w.eraseButton->click();
    // The database's abort reason is shown after the prefix. Both tables keep their row, so the
    // price deletion did not stand either.
    EXPECT_EQ(lastPrompt(), QStringLiteral("A tétel törlése nem sikerült: trips are locked"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM uzemanyag")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM utazas")), 1);
}

TEST_F(FuelPriceTest, FailedInsertShowsTheReasonAndKeepsTheEntry)
{
    // The trigger makes every insert into uzemanyag fail with the given reason.
    EXPECT_TRUE(exec(QStringLiteral("CREATE TRIGGER no_price BEFORE INSERT ON uzemanyag "
                        "BEGIN SELECT RAISE(ABORT, 'prices are locked'); END")));
    FuelPricesWindow w;
    showWindow(w);
    enterPeriod(w, d("2024-02-01"), d("2024-02-29"), QStringLiteral("Gázolaj"), QStringLiteral("606"));
    EXPECT_EQ(lastPrompt(), QStringLiteral("Az adatok mentése nem sikerült: prices are locked"));
    // After a failed insert the entry stays open with the typed values and the window stays in
    // Entering, so the user can retry.
    EXPECT_TRUE(w.entryPanel->isVisible());
    EXPECT_EQ(w.priceEdit->text(), QStringLiteral("606"));
    EXPECT_EQ(w.fuelChoice->currentText(), QStringLiteral("Gázolaj"));
    EXPECT_EQ(w.state(), RegisterWindow::State::Entering);
    // A price the table cannot hold as a number is refused the same way.
    EXPECT_TRUE(exec(QStringLiteral("DROP TRIGGER no_price")));
    // With the trigger gone, "6.0," reaches the save step and is refused there as not a number;
    // the entry stays open and nothing is added.
    w.priceEdit->setText(QStringLiteral("6.0,"));
    w.saveButton->click();
    EXPECT_EQ(lastPrompt(), QStringLiteral("Az üzemanyag ára (6.0,) nem szám. Kérem, egész forintban adja meg..."));
    EXPECT_TRUE(w.entryPanel->isVisible());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM uzemanyag")), 1);
}

// Both comma and dot count as a decimal separator, and the message shows the comma form ("612.5"
// is reported as 612,5). A trailing comma is refused too, and 12345 is above the 9999 limit. A
// stored value of 0 marks a case that must be refused.
TEST_F(FuelPriceTest, PriceWithAFractionIsRefusedNotCut)
{
    struct Case {
        const char *typed;
        const char *message;  // empty: stored
        int stored;
    } cases[] = {
        {"612,5", "Az üzemanyag árát egész forintban adja meg, tizedesjegyek nélkül (a megadott ár: 612,5)...", 0},
        {"612.5", "Az üzemanyag árát egész forintban adja meg, tizedesjegyek nélkül (a megadott ár: 612,5)...", 0},
        {"1234,5", "Az üzemanyag árát egész forintban adja meg, tizedesjegyek nélkül (a megadott ár: 1234,5)...", 0},
        {"612,", "Az üzemanyag árát egész forintban adja meg, tizedesjegyek nélkül (a megadott ár: 612,)...", 0},
        {"12345", "Az üzemanyag ára legfeljebb 9999 lehet (a megadott ár: 12345)...", 0},
        {"612", "", 612},
    };
    for (const Case &c : cases) {
        // Removes any 98 petrol row from an earlier case, so each period starts without a
        // collision.
        EXPECT_TRUE(exec(QStringLiteral("DELETE FROM uzemanyag WHERE tipus = 2")));
        prompt::clearShown();
        FuelPricesWindow w;
        showWindow(w);
        enterPeriod(w, d("2024-03-01"), d("2024-03-31"), QStringLiteral("98-as ólommentes"),
                    QString::fromLatin1(c.typed));
        EXPECT_EQ(lastPrompt(), QString::fromUtf8(c.message)) << c.typed;
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM uzemanyag WHERE tipus = 2")), c.stored ? 1 : 0) << c.typed;
        // The scalar helper reads the stored price itself here, not a count.
        if (c.stored)
            EXPECT_EQ(count(QStringLiteral("SELECT ar FROM uzemanyag WHERE tipus = 2")), c.stored);
        else
            EXPECT_TRUE(w.entryPanel->isVisible()) << c.typed << ": the entry stays to be put right";
    }
}
