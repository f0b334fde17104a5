// The law's norm table, a car's drive in the rules and the car window.
#include "base/ui/choicefield.h"
#include "base/ui/prompt.h"
#include "common/testdb.h"
#include "common/windowdriver.h"
#include "data/car.h"
#include "data/database.h"
#include "registers/cars.h"
#include "registers/ui/carswindow.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>

using namespace zirp;
using namespace zirp::test;

// Upper band edges are inclusive: 1000 cm³ petrol gives 7.6 and 1001 gives 8.6. Plug-in hybrids
// get 70 % of the combustion figure: 7.6 becomes 5.32, 9.5 becomes 6.65, and diesel 5.7 becomes
// 3.99. Mixture, LPG, electric and 0 cm³ get no proposal, while 1 cm³ falls in the lowest band.
TEST(NormProposal, EveryBandEdgeOfBothFuelsAndTheHybridsSeventyPercent)
{
    constexpr int petrol95 = 1, petrol98 = 2, diesel = 3, mixture = 4, lpg = 5;
    const struct {
        int ccm, fuel;
        Drive drive;
        std::optional<double> norm;
    } cases[] = {
        {1000, petrol95, Drive::Combustion, 7.6},  {1001, petrol95, Drive::Combustion, 8.6},
        {1500, petrol98, Drive::Combustion, 8.6},  {1501, petrol98, Drive::Combustion, 9.5},
        {2000, petrol95, Drive::Combustion, 9.5},  {2001, petrol95, Drive::Combustion, 11.4},
        {3000, petrol95, Drive::Combustion, 11.4}, {3001, petrol95, Drive::Combustion, 13.3},
        {1, petrol95, Drive::Combustion, 7.6},
        {1000, diesel, Drive::Combustion, 5.7},    {1500, diesel, Drive::Combustion, 5.7},
        {1501, diesel, Drive::Combustion, 6.7},    {2000, diesel, Drive::Combustion, 6.7},
        {2001, diesel, Drive::Combustion, 7.6},    {3000, diesel, Drive::Combustion, 7.6},
        {3001, diesel, Drive::Combustion, 9.5},
        {1000, petrol95, Drive::PluginHybrid, 5.32}, {1001, petrol95, Drive::PluginHybrid, 6.02},
        {1598, petrol95, Drive::PluginHybrid, 6.65}, {2001, petrol95, Drive::PluginHybrid, 7.98},
        {3001, petrol95, Drive::PluginHybrid, 9.31}, {1500, diesel, Drive::PluginHybrid, 3.99},
        {1501, diesel, Drive::PluginHybrid, 4.69},   {3001, diesel, Drive::PluginHybrid, 6.65},
        {1600, mixture, Drive::Combustion, std::nullopt}, {1600, lpg, Drive::Combustion, std::nullopt},
        {1600, petrol95, Drive::Electric, std::nullopt},  {0, diesel, Drive::Combustion, std::nullopt},
    };
    for (const auto &c : cases) {
        const std::optional<double> got = cars::proposedNorm(c.ccm, c.fuel, c.drive);
        ASSERT_EQ(got.has_value(), c.norm.has_value()) << c.ccm << " cm3, fuel " << c.fuel << ", " << int(c.drive);
        if (got) {
            EXPECT_DOUBLE_EQ(*got, *c.norm) << c.ccm << " cm3, fuel " << c.fuel << ", " << int(c.drive);
        }
    }
    // The text uses a decimal comma and names the band. With no proposal, as for LPG, it is empty.
    EXPECT_EQ(cars::normProposalText(1598, petrol95, Drive::Combustion),
              QStringLiteral("Javasolt norma: 9,5 l/100 km (1501–2000 cm³, benzin)"));
    EXPECT_EQ(cars::normProposalText(3001, diesel, Drive::Combustion),
              QStringLiteral("Javasolt norma: 9,5 l/100 km (3000 cm³ felett, gázolaj)"));
    EXPECT_EQ(cars::normProposalText(999, petrol95, Drive::PluginHybrid),
              QStringLiteral("Javasolt norma: 5,32 l/100 km (legfeljebb 1000 cm³, benzin, tölthető hibrid: 70 %)"));
    EXPECT_TRUE(cars::normProposalText(1600, lpg, Drive::Combustion).isEmpty());
}

namespace {
// Builds an otherwise acceptable car with the fixed plate DRV001, so only drive, capacity, norm
// and fuel vary; the fuel defaults to 3.
cars::NewCar typedCar(Drive drive, const QString &ccm, const QString &norm, int fuel = 3)
{
    cars::NewCar c;
    c.rsz = QStringLiteral("DRV001");
    c.tipus = QStringLiteral("Teszt");
    c.ccm = ccm;
    c.uzemanyagtipus = fuel;
    c.norma = norm;
    c.embernev = QStringLiteral("Kiss Anna");
    c.embervaros = 1;
    c.embercim = QStringLiteral("Fő tér 2.");
    c.drive = drive;
    return c;
}

class DriveRules : public DbTest {};
} // namespace

// An electric car is accepted with an empty, zero or any typed capacity and norm, and is always
// stored with fuel 1 and norm 3.0, even when 1800 and 9 were typed. A combustion car with 0 cm³ is
// refused on "ccm", and a hybrid needs both a capacity and a norm.
TEST_F(DriveRules, AnElectricCarNeedsNoCapacityFuelOrNormAndStoresTheLawsFigures)
{
    const struct {
        Drive drive;
        QString ccm, norm;
        QString refusedField;  // empty: stored
    } cases[] = {
        {Drive::Electric, QString(), QString(), QString()},
        {Drive::Electric, QStringLiteral("0"), QString(), QString()},
        {Drive::Electric, QStringLiteral("1800"), QStringLiteral("9"), QString()},
        {Drive::Combustion, QStringLiteral("0"), QStringLiteral("6,5"), QStringLiteral("ccm")},
        {Drive::PluginHybrid, QString(), QStringLiteral("4,69"), QStringLiteral("ccm")},
        {Drive::PluginHybrid, QStringLiteral("1598"), QString(), QStringLiteral("norma")},
        {Drive::PluginHybrid, QStringLiteral("1598"), QStringLiteral("4,69"), QString()},
    };
    for (const auto &c : cases) {
        // Emptying the table lets the same plate be inserted again in each case.
        EXPECT_TRUE(exec(QStringLiteral("DELETE FROM auto")));
        const InputCheck check = cars::checkNewCar(typedCar(c.drive, c.ccm, c.norm));
        // The field of the check names the refused input, and an empty field means the car passes.
        EXPECT_EQ(check.field, c.refusedField) << c.ccm.toStdString() << " / " << c.norm.toStdString();
        if (!c.refusedField.isEmpty())
            continue;
        QString error;
        ASSERT_TRUE(cars::insertCar(typedCar(c.drive, c.ccm, c.norm), &error)) << error.toStdString();
        const Car stored = *loadCar(QStringLiteral("DRV001"));
        EXPECT_EQ(stored.drive, c.drive);
        if (c.drive == Drive::Electric) {
            EXPECT_EQ(stored.fuelType, 1);
            EXPECT_DOUBLE_EQ(stored.norm, 3.0);
        }
    }
}

TEST_F(DriveRules, TheWindowProposesTheNormBesideTheTypedOneAndTakesItOnlyOnTheButton)
{
    addFuelPrice(3, QStringLiteral("Gázolaj"), QStringLiteral("2024-01-01"), QStringLiteral("2024-01-31"), 600);
    CarsWindow w;
    showWindow(w);
    w.onNewClicked();
    typeAndEnter(w.plateEdit, QStringLiteral("HIB123"));
    typeAndEnter(w.carTypeEdit, QStringLiteral("Passat GTE"));
    EXPECT_TRUE(w.driveChoice->isEnabled());
    // The combo index is taken directly from the Drive value.
    w.driveChoice->setCurrentIndex(int(Drive::PluginHybrid));
    typeAndEnter(w.engineSizeEdit, QStringLiteral("1598"));
    typeAndEnter(w.fuelChoice, QStringLiteral("Gázolaj"));
    // 1598 cm³ diesel is in the 1501–2000 band: 6.7 × 70 % = 4.69.
    EXPECT_EQ(w.normProposalLabel->text(),
              QStringLiteral("Javasolt norma: 4,69 l/100 km (1501–2000 cm³, gázolaj, tölthető hibrid: 70 %)"));
    typeInto(w.normEdit, QStringLiteral("5,1"));
    // Another capacity changes the proposal, never the typed norm.
    w.engineSizeEdit->setText(QStringLiteral("2500"));
    EXPECT_EQ(w.normEdit->text(), QStringLiteral("5,1"));
    // At 2500 cm³ the diesel band becomes 2001–3000: 7.6 × 70 % = 5.32. The typed 5,1 is kept
    // until the button is pressed.
    EXPECT_TRUE(w.normProposalLabel->text().startsWith(QStringLiteral("Javasolt norma: 5,32 l/100 km")));
    ASSERT_TRUE(w.takeNormButton->isEnabled());
    w.takeNormButton->click();
    EXPECT_EQ(w.normEdit->text(), QStringLiteral("5,32"));

    // An electric car shows the law's figures, and the norm cannot be typed.
    w.driveChoice->setCurrentIndex(int(Drive::Electric));
    // Switching to electric replaces the norm with the fixed 3, makes it read-only and disables
    // taking a proposal.
    EXPECT_EQ(w.normEdit->text(), QStringLiteral("3"));
    EXPECT_TRUE(w.normEdit->isReadOnly());
    EXPECT_FALSE(w.takeNormButton->isEnabled());
}
