// The registers' saves go through the one rule set: a value just outside it, typed key by key
// into the window, is refused with a message and nothing is stored; a value just inside is stored.
#include "common/testdb.h"
#include "common/rulecases.h"
#include "common/windowdriver.h"
#include "base/ui/carselectpage.h"
#include "base/ui/choicefield.h"
#include "base/ui/radiogroup.h"
#include "base/ui/prompt.h"
#include "base/ui/registerwindow.h"
#include "data/database.h"
#include "data/trips.h"
#include "registers/ui/carswindow.h"
#include "registers/ui/fuelpriceswindow.h"
#include "registers/ui/odometerreadingswindow.h"
#include "registers/ui/destinationswindow.h"

#include <QDateEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest/QTest>
#include <functional>

using namespace zirp;
using namespace zirp::test;

namespace {

class RegisterRuleSet : public DbTest {};

} // namespace

TEST_F(RegisterRuleSet, Cars)
{
    addFuelPrice(3, QStringLiteral("Gázolaj"), QStringLiteral("2024-01-01"), QStringLiteral("2024-01-31"), 600);
    const RuleCase cases[] = {
        {"ccm", "100000", false}, {"ccm", "99999", true}, {"ccm", "0", false}, {"ccm", "1", true},
        {"norma", "100", false},  {"norma", "99,9", true}, {"norma", "0", false}, {"norma", "0,1", true},
    };
    int n = 0;
    checkRuleCases(cases, "SELECT COUNT(*) FROM auto", [&](const RuleCase &c) {
        CarsWindow w;
        showWindow(w);
        w.onNewClicked();
        const bool ccm = QByteArray(c.field) == "ccm";
        typeAndEnter(w.plateEdit, QStringLiteral("RUL%1").arg(++n, 3, 10, QChar(u'0')));
        typeAndEnter(w.carTypeEdit, QStringLiteral("Opel Astra"));
        typeAndEnter(w.engineSizeEdit, ccm ? QString::fromUtf8(c.typed) : QStringLiteral("1598"));
        typeAndEnter(w.fuelChoice, QStringLiteral("Gázolaj"));
        typeAndEnter(w.normEdit, ccm ? QStringLiteral("7,5") : QString::fromUtf8(c.typed));
        typeAndEnter(w.ownerNameEdit, QStringLiteral("Kiss Anna"));
        typeAndEnter(w.ownerTownChoice, QStringLiteral("Győr (HUN - Győr-Moson-Sopron - megyeszékhely)"));
        typeAndEnter(w.ownerAddressEdit, QStringLiteral("Fő tér 2."));
        pressEnter(w.registrationEdit);
        pressEnter(w.greenCardEdit);
        clickIfEnabled(w.saveButton);
    });
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT COUNT(*) FROM auto WHERE ccm = 99999")), 1);
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT COUNT(*) FROM auto WHERE norma = 99.9")), 1);
}

TEST_F(RegisterRuleSet, FuelPrices)
{
    EXPECT_TRUE(exec(QStringLiteral("DELETE FROM uzemanyag")));
    const RuleCase cases[] = {{"ar", "10000", false}, {"ar", "9999", true}};
    int month = 0;
    checkRuleCases(cases, "SELECT COUNT(*) FROM uzemanyag", [&](const RuleCase &c) {
        FuelPricesWindow w;
        showWindow(w);
        w.onNewClicked();
        ++month;
        w.fromDatePicker->setDate(QDate(2030, month, 1));
        pressEnter(w.fromDatePicker);
        w.toDatePicker->setDate(QDate(2030, month, 28));
        pressEnter(w.toDatePicker);
        typeAndEnter(w.fuelChoice, QStringLiteral("Gázolaj"));
        typeAndEnter(w.priceEdit, QString::fromUtf8(c.typed));
        clickIfEnabled(w.saveButton);
    });
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT COUNT(*) FROM uzemanyag WHERE ar = 9999")), 1);
}

TEST_F(RegisterRuleSet, Destinations)
{
    addCar(QStringLiteral("BUD111"), 1, 7.5, 1, QStringLiteral("Pesti Pál"));
    const RuleCase cases[] = {{"ptavolsag", "100000", false}, {"ptavolsag", "99999", true}, {"ptavolsag", "1", true}};
    int n = 0;
    checkRuleCases(cases, "SELECT COUNT(*) FROM partner", [&](const RuleCase &c) {
        DestinationsWindow w;
        showWindow(w);
        QListWidget *list = w.carPage()->plateList;
        list->setCurrentItem(list->findItems(QStringLiteral("BUD111"), Qt::MatchExactly).value(0));
        w.carPage()->nextButton->click();
        w.actionChoice->setItemIndex(0);
        w.nextButton->click();
        ASSERT_EQ(w.currentPage(), w.registerPage);
        w.onNewClicked();
        typeAndEnter(w.nameEdit, QStringLiteral("Alfa %1 Kft.").arg(++n));
        typeAndEnter(w.countryChoice, QStringLiteral("HUN"));
        typeAndEnter(w.townChoice, QStringLiteral("Győr (HUN - Győr-Moson-Sopron - megyeszékhely)"));
        typeAndEnter(w.addressEdit, QStringLiteral("Fő utca 1."));
        w.distanceEdit->clear();
        typeInto(w.distanceEdit, QString::fromUtf8(c.typed));
        pressEnter(w.distanceEdit);
        typeAndEnter(w.priorityChoice, QStringLiteral("3"));
        clickIfEnabled(w.saveButton);
    });
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT COUNT(*) FROM partner WHERE rendszamtavolsag = 99999")), 1);
}

TEST_F(RegisterRuleSet, OwnReadings)
{
    addCar(QStringLiteral("KMO111"));
    const RuleCase cases[] = {{"km", "1000000", false}, {"km", "500", true}, {"km", "999999", true}};
    int day = 0;
    checkRuleCases(cases, "SELECT COUNT(*) FROM kmora", [&](const RuleCase &c) {
        OdometerReadingsWindow w(QStringLiteral("KMO111"));
        w.show();
        w.datePicker->setDate(QDate(2024, 2, 1).addDays(++day));
        QTest::keyClicks(w.kmEdit, QString::fromUtf8(c.typed));
        QTest::keyClick(w.kmEdit, Qt::Key_Return);
    });
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT COUNT(*) FROM kmora WHERE kmoraallas = 999999")), 1);
}

// The manual booking works its values out itself, so no key press can reach past the ranges;
// its writer still asks the rule set for every row, and a booking is stored whole or not at all.
TEST_F(RegisterRuleSet, ABookingWithARowTheRulesRefuseStoresNothing)
{
    addCar(QStringLiteral("BOO111"));
    TripRow good;
    good.plate = QStringLiteral("BOO111");
    good.day = QDate(2024, 3, 4);
    good.km = 24;
    good.liters = 1.8;
    good.cost = 1200;
    good.partnerName = QStringLiteral("Alfa Kft.");
    good.comment = QStringLiteral("");
    struct Bad {
        const char *what;
        std::function<void(TripRow &)> change;
        const char *column;
    };
    const Bad cases[] = {
        {"km past there and back", [](TripRow &r) { r.km = 199999; }, "„km”"},
        {"negative litres", [](TripRow &r) { r.liters = -0.5; }, "„liter”"},
        {"forint past ten digits", [](TripRow &r) { r.cost = 10000000000; }, "„forint”"},
        {"no day", [](TripRow &r) { r.day = QDate(); }, "„datum”"},
        {"unknown leg", [](TripRow &r) { r.leg = QStringLiteral("Z"); }, "„korut”"},
    };
    for (const Bad &c : cases) {
        TripRow bad = good;
        c.change(bad);
        QString error;
        EXPECT_FALSE(writeTripRows({good, bad}, &error)) << c.what;
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.column))) << c.what << ": " << error.toStdString();
        EXPECT_EQ(scalarInt(QStringLiteral("SELECT COUNT(*) FROM utazas WHERE rendszam = 'BOO111'")), 0) << c.what;
    }
    TripRow edge = good;
    edge.km = 199998;
    QString error;
    EXPECT_TRUE(writeTripRows({good, edge}, &error)) << error.toStdString();
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT COUNT(*) FROM utazas WHERE rendszam = 'BOO111'")), 2);
}
