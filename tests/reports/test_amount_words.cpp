#include "reports/amount_words.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    double input;
    const char *words;
};

// Hundreds and thousands keep the plain ones word ("kettőszáz", "egyezer"); the hyphen only
// joins thousands above 1999 to a non-zero units part; millions join without one.
const Case kCases[] = {
    {0, "nulla"},
    {1, "egy"},
    {10, "tíz"},
    {11, "tizenegy"},
    {15, "tizenöt"},
    {20, "húsz"},
    {21, "huszonegy"},
    {30, "harminc"},
    {99, "kilencvenkilenc"},
    {100, "egyszáz"},
    {101, "egyszázegy"},
    {200, "kettőszáz"},
    {1000, "egyezer"},
    {1001, "egyezeregy"},
    {1100, "egyezeregyszáz"},
    {1999, "egyezerkilencszázkilencvenkilenc"},
    {2000, "kettőezer"},
    {2001, "kettőezer-egy"},
    {12345, "tizenkettőezer-háromszáznegyvenöt"},
    {1000000, "egymillió"},
    {1001000, "egymillióegyezer"},
    {1000001, "egymillióegy"},
    {2002000, "kettőmilliókettőezer"},
    {1234567, "egymilliókettőszázharmincnégyezer-ötszázhatvanhét"},
    {3500012, "hárommillióötszázezer-tizenkettő"},
    {1000000000, "egymilliárd"},
    {999999999999.0, "kilencszázkilencvenkilencmilliárdkilencszázkilencvenkilencmillió"
                     "kilencszázkilencvenkilencezer-kilencszázkilencvenkilenc"},
    // The thirteenth digit is dropped.
    {1000000000000.0, "nulla"},
    {1000000000005.0, "öt"},
    // Truncation, never rounding; a negative that truncates to zero has no prefix.
    {0.9, "nulla"},
    {1.99, "egy"},
    {-0.4, "nulla"},
    {-2001, "minusz kettőezer-egy"},
    {-1.7, "minusz egy"},
};

TEST(amountInWords, SpellsEveryAmountOfTheTable)
{
    for (const Case &c : kCases)
        EXPECT_EQ(zirp::amountInWords(c.input).toStdString(), c.words) << "input " << std::fixed << c.input;
}

} // namespace
