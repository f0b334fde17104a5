/*
 * Checks the trip rules in two layers: pure functions (liters rounded half up, cost rounded half
 * to even, repeat days expanded from an anchor date) driven by case tables, and database rules
 * built on DbTest's database. TripRulesTest::SetUp stores the Győr–Szeged distance only backwards,
 * adds car ABC123 with three partners, and loads them as TripCar and TripStop values. Each test
 * passes those values to singleTripRows or roundTripRows, which return a TripRows holding rows, an
 * error and a message. The rows are stored with writeTripRows, then read back, deleted with
 * deleteTrip or summed with tripTotals. A round trip's number is largestRoundTripNumber() as read
 * when its rows are built, so writing order decides numbering.
 */
#include "booking/triprules.h"
#include "common/testdb.h"
#include "data/database.h"

#include <QSqlQuery>

using namespace zirp;
using zirp::test::DbTest;

namespace {

// "2024-03: 2 3 9-10; 2024-04: 1" → the listed days, ranges inclusive.
QList<QDate> parseDays(const QString &spec)
{
    // Each ';' part is one month written "yyyy-mm: items". Its items are separated by spaces, and
    // "a-b" expands inclusively while a lone day gives from == to. For example, "2024-01: 29-31;
    // 2024-02: 1-4" yields seven dates.
    QList<QDate> out;
    for (const QString &part : spec.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList ym = part.section(QLatin1Char(':'), 0, 0).trimmed().split(QLatin1Char('-'));
        const int y = ym[0].toInt();
        const int m = ym[1].toInt();
        for (const QString &item : part.section(QLatin1Char(':'), 1).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QStringList range = item.split(QLatin1Char('-'));
            const int from = range[0].toInt();
            const int to = range.size() > 1 ? range[1].toInt() : from;
            for (int d = from; d <= to; ++d)
                out << QDate(y, m, d);
        }
    }
    return out;
}

// Comparing these joined texts instead of QList<QDate> makes a failing case print readable dates
// on both sides.
std::string show(const QList<QDate> &days)
{
    QStringList t;
    for (const QDate &d : days)
        t << sqlDate(d);
    return t.join(QLatin1Char(' ')).toStdString();
}

// The where clause is spliced in as text and binds go to scalarInt. With the default "1=1", every
// row of utazas is counted.
qint64 tripCount(const QString &where = QStringLiteral("1=1"), const QVariantList &binds = {})
{
    return scalarInt(QStringLiteral("SELECT COUNT(*) FROM utazas WHERE ") + where, binds);
}

} // namespace

// ---- Pricing -------------------------------------------------------------------------------

TEST(TripPricing, LitersUseTheTypedNormAndRoundHalfUp)
{
    // Each expected value is the exact decimal km × norm / 100 rounded half up to two places. For
    // example, 37 × 7.5 gives 2.775 and so 2.78, while 4 × 0.1 gives 0.004 and so 0.
    struct Case {
        int km;
        double norm;
        double liters;
    } cases[] = {
        {37, 7.5, 2.78},     // 2.775
        {74, 7.5, 5.55},
        {25, 6.9, 1.73},     // 1.725
        {75, 6.02, 4.52},    // 4.515: km × the binary 6.02 lies below the half and would give 4.51
        {150, 6.27, 9.41},   // 9.405, likewise
        {75, 3.26, 2.45},    // 2.445, likewise
        {15, 8.3, 1.25},     // 1.245
        {100, 6.785, 6.79},  // 6.785
        {5, 0.1, 0.01},      // 0.005
        {4, 0.1, 0.0},       // 0.004
        {1, 5.004, 0.05},    // 0.05004
        {0, 7.5, 0.0},
        {123456, 7.123456789, 8794.33}, // 8794.3348...
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(tripLiters(c.km, c.norm), c.liters) << c.km << " km at " << c.norm;
}

TEST(TripPricing, CostRoundsAnExactHalfToEven)
{
    struct Case {
        int km;
        double norm;
        int price;
        int kmforint;
        qint64 cost;
    } cases[] = {
        {37, 7.5, 250, 9, 1027},  // 693.75 + 333 = 1026.75
        {74, 7.5, 250, 9, 2054},  // 1387.5 + 666 = 2053.5
        {10, 5.0, 373, 9, 276},   // 186.5 + 90 = 276.5
        {10, 5.0, 375, 9, 278},   // 187.5 + 90 = 277.5
        {250, 7.5, 566, 9, 12862}, // 10612.5 + 2250
        {120, 7.5, 583, 9, 6327},
        {3, 6.9, 583, 0, 121},    // 120.681
        {0, 7.5, 583, 9, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(tripCost(c.km, c.norm, c.price, c.kmforint), c.cost)
            << c.km << " km, " << c.norm << ", " << c.price << ", " << c.kmforint;
}

// ---- Repeat days ---------------------------------------------------------------------------

TEST(RepeatDays, FollowTheAnchorsMonthWeekdayOrIsoWeek)
{
    // IsoWeek runs Monday to Sunday around the anchor and may cross into the next month (31
    // January reaches 4 February). It stops at the year's edge, as the 2008-12-30 and 2010-01-01
    // cases show.
    struct Case {
        QDate anchor;
        RepeatChoice choice;
        const char *days;
    } cases[] = {
        {QDate(2005, 2, 15), RepeatChoice::None, "2005-02: 15"},
        {QDate(2005, 2, 15), RepeatChoice::EveryDay, "2005-02: 1-28"},
        {QDate(2004, 2, 15), RepeatChoice::EveryDay, "2004-02: 1-29"},
        // A Saturday: every weekend day of the month.
        {QDate(2024, 3, 2), RepeatChoice::WorkOrRestDays, "2024-03: 2 3 9 10 16 17 23 24 30 31"},
        {QDate(2024, 3, 31), RepeatChoice::WorkOrRestDays, "2024-03: 2 3 9 10 16 17 23 24 30 31"},
        // A Wednesday: Monday to Friday, 15 March (a holiday) included.
        {QDate(2024, 3, 6), RepeatChoice::WorkOrRestDays, "2024-03: 1 4-8 11-15 18-22 25-29"},
        {QDate(2024, 2, 29), RepeatChoice::SameWeekday, "2024-02: 1 8 15 22 29"},
        {QDate(2005, 3, 9), RepeatChoice::IsoWeek, "2005-03: 7-13"},
        {QDate(2008, 12, 30), RepeatChoice::IsoWeek, "2008-12: 29-31"},
        {QDate(2010, 1, 1), RepeatChoice::IsoWeek, "2010-01: 1-3"},
        {QDate(2024, 1, 31), RepeatChoice::IsoWeek, "2024-01: 29-31; 2024-02: 1-4"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(show(repeatDays(c.anchor, c.choice)), show(parseDays(QString::fromLatin1(c.days))))
            << sqlDate(c.anchor).toStdString() << " choice " << int(c.choice);
}

// ---- Database-backed rules -----------------------------------------------------------------

class TripRulesTest : public DbTest {
protected:
    // Both directions are deleted before only 3→2 is inserted, so the A→B leg can get 250 only by
    // looking the pair up reversed. Partner A has 120 km typed. B has 0 typed, and its home
    // distance of 170 comes from the lookup.
    void SetUp() override
    {
        DbTest::SetUp();
        // Győr–Szeged stored only the other way round, with a value of our own.
        EXPECT_TRUE(exec(QStringLiteral("DELETE FROM tavolsag WHERE (honnan = 2 AND hova = 3) OR (honnan = 3 AND hova = 2)")));
        EXPECT_TRUE(exec(QStringLiteral("INSERT INTO tavolsag (honnan, hova, km) VALUES (3, 2, 250)")));
        zirp::test::addCar(QStringLiteral("ABC123"), 1, 7.5, 1, QStringLiteral("Kiss Béla"),
                           QStringLiteral("Fő utca 1."));
        idA = zirp::test::addPartner(QStringLiteral("ABC123"), QStringLiteral("Alfa Kft."), 2, 120);
        idB = zirp::test::addPartner(QStringLiteral("ABC123"), QStringLiteral("Béta Bt."), 3, 0, 1, 170);
        idL = zirp::test::addPartner(QStringLiteral("ABC123"), QStringLiteral("Lusitania Lda."), 15, 2600);
        car = *loadTripCar(QStringLiteral("ABC123"));
        a = *loadTripStop(idA);
        b = *loadTripStop(idB);
        lisboa = *loadTripStop(idL);
    }

    // Uses kmforint 9 and a two-line comment, of which only the first line is stored. The number
    // comes from the table at build time: an empty table gives 1, and a table whose largest number
    // is 41 gives 42.
    TripRows roundTrip(const QList<TripStop> &stops, const QDate &first, RepeatChoice repeat = RepeatChoice::None)
    {
        return roundTripRows(car, first, stops, repeat, QStringLiteral("Ügyfélkör\nmásodik sor"), 9,
                             largestRoundTripNumber());
    }

    int idA = 0, idB = 0, idL = 0;
    TripCar car;
    TripStop a, b, lisboa;
};

// The two type-2 periods share 31 May, and that day takes the first row's 700. Days outside every
// period, another fuel type's days and an invalid date all give -1.
TEST_F(TripRulesTest, FuelPriceOfTheCoveringPeriod)
{
    // Type 1 in the fixture: January 583, February 566, March 601 (2024).
    zirp::test::addFuelPrice(2, QStringLiteral("98-as ólommentes"), QStringLiteral("2024-05-01"),
                             QStringLiteral("2024-05-31"), 700);
    zirp::test::addFuelPrice(2, QStringLiteral("98-as ólommentes"), QStringLiteral("2024-05-31"),
                             QStringLiteral("2024-06-30"), 710);
    struct Case {
        int type;
        QDate day;
        int price;
    } cases[] = {
        {1, QDate(2024, 1, 1), 583},  {1, QDate(2024, 1, 31), 583}, {1, QDate(2024, 2, 1), 566},
        {1, QDate(2024, 3, 31), 601}, {1, QDate(2023, 12, 31), -1}, {1, QDate(2024, 4, 1), -1},
        {2, QDate(2024, 1, 15), -1},  {2, QDate(2024, 5, 31), 700}, // two periods meet: the first row
        {2, QDate(2024, 6, 1), 710},  {1, QDate(), -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(lookupFuelPrice(c.type, c.day, nullptr), c.price) << c.type << " " << sqlDate(c.day).toStdString();
}

// A long run reads its period's price rows once; every day, inside the period or not, gets what
// the statement gives: the first row entered that covers it, NULL prices and all. A table whose
// dates are not all texts is left to the statement.
TEST_F(TripRulesTest, ARunsLookupAnswersEveryDayAsTheStatementDoes)
{
    // A null QVariant stores NULL in ar, which lets a row cover days without giving them a price.
    auto price = [](const QVariant &from, const QVariant &to, const QVariant &ar) {
        ASSERT_TRUE(exec(QStringLiteral("INSERT INTO uzemanyag (megnevezes, kdatum, vdatum, ar, tipus) "
                                        "VALUES ('98-as ólommentes', ?, ?, ?, 2)"),
                         {from, to, ar}));
    };
    price(QStringLiteral("2024-05-10"), QStringLiteral("2024-05-20"), 720);  // entered first: wins its days
    price(QStringLiteral("2024-05-01"), QStringLiteral("2024-05-31"), 700);
    price(QStringLiteral("2024-05-31"), QStringLiteral("2024-06-30"), 710);
    price(QStringLiteral("2024-06-10"), QStringLiteral("2024-06-12"), QVariant());  // later: never first
    price(QStringLiteral("2024-07-01"), QStringLiteral("2024-07-03"), QVariant());  // no price on its days
    // The run reads only the prices for 5 May to 2 July. compare walks from 28 April to 6 July, so
    // days outside the period are checked against the statement as well.
    const DateRange period{QDate(2024, 5, 5), QDate(2024, 7, 2)};
    auto compare = [&] {
        FuelPriceLookup run(2, period);
        for (QDate day(2024, 4, 28); day <= QDate(2024, 7, 6); day = day.addDays(1))
            EXPECT_EQ(run(day), lookupFuelPrice(2, day, nullptr)) << sqlDate(day).toStdString();
    };
    compare();
    FuelPriceLookup run(2, period);
    EXPECT_EQ(run(QDate(2024, 5, 15)), 720);
    EXPECT_EQ(run(QDate(2024, 5, 31)), 700);
    // 11 June is covered first by the 710 row, which was entered before the NULL row, so the NULL
    // row never decides that day.
    EXPECT_EQ(run(QDate(2024, 6, 11)), 710);
    // 2 July is covered only by a NULL-price row, which reads as no price (-1) rather than 0.
    EXPECT_EQ(run(QDate(2024, 7, 2)), -1);

    // A date typed as a number sorts before every text in SQLite.
    price(20240101, QStringLiteral("2024-12-31"), 999);
    compare();
}

TEST_F(TripRulesTest, CarAndStopAreReadWithTheRightHomeDistance)
{
    EXPECT_EQ(car.plate, "ABC123");
    EXPECT_DOUBLE_EQ(car.norm, 7.5);
    EXPECT_EQ(car.fuelType, 1);
    EXPECT_EQ(car.homeTown, 1);
    EXPECT_EQ(a.homeKm, 120);  // typed
    EXPECT_EQ(b.homeKm, 170);  // nothing typed: the found one
    EXPECT_EQ(b.townName, "Szeged");
    EXPECT_FALSE(loadTripCar(QStringLiteral("NINCS")).has_value());
    EXPECT_FALSE(loadTripStop(99999).has_value());
}

// The type-2 car prices at 250 in May. One way, 37 km gives 2.78 L and 1027. There and back, 74 km
// gives 5.55 L and 2054, the same figures as the pricing tables. SameWeekday from Wednesday 15 May
// gives the five Wednesdays. Each case empties utazas first, so only its own rows are read.
TEST_F(TripRulesTest, SingleTripRowsAndTheirStoredColumns)
{
    zirp::test::addFuelPrice(2, QStringLiteral("98-as ólommentes"), QStringLiteral("2024-05-01"),
                             QStringLiteral("2024-05-31"), 250);
    zirp::test::addCar(QStringLiteral("SGL001"), 2, 7.5);
    const TripCar single = *loadTripCar(QStringLiteral("SGL001"));
    const TripStop dest = *loadTripStop(zirp::test::addPartner(QStringLiteral("SGL001"),
                                                               QStringLiteral("O'Brien Kft."), 6, 37));
    struct Case {
        bool thereAndBack;
        int km;
        double liters;
        qint64 cost;
    } cases[] = {{false, 37, 2.78, 1027}, {true, 74, 5.55, 2054}};
    for (const Case &c : cases) {
        EXPECT_TRUE(exec(QStringLiteral("DELETE FROM utazas")));
        const TripRows r = singleTripRows(single, dest, QDate(2024, 5, 15), c.thereAndBack, RepeatChoice::SameWeekday,
                                          QStringLiteral("Tárgyalás\r\nrészletek"), 9);
        ASSERT_TRUE(r.ok()) << r.message.toStdString();
        QString err;
        ASSERT_TRUE(writeTripRows(r.rows, &err)) << err.toStdString();

        QSqlQuery q = run(QStringLiteral("SELECT datum, km, liter, forint, odavissza, partnernev, partnervaros, "
                                         "partnercim, partnerid, korut IS NULL, korutid IS NULL, comment, rendszam "
                                         "FROM utazas ORDER BY id"));
        QStringList days;
        while (q.next()) {
            days << q.value(0).toString();
            EXPECT_EQ(q.value(1).toInt(), c.km);
            EXPECT_DOUBLE_EQ(q.value(2).toDouble(), c.liters);
            EXPECT_EQ(q.value(3).toLongLong(), c.cost);
            EXPECT_EQ(q.value(4).toInt(), c.thereAndBack ? 1 : 0);
            EXPECT_EQ(q.value(5).toString(), "O'Brien Kft.");
            EXPECT_EQ(q.value(6).toInt(), 6);
            EXPECT_EQ(q.value(7).toString(), "Petőfi utca 1.");
            EXPECT_EQ(q.value(8).toInt(), dest.partnerId);
            // Single trips leave korut and korutid NULL. Only the comment's first line is kept;
            // the "\r\n" break and what follows are dropped.
            EXPECT_TRUE(q.value(9).toBool());
            EXPECT_TRUE(q.value(10).toBool());
            EXPECT_EQ(q.value(11).toString(), "Tárgyalás");
            EXPECT_EQ(q.value(12).toString(), "SGL001");
        }
        EXPECT_EQ(days, QStringList({"2024-05-01", "2024-05-08", "2024-05-15", "2024-05-22", "2024-05-29"}));
    }
}

// The fixture's type-1 prices run only January to March 2024, so 1 June 2024 and 31 December 2023
// have none. The message begins with the month and the fuel name.
TEST_F(TripRulesTest, NoFuelPriceOnTheFirstDayRefusesTheTrip)
{
    const TripRows single = singleTripRows(car, a, QDate(2024, 6, 1), false, RepeatChoice::None, {}, 9);
    EXPECT_EQ(single.error, TripError::NoFuelPrice);
    EXPECT_TRUE(single.rows.isEmpty());
    EXPECT_TRUE(single.message.startsWith(QStringLiteral("2024. június: nincs 95-ös ólommentes ár.\n\r"
                                                         "Erre az időpontra még nincs olyan típusú üzemanyag ára")))
        << single.message.toStdString();

    const TripRows round = roundTrip({a, b}, QDate(2023, 12, 31));
    EXPECT_EQ(round.error, TripError::NoFuelPrice);
    EXPECT_TRUE(round.message.startsWith(QStringLiteral("2023. december: nincs 95-ös ólommentes ár.")));
    EXPECT_TRUE(round.rows.isEmpty());
}

// A price table that cannot be read is a fault, not a missing price: no answer comes back, the
// database's reason does, and a trip is refused with that reason instead of "no price".
TEST_F(TripRulesTest, AnUnreadablePriceTableIsAFaultNotAMissingPrice)
{
    // Without the table, the lookup returns nullopt rather than -1, and the error names the table.
    // Both builders then report DatabaseError with that reason.
    ASSERT_TRUE(exec(QStringLiteral("DROP TABLE uzemanyag")));
    QString error;
    EXPECT_EQ(lookupFuelPrice(1, QDate(2024, 1, 15), &error), std::nullopt);
    EXPECT_TRUE(error.contains(QStringLiteral("uzemanyag"))) << error.toStdString();

    const TripRows rows[] = {singleTripRows(car, a, QDate(2024, 1, 15), false, RepeatChoice::None, {}, 9),
                             roundTrip({a, b}, QDate(2024, 1, 15))};
    for (const TripRows &r : rows) {
        EXPECT_EQ(r.error, TripError::DatabaseError);
        EXPECT_TRUE(r.rows.isEmpty());
        EXPECT_TRUE(r.message.startsWith(QStringLiteral("Az üzemanyagár lekérdezése nem sikerült: ")))
            << r.message.toStdString();
        EXPECT_TRUE(r.message.contains(QStringLiteral("uzemanyag"))) << r.message.toStdString();
    }
}

TEST_F(TripRulesTest, RoundTripHomeAThenBThenHome)
{
    // Another car's row holding number 41 makes this round trip 42.
    EXPECT_TRUE(writeTripRows({TripRow{QStringLiteral("OTHER1"), QDate(2023, 5, 5), 10, 0.75, 100, false, QStringLiteral("X"), 2,
                           QStringLiteral("Y"), 1, QStringLiteral("E"), 41, QString()}}));
    const TripRows r = roundTrip({a, b}, QDate(2024, 1, 10));
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    QString err;
    ASSERT_TRUE(writeTripRows(r.rows, &err)) << err.toStdString();

    // The legs cost as follows at January's 583. 120 km is 9 L × 583 + 1080 = 6327. 250 km is
    // 10931.25 + 2250, which gives 13181. 170 km is 7433.25 + 1530, which gives 8963. The return
    // row carries the owner's name, town and address with the last partner's id.
    struct Leg {
        const char *leg;
        int km;
        double liters;
        qint64 cost;
        const char *name;
        int town;
        const char *address;
        int partnerId;
    } expected[] = {
        {"E", 120, 9.00, 6327, "Alfa Kft.", 2, "Petőfi utca 1.", idA},
        {"K", 250, 18.75, 13181, "Béta Bt.", 3, "Petőfi utca 1.", idB},  // Győr–Szeged found backwards
        {"V", 170, 12.75, 8963, "Kiss Béla", 1, "Fő utca 1.", idB},      // home to the owner, last partner's id
    };
    QSqlQuery q = run(QStringLiteral("SELECT korut, km, liter, forint, partnernev, partnervaros, partnercim, partnerid, "
                                     "korutid, datum, odavissza, comment, rendszam FROM utazas "
                                     "WHERE rendszam = 'ABC123' ORDER BY id"));
    int i = 0;
    while (q.next()) {
        ASSERT_LT(i, 3);
        const Leg &e = expected[i++];
        EXPECT_EQ(q.value(0).toString(), e.leg);
        EXPECT_EQ(q.value(1).toInt(), e.km) << e.leg;
        EXPECT_DOUBLE_EQ(q.value(2).toDouble(), e.liters) << e.leg;
        EXPECT_EQ(q.value(3).toLongLong(), e.cost) << e.leg;
        EXPECT_EQ(q.value(4).toString(), QString::fromUtf8(e.name));
        EXPECT_EQ(q.value(5).toInt(), e.town);
        EXPECT_EQ(q.value(6).toString(), QString::fromUtf8(e.address));
        EXPECT_EQ(q.value(7).toInt(), e.partnerId);
        EXPECT_EQ(q.value(8).toLongLong(), 42);
        EXPECT_EQ(q.value(9).toString(), "2024-01-10");
        EXPECT_EQ(q.value(10).toInt(), 0);
        EXPECT_EQ(q.value(11).toString(), "Ügyfélkör");
        EXPECT_EQ(q.value(12).toString(), "ABC123");
    }
    EXPECT_EQ(i, 3);
}

// A rest day moves every later leg one day forward, and each moved leg takes that day's price. In
// "A, rest, B", the K leg falls on 1 February: 18.75 × 566 + 2250 = 12862.5, which gives 12862.
// Two rests after A leave no K leg. The return leg is then A's 120 km on 2 February, giving 5094 +
// 1080 = 6174.
TEST_F(TripRulesTest, RestDaysMoveLaterLegsAndEachLegTakesItsOwnDaysPrice)
{
    // January costs 583 a litre, February 566.
    struct Expect {
        const char *leg;
        QDate day;
        int km;
        qint64 cost;
    };
    struct Case {
        const char *name;
        QList<TripStop> stops;
        QList<Expect> legs;
    } cases[] = {
        {"A, rest, B",
         {a, TripStop::rest(), b},
         {{"E", QDate(2024, 1, 31), 120, 6327}, {"K", QDate(2024, 2, 1), 250, 12862}, {"V", QDate(2024, 2, 1), 170, 8746}}},
        {"A, B, rest",
         {a, b, TripStop::rest()},
         {{"E", QDate(2024, 1, 31), 120, 6327}, {"K", QDate(2024, 1, 31), 250, 13181}, {"V", QDate(2024, 2, 1), 170, 8746}}},
        {"A, rest, rest",
         {a, TripStop::rest(), TripStop::rest()},
         {{"E", QDate(2024, 1, 31), 120, 6327}, {"V", QDate(2024, 2, 2), 120, 6174}}},
    };
    for (const Case &c : cases) {
        const TripRows r = roundTrip(c.stops, QDate(2024, 1, 31));
        ASSERT_TRUE(r.ok()) << c.name << ": " << r.message.toStdString();
        ASSERT_EQ(r.rows.size(), c.legs.size()) << c.name;
        for (qsizetype i = 0; i < r.rows.size(); ++i) {
            const TripRow &row = r.rows[i];
            const Expect &e = c.legs[i];
            EXPECT_EQ(row.leg, e.leg) << c.name;
            EXPECT_EQ(row.day, e.day) << c.name << " " << e.leg;
            EXPECT_EQ(row.km, e.km) << c.name << " " << e.leg;
            EXPECT_EQ(row.cost, e.cost) << c.name << " " << e.leg;
            EXPECT_EQ(row.roundTripId, 1) << c.name;
        }
    }
}

TEST_F(TripRulesTest, RoundTripWithRestDaysCannotBeRepeated)
{
    // Rest days combined with any repeat choice give BadStops. An empty stop list gives NoStops,
    // and neither case builds rows.
    const TripRows r = roundTrip({a, TripStop::rest(), b}, QDate(2024, 1, 10), RepeatChoice::EveryDay);
    EXPECT_EQ(r.error, TripError::BadStops);
    EXPECT_TRUE(r.rows.isEmpty());
    EXPECT_EQ(roundTrip({}, QDate(2024, 1, 10)).error, TripError::NoStops);
}

// Seven days × three legs makes 21 rows, ordered leg by leg. Each day gets its own number from 1
// to 7. All legs keep January's costs, even on 1–4 February, where 566 would give 12862 for K.
TEST_F(TripRulesTest, RepeatedRoundTripNumbersEachDayAndIsPricedOnItsStopDate)
{
    // The ISO week of 31 January runs into February, yet every leg keeps January's price.
    const TripRows r = roundTrip({a, b}, QDate(2024, 1, 31), RepeatChoice::IsoWeek);
    ASSERT_TRUE(r.ok());
    ASSERT_EQ(r.rows.size(), 21);
    const QList<QDate> week = parseDays(QStringLiteral("2024-01: 29-31; 2024-02: 1-4"));
    const char *legs[] = {"E", "K", "V"};
    const qint64 costs[] = {6327, 13181, 8963};
    for (int leg = 0; leg < 3; ++leg) {
        for (int k = 0; k < 7; ++k) {
            const TripRow &row = r.rows[leg * 7 + k];  // leg by leg, days in order
            EXPECT_EQ(row.leg, legs[leg]);
            EXPECT_EQ(row.day, week[k]);
            EXPECT_EQ(row.roundTripId, k + 1);
            EXPECT_EQ(row.cost, costs[leg]);
        }
    }
}

// A row numbered 7 makes January's 31 daily round trips take numbers 8 to 38, giving 93 rows.
// Deleting the middle leg of the 12th removes exactly that day's three rows, leaving 90.
TEST_F(TripRulesTest, DeletingOneDaysLegDeletesOnlyThatDaysRoundTrip)
{
    EXPECT_TRUE(writeTripRows({TripRow{QStringLiteral("OTHER1"), QDate(2023, 5, 5), 10, 0.75, 100, false, QStringLiteral("X"), 2,
                           QStringLiteral("Y"), 1, QStringLiteral("E"), 7, QString()}}));
    const TripRows r = roundTrip({a, b}, QDate(2024, 1, 10), RepeatChoice::EveryDay);
    ASSERT_TRUE(r.ok());
    ASSERT_EQ(r.rows.size(), 93);
    QString err;
    ASSERT_TRUE(writeTripRows(r.rows, &err)) << err.toStdString();
    EXPECT_EQ(tripCount(QStringLiteral("korutid BETWEEN 8 AND 38")), 93);
    EXPECT_EQ(largestRoundTripNumber(), 38);

    const qint64 middleOf12th = scalarInt(QStringLiteral("SELECT id FROM utazas WHERE datum = '2024-01-12' AND korut = 'K'"));
    ASSERT_TRUE(deleteTrip(middleOf12th, &err)) << err.toStdString();
    EXPECT_EQ(tripCount(QStringLiteral("rendszam = 'ABC123'")), 90);
    EXPECT_EQ(tripCount(QStringLiteral("datum = '2024-01-12'")), 0);
    EXPECT_EQ(tripCount(QStringLiteral("datum = '2024-01-11'")), 3);
    EXPECT_EQ(tripCount(QStringLiteral("datum = '2024-01-13'")), 3);
    EXPECT_EQ(tripCount(QStringLiteral("rendszam = 'OTHER1'")), 1);
}

// SameWeekday from Monday 5 February gives four rows. After one is deleted, three remain, and
// deleting the same id again fails with an error text.
TEST_F(TripRulesTest, DeletingASingleTripLeavesOtherSingleTrips)
{
    const TripRows r = singleTripRows(car, a, QDate(2024, 2, 5), false, RepeatChoice::SameWeekday, {}, 9);
    ASSERT_TRUE(r.ok());
    ASSERT_TRUE(writeTripRows(r.rows));
    const qint64 one = scalarInt(QStringLiteral("SELECT id FROM utazas WHERE datum = '2024-02-12'"));
    QString err;
    ASSERT_TRUE(deleteTrip(one, &err)) << err.toStdString();
    EXPECT_EQ(tripCount(), 3);
    EXPECT_EQ(tripCount(QStringLiteral("datum = '2024-02-12'")), 0);
    EXPECT_FALSE(deleteTrip(one, &err));
    EXPECT_FALSE(err.isEmpty());
}

TEST_F(TripRulesTest, TwoCarsRoundTripsGetConsecutiveNumbers)
{
    zirp::test::addCar(QStringLiteral("XYZ789"), 3, 6.2, 2, QStringLiteral("Nagy Anna"));
    const TripCar second = *loadTripCar(QStringLiteral("XYZ789"));
    const TripStop c = *loadTripStop(zirp::test::addPartner(QStringLiteral("XYZ789"), QStringLiteral("Gamma Zrt."), 9, 40));

    // The first car's rows must be written before largestRoundTripNumber() is read; otherwise the
    // second round trip would get number 1 as well. A single stop makes two rows, out and back.
    const TripRows first = roundTrip({a, b}, QDate(2024, 2, 2));
    ASSERT_TRUE(first.ok());
    ASSERT_TRUE(writeTripRows(first.rows));
    const TripRows next = roundTripRows(second, QDate(2024, 2, 3), {c}, RepeatChoice::None, {}, 9, largestRoundTripNumber());
    ASSERT_TRUE(next.ok());
    ASSERT_TRUE(writeTripRows(next.rows));

    EXPECT_EQ(tripCount(QStringLiteral("rendszam = 'ABC123' AND korutid = 1")), 3);
    EXPECT_EQ(tripCount(QStringLiteral("rendszam = 'XYZ789' AND korutid = 2")), 2);
}

TEST_F(TripRulesTest, MissingMiddleDistanceRefusesTheWholeRoundTrip)
{
    // Lisboa has no distance from Győr, so the whole round trip is refused, even though EveryDay
    // would have produced many rows. The message names both ends with their towns.
    const TripRows r = roundTrip({a, lisboa, b}, QDate(2024, 1, 10), RepeatChoice::EveryDay);
    EXPECT_EQ(r.error, TripError::MissingDistance);
    EXPECT_TRUE(r.rows.isEmpty());
    EXPECT_TRUE(r.message.contains(QStringLiteral("Alfa Kft. (Győr)"))) << r.message.toStdString();
    EXPECT_TRUE(r.message.contains(QStringLiteral("Lusitania Lda. (Lisboa)"))) << r.message.toStdString();
    EXPECT_EQ(tripCount(), 0);
}

TEST_F(TripRulesTest, AWriteThatFailsHalfWayStoresNothing)
{
    // The database refuses one row in the middle of the list.
    ASSERT_TRUE(exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON utazas WHEN NEW.korut = 'K' "
                                    "BEGIN SELECT RAISE(ABORT, 'refused leg'); END")));
    const TripRows r = roundTrip({a, b}, QDate(2024, 1, 10), RepeatChoice::SameWeekday);
    ASSERT_TRUE(r.ok());
    QString err;
    EXPECT_FALSE(writeTripRows(r.rows, &err));
    EXPECT_TRUE(err.contains(QStringLiteral("refused leg"))) << err.toStdString();
    EXPECT_EQ(tripCount(), 0);

    // The connection is usable afterwards and not left inside a transaction.
    ASSERT_TRUE(exec(QStringLiteral("DROP TRIGGER refuse")));
    EXPECT_TRUE(writeTripRows(r.rows, &err)) << err.toStdString();
    EXPECT_EQ(tripCount(), r.rows.size());
}

TEST_F(TripRulesTest, MonthAndYearTotals)
{
    // January holds one-way A (120 km, 6327). February holds there-and-back B: 340 km, 25.5 L, and
    // 14433 + 3060 = 17493. The OTHER1 row is left out because totals are per plate.
    const TripRows jan = singleTripRows(car, a, QDate(2024, 1, 31), false, RepeatChoice::None, {}, 9);
    const TripRows feb = singleTripRows(car, b, QDate(2024, 2, 1), true, RepeatChoice::None, {}, 9);
    ASSERT_TRUE(writeTripRows(jan.rows + feb.rows));
    ASSERT_TRUE(writeTripRows({TripRow{QStringLiteral("OTHER1"), QDate(2024, 1, 5), 500, 37.5, 9999}}));

    struct Case {
        DateRange range;
        qint64 km;
        double liters;
        qint64 cost;
    } cases[] = {
        {monthRange(2024, 1), 120, 9.0, 6327},
        {monthRange(2024, 2), 340, 25.5, 17493}, // 340 × 7.5 × 5.66 + 340 × 9 = 14433 + 3060
        {yearRange(2024), 460, 34.5, 23820},
        {monthRange(2024, 3), 0, 0.0, 0},
        {yearRange(2023), 0, 0.0, 0},
    };
    for (const Case &c : cases) {
        QString error;
        const std::optional<TripTotals> totals = tripTotals(QStringLiteral("ABC123"), c.range, &error);
        ASSERT_TRUE(totals) << error.toStdString();
        const TripTotals &t = *totals;
        EXPECT_EQ(t.km, c.km) << sqlDate(c.range.first).toStdString();
        EXPECT_DOUBLE_EQ(t.liters, c.liters) << sqlDate(c.range.first).toStdString();
        EXPECT_EQ(t.cost, c.cost) << sqlDate(c.range.first).toStdString();
    }
}

// Totals that cannot be read are not zero totals: nothing comes back but the reason.
TEST_F(TripRulesTest, TotalsOfAnUnreadableTableGiveTheReasonNotZero)
{
    // Without the table, tripTotals returns nullopt with the reason for both a month range and a
    // year range.
    ASSERT_TRUE(exec(QStringLiteral("DROP TABLE utazas")));
    for (const DateRange &range : {monthRange(2024, 1), yearRange(2024)}) {
        QString error;
        EXPECT_EQ(tripTotals(QStringLiteral("ABC123"), range, &error), std::nullopt);
        EXPECT_TRUE(error.contains(QStringLiteral("utazas"))) << error.toStdString();
    }
}
