/*
 * Tests runGeneration against the shared test database, reading back what it stores in utazas for
 * the car ABC123. The Generation fixture adds that car before each test, each test adds its own
 * partners as destinations, and request() builds a January 2024 run that tests then vary. The
 * file-level helpers turn stored rows into Trip values joined with their partner's priority, then
 * sum or compare them by the limit kind. The checks cover the stop rule (a mark of 0.995 × target,
 * passed by less than one trip), priority shares, trips that already exist, day caps, filters,
 * missing prices, refused inserts, progress and cancelling, repeatable seeds, taking a run back,
 * the bounds on targets and trip counts, input validation, and how SQLite connection settings
 * stand during and after a run.
 */
#include "generation/generation.h"
#include "data/trips.h"

#include "common/testdb.h"
#include "data/database.h"
#include "base/regional.h"

#include <QSqlQuery>
#include <algorithm>
#include <limits>
#include <map>
#include <vector>

using namespace zirp;
using namespace zirp::test;

namespace {

// Default plate for tripsOf and addTrip, and the car the fixture registers before every test.
const QString kPlate = QStringLiteral("ABC123");

// One stored trip in the column order of the tripsOf query, with the destination's priority joined
// from partner.
struct Trip {
    int id = 0;
    QDate day;
    int km = 0;
    double liter = 0.0;
    qint64 forint = 0;
    int odavissza = 0;
    QString partnerName;
    int partnerTown = 0;
    QString partnerAddress;
    int partnerId = 0;
    int prior = 0;  // of the destination, 0 when it has none
    // True only when korut, korutid and comment are all NULL, worked out in SQL as result column
    // 11.
    bool roundTripColumnsEmpty = false;
};

// Rows come back in id order. Later tests take that order as the order of booking: the class id
// ranges and the per-day "before the last trip" sums both depend on it.
std::vector<Trip> tripsOf(const QString &plate = kPlate)
{
    std::vector<Trip> out;
    // LEFT JOIN keeps hand-booked trips whose partnerid 0 matches no partner. Their prior comes
    // back NULL, which toInt reads as 0, matching the "0 when it has none" rule on the field.
    QSqlQuery q = run(QStringLiteral(
                          "SELECT u.id, u.datum, u.km, u.liter, u.forint, u.odavissza, u.partnernev, u.partnervaros, "
                          "u.partnercim, u.partnerid, p.prior, u.korut IS NULL AND u.korutid IS NULL AND "
                          "u.comment IS NULL FROM utazas u LEFT JOIN partner p ON p.id = u.partnerid "
                          "WHERE u.rendszam = ? ORDER BY u.id"),
                      {plate});
    while (q.next()) {
        Trip t;
        t.id = q.value(0).toInt();
        t.day = dateFromSql(q.value(1));
        t.km = q.value(2).toInt();
        t.liter = q.value(3).toDouble();
        t.forint = q.value(4).toLongLong();
        t.odavissza = q.value(5).toInt();
        t.partnerName = q.value(6).toString();
        t.partnerTown = q.value(7).toInt();
        t.partnerAddress = q.value(8).toString();
        t.partnerId = q.value(9).toInt();
        t.prior = q.value(10).toInt();
        t.roundTripColumnsEmpty = q.value(11).toBool();
        out.push_back(t);
    }
    return out;
}

// The quantity a limit kind counts in one trip. The final return is reached only for a value
// outside the three enumerators.
double measureOf(const Trip &t, LimitKind kind)
{
    switch (kind) {
    case LimitKind::Money:
        return double(t.forint);
    case LimitKind::Kilometres:
        return t.km;
    case LimitKind::Litres:
        return t.liter;
    }
    return 0;
}

// Summed over the stored trips, so tests can check that the result's finalTotal matches what
// really reached the table.
double totalOf(const std::vector<Trip> &trips, LimitKind kind)
{
    double sum = 0;
    for (const Trip &t : trips)
        sum += measureOf(t, kind);
    return sum;
}

// Starts from 0, so an empty list gives 0. Tests use this as the "at most one trip over the mark"
// allowance.
double largestTrip(const std::vector<Trip> &trips, LimitKind kind)
{
    double most = 0;
    for (const Trip &t : trips)
        most = std::max(most, measureOf(t, kind));
    return most;
}

// Books a trip by hand: partner 'Kézi', round trip flag 1, and by default partnerId 0 so it
// matches no destination. A failing ASSERT here returns only from this helper, not from the
// calling test.
void addTrip(const QString &day, int km, double liter, qint64 forint, int partnerId = 0)
{
    QString err;
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO utazas (rendszam, datum, km, liter, forint, odavissza, partnernev, "
                                    "partnervaros, partnercim, partnerid) VALUES (?,?,?,?,?,1,'Kézi',1,'Kézi út',?)"),
                     {kPlate, day, km, liter, forint, partnerId}, &err))
        << err.toStdString();
}

// Each test starts with the one car and no partners; the first file's fixture shows DbTest also
// providing fuel prices from January to March 2024.
class Generation : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        addCar(kPlate, 1, 7.5, 1);
    }

    // January 2024 at 583 per litre of fuel type 1, any day, all destinations.
    GenerationRequest request(LimitKind kind, qint64 target) const
    {
        // A Month period dated 15 January covers the whole of January. The fixed seed keeps runs
        // repeatable. kmforint 9 adds 9 forint per km on top of the fuel cost, which gives the 666
        // for 74 km in the pricing test.
        GenerationRequest r;
        r.plate = kPlate;
        r.norm = 7.5;
        r.fuelType = 1;
        r.period = PeriodKind::Month;
        r.date = QDate(2024, 1, 15);
        r.dayChoice = DayChoice::AnyDay;
        r.filter = DestinationFilter::All;
        r.limitKind = kind;
        r.target = target;
        r.kmforint = 9;
        r.seed = 20240115;
        return r;
    }
};

// Runs the same three partners toward each kind of limit in turn. Each time, the run's reported
// total must equal the stored sum, and must fall between the mark and the mark plus the largest
// single trip.
TEST_F(Generation, TotalEndsBetweenTheMarkAndOneTripOver)
{
    addPartner(kPlate, QStringLiteral("Alfa Kft."), 6, 12, 1);
    addPartner(kPlate, QStringLiteral("Béta Bt."), 2, 37, 2);
    addPartner(kPlate, QStringLiteral("Gamma Zrt."), 3, 85, 3);
    struct Case { LimitKind kind; qint64 target; };
    const Case cases[] = {{LimitKind::Money, 400000}, {LimitKind::Kilometres, 7000}, {LimitKind::Litres, 333}};
    for (const Case &c : cases) {
        // Cleared for each case, because trips already in January count toward the next run's
        // starting total.
        ASSERT_TRUE(exec(QStringLiteral("DELETE FROM utazas")));
        const GenerationResult r = runGeneration(request(c.kind, c.target));
        const std::vector<Trip> trips = tripsOf();
        // Tags any failure in this iteration with the numeric limit kind.
        SCOPED_TRACE(int(c.kind));
        EXPECT_EQ(r.status, GenerationStatus::Finished);
        EXPECT_EQ(r.message, QStringLiteral("Adatok generálásának vége..."));
        EXPECT_EQ(r.tripsBooked, int(trips.size()));
        EXPECT_NEAR(r.finalTotal, totalOf(trips, c.kind), 1e-6);
        // The mark is 0.995 of the target, for example 0.995 × 333 = 331.335 litres. The run must
        // stop at the first total at or over it.
        EXPECT_GE(r.finalTotal, 0.995 * c.target);
        EXPECT_LT(r.finalTotal, 0.995 * c.target + largestTrip(trips, c.kind));
    }
}

TEST_F(Generation, RowsArePricedThereAndBackOnTheirOwnDay)
{
    // 37 km at 7.5 l/100 km: 74 km, 5.55 litres; 583 in January gives 3235.65 + 666 = 3902,
    // 566 in February gives 3141.3 + 666 = 3807.
    const int id = addPartner(kPlate, QStringLiteral("Béta Bt."), 2, 37, 3, 0, QStringLiteral("Fő tér 2."));
    GenerationRequest req = request(LimitKind::Kilometres, 2000);
    req.period = PeriodKind::Week;
    req.date = QDate(2024, 1, 31);  // 29 January to 5 February
    const GenerationResult r = runGeneration(req);
    ASSERT_EQ(r.status, GenerationStatus::Finished);
    const std::vector<Trip> trips = tripsOf();
    ASSERT_EQ(trips.size(), 27u);  // 27 × 74 = 1998 is the first total at or over 1990
    // Both flags must end up set, which proves the week crossed into February and that both
    // monthly prices were used.
    bool february = false;
    bool january = false;
    for (const Trip &t : trips) {
        EXPECT_GE(t.day, QDate(2024, 1, 29));
        EXPECT_LE(t.day, QDate(2024, 2, 5));
        EXPECT_EQ(t.km, 74);
        EXPECT_DOUBLE_EQ(t.liter, 5.55);
        // Each trip is priced at its own month's fuel price, not at the price of the day the run
        // started.
        EXPECT_EQ(t.forint, t.day.month() == 1 ? 3902 : 3807) << t.day.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(t.odavissza, 1);
        EXPECT_EQ(t.partnerName, QStringLiteral("Béta Bt."));
        EXPECT_EQ(t.partnerTown, 2);
        EXPECT_EQ(t.partnerAddress, QStringLiteral("Fő tér 2."));
        EXPECT_EQ(t.partnerId, id);
        // Generated trips leave the round-trip columns empty.
        EXPECT_TRUE(t.roundTripColumnsEmpty);
        january |= t.day.month() == 1;
        february |= t.day.month() == 2;
    }
    EXPECT_TRUE(january && february);
}

TEST_F(Generation, ThirtyKilometreDestinationsEndAtOneThousandTwenty)
{
    addPartner(kPlate, QStringLiteral("Alfa Kft."), 6, 30, 1);
    addPartner(kPlate, QStringLiteral("Béta Bt."), 7, 30, 4);
    // Each trip is 2 × 30 = 60 km and the mark is 995: 16 trips give 960 and 17 give 1020, the
    // first total at or over the mark.
    const GenerationResult r = runGeneration(request(LimitKind::Kilometres, 1000));
    EXPECT_EQ(r.status, GenerationStatus::Finished);
    EXPECT_EQ(r.startTotal, 0.0);
    EXPECT_EQ(r.finalTotal, 1020.0);
    EXPECT_EQ(r.tripsBooked, 17);
    EXPECT_EQ(totalOf(tripsOf(), LimitKind::Kilometres), 1020.0);
}

TEST_F(Generation, EachPriorityClassTakesItsShareFromTheTopDown)
{
    struct Case { std::vector<int> priorities; qint64 target; };
    const Case cases[] = {{{2, 3}, 100000}, {{1, 5}, 100000}, {{1, 2, 3, 4, 5}, 300000}};
    // Indexed by priority. Entry 0 is never read because priorities start at 1, and each class's
    // second partner is 9 km farther.
    const int distances[] = {0, 14, 23, 31, 47, 52};
    for (const Case &c : cases) {
        ASSERT_TRUE(exec(QStringLiteral("DELETE FROM utazas")));
        ASSERT_TRUE(exec(QStringLiteral("DELETE FROM partner")));
        // Priorities are summed so each class's share is mark × p / sum. For {2, 3} at 100000 the
        // mark is 99500, so class 3 is due 59700 and class 2 is due 39800.
        int sum = 0;
        for (int p : c.priorities) {
            addPartner(kPlate, QStringLiteral("Partner %1/a").arg(p), 6, distances[p], p);
            addPartner(kPlate, QStringLiteral("Partner %1/b").arg(p), 7, distances[p] + 9, p);
            sum += p;
        }
        const GenerationResult r = runGeneration(request(LimitKind::Money, c.target));
        ASSERT_EQ(r.status, GenerationStatus::Finished);
        const std::vector<Trip> trips = tripsOf();
        const double mark = 0.995 * c.target;
        const double oneTrip = largestTrip(trips, LimitKind::Money);
        std::map<int, double> classTotal;
        std::map<int, std::pair<int, int>> idRange;  // first and last id of each class
        for (const Trip &t : trips) {
            classTotal[t.prior] += t.forint;
            // The first trip seen for a class sets both its first and last id; later trips only
            // move the last id.
            auto [it, fresh] = idRange.try_emplace(t.prior, t.id, t.id);
            if (!fresh)
                it->second.second = t.id;
        }
        // One pass from the highest priority down; a class stops at its share or when the
        // whole mark is reached, and never overshoots by more than one trip.
        double before = 0;
        int lastId = 0;
        // Priorities are listed in ascending order, so walking them in reverse checks the highest
        // class first, the order the run is expected to book them.
        for (auto p = c.priorities.rbegin(); p != c.priorities.rend(); ++p) {
            const double share = mark * *p / sum;
            SCOPED_TRACE(*p);
            // A class's first id must come after the previous class's last id, meaning the classes
            // were booked one after another, never interleaved.
            EXPECT_GT(idRange[*p].first, lastId);
            lastId = idRange[*p].second;
            EXPECT_LT(classTotal[*p], share + oneTrip);
            // A class either reached its own share, or the whole run reached the mark while
            // booking it.
            EXPECT_TRUE(classTotal[*p] >= share || before + classTotal[*p] >= mark);
            before += classTotal[*p];
        }
        EXPECT_GE(r.finalTotal, mark);
        EXPECT_LT(r.finalTotal, mark + oneTrip);
    }
}

TEST_F(Generation, TripsAlreadyInThePeriodCount)
{
    addPartner(kPlate, QStringLiteral("Alfa Kft."), 6, 30, 1);
    // Outside January: not counted. Inside: counted.
    addTrip(QStringLiteral("2023-12-31"), 500, 37.5, 20000);
    // 1 February lies outside the January period just like 31 December, so neither counts toward
    // the start total.
    addTrip(QStringLiteral("2024-02-01"), 500, 37.5, 20000);
    struct Case { int existingKm; int trips; double total; };
    // The mark is 995 with 60 km trips. 995 existing km already meets it, so no trip is booked.
    // 994 needs one trip, giving 1054. 500 needs 9 trips: 500 + 540 = 1040, since 8 trips reach
    // only 980.
    const Case cases[] = {{995, 0, 995}, {994, 1, 1054}, {500, 9, 1040}};
    for (const Case &c : cases) {
        // Replaces the counted 10 January hand trip with this case's distance.
        ASSERT_TRUE(exec(QStringLiteral("DELETE FROM utazas WHERE datum = '2024-01-10'")));
        addTrip(QStringLiteral("2024-01-10"), c.existingKm, 0, 0);
        const GenerationResult r = runGeneration(request(LimitKind::Kilometres, 1000));
        SCOPED_TRACE(c.existingKm);
        EXPECT_EQ(r.status, GenerationStatus::Finished);
        EXPECT_EQ(r.message, QStringLiteral("Adatok generálásának vége..."));
        EXPECT_EQ(r.startTotal, c.existingKm);
        EXPECT_EQ(r.tripsBooked, c.trips);
        EXPECT_EQ(r.finalTotal, c.total);
        // Removes only the generated trips, so the two out-of-period hand trips stay for the next
        // case.
        ASSERT_TRUE(exec(QStringLiteral("DELETE FROM utazas WHERE partnerid <> 0")));
    }
}

TEST_F(Generation, ExistingTripsCountForTheirDestinationsClass)
{
    const int five = addPartner(kPlate, QStringLiteral("Ötös Kft."), 6, 30, 5);
    const int one = addPartner(kPlate, QStringLiteral("Egyes Bt."), 7, 20, 1);
    // Priority 5 already holds 1000 km of the 5/6 × 0.995 × 1200 = 995 it is due.
    addTrip(QStringLiteral("2024-01-10"), 1000, 75, 50000, five);
    const GenerationResult r = runGeneration(request(LimitKind::Kilometres, 1200));
    EXPECT_EQ(r.status, GenerationStatus::Finished);
    EXPECT_EQ(r.tripsBooked, 5);  // 5 × 40 km reaches the class's 199
    EXPECT_EQ(r.finalTotal, 1200.0);
    // The generated trips must all go to the priority 1 partner because class 5 already holds more
    // than its share; the hand trip is told apart by its 'Kézi' name.
    for (const Trip &t : tripsOf()) {
        if (t.partnerName != QStringLiteral("Kézi")) {
            EXPECT_EQ(t.partnerId, one);
        }
    }
}

TEST_F(Generation, WeekRunsToTheFollowingMonday)
{
    addPartner(kPlate, QStringLiteral("Alfa Kft."), 6, 30, 1);
    GenerationRequest req = request(LimitKind::Kilometres, 6000);
    req.period = PeriodKind::Week;
    req.date = QDate(2024, 1, 24);  // 22 to 29 January

    // This hand trip on the following Monday counts toward the week. 5970 equals the mark 0.995 ×
    // 6000, so nothing more is booked.
    addTrip(QStringLiteral("2024-01-29"), 5970, 0, 0);
    GenerationResult r = runGeneration(req);
    EXPECT_EQ(r.startTotal, 5970.0);
    EXPECT_EQ(r.tripsBooked, 0);

    // From an empty table, the trips must stay within 22–29 January and at least one must land on
    // the 29th.
    ASSERT_TRUE(exec(QStringLiteral("DELETE FROM utazas")));
    r = runGeneration(req);
    ASSERT_EQ(r.status, GenerationStatus::Finished);
    bool followingMonday = false;
    for (const Trip &t : tripsOf()) {
        EXPECT_GE(t.day, QDate(2024, 1, 22));
        EXPECT_LE(t.day, QDate(2024, 1, 29));
        followingMonday |= t.day == QDate(2024, 1, 29);
    }
    EXPECT_TRUE(followingMonday);
}

TEST_F(Generation, NoDayGoesOverItsCapBeforeItsLastTrip)
{
    addPartner(kPlate, QStringLiteral("Alfa Kft."), 6, 30, 1);
    addPartner(kPlate, QStringLiteral("Béta Bt."), 7, 45, 1);
    for (DayChoice choice : {DayChoice::AnyDay, DayChoice::WorkingDaysOnly, DayChoice::NonWorkingDaysOnly}) {
        ASSERT_TRUE(exec(QStringLiteral("DELETE FROM utazas")));
        GenerationRequest req = request(LimitKind::Kilometres, 10000);
        req.dayChoice = choice;
        const GenerationResult r = runGeneration(req);
        ASSERT_EQ(r.status, GenerationStatus::Finished);
        // The daily cap is 1.3 × target / eligible days. With any day of January that is 1.3 ×
        // 10000 / 31 ≈ 419.4 km.
        const double cap = 1.3 * 10000.0 / countEligibleDays(req.period, choice, req.date);
        std::map<QDate, std::vector<int>> byDay;
        for (const Trip &t : tripsOf()) {
            byDay[t.day].push_back(t.km);
            // With a day choice set, each trip's day must be a working day or a non-working day as
            // chosen.
            if (choice != DayChoice::AnyDay) {
                EXPECT_EQ(isNonWorkingDay(t.day), choice == DayChoice::NonWorkingDaysOnly)
                    << t.day.toString(Qt::ISODate).toStdString();
            }
        }
        for (const auto &[day, kms] : byDay) {
            int beforeLast = 0;
            // Adds every trip of the day except the last, since only the last trip may cross the
            // cap.
            for (size_t i = 0; i + 1 < kms.size(); ++i)
                beforeLast += kms[i];
            EXPECT_LE(beforeLast, cap) << day.toString(Qt::ISODate).toStdString();
        }
    }
}

TEST_F(Generation, FilterKeepsToDomesticOrForeignDestinations)
{
    // The partner in town 13 plays the foreign destination and the one in town 2 the domestic one.
    const int home = addPartner(kPlate, QStringLiteral("Hazai Kft."), 2, 120, 1);
    const int abroad = addPartner(kPlate, QStringLiteral("Wiener GmbH"), 13, 240, 1);
    struct Case { DestinationFilter filter; int only; };
    for (const Case &c : {Case{DestinationFilter::DomesticOnly, home}, Case{DestinationFilter::ForeignOnly, abroad}}) {
        ASSERT_TRUE(exec(QStringLiteral("DELETE FROM utazas")));
        GenerationRequest req = request(LimitKind::Kilometres, 3000);
        req.filter = c.filter;
        ASSERT_EQ(runGeneration(req).status, GenerationStatus::Finished);
        const std::vector<Trip> trips = tripsOf();
        // Guards against an empty result passing the loop below without checking anything.
        ASSERT_FALSE(trips.empty());
        for (const Trip &t : trips)
            EXPECT_EQ(t.partnerId, c.only);
    }
}

TEST_F(Generation, NoDestinationPassingTheFilterEndsTheRun)
{
    addPartner(kPlate, QStringLiteral("Hazai Kft."), 2, 120, 1);
    GenerationRequest req = request(LimitKind::Money, 100000);
    req.filter = DestinationFilter::ForeignOnly;
    GenerationResult r = runGeneration(req);
    EXPECT_EQ(r.status, GenerationStatus::NoDestination);
    EXPECT_EQ(r.message, QStringLiteral("A megadott kritériumnak nincs megfelelő partner az adott gépjárműhöz rögzítve!"));
    EXPECT_EQ(r.tripsBooked, 0);

    // A plate with no partners ends the same way; no trip is then stored for the fixture's car
    // either.
    req.plate = QStringLiteral("NINCS1");  // a car without destinations
    req.filter = DestinationFilter::All;
    EXPECT_EQ(runGeneration(req).status, GenerationStatus::NoDestination);
    EXPECT_TRUE(tripsOf().empty());
}

TEST_F(Generation, AMonthWithoutPriceIsNamedBeforeAnythingIsBooked)
{
    addPartner(kPlate, QStringLiteral("Alfa Kft."), 6, 30, 1);
    // The fixture prices 95 from January to March 2024; June has a hole from the 8th to the 10th
    // (Saturday, Sunday, Monday), September is priced.
    addFuelPrice(1, QStringLiteral("95-ös ólommentes"), QStringLiteral("2024-06-01"), QStringLiteral("2024-06-07"), 640);
    addFuelPrice(1, QStringLiteral("95-ös ólommentes"), QStringLiteral("2024-06-11"), QStringLiteral("2024-06-30"), 640);
    addFuelPrice(1, QStringLiteral("95-ös ólommentes"), QStringLiteral("2024-09-01"), QStringLiteral("2024-09-30"), 617);
    // A month is named when an eligible day in it has no 95 price. Case three names December 2023
    // because 30–31 December fall in the range. Case five names June for Monday 10 June. Case six
    // sees only the weekend, and case seven excludes the 10th as a working day, so no unpriced day
    // is eligible in either.
    const struct {
        PeriodKind period;
        QDate date, last;
        DayChoice choice;
        QString missing;  // empty: the run may go on
    } cases[] = {
        {PeriodKind::Year, QDate(2024, 5, 1), {}, DayChoice::AnyDay,
         QStringLiteral("2024. április, május, június, július, augusztus, október, november, december")},
        {PeriodKind::Range, QDate(2024, 3, 20), QDate(2024, 4, 2), DayChoice::AnyDay, QStringLiteral("2024. április")},
        {PeriodKind::Range, QDate(2023, 12, 30), QDate(2024, 1, 5), DayChoice::AnyDay, QStringLiteral("2023. december")},
        {PeriodKind::Month, QDate(2024, 6, 1), {}, DayChoice::AnyDay, QStringLiteral("2024. június")},
        {PeriodKind::Range, QDate(2024, 6, 8), QDate(2024, 6, 11), DayChoice::WorkingDaysOnly, QStringLiteral("2024. június")},
        {PeriodKind::Range, QDate(2024, 6, 8), QDate(2024, 6, 9), DayChoice::WorkingDaysOnly, QString()},
        {PeriodKind::Range, QDate(2024, 6, 10), QDate(2024, 6, 12), DayChoice::NonWorkingDaysOnly, QString()},
        {PeriodKind::Range, QDate(2024, 3, 1), QDate(2024, 3, 31), DayChoice::AnyDay, QString()},
    };
    for (const auto &c : cases) {
        GenerationRequest req = request(LimitKind::Kilometres, 300);
        req.period = c.period;
        req.date = c.date;
        req.lastDate = c.last;
        req.dayChoice = c.choice;
        // Asked before the run, this list must be empty exactly when the run does not stop for a
        // missing price.
        const QList<QDate> months = monthsWithoutFuelPrice(req);
        const GenerationResult r = runGeneration(req);
        if (c.missing.isEmpty()) {
            EXPECT_TRUE(months.isEmpty()) << c.date.toString(Qt::ISODate).toStdString();
            EXPECT_NE(r.status, GenerationStatus::MissingFuelPrice) << r.message.toStdString();
            continue;
        }
        EXPECT_EQ(r.status, GenerationStatus::MissingFuelPrice) << c.missing.toStdString();
        // The named months come first, followed by this fixed text and a line break.
        EXPECT_TRUE(r.message.startsWith(c.missing + QStringLiteral(": nincs 95-ös ólommentes ár.\n\r")))
            << r.message.toStdString();
        EXPECT_EQ(r.tripsBooked, 0);
        EXPECT_TRUE(r.tripIds.isEmpty());
    }
    // Only the runs that had every price booked anything, and only on priced days.
    for (const Trip &t : tripsOf())
        EXPECT_TRUE(t.day >= QDate(2024, 3, 1) && t.day <= QDate(2024, 3, 31)) << t.day.toString(Qt::ISODate).toStdString();
}

TEST_F(Generation, APriceLostAfterTheRunStartedStillEndsItKeepingEarlierTrips)
{
    addPartner(kPlate, QStringLiteral("Alfa Kft."), 6, 30, 1);
    // Prices April to December at 600, so the whole year passes the check made before any trip is
    // booked.
    for (int month = 4; month <= 12; ++month) {
        const QDate first(2024, month, 1);
        addFuelPrice(1, QStringLiteral("95-ös ólommentes"), sqlDate(first), sqlDate(first.addMonths(1).addDays(-1)), 600);
    }
    GenerationRequest req = request(LimitKind::Money, 5000000);
    req.period = PeriodKind::Year;
    bool removed = false;
    // Another writer takes April onwards away once the run has passed its check.
    const GenerationResult r = runGeneration(req, [&](const GenerationProgress &) {
        // The flag makes the delete happen only once. Returning true lets the run go on after the
        // prices are gone.
        if (!removed)
            removed = exec(QStringLiteral("DELETE FROM uzemanyag WHERE kdatum >= '2024-04-01'"));
        return true;
    }, 0);
    ASSERT_TRUE(removed);
    ASSERT_EQ(r.status, GenerationStatus::NoFuelPrice);
    const QString prefix = QStringLiteral("Hiba! a(z) ");
    ASSERT_TRUE(r.message.startsWith(prefix));
    // The day is read from the 10 characters after the prefix, in yyyy.MM.dd form.
    const QDate day = QDate::fromString(r.message.mid(prefix.size(), 10), QStringLiteral("yyyy.MM.dd"));
    ASSERT_TRUE(day.isValid()) << r.message.toStdString();
    // The first day without a price must come after March, since the January to March prices were
    // never removed.
    EXPECT_GT(day, QDate(2024, 3, 31));
    EXPECT_EQ(r.message,
              prefix + day.toString(QStringLiteral("yyyy.MM.dd"))
                  + QStringLiteral(" generált dátumhoz nincs üzemanyagár az adatbázisban.\n\rGenerálás előtt "
                                   "győződjön meg róla, hogy a teljes kiválasztott időtartamra meg van adva a "
                                   "gépjárműhöz tartozó üzemanyagtípus árat.\n\rGenerálás befejezve..."));
    const std::vector<Trip> trips = tripsOf();
    EXPECT_EQ(r.tripsBooked, int(trips.size()));
    EXPECT_EQ(r.finalTotal, totalOf(trips, LimitKind::Money));
    // Every trip kept from before the failure must lie in a month that still has a price.
    for (const Trip &t : trips)
        EXPECT_LE(t.day, QDate(2024, 3, 31));
}

TEST_F(Generation, RefusedInsertStopsWithoutCountingTheTrip)
{
    addPartner(kPlate, QStringLiteral("Alfa Kft."), 6, 30, 1);
    // The trigger aborts any insert once 3 rows exist, with the message 'tele'.
    ASSERT_TRUE(exec(QStringLiteral("CREATE TRIGGER tele BEFORE INSERT ON utazas "
                                    "WHEN (SELECT count(*) FROM utazas) >= 3 BEGIN SELECT RAISE(ABORT, 'tele'); END")));
    const GenerationResult r = runGeneration(request(LimitKind::Kilometres, 1000));
    EXPECT_EQ(r.status, GenerationStatus::DatabaseError);
    EXPECT_TRUE(r.message.contains(QStringLiteral("tele"))) << r.message.toStdString();
    EXPECT_TRUE(r.message.endsWith(QStringLiteral("Generálás befejezve...")));
    EXPECT_EQ(r.tripsBooked, 3);
    // The three accepted 60 km trips give 180; the refused fourth trip is neither counted nor
    // stored.
    EXPECT_EQ(r.finalTotal, 180.0);
    EXPECT_EQ(tripsOf().size(), 3u);
}

TEST_F(Generation, ZeroKilometreDestinationsAreNeverDrawn)
{
    const int zero = addPartner(kPlate, QStringLiteral("Nulla Kft."), 6, 0, 1, 0);
    // The only destination is 0 km away, so no trip can add anything and the run ends as
    // unreachable.
    GenerationResult r = runGeneration(request(LimitKind::Kilometres, 1000));
    EXPECT_EQ(r.status, GenerationStatus::Unreachable);
    EXPECT_TRUE(r.message.contains(QStringLiteral("nem érhető el")));
    EXPECT_TRUE(tripsOf().empty());

    // Beside a drawable one in the same class, the run ends and never visits it.
    const int found = addPartner(kPlate, QStringLiteral("Talált Bt."), 7, 0, 1, 25);
    // The second partner's trips are 2 × 25 = 50 km, so the run books trips only to it.
    r = runGeneration(request(LimitKind::Kilometres, 1000));
    EXPECT_EQ(r.status, GenerationStatus::Finished);
    for (const Trip &t : tripsOf()) {
        EXPECT_NE(t.partnerId, zero);
        EXPECT_EQ(t.partnerId, found);
        EXPECT_EQ(t.km, 50);  // the found distance stands in for the typed 0
    }
}

TEST_F(Generation, TinyLitreTripsCountWithTheirTwoDecimals)
{
    // 4 km at 0.5 l/100 km is 0.02 litres: whole litres would never grow.
    addPartner(kPlate, QStringLiteral("Szomszéd"), 1, 2, 1);
    GenerationRequest req = request(LimitKind::Litres, 1);
    req.norm = 0.5;
    const GenerationResult r = runGeneration(req);
    EXPECT_EQ(r.status, GenerationStatus::Finished);
    // The mark is 0.995 litres: 49 trips of 0.02 reach only 0.98, so the 50th is the first at or
    // over it.
    EXPECT_EQ(r.tripsBooked, 50);
    EXPECT_DOUBLE_EQ(r.finalTotal, 1.0);
    EXPECT_NEAR(totalOf(tripsOf(), LimitKind::Litres), 1.0, 1e-9);

    // A trip too short to use a hundredth of a litre cannot help at all.
    ASSERT_TRUE(exec(QStringLiteral("DELETE FROM utazas")));
    // At 0.1 l/100 km a 4 km trip uses 0.004 litres, less than the hundredth the trip's litres
    // count by.
    req.norm = 0.1;
    EXPECT_EQ(runGeneration(req).status, GenerationStatus::Unreachable);
    EXPECT_TRUE(tripsOf().empty());
}

TEST_F(Generation, OneDayThatMissesTheDayChoiceIsUnreachable)
{
    addPartner(kPlate, QStringLiteral("Alfa Kft."), 6, 30, 1);
    GenerationRequest req = request(LimitKind::Kilometres, 1000);
    req.period = PeriodKind::Day;
    req.date = QDate(2024, 1, 7);  // a Sunday
    req.dayChoice = DayChoice::WorkingDaysOnly;
    // The period's only day is a Sunday, which working days only excludes, so no day is left to
    // book on.
    EXPECT_EQ(runGeneration(req).status, GenerationStatus::Unreachable);

    req.dayChoice = DayChoice::AnyDay;
    const GenerationResult r = runGeneration(req);
    EXPECT_EQ(r.status, GenerationStatus::Finished);
    // With any day allowed, 17 trips of 60 km are booked, all on that Sunday.
    EXPECT_EQ(r.finalTotal, 1020.0);
    for (const Trip &t : tripsOf())
        EXPECT_EQ(t.day, QDate(2024, 1, 7));
}

TEST_F(Generation, ProgressReportsAndCancels)
{
    addPartner(kPlate, QStringLiteral("Alfa Kft."), 6, 30, 1);
    std::vector<GenerationProgress> seen;
    const GenerationResult r = runGeneration(
        request(LimitKind::Kilometres, 1000),
        [&](const GenerationProgress &p) {
            // Returning false stops the run. It stops once the callback sees 3 booked trips, so
            // exactly 3 stay stored.
            seen.push_back(p);
            return p.tripsBooked < 3;
        },
        0);
    EXPECT_EQ(r.status, GenerationStatus::Cancelled);
    EXPECT_EQ(r.tripsBooked, 3);
    EXPECT_EQ(tripsOf().size(), 3u);
    ASSERT_GE(seen.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        // The first report comes before any trip is booked, followed by one after each trip, with
        // the running total at 60 km per trip.
        EXPECT_EQ(seen[i].tripsBooked, int(i));
        EXPECT_EQ(seen[i].current, 60.0 * i);
        EXPECT_EQ(seen[i].target, 1000.0);
    }
    // Thousands are grouped with spaces and the fraction is dropped: 12345.4 shows as 12 345.
    EXPECT_EQ(generationProgressText(12345.4, 1000000), QStringLiteral("Jelenleg: 12 345 / Elérendő: 1 000 000"));
}

TEST_F(Generation, FixedSeedRepeatsTheRun)
{
    addPartner(kPlate, QStringLiteral("Alfa Kft."), 6, 30, 1);
    addPartner(kPlate, QStringLiteral("Béta Bt."), 7, 45, 1);
    auto signature = [] {
        QStringList out;
        for (const Trip &t : tripsOf())
            out << t.day.toString(Qt::ISODate) + QString::number(t.partnerId);
        return out;
    };
    // The two runs must also end with the same status, not only book the same days and partners.
    const GenerationStatus firstStatus = runGeneration(request(LimitKind::Money, 300000)).status;
    const QStringList first = signature();
    ASSERT_TRUE(exec(QStringLiteral("DELETE FROM utazas")));
    EXPECT_EQ(runGeneration(request(LimitKind::Money, 300000)).status, firstStatus);
    EXPECT_EQ(signature(), first);
}

TEST_F(Generation, TakingBackARunDeletesItsTripsAndNothingElse)
{
    addPartner(kPlate, QStringLiteral("Alfa Kft."), 6, 30, 1);
    addTrip(QStringLiteral("2024-01-10"), 11, 0.83, 500);  // booked by hand
    const GenerationResult earlier = runGeneration(request(LimitKind::Kilometres, 600));
    ASSERT_EQ(earlier.status, GenerationStatus::Finished);
    const qint64 before = scalarInt(QStringLiteral("SELECT COUNT(*) FROM utazas"));
    // The second run is taken back below; the earlier run and the hand trip must outlive it.
    const GenerationResult run = runGeneration(request(LimitKind::Kilometres, 2400));
    ASSERT_EQ(run.status, GenerationStatus::Finished);
    ASSERT_GT(run.tripsBooked, 0);
    EXPECT_EQ(run.tripIds.size(), run.tripsBooked);
    QString error;
    // Returns how many trips were deleted, which must equal the number the run booked.
    EXPECT_EQ(deleteTripsById(run.tripIds, &error), run.tripsBooked) << error.toStdString();
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT COUNT(*) FROM utazas")), before);
    // The hand trip is recognised by its 11 km.
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT COUNT(*) FROM utazas WHERE km = 11")), 1);
    // Every id the earlier run reported must still be in the table.
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT COUNT(*) FROM utazas WHERE id IN (%1)")
                            .arg([&] {
                                QStringList ids;
                                for (qint64 id : earlier.tripIds)
                                    ids << QString::number(id);
                                return ids.join(u',');
                            }())),
              earlier.tripsBooked);
    // Taken back twice, nothing more goes.
    EXPECT_EQ(deleteTripsById(run.tripIds, &error), 0);
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT COUNT(*) FROM utazas")), before);
}

TEST_F(Generation, ARangeCoveringAMonthBooksWhatTheMonthBooks)
{
    // Batch work names its period by first and last day; over a calendar month it must draw
    // exactly what the window's month draws with the same seed.
    addPartner(kPlate, QStringLiteral("Alfa Kft."), 6, 30, 1);
    addPartner(kPlate, QStringLiteral("Béta Bt."), 7, 45, 2);
    auto signature = [] {
        QStringList out;
        for (const Trip &t : tripsOf())
            out << t.day.toString(Qt::ISODate) + QString::number(t.partnerId) + QString::number(t.forint);
        return out;
    };
    GenerationRequest month = request(LimitKind::Money, 200000);
    month.dayChoice = DayChoice::WorkingDaysOnly;
    // Only a database error fails here; the comparison below needs a month run that stored
    // something.
    EXPECT_NE(runGeneration(month).status, GenerationStatus::DatabaseError);
    const QStringList first = signature();
    ASSERT_FALSE(first.isEmpty());
    ASSERT_TRUE(exec(QStringLiteral("DELETE FROM utazas")));
    GenerationRequest range = month;
    range.period = PeriodKind::Range;
    range.date = QDate(2024, 1, 1);
    range.lastDate = QDate(2024, 1, 31);
    const GenerationResult r = runGeneration(range);
    EXPECT_EQ(r.status, GenerationStatus::Finished);
    // The range must repeat the month's days, partners and prices one for one.
    EXPECT_EQ(signature(), first);
}

TEST_F(Generation, RunawayTargetIsRefusedBeforeAnyTrip)
{
    // One destination 3 km away and a month: the probe that once booked millions of trips.
    addPartner(kPlate, QStringLiteral("Közeli Kft."), 6, 3, 1);
    for (LimitKind kind : {LimitKind::Litres, LimitKind::Kilometres, LimitKind::Money}) {
        const GenerationResult r = runGeneration(request(kind, kMaxGenerationTarget));
        EXPECT_EQ(r.status, GenerationStatus::TooManyTrips) << int(kind);
        // The estimate must exceed the per-day bound times January's 31 days, and nothing may be
        // booked.
        EXPECT_GT(r.estimatedTrips, qint64(kMaxTripsPerDay) * 31) << int(kind);
        EXPECT_TRUE(r.message.contains(regional::formatInt(r.estimatedTrips))) << r.message.toStdString();
        EXPECT_EQ(r.tripsBooked, 0);
        EXPECT_TRUE(tripsOf().empty());
    }
}

TEST_F(Generation, TheBoundIsFiftyTripsPerEligibleDay)
{
    addPartner(kPlate, QStringLiteral("Tíz Kft."), 6, 10, 1);  // 20 km a trip
    struct Case {
        qint64 target;
        GenerationStatus status;
    };
    // 31 days × 50 = 1550 trips; 0.995 × target ÷ 20 is the estimate.
    const Case cases[] = {{31100, GenerationStatus::Finished}, {31200, GenerationStatus::TooManyTrips}};
    for (const Case &c : cases) {
        ASSERT_TRUE(exec(QStringLiteral("DELETE FROM utazas")));
        const GenerationResult r = runGeneration(request(LimitKind::Kilometres, c.target));
        EXPECT_EQ(r.status, c.status) << c.target;
        // 31100 gives 0.995 × 31100 / 20 = 1547.2, rounded up to 1548, within 1550. 31200 gives
        // 1552.2, rounded up to 1553, which is over it.
        EXPECT_EQ(r.estimatedTrips, estimateTrips(0.995 * c.target, 20)) << c.target;
    }
    // 100 / 30 = 3.33 gives 4, so the estimate rounds up. A zero amount or a zero per-trip value
    // gives 0.
    EXPECT_EQ(estimateTrips(100, 30), 4);
    EXPECT_EQ(estimateTrips(0, 30), 0);
    EXPECT_EQ(estimateTrips(100, 0), 0);
}

TEST_F(Generation, TargetsBeyondTheFieldAreRefusedWhoeverAsks)
{
    addPartner(kPlate, QStringLiteral("Tíz Kft."), 6, 10, 1);
    // Above the maximum, negative, or the largest qint64: each is refused before any trip is
    // booked.
    for (qint64 target : {kMaxGenerationTarget + 1, qint64(-5), std::numeric_limits<qint64>::max()}) {
        const GenerationResult r = runGeneration(request(LimitKind::Kilometres, target));
        EXPECT_EQ(r.status, GenerationStatus::InvalidTarget) << target;
        EXPECT_TRUE(tripsOf().empty());
    }
    // The same bound applies when the target is still text from the input fields: the car is
    // chosen, the other choices are set, and the target is too large.
    const GenerationInputCheck check = checkGenerationInputs({true, 1, 0, 1, 0, QStringLiteral("100000000")});
    EXPECT_FALSE(check.ok());
    EXPECT_TRUE(check.focusTarget);
    EXPECT_TRUE(check.message.startsWith(QStringLiteral("A megadott limit (100000000) túl nagy")));
}

} // namespace

TEST(GenerationInputs, AreCheckedInTheirFixedOrder)
{
    using zirp::GenerationInputs;
    // The fields are, in order: car chosen, period, day choice, limit kind (0 amount, 1 distance,
    // 2 litres), destination filter, and target text; -1 means not chosen.
    struct Case {
        GenerationInputs in;
        const char *message;  // empty: all pass
        bool focusTarget;
    };
    // Each case sets every field before one that is unset, so the message must name the first
    // field that fails, and only target errors ask for focus. A blank target counts as empty, and
    // "12,5" and "0" are not positive whole numbers.
    const Case cases[] = {
        {{false, -1, -1, -1, -1, ""}, "Kérem válasszon ki egy gépjárművet a listából...", false},
        {{true, -1, -1, -1, -1, ""}, "Kérem adja meg, hogy melyik időszakra végezze el a generálást a program...", false},
        {{true, 0, -1, -1, -1, ""}, "Kérem adja meg, hogy a munkaszüneti napokat figyelembe vegye-e a program...", false},
        {{true, 0, 1, -1, -1, ""}, "Kérem adja meg, hogy összegre, távolságra vagy üzemanyag-mennyiségre kívánja "
                                   "elvégeztetni a generálást...", false},
        {{true, 0, 1, 2, -1, ""}, "Kérem adja meg, hogy mely partnerekhez történjen a generálás...", false},
        {{true, 0, 1, 0, 0, " "}, "Kérem adja meg, mekkora összegre végezze el a program a generálást...", true},
        {{true, 0, 1, 1, 0, ""}, "Kérem adja meg, mekkora távolságra végezze el a program a generálást...", true},
        {{true, 0, 1, 2, 0, ""}, "Kérem adja meg, mekkora üzemanyag mennyiségre végezze el a program a generálást...", true},
        {{true, 0, 1, 2, 0, "12,5"}, "A megadott limit (12,5) nem pozitív egész szám. Kérem egész számot adjon meg, "
                                     "tizedesjegyek nélkül...", true},
        {{true, 0, 1, 2, 0, "0"}, "A megadott limit (0) nem pozitív egész szám. Kérem egész számot adjon meg, "
                                  "tizedesjegyek nélkül...", true},
        {{true, 3, 0, 0, 2, "1500"}, "", false},
    };
    for (const Case &c : cases) {
        const zirp::GenerationInputCheck r = zirp::checkGenerationInputs(c.in);
        EXPECT_EQ(r.message.toStdString(), c.message);
        EXPECT_EQ(r.focusTarget, c.focusTarget) << c.message;
    }
    // When every field passes, the target text is parsed into the numeric target.
    EXPECT_EQ(zirp::checkGenerationInputs({true, 3, 0, 0, 2, "1500"}).target, 1500);
}

// A long run works with a larger page cache and keeps its statement journals in memory, and the
// connection has its own settings back after, also when the run was stopped.
TEST_F(Generation, ALongRunHasALargerCacheAndGivesItBack)
{
    // Prices fuel type 1 for 2022–2023, so the two-year range passes the price check.
    addFuelPrice(1, QStringLiteral("95"), QStringLiteral("2022-01-01"), QStringLiteral("2023-12-31"), 600);
    addPartner(kPlate, QStringLiteral("Alfa Kft."), 6, 30, 1);
    const qint64 before = scalarInt(QStringLiteral("PRAGMA cache_size"));
    const qint64 tempStoreBefore = scalarInt(QStringLiteral("PRAGMA temp_store"));
    // A connection already keeping temporary data in memory (2) could not show the change this
    // test looks for.
    ASSERT_NE(tempStoreBefore, 2);
    struct Case {
        qint64 km;
        bool larger;
    };
    for (const Case c : {Case{1000, false}, Case{1500000, true}}) {  // about 17 and 25,000 trips
        GenerationRequest req = request(LimitKind::Kilometres, c.km);
        req.period = PeriodKind::Range;
        req.date = QDate(2022, 1, 1);
        req.lastDate = QDate(2023, 12, 31);
        qint64 during = 0;
        qint64 tempStoreDuring = 0;
        const GenerationResult r = runGeneration(
            req,
            [&](const GenerationProgress &p) {
                // Read from inside the callback, that is, while the run is still in progress.
                during = scalarInt(QStringLiteral("PRAGMA cache_size"));
                tempStoreDuring = scalarInt(QStringLiteral("PRAGMA temp_store"));
                // Cancels after two trips, so the restore is also checked for a run that was
                // stopped.
                return p.tripsBooked < 2;
            },
            0);
        EXPECT_EQ(r.status, GenerationStatus::Cancelled) << c.km;
        EXPECT_EQ(during != before, c.larger) << c.km;
        EXPECT_EQ(tempStoreDuring == 2, c.larger) << c.km;
        // After the run, both settings must be back to what they were, long run or short.
        EXPECT_EQ(scalarInt(QStringLiteral("PRAGMA cache_size")), before) << c.km;
        EXPECT_EQ(scalarInt(QStringLiteral("PRAGMA temp_store")), tempStoreBefore) << c.km;
    }
}

// Changing where temporary data live drops the connection's temporary tables: a run next to one
// (an upgrade's id maps) leaves the setting alone, and the table with it.
TEST_F(Generation, ARunKeepsTheConnectionsTemporaryTables)
{
    addFuelPrice(1, QStringLiteral("95"), QStringLiteral("2022-01-01"), QStringLiteral("2023-12-31"), 600);
    addPartner(kPlate, QStringLiteral("Alfa Kft."), 6, 30, 1);
    // A temporary table on the connection, which changing temp_store would drop.
    ASSERT_TRUE(exec(QStringLiteral("CREATE TEMP TABLE kept (x INTEGER)")));
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO temp.kept VALUES (7)")));
    const qint64 tempStoreBefore = scalarInt(QStringLiteral("PRAGMA temp_store"));
    GenerationRequest req = request(LimitKind::Kilometres, 1500000);  // a long run: about 25,000 trips
    req.period = PeriodKind::Range;
    req.date = QDate(2022, 1, 1);
    req.lastDate = QDate(2023, 12, 31);
    qint64 tempStoreDuring = -1;
    const GenerationResult r = runGeneration(
        req,
        [&](const GenerationProgress &p) {
            tempStoreDuring = scalarInt(QStringLiteral("PRAGMA temp_store"));
            return p.tripsBooked < 2;
        },
        0);
    EXPECT_EQ(r.status, GenerationStatus::Cancelled);
    EXPECT_GT(r.tripsBooked, 0);
    // With a temporary table present, even this long run must leave temp_store as it was.
    EXPECT_EQ(tempStoreDuring, tempStoreBefore);
    // The temporary table and its row must outlive the run.
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT x FROM temp.kept")), 7);
    EXPECT_EQ(scalarInt(QStringLiteral("PRAGMA temp_store")), tempStoreBefore);
}
