/*
 * Checks small shared helpers one test each: text scrambling, the choice and wording of a saying,
 * the short-date format check, the command-line switch, the single-instance lock file, and the
 * print header and footer. The only shared state touched is the global appState, which PrintHeader
 * resets before and after changing it.
 */
#include "base/appstate.h"
#include "shell/instance.h"
#include "base/regional.h"
#include "shell/sayings.h"
#include "base/scramble.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <set>

using namespace zirp;

TEST(Scramble, RoundTripsEveryTextByteAndNeverMakesALineBreak)
{
    // Text lines hold the tab and every byte from the blank up (Windows-1250 or UTF-8).
    QByteArray all("\t");
    // The tab plus bytes 0x20 to 0xFF make 225 bytes. The scrambled text must keep that length,
    // contain no CR or LF, differ from the input, and round-trip in both directions.
    for (int b = 0x20; b < 256; ++b)
        all.append(char(b));
    const QByteArray scrambled = scrambleText(all);
    EXPECT_EQ(scrambled.size(), all.size());
    EXPECT_FALSE(scrambled.contains('\r'));
    EXPECT_FALSE(scrambled.contains('\n'));
    EXPECT_NE(scrambled, all);
    EXPECT_EQ(unscrambleText(scrambled), all);
    EXPECT_EQ(scrambleText(unscrambleText(all)), all);
}

TEST(Sayings, TheLastLineIsNeverPicked)
{
    // A fixed seed makes the 2000 draws repeatable. With 5 lines only indices 0 to 3 may come out,
    // and all four must appear.
    std::mt19937 rng(12345);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        const int k = pickSayingIndex(5, rng);
        ASSERT_GE(k, 0);
        ASSERT_LE(k, 3);
        seen.insert(k);
    }
    EXPECT_EQ(seen.size(), 4u);
    // With a single line there is nothing to pick, and -1 says so.
    EXPECT_EQ(pickSayingIndex(1, rng), -1);
}

TEST(Sayings, ShippedFileHasSayings)
{
    const QStringList lines = loadSayings(QStringLiteral(ZIRP_SOURCE_DIR) + "/data/sayings.txt");
    EXPECT_GE(lines.size(), 2);
    for (const QString &l : lines)
        EXPECT_FALSE(l.trimmed().isEmpty());
}

TEST(Sayings, MessageWrapsTheSaying)
{
    const QString m = sayingMessage("Ki korán kel, aranyat lel.");
    EXPECT_TRUE(m.startsWith("A mai napra rendelt szólásunk/idézetünk/aranyköpésünk:\n\r\n\rKi korán kel, aranyat lel.\n\r\n\r"));
    EXPECT_TRUE(m.endsWith("felelősséget nem vállal!"));
}

TEST(DateFormatCheck, AcceptsYearFirstWithPointsOnly)
{
    struct Case {
        const char *format;
        bool ok;
    };
    // The cases accept year-first dotted formats of 9 to 11 characters. They refuse blanks,
    // slashes, a six-character format and a twelve-character one.
    const Case cases[] = {
        {"yyyy.MM.dd", true},     // 10 characters
        {"yyyy.MM.d", true},      // 9 characters
        {"yyyy. MM. dd.", false}, // blanks
        {"M/d/yy", false},        // too short
        {"yyyy.MM.dd.", true},    // 11 characters
        {"yyyy.MMMM.dd", false},  // 12 characters
    };
    for (const Case &c : cases)
        EXPECT_EQ(regional::isShortDateFormatAcceptable(c.format), c.ok) << c.format;
}

TEST(Menetlevel, OnlyTheExactLowerCaseSwitchSetsTheFlag)
{
    EXPECT_TRUE(menetlevelFromArguments({"zirpenda", "-menetlevel"}));
    EXPECT_FALSE(menetlevelFromArguments({"zirpenda", "-MENETLEVEL"}));
    EXPECT_FALSE(menetlevelFromArguments({"zirpenda"}));
    // A switch placed after another argument does not count.
    EXPECT_FALSE(menetlevelFromArguments({"zirpenda", "-x", "-menetlevel"}));
}

TEST(SingleInstance, SecondCopyIsRefusedUntilTheFirstEnds)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/ZIRP.lock";
    // Held through a unique_ptr so that the first lock can be released mid-test; the third copy
    // then acquires the same path.
    auto first = std::make_unique<SingleInstance>(path);
    ASSERT_TRUE(first->tryAcquire());
    SingleInstance second(path);
    EXPECT_FALSE(second.tryAcquire());
    first.reset();
    SingleInstance third(path);
    EXPECT_TRUE(third.tryAcquire());
}

TEST(PrintHeader, ReducedHeaderFollowsTheSetting)
{
    // The global state is reset first so that settings from other tests cannot change the header,
    // and reset again after the flag is set.
    appState() = AppState{};
    EXPECT_EQ(printHeaderText(), "Zirpenda 0.32 build 3");
    appState().settings.csokk_fejlec = true;
    EXPECT_EQ(printHeaderText(), "Útnyilvántartó program: Vendrik 0.32 build 3");
    appState() = AppState{};
    EXPECT_TRUE(printFooterText().startsWith("Bővebb információ a programról: "));
}
