/*
 * Drives the cars register through CarsWindow and OdometerReadingsWindow and checks the cars::
 * data functions beneath them. CarTest's helpers walk a new car's field chain by typing into each
 * field and pressing Enter, as a user would. prompt:: records every message shown and supplies
 * queued answers to questions, so the tests read what was said. Results are checked in the window
 * (focus, enabled fields, state, grid text) and in the database through count, rowsOf and direct
 * queries.
 */
#include "common/testdb.h"
#include "base/ui/registerwindow.h"
#include "common/windowdriver.h"

#include "data/database.h"
#include "registers/cars.h"
#include "base/ui/choicefield.h"
#include "registers/ui/carswindow.h"
#include "registers/ui/odometerreadingswindow.h"
#include "base/ui/prompt.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <QDateEdit>
#include <QHeaderView>

using namespace zirp;
using namespace zirp::test;

namespace {

// The full item text the town choice shows for Budapest; a bare or lower-case entry is replaced by
// it once accepted.
const QString kBudapest = QStringLiteral("Budapest (HUN - Budapest - főváros)");

// Shorthand for scalarInt, so the many row-count checks read shorter.
qint64 count(const QString &sql, const QVariantList &binds = {})
{
    return scalarInt(sql, binds);
}

// Gives a car one partner and one row in each of utazas, tankolas, szerviz, matrica and
// figyelmeztetes, all bound to the plate. Deleting the car should take all of them except the
// figyelmeztetes row.
void addCarRows(const QString &plate)
{
    addPartner(plate, QStringLiteral("Partner Kft."), 2, 120);
    for (const char *sql :
         {"INSERT INTO utazas (rendszam, datum, km) VALUES (?, '2024-01-10', 10)",
          "INSERT INTO tankolas (rsz, datum, kmoraallas, liter) VALUES (?, '2024-01-10', 1000, 40)",
          "INSERT INTO szerviz (rsz, datum, kmoraallas, munka) VALUES (?, '2024-01-10', 1000, 'olajcsere')",
          "INSERT INTO matrica (rsz, datum, tipus) VALUES (?, '2024-01-10', 'heti')",
          "INSERT INTO figyelmeztetes (rsz, kmoraallas, szoveg, aktiv) VALUES (?, 5000, 'szerviz', 1)"})
        EXPECT_TRUE(exec(QString::fromLatin1(sql), {plate}));
}

// Row counts per table for one plate, keyed by table name; comparing whole maps shows at once
// which table kept or lost rows.
QMap<QString, qint64> rowsOf(const QString &plate)
{
    QMap<QString, qint64> out;
    out["auto"] = count("SELECT COUNT(*) FROM auto WHERE rsz = ?", {plate});
    out["partner"] = count("SELECT COUNT(*) FROM partner WHERE rendszam = ?", {plate});
    out["utazas"] = count("SELECT COUNT(*) FROM utazas WHERE rendszam = ?", {plate});
    out["tankolas"] = count("SELECT COUNT(*) FROM tankolas WHERE rsz = ?", {plate});
    out["szerviz"] = count("SELECT COUNT(*) FROM szerviz WHERE rsz = ?", {plate});
    out["matrica"] = count("SELECT COUNT(*) FROM matrica WHERE rsz = ?", {plate});
    out["figyelmeztetes"] = count("SELECT COUNT(*) FROM figyelmeztetes WHERE rsz = ?", {plate});
    return out;
}

class CarTest : public DbTest {
protected:
    // A new car's chain up to the owner's town, which is focused then.
    void enterUpToTown(CarsWindow &w, const QString &plate, const QString &norm = QStringLiteral("6.5"))
    {
        // Starts a new entry and answers the fields in chain order. Each Enter checks its field
        // and then opens and focuses the next one, so the order of these calls cannot change.
        w.onNewClicked();
        typeAndEnter(w.plateEdit, plate);
        typeAndEnter(w.carTypeEdit, QStringLiteral("Opel Astra"));
        typeAndEnter(w.engineSizeEdit, QStringLiteral("1598"));
        typeAndEnter(w.fuelChoice, QStringLiteral("Gázolaj"));
        typeAndEnter(w.normEdit, norm);
        typeAndEnter(w.ownerNameEdit, QStringLiteral("Kiss Anna"));
    }

    // Walks the whole chain of a new car with valid values.
    void enterCar(CarsWindow &w, const QString &plate, const QString &forg = {}, const QString &zold = {},
                  const QString &norm = QStringLiteral("6.5"))
    {
        enterUpToTown(w, plate, norm);
        typeAndEnter(w.ownerTownChoice, QStringLiteral("Győr (HUN - Győr-Moson-Sopron - megyeszékhely)"));
        typeAndEnter(w.ownerAddressEdit, QStringLiteral("Fő tér 2."));
        typeInto(w.registrationEdit, forg);
        // The expiry pickers are set directly, and Enter on the number field then moves the chain
        // on. With an empty number the date is not stored, as the save test below shows.
        w.registrationExpiryPicker->setDate(QDate(2026, 5, 31));
        pressEnter(w.registrationEdit);
        typeInto(w.greenCardEdit, zold);
        w.greenCardExpiryPicker->setDate(QDate(2025, 12, 31));
        pressEnter(w.greenCardEdit);
    }
};

} // namespace

// Only the plate is open when a new entry starts. Each field refuses an empty Enter with its own
// message, keeping focus and leaving the next field closed. Once a valid value is entered, it
// opens and focuses the next field.
TEST_F(CarTest, FieldChainChecksEachFieldInTurn)
{
    CarsWindow w;
    showWindow(w);
    w.onNewClicked();
    EXPECT_EQ(w.focusWidget(), w.plateEdit);
    for (QWidget *f : w.findChildren<QWidget *>()) {
        // Only line edits, combo boxes and date edits placed directly on the entry panel are
        // checked; buttons and nested widgets are left out.
        if (f != w.plateEdit && (f->parent() == w.entryPanel) && (qobject_cast<QLineEdit *>(f) || qobject_cast<QComboBox *>(f)
                                                        || qobject_cast<QDateEdit *>(f))) {
            EXPECT_FALSE(f->isEnabled()) << f->objectName().toStdString();
        }
    }

    struct Step {
        QWidget *field;
        QString value;
        QString message;  // on Enter while empty or wrong
        QWidget *next;
    };
    // The town and the address share one message. The lower-case fuel and town texts are accepted
    // and, as checked at the end, replaced by their items' own spelling.
    const Step steps[] = {
        {w.plateEdit, "ABC123", "A rendszámot kötelező megadni...", w.carTypeEdit},
        {w.carTypeEdit, "Opel Astra", "A gépjármű típusát kötelező megadni...", w.engineSizeEdit},
        {w.engineSizeEdit, "1598", "A hengerűrtartalmat kötelező megadni...", w.fuelChoice},
        {w.fuelChoice, "gázolaj", "A felhasznált üzemanyag típusát kötelező megadni...", w.normEdit},
        {w.normEdit, "6.5", "A gépjármű normáját kötelező megadni...", w.ownerNameEdit},
        {w.ownerNameEdit, "Kiss Anna", "A tulajdonos nevét kötelező megadni...", w.ownerTownChoice},
        {w.ownerTownChoice, "budapest (hun - budapest - főváros)", "A tulajdonos címét kötelező megadni...", w.ownerAddressEdit},
        {w.ownerAddressEdit, "Fő tér 2.", "A tulajdonos címét kötelező megadni...", w.registrationEdit},
    };
    for (const Step &s : steps) {
        const std::string name = s.field->objectName().toStdString();
        // The shown list is cleared before each field, so after a valid entry it must still hold
        // just the one refusal: a good value adds no message.
        prompt::clearShown();
        pressEnter(s.field);
        EXPECT_EQ(prompt::shownTexts(), QStringList{s.message}) << name;
        EXPECT_EQ(w.focusWidget(), s.field) << name;
        EXPECT_FALSE(s.next->isEnabled()) << name;
        typeAndEnter(s.field, s.value);
        EXPECT_EQ(prompt::shownTexts(), QStringList{s.message}) << name << ": no second message";
        EXPECT_TRUE(s.next->isEnabled()) << name;
        EXPECT_EQ(w.focusWidget(), s.next) << name;
        // Save stays closed through the whole chain of required fields.
        EXPECT_FALSE(w.saveButton->isEnabled()) << name;
    }
    // The documents are optional and open in pairs.
    EXPECT_TRUE(w.registrationExpiryPicker->isEnabled());
    EXPECT_FALSE(w.greenCardEdit->isEnabled());
    // Enter on the registration picker opens the green-card pair; Enter on the green-card number
    // then opens Save and gives it focus.
    pressEnter(w.registrationExpiryPicker);
    EXPECT_TRUE(w.greenCardEdit->isEnabled() && w.greenCardExpiryPicker->isEnabled());
    EXPECT_FALSE(w.saveButton->isEnabled());
    pressEnter(w.greenCardEdit);
    EXPECT_TRUE(w.saveButton->isEnabled());
    EXPECT_EQ(w.focusWidget(), w.saveButton);
    // The choices took over their items' own text.
    EXPECT_EQ(w.fuelChoice->currentText(), QStringLiteral("Gázolaj"));
    EXPECT_EQ(w.ownerTownChoice->currentText(), kBudapest);
}

// A choice accepts typed text only when it matches one item, ignoring case and surrounding blanks,
// or when it is a town's bare name and only one town has it. A partial text is refused and leaves
// no key; currentKey is the accepted item's key and an empty QVariant otherwise.
TEST_F(CarTest, ChoicesAcceptOnlyTheirItemsLetterCaseAside)
{
    CarsWindow w;
    showWindow(w);
    struct Case {
        ChoiceField *field;
        QString typed;
        bool accepted;
        QVariant key;
    } cases[] = {
        {w.fuelChoice, "LPG AUTÓGÁZ", true, 5},
        {w.fuelChoice, "95-ÖS ólommentes", true, 1},
        {w.fuelChoice, "98-as ólommentes", false, {}},  // no price: cannot run a car
        {w.fuelChoice, "Gázola", false, {}},
        {w.ownerTownChoice, "GÖDÖLLŐ (HUN - PEST - VÁROS)", true, 7},
        {w.ownerTownChoice, "Gödöllő", true, 7},  // the bare name of one town
        {w.ownerTownChoice, "  gödöllő ", true, 7},
        {w.ownerTownChoice, "Gödöl", false, {}},
        {w.ownerTownChoice, "Wien (AUT - Wien - főváros)", false, {}},  // domestic towns only
    };
    for (const Case &c : cases) {
        // Each case enables the field and clears the previous choice, so no accepted key carries
        // over into the next case.
        c.field->setEnabled(true);
        c.field->clearChoice();
        typeInto(c.field, c.typed);
        EXPECT_EQ(c.field->acceptText(), c.accepted) << c.typed.toStdString();
        EXPECT_EQ(c.field->currentKey(), c.key) << c.typed.toStdString();
    }
    // Twelve towns and four fuels are offered: foreign towns and fuels without prices are never
    // items.
    EXPECT_EQ(w.ownerTownChoice->itemCount(), 12);
    EXPECT_EQ(w.fuelChoice->itemCount(), 4);
}

// Each field drops the keys it cannot hold as they are typed. The plate keeps letters, digits and
// a hyphen, upper-cased and up to 9 characters, so the 12 typed characters of the second case end
// after the ninth. The engine size keeps digits only, and the norm keeps digits and the decimal
// separator.
TEST_F(CarTest, KeyFiltersDropWhatTheFieldCannotHold)
{
    CarsWindow w;
    showWindow(w);
    struct Case {
        QLineEdit *field;
        QString typed;
        QString expected;
    } cases[] = {
        {w.plateEdit, "abc 1'23", "ABC123"},
        {w.plateEdit, "ő-kétszázegy", "Ő-KÉTSZÁZ"},  // at most 9 characters
        {w.engineSizeEdit, "1a6b0c0", "1600"},
        {w.engineSizeEdit, "12.5,", "125"},
        // Point and comma both are the decimal separator, shown as the regional comma.
        {w.normEdit, "6.5l", "6,5"},
        {w.normEdit, "7,2", "7,2"},
    };
    for (const Case &c : cases) {
        // Entry fields start closed, so each case enables its field and empties it before typing.
        c.field->setEnabled(true);
        c.field->clear();
        typeInto(c.field, c.typed);
        EXPECT_EQ(c.field->text(), c.expected) << c.typed.toStdString();
    }
    // Backspace still works in a filtered field.
    w.engineSizeEdit->setText(QStringLiteral("160"));
    w.engineSizeEdit->end(false);
    QTest::keyClick(w.engineSizeEdit, Qt::Key_Backspace);
    EXPECT_EQ(w.engineSizeEdit->text(), QStringLiteral("16"));
}

// Saves a new car walked through the chain, with an empty registration number and the green card
// ZK-1.
TEST_F(CarTest, NewCarIsStoredWithEmptyNumbersAsEmptyTextAndNoDates)
{
    CarsWindow w;
    showWindow(w);
    enterCar(w, QStringLiteral("xyz 987"), QString(), QStringLiteral("ZK-1"));
    ASSERT_EQ(w.focusWidget(), w.saveButton);
    QTest::keyClick(w.saveButton, Qt::Key_Return);  // Enter on the focused button saves
    EXPECT_TRUE(prompt::shown().isEmpty()) << prompt::shownTexts().join(u'|').toStdString();
    QSqlQuery q = run(QStringLiteral("SELECT rsz, tipus, ccm, uzemanyagtipus, norma, embernev, embervaros, embercim, "
                                     "forgalmi, forgalmierv IS NULL, zoldk, zoldkerv FROM auto"));
    ASSERT_TRUE(q.next());
    // The plate filter upper-cased "xyz 987" and dropped the blank.
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("XYZ987"));
    EXPECT_EQ(q.value(2).toInt(), 1598);
    // The chain stores Gázolaj as fuel 3 and Győr as town 2.
    EXPECT_EQ(q.value(3).toInt(), 3);
    EXPECT_DOUBLE_EQ(q.value(4).toDouble(), 6.5);
    EXPECT_EQ(q.value(6).toInt(), 2);
    // An empty registration number is stored as empty text rather than null. Its date is stored as
    // null even though the picker was set to 2026-05-31: a date is kept only together with its
    // number.
    EXPECT_FALSE(q.value(8).isNull());
    EXPECT_EQ(q.value(8).toString(), QString());
    EXPECT_EQ(q.value(9).toInt(), 1);
    EXPECT_EQ(q.value(10).toString(), QStringLiteral("ZK-1"));
    // Dates are stored as ISO text but shown in the grid as 2025.12.31, and the grid adds units to
    // the numbers and gives the norm a decimal comma.
    EXPECT_EQ(q.value(11).toString(), QStringLiteral("2025-12-31"));
    // Back to browsing, the grid shows the stored car.
    EXPECT_FALSE(w.entryPanel->isVisible());
    ASSERT_EQ(w.model()->rowCount(), 1);
    EXPECT_EQ(w.model()->index(0, 2).data().toString(), QStringLiteral("1598 Ccm"));
    EXPECT_EQ(w.model()->index(0, 3).data().toString(), QStringLiteral("Gázolaj"));
    EXPECT_EQ(w.model()->index(0, 4).data().toString(), QStringLiteral("6,5 L/100Km"));
    EXPECT_EQ(w.model()->index(0, 9).data().toString(), QStringLiteral("2025.12.31"));
}

// Insert and update store an empty document number differently. insertCar keeps it as empty text
// with a null date, while updateDocuments turns it into null and drops its date as well.
TEST_F(CarTest, InsertAndUpdateValuesTreatEmptyNumbersDifferently)
{
    cars::NewCar car;
    car.rsz = "AAA111";
    car.ccm = "1200";
    car.norma = "5.5";
    car.forgalmierv = QDate(2025, 1, 1);
    car.zoldk = "Z1";
    car.zoldkerv = QDate(2025, 2, 2);
    QString error;
    ASSERT_TRUE(cars::insertCar(car, &error)) << error.toStdString();
    const QString stored = QStringLiteral("SELECT forgalmi, forgalmierv, zoldk, zoldkerv FROM auto WHERE rsz = 'AAA111'");
    {
        QSqlQuery ins = run(stored);
        ASSERT_TRUE(ins.next());
        EXPECT_FALSE(ins.value(0).isNull());
        EXPECT_EQ(ins.value(0).toString(), QString());
        EXPECT_TRUE(ins.value(1).isNull());
        EXPECT_EQ(ins.value(3).toString(), QStringLiteral("2025-02-02"));
    }

    // The values are, in order, the registration number, its expiry, the green-card number and its
    // expiry.
    ASSERT_TRUE(cars::updateDocuments("AAA111", {QString(""), QDate(2025, 1, 1), "Z2", QDate(2026, 3, 3)}, &error))
        << error.toStdString();
    {
        // Found by its plate: the update went to the car it names.
        QSqlQuery upd = run(stored);
        ASSERT_TRUE(upd.next());
        EXPECT_TRUE(upd.value(0).isNull());
        EXPECT_TRUE(upd.value(1).isNull());
        EXPECT_EQ(upd.value(2).toString(), QStringLiteral("Z2"));
        EXPECT_EQ(upd.value(3).toString(), QStringLiteral("2026-03-03"));
    }

    // insertValues reports a norm that is not a number through ok and reason, quoting the text as
    // it was given.
    car.norma = "5..5";
    bool ok = true;
    QString reason;
    cars::insertValues(car, &ok, &reason);
    EXPECT_FALSE(ok);
    EXPECT_EQ(reason, QStringLiteral("a norma nem szám: 5..5"));
}

// In change mode only the four document fields open, Save is enabled at once and the registration
// number takes focus. The stored values are loaded back in the form that the grid shows and typing
// produces.
TEST_F(CarTest, ChangeModeOpensOnlyTheDocumentsAndSavesAtOnce)
{
    addCar(QStringLiteral("ABC123"), 3, 6.5, 2);
    CarsWindow w;
    showWindow(w);
    clickRow(w.registerGrid, 0);
    ASSERT_TRUE(w.modifyButton->isEnabled());
    w.modifyButton->click();
    EXPECT_EQ(w.state(), RegisterWindow::State::Changing);
    EXPECT_TRUE(w.saveButton->isEnabled());
    EXPECT_EQ(w.focusWidget(), w.registrationEdit);
    for (QWidget *f : {(QWidget *)w.plateEdit, (QWidget *)w.carTypeEdit, (QWidget *)w.engineSizeEdit, (QWidget *)w.fuelChoice,
                       (QWidget *)w.normEdit, (QWidget *)w.ownerNameEdit, (QWidget *)w.ownerTownChoice, (QWidget *)w.ownerAddressEdit})
        EXPECT_FALSE(f->isEnabled()) << f->objectName().toStdString();
    for (QWidget *f : {(QWidget *)w.registrationEdit, (QWidget *)w.registrationExpiryPicker, (QWidget *)w.greenCardEdit, (QWidget *)w.greenCardExpiryPicker})
        EXPECT_TRUE(f->isEnabled()) << f->objectName().toStdString();
    EXPECT_EQ(w.plateEdit->text(), QStringLiteral("ABC123"));
    EXPECT_EQ(w.normEdit->text(), QStringLiteral("6,5"));  // as the grid shows it and as it is typed
    EXPECT_EQ(w.fuelChoice->currentText(), QStringLiteral("Gázolaj"));
    // The car was added with town 2, the id the chain stored for Győr in the save test above.
    EXPECT_EQ(w.ownerTownChoice->currentText(), QStringLiteral("Győr (HUN - Győr-Moson-Sopron - megyeszékhely)"));

    typeInto(w.registrationEdit, QStringLiteral("AB123456"));
    w.registrationExpiryPicker->setDate(QDate(2027, 4, 30));
    w.saveButton->click();
    QSqlQuery q = run(QStringLiteral("SELECT forgalmi, forgalmierv, zoldk IS NULL, zoldkerv IS NULL, tipus FROM auto"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("AB123456"));
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("2027-04-30"));
    EXPECT_EQ(q.value(2).toInt(), 1);  // left empty in a change: null
    EXPECT_EQ(q.value(3).toInt(), 1);
    EXPECT_EQ(q.value(4).toString(), QStringLiteral("Opel Astra"));

    // The stored date shows when loaded again; emptying the number drops both.
    clickRow(w.registerGrid, 0);
    w.modifyButton->click();
    EXPECT_EQ(w.registrationExpiryPicker->date(), QDate(2027, 4, 30));
    w.registrationEdit->clear();
    w.saveButton->click();
    // Emptying the number stores null for both the number and its date, even though the picker
    // still held 2027-04-30.
    EXPECT_EQ(count("SELECT COUNT(*) FROM auto WHERE forgalmi IS NULL AND forgalmierv IS NULL"), 1);
}

// A plate already stored is refused with a message of its own, even when typed in lower case. The
// entry stays open with everything typed, so only the plate has to change.
TEST_F(CarTest, DuplicatePlateShowsTheReasonAndKeepsTheEntry)
{
    addCar(QStringLiteral("ABC123"), 3);
    CarsWindow w;
    showWindow(w);
    enterCar(w, QStringLiteral("abc123"));
    w.saveButton->click();
    ASSERT_EQ(prompt::shown().size(), 1);
    // The user's own words, not the database's "UNIQUE constraint failed: auto.rsz".
    EXPECT_EQ(lastPrompt(), QStringLiteral("Ez a rendszám már szerepel az adatbázisban."));
    EXPECT_TRUE(w.entryPanel->isVisible());
    EXPECT_EQ(w.state(), RegisterWindow::State::Entering);
    // The typed plate shows as the filter upper-cased it.
    EXPECT_EQ(w.plateEdit->text(), QStringLiteral("ABC123"));
    EXPECT_EQ(w.ownerNameEdit->text(), QStringLiteral("Kiss Anna"));
    EXPECT_TRUE(w.saveButton->isEnabled());
    EXPECT_EQ(count("SELECT COUNT(*) FROM auto"), 1);
    // Putting the plate right saves.
    w.plateEdit->setText(QStringLiteral("ABC124"));
    w.saveButton->click();
    EXPECT_EQ(count("SELECT COUNT(*) FROM auto"), 2);
    EXPECT_FALSE(w.entryPanel->isVisible());
}

TEST_F(CarTest, DeletingACarTakesItsRowsAndLeavesItsWarnings)
{
    addCar(QStringLiteral("AAA111"), 3);
    addCar(QStringLiteral("BBB222"), 1);
    addCarRows(QStringLiteral("AAA111"));
    addCarRows(QStringLiteral("BBB222"));
    CarsWindow w;
    showWindow(w);
    clickRow(w.registerGrid, rowWithText(w.registerGrid, 0, QStringLiteral("AAA111")));
    prompt::queueAnswer(true);
    // Three prompts come before anything is deleted: the warning text, a second warning and the
    // confirmation question, which the queued true answers.
    w.eraseButton->click();
    EXPECT_EQ(prompt::shownTexts(), (QStringList{CarsWindow::eraseWarningText(), QStringLiteral("Én szóltam!"),
                                                 QStringLiteral("Biztosan törli a tételt?")}));
    // All of the car's rows go except its warning; the other car's rows are untouched and the grid
    // drops to one row.
    const QMap<QString, qint64> gone{{"auto", 0},   {"partner", 0}, {"utazas", 0},        {"tankolas", 0},
                                     {"szerviz", 0}, {"matrica", 0}, {"figyelmeztetes", 1}};
    EXPECT_EQ(rowsOf(QStringLiteral("AAA111")), gone);
    const QMap<QString, qint64> kept{{"auto", 1},   {"partner", 1}, {"utazas", 1},        {"tankolas", 1},
                                     {"szerviz", 1}, {"matrica", 1}, {"figyelmeztetes", 1}};
    EXPECT_EQ(rowsOf(QStringLiteral("BBB222")), kept);
    EXPECT_EQ(w.model()->rowCount(), 1);
}

// Answering false to the last of the three prompts deletes nothing and leaves the window as it was
// before asking.
TEST_F(CarTest, AnsweringNoAtTheLastQuestionDeletesNothing)
{
    addCar(QStringLiteral("AAA111"), 3);
    addCarRows(QStringLiteral("AAA111"));
    CarsWindow w;
    showWindow(w);
    clickRow(w.registerGrid, 0);
    prompt::queueAnswer(false);
    w.eraseButton->click();
    EXPECT_EQ(prompt::shown().size(), 3);
    const QMap<QString, qint64> kept{{"auto", 1},   {"partner", 1}, {"utazas", 1},        {"tankolas", 1},
                                     {"szerviz", 1}, {"matrica", 1}, {"figyelmeztetes", 1}};
    EXPECT_EQ(rowsOf(QStringLiteral("AAA111")), kept);
    // Still the selected row, as before asking.
    EXPECT_EQ(w.state(), RegisterWindow::State::RowSelected);
    EXPECT_TRUE(w.eraseButton->isEnabled());
}

TEST_F(CarTest, CarDeleteIsWholeOrNothing)
{
    addCar(QStringLiteral("AAA111"), 3);
    addCarRows(QStringLiteral("AAA111"));
    // The trigger aborts any delete from matrica. deleteCar must then fail with the trigger's text
    // as its reason and leave every table's count as it was, so rows removed from other tables
    // before the abort are undone too.
    EXPECT_TRUE(exec(QStringLiteral("CREATE TRIGGER keep_vignettes BEFORE DELETE ON matrica "
                        "BEGIN SELECT RAISE(ABORT, 'vignettes are locked'); END")));
    QString reason;
    EXPECT_FALSE(cars::deleteCar(QStringLiteral("AAA111"), &reason));
    EXPECT_EQ(reason, QStringLiteral("vignettes are locked"));
    const QMap<QString, qint64> kept{{"auto", 1},   {"partner", 1}, {"utazas", 1},        {"tankolas", 1},
                                     {"szerviz", 1}, {"matrica", 1}, {"figyelmeztetes", 1}};
    EXPECT_EQ(rowsOf(QStringLiteral("AAA111")), kept);
}

// Cars appear sorted by plate, whatever order they were added in, and a car whose fuel has no
// price rows is left out.
TEST_F(CarTest, GridListsOnlyCarsWhoseFuelHasPricesAndSearchesByPlate)
{
    for (const char *p : {"BCD234", "ABC123", "AAA111", "ABD999"})
        addCar(QString::fromLatin1(p), 3);
    addCar(QStringLiteral("NOPRICE"), 2);  // 98-as: no price rows in the fixture
    CarsWindow w;
    showWindow(w);
    QStringList plates;
    for (int r = 0; r < w.model()->rowCount(); ++r)
        plates << w.model()->index(r, 0).data().toString();
    EXPECT_EQ(plates, (QStringList{"AAA111", "ABC123", "ABD999", "BCD234"}));
    // The owner's address and town and the fuel's number are the row's, never columns of the grid.
    ASSERT_EQ(w.model()->columnCount(), 11);
    for (int c = 0; c < w.model()->columnCount(); ++c)
        EXPECT_FALSE(w.registerGrid->isColumnHidden(c)) << c;
    EXPECT_EQ(w.model()->headerData(9, Qt::Horizontal).toString(), QStringLiteral("Zöldkártya érv."));
    // The drive comes last, every stored car with its own.
    EXPECT_EQ(w.model()->headerData(10, Qt::Horizontal).toString(), QStringLiteral("Hajtás"));
    EXPECT_EQ(w.model()->index(0, 10).data().toString(), QStringLiteral("Hagyományos"));

    w.registerGrid->setFocus();
    // Typed letters build up a search text and move the current row to the first plate that starts
    // with it, ignoring case. A letter that matches nothing, like x after abd, is not added, and
    // the row stays where it was.
    struct Step {
        QString typed;
        QString row;
    } steps[] = {{"a", "AAA111"}, {"b", "ABC123"}, {"d", "ABD999"}, {"x", "ABD999"}};
    for (const Step &s : steps) {
        typeInto(w.registerGrid, s.typed);
        EXPECT_EQ(w.model()->index(w.registerGrid->currentRow(), 0).data().toString(), s.row) << s.typed.toStdString();
    }
    EXPECT_EQ(w.registerGrid->searchText(), QStringLiteral("abd"));
    // Two Backspaces take "abd" back to "a", so b makes "ab" and finds ABC123 again; emptying it
    // fully and typing b finds BCD234.
    QTest::keyClick(w.registerGrid, Qt::Key_Backspace);
    QTest::keyClick(w.registerGrid, Qt::Key_Backspace);
    typeInto(w.registerGrid, QStringLiteral("b"));
    EXPECT_EQ(w.model()->index(w.registerGrid->currentRow(), 0).data().toString(), QStringLiteral("ABC123"));
    QTest::keyClick(w.registerGrid, Qt::Key_Backspace);
    QTest::keyClick(w.registerGrid, Qt::Key_Backspace);
    typeInto(w.registerGrid, QStringLiteral("b"));
    EXPECT_EQ(w.model()->index(w.registerGrid->currentRow(), 0).data().toString(), QStringLiteral("BCD234"));
    // Searching moves the row but is not a click: erase waits for one.
    EXPECT_FALSE(w.eraseButton->isEnabled());
}

// Both separators show as a comma in the field and are stored as the number 7.5.
TEST_F(CarTest, NormTypedWithADecimalCommaIsStoredAsThatNumber)
{
    for (const char *typed : {"7,5", "7.5"}) {
        ASSERT_TRUE(exec(QStringLiteral("DELETE FROM auto")));
        // Each pass gets a new window, and the shown prompts are cleared at its end so the second
        // pass checks only its own.
        CarsWindow w;
        showWindow(w);
        enterCar(w, QStringLiteral("NRM001"), {}, {}, QString::fromLatin1(typed));
        EXPECT_EQ(w.normEdit->text(), QStringLiteral("7,5"));
        QTest::keyClick(w.saveButton, Qt::Key_Return);
        EXPECT_TRUE(prompt::shown().isEmpty()) << prompt::shownTexts().join(u'|').toStdString();
        EXPECT_DOUBLE_EQ(scalarDouble(QStringLiteral("SELECT norma FROM auto WHERE rsz = 'NRM001'")), 7.5) << typed;
        prompt::clearShown();
    }
}

// A town typed by its bare name is accepted when only one town has that name. It is replaced by
// its full item text, and the chain moves on to the address.
TEST_F(CarTest, TownTypedByItsBareNameIsTaken)
{
    CarsWindow w;
    showWindow(w);
    enterUpToTown(w, QStringLiteral("BUD001"));
    typeAndEnter(w.ownerTownChoice, QStringLiteral("Budapest"));
    EXPECT_TRUE(prompt::shown().isEmpty()) << prompt::shownTexts().join(u'|').toStdString();
    EXPECT_EQ(w.ownerTownChoice->currentText(), kBudapest);
    EXPECT_EQ(w.focusWidget(), w.ownerAddressEdit);
}

TEST_F(CarTest, TownNameSharedByTwoTownsIsNamedAndListed)
{
    // Adds a second Tata in another county, so the bare name no longer picks out one town.
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO varos (id, megnevezes, tipus, megye, lakossagkod, orszagkod) "
                                    "VALUES (16, 'Tata', 'község', 'Baranya', 1, 'HUN')")));
    CarsWindow w;
    showWindow(w);
    w.ownerTownChoice->setEnabled(true);
    w.ownerTownChoice->clearChoice();
    typeInto(w.ownerTownChoice, QStringLiteral("tata"));
    EXPECT_FALSE(w.ownerTownChoice->acceptText());
    // The ambiguity text quotes the typed text and lists the full text of every matching item.
    EXPECT_EQ(w.ownerTownChoice->ambiguity(),
              QStringLiteral("Több elem is ezt a nevet viseli (tata):\nTata (HUN - Komárom-Esztergom - város)\n"
                             "Tata (HUN - Baranya - község)\nKérem, válassza ki a listából a megfelelőt."));
    // Through the chain: the message names them instead of asking for the address.
    enterUpToTown(w, QStringLiteral("TAT001"));
    prompt::clearShown();
    typeAndEnter(w.ownerTownChoice, QStringLiteral("Tata"));
    EXPECT_EQ(lastPrompt(), w.ownerTownChoice->ambiguity());
    EXPECT_FALSE(w.ownerAddressEdit->isEnabled());
}

// Each visible column must be wider than both its header and its first row's text, and together
// the columns must fit the grid's viewport, with one pixel to spare.
TEST_F(CarTest, GridColumnsShowTheirWholeHeaderAndContentWithinTheWidth)
{
    // Long values for the type, owner name and registration number give the content check
    // something wide to measure.
    addCar(QStringLiteral("SWI001"), 1, 5.5, 1, QStringLiteral("Kovács-Szabó Erzsébet"));
    ASSERT_TRUE(exec(QStringLiteral("UPDATE auto SET tipus = 'Suzuki Swift 1.3 GLX', forgalmi = 'AB123456' "
                                    "WHERE rsz = 'SWI001'")));
    CarsWindow w;
    showWindow(w);
    QCoreApplication::processEvents();  // the window takes the width its grid asked for
    QTableView *grid = w.registerGrid;
    ASSERT_EQ(grid->model()->rowCount(), 1);
    const QFontMetrics header = grid->horizontalHeader()->fontMetrics();
    const QFontMetrics cell = grid->fontMetrics();
    int total = 0;
    for (int c = 0; c < grid->model()->columnCount(); ++c) {
        if (grid->isColumnHidden(c))
            continue;
        const QString caption = grid->model()->headerData(c, Qt::Horizontal).toString();
        const QString text = grid->model()->index(0, c).data().toString();
        const int width = grid->columnWidth(c);
        EXPECT_GT(width, header.horizontalAdvance(caption)) << caption.toStdString();
        EXPECT_GT(width, cell.horizontalAdvance(text)) << text.toStdString();
        total += width;
    }
    // Nothing runs past the window: the last column takes what is left, no more.
    EXPECT_LE(total, grid->viewport()->width() + 1);
}

// checkNewCar stops at the first refused field, naming it with a message; an empty field and
// message mean the car passes. The base car is valid, and each case changes one value.
TEST(CarChecks, EachRefusalNamesItsFieldAndSaysWhy)
{
    struct Case {
        const char *field;  // the refused field; empty: all pass
        std::function<void(cars::NewCar &)> change;
        const char *message;
    };
    // The limits are traced here: a 10-character plate is over 9, an address of 51 over 50 and a
    // green-card number of 26 over 25. A norm may use a comma or a point, while 5..5, and an
    // engine size with a comma, are refused.
    const Case cases[] = {
        {"", [](cars::NewCar &) {}, ""},
        {"rsz", [](cars::NewCar &c) { c.rsz = QStringLiteral("ABCDEFGHIJ"); },
         "A rendszám legfeljebb 9 karakter lehet; kérem rövidítse le..."},
        {"ccm", [](cars::NewCar &c) { c.ccm = QStringLiteral("1,6"); },
         "A megadott hengerűrtartalom (1,6) nem egész szám. Kérem számot adjon meg..."},
        {"norma", [](cars::NewCar &c) { c.norma = QStringLiteral("5..5"); },
         "A megadott norma (5..5) nem szám. Kérem számot adjon meg, tizedesvesszővel..."},
        {"", [](cars::NewCar &c) { c.norma = QStringLiteral("7,5"); }, ""},
        {"cim", [](cars::NewCar &c) { c.embercim = QString(51, u'x'); },
         "A tulajdonos címe legfeljebb 50 karakter lehet; kérem rövidítse le..."},
        {"zold", [](cars::NewCar &c) { c.zoldk = QString(26, u'9'); },
         "A környezetvédelmi engedély száma legfeljebb 25 karakter lehet; kérem rövidítse le..."},
    };
    for (const Case &c : cases) {
        cars::NewCar car;
        car.rsz = QStringLiteral("ABC123");
        car.tipus = QStringLiteral("Opel Astra");
        car.ccm = QStringLiteral("1598");
        car.norma = QStringLiteral("6.5");
        c.change(car);
        const InputCheck check = cars::checkNewCar(car);
        EXPECT_EQ(check.field.toStdString(), c.field);
        EXPECT_EQ(check.message.toStdString(), c.message);
    }
}

// The chain has already let a valid norm through, and the norm is changed before saving. The save
// check then refuses it, shows its message, returns focus to the norm and stores nothing.
TEST_F(CarTest, RefusedValueShowsItsOwnMessageAndReturnsToItsField)
{
    CarsWindow w;
    showWindow(w);
    enterCar(w, QStringLiteral("XYZ987"));
    // The chain let the norm through; it is changed afterwards, before saving.
    w.normEdit->selectAll();
    QTest::keyClicks(w.normEdit, QStringLiteral("5..5"));
    w.saveButton->click();
    ASSERT_EQ(prompt::shown().size(), 1);
    // The message quotes the field's text, where each typed point already shows as a comma.
    EXPECT_EQ(lastPrompt(), QStringLiteral("A megadott norma (5,,5) nem szám. Kérem számot adjon meg, tizedesvesszővel..."));
    EXPECT_EQ(w.state(), RegisterWindow::State::Entering);
    EXPECT_EQ(w.focusWidget(), w.normEdit);
    EXPECT_EQ(count("SELECT COUNT(*) FROM auto"), 0);
}

// carList gives one row for each car and each distinct fuel name among its fuel's price periods:
// three periods under one name make one row, and two names make two.
TEST_F(CarTest, GridRowsAreTheCarOncePerFuelNameOfItsPricePeriods)
{
    addCar(QStringLiteral("ONE111"), 2);
    addCar(QStringLiteral("TWO222"), 7);
    // Fuel 2: three periods under one name. Fuel 7: two periods under two names. Neither has
    // prices in the fixture.
    for (const char *from : {"2030-01-01", "2030-02-01", "2030-03-01"})
        addFuelPrice(2, QStringLiteral("98-as"), QString::fromLatin1(from), QString::fromLatin1(from), 600);
    addFuelPrice(7, QStringLiteral("Gáz"), QStringLiteral("2030-01-01"), QStringLiteral("2030-01-31"), 300);
    addFuelPrice(7, QStringLiteral("LPG"), QStringLiteral("2030-02-01"), QStringLiteral("2030-02-28"), 310);

    const std::optional<QList<cars::ListedCar>> rows = cars::carList();
    ASSERT_TRUE(rows);
    QStringList seen;
    for (const cars::ListedCar &car : *rows)
        seen << car.plate + u'/' + car.fuelName;
    seen.sort();
    EXPECT_EQ(seen, (QStringList{"ONE111/98-as", "TWO222/Gáz", "TWO222/LPG"}));
}

// Without a chosen car, odometerButton only asks for one. The readings window lists the car's
// refuelling and service readings and refuses a reading lower than an earlier one. It stores a
// valid reading in kmora, shows it, and deletes only kmora rows.
TEST_F(CarTest, ReadingsOfTheChosenCarAreListedAddedInOrderAndDeletedWithTheCar)
{
    addCar(QStringLiteral("AAA111"), 3);
    addCarRows(QStringLiteral("AAA111"));  // a refuelling and a service at 1 000 km on 2024.01.10
    CarsWindow w;
    showWindow(w);
    prompt::clearShown();
    w.odometerButton->click();
    EXPECT_EQ(prompt::shownTexts(), QStringList{QStringLiteral("Kérem válassza ki a listából a gépjárművet, amelynek "
                                                               "km-óra állásait látni szeretné!")});
    clickRow(w.registerGrid, rowWithText(w.registerGrid, 0, QStringLiteral("AAA111")));

    OdometerReadingsWindow readings(QStringLiteral("AAA111"));
    readings.show();
    ASSERT_EQ(readings.readingsGrid->rowCount(), 2);
    EXPECT_EQ(readings.readingsGrid->item(0, 2)->text(), QStringLiteral("tankolás"));
    readings.datePicker->setDate(QDate(2024, 2, 1));
    // Lower than the January readings: refused, naming the one it conflicts with.
    QTest::keyClicks(readings.kmEdit, QStringLiteral("9x99"));
    EXPECT_EQ(readings.kmEdit->text(), QStringLiteral("999"));
    prompt::clearShown();
    QTest::keyClick(readings.kmEdit, Qt::Key_Return);
    ASSERT_EQ(prompt::shownTexts().size(), 1);
    // The refuelling and the service share date and km, so either may be named as the conflicting
    // reading.
    EXPECT_TRUE(prompt::shownTexts().first().endsWith(QStringLiteral("Az ütköző állás: 2024.01.10, 1 000 km (szervizelés)."))
                || prompt::shownTexts().first().endsWith(QStringLiteral("Az ütköző állás: 2024.01.10, 1 000 km (tankolás).")))
        << prompt::shownTexts().first().toStdString();
    EXPECT_EQ(count("SELECT COUNT(*) FROM kmora"), 0);
    // Ctrl+A selects the refused text so that 1500 replaces it.
    QTest::keyClick(readings.kmEdit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(readings.kmEdit, QStringLiteral("1500"));
    QTest::keyClick(readings.kmEdit, Qt::Key_Return);
    EXPECT_EQ(count("SELECT COUNT(*) FROM kmora WHERE rsz = 'AAA111' AND datum = '2024-02-01' AND kmoraallas = 1500"), 1);
    ASSERT_EQ(readings.readingsGrid->rowCount(), 3);
    // The km is shown with a blank as thousands separator, and the field is emptied for the next
    // reading.
    EXPECT_EQ(readings.readingsGrid->item(2, 1)->text(), QStringLiteral("1 500 km"));
    EXPECT_TRUE(readings.kmEdit->text().isEmpty());

    // Only an own reading is deleted here.
    readings.readingsGrid->setCurrentCell(0, 0);
    prompt::clearShown();
    readings.eraseButton->click();
    EXPECT_EQ(count("SELECT COUNT(*) FROM tankolas WHERE rsz = 'AAA111'"), 1);
    // A kmora row added straight to the table must also go with the car.
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO kmora (rsz, datum, kmoraallas) VALUES ('AAA111', '2024-03-01', 2000)")));

    // The car's delete takes its readings too.
    prompt::queueAnswer(true);
    w.eraseButton->click();
    EXPECT_EQ(count("SELECT COUNT(*) FROM kmora WHERE rsz = 'AAA111'"), 0);
    // The readings window must fit within 768 pixels of height.
    EXPECT_LE(readings.frameGeometry().height(), 768);
}

// Enter on the date moves to the km field without a message. Enter with no km refuses with the km
// rule and stores nothing, and Escape closes the window.
TEST_F(CarTest, ReadingsEnterMovesFromTheDateToTheKmAndASaveWithoutKmNamesIt)
{
    addCar(QStringLiteral("AAA111"), 3);
    OdometerReadingsWindow readings(QStringLiteral("AAA111"));
    showWindow(readings);
    readings.datePicker->setFocus();
    prompt::clearShown();
    QTest::keyClick(readings.datePicker, Qt::Key_Return);
    EXPECT_TRUE(readings.isVisible());
    EXPECT_EQ(prompt::shownTexts(), QStringList{});
    EXPECT_EQ(readings.focusWidget(), static_cast<QWidget *>(readings.kmEdit));
    QTest::keyClick(readings.kmEdit, Qt::Key_Return);
    EXPECT_EQ(prompt::shownTexts(),
              QStringList{QStringLiteral("Kérem adja meg a km-óra állást (egész km, legfeljebb hat számjegy)!")});
    EXPECT_EQ(count("SELECT COUNT(*) FROM kmora"), 0);
    EXPECT_TRUE(readings.isVisible());
    QTest::keyClick(readings.kmEdit, Qt::Key_Escape);
    EXPECT_FALSE(readings.isVisible());
}
