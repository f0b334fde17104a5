/*
 * Tests the range and width rules on car, fuel price and destination data, mostly by calling the
 * register functions directly and once through the cars window. The table-driven tests feed typed
 * text to a parse or insert call and check the returned status. Where a row could be written, they
 * also count rows in the database, so a refused value must leave nothing stored. Further tests pin
 * trip cost arithmetic to 64-bit results and check how memo and comment text is cut. Every test
 * runs on the DbTest fixture.
 */
#include "booking/triprules.h"
#include "common/testdb.h"
#include "data/database.h"
#include "registers/cars.h"
#include "registers/fuelprices.h"
#include "registers/partners.h"
#include "base/ui/choicefield.h"
#include "registers/ui/carswindow.h"
#include "base/ui/registerwindow.h"
#include "common/windowdriver.h"

#include "base/ui/prompt.h"

#include <QLineEdit>
#include <QPushButton>
#include <QtTest/QTest>
#include <limits>

using namespace zirp;
using zirp::test::DbTest;

namespace {

// Builds a car in which only the plate, engine size and norm vary, so each case below fails for
// one field alone.
cars::NewCar carWith(const QString &plate, const QString &ccm, const QString &norm)
{
    cars::NewCar c;
    c.rsz = plate;
    c.tipus = QStringLiteral("Opel Astra");
    c.ccm = ccm;
    c.uzemanyagtipus = 1;
    c.norma = norm;
    c.embernev = QStringLiteral("Teszt Elek");
    c.embervaros = 1;
    c.embercim = QStringLiteral("Fő utca 1.");
    return c;
}

// Registers the plate as a car before building the destination, so only the field changed later in
// a test can make the insert fail.
partners::NewDestination destinationOf(const QString &plate)
{
    test::addCar(plate);
    partners::NewDestination d;
    d.plate = plate;
    d.name = QStringLiteral("Messze Kft.");
    d.town = 2;
    d.address = QStringLiteral("Fő utca 1.");
    d.enteredKm = 10;
    d.prior = 1;
    return d;
}

class FieldRanges : public DbTest {};

} // namespace

TEST_F(FieldRanges, CarNumbersAndWidthsAreCheckedByTheRule)
{
    struct Case {
        const char *plate, *ccm, *norm;
        const char *saying;  // empty: stored
    };
    // The bounds cases show the ranges: engine size 1 to 99999 inclusive, while the norm must lie
    // strictly between 0 and 100 (0.1 and 99.9 pass, 0 and 100 fail). Plates take at most 9
    // characters. 4294967297 is 2^32 + 1, which a 32-bit wrap would turn into a valid 1, so it
    // must still be refused.
    const Case cases[] = {
        {"AAA001", "1600", "7.5", ""},
        {"AAA002", "1", "0.1", ""},
        {"AAA003", "99999", "99.9", ""},
        {"AAA004", "1600", "inf", "normája 0-nál nagyobb és 100-nál kisebb"},
        {"AAA005", "1600", "nan", "normája 0-nál nagyobb és 100-nál kisebb"},
        {"AAA006", "1600", "-7.5", "normája 0-nál nagyobb és 100-nál kisebb"},
        {"AAA007", "1600", "1e3", "normája 0-nál nagyobb és 100-nál kisebb"},
        {"AAA008", "1600", "100", "normája 0-nál nagyobb és 100-nál kisebb"},
        {"AAA009", "1600", "0", "normája 0-nál nagyobb és 100-nál kisebb"},
        {"AAA010", "-1", "7.5", "hengerűrtartalom 1 és 99 999"},
        {"AAA011", "0", "7.5", "hengerűrtartalom 1 és 99 999"},
        {"AAA012", "100000", "7.5", "hengerűrtartalom 1 és 99 999"},
        {"AAA013", "4294967297", "7.5", "hengerűrtartalom"},
        {"ABCDEFGHIJ", "1600", "7.5", "A rendszám legfeljebb 9 karakter"},
        {"ABCDEFGHI", "1600", "7.5", ""},
    };
    for (const Case &c : cases) {
        QString error;
        const bool stored = cars::insertCar(carWith(QString::fromUtf8(c.plate), QString::fromUtf8(c.ccm),
                                                    QString::fromUtf8(c.norm)), &error);
        // Each case uses its own plate, so the count shows whether this case alone wrote a row.
        const qint64 rows = scalarInt(QStringLiteral("SELECT COUNT(*) FROM auto WHERE rsz = ?"), {QString::fromUtf8(c.plate)});
        if (*c.saying == 0) {
            EXPECT_TRUE(stored) << c.plate << ": " << error.toStdString();
            EXPECT_EQ(rows, 1) << c.plate;
        } else {
            EXPECT_FALSE(stored) << c.plate;
            EXPECT_EQ(rows, 0) << c.plate;
            EXPECT_TRUE(error.contains(QString::fromUtf8(c.saying))) << c.plate << ": " << error.toStdString();
        }
    }
    // A plate pasted with a line break keeps its first line, the same rule as every one-line field.
    ASSERT_TRUE(cars::insertCar(carWith(QStringLiteral("SOR123\rmásik"), "1600", "7.5")));
    // Only the text before the carriage return is stored.
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT COUNT(*) FROM auto WHERE rsz = 'SOR123'")), 1);
}

TEST_F(FieldRanges, APastedNegativeNormIsRefusedThroughTheWindowToo)
{
    // Gives the database a price period for Gázolaj, the fuel typed into the window below.
    test::addFuelPrice(3, QStringLiteral("Gázolaj"), QStringLiteral("2024-01-01"), QStringLiteral("2024-01-31"), 600);
    CarsWindow w;
    test::showWindow(w);
    w.onNewClicked();
    test::typeAndEnter(w.plateEdit, QStringLiteral("NEG123"));
    test::typeAndEnter(w.carTypeEdit, QStringLiteral("Opel Astra"));
    test::typeAndEnter(w.engineSizeEdit, QStringLiteral("1598"));
    test::typeAndEnter(w.fuelChoice, QStringLiteral("Gázolaj"));
    // Pasted text is filtered now; text that reaches the field around the filter (set by a
    // program) must still be refused by the rule when saving.
    w.normEdit->setText(QStringLiteral("-7.5"));
    test::pressEnter(w.normEdit);
    test::typeAndEnter(w.ownerNameEdit, QStringLiteral("Kiss Anna"));
    test::typeAndEnter(w.ownerTownChoice, QStringLiteral("Győr (HUN - Győr-Moson-Sopron - megyeszékhely)"));
    test::typeAndEnter(w.ownerAddressEdit, QStringLiteral("Fő tér 2."));
    test::pressEnter(w.registrationEdit);
    test::pressEnter(w.greenCardEdit);
    // If the form did not take every field, the save button stays off and the test stops here
    // rather than checking a prompt that never appears.
    ASSERT_TRUE(w.saveButton->isEnabled());
    // Clears earlier prompts, so lastPrompt can only come from this save.
    prompt::clearShown();
    w.saveButton->click();
    EXPECT_TRUE(test::lastPrompt().startsWith(QStringLiteral("A gépjármű normája 0-nál nagyobb")))
        << test::lastPrompt().toStdString();
    // After the refusal, focus goes back to the field that broke the rule.
    EXPECT_EQ(w.focusWidget(), w.normEdit);
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT COUNT(*) FROM auto WHERE rsz = 'NEG123'")), 0);
}

TEST_F(FieldRanges, PricesAndDistancesStayWithinTheirFields)
{
    struct PriceCase {
        const char *typed;
        bool ok;
        int value;
    };
    // 4294967896 is 2^32 + 600, and 2147483648 is one past the largest int. A parse that wrapped
    // either value into 32 bits would give an accepted price, so both rows expect refusal and a
    // value of 0.
    const PriceCase prices[] = {
        {"600", true, 600},       {"9999", true, 9999},     {"0", true, 0},
        {"10000", false, 0},      {"4294967896", false, 0}, {"2147483648", false, 0},
        {"9999999999999", false, 0}, {"-1", false, 0},
    };
    for (const PriceCase &c : prices) {
        bool ok = true;
        const int value = fuelprices::parsePrice(QString::fromUtf8(c.typed), &ok);
        EXPECT_EQ(ok, c.ok) << c.typed;
        EXPECT_EQ(value, c.value) << c.typed;
    }
    QString error;
    // The price 600000 is out of range, so insertPeriod refuses it itself even though it skipped
    // parsePrice.
    EXPECT_FALSE(fuelprices::insertPeriod(QStringLiteral("Gázolaj"), QDate(2030, 1, 1), QDate(2030, 1, 31), 600000, 3,
                                          &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Az ár 0 és 9 999 közötti"))) << error.toStdString();
    // The message repeats the rejected text as typed, not a wrapped number.
    EXPECT_TRUE(fuelprices::priceMessage(QStringLiteral("4294967896")).contains(QStringLiteral("4294967896")));

    struct DistanceCase {
        const char *typed;
        bool ok;
        int km;
    };
    // Distances run from 1 to 99999, so 0 fails as well as values past the top, including the
    // largest int.
    const DistanceCase distances[] = {
        {"1", true, 1}, {"99999", true, 99999}, {"100000", false, 0}, {"2147483647", false, 0},
        {"0", false, 0}, {"99999999999999999999", false, 0},
    };
    for (const DistanceCase &c : distances) {
        bool ok = true;
        EXPECT_EQ(partners::parseDistance(QString::fromUtf8(c.typed), &ok), c.km) << c.typed;
        EXPECT_EQ(ok, c.ok) << c.typed;
    }
    EXPECT_EQ(partners::distanceMessage(QString()), QStringLiteral("A távolságot kötelező megadni! Km-ben!"));
    EXPECT_TRUE(partners::distanceMessage(QStringLiteral("2147483647")).startsWith(QStringLiteral("A távolság 1 és 99 999")));

    // Whoever calls it, the destination rule holds its ranges and widths.
    partners::NewDestination d = destinationOf(QStringLiteral("TAV001"));
    // Checks insertDestination's own limits: the largest int distance, a 51-character name (limit
    // 50) and prior 9 must each return -1.
    d.enteredKm = 2147483647;
    EXPECT_EQ(partners::insertDestination(d, &error), -1);
    d.enteredKm = 100;
    d.name = QString(51, u'x');
    EXPECT_EQ(partners::insertDestination(d, &error), -1);
    EXPECT_EQ(error, QStringLiteral("A partner neve legfeljebb 50 karakter lehet; kérem rövidítse le..."));
    d.name = QStringLiteral("Messze Kft.");
    d.prior = 9;
    EXPECT_EQ(partners::insertDestination(d, &error), -1);
    // None of the three refused inserts left a partner row.
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT COUNT(*) FROM partner WHERE rendszam = 'TAV001'")), 0);
}

TEST_F(FieldRanges, KilometresAndCostsAreSixtyFourBit)
{
    // There and back to the largest int distance: once km = -1294967296 and a negative cost.
    const qint64 km = 2 * qint64(std::numeric_limits<int>::max());
    // Two times the largest int is 4294967294, beyond 32 bits, so the calls below need 64-bit
    // arithmetic.
    EXPECT_EQ(km, 4294967294LL);
    EXPECT_GT(tripCost(km, 7.5, 583, 9), 0);
    EXPECT_GT(tripLiters(km, 7.5), 0);
    EXPECT_EQ(tripCost(km, 7.5, 583, 9), 226452150576LL);
    // Even for extreme inputs, the result is pinned at 9.0e18, which is below the qint64 maximum
    // of about 9.22e18.
    EXPECT_EQ(tripCost(1e15, 99.9, 9999, 9999), qint64(9.0e18));
}

TEST_F(FieldRanges, CommentsAreCutOnWholeCharacters)
{
    const QString emoji = QString::fromUtf8("\xF0\x9F\x9A\x97");
    // The first line is 254 letters followed by the emoji, and the expected result keeps only the
    // letters. So the cut drops the whole emoji rather than part of it.
    const QString memo = QString(254, u'a') + emoji + QStringLiteral("\rmásodik sor");
    EXPECT_EQ(partners::commentFromMemo(memo), QString(254, u'a'));
    EXPECT_EQ(partners::commentFromMemo(QStringLiteral("első\rmásodik")), QStringLiteral("első"));
    partners::NewDestination d = destinationOf(QStringLiteral("EMO001"));
    // One emoji fits after the 253 letters and the second does not. The stored comment keeps the
    // first emoji whole and drops the second.
    d.comment = QString(253, u'b') + emoji + emoji;
    const int id = partners::insertDestination(d);
    ASSERT_GT(id, 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT comment FROM partner WHERE id = ?"), {id}).toString(),
              QString(253, u'b') + emoji);
}
