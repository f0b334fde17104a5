/*
 * Checks partner generation at two levels. classShares, marriedWomanForm, GeneratedPartner's texts
 * and PartnerGenerator::draw are tried without a database, and draw uses fixed seeds so its counts
 * repeat. The PartnerGenDb fixture loads the name tables from the test database and adds one car.
 * candidateTowns, populationClassesAround, candidatesAround and PartnerGenerator::run are then
 * checked against the distance table: rows stored in the reverse direction, a km limit, a refused
 * insert and a failing commit.
 */
#include "common/testdb.h"
#include "data/database.h"
#include "generation/partnergen.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace zirp;
using zirp::test::DbTest;

namespace {

// The classes come as a list, which the test turns into a set, with each class's expected count; a
// class absent from the map must be absent from the result too.
struct ShareCase {
    QList<int> classes;
    QMap<int, int> expected;
};

class ClassShares : public ::testing::TestWithParam<ShareCase> {};

TEST_P(ClassShares, EachClassGetsItsShareRoundedHalfToEven)
{
    const ShareCase &c = GetParam();
    QSet<int> classes(c.classes.begin(), c.classes.end());
    EXPECT_EQ(classShares(classes), c.expected);
}

// The counts follow 500 × class ÷ sum of classes. For 1 to 6 the sum is 21, so 23.8, 47.6, 71.4,
// 95.2, 119.0 and 142.9 round to 24, 48, 71, 95, 119 and 143, which add up to 500. An empty set,
// and a set of only 0 and 7, give an empty map.
INSTANTIATE_TEST_SUITE_P(Table, ClassShares, ::testing::Values(
    ShareCase{{1, 2, 3, 4, 5, 6}, {{1, 24}, {2, 48}, {3, 71}, {4, 95}, {5, 119}, {6, 143}}},
    ShareCase{{1, 2, 4}, {{1, 71}, {2, 143}, {4, 286}}},
    // 62.5 and 187.5: halves go to the even neighbour.
    ShareCase{{1, 3, 4}, {{1, 62}, {3, 188}, {4, 250}}},
    ShareCase{{6}, {{6, 500}}},
    ShareCase{{}, {}},
    ShareCase{{0, 7}, {}}));

// A final a or e is lengthened to á or é before "né" is added; other endings, as in Péter and
// Ottó, take "né" unchanged.
TEST(MarriedWomanForm, EndingDecidesTheSuffix)
{
    const QList<QPair<QString, QString>> cases = {
        {QStringLiteral("Béla"), QStringLiteral("Béláné")},
        {QStringLiteral("Bence"), QStringLiteral("Bencéné")},
        {QStringLiteral("Péter"), QStringLiteral("Péterné")},
        {QStringLiteral("Ottó"), QStringLiteral("Ottóné")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(marriedWomanForm(c.first), c.second) << c.first.toStdString();
}

// The prefix keeps its own trailing blank, so name() adds none after it, while displayText() puts
// another blank after it and so shows two.
TEST(GeneratedPartner, StoredAndShownTexts)
{
    GeneratedPartner p{QStringLiteral("Dr. "), QStringLiteral("Kovács"), QStringLiteral("Béláné"),
                       QStringLiteral("Petőfi utca"), 12, 7, 31};
    EXPECT_EQ(p.name(), QStringLiteral("Dr. Kovács Béláné"));
    EXPECT_EQ(p.address(), QStringLiteral("Petőfi utca 12"));
    EXPECT_EQ(p.displayText(),
              QStringLiteral("Név:Dr.  Kovács Béláné; Városkód: 7 utca: Petőfi utca 12 távolság: 31 Km"));
}

// Only the flag-1 names, Béla and Bence, may come back in the married form, and the widow prefix
// may stand only with such a form. Drawing 4000 times from one seed makes the ratio checks below
// repeatable.
TEST(PartnerDraw, MarriedFormOnlyFromMensNamesAndWidowOnlyWithIt)
{
    NameTables t;
    t.prefixes = {QStringLiteral("Dr. ")};
    t.surnames = {QStringLiteral("Kovács")};
    t.givenNames = {{QStringLiteral("Anna"), 0}, {QStringLiteral("Béla"), 1}, {QStringLiteral("Bence"), 1},
                    {QStringLiteral("Ilona"), 2}};
    t.streets = {QStringLiteral("Fő utca")};
    PartnerGenerator gen(t, 12345u);
    const QList<CandidateTown> towns = {{3, 170}, {5, 86}};

    QMap<QString, int> given;
    QMap<QString, int> prefixes;
    int widowWithoutMarriedForm = 0;
    int minHouse = 1000, maxHouse = 0;
    QSet<int> drawnTowns;
    const int draws = 4000;
    for (int i = 0; i < draws; ++i) {
        GeneratedPartner p = gen.draw(towns);
        ++given[p.givenName];
        ++prefixes[p.prefix];
        if (p.prefix == QStringLiteral("Özv. ") && !p.givenName.endsWith(QStringLiteral("né")))
            ++widowWithoutMarriedForm;
        minHouse = std::min(minHouse, p.houseNumber);
        maxHouse = std::max(maxHouse, p.houseNumber);
        // Comparing whole CandidateTown values checks that the km drawn belongs to the town drawn,
        // not just that both values occur somewhere in the list.
        EXPECT_TRUE(towns.contains(CandidateTown{p.town, p.km}));
        drawnTowns.insert(p.town);
    }
    const QSet<QString> allowed = {QStringLiteral("Anna"), QStringLiteral("Béla"), QStringLiteral("Béláné"),
                                   QStringLiteral("Bence"), QStringLiteral("Bencéné"), QStringLiteral("Ilona")};
    for (auto it = given.cbegin(); it != given.cend(); ++it)
        EXPECT_TRUE(allowed.contains(it.key())) << it.key().toStdString();
    EXPECT_GT(given.value(QStringLiteral("Béláné")), 0);
    EXPECT_GT(given.value(QStringLiteral("Bencéné")), 0);
    // About 3 in 10 of the men's names turn into the married form.
    const int bela = given.value(QStringLiteral("Béla")) + given.value(QStringLiteral("Béláné"));
    // Of all Béla draws, in either form, about 3 in 10 must be married: 600 such draws would need
    // between 144 and 216 Béláné.
    EXPECT_NEAR(double(given.value(QStringLiteral("Béláné"))) / bela, 0.3, 0.06);
    EXPECT_EQ(widowWithoutMarriedForm, 0);
    EXPECT_GT(prefixes.value(QStringLiteral("Özv. ")), 0);
    // "Dr. " about 50 in 1000, less the ones a widow's prefix replaced.
    EXPECT_NEAR(double(prefixes.value(QStringLiteral("Dr. "))) / draws, 0.05, 0.015);
    // Over 4000 draws both ends of the house-number range, 1 and 114, must come up.
    EXPECT_EQ(minHouse, 1);
    EXPECT_EQ(maxHouse, 114);
    EXPECT_EQ(drawnTowns.size(), 2);
}

// Equal tables and an equal seed must give equal partners, draw after draw; these tables have no
// prefixes at all.
TEST(PartnerDraw, SameSeedSameDraws)
{
    NameTables t;
    t.surnames = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    t.givenNames = {{QStringLiteral("X"), 1}, {QStringLiteral("Y"), 0}};
    t.streets = {QStringLiteral("S"), QStringLiteral("T")};
    PartnerGenerator a(t, 7u), b(t, 7u);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(a.draw({{1, 2}, {3, 4}}).displayText(), b.draw({{1, 2}, {3, 4}}).displayText());
}

class PartnerGenDb : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        ASSERT_TRUE(NameTables::load(&tables));
        test::addCar(QStringLiteral("ABC123"));
    }
    // Counts a plate's partners by the lakossagkod of their town, so a run can be compared with
    // the classShares table.
    static QMap<int, int> partnersPerClass(const QString &plate)
    {
        QMap<int, int> counts;
        QSqlQuery q = run(QStringLiteral("SELECT v.lakossagkod, count(*) FROM partner p JOIN varos v ON v.id = p.varos "
                                         "WHERE p.rendszam = ? GROUP BY v.lakossagkod"), {plate});
        while (q.next())
            counts.insert(q.value(0).toInt(), q.value(1).toInt());
        return counts;
    }
    NameTables tables;
};

TEST_F(PartnerGenDb, NameTablesLoadWithPrefixBlanksAndFlags)
{
    EXPECT_TRUE(tables.usable());
    EXPECT_TRUE(tables.prefixes.contains(QStringLiteral("Dr. ")));
    bool peter = false;
    for (const auto &g : tables.givenNames)
        if (g.name == QStringLiteral("Péter"))
            peter = g.flag == 1;
    EXPECT_TRUE(peter);
}

// The assert makes sure no forward row from Páty to Budapest exists, so finding town 1 proves the
// reverse lookup. Each candidate's km must equal townDistance, whichever way its row is stored.
TEST_F(PartnerGenDb, CandidatesIncludeTownsStoredInTheReverseDirection)
{
    // The fixture stores every pair once, lower id first: from Páty (12) Budapest and Debrecen
    // are reachable only through rows whose hova is Páty.
    ASSERT_EQ(scalarInt(QStringLiteral("SELECT count(*) FROM tavolsag WHERE honnan = 12 AND hova = 1")), 0);
    const QList<CandidateTown> towns = candidateTowns(12, 6, 0);
    QSet<int> ids;
    for (const CandidateTown &c : towns) {
        ids.insert(c.town);
        EXPECT_EQ(c.km, townDistance(12, c.town));
    }
    EXPECT_TRUE(ids.contains(1));
    EXPECT_TRUE(ids.contains(4));
    // Foreign towns of the class count as candidates too; Lisboa has no distance at all.
    EXPECT_TRUE(ids.contains(13));
    EXPECT_FALSE(ids.contains(15));
    EXPECT_TRUE(populationClassesAround(12, 0).contains(6));
}

// The limit is inclusive: one km below the Budapest–Debrecen distance drops Debrecen, and the
// distance itself keeps it. A limit of 0 sets none and leaves all six classes.
TEST_F(PartnerGenDb, MaximumDistanceLimitsClassesAndCandidates)
{
    const int debrecen = townDistance(1, 4);
    ASSERT_GT(debrecen, 0);
    QSet<int> ids;
    for (const CandidateTown &c : candidateTowns(1, 6, debrecen - 1)) {
        EXPECT_LE(c.km, debrecen - 1);
        ids.insert(c.town);
    }
    EXPECT_FALSE(ids.contains(4));
    ids.clear();
    for (const CandidateTown &c : candidateTowns(1, 6, debrecen))
        ids.insert(c.town);
    EXPECT_TRUE(ids.contains(4));

    // Within a few km of Budapest no town is left, so no class either.
    EXPECT_TRUE(populationClassesAround(1, 1).isEmpty());
    EXPECT_EQ(populationClassesAround(1, 0), (QSet<int>{1, 2, 3, 4, 5, 6}));
}

// The 500 partners are shared out as in the classShares table for classes 1 to 6. The callback
// fires once per written partner, with generated counting 1, 2, 3 and so on.
TEST_F(PartnerGenDb, RunAroundBudapestWritesTheSharesWithDistanceInBothColumns)
{
    PartnerGenerator gen(tables, 99u);
    int calls = 0;
    PartnerGenerationProgress last;
    PartnerGenerationResult r = gen.run(QStringLiteral("ABC123"), 1, 0, [&](const PartnerGenerationProgress &p) {
        ++calls;
        EXPECT_EQ(p.generated, calls);
        last = p;
    });
    EXPECT_FALSE(r.failed);
    EXPECT_EQ(r.generated, 500);
    EXPECT_EQ(calls, 500);
    EXPECT_EQ(partnersPerClass(QStringLiteral("ABC123")),
              (QMap<int, int>{{1, 24}, {2, 48}, {3, 71}, {4, 95}, {5, 119}, {6, 143}}));

    QSqlQuery q = run(QStringLiteral("SELECT nev, varos, cim, rendszamtavolsag, rendszamtavolsag2, prior, comment "
                                     "FROM partner WHERE rendszam = ? ORDER BY id"), {QStringLiteral("ABC123")});
    int rows = 0;
    QString lastName;
    while (q.next()) {
        ++rows;
        const int town = q.value(1).toInt();
        EXPECT_NE(town, 1);  // no row from Budapest to itself
        EXPECT_EQ(q.value(3).toInt(), townDistance(1, town));
        EXPECT_EQ(q.value(4).toInt(), q.value(3).toInt());
        EXPECT_EQ(q.value(5).toInt(), 1);
        EXPECT_TRUE(q.value(6).isNull());
        lastName = q.value(0).toString();
    }
    EXPECT_EQ(rows, 500);
    // The progress's last member holds the partner just written, so after the run it names the
    // final row by id.
    EXPECT_EQ(lastName, last.last.name());

    // A second run adds another batch.
    EXPECT_EQ(gen.run(QStringLiteral("ABC123"), 1, 0).generated, 500);
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT count(*) FROM partner WHERE rendszam = 'ABC123'")), 1000);
}

// The three rows leave classes 1, 2 and 4, whose sum is 7, giving 71, 143 and 286. Two of the rows
// have Budapest as hova, so those classes are reached only in the reverse direction.
TEST_F(PartnerGenDb, ClassesOneTwoFourOnlyThroughReverseRows)
{
    // Budapest connected to Páty (class 1) directly, to Tahitótfalu (2) and Vác (4) only backwards.
    ASSERT_TRUE(exec(QStringLiteral("DELETE FROM tavolsag")));
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO tavolsag (honnan, hova, km) VALUES (1, 12, 21), (11, 1, 33), (6, 1, 38)")));
    PartnerGenerator gen(tables, 5u);
    PartnerGenerationResult r = gen.run(QStringLiteral("ABC123"), 1, 0);
    EXPECT_EQ(r.generated, 500);
    EXPECT_EQ(partnersPerClass(QStringLiteral("ABC123")), (QMap<int, int>{{1, 71}, {2, 143}, {4, 286}}));
    // Town 6 is the only candidate in class 4, so all 286 of its partners land there, with 38 km
    // in both columns.
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT count(*) FROM partner WHERE varos = 6 AND rendszamtavolsag = 38 "
                                       "AND rendszamtavolsag2 = 38")), 286);
}

TEST_F(PartnerGenDb, NothingWithoutConnectedTowns)
{
    PartnerGenerator gen(tables, 1u);
    EXPECT_EQ(gen.run(QStringLiteral("ABC123"), 15, 0).generated, 0);  // Lisboa: no distances
    EXPECT_EQ(gen.run(QStringLiteral("ABC123"), 0, 0).generated, 0);   // no home town chosen
    EXPECT_EQ(gen.run(QStringLiteral("ABC123"), 1, 1).generated, 0);   // nothing within 1 km
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT count(*) FROM partner")), 0);
}

// The run must stop at the first refusal, report failed with a non-empty error, and keep the rows
// written before it. The callback count, generated and the table's row count must all agree.
TEST_F(PartnerGenDb, FailingInsertStopsOnceAndKeepsWhatWasWritten)
{
    // Partners in Wien are refused; every other town would still be accepted, so a run that
    // carried on after the failure would write far more rows than it had before it.
    ASSERT_TRUE(exec(QStringLiteral(
        "CREATE TRIGGER partner_refused BEFORE INSERT ON partner "
        "WHEN NEW.varos = 13 BEGIN SELECT RAISE(ABORT, 'refused'); END")));
    PartnerGenerator gen(tables, 3u);
    int calls = 0;
    PartnerGenerationResult r = gen.run(QStringLiteral("ABC123"), 1, 0,
                                        [&](const PartnerGenerationProgress &) { ++calls; });
    EXPECT_TRUE(r.failed);
    EXPECT_FALSE(r.error.isEmpty());
    EXPECT_EQ(calls, r.generated);
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT count(*) FROM partner")), r.generated);
    // Class 6 (Debrecen or Wien) comes first: the stop falls within its 143 partners.
    EXPECT_LT(r.generated, 143);
}

// The run's one commit can fail too (here a deferred reference that the commit checks): then
// nothing was kept, and the run must say so with the reason instead of counting its rows.
TEST_F(PartnerGenDb, AFailedCommitIsAFailureWithItsReason)
{
    ASSERT_TRUE(exec(QStringLiteral("PRAGMA foreign_keys=ON")));
    // A DEFERRABLE INITIALLY DEFERRED reference is checked only at commit, so every insert of the
    // run succeeds and only its commit fails. Each partner insert adds a kotes row that points at
    // no partner_nincs row.
    ASSERT_TRUE(exec(QStringLiteral("CREATE TABLE kotes (partner INTEGER REFERENCES partner_nincs(id) "
                                    "DEFERRABLE INITIALLY DEFERRED)")));
    ASSERT_TRUE(exec(QStringLiteral("CREATE TABLE partner_nincs (id INTEGER PRIMARY KEY)")));
    ASSERT_TRUE(exec(QStringLiteral("CREATE TRIGGER partner_kotes AFTER INSERT ON partner "
                                    "BEGIN INSERT INTO kotes VALUES (NEW.id); END")));
    PartnerGenerator gen(tables, 3u);
    const PartnerGenerationResult r = gen.run(QStringLiteral("ABC123"), 1, 0);
    EXPECT_TRUE(r.failed);
    EXPECT_TRUE(r.error.contains(QStringLiteral("FOREIGN KEY constraint failed"))) << r.error.toStdString();
    EXPECT_EQ(r.generated, 0);
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT count(*) FROM partner")), 0);
    ASSERT_TRUE(exec(QStringLiteral("PRAGMA foreign_keys=OFF")));
}

// An empty reason shows the sentence alone. Another reason follows on a new line after its
// lead-in, and "database is locked" gets its own advice instead of being quoted.
TEST(PartnerGenMessage, TheSentenceStaysAndTheReasonFollows)
{
    const struct {
        const char *reason;
        const char *shown;
    } cases[] = {
        {"", "Valami bibi történt a generálásnál..."},
        {"disk I/O error", "Valami bibi történt a generálásnál...\nAz adatbázis hibát jelzett: disk I/O error"},
        {"database is locked", "Valami bibi történt a generálásnál...\nAz adatbázist éppen egy másik program használja. "
                               "Kérem, próbálja újra egy kicsit később."},
    };
    for (const auto &c : cases)
        EXPECT_EQ(partnerGenerationFailedMessage(QString::fromUtf8(c.reason)), QString::fromUtf8(c.shown)) << c.reason;
}

} // namespace

// The check covers three home towns and three limits, 0 meaning none. candidatesAround must give
// the same domestic classes, and the same list per class in the same order. For a class missing
// from byClass, value() returns an empty list, which must then match an empty candidateTowns
// result.
TEST_F(PartnerGenDb, OneCandidateQueryGivesWhatTheQueriesPerClassGave)
{
    for (const int home : {1, 2, 5}) {
        for (const int maxKm : {0, 60, 150}) {
            QString error;
            const CandidatesAround around = candidatesAround(home, maxKm, &error);
            ASSERT_TRUE(error.isEmpty()) << error.toStdString();
            EXPECT_EQ(around.domesticClasses, populationClassesAround(home, maxKm)) << home << "/" << maxKm;
            for (int q = 1; q <= 6; ++q)
                EXPECT_EQ(around.byClass.value(q), candidateTowns(home, q, maxKm)) << home << "/" << maxKm << "/" << q;
        }
    }
}
