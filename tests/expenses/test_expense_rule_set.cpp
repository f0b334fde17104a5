// The expense registers' saves go through the one rule set: a value just outside it, typed key
// by key into the window, is refused with a message and nothing is stored; one just inside is stored.
#include "common/testdb.h"
#include "common/rulecases.h"
#include "common/windowdriver.h"
#include "base/ui/carselectpage.h"
#include "base/ui/choicefield.h"
#include "base/ui/prompt.h"
#include "base/ui/radiogroup.h"
#include "base/ui/registerwindow.h"
#include "data/database.h"
#include "expenses/ui/warningswindow.h"
#include "expenses/ui/vignetteswindow.h"
#include "expenses/ui/serviceswindow.h"
#include "expenses/ui/refuellingswindow.h"

#include <QComboBox>
#include <QDateEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QtTest/QTest>
#include <functional>

using namespace zirp;
using namespace zirp::test;

namespace {

// Plate registered by the fixture and picked in each window's car page.
const QString kCar = QStringLiteral("RUL123");

// Brings a register window to its entry page as a user does, by selecting the plate in the car
// list and clicking Next; a failed assertion here ends only this helper, not the case.
void openFor(RegisterWindow &w)
{
    showWindow(w);
    QListWidget *list = w.carPage()->plateList;
    list->setCurrentItem(list->findItems(kCar, Qt::MatchExactly).value(0));
    w.carPage()->nextButton->click();
    ASSERT_EQ(w.pages->currentWidget(), w.registerPage);
}

// Clears a field the window may have filled, then types into it as the user does.
void retype(QLineEdit *field, const QString &text)
{
    // Selecting all first lets one Delete key press remove the whole text.
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Delete);
    typeAndEnter(field, text);
}

// Registers the car so that the car page of every window lists it.
class ExpenseRuleSet : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        addCar(kCar);
    }
};

// Gives the case's text for the field the case is about and the fallback for any other, so each
// case breaks at most one field; for the case {ear, 10000000000}, typed(c, "liter", "1") is "1".
QString typed(const RuleCase &c, const char *field, const char *otherwise)
{
    return QString::fromUtf8(QByteArray(c.field) == field ? c.typed : otherwise);
}

} // namespace

TEST_F(ExpenseRuleSet, Refuellings)
{
    // The readings grow with the days; the highest one comes last.
    const RuleCase cases[] = {
        {"liter", "1000000", false},       {"liter", "999999", true},
        {"ear", "10000000000", false},     {"ear", "9999999999", true},
        {"fizet", "10000000000", false},   {"fizet", "9999999999", true},
        {"km", "1000000", false},          {"km", "999999", true},
    };
    // Each case dates its refuelling one day later and, unless it is a km case, reads 12000 plus
    // that day, so day 3 reads 12003 and the readings of stored cases grow with their dates.
    int day = 0;
    checkRuleCases(cases, "SELECT COUNT(*) FROM tankolas", [&](const RuleCase &c) {
        RefuellingsWindow w;
        openFor(w);
        w.newButton->click();
        w.dateEdit->setDate(QDate(2024, 3, 1).addDays(++day));
        typeAndEnter(w.kmEdit, QByteArray(c.field) == "km" ? QString::fromUtf8(c.typed) : QString::number(12000 + day));
        typeAndEnter(w.fuelTypeField, QStringLiteral("gázolaj"));
        typeAndEnter(w.litresEdit, typed(c, "liter", "1"));
        typeAndEnter(w.unitPriceEdit, typed(c, "ear", "1"));
        retype(w.amountEdit, typed(c, "fizet", "1"));
        typeAndEnter(w.receiptEdit, QStringLiteral("B-1"));
        typeAndEnter(w.placeCombo, QStringLiteral("MOL Győr"));
        typeAndEnter(w.remarkEdit, QStringLiteral("tele"));
        clickIfEnabled(w.saveButton);
        // A stored case must also leave the entry panel closed.
        if (c.stored) {
            EXPECT_FALSE(w.entryPanel->isVisible()) << c.field;
        }
    });
    // Only the case typing 9999999999 as the amount stores that value; every other case pays 1, so
    // exactly one such row exists.
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT COUNT(*) FROM tankolas WHERE fizetendo = 9999999999")), 1);
}

TEST_F(ExpenseRuleSet, Services)
{
    const RuleCase cases[] = {
        {"fizet", "10000000000", false}, {"fizet", "9999999999", true},
        {"km", "1000000", false},        {"km", "999999", true},
    };
    int day = 0;
    checkRuleCases(cases, "SELECT COUNT(*) FROM szerviz", [&](const RuleCase &c) {
        ServicesWindow w;
        openFor(w);
        w.newButton->click();
        w.dateEdit->setDate(QDate(2024, 3, 1).addDays(++day));
        typeAndEnter(w.kmEdit, QByteArray(c.field) == "km" ? QString::fromUtf8(c.typed) : QString::number(12000 + day));
        typeAndEnter(w.workDoneEdit, QStringLiteral("Fékbetét"));
        // The workshop, its address and below it the receipt are passed with Enter and left empty.
        pressEnter(w.workshopEdit);
        pressEnter(w.workshopAddressEdit);
        // 15000 unless the case is about the amount.
        typeAndEnter(w.costEdit, typed(c, "fizet", "15000"));
        pressEnter(w.receiptEdit);
        clickIfEnabled(w.saveButton);
    });
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT COUNT(*) FROM szerviz WHERE fizetendo = 9999999999")), 1);
}

TEST_F(ExpenseRuleSet, Vignettes)
{
    const RuleCase cases[] = {{"osszeg", "10000000000", false}, {"osszeg", "9999999999", true}};
    int month = 0;
    checkRuleCases(cases, "SELECT COUNT(*) FROM matrica", [&](const RuleCase &c) {
        VignettesWindow w;
        openFor(w);
        w.newButton->click();
        // The purchase date is kept as the window sets it.
        pressEnter(w.purchaseDateEdit);
        typeAndEnter(w.typeField, QStringLiteral("havi"));
        // Each case's validity lies in its own month of 2030, so a stored vignette never overlaps
        // the next case's period, which would be refused for overlap rather than for its amount.
        ++month;
        w.validFromEdit->setDate(QDate(2030, month, 1));
        pressEnter(w.validFromEdit);
        w.validToEdit->setDate(QDate(2030, month, 28));
        pressEnter(w.validToEdit);
        typeAndEnter(w.placeEdit, QStringLiteral("Online"));
        pressEnter(w.receiptEdit);
        typeAndEnter(w.amountEdit, QString::fromUtf8(c.typed));
        typeAndEnter(w.paymentMethodField, QStringLiteral("Bankkártya"));
        clickIfEnabled(w.saveButton);
    });
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT COUNT(*) FROM matrica WHERE osszeg = 9999999999")), 1);
}

TEST_F(ExpenseRuleSet, Warnings)
{
    // Zero is stored as a reading, like the upper edge 999999.
    const RuleCase cases[] = {{"km", "1000000", false}, {"km", "999999", true}, {"km", "0", true}};
    checkRuleCases(cases, "SELECT COUNT(*) FROM figyelmeztetes", [&](const RuleCase &c) {
        WarningsWindow w;
        openFor(w);
        w.newButton->click();
        typeAndEnter(w.kmEdit, QString::fromUtf8(c.typed));
        w.dateEdit->setDate(QDate(2030, 6, 20));
        pressEnter(w.dateEdit);
        typeAndEnter(w.warningTextEdit, QStringLiteral("Vezérlés csere"));
        clickIfEnabled(w.saveButton);
    });
    // The 999999 case is the only one stored with that reading; the zero case adds another row.
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT COUNT(*) FROM figyelmeztetes WHERE kmoraallas = 999999")), 1);
}
