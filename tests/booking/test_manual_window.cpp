// The manual booking window driven offscreen: choosing car and period, the dates "Új" sets,
// the single trip's preview, the destination combo, saving and deleting.
#include "manual_window_fixture.h"

#include <QCheckBox>
#include <QPlainTextEdit>

using namespace zirp;
using namespace zirp::test;

namespace {

// Inserts a one-way trip straight into the table, bypassing the window, with fixed partner fields;
// only plate, day and the three figures vary.
void addTrip(const QString &plate, const QString &day, int km = 10, double liters = 0.75, int cost = 100)
{
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO utazas (rendszam, datum, km, liter, forint, odavissza, partnernev, "
                                    "partnervaros, partnercim, partnerid, comment) VALUES (?,?,?,?,?,0,'Alfa Kft',2,'',1,'')"),
                     {plate, day, km, liters, cost}));
}

} // namespace

TEST_F(ManualWindowTest, CarListHoldsOnlyCarsWithDestinationsAndPeriodsComeInTimeOrder)
{
    // A car with no destination must stay out of the list, and a trip under a plate with no car
    // row must not add one.
    addCar(QStringLiteral("NODEST1"), kFuel);
    addTrip(kPlate, QStringLiteral("2005-03-09"));
    addTrip(kPlate, QStringLiteral("2004-12-31"));
    addTrip(kPlate, QStringLiteral("2004-01-15"));
    // Two January 2004 trips give one period, and the out-of-order inserts check that periods are
    // sorted by date.
    addTrip(kPlate, QStringLiteral("2004-01-02"));
    addTrip(QStringLiteral("OTHER1"), QStringLiteral("2004-06-01"));

    ManualBookingWindow w;
    w.show();
    ASSERT_EQ(w.carList->count(), 1);
    EXPECT_EQ(w.carList->item(0)->text(), kPlate);
    // Until a car is chosen, there is nothing to go on with.
    EXPECT_FALSE(w.nextButton->isEnabled());

    w.carList->setCurrentRow(0);
    EXPECT_EQ(w.ownerLabel->text(), QStringLiteral("Teszt Elek (Opel Astra)"));
    EXPECT_TRUE(w.nextButton->isEnabled());
    QStringList periods;
    for (int i = 0; i < w.periodList->count(); ++i)
        periods << w.periodList->item(i)->text();
    // "Új időszak" comes after the months.
    EXPECT_EQ(periods, (QStringList{"2004.01", "2004.12", "2005.03", "Új időszak"}));
}

TEST_F(ManualWindowTest, NextWithoutPeriodAsksForOneAndStays)
{
    ManualBookingWindow w;
    w.show();
    w.carList->setCurrentRow(0);
    w.nextButton->click();
    EXPECT_EQ(prompt::shownTexts(), QStringList{"Válasszon ki egy hónapot, vagy az \"Új időszak\"-ot..."});
    // Index 0 is the car and period page; openPeriod expects 1 after a successful Tovább.
    EXPECT_EQ(w.pages->currentIndex(), 0);
}

TEST_F(ManualWindowTest, MonthShowsItsTripsAndTotalsNewPeriodShowsZeroes)
{
    // The costly trip is dated the 2nd so it lands in row 1 and shows the thousands separators.
    addTrip(kPlate, QStringLiteral("2005-03-02"), 1234, 92.55, 23140);
    addTrip(kPlate, QStringLiteral("2005-03-01"), 10, 0.75, 100);
    addTrip(kPlate, QStringLiteral("2005-04-01"), 5, 0.38, 50);   // same year, other month
    {
        ManualBookingWindow w;
        openPeriod(w, QStringLiteral("2005.03"));
        const MonthGridModel *m = w.monthGrid->monthModel();
        // Only the two March trips are rows, sorted by day: the trip inserted second, dated the
        // 1st, is row 0.
        ASSERT_EQ(m->rowCount(), 2);
        EXPECT_EQ(m->displayText(0, MonthGridModel::Date), QStringLiteral("2005.03.01"));
        EXPECT_EQ(m->displayText(1, MonthGridModel::Km), QStringLiteral("1 234"));
        EXPECT_EQ(m->displayText(1, MonthGridModel::Liters), QStringLiteral("92,55 L"));
        EXPECT_EQ(m->displayText(1, MonthGridModel::Cost), QStringLiteral("23 140 Ft"));
        EXPECT_EQ(m->displayText(1, MonthGridModel::Town), QStringLiteral("Győr"));
        EXPECT_EQ(m->headerData(MonthGridModel::Cost, Qt::Horizontal).toString(), QStringLiteral("Forint"));
        // March: 1234 + 10 = 1244 km, 92.55 + 0.75 = 93.30 l, 23140 + 100 = 23240 Ft; the year
        // adds April's 5 km, 0.38 l and 50 Ft. Figures use a space between thousands and a decimal
        // comma.
        EXPECT_EQ(w.monthTotalsLabel->text(), QStringLiteral("HAVI - Összesen: 1 244 km, 93,30 liter, 23 240 Forint"));
        EXPECT_EQ(w.yearTotalsLabel->text(), QStringLiteral("ÉVES - Összesen: 1 249 km, 93,68 liter, 23 290 Forint"));
        EXPECT_FALSE(w.deleteButton->isEnabled());
        EXPECT_FALSE(w.entryPanel->isVisible());
    }
    {
        ManualBookingWindow w;
        openPeriod(w, QStringLiteral("Új időszak"));
        EXPECT_EQ(w.monthGrid->monthModel()->rowCount(), 0);
        // With no rows the liters read a bare 0, unlike the 0,00 shown after the last trip of a
        // month is deleted.
        EXPECT_EQ(w.monthTotalsLabel->text(), QStringLiteral("HAVI - Összesen: 0 km, 0 liter, 0 Forint"));
        EXPECT_EQ(w.yearTotalsLabel->text(), QStringLiteral("ÉVES - Összesen: 0 km, 0 liter, 0 Forint"));
    }
}

TEST_F(ManualWindowTest, NewSetsBothDatesFromThePeriod)
{
    addTrip(kPlate, QStringLiteral("2005-03-20"));
    // A later price row: "Új időszak" with an empty grid starts at the newest price period.
    addFuelPrice(kFuel, QStringLiteral("Teszt benzin"), QStringLiteral("2005-05-10"), QStringLiteral("2005-05-31"), 310);
    struct Case {
        const char *period;
        QDate expected;
    };
    // A month starts on its 1st; an empty new period starts where the newest price row begins,
    // here the 10 May row added above.
    const Case cases[] = {
        {"2005.03", QDate(2005, 3, 1)},
        {"Új időszak", QDate(2005, 5, 10)},
    };
    for (const Case &c : cases) {
        ManualBookingWindow w;
        openEntry(w, QString::fromUtf8(c.period));
        EXPECT_EQ(w.tripDateEdit->date(), c.expected) << c.period;
        EXPECT_EQ(w.roundTripDateEdit->date(), c.expected) << c.period;
        EXPECT_EQ(w.entryPages->currentIndex(), 0);
        // While the entry panel is open the grid, Új and the month's exit stay disabled, and no
        // repeat or destination is preselected.
        EXPECT_FALSE(w.monthGrid->isEnabled());
        EXPECT_FALSE(w.newButton->isEnabled());
        EXPECT_FALSE(w.monthExitButton->isEnabled());
        EXPECT_FALSE(w.roundTripRepeatChoice->isHidden());
        EXPECT_EQ(w.repeatChoice->itemIndex(), -1);
        EXPECT_TRUE(w.tripDestinationCombo->currentText().isEmpty());
        EXPECT_TRUE(prompt::shownTexts().isEmpty()) << c.period;
    }
}

TEST_F(ManualWindowTest, NewPeriodAfterASaveStartsFromTheGridsFirstRow)
{
    ManualBookingWindow w;
    openEntry(w);
    w.tripDateEdit->setDate(QDate(2005, 3, 15));
    chooseDestination(w, alfa);
    w.saveButton->click();
    ASSERT_FALSE(w.entryPanel->isVisible());
    w.newButton->click();
    // The new period now holds the saved row, so Új takes the date of the grid's first row instead
    // of the newest price period.
    EXPECT_EQ(w.tripDateEdit->date(), QDate(2005, 3, 15));
}

TEST_F(ManualWindowTest, RepeatItemsFollowEachDateAndLoseTheirChoice)
{
    ManualBookingWindow w;
    openEntry(w, QStringLiteral("Új időszak"));  // 2005-04-01, a Friday
    EXPECT_EQ(w.repeatChoice->items(),
              (QStringList{"Minden nap", "Minden munkanap", "Minden péntek", "Az adott hét napjai"}));
    w.repeatChoice->setItemIndex(2);
    w.roundTripDateEdit->setDate(QDate(2005, 4, 3));  // a Sunday, on the round-trip page
    // Moving either date clears the repeat choice, while the single-trip items still name that
    // page's own Friday.
    EXPECT_EQ(w.repeatChoice->itemIndex(), -1);
    EXPECT_EQ(w.repeatChoice->items()[2], QStringLiteral("Minden péntek"));
    // A Sunday turns the working-day and weekday items into their holiday and Sunday forms.
    EXPECT_EQ(w.roundTripRepeatChoice->items(),
              (QStringList{"Minden nap", "Minden munkaszüneti nap", "Minden vasárnap", "Az adott hét napjai"}));
}

TEST_F(ManualWindowTest, PreviewShowsDistanceAndCostOneWayAndThereAndBack)
{
    ManualBookingWindow w;
    openEntry(w, QStringLiteral("Új időszak"));
    w.tripDateEdit->setDate(QDate(2005, 3, 9));  // priced 250
    EXPECT_EQ(w.costCaptionLabel->text(), QStringLiteral("Költség (Forint):"));
    EXPECT_TRUE(w.tripKmLabel->text().isEmpty());

    chooseDestination(w, alfa);
    // 37 km at 7.5 l/100 km and 250: 693.75 + 333 = 1026.75.
    EXPECT_EQ(w.tripKmLabel->text(), QStringLiteral("37"));
    EXPECT_EQ(w.tripCostLabel->text(), QStringLiteral("1 027"));
    // Ticking the return box doubles the km and reprices; unticking restores the one-way figures.
    w.returnTripCheck->click();
    // 74 km: 2053.5 goes to the even neighbour.
    EXPECT_EQ(w.tripKmLabel->text(), QStringLiteral("74"));
    EXPECT_EQ(w.tripCostLabel->text(), QStringLiteral("2 054"));
    w.returnTripCheck->click();
    EXPECT_EQ(w.tripKmLabel->text(), QStringLiteral("37"));
    EXPECT_EQ(w.tripCostLabel->text(), QStringLiteral("1 027"));

    // The cost shown is the one that will be stored: a day of another price reprices it.
    w.tripDateEdit->setDate(QDate(2005, 4, 9));  // priced 300: 832.5 + 333 = 1165.5
    EXPECT_EQ(w.tripCostLabel->text(), QStringLiteral("1 166"));
}

TEST_F(ManualWindowTest, ComboRefusesATextThatIsNoItemAndTakesOneInOtherCase)
{
    ManualBookingWindow w;
    openEntry(w, QStringLiteral("Új időszak"));
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    EXPECT_EQ(w.tripDestinationCombo->count(), 4);
    // An item reads name, country, town and address, then its priority and partner id.
    EXPECT_EQ(w.tripDestinationCombo->itemText(0), QStringLiteral("Alfa Kft (HUN / Győr / Petőfi utca 1.) prior: 1 id: %1").arg(alfa));

    w.tripDestinationCombo->setFocus();
    QTest::keyClicks(w.tripDestinationCombo, QStringLiteral("Nincs ilyen partner"));
    EXPECT_EQ(w.tripDestinationCombo->currentText(), QStringLiteral("Nincs ilyen partner"));
    // Text that matches no item leaves the preview empty.
    EXPECT_TRUE(w.tripKmLabel->text().isEmpty());
    EXPECT_TRUE(w.tripCostLabel->text().isEmpty());
    QTest::keyClick(w.tripDestinationCombo, Qt::Key_Return);
    EXPECT_TRUE(w.tripDestinationCombo->hasFocus());
    EXPECT_EQ(w.tripDestinationCombo->count(), 4) << "a typed text must never become an item";

    // An upper-case copy of item 1 still selects Beta Bt, so matching ignores case; its 170 km
    // fills the preview.
    w.tripDestinationCombo->setEditText(w.tripDestinationCombo->itemText(1).toUpper());
    EXPECT_EQ(w.tripKmLabel->text(), QStringLiteral("170"));
    // From a matched combo, each Return steps the focus on to comment, return box and save button;
    // the comment gets no line break and nothing is saved.
    QTest::keyClick(w.tripDestinationCombo, Qt::Key_Return);
    EXPECT_TRUE(w.tripCommentEdit->hasFocus());
    QTest::keyClick(w.tripCommentEdit, Qt::Key_Return);
    EXPECT_TRUE(w.returnTripCheck->hasFocus());
    EXPECT_TRUE(w.tripCommentEdit->toPlainText().isEmpty());
    QTest::keyClick(w.returnTripCheck, Qt::Key_Return);
    EXPECT_TRUE(w.saveButton->hasFocus());
    EXPECT_EQ(tripCount(), 0) << "Enter only moves the focus";
    EXPECT_TRUE(w.isVisible());
}

TEST_F(ManualWindowTest, SaveWithoutAChosenDestinationWritesNothingAndKeepsTheEntry)
{
    ManualBookingWindow w;
    openEntry(w, QStringLiteral("Új időszak"));
    // "Alfa" is only a prefix of an item, not an item, so the save is refused.
    w.tripDestinationCombo->setEditText(QStringLiteral("Alfa"));
    w.tripCommentEdit->setPlainText(QStringLiteral("megbeszélés"));
    w.saveButton->click();
    EXPECT_EQ(prompt::shownTexts(), QStringList{"A partnert a listából kell kiválasztani!"});
    EXPECT_EQ(tripCount(), 0);
    EXPECT_TRUE(w.entryPanel->isVisible());
    // The refused save leaves the typed comment in place for another try.
    EXPECT_EQ(w.tripCommentEdit->toPlainText(), QStringLiteral("megbeszélés"));
}

TEST_F(ManualWindowTest, CommentStopsAtTheColumnsLength)
{
    ManualBookingWindow w;
    openEntry(w, QStringLiteral("Új időszak"));
    w.tripCommentEdit->setPlainText(QString(250, QLatin1Char('a')));
    w.tripCommentEdit->moveCursor(QTextCursor::Start);
    // 250 characters plus 10 typed would be 260; only the first 5 fit the 255 limit.
    QTest::keyClicks(w.tripCommentEdit, QStringLiteral("0123456789"));
    // What did not fit is taken back where it was typed; the text already there stays.
    EXPECT_EQ(w.tripCommentEdit->toPlainText(), QStringLiteral("01234") + QString(250, QLatin1Char('a')));
    w.roundTripCommentEdit->setPlainText(QString(400, QLatin1Char('b')));
    // Text set in one go is cut to 255 as well.
    EXPECT_EQ(w.roundTripCommentEdit->toPlainText().size(), 255);
}

TEST_F(ManualWindowTest, SavedRepeatedTripShowsItsMonthWithTheLastRowCurrent)
{
    ManualBookingWindow w;
    openEntry(w, QStringLiteral("Új időszak"));
    w.tripDateEdit->setDate(QDate(2005, 3, 9));  // a Wednesday
    chooseDestination(w, alfa);
    w.returnTripCheck->click();
    w.tripCommentEdit->setPlainText(QStringLiteral("Átadás"));
    // Index 2 is the weekday of the chosen date, here Wednesday, given the item order shown in the
    // repeat test.
    w.repeatChoice->setItemIndex(2);  // every Wednesday
    w.saveButton->click();

    EXPECT_TRUE(prompt::shownTexts().isEmpty());
    EXPECT_FALSE(w.entryPanel->isVisible());
    EXPECT_TRUE(w.monthGrid->isEnabled());
    EXPECT_TRUE(w.newButton->isEnabled());
    const MonthGridModel *m = w.monthGrid->monthModel();
    // The repeat covers the whole month, so the 2nd, before the chosen 9th, is booked too.
    ASSERT_EQ(m->rowCount(), 5);  // 2, 9, 16, 23 and 30 March 2005
    EXPECT_EQ(m->trip(4).day, QDate(2005, 3, 30));
    EXPECT_EQ(w.monthGrid->currentRow(), 4);
    EXPECT_TRUE(m->trip(0).thereAndBack);
    EXPECT_EQ(m->displayText(0, MonthGridModel::Km), QStringLiteral("74"));
    EXPECT_EQ(m->displayText(0, MonthGridModel::Cost), QStringLiteral("2 054 Ft"));
    // Five round trips of 74 km: 370 km, 5 × 5.55 = 27.75 l, and 5 × 2054 = 10270 Ft.
    EXPECT_EQ(w.monthTotalsLabel->text(), QStringLiteral("HAVI - Összesen: 370 km, 27,75 liter, 10 270 Forint"));

    // The row's comment shows while the mouse is over the grid.
    w.monthGrid->setCurrentIndex(m->index(1, 0));
    // The slot is called directly in place of a mouse click.
    w.onGridCellClicked();
    EXPECT_TRUE(w.deleteButton->isEnabled());
    EXPECT_EQ(w.tripCommentLabel->text(), QStringLiteral("Átadás"));
    w.onGridMouseLeft();
    EXPECT_TRUE(w.tripCommentLabel->text().isEmpty());
}

TEST_F(ManualWindowTest, DeletingTheLastTripLeavesZeroTotals)
{
    ManualBookingWindow w;
    openEntry(w, QStringLiteral("Új időszak"));
    w.tripDateEdit->setDate(QDate(2005, 3, 9));
    chooseDestination(w, alfa);
    w.saveButton->click();
    ASSERT_EQ(tripCount(), 1);

    auto *grid = w.monthGrid;
    // A row must be current before the delete button can be used.
    grid->setCurrentIndex(grid->monthModel()->index(0, 0));
    w.onGridCellClicked();

    prompt::clearShown();
    // queueAnswer(false) makes the next question answer No; that leaves the trip but drops the
    // selection, so the row is clicked again below.
    prompt::queueAnswer(false);
    w.deleteButton->click();
    EXPECT_EQ(tripCount(), 1) << "No deletes nothing";
    EXPECT_FALSE(w.deleteButton->isEnabled());

    prompt::clearShown();
    w.onGridCellClicked();
    prompt::queueAnswer(true);
    w.deleteButton->click();
    const QStringList shown = prompt::shownTexts();
    // The Yes path shows three prompts: a warning, a second notice and the closing question, the
    // last of which is checked to be a Question.
    ASSERT_EQ(shown.size(), 3);
    EXPECT_TRUE(shown[0].startsWith(QStringLiteral(" Figyelem!\n\r\r\n Az adott utazás törlése")));
    EXPECT_EQ(shown[1], QStringLiteral("Én szóltam!"));
    EXPECT_EQ(shown[2], QStringLiteral("Biztosan törli a tételt?"));
    EXPECT_EQ(prompt::shown()[2].kind, prompt::Kind::Question);
    EXPECT_EQ(tripCount(), 0);
    EXPECT_EQ(grid->monthModel()->rowCount(), 0);
    // The year total falls to zero too, since this was the only trip of 2005.
    EXPECT_EQ(w.monthTotalsLabel->text(), QStringLiteral("HAVI - Összesen: 0 km, 0,00 liter, 0 Forint"));
    EXPECT_EQ(w.yearTotalsLabel->text(), QStringLiteral("ÉVES - Összesen: 0 km, 0,00 liter, 0 Forint"));
}

TEST_F(ManualWindowTest, NoFuelPriceClosesTheWindow)
{
    // On "Új": the newest price period of a fuel without prices at the start day of the month.
    {
        // Prices exist only for March and April 2005 in the fixture, so January 2006 has none.
        addTrip(kPlate, QStringLiteral("2006-01-10"));
        ManualBookingWindow w;
        openPeriod(w, QStringLiteral("2006.01"));
        w.newButton->click();
        EXPECT_EQ(prompt::shownTexts(),
                  QStringList{"2006. január: nincs Teszt benzin ár.\n\r"
                              "Erre az időpontra még nincs olyan típusú üzemanyag ára felvéve az adatbázisba,\n\r"
                              "amilyen típusú üzemanyaggal ez a kocsi megy. Így erre az időszakra nem lehetséges az "
                              "útnyilvántartás könyvelése!\n\rElőször vigyen fel erre az időszakra (2006.01.01) "
                              "érvényes üzemanyagárat!!!"});
        EXPECT_FALSE(w.isVisible());
        // Closing on a missing price leaves the trip already stored untouched.
        EXPECT_EQ(tripCount(), 1);
    }
    // On choosing a destination after the date moved to a day without a price.
    prompt::clearShown();
    {
        ManualBookingWindow w;
        openEntry(w, QStringLiteral("Új időszak"));
        // 2 May 2005 is past the last fixture price, so the first pricing, on choosing a
        // destination, fails.
        w.tripDateEdit->setDate(QDate(2005, 5, 2));
        chooseDestination(w, alfa);
        ASSERT_EQ(prompt::shownTexts().size(), 1);
        // The month and the fuel first, as generation names them.
        EXPECT_TRUE(prompt::shownTexts()[0].startsWith(QStringLiteral("2005. május: nincs Teszt benzin ár.\n\r")));
        EXPECT_TRUE(prompt::shownTexts()[0].endsWith(QStringLiteral("Először vigyen fel erre az időszakra érvényes "
                                                                    "üzemanyagárat!!!")));
        EXPECT_FALSE(w.isVisible());
    }
}

TEST_F(ManualWindowTest, AnUnreadablePriceIsToldOnceAndNeverReadsAsAMissingPrice)
{
    ManualBookingWindow w;
    openEntry(w, QStringLiteral("Új időszak"));
    // With the price table gone the lookup fails outright; the one prompt must be the failure
    // message, not the missing-price text.
    ASSERT_TRUE(exec(QStringLiteral("DROP TABLE uzemanyag")));
    prompt::clearShown();
    w.tripDateEdit->setDate(QDate(2005, 3, 11));
    chooseDestination(w, alfa);
    const QStringList shown = prompt::shownTexts();
    ASSERT_EQ(shown.size(), 1) << shown.join(u'|').toStdString();
    EXPECT_TRUE(shown.first().startsWith(QStringLiteral("Az üzemanyagár lekérdezése nem sikerült"))) << shown.first().toStdString();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(tripCount(), 0);
}

TEST_F(ManualWindowTest, KilepesAndEscapeCloseTheWindowAltF4AndTheCloseBoxDoNot)
{
    for (const bool escape : {false, true}) {
        ManualBookingWindow w;
        w.show();
        // Neither Alt+F4 nor close() hides the window; the loop then tries each of the two ways
        // that do.
        QTest::keyClick(&w, Qt::Key_F4, Qt::AltModifier);
        w.close();
        EXPECT_TRUE(w.isVisible());
        if (escape)
            QTest::keyClick(&w, Qt::Key_Escape);
        else
            w.selectionExitButton->click();
        EXPECT_FALSE(w.isVisible()) << escape;
    }
}

TEST_F(ManualWindowTest, NoFuelPriceWhileTypingADestinationIsSaidOnce)
{
    ManualBookingWindow w;
    openEntry(w, QStringLiteral("Új időszak"));
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    // A day without a price, typed, then a destination typed until the field completes it.
    w.tripDateEdit->setFocus(Qt::TabFocusReason);
    w.tripDateEdit->setSelectedSection(QDateTimeEdit::YearSection);
    // Typed with the year section selected, the date is entered through the keyboard, as a user
    // would.
    QTest::keyClicks(w.tripDateEdit, QStringLiteral("2005.05.02"));
    QTest::keyClick(w.tripDateEdit, Qt::Key_Return);
    ASSERT_EQ(w.tripDateEdit->date(), QDate(2005, 5, 2));
    w.tripDestinationCombo->setFocus();
    // The prefix is completed by the combo and Return confirms it; the missing price must be told
    // once, then the window closes with nothing saved.
    QTest::keyClicks(w.tripDestinationCombo, QStringLiteral("Alfa K"));
    QTest::keyClick(w.tripDestinationCombo, Qt::Key_Return);
    EXPECT_EQ(prompt::shownTexts().size(), 1) << prompt::shownTexts().join(u'|').toStdString();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(tripCount(), 0);
}
