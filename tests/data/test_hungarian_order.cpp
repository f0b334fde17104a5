/*
 * Checks that Hungarian alphabetical order comes out the same in three places: the C++ compare and
 * sort helpers, the database's HU collation, and the town choice list read from the varos table.
 * The first two tests share kHungarianOrder as their expected result. The last test checks that
 * failureMessage turns SQLite error texts into Hungarian sentences. The tests built on the
 * HungarianOrder fixture work on the database that DbTest provides.
 */
#include "common/testdb.h"

#include "base/collation.h"
#include "data/database.h"
#include "registers/choices.h"

using namespace zirp;

namespace {

// The Hungarian alphabet: accented vowels with their base letter, ö/ő after o, ü/ű after u,
// the double letters after their first letter, a long double letter (ssz) as two.
const QStringList kHungarianOrder = {
    QStringLiteral("Abony"),   QStringLiteral("Ács"),       QStringLiteral("Cudar"),     QStringLiteral("Cukor"),
    QStringLiteral("Csaba"),   QStringLiteral("Duna"),      QStringLiteral("Dzeta"),     QStringLiteral("Dzsungel"),
    QStringLiteral("Gazda"),   QStringLiteral("Győr"),      QStringLiteral("Gyula"),     QStringLiteral("kaszap"),
    QStringLiteral("kassza"),  QStringLiteral("Lux"),       QStringLiteral("Lyuk"),      QStringLiteral("Nóra"),
    QStringLiteral("Nyúl"),    QStringLiteral("Ozora"),     QStringLiteral("Öböl"),      QStringLiteral("Őrbottyán"),
    QStringLiteral("Özv. Kiss"), QStringLiteral("Sütő"),    QStringLiteral("Szabó"),     QStringLiteral("Tükör"),
    QStringLiteral("Tyúk"),    QStringLiteral("Uzsa"),      QStringLiteral("Üllő"),      QStringLiteral("Váradi"),
    QStringLiteral("Virág"),   QStringLiteral("Vörös"),     QStringLiteral("Zoltán"),    QStringLiteral("Zsolt"),
};

// Adds nothing of its own; the tests declared with it run exec, stringColumn and townChoices
// against DbTest's database.
class HungarianOrder : public test::DbTest {};

} // namespace

TEST(HungarianCollation, SortsListsInTheHungarianAlphabet)
{
    // Reversing and then rotating by 7 gives an order that is neither the list nor its reverse, so
    // a sort that does nothing or only reverses fails. Of the 32 names, reversed index 7 is Tyúk,
    // so the input starts Tyúk, Tükör… and ends Zsolt, Zoltán, Vörös, Virág, Váradi, Üllő, Uzsa.
    QStringList shuffled = kHungarianOrder;
    std::reverse(shuffled.begin(), shuffled.end());
    std::rotate(shuffled.begin(), shuffled.begin() + 7, shuffled.end());
    sortHungarian(shuffled);
    EXPECT_EQ(shuffled, kHungarianOrder);
    // á counts as a, so the names differ at the second letter, and a comes before i.
    EXPECT_LT(compareHungarian(QStringLiteral("Váradi"), QStringLiteral("Virág")), 0);
    // Ö is its own letter after O, so the first letter already decides, whatever follows.
    EXPECT_GT(compareHungarian(QStringLiteral("Özv. Nagy"), QStringLiteral("Ozora")), 0);
    EXPECT_LT(compareHungarian(QStringLiteral("Özv. Nagy"), QStringLiteral("Vörös")), 0);
}

TEST_F(HungarianOrder, DatabaseSortsWithTheSameRule)
{
    // A TEMP table belongs only to this connection and does not outlive it.
    ASSERT_TRUE(exec(QStringLiteral("CREATE TEMP TABLE nevek (nev TEXT)")));
    // Inserted in reverse, so the table's insertion order cannot already match the expected
    // result.
    for (auto it = kHungarianOrder.crbegin(); it != kHungarianOrder.crend(); ++it)
        ASSERT_TRUE(exec(QStringLiteral("INSERT INTO nevek VALUES (?)"), {*it}));
    EXPECT_EQ(stringColumn(QStringLiteral("SELECT nev FROM nevek ORDER BY nev COLLATE HU")), kHungarianOrder);
}

TEST_F(HungarianOrder, TownChoicesComeInHungarianOrder)
{
    // Ó sorts with O, and Cs is one letter after C, so Cegléd (C, e) comes before Csongrád (Cs).
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO varos (id, megnevezes, tipus, megye, lakossagkod, orszagkod) VALUES "
                                    "(20, 'Ózd', 'város', 'Borsod-Abaúj-Zemplén', 3, 'HUN'), "
                                    "(21, 'Csongrád', 'város', 'Csongrád-Csanád', 3, 'HUN'), "
                                    "(22, 'Cegléd', 'város', 'Pest', 3, 'HUN')")));
    const ChoiceList towns = townChoices(QStringLiteral("HUN"));
    QStringList names = towns.names;
    // The list's own sorted copy is the expectation, so every town in the list is checked,
    // including those the test database already holds.
    QStringList expected = names;
    sortHungarian(expected);
    EXPECT_EQ(names, expected);
    EXPECT_LT(names.indexOf(QStringLiteral("Cegléd")), names.indexOf(QStringLiteral("Csongrád")));
    // Páty and Gödöllő are not inserted here; both checks depend on these towns already being in
    // the test database.
    EXPECT_LT(names.indexOf(QStringLiteral("Ózd")), names.indexOf(QStringLiteral("Páty")));
    // Gy is one letter after G, so Gödöllő (G, ö) comes before Győr (Gy).
    EXPECT_LT(names.indexOf(QStringLiteral("Gödöllő")), names.indexOf(QStringLiteral("Győr")));
}

TEST(DatabaseFailure, ConstraintFailuresReadAsHungarianSentences)
{
    struct Case {
        const char *reason;
        const char *message;
    } cases[] = {
        {"UNIQUE constraint failed: auto.rsz", "Ez a rendszám már szerepel az adatbázisban."},
        {"UNIQUE constraint failed: partner.id", "Ez az adat már szerepel az adatbázisban, kétszer nem vehető fel."},
        {"NOT NULL constraint failed: tavolsag.km", "Egy kötelező adat hiányzik. Kérem, töltse ki az összes mezőt."},
        {"database is locked", "Az adatbázist éppen egy másik program használja. Kérem, próbálja újra egy kicsit később."},
        {"disk I/O error", "Az adatok mentése nem sikerült: disk I/O error"},
        {"", "Az adatok mentése nem sikerült."},
    };
    // An unknown reason is added after the lead and a colon. An empty reason gets only a full
    // stop. A UNIQUE failure on auto.rsz gets its own sentence, and any other UNIQUE failure gets
    // the general one.
    for (const Case &c : cases)
        EXPECT_EQ(failureMessage(QStringLiteral("Az adatok mentése nem sikerült"), QString::fromUtf8(c.reason)),
                  QString::fromUtf8(c.message)) << c.reason;
}
