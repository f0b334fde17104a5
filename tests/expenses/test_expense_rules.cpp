/*
 * Tests the expense rules one at a time. It covers how litre, price and amount text is read and a
 * payable amount proposed, and how a new odometer reading is checked against the readings before
 * and after its day across refuellings, services and own readings. It also covers the consumption
 * and service cost figures drawn from reading rows, the checks repeated when a refuelling or
 * vignette is saved, and when a warning is due and how the warning check asks about it. Tests on
 * the ExpenseRules fixture insert rows through the helpers below and then look at results or
 * stored rows; the others pass their input as values.
 */
#include "common/testdb.h"

#include "data/database.h"
#include "data/readings.h"
#include "expenses/decimals.h"
#include "expenses/odometer.h"
#include "expenses/refuellings.h"
#include "expenses/services.h"
#include "expenses/vignettes.h"
#include "expenses/warnings.h"

#include <QDateTime>

using namespace zirp;
using namespace zirp::expenses;
using namespace zirp::test;

namespace {

const QString kCar = QStringLiteral("ABC123");

// Each refuelling has fuel type 1, unit price 500 and an empty receipt; litres and amount default
// to 40 and 20000.
void refuelling(const QString &date, int km, double litres = 40, double amount = 20000, const QString &plate = kCar)
{
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO tankolas (rsz, datum, kmoraallas, uzemanyagtipus, liter, egysegar, "
                                    "fizetendo, szamlaszam) VALUES (?,?,?,1,?,500,?,'')"),
                     {plate, date, km, litres, amount}));
}

// Each service is an oil change with empty workshop, address and receipt; the cost defaults to
// 10000.
void service(const QString &date, int km, double cost = 10000, const QString &plate = kCar)
{
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO szerviz (rsz, datum, kmoraallas, munka, szerviznev, szervizcim, "
                                    "fizetendo, szamlaszam) VALUES (?,?,?,'olajcsere','','',?,'')"),
                     {plate, date, km, cost}));
}

// The purchase date is the validity start, and every vignette costs 1000.
void vignette(const QString &from, const QString &to)
{
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO matrica (rsz, datum, tipus, helyszin, szamla, osszeg, fizetesmod, "
                                    "start_date, end_date) VALUES (?,?,'Éves','Benzinkút','',1000,'Készpénz',?,?)"),
                     {kCar, from, from, to}));
}

// Uses EXPECT rather than ASSERT because a fatal assertion cannot return from a function that
// gives a value.
qint64 warning(int kind, int km, const QString &date, const QString &plate = kCar)
{
    EXPECT_TRUE(exec(QStringLiteral("INSERT INTO figyelmeztetes (rsz, kmoraallas, szoveg, datum, aktiv, tipus) "
                                    "VALUES (?,?,'műszaki vizsga',?,1,?)"),
                     {plate, km, date, kind}));
    // The largest id is the row just inserted as long as ids grow with each insert.
    return scalarInt(QStringLiteral("SELECT MAX(id) FROM figyelmeztetes"));
}

// Only tests that need database rows use this fixture.
class ExpenseRules : public DbTest {};

} // namespace

// ---------------------------------------------------------------- amounts

TEST(ExpenseDecimals, AmountProposalIsTheExactProductTruncated)
{
    struct Case {
        const char *litres, *price, *expected;
    };
    // The product is cut to a whole number and written with two zero decimals, so 0,5 × 1 = 0,5
    // gives 0,00; text that is not one number, such as 1,2,3, gives an empty proposal.
    const Case cases[] = {
        {"35,5", "299,9", "10646,00"},  // 10646,45
        {"10", "100", "1000,00"},       // whole products never lose one
        {"0,1", "30", "3,00"},          // 0.1 * 30 is 2.9999… in binary
        {"4,35", "100", "435,00"},      // 4.35 * 100 is 434.99… in binary
        {"1.5", "3.3", "4,00"},         // the point reads as the separator too
        {"0,5", "1", "0,00"},
        {"abc", "100", ""},
        {"", "100", ""},
        {"1,2,3", "100", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(proposeAmount(QString::fromUtf8(c.litres), QString::fromUtf8(c.price)), QString::fromUtf8(c.expected))
            << c.litres << " x " << c.price;
}

TEST(ExpenseDecimals, VignetteAmountIsReadExactly)
{
    EXPECT_EQ(normaliseVignetteAmount(QStringLiteral("1234567,89")).value_or(QString()), QStringLiteral("1234567,89"));
    EXPECT_EQ(normaliseVignetteAmount(QStringLiteral("1500")).value_or(QString()), QStringLiteral("1500,00"));
    EXPECT_EQ(normaliseVignetteAmount(QStringLiteral("0,5")).value_or(QString()), QStringLiteral("0,50"));
    // A third decimal of 5 rounds up, 1,005 giving 1,01, which a binary double of 1.005 would not;
    // letters or empty text give no value.
    EXPECT_EQ(normaliseVignetteAmount(QStringLiteral("1,005")).value_or(QString()), QStringLiteral("1,01"));
    EXPECT_FALSE(normaliseVignetteAmount(QStringLiteral("12a")).has_value());
    EXPECT_FALSE(normaliseVignetteAmount(QString()).has_value());
}

TEST(ExpenseDecimals, FieldChecksGiveTheirMessages)
{
    EXPECT_TRUE(checkLitres(QStringLiteral("35,5")).isEmpty());
    // Litres and unit price must be above zero; a malformed text gets a message naming the
    // expected pattern, NNN,N for litres, NNNN,N for the price and NNNNNN,N for the amount.
    EXPECT_TRUE(checkLitres(QStringLiteral("0")).contains(QStringLiteral("nullától nagyobb mennyiséget")));
    EXPECT_TRUE(checkLitres(QStringLiteral("x")).contains(QStringLiteral("NNN,N")));
    EXPECT_TRUE(checkUnitPrice(QStringLiteral("0,0")).contains(QStringLiteral("nullától nagyobb árat")));
    EXPECT_TRUE(checkUnitPrice(QStringLiteral("1-2")).contains(QStringLiteral("NNNN,N")));
    EXPECT_TRUE(checkAmount(QStringLiteral("0")).isEmpty());  // zero is accepted
    EXPECT_TRUE(checkAmount(QStringLiteral(",")).contains(QStringLiteral("NNNNNN,N")));
}

// ---------------------------------------------------------------- odometer

TEST_F(ExpenseRules, OdometerCheckOfRefuellingsAndServices)
{
    // Stored: 10 March at 10 000, 20 March at 12 000, in both registers.
    refuelling(QStringLiteral("2024-03-10"), 10000);
    refuelling(QStringLiteral("2024-03-20"), 12000);
    service(QStringLiteral("2024-03-10"), 10000);
    service(QStringLiteral("2024-03-20"), 12000);
    struct Case {
        ReadingRegister reg;
        const char *date;
        int km;
        bool tooLow, tooHigh;
    };
    // Both registers' readings are neighbours. Before 10 March (100 on the 1st) or after 20 March
    // (12001 on the 25th) only one neighbour exists, and those readings clear it; for a service,
    // 11999 on 20 March is too low against that day's 12000.
    const Case cases[] = {
        {ReadingRegister::Refuellings, "2024-03-15", 11000, false, false},  // between the two
        {ReadingRegister::Refuellings, "2024-03-15", 10000, true, false},   // equal to the last before
        {ReadingRegister::Refuellings, "2024-03-15", 12000, false, true},   // equal to the first after
        {ReadingRegister::Refuellings, "2024-03-15", 9000, true, false},
        {ReadingRegister::Refuellings, "2024-03-15", 13000, false, true},
        {ReadingRegister::Refuellings, "2024-03-10", 5, false, false},      // same day (10 000): not compared
        {ReadingRegister::Refuellings, "2024-03-01", 100, false, false},
        {ReadingRegister::Refuellings, "2024-03-25", 12001, false, false},
        {ReadingRegister::Services, "2024-03-10", 10000, true, false},      // same day counts as earlier
        {ReadingRegister::Services, "2024-03-10", 10001, false, false},
        {ReadingRegister::Services, "2024-03-20", 11999, true, false},
    };
    for (const Case &c : cases) {
        const QDate d = QDate::fromString(QString::fromLatin1(c.date), Qt::ISODate);
        // notAfterEarlier marks a reading not above its earlier neighbour, and notBeforeLater one
        // not below its later neighbour.
        const ReadingCheck r = checkReading(c.reg, kCar, d, c.km);
        EXPECT_EQ(r.notAfterEarlier, c.tooLow) << c.date << ' ' << c.km;
        EXPECT_EQ(r.notBeforeLater, c.tooHigh) << c.date << ' ' << c.km;
    }
    // Both messages, one after the other, when the reading fits neither neighbour.
    ASSERT_TRUE(exec(QStringLiteral("UPDATE tankolas SET kmoraallas = 20000 WHERE datum = '2024-03-10'")));
    const QStringList both = readingMessages(
        checkReading(ReadingRegister::Refuellings, kCar, QDate(2024, 3, 15), 15000), QDate(2024, 3, 15));
    ASSERT_EQ(both.size(), 2);
    // Each names the reading it conflicts with; the same-day service of 10 March counts as earlier
    // than the 15th like any reading of another day.
    EXPECT_EQ(both[0], QStringLiteral("A Km óra állásának nagyobbnak kell lennie, mint a kívánt 2024.03.15 dátum előtti "
                                      "utolsó kmóra állás! Az ütköző állás: 2024.03.10, 20 000 km (tankolás)."));
    EXPECT_EQ(both[1], QStringLiteral("A Km óra állásának kisebbnek kell lennie, mint a kívánt 2024.03.15 dátum utáni "
                                      "első kmóra állás! Az ütköző állás: 2024.03.20, 12 000 km (tankolás)."));
}

TEST_F(ExpenseRules, FirstEntryOfACarPassesAndOtherCarsDoNotCount)
{
    refuelling(QStringLiteral("2024-03-10"), 50000, 40, 20000, QStringLiteral("OTHER1"));
    // The other car's 50000 does not count against a reading of 1; with no reading of its own the
    // car passes in both registers.
    EXPECT_TRUE(checkReading(ReadingRegister::Refuellings, kCar, QDate(2024, 3, 15), 1).ok());
    EXPECT_TRUE(checkReading(ReadingRegister::Services, kCar, QDate(2024, 3, 15), 1).ok());
    // Only digits are taken, and a value as long as 1234567 is refused; leading zeros are dropped,
    // so 007 reads as 7.
    EXPECT_FALSE(parseReading(QStringLiteral("12a")).has_value());
    EXPECT_FALSE(parseReading(QStringLiteral("1234567")).has_value());
    EXPECT_EQ(parseReading(QStringLiteral("007")).value_or(-1), 7);
}

TEST_F(ExpenseRules, OneOrderOverTheThreeRegistersNamesTheNeighbour)
{
    // One reading per register: refuelling 10000 on 10 March, service 12000 on 20 March, own
    // reading 13000 on 30 March.
    addCar(kCar);
    refuelling(QStringLiteral("2024-03-10"), 10000);
    service(QStringLiteral("2024-03-20"), 12000);
    ASSERT_TRUE(insertOwnReading(kCar, QDate(2024, 3, 30), 13000));
    struct Case {
        const char *date;
        const char *km;
        QString message;  // the first message, empty when stored
    };
    const QString tooLow = QStringLiteral("A Km óra állásának nagyobbnak kell lennie, mint a kívánt %1 dátum előtti "
                                          "utolsó kmóra állás! Az ütköző állás: %2.");
    const QString tooHigh = QStringLiteral("A Km óra állásának kisebbnek kell lennie, mint a kívánt %1 dátum utáni "
                                           "első kmóra állás! Az ütköző állás: %2.");
    // Each case meets all three: 12000 on 12 March clashes with the service's 12000 on the 20th,
    // and 11500 on 20 March passes since the service of that same day is not compared.
    const Case cases[] = {
        {"2024-03-15", "11000", {}},
        {"2024-03-15", "9999", tooLow.arg("2024.03.15", "2024.03.10, 10 000 km (tankolás)")},
        {"2024-03-25", "12500", {}},
        {"2024-03-25", "13000", tooHigh.arg("2024.03.25", "2024.03.30, 13 000 km (saját rögzítés)")},
        {"2024-03-12", "12000", tooHigh.arg("2024.03.12", "2024.03.20, 12 000 km (szervizelés)")},
        // Own readings of the same day count as earlier ones; other registers' of that day do not.
        {"2024-03-30", "13000", tooLow.arg("2024.03.30", "2024.03.30, 13 000 km (saját rögzítés)")},
        {"2024-03-20", "11500", {}},
        {"2024-03-15", "12a", invalidReadingMessage()},
        {"2024-03-15", "1234567", invalidReadingMessage()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.date) + " " + c.km);
        QStringList errors;
        const NewOwnReading r{kCar, QDate::fromString(QString::fromLatin1(c.date), Qt::ISODate), QString::fromLatin1(c.km)};
        // The count before the attempt shows whether exactly one reading was added.
        const qint64 before = scalarInt(QStringLiteral("SELECT COUNT(*) FROM kmora"));
        EXPECT_EQ(addOwnReading(r, &errors), c.message.isEmpty());
        EXPECT_EQ(errors.value(0), c.message);
        EXPECT_EQ(scalarInt(QStringLiteral("SELECT COUNT(*) FROM kmora")), before + (c.message.isEmpty() ? 1 : 0));
        if (c.message.isEmpty()) {
            // A stored reading is removed again so that every case meets only the three seeded
            // readings; 11000 left on 15 March would, for one, become the later neighbour named
            // for 12000 on 12 March.
            ASSERT_TRUE(exec(QStringLiteral("DELETE FROM kmora WHERE id = (SELECT MAX(id) FROM kmora)")));
        }
    }
    // The refuelling window's check now sees the own readings too.
    EXPECT_TRUE(checkReading(ReadingRegister::Refuellings, kCar, QDate(2024, 3, 31), 12999).notAfterEarlier);
    // A car that is not there, or a day that is not one, is refused before any order is looked at.
    QStringList errors;
    EXPECT_FALSE(addOwnReading({QStringLiteral("NINCS1"), QDate(2024, 3, 15), QStringLiteral("5")}, &errors));
    EXPECT_EQ(errors, QStringList{QStringLiteral("Kérem először válasszon ki egy rögzített gépjárművet!")});
    EXPECT_FALSE(addOwnReading({kCar, QDate(), QStringLiteral("5")}, &errors));
    // The list is reused across both calls and holds only the second message afterwards, so each
    // call replaces what it held.
    EXPECT_EQ(errors, QStringList{QStringLiteral("A dátum érvénytelen, kérem adja meg újra!")});
}

// ---------------------------------------------------------------- consumption

TEST(ExpenseConsumption, FiguresOfTheRefuellings)
{
    // 1000 -> 1500: 40 l (8 l/100km); 1500 -> 1900: 36 l (9 l/100km).
    const QList<ReadingRow> rows{{1000, 50, 20000}, {1500, 40, 16000}, {1900, 36, 14400}};
    // Each interval takes the later row's litres over its distance, so the first row's 50 litres
    // count nowhere: 76 l over 900 km, an average of 76/9 per 100 km.
    const ConsumptionFigures f = consumptionFigures(rows);
    ASSERT_TRUE(f.usable);
    EXPECT_DOUBLE_EQ(f.least, 8.0);
    EXPECT_DOUBLE_EQ(f.greatest, 9.0);
    EXPECT_DOUBLE_EQ(f.average, 76.0 / 9.0);
    EXPECT_EQ(f.distance, 900);
    EXPECT_DOUBLE_EQ(f.perKm, 76.0 / 900.0);
    // The cost per km sums all three amounts, the first row's 20000 included: 50400 over 900 km,
    // which is 56.
    EXPECT_DOUBLE_EQ(f.costPerKm, 50400.0 / 900.0);
    // For one interval the earlier row's amount is taken: 20000 over 500 km gives 40, where the
    // later 16000 would give 32.
    EXPECT_DOUBLE_EQ(costPerKm(rows[0], rows[1]).value_or(-1), 40.0);

    // Two rows: least, greatest and average are one value.
    const ConsumptionFigures two = consumptionFigures({{1000, 50, 0}, {1500, 40, 0}});
    EXPECT_DOUBLE_EQ(two.least, 8.0);
    EXPECT_DOUBLE_EQ(two.greatest, 8.0);
    EXPECT_DOUBLE_EQ(two.average, 8.0);

    // One row or none leaves no interval and no usable figures.
    EXPECT_FALSE(consumptionFigures({{1000, 50, 0}}).usable);
    EXPECT_FALSE(consumptionFigures({}).usable);
}

TEST(ExpenseConsumption, ZeroLengthIntervalsGiveNoFigure)
{
    // Two refuellings at one reading: that interval has no consumption and no cost per km.
    const QList<ReadingRow> rows{{1000, 50, 100}, {1000, 5, 200}, {1500, 40, 300}};
    EXPECT_FALSE(intervalConsumption(rows[0], rows[1]).has_value());
    EXPECT_FALSE(costPerKm(rows[0], rows[1]).has_value());
    // The zero-length interval and its 5 litres are left out, so only 40 l over 1000 to 1500
    // counts: least, greatest and average are all 8 and the distance is 500.
    const ConsumptionFigures f = consumptionFigures(rows);
    ASSERT_TRUE(f.usable);
    EXPECT_DOUBLE_EQ(f.least, 8.0);
    EXPECT_DOUBLE_EQ(f.greatest, 8.0);
    EXPECT_DOUBLE_EQ(f.average, 8.0);
    EXPECT_EQ(f.distance, 500);

    // Nothing but zero-length intervals: as with fewer than two rows.
    EXPECT_FALSE(consumptionFigures({{1000, 50, 0}, {1000, 5, 0}}).usable);
}

TEST(ExpenseConsumption, ServiceFigures)
{
    // Rows are reading and cost: least 5000, greatest 20000, average 36000/3 = 12000, distance
    // 20000 − 10000 = 10000, and cost per km all three costs over it, 36000/10000 = 3.6.
    const ServiceFigures f = serviceFigures({{10000, 5000}, {15000, 20000}, {20000, 11000}});
    ASSERT_TRUE(f.usable);
    EXPECT_DOUBLE_EQ(f.least, 5000);
    EXPECT_DOUBLE_EQ(f.greatest, 20000);
    EXPECT_DOUBLE_EQ(f.average, 12000);
    EXPECT_EQ(f.distance, 10000);
    EXPECT_DOUBLE_EQ(f.costPerKm.value_or(-1), 3.6);
    EXPECT_FALSE(serviceFigures({{10000, 5000}}).usable);
    // Same reading first and last: a distance of 0 and no cost per km.
    const ServiceFigures same = serviceFigures({{10000, 5000}, {10000, 7000}});
    EXPECT_EQ(same.distance, 0);
    EXPECT_FALSE(same.costPerKm.has_value());
}

// ---------------------------------------------------------------- saving

TEST_F(ExpenseRules, RefuellingIsCheckedAgainWhenSaved)
{
    addCar(kCar);
    refuelling(QStringLiteral("2024-03-20"), 12000);
    // A reading of 13000 on 10 March, earlier than the stored 12000 of the 20th, fails the
    // odometer check on save with the must-be-smaller message.
    NewRefuelling r{kCar, QDate(2024, 3, 10), QStringLiteral("13000"), 1, QStringLiteral("35,5"),
                    QStringLiteral("299,9"), QStringLiteral("10646,00"), QString(), QString(), QString()};
    QString error;
    EXPECT_FALSE(insertRefuelling(r, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("kisebbnek kell lennie")));
    r.km = QStringLiteral("11000");
    // With a fitting reading, fuel type 99 is refused, while type 1, the type of the stored rows,
    // is accepted.
    r.fuelType = 99;
    EXPECT_FALSE(insertRefuelling(r, &error));
    r.fuelType = 1;
    ASSERT_TRUE(insertRefuelling(r, &error)) << error.toStdString();
    QSqlQuery q = run(QStringLiteral("SELECT liter, egysegar, fizetendo, helyszin, szamlaszam FROM tankolas WHERE "
                                     "kmoraallas = 11000"));
    ASSERT_TRUE(q.next());
    // The comma decimal 35,5 is stored as 35.5.
    EXPECT_DOUBLE_EQ(q.value(0).toDouble(), 35.5);
    EXPECT_DOUBLE_EQ(q.value(2).toDouble(), 10646);
    EXPECT_TRUE(q.value(3).isNull());           // an empty place is stored as null
    EXPECT_EQ(q.value(4).toString(), QString());  // an empty receipt number as empty text
}

TEST_F(ExpenseRules, VignetteOverlap)
{
    vignette(QStringLiteral("2024-03-01"), QStringLiteral("2025-02-28"));
    vignette(QStringLiteral("2025-06-01"), QStringLiteral("2025-06-30"));
    // Only the new first day is passed; a failed check counts as no overlap here.
    const auto overlaps = [](const char *from) {
        return overlapsStored(kCar, QDate::fromString(QString::fromLatin1(from), Qt::ISODate)).value_or(false);
    };
    // Against the yearly vignette alone.
    ASSERT_TRUE(exec(QStringLiteral("DELETE FROM matrica WHERE start_date = '2025-06-01'")));
    EXPECT_FALSE(overlaps("2025-02-28"));  // ends on the new first day: accepted
    EXPECT_TRUE(overlaps("2025-02-27"));
    // A period wholly before a stored June vignette is refused as well.
    vignette(QStringLiteral("2025-06-01"), QStringLiteral("2025-06-30"));
    // By these four results, a stored vignette overlaps when it ends after the new first day,
    // whatever its start: 1 April is refused because of June, while 30 June is not.
    EXPECT_TRUE(overlaps("2025-04-01"));
    EXPECT_FALSE(overlaps("2025-06-30"));

    NewVignette v{kCar, QDate(2025, 4, 1), QStringLiteral("Havi"), QDate(2025, 4, 1), QDate(2025, 4, 30),
                  QStringLiteral("Benzinkút"), QString(), QStringLiteral("1234567,89"), QStringLiteral("Készpénz")};
    QString error;
    // 1 April falls before the end of the stored June vignette, so the save is refused as an
    // overlap.
    EXPECT_EQ(insertVignette(v, &error), VignetteSave::Overlap);
    EXPECT_EQ(error, overlapMessage());
    v.from = QDate(2025, 7, 1);
    v.to = QDate(2025, 7, 1);  // same-day validity is accepted for every type
    ASSERT_EQ(insertVignette(v, &error), VignetteSave::Stored) << error.toStdString();
    // The amount text 1234567,89 is stored to the cent.
    EXPECT_DOUBLE_EQ(scalarDouble(QStringLiteral("SELECT osszeg FROM matrica WHERE start_date = '2025-07-01'")),
                     1234567.89);
    v.from = QDate(2025, 8, 2);
    // A start after the end is refused with its own message, although it lies after every stored
    // vignette's end.
    v.to = QDate(2025, 8, 1);
    EXPECT_EQ(insertVignette(v, &error), VignetteSave::Invalid);
    EXPECT_EQ(error, validityOrderMessage());
}

// ---------------------------------------------------------------- warnings

TEST(ExpenseWarnings, DueAtTheEdges)
{
    const QDateTime june10(QDate(2024, 6, 10), QTime(0, 0));
    const QDate june20(2024, 6, 20);
    const QDate far(2030, 1, 1);
    struct Case {
        int kind;
        qint64 reading;
        QDate date;
        qint64 current;
        QDateTime now;
        bool due;
    };
    // A reading warning is due when the car is less than 1000 km short of it or past it, and a
    // date warning once now is later than ten days before its date, so midnight of 10 June is not
    // due for 20 June but one second later is; the combined kind is due if either holds.
    const Case cases[] = {
        {ByReading, 50000, far, 49001, june10, true},    // 999 ahead
        {ByReading, 50000, far, 49000, june10, false},   // 1000 ahead
        {ByReading, 40000, far, 49000, june10, true},    // already passed
        {ByDate, 0, june20, 0, june10, false},           // exactly ten days ahead
        {ByDate, 0, june20, 0, june10.addSecs(1), true}, // just after
        {ByDate, 0, june20, 0, QDateTime(QDate(2024, 7, 1), QTime(12, 0)), true},  // passed
        {ByDate, 0, far, 0, june10, false},
        {ByReading, 100000, june20, 0, june10.addDays(5), false},  // a reading warning ignores the date
        {ByEither, 100000, june20, 0, june10.addDays(5), true},    // by date
        {ByEither, 50000, far, 49500, june10, true},               // by reading
        {ByEither, 50000, far, 40000, june10, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(isDue(c.kind, c.reading, c.date, c.current, c.now), c.due)
            << c.kind << ' ' << c.reading << ' ' << c.current << ' ' << c.now.toString().toStdString();
}

TEST_F(ExpenseRules, CurrentReadingComesFromRefuellingsAndServicesTogether)
{
    // The current reading is the greatest of either register, not the latest by date: this
    // refuelling is dated after the 49001 service, yet 49001 is taken.
    refuelling(QStringLiteral("2024-01-10"), 48000);
    service(QStringLiteral("2024-01-05"), 49001);
    // The other car's own rows, 100 and 300, give it a current reading of 300.
    service(QStringLiteral("2024-01-06"), 100, 0, QStringLiteral("OTHER1"));
    refuelling(QStringLiteral("2024-01-07"), 300, 40, 20000, QStringLiteral("OTHER1"));
    refuelling(QStringLiteral("2024-01-08"), 5000, 40, 20000, QStringLiteral("NOWARN1"));
    warning(ByReading, 60000, QString(), QStringLiteral("OTHER1"));
    warning(ByDate, 0, QStringLiteral("2030-01-01"));
    warning(ByReading, 50000, QString());
    // Switched off: no longer looked at.
    const qint64 off = warning(ByReading, 1, QString(), QStringLiteral("NOWARN1"));
    ASSERT_TRUE(deactivateWarning(off));
    const QList<DueWarning> active = activeWarnings();
    // Three remain, as the switched-off warning of NOWARN1 is left out.
    ASSERT_EQ(active.size(), 3);
    // By plate, then as entered; each with its car's greatest reading of either register.
    EXPECT_EQ(active[0].plate, kCar);
    EXPECT_EQ(active[0].currentReading, 49001);
    EXPECT_EQ(active[0].kind, int(ByDate));
    EXPECT_EQ(active[1].plate, kCar);
    EXPECT_EQ(active[1].reading, 50000);
    // OTHER1's warning, though entered first, sorts after both of ABC123's by plate.
    EXPECT_EQ(active[2].plate, QStringLiteral("OTHER1"));
    EXPECT_EQ(active[2].currentReading, 300);
}

TEST_F(ExpenseRules, WarningsLeftOutAsNotDueNeverHideADueOne)
{
    refuelling(QStringLiteral("2024-06-01"), 49001);
    // Around both thresholds, and values only the program's own reading decides on.
    const QDate june15(2024, 6, 15);
    // Two hundred warnings: four kinds, one of them not defined, five readings around 50000, and
    // ten dates each, made of days around the ten-day edge, a null, an impossible date and one not
    // in ISO form.
    for (int kind : {int(ByReading), int(ByDate), int(ByEither), 7}) {
        for (int km : {0, 49999, 50000, 50001, 60000}) {
            for (int days : {-3, 9, 10, 11, 12, 13, 40})
                warning(kind, km, sqlDate(june15.addDays(days)));
            warning(kind, km, QString());
            warning(kind, km, QStringLiteral("2024-02-30"));
            warning(kind, km, QStringLiteral("június 20"));
        }
    }
    // One more warning stores its reading as text with a unit.
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO figyelmeztetes (rsz, kmoraallas, szoveg, datum, aktiv, tipus) "
                                    "VALUES (?, '49500 km', 'x', '2030-01-01', 1, 1)"), {kCar}));
    // At the first and the last second of 15 June, dueWarnings must return exactly the ids that
    // isDue accepts from the active list, in the same order.
    for (const QDateTime &now : {QDateTime(june15, QTime(0, 0)), QDateTime(june15, QTime(23, 59, 59))}) {
        QList<qint64> expected, got;
        for (const DueWarning &w : activeWarnings())
            if (isDue(w.kind, w.reading, w.date, w.currentReading, now))
                expected << w.id;
        for (const DueWarning &w : dueWarnings(now))
            got << w.id;
        EXPECT_EQ(got, expected) << now.toString().toStdString();
        // More than 20 are due and more than 20 are not, so the comparison is tested in both
        // directions.
        EXPECT_GT(expected.size(), 20);
        EXPECT_LT(expected.size(), activeWarnings().size() - 20);
    }
}

TEST_F(ExpenseRules, CheckAsksEachDueWarningOnceAndNoSwitchesItOff)
{
    const QDateTime now(QDate(2024, 6, 15), QTime(9, 0));
    refuelling(QStringLiteral("2024-06-01"), 49001);
    const qint64 both = warning(ByEither, 50000, QStringLiteral("2024-06-20"));  // due by both: asked once
    const qint64 kept = warning(ByReading, 49500, QStringLiteral("2030-01-01"));
    // 60000 is 10999 above 49001, and a reading warning ignores its near date.
    warning(ByReading, 60000, QStringLiteral("2024-06-16"));  // not due
    // A car with warnings but neither refuellings nor services raises none, not even by date.
    warning(ByDate, 0, QStringLiteral("2024-06-01"), QStringLiteral("NOREAD1"));

    QStringList asked;
    // The callback gets each question and answers whether to keep that warning active: false
    // switches it off, true keeps it.
    const QStringList failures = checkWarnings(now, [&](const QString &q) {
        asked << q;
        return q.contains(QStringLiteral("49500"));  // Yes for the second only
    });
    EXPECT_TRUE(failures.isEmpty());
    ASSERT_EQ(asked.size(), 2);
    const QStringList lines = asked[0].split(u'\n');
    // The question has eleven lines; the checked ones give the plate, the current and the warning
    // reading, the warning and the current date as yyyy.MM.dd, the text and the closing question.
    ASSERT_EQ(lines.size(), 11);
    EXPECT_EQ(lines[0], QStringLiteral("Beállított figyelmeztetés a(z) ABC123 rendszámú gépjárműhöz!"));
    EXPECT_EQ(lines[2], QStringLiteral("A jelenlegi rögzített km óra állása: 49001"));
    EXPECT_EQ(lines[3], QStringLiteral("Figyelmeztetés km óra állása: 50000"));
    EXPECT_EQ(lines[5], QStringLiteral("Figyelmeztetés dátuma: 2024.06.20"));
    EXPECT_EQ(lines[6], QStringLiteral("A jelenlegi dátum: 2024.06.15"));
    EXPECT_EQ(lines[8], QStringLiteral("Figyelmeztetés szövege: műszaki vizsga"));
    EXPECT_EQ(lines[10], QStringLiteral("Aktívként megtartja a figyelmeztetést?"));
    // Answering no set aktiv to 0 for the combined warning; yes left the other at 1.
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT aktiv FROM figyelmeztetes WHERE id = ?"), {both}), 0);
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT aktiv FROM figyelmeztetes WHERE id = ?"), {kept}), 1);

    // The kept one comes again at the next check; the switched-off one does not.
    asked.clear();
    // Answering yes to everything, only the kept warning is asked about again.
    checkWarnings(now, [&](const QString &q) { asked << q; return true; });
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].contains(QStringLiteral("49500")));
}

TEST_F(ExpenseRules, WarningEntryIsChecked)
{
    NewWarning w{kCar, QString(), QStringLiteral("szerviz"), QDate(2024, 6, 1), ByReading};
    // A reading warning without a reading is refused with its own message.
    EXPECT_TRUE(checkWarning(w).contains(readingRequiredMessage()));
    w.km = QStringLiteral("50000");
    w.text.clear();
    EXPECT_TRUE(checkWarning(w).contains(warningTextRequiredMessage()));
    // A 256-character text is refused.
    w.text = QString(256, u'x');
    EXPECT_FALSE(checkWarning(w).isEmpty());
    w.text = QStringLiteral("szerviz");
    // Kind 4 is refused.
    w.kind = 4;
    EXPECT_FALSE(checkWarning(w).isEmpty());
    w.kind = ByEither;
    QString error;
    // A warning of the combined kind with a reading and a text is stored, and stored as active.
    ASSERT_TRUE(insertWarning(w, &error)) << error.toStdString();
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT aktiv FROM figyelmeztetes WHERE rsz = ?"), {kCar}), 1);
}
