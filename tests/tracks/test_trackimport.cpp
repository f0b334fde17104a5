/*
 * Tests the GPS track import from GPX files to booked trips. proposeTrips reads a car's files into
 * a TrackImport: proposed trips with a shape, a local day, stops matched to the car's
 * destinations, track and stored km, and taken and conflict flags, or refusals when a file cannot
 * be used. bookTrips then writes the taken trips into utazas, odometer readings into kmora and the
 * imported track into gpsnyom, or leaves nothing if any step fails. Each test builds a synthetic
 * drive, saves it as GPX beside the test database, proposes, may edit the proposal, books and
 * reads the tables back. A track already in gpsnyom is refused, so tests that book one file twice
 * clear that table first.
 */
#include "base/regional.h"
#include "booking/triprules.h"
#include "common/testdb.h"
#include "data/database.h"
#include "data/trips.h"
#include "reports/auditcheck.h"
#include "tracks/gpxfixture.h"
#include "tracks/trackimport.h"

#include <QDir>
#include <QSqlQuery>

using namespace zirp;
using namespace zirp::tracks;
using GpsDrive = zirp::test::Drive;
using zirp::test::DbTest;
using zirp::test::offset;
using zirp::test::town;

namespace {

const QString kPlate = QStringLiteral("GPS-001");
// The rate passed as the first booking option; tripCost and auditPeriod take the same value, so
// expected costs match what was booked.
constexpr int kKmforint = 9;

class TrackImportTest : public DbTest {
protected:
    // The three partner ids are kept so that stop destinations and booked rows can be compared by
    // id.
    void SetUp() override
    {
        DbTest::SetUp();
        zirp::test::addCar(kPlate, 1, 7.5, 1, QStringLiteral("Kovács Éva"), QStringLiteral("Fő utca 1."));
        // The last two arguments are the destination's town id and its distance from home: the 40
        // here gives the stored 2 × 40 = 80 km there and back, and Gödöllő's 33 is the stored km
        // of a trip home from it.
        vac = zirp::test::addPartner(kPlate, QStringLiteral("Alfa Kft."), 6, 40);
        godollo = zirp::test::addPartner(kPlate, QStringLiteral("Béta Bt."), 7, 33);
        zsambek = zirp::test::addPartner(kPlate, QStringLiteral("Gamma Zrt."), 8, 30);
    }
    // The default name is shared, so a test that saves several drives gives each its own name.
    QString save(const GpsDrive &d, const QString &name = QStringLiteral("nap.gpx")) const
    {
        const QString path = QDir(database->dir()).filePath(name);
        d.save(path);
        return path;
    }
    TrackImport propose(const QStringList &files, const ImportOptions &options = {}) const
    {
        return proposeTrips(kPlate, files, options);
    }
    // The condition is pasted into the SQL as it stands, so only the tests' own literals go in;
    // the default counts every trip row.
    static qint64 trips(const QString &where = QStringLiteral("1=1"))
    {
        return scalarInt(QStringLiteral("SELECT COUNT(*) FROM utazas WHERE ") + where);
    }
    int vac = 0, godollo = 0, zsambek = 0;
    // The car's home: trips that start here come out with PlaceKind::Home.
    const zirp::test::FixtureTown budapest = town(QStringLiteral("Budapest"));
};

// Budapest → Vác (half an hour) → Budapest on 4 March 2024.
GpsDrive thereAndBack(const QString &start = QStringLiteral("2024-03-04 08:00"))
{
    GpsDrive d(town(QStringLiteral("Budapest")), start);
    d.stay(5).driveTo(town(QStringLiteral("Vác"))).stay(30).driveTo(town(QStringLiteral("Budapest"))).stay(5);
    return d;
}

} // namespace

TEST_F(TrackImportTest, AThereAndBackDayIsBookedAsAManualTripWithTheTracksKm)
{
    const QString file = save(thereAndBack());
    TrackImport imp = propose({file});
    // On failure the refusals are printed, since they say which file was not used and why.
    ASSERT_TRUE(imp.ok) << imp.refusals.join(u'\n').toStdString();
    ASSERT_EQ(imp.trips.size(), 1);
    const ProposedTrip &t = imp.trips[0];
    EXPECT_EQ(t.shape, TripShape::ThereAndBack);
    EXPECT_EQ(t.day, QDate(2024, 3, 4));
    EXPECT_EQ(t.from.kind, PlaceKind::Home);
    ASSERT_EQ(t.stops.size(), 1);
    EXPECT_EQ(t.stops[0].destination.id, vac);
    // Twice the straight line is the expectation because the jitter of a stay is not counted as
    // driven; the 0.1 km tolerance covers the two legs.
    const double straight = 2 * GpsDrive::distanceKm(budapest, town(QStringLiteral("Vác")));
    EXPECT_NEAR(t.trackKm, straight, 0.1);
    // Stored km comes from the destination's home distance, not from the track: 2 × 40 = 80.
    EXPECT_EQ(t.storedKm, 80);
    EXPECT_TRUE(t.taken);
    EXPECT_TRUE(imp.notes.join(u' ').contains(QStringLiteral("1 útpont"))) << imp.notes.join(u' ').toStdString();

    // No start reading is given, so no odometer rows are expected here.
    const BookResult booked = bookTrips(imp, {kKmforint});
    ASSERT_TRUE(booked.ok) << booked.error.toStdString();
    const QList<TripRow> rows = loadTrips(kPlate, {QDate(2024, 3, 1), QDate(2024, 3, 31)});
    ASSERT_EQ(rows.size(), 1);
    const TripRow &r = rows[0];
    // useStoredKm is off by default, so the booked km is the track km rounded to whole kilometres.
    EXPECT_EQ(r.km, std::llround(t.trackKm));
    EXPECT_TRUE(r.thereAndBack);
    EXPECT_EQ(r.partnerId, vac);
    EXPECT_EQ(r.comment, QStringLiteral("GPS"));
    // Priced as the manual booking prices: the day's price (601 in March), the norm, the rate.
    EXPECT_EQ(r.cost, tripCost(r.km, 7.5, 601, kKmforint));
    EXPECT_DOUBLE_EQ(r.liters, tripLiters(r.km, 7.5));

    // The stored distance, when chosen, books the destination's 2 × 40 km.
    imp.trips[0].useStoredKm = true;
    // bookedKm follows useStoredKm, so flipping it after proposing is enough to book the stored
    // distance.
    EXPECT_EQ(imp.trips[0].bookedKm(), 80);
}

TEST_F(TrackImportTest, ARoundTripIsBookedInTheProgramsRoundTripForm)
{
    // Three stops and a return home make a round trip; the 45-minute stay at Gödöllő wanders 30 m
    // and is still one stop.
    GpsDrive d(budapest, QStringLiteral("2024-03-05 07:30"));
    d.stay(2)
        .driveTo(town(QStringLiteral("Vác")))
        .stay(20)
        .driveTo(town(QStringLiteral("Gödöllő")))
        .stay(45, 30)
        .driveTo(town(QStringLiteral("Zsámbék")))
        .stay(15)
        .driveTo(budapest);
    const QString file = save(d);
    // The booked rows must take the next round-trip number after the largest one already present.
    const qint64 before = largestRoundTripNumber();
    // The same file is proposed and booked twice, once with track km and once with stored km; the
    // day is emptied between passes.
    for (bool stored : {false, true}) {
        TrackImport imp = propose({file});
        ASSERT_TRUE(imp.ok) << imp.refusals.join(u'\n').toStdString();
        ASSERT_EQ(imp.trips.size(), 1);
        ProposedTrip &t = imp.trips[0];
        EXPECT_EQ(t.shape, TripShape::RoundTrip);
        ASSERT_EQ(t.stops.size(), 3);
        EXPECT_EQ(t.stops[1].destination.id, godollo);
        EXPECT_TRUE(t.toText().startsWith(QStringLiteral("körút: Alfa Kft. (Vác) → Béta Bt. (Gödöllő)")));
        t.useStoredKm = stored;
        ASSERT_TRUE(bookTrips(imp, {kKmforint}).ok);
        const QList<TripRow> rows = loadTrips(kPlate, {QDate(2024, 3, 5), QDate(2024, 3, 5)});
        // One row for each driven leg: out to the first stop, two between stops and back home,
        // marked by leg letter in that order.
        ASSERT_EQ(rows.size(), 4);
        QStringList legs;
        for (const TripRow &r : rows) {
            legs << r.leg;
            EXPECT_EQ(r.roundTripId, before + 1);
            EXPECT_EQ(r.comment, QStringLiteral("GPS"));
            EXPECT_EQ(r.cost, tripCost(r.km, 7.5, 601, kKmforint));
        }
        EXPECT_EQ(legs, (QStringList{QStringLiteral("E"), QStringLiteral("K"), QStringLiteral("K"), QStringLiteral("V")}));
        // The last leg goes to the car's home, written under the name and town given to addCar.
        EXPECT_EQ(rows[3].partnerName, QStringLiteral("Kovács Éva"));
        EXPECT_EQ(rows[3].partnerTown, 1);
        qint64 km = 0;
        for (const TripRow &r : rows)
            km += r.km;
        // The rows together must add up to bookedKm whichever distance was chosen.
        EXPECT_EQ(km, t.bookedKm());
        if (stored) {
            // With stored km the first and last legs are the home distances of Alfa Kft. (40) and
            // Gamma Zrt. (30).
            EXPECT_EQ(rows[0].km, 40);
            EXPECT_EQ(rows[3].km, 30);
            EXPECT_EQ(km, t.storedKm);
        } else {
            // Each of the four rows is rounded on its own, so their sum can drift from the track
            // km by up to 4 × 0.5 = 2 km.
            EXPECT_NEAR(double(km), t.trackKm, 2.0);
        }
        // Taken back so that the stored form is booked on a clean day.
        ASSERT_TRUE(exec(QStringLiteral("DELETE FROM utazas")));
        // Cleared so that the same track is not refused as already imported on the second pass.
        ASSERT_TRUE(exec(QStringLiteral("DELETE FROM gpsnyom")));
    }
}

// The trip's day is the local calendar day of its start, so a start after midnight local time
// counts for the next day even when the UTC date is earlier.
TEST_F(TrackImportTest, TheDayIsTheStartsLocalDayAcrossMidnightAndSummerTime)
{
    struct Case {
        const char *what;
        qint64 startUtcMs;
        QDate day;
    } cases[] = {
        // 23:40 local on 4 March (UTC+1): back home after midnight, still the 4th.
        {"midnight", QDateTime(QDate(2024, 3, 4), QTime(22, 40), QTimeZone::utc()).toMSecsSinceEpoch(), QDate(2024, 3, 4)},
        // 23:30 UTC on 30 March is 00:30 on the 31st (still winter time).
        {"winter side", QDateTime(QDate(2024, 3, 30), QTime(23, 30), QTimeZone::utc()).toMSecsSinceEpoch(), QDate(2024, 3, 31)},
        // 22:30 UTC on 31 March is 00:30 on 1 April (summer time from 02:00).
        {"summer side", QDateTime(QDate(2024, 3, 31), QTime(22, 30), QTimeZone::utc()).toMSecsSinceEpoch(), QDate(2024, 4, 1)},
    };
    for (const Case &c : cases) {
        // The drive is started from a UTC instant rather than a local time string, so the offset
        // of the day decides the expected local date.
        GpsDrive d(budapest, c.startUtcMs);
        d.driveTo(town(QStringLiteral("Vác"))).stay(40).driveTo(budapest);
        // Each case saves under its own name so that no case's file overwrites another's.
        const TrackImport imp = propose({save(d, QString::fromLatin1(c.what) + QStringLiteral(".gpx"))});
        ASSERT_TRUE(imp.ok) << c.what;
        ASSERT_EQ(imp.trips.size(), 1) << c.what;
        EXPECT_EQ(imp.trips[0].day, c.day) << c.what;
        EXPECT_EQ(imp.trips[0].shape, TripShape::ThereAndBack) << c.what;
    }
}

// An overnight stop away from home ends the day without a return, so no there-and-back or round
// trip is formed and each leg is proposed on its own.
TEST_F(TrackImportTest, ADayThatDoesNotReturnHomeStaysAsSingleTrips)
{
    // Out to Vác in the evening, a night there, on to Gödöllő and home the next day.
    GpsDrive d(budapest, QStringLiteral("2024-03-06 17:00"));
    d.driveTo(town(QStringLiteral("Vác"))).stay(14 * 60, 0, 300).driveTo(town(QStringLiteral("Gödöllő"))).stay(30).driveTo(budapest);
    TrackImport imp = propose({save(d)});
    ASSERT_TRUE(imp.ok);
    ASSERT_EQ(imp.trips.size(), 3);
    for (const ProposedTrip &t : imp.trips)
        EXPECT_EQ(t.shape, TripShape::Single);
    EXPECT_EQ(imp.trips[0].day, QDate(2024, 3, 6));
    // The second leg left Vác on the morning of the 7th, so it belongs to that day.
    EXPECT_EQ(imp.trips[1].day, QDate(2024, 3, 7));
    // Between two destinations the stored km is the distance between their towns (6 and 7, as
    // given to addPartner).
    EXPECT_EQ(imp.trips[1].storedKm, townDistance(6, 7));
    EXPECT_TRUE(imp.trips[2].toHome());
    EXPECT_EQ(imp.trips[2].storedKm, 33);
    ASSERT_TRUE(bookTrips(imp, {kKmforint}).ok);
    const QList<TripRow> rows = loadTrips(kPlate, {QDate(2024, 3, 6), QDate(2024, 3, 7)});
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[1].partnerId, godollo);
    EXPECT_EQ(rows[2].partnerName, QStringLiteral("Kovács Éva"));
    for (const TripRow &r : rows) {
        // Single trips carry no leg letter and no there-and-back flag.
        EXPECT_TRUE(r.leg.isEmpty());
        EXPECT_FALSE(r.thereAndBack);
    }
}

// The starting place is unknown but the arrival is a known destination, so the trip needs no new
// destination and is taken.
TEST_F(TrackImportTest, ASingleTripIsWrittenToWhereItArrivedWhereverItLeft)
{
    // The day begins at Tata, where the car has no destination, and ends at Alfa Kft. in Vác:
    // nothing needs adding. The way home the next day is written to the place it left.
    GpsDrive d(town(QStringLiteral("Tata")), QStringLiteral("2024-03-08 09:00"));
    d.stay(5).driveTo(town(QStringLiteral("Vác"))).stay(16 * 60, 0, 300).driveTo(budapest);
    TrackImport imp = propose({save(d)});
    ASSERT_TRUE(imp.ok);
    ASSERT_EQ(imp.trips.size(), 2);
    EXPECT_EQ(imp.trips[0].from.kind, PlaceKind::New);
    EXPECT_FALSE(imp.trips[0].needsNewDestination());
    EXPECT_TRUE(imp.trips[0].taken);
    EXPECT_TRUE(imp.trips[1].toHome());
    const BookResult booked = bookTrips(imp, {kKmforint});
    ASSERT_TRUE(booked.ok) << booked.error.toStdString();
    EXPECT_EQ(booked.destinations, 0);
    // Both rows point at Alfa Kft.: the first trip arrived there and the way home left from there.
    EXPECT_EQ(trips(QStringLiteral("partnerid = %1").arg(vac)), 2);
}

TEST_F(TrackImportTest, AStopFarFromEveryDestinationIsProposedAsANewOne)
{
    GpsDrive d(budapest, QStringLiteral("2024-03-07 09:00"));
    // 800 m east and 500 m south of Tata is taken to be out of reach of every destination the car
    // has.
    d.driveTo(offset(town(QStringLiteral("Tata")), 800, -500)).stay(60).driveTo(budapest);
    TrackImport imp = propose({save(d)});
    ASSERT_TRUE(imp.ok);
    ASSERT_EQ(imp.trips.size(), 1);
    ProposedTrip &t = imp.trips[0];
    ASSERT_EQ(t.stops.size(), 1);
    EXPECT_EQ(t.stops[0].kind, PlaceKind::New);
    // The new destination gets the stop's town and the distance from the home town (1, as the home
    // row's town shows).
    EXPECT_EQ(t.stops[0].destination.town, 9);
    EXPECT_EQ(t.stops[0].destination.homeKm, townDistance(1, 9));
    EXPECT_TRUE(t.needsNewDestination());
    EXPECT_FALSE(t.taken);  // a new destination is added only when asked
    EXPECT_TRUE(t.statusText().contains(QStringLiteral("új úticél")));

    // Left as it is: nothing is booked, nothing added.
    ASSERT_TRUE(bookTrips(imp, {kKmforint}).ok);
    EXPECT_EQ(trips(), 0);
    // Cleared so that the same track can be booked again below.
    ASSERT_TRUE(exec(QStringLiteral("DELETE FROM gpsnyom")));

    t.taken = true;
    const BookResult booked = bookTrips(imp, {kKmforint});
    ASSERT_TRUE(booked.ok) << booked.error.toStdString();
    EXPECT_EQ(booked.destinations, 1);
    // The added destination is found by plate and town, since its id is not known in advance.
    const qint64 added = scalarInt(QStringLiteral("SELECT id FROM partner WHERE rendszam = ? AND varos = 9"), {kPlate});
    EXPECT_GT(added, 0);
    // The trip is booked there and back to the new destination.
    EXPECT_EQ(trips(QStringLiteral("partnerid = %1 AND odavissza = 1").arg(added)), 1);
}

TEST_F(TrackImportTest, ADayWithTripsIsAConflictLeftUnlessTaken)
{
    // A manual trip on the same day makes the proposed one a conflict.
    TripRow manual;
    manual.plate = kPlate;
    manual.day = QDate(2024, 3, 4);
    manual.km = 12;
    manual.partnerId = vac;
    manual.comment = QStringLiteral("kézi");
    ASSERT_TRUE(writeTripRows({manual}));
    TrackImport imp = propose({save(thereAndBack())});
    ASSERT_TRUE(imp.ok);
    ASSERT_EQ(imp.trips.size(), 1);
    EXPECT_TRUE(imp.trips[0].conflict);
    EXPECT_FALSE(imp.trips[0].taken);
    EXPECT_TRUE(imp.trips[0].statusText().contains(QStringLiteral("ütközés")));
    imp.trips[0].taken = true;
    ASSERT_TRUE(bookTrips(imp, {kKmforint}).ok);
    // Taking the conflicting trip books it beside the manual one; the manual row is kept.
    EXPECT_EQ(trips(), 2);
}

TEST_F(TrackImportTest, TheSameTrackTwiceIsRefusedNamingTheEarlierImport)
{
    const QString file = save(thereAndBack());
    // The first import is booked so that its track is recorded.
    ASSERT_TRUE(bookTrips(propose({file}), {kKmforint}).ok);
    EXPECT_EQ(trips(), 1);

    // The same points under another name, and inside a file with a second day.
    const QString copy = QDir(database->dir()).filePath(QStringLiteral("másolat.gpx"));
    ASSERT_TRUE(QFile::copy(file, copy));
    const TrackImport again = propose({copy});
    EXPECT_FALSE(again.ok);
    ASSERT_EQ(again.refusals.size(), 1);
    // The refusal names the new file and today's date, the day of the earlier import; the copy has
    // another name, so recognition does not rest on the file name.
    EXPECT_TRUE(again.refusals[0].contains(QStringLiteral("másolat.gpx")));
    EXPECT_TRUE(again.refusals[0].contains(regional::formatDate(QDate::currentDate()))) << again.refusals[0].toStdString();
    // A refused import cannot be booked.
    EXPECT_FALSE(bookTrips(again, {kKmforint}).ok);

    // Two copies in one run: the second is refused even before anything is stored.
    ASSERT_TRUE(exec(QStringLiteral("DELETE FROM gpsnyom")));
    // The table of imported tracks is empty, yet the second of two identical files in one run is
    // still refused, and nothing more is booked.
    const TrackImport twice = propose({file, copy});
    EXPECT_FALSE(twice.ok);
    EXPECT_EQ(trips(), 1);
}

// Each bad file is proposed together with a good one: the whole import is refused, no trips are
// proposed, the refusal names the bad file and booking does nothing.
TEST_F(TrackImportTest, HostileFilesBookNothing)
{
    const QString good = save(thereAndBack());
    // The GPX 1.1 opening shared by the truncated file and the one with a non-numeric coordinate.
    const QByteArray head = "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" xmlns=\"http://www.topografix.com/GPX/1/1\">"
                            "<trk><trkseg>\n";
    const struct {
        const char *name;
        QByteArray text;
    } files[] = {
        {"doctype.gpx", "<?xml version=\"1.0\"?>\n<!DOCTYPE gpx [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>\n<gpx>&x;</gpx>"},
        {"bomb.gpx", "<?xml version=\"1.0\"?>\n<!DOCTYPE g [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">"
                     "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;\">]>\n<gpx><trk><name>&c;&c;&c;</name></trk></gpx>"},
        {"empty.gpx", ""},
        {"cut.gpx", head + "<trkpt lat=\"47.5\" lon=\"19.0\"><time>2024-03-04T07:00:00Z</time></trkpt><trkpt lat=\"47."},
        {"nan.gpx", head + "<trkpt lat=\"47.5\" lon=\"nan\"><time>2024-03-04T07:00:00Z</time></trkpt></trkseg></trk></gpx>"},
    };
    for (const auto &f : files) {
        const QString path = QDir(database->dir()).filePath(QString::fromLatin1(f.name));
        zirp::test::writeBytes(path, f.text);
        const TrackImport imp = propose({good, path});
        EXPECT_FALSE(imp.ok) << f.name;
        EXPECT_TRUE(imp.trips.isEmpty()) << f.name;
        ASSERT_FALSE(imp.refusals.isEmpty()) << f.name;
        EXPECT_TRUE(imp.refusals.join(u' ').contains(QString::fromLatin1(f.name))) << imp.refusals.join(u' ').toStdString();
        EXPECT_FALSE(bookTrips(imp, {kKmforint}).ok) << f.name;
    }
    EXPECT_EQ(trips(), 0);
    // Not even the good file's track is recorded.
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT COUNT(*) FROM gpsnyom")), 0);
}

TEST_F(TrackImportTest, AStartReadingGivesTheOdometerAtEachBookedDaysEndAndTheCheckHolds)
{
    // A whole day at home separates the two trips, so the second is booked on the 12th.
    GpsDrive d = thereAndBack(QStringLiteral("2024-03-11 08:00"));
    d.stay(22 * 60, 0, 600).driveTo(town(QStringLiteral("Gödöllő"))).stay(30).driveTo(budapest);
    TrackImport imp = propose({save(d)});
    ASSERT_TRUE(imp.ok);
    ASSERT_EQ(imp.trips.size(), 2);
    // The second option is a start reading of 20000 km.
    const BookResult booked = bookTrips(imp, {kKmforint, 20000});
    ASSERT_TRUE(booked.ok) << booked.error.toStdString();
    // Three readings: the start reading on the first day, then one at the end of each booked day.
    EXPECT_EQ(booked.readings, 3);
    QSqlQuery q = run(QStringLiteral("SELECT datum, kmoraallas FROM kmora WHERE rsz = ? ORDER BY datum, id"), {kPlate});
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("2024-03-11"));
    EXPECT_EQ(q.value(1).toLongLong(), 20000);
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("2024-03-11"));
    EXPECT_EQ(q.value(1).toLongLong(), 20000 + std::llround(imp.trips[0].trackKm));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("2024-03-12"));
    // The running reading rounds the sum of the track km, not each day's km.
    EXPECT_EQ(q.value(1).toLongLong(), 20000 + std::llround(imp.trips[0].trackKm + imp.trips[1].trackKm));

    // The audit over the month must find nothing; any finding is reported as a failure line by
    // line.
    const reports::AuditResult check = reports::auditPeriod(kPlate, {QDate(2024, 3, 1), QDate(2024, 3, 31)}, kKmforint);
    ASSERT_TRUE(check.ok());
    for (const reports::AuditFinding &f : check.findings)
        ADD_FAILURE() << f.line().toStdString();
}

TEST_F(TrackImportTest, ABookingThatFailsLeavesNothing)
{
    // April has no fuel price in the fixture: the second day cannot be priced, so neither is booked.
    GpsDrive d = thereAndBack(QStringLiteral("2024-03-31 08:00"));
    // The 24-hour stay puts the second trip on 1 April.
    d.stay(24 * 60, 0, 600).driveTo(town(QStringLiteral("Vác"))).stay(30).driveTo(budapest);
    TrackImport imp = propose({save(d)});
    ASSERT_TRUE(imp.ok);
    ASSERT_EQ(imp.trips.size(), 2);
    const BookResult booked = bookTrips(imp, {kKmforint, 20000});
    EXPECT_FALSE(booked.ok);
    EXPECT_TRUE(booked.error.contains(QStringLiteral("április"))) << booked.error.toStdString();
    EXPECT_EQ(trips(), 0);
    // Booking is all or nothing: no trips, readings or track record survive the failed second day.
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT COUNT(*) FROM kmora")), 0);
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT COUNT(*) FROM gpsnyom")), 0);
}
