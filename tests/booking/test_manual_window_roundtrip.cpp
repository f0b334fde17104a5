// The round-trip page of the manual booking window: building the stop list, rest days,
// saving and deleting a whole round trip.
#include "manual_window_fixture.h"

#include <QPlainTextEdit>

using namespace zirp;
using namespace zirp::test;

namespace {

// What a list shows, row by row.
QStringList listTexts(const QAbstractItemView *l)
{
    // Reads each row's column-0 display text in order, so the test compares what the user sees
    // rather than the stored ids.
    QStringList texts;
    for (int i = 0; i < l->model()->rowCount(); ++i)
        texts << l->model()->index(i, 0).data().toString();
    return texts;
}

int rowCount(const QAbstractItemView *l)
{
    return l->model()->rowCount();
}

// Makes a row of the stop list current, as a click on it does.
void selectStop(ManualBookingWindow &w, int row)
{
    // Stop row numbers count rest-day rows as well, because a rest day takes a row of its own.
    w.stopList->setCurrentIndex(w.stopList->model()->index(row, 0));
}

} // namespace

class RoundTripWindowTest : public ManualWindowTest {
protected:
    // The date is set last, after the tab switch. It must be set before any stop, because the date
    // edit turns off once the list has one. ASSERT_EQ in this helper returns only from the helper,
    // so the calling test goes on.
    void openRoundTrip(ManualBookingWindow &w, const QDate &firstDay)
    {
        openEntry(w);
        w.roundTripTab->click();
        ASSERT_EQ(w.entryPages->currentIndex(), 1);
        w.roundTripDateEdit->setDate(firstDay);
    }

    // Selects the last stop, as "<-" needs, and presses it.
    static void removeLastStop(ManualBookingWindow &w)
    {
        // On an empty list the row is -1. The assertion stops the helper before the click whenever
        // the button is off, so a disabled button fails the test instead of being pressed with no
        // effect.
        selectStop(w, rowCount(w.stopList) - 1);
        ASSERT_TRUE(w.removeStopButton->isEnabled());
        w.removeStopButton->click();
    }
};

TEST_F(RoundTripWindowTest, StopsAreAddedAndOnlyTheLastIsRemoved)
{
    ManualBookingWindow w;
    openRoundTrip(w, QDate(2005, 3, 1));
    // All four destinations are offered before any stop, the same count as the single-trip combo
    // shown at the end.
    EXPECT_EQ(w.availableIds().size(), 4);
    EXPECT_EQ(listTexts(w.availableList).first(), QStringLiteral("Alfa Kft (HUN / Győr / Petőfi utca 1.)"));
    EXPECT_FALSE(w.removeStopButton->isEnabled());
    EXPECT_FALSE(w.restDayButton->isEnabled()) << "no rest day before the first stop";

    addStop(w, alfa);
    EXPECT_FALSE(w.roundTripDateEdit->isEnabled()) << "the first day is fixed once there is a stop";
    EXPECT_TRUE(w.restDayButton->isEnabled());
    addStop(w, beta);
    addStop(w, gamma);
    EXPECT_EQ(w.stopIds(), (QStringList{QString::number(alfa), QString::number(beta), QString::number(gamma)}));

    // "<-" only for the last stop.
    selectStop(w, 1);
    EXPECT_FALSE(w.removeStopButton->isEnabled());
    selectStop(w, 2);
    EXPECT_TRUE(w.removeStopButton->isEnabled());
    // Removing the selected last stop leaves the button off. The stop that is now last has to be
    // selected again before it can go.
    w.removeStopButton->click();
    EXPECT_FALSE(w.removeStopButton->isEnabled());

    // The Delete key does the same on the last stop, and nothing on another.
    selectStop(w, 0);
    // Row 0 of two is not the last, so Delete must leave both stops in place.
    QTest::keyClick(w.stopList, Qt::Key_Delete);
    EXPECT_EQ(rowCount(w.stopList), 2);

    // Delta takes the place Gamma had, so the order of rows is the order of adding.
    addStop(w, delta);
    EXPECT_EQ(w.stopIds(), (QStringList{QString::number(alfa), QString::number(beta), QString::number(delta)}));
    EXPECT_EQ(listTexts(w.stopList),
              (QStringList{"Alfa Kft (HUN / Győr / Petőfi utca 1.)", "Beta Bt (HUN / Szeged / Petőfi utca 1.)",
                           "Delta Kft (HUN / Kecskemét / Petőfi utca 1.)"}));
    // Every date equals the first day because no rest day was added; only rest days push later
    // stops forward.
    EXPECT_EQ(w.stopDates(), (QStringList{"2005.03.01", "2005.03.01", "2005.03.01"}));

    // The last three stops go by three paths: Delete on Delta, then the button on Beta and on
    // Alfa.
    selectStop(w, 2);
    QTest::keyClick(w.stopList, Qt::Key_Delete);
    removeLastStop(w);
    removeLastStop(w);
    EXPECT_TRUE(w.stopIds().isEmpty());
    EXPECT_EQ(w.availableIds().size(), 4) << "with no stop left every destination is available again";
    EXPECT_TRUE(w.roundTripDateEdit->isEnabled());
    EXPECT_FALSE(w.restDayButton->isEnabled());
    EXPECT_EQ(w.tripDestinationCombo->count(), 4) << "the single-trip list is not touched";
}

// Lisboa sits in town 15 and the second partner in town 2, the same town as Alfa.
TEST_F(RoundTripWindowTest, AvailableListFollowsTheTownOfTheLastStop)
{
    const int lisboa = addPartner(kPlate, QStringLiteral("Lisszaboni Lda"), 15, 2800);
    const int sameTown = addPartner(kPlate, QStringLiteral("Győri Bt"), 2, 38);
    ManualBookingWindow w;
    openRoundTrip(w, QDate(2005, 3, 1));
    EXPECT_TRUE(w.availableIds().contains(QString::number(lisboa)));

    addStop(w, alfa);  // Győr: Lisboa is out of reach, and so is Győr itself
    EXPECT_FALSE(w.availableIds().contains(QString::number(lisboa)));
    EXPECT_FALSE(w.availableIds().contains(QString::number(sameTown)));
    EXPECT_TRUE(w.availableIds().contains(QString::number(beta)));
    // Checks that the ids the window keeps and the rows it shows stay equal in number after
    // filtering.
    EXPECT_EQ(w.availableIds().size(), w.availableList->count());
}

TEST_F(RoundTripWindowTest, RestDaysMoveTheNextStopAndHideTheRepeatChoice)
{
    ManualBookingWindow w;
    openRoundTrip(w, QDate(2005, 3, 30));
    addStop(w, alfa);
    // A chosen item is set first so that the rest day's reset to -1 can be seen.
    w.roundTripRepeatChoice->setItemIndex(0);

    // Clearing first makes shownTexts hold only the prompts of this click.
    prompt::clearShown();
    w.restDayButton->click();
    EXPECT_EQ(listTexts(w.stopList).last(), QStringLiteral("---Pihenő---"));
    EXPECT_EQ(w.stopIds().last(), QStringLiteral("X"));
    EXPECT_TRUE(w.roundTripRepeatChoice->isHidden());
    EXPECT_EQ(w.roundTripRepeatChoice->itemIndex(), -1);
    EXPECT_EQ(prompt::shownTexts(), QStringList{"2005.04.01"});

    addStop(w, beta);
    // The rest-day row and the stop after it share 31 March: the rest day adds one day, and Beta
    // adds none.
    EXPECT_EQ(w.stopDates(), (QStringList{"2005.03.30", "2005.03.31", "2005.03.31"}));

    // A second rest day crosses into April, priced too.
    w.restDayButton->click();
    EXPECT_EQ(w.stopDates().last(), QStringLiteral("2005.04.01"));

    // Removing the rest days brings the repeat choice back.
    removeLastStop(w);  // the second rest day
    // One rest day is still in the list, so the repeat choice stays hidden.
    EXPECT_TRUE(w.roundTripRepeatChoice->isHidden());
    removeLastStop(w);  // Beta
    removeLastStop(w);  // the first rest day
    // The choice comes back only once no rest day is left in the list.
    EXPECT_FALSE(w.roundTripRepeatChoice->isHidden());
    EXPECT_EQ(w.stopIds(), QStringList{QString::number(alfa)});
}

TEST_F(RoundTripWindowTest, RestDayWithoutPriceIsRefused)
{
    ManualBookingWindow w;
    openRoundTrip(w, QDate(2005, 4, 30));
    addStop(w, alfa);
    prompt::clearShown();
    // From 30 April a rest day would fall on 1 May, which has no price, so the row is not added
    // and both prompts are recorded.
    w.restDayButton->click();
    EXPECT_EQ(prompt::shownTexts(),
              (QStringList{"Nem iktathat be pihenőt, mert a következő dátumra (2005.05.01) nincs érvényes üzemanyagár "
                           "az adatbázisban ehhez a típusú gépjárműhöz!",
                           "2005.05.01"}));
    EXPECT_EQ(w.stopIds(), QStringList{QString::number(alfa)});
}

TEST_F(RoundTripWindowTest, SavedRoundTripDrawsItsBracketAndDeletesAsAWhole)
{
    // An earlier round trip of another car keeps its number and its rows.
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO utazas (rendszam, datum, km, korut, korutid) VALUES "
                                    "('OTHER1', '2005-03-01', 10, 'E', 41)")));
    ManualBookingWindow w;
    openRoundTrip(w, QDate(2005, 3, 2));
    addStop(w, alfa);
    addStop(w, beta);
    w.roundTripCommentEdit->setPlainText(QStringLiteral("Körút"));
    w.saveButton->click();
    // The recorded prompts are joined into the failure text so an unexpected refusal shows its
    // reason.
    ASSERT_TRUE(prompt::shownTexts().isEmpty()) << prompt::shownTexts().join(u'|').toStdString();
    EXPECT_FALSE(w.entryPanel->isVisible());
    EXPECT_TRUE(w.stopIds().isEmpty());

    const MonthGridModel *m = w.monthGrid->monthModel();
    ASSERT_EQ(m->rowCount(), 3);
    QStringList legs, numbers, partners;
    for (int r = 0; r < 3; ++r) {
        legs << m->displayText(r, MonthGridModel::Leg);
        numbers << m->displayText(r, MonthGridModel::RoundTrip);
        partners << m->displayText(r, MonthGridModel::Partner);
    }
    // Out, middle and return legs are drawn as "/", "|" and "\", the forms legDisplayText gives
    // for E, K and V.
    EXPECT_EQ(legs, (QStringList{"/", "|", "\\"}));
    EXPECT_EQ(numbers, (QStringList{"42", "42", "42"}));
    // The return leg names a person instead of a partner, as the V row in the rules file carries
    // the owner's name.
    EXPECT_EQ(partners, (QStringList{"Alfa Kft", "Beta Bt", "Teszt Elek"}));
    EXPECT_EQ(m->displayText(0, MonthGridModel::Km), QStringLiteral("37"));
    EXPECT_EQ(m->displayText(2, MonthGridModel::Km), QStringLiteral("170"));
    // The middle leg's km is read from the distance table. ASSERT_GT makes sure it is a real
    // distance before it is used in the totals.
    const qint64 middleKm = townDistance(2, 3);
    ASSERT_GT(middleKm, 0);
    EXPECT_EQ(m->trip(1).km, middleKm);
    // The label is built with monthTotalsLine from the three legs, so sums and number forms must
    // match the grid exactly.
    EXPECT_EQ(w.monthTotalsLabel->text(),
              monthTotalsLine(37 + middleKm + 170, m->trip(0).liters + m->trip(1).liters + m->trip(2).liters,
                              m->trip(0).cost + m->trip(1).cost + m->trip(2).cost, QStringLiteral("Forint")));

    // Any leg takes the whole round trip with it.
    w.monthGrid->setCurrentIndex(m->index(1, 0));
    // Selecting the middle row and running the click handler makes it the trip the delete button
    // acts on.
    w.onGridCellClicked();
    // This answers yes to the confirmation that the delete asks for.
    prompt::queueAnswer(true);
    w.deleteButton->click();
    EXPECT_EQ(m->rowCount(), 0);
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT COUNT(*) FROM utazas WHERE korutid = 41")), 1);
    // The refreshed empty month shows "0,00 liter", the summed form, not the "0 liter" of
    // emptyMonthTotalsLine.
    EXPECT_EQ(w.monthTotalsLabel->text(), QStringLiteral("HAVI - Összesen: 0 km, 0,00 liter, 0 Forint"));
}

TEST_F(RoundTripWindowTest, LegWithoutDistanceIsRefusedBeforeAnythingIsWritten)
{
    ManualBookingWindow w;
    openRoundTrip(w, QDate(2005, 3, 2));
    addStop(w, alfa);
    addStop(w, beta);
    addStop(w, gamma);
    // The distance between Szeged and Debrecen goes while the entry is open.
    ASSERT_TRUE(exec(QStringLiteral("DELETE FROM tavolsag WHERE (honnan = 3 AND hova = 4) OR (honnan = 4 AND hova = 3)")));
    w.roundTripCommentEdit->setPlainText(QStringLiteral("megjegyzés"));
    w.saveButton->click();

    // One prompt names both ends of the broken leg, nothing is written, and the entry keeps its
    // stops and comment for another try.
    ASSERT_EQ(prompt::shownTexts().size(), 1);
    const QString message = prompt::shownTexts().first();
    EXPECT_TRUE(message.contains(QStringLiteral("Beta Bt"))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("Gamma Zrt"))) << message.toStdString();
    EXPECT_EQ(tripCount(), 0);
    EXPECT_TRUE(w.entryPanel->isVisible());
    EXPECT_EQ(w.stopIds().size(), 3);
    EXPECT_EQ(w.roundTripCommentEdit->toPlainText(), QStringLiteral("megjegyzés"));
    EXPECT_FALSE(w.newButton->isEnabled());
}

// Saving an empty stop list gives one prompt, writes nothing and keeps the panel open.
TEST_F(RoundTripWindowTest, EmptyStopListIsReportedAndTheEntryStays)
{
    ManualBookingWindow w;
    openRoundTrip(w, QDate(2005, 3, 2));
    w.saveButton->click();
    EXPECT_EQ(prompt::shownTexts().size(), 1);
    EXPECT_EQ(tripCount(), 0);
    EXPECT_TRUE(w.entryPanel->isVisible());
}
