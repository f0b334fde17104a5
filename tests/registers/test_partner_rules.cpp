/*
 * Checks the partner-register rules in partners:: against the test database that DbTest provides.
 * The rules covered are distance proposal and parsing, the missing-distance mail link, insert,
 * change, delete, copying one car's destinations to another car, and the listing table. Most tests
 * add cars and partners through test:: helpers, call one partners:: function, then read the rows
 * back with plain SQL. The delete and copy fixtures build a fixed set of partners and trips in
 * SetUp, so each test can count exactly what was removed or copied. Single tests add triggers that
 * RAISE(ABORT) to make a write fail on purpose.
 */
#include "common/testdb.h"
#include "data/database.h"
#include "registers/partners.h"

#include <QSqlQuery>
#include <QUrlQuery>
#include <gtest/gtest.h>

using namespace zirp;
using zirp::test::DbTest;

namespace {

class PartnerRules : public DbTest {};

// The proposal must find a distance whichever way round the pair was stored. A pair with no row,
// including a town paired with itself, gives 0 both in foundKm and in the field text.
TEST_F(PartnerRules, DistanceProposalLooksBothWays)
{
    // The fixture stores each pair once, lower town id as honnan.
    const int budapestGyor = int(scalarInt(QStringLiteral("SELECT km FROM tavolsag WHERE honnan = 1 AND hova = 2")));
    // The cases below only mean something if the fixture holds a positive distance between towns 1
    // and 2.
    ASSERT_GT(budapestGyor, 0);
    struct Case {
        int home, town, km;
    };
    const Case cases[] = {
        {1, 2, budapestGyor},  // stored this way round
        {2, 1, budapestGyor},  // stored the other way round
        {1, 15, 0},            // Lisboa: no distance at all
        {1, 1, 0},             // no row from a town to itself
    };
    for (const Case &c : cases) {
        const partners::DistanceProposal p = partners::proposeDistance(c.home, c.town);
        EXPECT_EQ(p.foundKm, c.km) << c.home << "->" << c.town;
        // fieldText is the number as text, so a missing distance shows "0" rather than an empty
        // field.
        EXPECT_EQ(p.fieldText, QString::number(c.km));
    }
}

// parseDistance returns a whole number of km and sets ok only when that number is above zero. The
// expectations show halves going to the even neighbour: 12.5 gives 12 and 13.5 gives 14. A leading
// dot is read as a fraction, so ".6" rounds up to 1, while "0.4" rounds down to 0 and is refused.
TEST(PartnerDistanceField, OnlyAPositiveNumberIsADistance)
{
    const QList<QPair<QString, int>> cases = {
        {QString(), 0}, {QStringLiteral("0"), 0}, {QStringLiteral("000"), 0}, {QStringLiteral("0.4"), 0},
        {QStringLiteral("."), 0}, {QStringLiteral("1.2.3"), 0}, {QStringLiteral("12"), 12},
        {QStringLiteral("12.5"), 12}, {QStringLiteral("13.5"), 14}, {QStringLiteral(".6"), 1},
        {QStringLiteral("99999"), 99999},
    };
    for (const auto &c : cases) {
        // ok starts true, so each case proves that parseDistance clears it for a non-positive
        // result rather than just leaving it alone.
        bool ok = true;
        EXPECT_EQ(partners::parseDistance(c.first, &ok), c.second) << c.first.toStdString();
        EXPECT_EQ(ok, c.second > 0) << c.first.toStdString();
    }
}

// As the cases read, the arguments are a found distance, the destination town and the home town.
// The mail is offered only when nothing was found and the town differs from home.
TEST(PartnerMail, OfferedOnlyForAMissingDistanceToAnotherTown)
{
    EXPECT_TRUE(partners::offerMissingDistance(0, 15, 1));
    EXPECT_FALSE(partners::offerMissingDistance(0, 1, 1));    // the home town itself
    EXPECT_FALSE(partners::offerMissingDistance(125, 2, 1));  // the table knew it
}

// The accented subject and the colons and spaces of the body must be percent-encoded. Decoding the
// query items must give back the exact original texts.
TEST(PartnerMail, LinkIsPercentEncodedAndCannotBeExtended)
{
    const QUrl url = partners::missingDistanceMailLink(1, 15, 2500, QStringLiteral("tavolsag@zirpenda.hu"));
    EXPECT_EQ(url.toString(QUrl::FullyEncoded),
              QStringLiteral("mailto:tavolsag@zirpenda.hu?subject=T%C3%A1vols%C3%A1gadatok"
                             "&body=honnan%3A1%20hova%3A15%20km%3A2500"));
    const QUrlQuery query(url);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded), QStringLiteral("Távolságadatok"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded),
              QStringLiteral("honnan:1 hova:15 km:2500"));

    // An address carrying its own parameters stays one address.
    const QUrl odd = partners::missingDistanceMailLink(1, 2, 3, QStringLiteral("a@b.hu?cc=x@y.hu&body=x"));
    // The whole odd address lands in the path, so the only query items are the subject and body
    // the function adds itself.
    const QUrlQuery oddQuery(odd);
    EXPECT_FALSE(oddQuery.hasQueryItem(QStringLiteral("cc")));
    EXPECT_EQ(oddQuery.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded), QStringLiteral("honnan:1 hova:2 km:3"));
    EXPECT_EQ(odd.path(), QStringLiteral("a@b.hu?cc=x@y.hu&body=x"));
}

// NewDestination takes plate, name, town, address, entered km, found km, priority and memo in that
// order, matching the columns read back below. The apostrophe in the name checks that a quote is
// stored unchanged.
TEST_F(PartnerRules, InsertKeepsBothDistancesAndTheMemosFirstLine)
{
    test::addCar(QStringLiteral("ABC123"));
    partners::NewDestination d{QStringLiteral("ABC123"), QStringLiteral("O'Brien Kft."), 15, QStringLiteral("Rua 1"),
                               2500, 0, 3, QStringLiteral("első sor\r\nmásodik sor")};
    const int id = partners::insertDestination(d);
    ASSERT_GT(id, 0);
    QSqlQuery q = run(QStringLiteral("SELECT rendszam, nev, varos, cim, rendszamtavolsag, rendszamtavolsag2, prior, "
                                     "comment FROM partner WHERE id = ?"), {id});
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("ABC123"));
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("O'Brien Kft."));
    EXPECT_EQ(q.value(2).toInt(), 15);
    EXPECT_EQ(q.value(3).toString(), QStringLiteral("Rua 1"));
    EXPECT_EQ(q.value(4).toInt(), 2500);
    EXPECT_EQ(q.value(5).toInt(), 0);
    EXPECT_EQ(q.value(6).toInt(), 3);
    // Only the memo's first line is kept: the CRLF break and everything after it are dropped.
    EXPECT_EQ(q.value(7).toString(), QStringLiteral("első sor"));
}

// updateDestination takes the id, the new priority and the new memo. Name, town and both distances
// must stay as addPartner wrote them, and the memo is again cut to its first line.
TEST_F(PartnerRules, ChangeTouchesOnlyPriorityAndComment)
{
    test::addCar(QStringLiteral("ABC123"));
    const int id = test::addPartner(QStringLiteral("ABC123"), QStringLiteral("Alfa Kft."), 2, 125, 1, 120);
    ASSERT_TRUE(partners::updateDestination(id, 5, QStringLiteral("új\nmásik")));
    QSqlQuery q = run(QStringLiteral("SELECT nev, varos, rendszamtavolsag, rendszamtavolsag2, prior, comment "
                                     "FROM partner WHERE id = ?"), {id});
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("Alfa Kft."));
    EXPECT_EQ(q.value(1).toInt(), 2);
    EXPECT_EQ(q.value(2).toInt(), 125);
    EXPECT_EQ(q.value(3).toInt(), 120);
    EXPECT_EQ(q.value(4).toInt(), 5);
    EXPECT_EQ(q.value(5).toString(), QStringLiteral("új"));
}

// Two cars with three partners: gone gets two trips, kept and other one each. Counts after a
// delete therefore show whether trips of another partner or another car were touched.
class PartnerDelete : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        test::addCar(QStringLiteral("ABC123"));
        test::addCar(QStringLiteral("XYZ789"));
        gone = test::addPartner(QStringLiteral("ABC123"), QStringLiteral("Alfa"), 2, 125);
        kept = test::addPartner(QStringLiteral("ABC123"), QStringLiteral("Béta"), 3, 170);
        other = test::addPartner(QStringLiteral("XYZ789"), QStringLiteral("Gamma"), 2, 125);
        for (int partner : {gone, gone, kept, other})
            addTrip(partner);
    }
    // Builds a trip by INSERT ... SELECT from the partner row, so the trip carries the partner's
    // plate, name, town and address besides its id.
    static void addTrip(int partner)
    {
        ASSERT_TRUE(exec(QStringLiteral("INSERT INTO utazas (rendszam, datum, km, liter, forint, odavissza, "
                                        "partnernev, partnervaros, partnercim, partnerid) "
                                        "SELECT rendszam, '2024-01-10', 250, 18.75, 13000, 1, nev, varos, cim, id "
                                        "FROM partner WHERE id = ?"), {partner}));
    }
    // Counts the trips whose partnerid points at the given partner.
    static qint64 trips(int partner)
    {
        return scalarInt(QStringLiteral("SELECT count(*) FROM utazas WHERE partnerid = ?"), {partner});
    }
    // Partner ids filled in by SetUp; 0 until then.
    int gone = 0, kept = 0, other = 0;
};

// Deleting gone removes its row and both its trips. Kept (same car) and other (another car) keep
// one trip each, and two partner rows remain.
TEST_F(PartnerDelete, TakesTheDestinationsTripsAndOnlyThose)
{
    ASSERT_TRUE(partners::deleteDestination(gone));
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT count(*) FROM partner WHERE id = ?"), {gone}), 0);
    EXPECT_EQ(trips(gone), 0);
    EXPECT_EQ(trips(kept), 1);
    EXPECT_EQ(trips(other), 1);
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT count(*) FROM partner")), 2);
}

// The trigger makes every trip delete abort. The partner row and both trips must remain and an
// error text must be set, so the partner delete and the trip deletes succeed or fail together.
TEST_F(PartnerDelete, AllOrNothing)
{
    ASSERT_TRUE(exec(QStringLiteral(
        "CREATE TRIGGER keep_trips BEFORE DELETE ON utazas BEGIN SELECT RAISE(ABORT, 'kept'); END")));
    QString error;
    EXPECT_FALSE(partners::deleteDestination(gone, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT count(*) FROM partner WHERE id = ?"), {gone}), 1);
    EXPECT_EQ(trips(gone), 2);
}

// SRC001 gets four destinations, and SAME01 shares its home town while GYOR01 has another, per the
// trailing comments. The destinations cover four cases: both distances known, a town with no
// distance row, the home town itself, and a found-only distance.
class PartnerCopy : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        test::addCar(QStringLiteral("SRC001"), 1, 7.5, 1);   // Budapest
        test::addCar(QStringLiteral("SAME01"), 1, 7.5, 1);   // Budapest too
        test::addCar(QStringLiteral("GYOR01"), 1, 7.5, 2);   // Győr
        partners::insertDestination({QStringLiteral("SRC001"), QStringLiteral("Győri Kft."), 2, QStringLiteral("Baross út 1"),
                                     125, 120, 4, QStringLiteral("hétfőn")});
        partners::insertDestination({QStringLiteral("SRC001"), QStringLiteral("Lisszaboni Lda."), 15,
                                     QStringLiteral("Rua 1"), 2500, 0, 2, QString()});
        partners::insertDestination({QStringLiteral("SRC001"), QStringLiteral("Pesti Bt."), 1, QStringLiteral("Váci út 9"),
                                     8, 0, 1, QString()});
        partners::insertDestination({QStringLiteral("SRC001"), QStringLiteral("Bécsi GmbH"), 13,
                                     QStringLiteral("Ring 3"), 0, townDistance(1, 13), 3, QString()});
    }
    // One partner row as read back; operator== lets whole lists be compared in a single EXPECT_EQ.
    struct Row {
        QString name;
        int town, entered, found, prior;
        QString comment;
        bool operator==(const Row &o) const
        {
            return name == o.name && town == o.town && entered == o.entered && found == o.found && prior == o.prior
                && comment == o.comment;
        }
    };
    // Rows are ordered by id, so a copy made in source order lines up with its source row by row.
    static QList<Row> rowsOf(const QString &plate)
    {
        QList<Row> rows;
        QSqlQuery q = run(QStringLiteral("SELECT nev, varos, rendszamtavolsag, rendszamtavolsag2, prior, comment "
                                         "FROM partner WHERE rendszam = ? ORDER BY id"), {plate});
        while (q.next())
            rows.append({q.value(0).toString(), q.value(1).toInt(), q.value(2).toInt(), q.value(3).toInt(),
                         q.value(4).toInt(), q.value(5).toString()});
        return rows;
    }
};

// With the same home town, every row is copied untouched. The progress callback is called once per
// row as (current, total), from 1 to 4.
TEST_F(PartnerCopy, SameHomeTownCopiesEveryRowAsStored)
{
    QList<QPair<int, int>> progress;
    const partners::CopyResult r = partners::copyDestinations(
        QStringLiteral("SRC001"), QStringLiteral("SAME01"), [&](int cur, int total) { progress.append({cur, total}); });
    EXPECT_FALSE(r.failed);
    EXPECT_EQ(r.total, 4);
    EXPECT_EQ(r.copied, 4);
    EXPECT_EQ(rowsOf(QStringLiteral("SAME01")), rowsOf(QStringLiteral("SRC001")));
    EXPECT_EQ(progress, (QList<QPair<int, int>>{{1, 4}, {2, 4}, {3, 4}, {4, 4}}));
    // Copying again adds the rows again: nothing is looked for in the target's list.
    EXPECT_EQ(partners::copyDestinations(QStringLiteral("SRC001"), QStringLiteral("SAME01")).copied, 4);
    EXPECT_EQ(rowsOf(QStringLiteral("SAME01")).size(), 8);
}

// For another home town, each row's distance is looked up from the target's home town. Only towns
// with a known distance are copied, with that distance put into both the entered and found
// columns. The others are counted in noDistance.
TEST_F(PartnerCopy, OtherHomeTownCopiesOnlyKnownDistancesIntoBothColumns)
{
    QList<QPair<int, int>> progress;
    const partners::CopyResult r = partners::copyDestinations(
        QStringLiteral("SRC001"), QStringLiteral("GYOR01"), [&](int cur, int total) { progress.append({cur, total}); });
    EXPECT_FALSE(r.failed);
    EXPECT_EQ(r.copied, 2);
    EXPECT_EQ(r.noDistance, 2);
    EXPECT_EQ(partners::copyReport(r, QStringLiteral("SRC001"), QStringLiteral("GYOR01")),
              QStringLiteral("A(z) SRC001 gépjármű 4 partneréből 2 került át a(z) GYOR01 gépjárműhöz.\n"
                             "2 partner kimaradt, mert a településének távolsága a(z) GYOR01 gépjármű telephelyétől "
                             "nem ismert a program számára. Ezeket a partnereket a távolság megadásával kézzel "
                             "veheti fel."));
    // Győr itself (no row from Győr to Győr) and Lisboa (none at all) stay behind; Budapest is
    // found through the row stored from Budapest to Győr.
    const int gyorBudapest = townDistance(2, 1);
    const int gyorWien = townDistance(2, 13);
    ASSERT_GT(gyorBudapest, 0);
    ASSERT_GT(gyorWien, 0);
    // Only the rows for towns 1 and 13 arrive, each with the town-2 distance twice and the
    // source's priority and empty memo.
    EXPECT_EQ(rowsOf(QStringLiteral("GYOR01")),
              (QList<Row>{{QStringLiteral("Pesti Bt."), 1, gyorBudapest, gyorBudapest, 1, QString()},
                          {QStringLiteral("Bécsi GmbH"), 13, gyorWien, gyorWien, 3, QString()}}));
    // Every row is gone through, also those left out.
    EXPECT_EQ(progress, (QList<QPair<int, int>>{{1, 4}, {2, 4}, {3, 4}, {4, 4}}));
}

// The trigger refuses town 15, the second row by id. The first row stays copied and copying stops.
// The report gives 1 copied, 4 − 1 = 3 not copied, and the database's error text.
TEST_F(PartnerCopy, FailingInsertStopsKeepingEarlierRows)
{
    ASSERT_TRUE(exec(QStringLiteral("CREATE TRIGGER no_lisboa BEFORE INSERT ON partner WHEN NEW.varos = 15 "
                                    "BEGIN SELECT RAISE(ABORT, 'refused'); END")));
    const partners::CopyResult r = partners::copyDestinations(QStringLiteral("SRC001"), QStringLiteral("SAME01"));
    EXPECT_TRUE(r.failed);
    EXPECT_EQ(r.copied, 1);
    EXPECT_EQ(rowsOf(QStringLiteral("SAME01")).size(), 1);
    const QString report = partners::copyReport(r, QStringLiteral("SRC001"), QStringLiteral("SAME01"));
    EXPECT_TRUE(report.startsWith(QStringLiteral("A(z) SRC001 gépjármű 4 partneréből 1 került át"))) << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("A másolás hiba miatt megállt, 3 partner nem került át. "
                                               "A hiba oka: refused"))) << report.toStdString();
}

// A target plate with no car row makes the copy fail, and no partner is added under that plate.
TEST_F(PartnerCopy, UnknownCarCopiesNothing)
{
    const partners::CopyResult r = partners::copyDestinations(QStringLiteral("SRC001"), QStringLiteral("NINCS"));
    EXPECT_TRUE(r.failed);
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT count(*) FROM partner WHERE rendszam = 'NINCS'")), 0);
}

// The tav column shows the entered distance when there is one (Alfa: 175, not its found 170). When
// entered is 0 it shows the found distance (Béta: 120). Rows come ordered by name.
TEST_F(PartnerRules, ListingShowsEnteredOrFoundDistance)
{
    test::addCar(QStringLiteral("ABC123"));
    test::addPartner(QStringLiteral("ABC123"), QStringLiteral("Béta"), 2, 0, 1, 120);
    test::addPartner(QStringLiteral("ABC123"), QStringLiteral("Alfa"), 3, 175, 1, 170);
    QString error;
    const std::optional<report::DataTable> listed = partners::listing(QStringLiteral("ABC123"), &error);
    ASSERT_TRUE(listed) << error.toStdString();
    const report::DataTable &t = *listed;
    QStringList seen;
    for (int r = 0; r < t.rowCount(); ++r)
        seen << t.value(r, QStringLiteral("nev")).toString() + u':' + t.value(r, QStringLiteral("tav")).toString();
    EXPECT_EQ(seen, (QStringList{QStringLiteral("Alfa:175"), QStringLiteral("Béta:120")}));
}

} // namespace
