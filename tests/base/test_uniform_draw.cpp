/*
 * Tests drawUniform and drawIndex against a seeded std::mt19937: every result stays inside the
 * closed range, both ends are reached, the counts come out even, a range of 3·2^30 values shows no
 * remainder bias, and fixed seeds give pinned sequences.
 */
#include "base/uniformdraw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <map>
#include <vector>

using namespace zirp;

TEST(UniformDraw, StaysWithinTheRangeAndReachesBothEnds)
{
    struct Case {
        int low;
        int high;
    };
    // A single value, small and negative ranges, and ranges at both ends of int; each range
    // reseeds the engine with 99, so a failure repeats draw for draw.
    const Case cases[] = {
        {0, 0}, {1, 6}, {-5, 5}, {0, 1}, {INT_MIN, INT_MIN + 2}, {INT_MAX - 2, INT_MAX}, {-1, 0},
    };
    for (const Case &c : cases) {
        std::mt19937 engine(99);
        std::map<int, int> seen;
        for (int i = 0; i < 2000; ++i) {
            const int v = drawUniform(engine, c.low, c.high);
            ASSERT_GE(v, c.low) << c.low << ".." << c.high;
            ASSERT_LE(v, c.high) << c.low << ".." << c.high;
            ++seen[v];
        }
        EXPECT_EQ(seen.begin()->first, c.low) << c.low << ".." << c.high;
        EXPECT_EQ(seen.rbegin()->first, c.high) << c.low << ".." << c.high;
    }
}

TEST(UniformDraw, EveryValueIsAboutEquallyLikely)
{
    std::mt19937 engine(2024);
    std::array<int, 6> counts{};
    for (int i = 0; i < 60000; ++i)
        ++counts[size_t(drawUniform(engine, 1, 6) - 1)];
    // 10000 expected each; the spread of one count is about 91.
    for (int c : counts) {
        // The 500 margin is about five and a half spreads either way.
        EXPECT_GT(c, 9500);
        EXPECT_LT(c, 10500);
    }
}

TEST(UniformDraw, ARangeThatDoesNotDivideTheEngineOutputIsNotBiased)
{
    // 3·2^30 values: folding the 2^32 raw outputs onto them by remainder would make the
    // first third twice as likely as the rest (a share of 1/2 instead of 1/3).
    std::mt19937 engine(7);
    const int low = INT_MIN;
    const int high = (1 << 30) - 1;
    // The range spans 2^31 + 2^30 = 3·2^30 values; thirdEnd is the first value past the lowest
    // 2^30 of them.
    const long long thirdEnd = (long long)INT_MIN + (1LL << 30);
    int inFirstThird = 0;
    const int draws = 30000;
    for (int i = 0; i < draws; ++i) {
        if (drawUniform(engine, low, high) < thirdEnd)
            ++inFirstThird;
    }
    const double share = double(inFirstThird) / draws;
    // An unbiased draw gives 1/3; over 30000 draws the share's spread is about 0.0027, so the
    // bounds sit near 8 spreads off, while the biased 1/2 lies far outside.
    EXPECT_GT(share, 0.31);
    EXPECT_LT(share, 0.357);
}

TEST(UniformDraw, AFixedSeedGivesAFixedSequenceOnEveryLibrary)
{
    // Worked out apart from this code, from the engine's published algorithm; seed 42 over
    // 3·2^30 values rejects its 3rd, 7th and 8th raw outputs and draws again.
    struct Case {
        unsigned seed;
        int low;
        int high;
        std::vector<int> expected;
    };
    // Fixed expected draws pin the mapping from raw engine output to the range, which
    // std::uniform_int_distribution does not fix across standard libraries.
    const Case cases[] = {
        {20240115, 1, 6, {3, 3, 2, 1, 5, 1, 1, 6, 1, 2, 6, 2}},
        {7, -5, 5, {-5, -3, 3, -2, -1, 5, 2, 0, 5, -2}},
        {1, INT_MIN, INT_MAX, {-356387803, 2135392491, 946286476, 1857819720}},
        {42, INT_MIN, (1 << 30) - 1,
         {-941005492, 418360902, -1556598838, 210433871, 364076853, -1644912436, -711355814, -1644990115}},
    };
    for (const Case &c : cases) {
        std::mt19937 engine(c.seed);
        std::vector<int> drawn;
        for (size_t i = 0; i < c.expected.size(); ++i)
            drawn.push_back(drawUniform(engine, c.low, c.high));
        EXPECT_EQ(drawn, c.expected) << "seed " << c.seed;
    }
}

TEST(UniformDraw, AnIndexFallsInsideTheContainer)
{
    std::mt19937 engine(5);
    // Count 1 must always give 0; 40 draws per slot make every index expected to be hit.
    for (size_t count : {size_t(1), size_t(2), size_t(7), size_t(1000)}) {
        std::vector<bool> hit(count, false);
        for (size_t i = 0; i < count * 40; ++i) {
            const size_t k = drawIndex(engine, count);
            ASSERT_LT(k, count);
            hit[k] = true;
        }
        EXPECT_EQ(std::count(hit.begin(), hit.end(), true), long(count)) << count;
    }
}
