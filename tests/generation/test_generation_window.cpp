/*
 * Drives GenerationWindow through its widgets the way a user would, checking the order of input
 * prompts, finished runs, stops, refusals, undo and the business-share mode. Each test sets the
 * choice groups and the limit field, clears the recorded prompts, clicks generate, then reads
 * prompt::shown or shownTexts alongside the utazas trip table. Answers to questions are queued
 * with prompt::queueAnswer before the click that asks them. The fixture's only car with a
 * destination is ABC123, whose partner is 30 km away, so generated trips are 60 km each.
 */
#include "base/appstate.h"
#include "base/regional.h"
#include "base/ui/prompt.h"
#include "base/ui/radiogroup.h"
#include "common/testdb.h"
#include "data/database.h"
#include "generation/ui/generationwindow.h"
#include "shell/ui/menuitems.h"

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

using namespace zirp;
using zirp::test::DbTest;

class GenerationWindowTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        test::addCar("ABC123", 1, 7.5, 1);
        // XYZ999 gets no partner, so the window must leave it out of the car list.
        test::addPartner("ABC123", "Harminc Kft", 12, 30, 3);
        test::addCar("XYZ999", 1, 6.0, 1);
    }

    // Makes the plate both the current item and selected. A failing ASSERT here ends only this
    // helper, not the calling test.
    void pick(GenerationWindow &w, const QString &plate)
    {
        const auto items = w.carList->findItems(plate, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1);
        w.carList->setCurrentItem(items.first());
        items.first()->setSelected(true);
    }
};

TEST_F(GenerationWindowTest, ListsCarsWithDestinationsAndChecksInputsInOrder)
{
    GenerationWindow w;
    w.show();
    ASSERT_EQ(w.carList->count(), 1);  // XYZ999 has no destination
    EXPECT_EQ(w.limitKindChoice->button(0)->text(), "Forint limit");

    // Each click starts from an empty prompt record and returns the first text shown, or an empty
    // string if none was shown.
    auto clickAndRead = [&] {
        prompt::clearShown();
        QTest::mouseClick(w.generateButton, Qt::LeftButton);
        return prompt::shownTexts().value(0);
    };
    // The checks run in a fixed order, and each click reports only the first missing input: car,
    // period, day rule, limit kind, destination filter, then the limit itself.
    EXPECT_EQ(clickAndRead(), "Kérem válasszon ki egy gépjárművet a listából...");
    pick(w, "ABC123");
    EXPECT_EQ(w.ownerLabel->text(), "Teszt Elek (Opel Astra)");
    EXPECT_EQ(clickAndRead(), "Kérem adja meg, hogy melyik időszakra végezze el a generálást a program...");
    w.periodKindChoice->button(int(PeriodKind::Month))->click();
    EXPECT_EQ(clickAndRead(), "Kérem adja meg, hogy a munkaszüneti napokat figyelembe vegye-e a program...");
    w.dayChoice->button(0)->click();
    EXPECT_EQ(clickAndRead(), "Kérem adja meg, hogy összegre, távolságra vagy üzemanyag-mennyiségre kívánja "
                              "elvégeztetni a generálást...");
    w.limitKindChoice->button(1)->click();
    EXPECT_EQ(clickAndRead(), "Kérem adja meg, hogy mely partnerekhez történjen a generálás...");
    w.destinationFilterChoice->button(0)->click();
    EXPECT_EQ(clickAndRead(), "Kérem adja meg, mekkora távolságra végezze el a program a generálást...");
    // A target with decimals is refused at the field; nothing is booked.
    QTest::keyClicks(w.limitEdit, "12x,5");
    // The field drops the letter as it is typed and keeps the decimal comma, so the refusal comes
    // from the check on click.
    EXPECT_EQ(w.limitEdit->text(), "12,5");
    EXPECT_TRUE(clickAndRead().startsWith("A megadott limit (12,5) nem pozitív egész szám."));
    EXPECT_EQ(scalarInt("SELECT COUNT(*) FROM utazas"), 0);
    EXPECT_TRUE(w.generateButton->isEnabled());
}

TEST_F(GenerationWindowTest, OneDayPeriodFixesTheDayChoice)
{
    GenerationWindow w;
    w.show();
    w.periodKindChoice->button(int(PeriodKind::Day))->click();
    // A one-day period forces day choice 0 and locks it. Leaving that period clears the choice to
    // -1, so the user must pick again.
    EXPECT_EQ(w.dayChoice->itemIndex(), 0);
    EXPECT_FALSE(w.dayChoice->isEnabled());
    w.periodKindChoice->button(0)->click();
    EXPECT_EQ(w.dayChoice->itemIndex(), -1);
    EXPECT_TRUE(w.dayChoice->isEnabled());
}

TEST_F(GenerationWindowTest, RunBooksToTheTargetAndFinishes)
{
    GenerationWindow w;
    w.setSeed(7);
    w.show();
    pick(w, "ABC123");
    w.periodKindChoice->button(int(PeriodKind::Month))->click();
    w.periodDateEdit->setDate(QDate(2024, 2, 10));
    w.dayChoice->button(1)->click();
    w.limitKindChoice->button(1)->click();
    w.destinationFilterChoice->button(0)->click();
    QTest::keyClicks(w.limitEdit, "1000");
    prompt::clearShown();
    QTest::mouseClick(w.generateButton, Qt::LeftButton);

    EXPECT_EQ(prompt::shownTexts(), QStringList{"Adatok generálásának vége..."});
    // Seventeen trips of 60 km are the fewest that reach 1000 km (16 give 960), hence 1020.
    EXPECT_EQ(scalarInt("SELECT SUM(km) FROM utazas WHERE rendszam = 'ABC123'"), 1020);
    // February 2024 has 29 days, and no trip may fall outside the month.
    EXPECT_EQ(scalarInt("SELECT COUNT(*) FROM utazas WHERE datum NOT BETWEEN '2024-02-01' AND '2024-02-29'"), 0);
    // The label shows booked then target distance, grouping thousands with a space.
    EXPECT_EQ(w.progressLabel->text(), "Jelenleg: 1 020 / Elérendő: 1 000");
    // After a finished run generate stays off while exit is enabled.
    EXPECT_FALSE(w.generateButton->isEnabled());
    EXPECT_TRUE(w.exitButton->isEnabled());
}

TEST_F(GenerationWindowTest, AMonthWithoutPriceBooksNothingAndOffersThePriceWindow)
{
    // Runs once answering no and once answering yes to the missing-price question, each time in a
    // fresh window.
    for (const bool open : {false, true}) {
        GenerationWindow w;
        w.setSeed(3);
        w.show();
        pick(w, "ABC123");
        w.periodKindChoice->button(int(PeriodKind::Month))->click();
        w.periodDateEdit->setDate(QDate(2025, 6, 10));  // no price row for that month
        w.dayChoice->button(0)->click();
        w.limitKindChoice->button(0)->click();
        w.destinationFilterChoice->button(0)->click();
        QTest::keyClicks(w.limitEdit, "50000");
        prompt::clearShown();
        prompt::queueAnswer(open);
        // A forint limit for June 2025, a month with no price row, must stop at the price question
        // before booking anything.
        QTest::mouseClick(w.generateButton, Qt::LeftButton);

        ASSERT_EQ(prompt::shown().size(), 1);
        EXPECT_EQ(prompt::shown().first().kind, prompt::Kind::Question);
        const QString text = prompt::shownTexts().first();
        EXPECT_TRUE(text.startsWith("2025. június: nincs 95-ös ólommentes ár.\n\r")) << text.toStdString();
        EXPECT_TRUE(text.endsWith("Megnyitja most az „Üzemanyagárak” ablakot?")) << text.toStdString();
        EXPECT_EQ(scalarInt("SELECT COUNT(*) FROM utazas"), 0);
        // Yes closes the window and leaves the main window the price window's menu item to open.
        EXPECT_EQ(w.isVisible(), !open);
        // The menu command is handed back through the followUpCommand property, which stays empty
        // when the answer is no.
        EXPECT_EQ(w.property("followUpCommand").toString(), open ? QString(menu::FuelPrices) : QString());
        // No keeps it open for another period.
        if (!open) {
            EXPECT_TRUE(w.generateButton->isEnabled());
        }
    }
}

TEST_F(GenerationWindowTest, AltF4LeavesTheWindowOpen)
{
    GenerationWindow w;
    w.show();
    QTest::keyClick(&w, Qt::Key_F4, Qt::AltModifier);
    EXPECT_TRUE(w.isVisible());
}

TEST_F(GenerationWindowTest, TheStopButtonEndsARunAndSaysWhatWasBooked)
{
    // Gives the year's run a 95-ös price row from April to December 2024.
    test::addFuelPrice(1, "95-ös ólommentes", "2024-04-01", "2024-12-31", 600);
    GenerationWindow w;
    w.setSeed(5);
    w.show();
    pick(w, "ABC123");                  // 30 km away: 60 km a trip
    w.periodKindChoice->button(0)->click();  // a whole year
    w.periodDateEdit->setDate(QDate(2024, 6, 1));
    w.dayChoice->button(0)->click();
    w.limitKindChoice->button(1)->click();  // kilometres
    w.destinationFilterChoice->button(0)->click();
    QTest::keyClicks(w.limitEdit, "1080000");  // about 18 000 trips: within the bound, far from done in 30 ms
    EXPECT_FALSE(w.stopButton->isEnabled());

    // The user presses "Leállítás" once the run has shown progress.
    QTimer stopper;
    bool pressed = false;
    // This is polled every 1 ms while the generate click is still running. It presses stop once,
    // after progress has left zero.
    QObject::connect(&stopper, &QTimer::timeout, [&] {
        if (!pressed && w.stopButton->isEnabled() && !w.progressLabel->text().startsWith("Jelenleg: 0 ")) {
            pressed = true;
            QTest::mouseClick(w.stopButton, Qt::LeftButton);
        }
    });
    stopper.start(1);
    prompt::clearShown();
    QTest::mouseClick(w.generateButton, Qt::LeftButton);
    stopper.stop();

    ASSERT_TRUE(pressed);
    const qint64 booked = scalarInt("SELECT COUNT(*) FROM utazas");
    EXPECT_GT(booked, 0);
    // The booked distance stays under 99.5 % of the target, so the run ended before reaching it.
    EXPECT_LT(scalarInt("SELECT SUM(km) FROM utazas"), 1080000 * 995 / 1000);
    ASSERT_EQ(prompt::shown().size(), 1);
    EXPECT_EQ(prompt::shown().first().kind, prompt::Kind::Information);
    // The message must count the trips actually in the table, in regional format.
    EXPECT_TRUE(prompt::shown().first().text.startsWith(
        QStringLiteral("A generálás leállítva: %1 utazás került könyvelésre").arg(regional::formatInt(booked))))
        << prompt::shown().first().text.toStdString();
    EXPECT_FALSE(w.stopButton->isEnabled());
    EXPECT_TRUE(w.exitButton->isEnabled());
}

TEST_F(GenerationWindowTest, ARunawayIsRefusedAndTheUserMayCorrectIt)
{
    GenerationWindow w;
    w.show();
    pick(w, "ABC123");
    w.periodKindChoice->button(int(PeriodKind::Month))->click();
    w.periodDateEdit->setDate(QDate(2024, 1, 15));
    w.dayChoice->button(0)->click();
    // Litres of 99999999 against 60 km trips estimate far more trips than the bound allows, so the
    // run is refused before booking.
    w.limitKindChoice->button(2)->click();  // litres
    w.destinationFilterChoice->button(0)->click();
    QTest::keyClicks(w.limitEdit, "99999999");
    prompt::clearShown();
    QTest::mouseClick(w.generateButton, Qt::LeftButton);
    ASSERT_EQ(prompt::shownTexts().size(), 1);
    EXPECT_TRUE(prompt::shownTexts().first().contains("becslés szerint")) << prompt::shownTexts().first().toStdString();
    EXPECT_EQ(scalarInt("SELECT COUNT(*) FROM utazas"), 0);
    // Generate stays enabled so a smaller limit can be entered.
    EXPECT_TRUE(w.generateButton->isEnabled());
}

TEST_F(GenerationWindowTest, TargetFieldTakesEditingKeysAndEnterMovesOn)
{
    GenerationWindow w;
    w.show();
    // The window must be active for the key clicks to reach the focused field.
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.limitEdit->setFocus();
    QTest::keyClicks(w.limitEdit, "1.5x");
    // The dot becomes the decimal comma and the letter is dropped.
    EXPECT_EQ(w.limitEdit->text(), "1,5");
    // Ctrl+A selects the old target, so the new one replaces it instead of being appended.
    QTest::keyClick(w.limitEdit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(w.limitEdit, "200000");
    EXPECT_EQ(w.limitEdit->text(), "200000");
    // Return in the limit field moves focus on to the generate button.
    QTest::keyClick(w.limitEdit, Qt::Key_Return);
    EXPECT_TRUE(w.generateButton->hasFocus());
}

TEST_F(GenerationWindowTest, TakingBackTheRunLeavesOtherTripsAlone)
{
    // A trip booked by hand in the same month stays whatever happens.
    ASSERT_TRUE(exec("INSERT INTO utazas (rendszam, datum, km, liter, forint, odavissza) "
                     "VALUES ('ABC123', '2024-01-05', 7, 0.53, 400, 0)"));
    GenerationWindow w;
    w.setSeed(11);
    w.show();
    // Undo starts disabled and becomes available only after a run.
    EXPECT_FALSE(w.undoButton->isEnabled());
    pick(w, "ABC123");
    w.periodKindChoice->button(int(PeriodKind::Month))->click();  // a month
    w.periodDateEdit->setDate(QDate(2024, 1, 15));
    w.dayChoice->button(0)->click();
    w.limitKindChoice->button(1)->click();  // kilometres
    w.destinationFilterChoice->button(0)->click();
    QTest::keyClicks(w.limitEdit, "1200");
    QTest::mouseClick(w.generateButton, Qt::LeftButton);
    const qint64 afterRun = scalarInt("SELECT COUNT(*) FROM utazas");
    // More than one row means the run added trips besides the hand-booked one.
    ASSERT_GT(afterRun, 1);
    ASSERT_TRUE(w.undoButton->isEnabled());

    // "Nem" keeps everything; "Igen" takes back the run's trips only.
    prompt::queueAnswer(false);
    QTest::mouseClick(w.undoButton, Qt::LeftButton);
    EXPECT_EQ(scalarInt("SELECT COUNT(*) FROM utazas"), afterRun);
    prompt::clearShown();
    prompt::queueAnswer(true);
    QTest::mouseClick(w.undoButton, Qt::LeftButton);
    // Only the hand-booked row remains, so undo removed the run's trips and nothing else. The
    // message counts them as afterRun - 1.
    EXPECT_EQ(scalarInt("SELECT COUNT(*) FROM utazas"), 1);
    EXPECT_EQ(scalarInt("SELECT km FROM utazas"), 7);
    EXPECT_EQ(prompt::shownTexts().last(),
              QStringLiteral("%1 generált utazás törölve.").arg(regional::formatInt(afterRun - 1)));
    // Undo turns off after one take-back.
    EXPECT_FALSE(w.undoButton->isEnabled());
    // The totals line shows the car's month as it is now: the hand-booked 7 km alone.
    EXPECT_EQ(w.progressLabel->text(), "Jelenleg: 7 / Elérendő: 1 200");
}

TEST_F(GenerationWindowTest, BusinessShareAsksForTheReadingsThenBooksTheirShare)
{
    // February 2024: a reading on its first day only at first.
    ASSERT_TRUE(exec("INSERT INTO kmora (rsz, datum, kmoraallas) VALUES ('ABC123', '2024-02-01', 10000)"));
    GenerationWindow w;
    w.setSeed(5);
    w.show();
    pick(w, "ABC123");
    w.periodKindChoice->button(int(PeriodKind::Month))->click();
    w.periodDateEdit->setDate(QDate(2024, 2, 10));
    w.dayChoice->button(1)->click();
    // Button 3 is the business-share kind, where the limit is a percentage.
    ASSERT_EQ(w.limitKindChoice->button(3)->text(), "Üzleti arány");
    w.limitKindChoice->button(3)->click();
    w.destinationFilterChoice->button(0)->click();
    QTest::keyClicks(w.limitEdit, "101");
    prompt::clearShown();
    QTest::mouseClick(w.generateButton, Qt::LeftButton);
    ASSERT_EQ(prompt::shownTexts().size(), 1);
    // The out-of-range 101 is reported ahead of the missing end reading, so the percentage range
    // is checked first.
    EXPECT_TRUE(prompt::shownTexts().first().startsWith("Az üzleti arány (101) legfeljebb 100 százalék lehet."));

    QTest::keyClick(w.limitEdit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(w.limitEdit, "80");
    prompt::clearShown();
    QTest::mouseClick(w.generateButton, Qt::LeftButton);
    ASSERT_EQ(prompt::shownTexts().size(), 1);
    // With 80 the check names the missing reading on the period's last day and books nothing.
    EXPECT_TRUE(prompt::shownTexts().first().contains("nincs rögzítve: 2024.02.29 (az időszak vége)."))
        << prompt::shownTexts().first().toStdString();
    EXPECT_EQ(scalarInt("SELECT COUNT(*) FROM utazas"), 0);
    EXPECT_TRUE(w.generateButton->isEnabled());

    // An end-of-month reading 1500 km past the first gives the share its distance: 1500 × 80 % =
    // 1200 km.
    ASSERT_TRUE(exec("INSERT INTO kmora (rsz, datum, kmoraallas) VALUES ('ABC123', '2024-02-29', 11500)"));
    prompt::clearShown();
    QTest::mouseClick(w.generateButton, Qt::LeftButton);
    EXPECT_EQ(prompt::shownTexts(), QStringList{"Adatok generálásának vége..."});
    // 1 500 km × 80 % = 1 200 km, in trips of 60 km, within the month and the distance.
    const qint64 km = scalarInt("SELECT SUM(km) FROM utazas WHERE rendszam = 'ABC123'");
    // The lower bound 1194 is 0.995 × 1200, and the upper bound 1260 allows one 60 km trip beyond
    // 1200.
    EXPECT_GE(km, 1194);
    EXPECT_LE(km, 1260);
    // The label's target is the derived 1 200 km, not the 80 that was typed.
    EXPECT_EQ(w.progressLabel->text(), "Jelenleg: " + regional::formatInt(km) + " / Elérendő: 1 200");
}

TEST_F(GenerationWindowTest, AQuarterBooksWithinItsThreeMonthsAndItsShareNeedsItsEdgeReadings)
{
    test::addFuelPrice(1, "95-ös ólommentes", "2024-04-01", "2024-12-31", 600);
    // Fills the window for the second quarter of 2024 with the given limit kind and text, then
    // clicks generate with a fresh prompt record.
    const auto fill = [&](GenerationWindow &w, int limitKind, const char *limit) {
        pick(w, "ABC123");
        w.periodKindChoice->button(int(PeriodKind::Quarter))->click();
        w.periodDateEdit->setDate(QDate(2024, 5, 20));  // the second quarter
        w.dayChoice->button(0)->click();
        w.limitKindChoice->button(limitKind)->click();
        w.destinationFilterChoice->button(0)->click();
        QTest::keyClicks(w.limitEdit, limit);
        prompt::clearShown();
        QTest::mouseClick(w.generateButton, Qt::LeftButton);
    };
    {
        GenerationWindow w;
        w.setSeed(2);
        w.show();
        EXPECT_EQ(w.periodKindChoice->button(int(PeriodKind::Quarter))->text(), "Egy negyedévre");
        fill(w, 3, "80");  // a share without readings names the missing one
        ASSERT_EQ(prompt::shownTexts().size(), 1);
        // The missing reading named is 2024.04.01, the quarter's first day, so the period runs
        // from April to June.
        EXPECT_TRUE(prompt::shownTexts().first().contains("2024.04.01")) << prompt::shownTexts().first().toStdString();
        EXPECT_EQ(scalarInt("SELECT COUNT(*) FROM utazas"), 0);
    }
    GenerationWindow w;
    w.setSeed(2);
    w.show();
    // Limit kind 1 is kilometres: 3000 km to be booked in 60 km trips across the quarter.
    fill(w, 1, "3000");
    EXPECT_EQ(prompt::shownTexts(), QStringList{"Adatok generálásának vége..."});
    EXPECT_GE(scalarInt("SELECT SUM(km) FROM utazas"), 3000);
    EXPECT_EQ(scalarInt("SELECT COUNT(*) FROM utazas WHERE datum NOT BETWEEN '2024-04-01' AND '2024-06-30'"), 0);
    // Three months of 60 km trips: every month of the quarter is drawn.
    EXPECT_EQ(scalarInt("SELECT COUNT(DISTINCT substr(datum, 1, 7)) FROM utazas"), 3);
}
