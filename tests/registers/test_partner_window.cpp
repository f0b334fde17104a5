/*
 * Drives DestinationsWindow through its pages with simulated clicks and keystrokes, then checks
 * both the widgets and the partner rows written to the test database. A window opens on the car
 * page, and choosing a plate leads to the action choice. From there, index 0 goes to the register
 * grid and index 1 to the random-partner generator; the copy page is reached from the car page.
 * Questions and messages go through the prompt:: test hooks, which record the texts shown and let
 * a queued answer reply to a question. Mail links go through the replaceable urlOpener, so no mail
 * program starts. The PartnerListing fixture renders printouts to PDF and searches their text.
 */
#include "common/testdb.h"
#include "base/ui/registerwindow.h"
#include "common/windowdriver.h"

#include "base/appstate.h"
#include "data/database.h"
#include "registers/partners.h"
#include "base/ui/carselectpage.h"
#include "base/ui/choicefield.h"
#include "registers/ui/destinationswindow.h"
#include "registers/ui/destinationlisting.h"
#include "base/engine/report.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include "base/ui/radiogroup.h"
#include <QSpinBox>
#include <QStackedWidget>

using namespace zirp;
using namespace zirp::test;

namespace {

// Town labels as the town chooser shows them: name, then country code, region and rank in
// brackets.
const QString kBudapest = QStringLiteral("Budapest (HUN - Budapest - főváros)");
const QString kGyor = QStringLiteral("Győr (HUN - Győr-Moson-Sopron - megyeszékhely)");
const QString kLisboa = QStringLiteral("Lisboa (PRT - Lisszabon - főváros)");

// Selects the plate on the car page and moves on. The test fails, and the helper returns early, if
// the plate is not listed exactly once.
void chooseCar(DestinationsWindow &w, const QString &plate)
{
    QListWidget *list = w.carPage()->plateList;
    const QList<QListWidgetItem *> items = list->findItems(plate, Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1) << plate.toStdString();
    list->setCurrentItem(items.first());
    w.carPage()->nextButton->click();
}

// Opens the window on a car's register page.
void openRegister(DestinationsWindow &w, const QString &plate)
{
    showWindow(w);
    chooseCar(w, plate);
    // Index 0 is the register; index 1 leads to the generator, as the page test shows.
    w.actionChoice->setItemIndex(0);
    w.nextButton->click();
    ASSERT_EQ(w.currentPage(), w.registerPage);
}

// Two cars with different home towns, each with its owner's name, so proposals and copies can be
// checked from both directions.
class PartnerWindow : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        addCar(QStringLiteral("BUD111"), 1, 7.5, 1, QStringLiteral("Pesti Pál"));
        addCar(QStringLiteral("GYO222"), 1, 7.5, 2, QStringLiteral("Győri Gábor"));
    }

    // The chain of a new destination up to the chosen town.
    static void enterUpToTown(DestinationsWindow &w, const QString &code, const QString &town)
    {
        // Starts a new entry. Each typeAndEnter relies on Enter moving focus to the next field of
        // the chain.
        w.onNewClicked();
        typeAndEnter(w.nameEdit, QStringLiteral("Alfa Kft."));
        typeAndEnter(w.countryChoice, code);
        typeAndEnter(w.townChoice, town);
    }
    // The rest of the chain and "Mentés"; an empty distance keeps the proposal.
    static void finishEntry(DestinationsWindow &w, const QString &distance, const QString &prior = QStringLiteral("3"),
                            const QString &comment = QString())
    {
        typeAndEnter(w.addressEdit, QStringLiteral("Fő utca 1."));
        // Clearing first replaces the proposed distance instead of appending digits to it.
        if (!distance.isEmpty()) {
            w.distanceEdit->clear();
            typeInto(w.distanceEdit, distance);
        }
        // Enter is pressed even when nothing was typed, so the proposed distance is accepted and
        // the chain moves on to priority.
        pressEnter(w.distanceEdit);
        typeAndEnter(w.priorityChoice, prior);
        w.commentEdit->setPlainText(comment);  // Enter in the memo belongs to the field chain
        w.saveButton->click();
    }
};

// Next without a chosen plate, and Next without a chosen action, each show a prompt and leave the
// page unchanged. Choosing the generator shows the plate, a zero count, the owner's town and a
// zero distance limit.
TEST_F(PartnerWindow, PagesLeadFromCarToChoiceToRegisterOrGenerator)
{
    DestinationsWindow w;
    showWindow(w);
    EXPECT_EQ(w.currentPage(), static_cast<QWidget *>(w.carPage()));
    w.carPage()->nextButton->click();
    EXPECT_EQ(lastPrompt(), QStringLiteral("Kérem válasszon ki egy rendszámot a program adatbázisából!"));

    chooseCar(w, QStringLiteral("BUD111"));
    EXPECT_EQ(w.currentPage(), w.choicePage);
    w.nextButton->click();
    EXPECT_EQ(lastPrompt(), QStringLiteral("Kérem válassza ki a kívánt műveletet, vagy használja a \"Kilépés\" gombot!"));
    EXPECT_EQ(w.currentPage(), w.choicePage);

    w.actionChoice->setItemIndex(1);
    w.nextButton->click();
    EXPECT_EQ(w.currentPage(), w.generatorPage);
    EXPECT_EQ(w.generatorPlateLabel->text(), QStringLiteral("BUD111"));
    EXPECT_EQ(w.generatedCountLabel->text(), QStringLiteral("0"));
    EXPECT_EQ(w.generatorTownChoice->currentText(), kBudapest);  // the owner's town
    EXPECT_EQ(w.maxDistanceSpin->value(), 0);
}

// The copy button and action are visible with two cars and hidden with one. The inner block
// destroys the first window before the car is deleted, so the second window is built from the
// changed table.
TEST_F(PartnerWindow, CopyButtonOnlyWithTwoCars)
{
    {
        DestinationsWindow w;
        showWindow(w);
        EXPECT_TRUE(w.openCopyPageButton->isVisible());
        EXPECT_TRUE(w.copyAction->isVisible());
    }
    ASSERT_TRUE(exec(QStringLiteral("DELETE FROM auto WHERE rsz = 'GYO222'")));
    DestinationsWindow w;
    showWindow(w);
    EXPECT_FALSE(w.openCopyPageButton->isVisible());
    EXPECT_FALSE(w.copyAction->isVisible());
}

// Choosing the town fills the distance field and foundDistance from the distance table in either
// direction, or 0 when there is no row. Focus then moves to the address, and a lower-case country
// code is shown upper-cased.
TEST_F(PartnerWindow, TownProposesItsDistanceLookingBothWays)
{
    struct Case {
        QString plate, code, town;
        int expected;
    };
    const int budapestGyor = townDistance(1, 2);
    ASSERT_GT(budapestGyor, 0);
    const Case cases[] = {
        {QStringLiteral("BUD111"), QStringLiteral("HUN"), kGyor, budapestGyor},    // row Budapest -> Győr
        {QStringLiteral("GYO222"), QStringLiteral("hun"), kBudapest, budapestGyor}, // the same row, backwards
        {QStringLiteral("BUD111"), QStringLiteral("PRT"), kLisboa, 0},              // no row at all
    };
    for (const Case &c : cases) {
        DestinationsWindow w;
        openRegister(w, c.plate);
        enterUpToTown(w, c.code, c.town);
        EXPECT_EQ(w.countryChoice->currentText(), c.code.toUpper());
        EXPECT_EQ(w.distanceEdit->text(), QString::number(c.expected)) << c.plate.toStdString() << " " << c.town.toStdString();
        EXPECT_EQ(w.foundDistance(), c.expected);
        EXPECT_EQ(w.focusWidget(), w.addressEdit);
    }
}

// A town abroad is matched by its own name, by its Hungarian name with or without accents and in
// any letter case, or by its English name. Every spelling resolves to key 13 and moves focus to
// the address.
TEST_F(PartnerWindow, ATownAbroadIsFoundByTheNamesUsersKnow)
{
    const QString wien = QStringLiteral("Wien (AUT - Wien - főváros)");
    // Typed whole, in any letter case, then Enter.
    for (const QString &typed : {QStringLiteral("Bécs"), QStringLiteral("bécs"), QStringLiteral("Becs"), QStringLiteral("Vienna")}) {
        DestinationsWindow w;
        openRegister(w, QStringLiteral("BUD111"));
        enterUpToTown(w, QStringLiteral("AUT"), typed);
        EXPECT_EQ(w.townChoice->currentText(), wien) << typed.toStdString();
        EXPECT_EQ(w.townChoice->currentKey().toInt(), 13) << typed.toStdString();
        EXPECT_EQ(w.focusWidget(), w.addressEdit) << typed.toStdString();
    }

    // Typed in part: the list offers the town under the other name, and taking it names the town.
    DestinationsWindow w;
    openRegister(w, QStringLiteral("BUD111"));
    w.onNewClicked();
    typeAndEnter(w.nameEdit, QStringLiteral("Alfa Kft."));
    typeAndEnter(w.countryChoice, QStringLiteral("AUT"));
    // "Becs" and "Bécs" both begin with "B": the town is offered once, by its accented name.
    typeInto(w.townChoice, QStringLiteral("B"));
    QAbstractItemView *popup = w.townChoice->completer()->popup();
    ASSERT_TRUE(popup->isVisible());
    ASSERT_EQ(popup->model()->rowCount(), 1);
    // The popup label puts the town's own name first and the matched alias in brackets, unlike the
    // full label the field shows once the town is chosen.
    EXPECT_EQ(popup->model()->index(0, 0).data().toString(), QStringLiteral("Wien (Bécs)"));
    // Typing the next letter narrows the list, yet the single entry must stay.
    typeInto(w.townChoice, QStringLiteral("é"));
    ASSERT_TRUE(popup->isVisible());
    ASSERT_EQ(popup->model()->rowCount(), 1);
    EXPECT_EQ(popup->model()->index(0, 0).data().toString(), QStringLiteral("Wien (Bécs)"));
    // Down selects the first popup row and Return takes it, setting both the field text and the
    // key.
    QTest::keyClick(popup, Qt::Key_Down);
    QTest::keyClick(popup, Qt::Key_Return);
    EXPECT_EQ(w.townChoice->currentText(), wien);
    EXPECT_EQ(w.townChoice->currentKey().toInt(), 13);
    finishEntry(w, QStringLiteral("250"));
    // The saved row holds the town key, not the alias that was typed.
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT varos FROM partner WHERE nev = 'Alfa Kft.'")), 13);
}

// An entry whose town has no known distance cannot pass the distance field while it reads 0: Enter
// shows the message and priority stays disabled. The field rejects letters. A priority of 6 is
// refused with a prompt, and save stays off until a valid priority is entered, after which focus
// goes to the memo.
TEST_F(PartnerWindow, ZeroDistanceMustBeOverwritten)
{
    DestinationsWindow w;
    openRegister(w, QStringLiteral("BUD111"));
    enterUpToTown(w, QStringLiteral("PRT"), kLisboa);
    typeAndEnter(w.addressEdit, QStringLiteral("Rua Augusta 1"));
    // Dropping earlier prompts makes the next check see only the distance message.
    prompt::clearShown();
    pressEnter(w.distanceEdit);
    EXPECT_EQ(prompt::shownTexts(), QStringList{QStringLiteral("A távolságot kötelező megadni! Km-ben!")});
    EXPECT_FALSE(w.priorityChoice->isEnabled());
    typeInto(w.distanceEdit, QStringLiteral("x"));  // letters do not get in
    EXPECT_EQ(w.distanceEdit->text(), QStringLiteral("0"));
    w.distanceEdit->clear();
    typeAndEnter(w.distanceEdit, QStringLiteral("2500"));
    EXPECT_TRUE(w.priorityChoice->isEnabled());
    EXPECT_FALSE(w.saveButton->isEnabled());
    typeAndEnter(w.priorityChoice, QStringLiteral("6"));
    EXPECT_EQ(lastPrompt(), QStringLiteral("A partner prioritását kötelező megadni..."));
    EXPECT_FALSE(w.saveButton->isEnabled());
    // Clears the refused 6 before the valid value is typed.
    w.priorityChoice->clearChoice();
    typeAndEnter(w.priorityChoice, QStringLiteral("2"));
    EXPECT_TRUE(w.saveButton->isEnabled());
    EXPECT_EQ(w.focusWidget(), w.commentEdit);
}

// The mail question appears only when no distance was found and the town is not the car's home
// town, so Lisboa is offered and the other two are not. In every case the row is saved with its
// entered and found distances and the memo's first line, and the entry panel closes.
TEST_F(PartnerWindow, MailOfferOnlyForAMissingDistanceToAnotherTown)
{
    struct Case {
        QString code, town;
        QString typed;   // empty: the proposal stays
        bool offered;
        int town_id, entered, found;
    };
    const int budapestGyor = townDistance(1, 2);
    const Case cases[] = {
        {QStringLiteral("PRT"), kLisboa, QStringLiteral("2500"), true, 15, 2500, 0},
        {QStringLiteral("HUN"), kBudapest, QStringLiteral("8"), false, 1, 8, 0},       // the home town itself
        {QStringLiteral("HUN"), kGyor, QString(), false, 2, budapestGyor, budapestGyor},  // the table knew it
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.town.toStdString());
        // All cases share one database, so earlier cases' rows are removed to keep the single-row
        // checks below valid.
        ASSERT_TRUE(exec(QStringLiteral("DELETE FROM partner")));
        DestinationsWindow w;
        QList<QUrl> opened;
        // Records the requested links instead of opening them; returning true reports that opening
        // worked.
        w.urlOpener = [&opened](const QUrl &u) { opened << u; return true; };
        openRegister(w, QStringLiteral("BUD111"));
        enterUpToTown(w, c.code, c.town);
        prompt::clearShown();
        // Yes is queued only where the question is expected, so an unexpected question gets no
        // queued Yes.
        if (c.offered)
            prompt::queueAnswer(true);
        finishEntry(w, c.typed, QStringLiteral("3"), QStringLiteral("első\nmásodik"));
        const bool asked = prompt::shownTexts().contains(partners::missingDistanceQuestion());
        EXPECT_EQ(asked, c.offered);
        if (c.offered) {
            ASSERT_EQ(opened.size(), 1);
            // The opened link is built from home town 1, town 15 and the entered 2500, addressed
            // to makerMailAddress().
            EXPECT_EQ(opened.first(), partners::missingDistanceMailLink(1, 15, 2500, makerMailAddress()));
        } else {
            EXPECT_TRUE(opened.isEmpty());
        }
        QSqlQuery q = run(QStringLiteral("SELECT rendszam, nev, varos, cim, rendszamtavolsag, rendszamtavolsag2, "
                                         "prior, comment FROM partner"));
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toString(), QStringLiteral("BUD111"));
        EXPECT_EQ(q.value(1).toString(), QStringLiteral("Alfa Kft."));
        EXPECT_EQ(q.value(2).toInt(), c.town_id);
        EXPECT_EQ(q.value(3).toString(), QStringLiteral("Fő utca 1."));
        EXPECT_EQ(q.value(4).toInt(), c.entered);
        // For Győr the typed value was empty, so the proposal is kept as both the entered and the
        // found distance.
        EXPECT_EQ(q.value(5).toInt(), c.found);
        EXPECT_EQ(q.value(6).toInt(), 3);
        EXPECT_EQ(q.value(7).toString(), QStringLiteral("első"));
        EXPECT_FALSE(q.next());
        EXPECT_EQ(w.model()->rowCount(), 1);
        EXPECT_FALSE(w.entryPanel->isVisible());
    }
}

// When urlOpener reports failure, the user is shown the mail address and the same honnan/hova/km
// body as text. The partner is still saved.
TEST_F(PartnerWindow, MailOfferWithoutAMailProgramShowsTheTextAndAddress)
{
    DestinationsWindow w;
    w.urlOpener = [](const QUrl &) { return false; };  // no program takes mailto: links
    openRegister(w, QStringLiteral("BUD111"));
    enterUpToTown(w, QStringLiteral("PRT"), kLisboa);
    prompt::queueAnswer(true);
    finishEntry(w, QStringLiteral("2500"));
    EXPECT_EQ(lastPrompt(), partners::missingDistanceByHandText(1, 15, 2500, makerMailAddress()));
    EXPECT_TRUE(lastPrompt().contains(makerMailAddress()));
    EXPECT_TRUE(lastPrompt().contains(QStringLiteral("honnan:1 hova:15 km:2500")));
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT count(*) FROM partner")), 1);
}

// With no answer queued, the question is shown but no link is opened, and the partner is still
// saved.
TEST_F(PartnerWindow, MailOfferDeclinedOpensNothing)
{
    DestinationsWindow w;
    int opened = 0;
    w.urlOpener = [&opened](const QUrl &) { ++opened; return true; };
    openRegister(w, QStringLiteral("BUD111"));
    enterUpToTown(w, QStringLiteral("PRT"), kLisboa);
    finishEntry(w, QStringLiteral("2500"));
    EXPECT_TRUE(prompt::shownTexts().contains(partners::missingDistanceQuestion()));
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT count(*) FROM partner")), 1);
}

// The grid lists only the chosen car's partners in five columns: name, town, address, priority and
// country code. Ábel sorts before Zénó, and addPartner's default address appears where none is
// given.
TEST_F(PartnerWindow, TheGridShowsEachDestinationWithItsTownAndCountryInHungarianOrder)
{
    addPartner(QStringLiteral("BUD111"), QStringLiteral("Zénó"), 2, 125, 3, 0, QStringLiteral("Fő tér 2."));
    addPartner(QStringLiteral("BUD111"), QStringLiteral("Ábel"), 2, 125, 1);
    addPartner(QStringLiteral("GYO222"), QStringLiteral("Más autóé"), 2, 125);
    DestinationsWindow w;
    openRegister(w, QStringLiteral("BUD111"));
    ASSERT_EQ(w.model()->rowCount(), 2);
    ASSERT_EQ(w.model()->columnCount(), 5);
    // Collects the display texts of one grid row.
    const auto row = [&w](int r) {
        QStringList cells;
        for (int c = 0; c < w.model()->columnCount(); ++c)
            cells << w.model()->index(r, c).data().toString();
        return cells;
    };
    EXPECT_EQ(row(0), (QStringList{"Ábel", "Győr", "Petőfi utca 1.", "1", "HUN"}));
    EXPECT_EQ(row(1), (QStringList{"Zénó", "Győr", "Fő tér 2.", "3", "HUN"}));
}

// Modify fills every field from the row and leaves only priority enabled, and save stays off until
// a priority is entered. The memo takes typed text once priority is accepted, as the saved memo
// shows. Name and both distances are written back unchanged.
TEST_F(PartnerWindow, ChangeOnlyPriorityAndComment)
{
    const int id = addPartner(QStringLiteral("BUD111"), QStringLiteral("Alfa"), 2, 125, 1, 120);
    DestinationsWindow w;
    openRegister(w, QStringLiteral("BUD111"));
    clickRow(w.registerGrid, 0);
    w.onModifyClicked();
    EXPECT_EQ(w.nameEdit->text(), QStringLiteral("Alfa"));
    EXPECT_EQ(w.countryChoice->currentText(), QStringLiteral("HUN"));
    EXPECT_EQ(w.townChoice->currentText(), QStringLiteral("Győr"));
    EXPECT_EQ(w.distanceEdit->text(), QStringLiteral("125"));
    EXPECT_EQ(w.priorityChoice->currentText(), QStringLiteral("1"));
    for (QWidget *f : {static_cast<QWidget *>(w.nameEdit), static_cast<QWidget *>(w.countryChoice),
                       static_cast<QWidget *>(w.townChoice), static_cast<QWidget *>(w.addressEdit),
                       static_cast<QWidget *>(w.distanceEdit), static_cast<QWidget *>(w.commentEdit)})
        EXPECT_FALSE(f->isEnabled()) << f->objectName().toStdString();
    EXPECT_TRUE(w.priorityChoice->isEnabled());
    EXPECT_FALSE(w.saveButton->isEnabled());
    // The shown priority must be cleared before a new one is typed.
    w.priorityChoice->clearChoice();
    typeAndEnter(w.priorityChoice, QStringLiteral("5"));
    EXPECT_TRUE(w.saveButton->isEnabled());
    typeInto(w.commentEdit, QStringLiteral("hétfőn"));
    w.saveButton->click();
    QSqlQuery q = run(QStringLiteral("SELECT prior, comment, rendszamtavolsag, rendszamtavolsag2, nev FROM partner "
                                     "WHERE id = ?"), {id});
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 5);
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("hétfőn"));
    EXPECT_EQ(q.value(2).toInt(), 125);
    EXPECT_EQ(q.value(3).toInt(), 120);
    EXPECT_EQ(q.value(4).toString(), QStringLiteral("Alfa"));
}

// Deleting asks three times: the partners::eraseWarningText() warning, a second notice, then the
// confirmation. Without a queued answer nothing is removed. With Yes queued, the partner and its
// two trips go, Béta's trip stays, and the grid drops to one row.
TEST_F(PartnerWindow, DeleteTakesTheDestinationsTripsAfterThreeQuestions)
{
    const int alfa = addPartner(QStringLiteral("BUD111"), QStringLiteral("Alfa"), 2, 125);
    const int beta = addPartner(QStringLiteral("BUD111"), QStringLiteral("Béta"), 3, 170);
    for (int p : {alfa, alfa, beta})
        ASSERT_TRUE(exec(QStringLiteral("INSERT INTO utazas (rendszam, datum, km, partnerid) "
                                        "VALUES ('BUD111', '2024-01-10', 250, ?)"), {p}));
    DestinationsWindow w;
    openRegister(w, QStringLiteral("BUD111"));
    // The row is looked up by name because the grid's order is set by the window's sorting.
    const int row = rowWithText(w.registerGrid, 0, QStringLiteral("Alfa"));
    ASSERT_GE(row, 0);

    clickRow(w.registerGrid, row);
    prompt::clearShown();
    w.onEraseClicked();  // No to the last question
    EXPECT_EQ(prompt::shownTexts(), (QStringList{partners::eraseWarningText(), QStringLiteral("Én szóltam!"),
                                                 QStringLiteral("Biztosan törli a tételt?")}));
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT count(*) FROM utazas")), 3);

    clickRow(w.registerGrid, row);
    prompt::queueAnswer(true);
    w.onEraseClicked();
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT count(*) FROM partner WHERE id = ?"), {alfa}), 0);
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT count(*) FROM utazas WHERE partnerid = ?"), {alfa}), 0);
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT count(*) FROM utazas WHERE partnerid = ?"), {beta}), 1);
    EXPECT_EQ(w.model()->rowCount(), 1);
}

// Copying needs a chosen source plate. The copy page then lists the other cars, and the copy
// button waits until a target is picked, whose owner and car type appear in targetLabel. BUD333
// shares home town 1 and takes both rows as stored. GYO222 takes none: there is no row from Győr
// to itself and none from Győr to Lisboa.
TEST_F(PartnerWindow, CopyPageCopiesToTheChosenCar)
{
    addPartner(QStringLiteral("BUD111"), QStringLiteral("Győri Kft."), 2, 125, 4, 120);
    addPartner(QStringLiteral("BUD111"), QStringLiteral("Lisszaboni Lda."), 15, 2500, 2, 0);
    addCar(QStringLiteral("BUD333"), 1, 7.5, 1, QStringLiteral("Budai Bea"));
    DestinationsWindow w;
    showWindow(w);
    w.openCopyPageButton->click();
    EXPECT_EQ(lastPrompt(), QStringLiteral("Kérem válasszon egy gépjárművet a listáról!"));
    EXPECT_EQ(w.currentPage(), static_cast<QWidget *>(w.carPage()));

    QListWidget *list = w.carPage()->plateList;
    list->setCurrentItem(list->findItems(QStringLiteral("BUD111"), Qt::MatchExactly).first());
    w.copyAction->trigger();
    ASSERT_EQ(w.currentPage(), w.copyPage);
    EXPECT_EQ(w.copyHeading->text(), QStringLiteral("Melyik másik gépjármű partnertörzséhez adjuk hozzá a(z) BUD111 "
                                                     "gépjármű partnertörzsét?"));
    QStringList targets;
    for (int i = 0; i < w.copyTargetList->count(); ++i)
        targets << w.copyTargetList->item(i)->text();
    EXPECT_EQ(targets, (QStringList{QStringLiteral("BUD333"), QStringLiteral("GYO222")}));
    EXPECT_FALSE(w.copyButton->isEnabled());

    // Same home town: both rows as stored.
    w.copyTargetList->setCurrentRow(0);
    EXPECT_EQ(w.targetLabel->text(), QStringLiteral("Budai Bea (Opel Astra)"));
    ASSERT_TRUE(w.copyButton->isEnabled());
    w.copyButton->click();
    // The progress label reads rows gone through over total rows.
    EXPECT_EQ(w.copyProgress->text(), QStringLiteral("2/2"));
    EXPECT_EQ(lastPrompt(), QStringLiteral("A(z) BUD111 gépjármű 2 partneréből 2 került át a(z) BUD333 gépjárműhöz."));
    EXPECT_TRUE(w.copyExitButton->isEnabled());
    EXPECT_TRUE(w.copyButton->isEnabled());
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT count(*) FROM partner WHERE rendszam = 'BUD333' AND "
                                       "((varos = 2 AND rendszamtavolsag = 125 AND rendszamtavolsag2 = 120 AND prior = 4) "
                                       "OR (varos = 15 AND rendszamtavolsag = 2500))")), 2);

    // Győr home town: Lisboa has no distance from Győr, and Győr none from itself.
    w.copyTargetList->setCurrentRow(1);
    w.copyButton->click();
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT count(*) FROM partner WHERE rendszam = 'GYO222'")), 0);
    // Nothing copied is said, with the reason, instead of a counter that reached its end.
    EXPECT_TRUE(lastPrompt().startsWith(QStringLiteral("A(z) BUD111 gépjármű 2 partneréből 0 került át a(z) GYO222 "
                                                       "gépjárműhöz.\n2 partner kimaradt, mert")))
        << lastPrompt().toStdString();
    EXPECT_TRUE(w.copyExitButton->isEnabled());
}

// A fixed seed makes the generated partners repeatable. One click adds 500 partners to the one
// already there, shows the last generated partner as a "Név: … Km" line and raises no prompt. A
// fresh window then lists all 501.
TEST_F(PartnerWindow, GeneratorPageRunsAndTheRegisterShowsThePartners)
{
    addPartner(QStringLiteral("BUD111"), QStringLiteral("Meglévő Kft."), 2, 125);
    {
        DestinationsWindow w;
        w.setGeneratorSeed(11);
        showWindow(w);
        chooseCar(w, QStringLiteral("BUD111"));
        w.actionChoice->setItemIndex(1);
        w.nextButton->click();
        EXPECT_EQ(w.destinationCountLabel->text(), QStringLiteral("1"));
        w.generateButton->click();
        EXPECT_EQ(w.generatedCountLabel->text(), QStringLiteral("500"));
        EXPECT_EQ(w.destinationCountLabel->text(), QStringLiteral("501"));
        EXPECT_TRUE(w.generatedPartnerLabel->text().startsWith(QStringLiteral("Név:")));
        EXPECT_TRUE(w.generatedPartnerLabel->text().endsWith(QStringLiteral(" Km")));
        EXPECT_TRUE(w.generateButton->isEnabled());
        EXPECT_TRUE(w.generatorExitButton->isEnabled());
        EXPECT_TRUE(prompt::shownTexts().isEmpty());
    }
    DestinationsWindow w;
    openRegister(w, QStringLiteral("BUD111"));
    EXPECT_EQ(w.model()->rowCount(), 501);
}

// The limit is the table distance from town 2 to town 9. Generating around town 2 must keep every
// entered distance within that limit and put at least one partner in town 9.
TEST_F(PartnerWindow, GeneratorHonoursTheChosenTownAndDistance)
{
    DestinationsWindow w;
    w.setGeneratorSeed(12);
    showWindow(w);
    chooseCar(w, QStringLiteral("BUD111"));
    w.actionChoice->setItemIndex(1);
    w.nextButton->click();
    // Around Győr within the distance to Tata: every partner no farther than that.
    const int limit = townDistance(2, 9);
    // Clears the owner's town that the page fills in before another town is typed.
    w.generatorTownChoice->clearChoice();
    typeAndEnter(w.generatorTownChoice, kGyor);
    EXPECT_EQ(w.focusWidget(), w.maxDistanceSpin);
    w.maxDistanceSpin->setValue(limit);
    w.generateButton->click();
    EXPECT_GT(w.generatedCountLabel->text().toInt(), 0);
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT count(*) FROM partner WHERE rendszam = 'BUD111' AND rendszamtavolsag > ?"),
                        {limit}), 0);
    EXPECT_GT(scalarInt(QStringLiteral("SELECT count(*) FROM partner WHERE rendszam = 'BUD111' AND varos = 9")), 0);
}

// The trigger refuses inserts once five partner rows exist. The generator stops, shows one message
// with the database's text, keeps the five rows with the counter at 5, and closes the window.
TEST_F(PartnerWindow, GeneratorFailureIsReportedOnceAndClosesTheWindow)
{
    ASSERT_TRUE(exec(QStringLiteral("CREATE TRIGGER partner_refused BEFORE INSERT ON partner "
                                    "WHEN (SELECT count(*) FROM partner) >= 5 BEGIN SELECT RAISE(ABORT, 'no'); END")));
    DestinationsWindow w;
    showWindow(w);
    chooseCar(w, QStringLiteral("BUD111"));
    w.actionChoice->setItemIndex(1);
    w.nextButton->click();
    w.generateButton->click();
    EXPECT_EQ(prompt::shownTexts(), QStringList{QStringLiteral("Valami bibi történt a generálásnál...\n"
                                                               "Az adatbázis hibát jelzett: no")});
    EXPECT_EQ(w.generatedCountLabel->text(), QStringLiteral("5"));
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT count(*) FROM partner")), 5);
    EXPECT_FALSE(w.isVisible());
}

// SetUp adds a fuel price and two partners whose memos are set through updateDestination. render
// prints BUD111's listing to a PDF in the database directory and returns its text.
class PartnerListing : public PartnerWindow {
protected:
    QString render(bool comments)
    {
        const QString pdf = database->dir() + QStringLiteral("/partners.pdf");
        QString error;
        // The second constructor argument chooses whether memos are printed.
        EXPECT_TRUE(DestinationListPrintout(QStringLiteral("BUD111"), comments).renderPdf(pdf, &error))
            << error.toStdString();
        return pdfText(pdf);
    }
    void SetUp() override
    {
        PartnerWindow::SetUp();
        addFuelPrice(1, QStringLiteral("95-ös ólommentes"), QStringLiteral("2024-01-01"), QStringLiteral("2024-01-31"), 583);
        const int entered = addPartner(QStringLiteral("BUD111"), QStringLiteral("Alfa Kft."), 3, 175, 2, 170);
        const int found = addPartner(QStringLiteral("BUD111"), QStringLiteral("Béta Bt."), 2, 0, 4, 120);
        EXPECT_TRUE(partners::updateDestination(entered, 2, QStringLiteral("csak hétfőn")));
        EXPECT_TRUE(partners::updateDestination(found, 4, QStringLiteral("portán jelentkezni")));
    }
};

// The printout carries the car and owner details and each partner's town with its country code. It
// shows the entered distance where given and the found one otherwise (175 and 120, never Alfa's
// 170), the memos under their heading, a total, and name order.
TEST_F(PartnerListing, WithCommentsShowsTheSecondLine)
{
    const QString text = render(true);
    EXPECT_TRUE(text.contains(QStringLiteral("A(z) BUD111 rendszámú gépjármű partnertörzse")));
    EXPECT_TRUE(text.contains(QStringLiteral("Pesti Pál")));
    EXPECT_TRUE(text.contains(QStringLiteral("95-ös ólommentes")));
    EXPECT_TRUE(text.contains(QStringLiteral("(HUN) Budapest Fő utca 1.")));
    EXPECT_TRUE(text.contains(QStringLiteral("1600 ccm")));
    EXPECT_TRUE(text.contains(QStringLiteral("7,5 liter")));
    EXPECT_TRUE(text.contains(QStringLiteral("(HUN) Szeged")));
    EXPECT_TRUE(text.contains(QStringLiteral("175 Km")));  // entered
    EXPECT_TRUE(text.contains(QStringLiteral("120 Km")));  // found, nothing entered
    EXPECT_FALSE(text.contains(QStringLiteral("170 Km")));
    EXPECT_TRUE(text.contains(QStringLiteral("Megjegyzés")));
    EXPECT_TRUE(text.contains(QStringLiteral("csak hétfőn")));
    EXPECT_TRUE(text.contains(QStringLiteral("portán jelentkezni")));
    EXPECT_TRUE(text.contains(QStringLiteral("Összesen:")));
    // Sorted by name: Alfa before Béta.
    EXPECT_LT(text.indexOf(QStringLiteral("Alfa Kft.")), text.indexOf(QStringLiteral("Béta Bt.")));
}

// Without comments, the memo heading and the memos are left out while names and distances stay.
TEST_F(PartnerListing, WithoutCommentsCutsTheSecondLine)
{
    const QString text = render(false);
    EXPECT_TRUE(text.contains(QStringLiteral("Alfa Kft.")));
    EXPECT_TRUE(text.contains(QStringLiteral("175 Km")));
    EXPECT_FALSE(text.contains(QStringLiteral("Megjegyzés")));
    EXPECT_FALSE(text.contains(QStringLiteral("csak hétfőn")));
    EXPECT_FALSE(text.contains(QStringLiteral("portán jelentkezni")));
}

// The print button follows the printcommentpartner setting. With it off, the preview, captured
// into a PDF, holds the partners but no memos, and the button stays enabled afterwards.
TEST_F(PartnerListing, PrintButtonFollowsTheSetting)
{
    const QString pdf = database->dir() + QStringLiteral("/preview.pdf");
    report::Report::setPreviewCaptureFile(pdf);
    appState().settings.printcommentpartner = false;
    DestinationsWindow w;
    openRegister(w, QStringLiteral("BUD111"));
    w.onPrintAllClicked();
    // Resets the capture so later previews are not written to this file.
    report::Report::setPreviewCaptureFile(QString());
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("Béta Bt.")));
    EXPECT_FALSE(text.contains(QStringLiteral("portán jelentkezni")));
    EXPECT_TRUE(w.printAllButton->isEnabled());
}

} // namespace
