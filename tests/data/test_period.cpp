/*
 * Checks that Period::fromText reads a year, a month or a quarter, and gives its kind, its listed
 * text and its first and last day. Quarters are accepted as "2024Q1", as lowercase "2023q4" and in
 * the listed "2024. 2. negyedév" form. All of them are listed in the last form. The invalid rows
 * cover a quarter number of 0 or 5, month 13, a two-digit year, empty text and text with no
 * digits.
 */
#include "data/period.h"

#include <gtest/gtest.h>

using namespace zirp;

TEST(Period, ReadsYearsQuartersAndMonthsAsListedAndTyped)
{
    struct Case {
        const char *text;
        bool valid;
        PeriodKind kind;
        const char *listed;
        QDate first, last;
    };
    // 2024 is a leap year, so its February ends on the 29th.
    const Case cases[] = {
        {"2024", true, PeriodKind::Year, "2024", QDate(2024, 1, 1), QDate(2024, 12, 31)},
        {"2024.02", true, PeriodKind::Month, "2024.02", QDate(2024, 2, 1), QDate(2024, 2, 29)},
        {"2024Q1", true, PeriodKind::Quarter, "2024. 1. negyedév", QDate(2024, 1, 1), QDate(2024, 3, 31)},
        {"2023q4", true, PeriodKind::Quarter, "2023. 4. negyedév", QDate(2023, 10, 1), QDate(2023, 12, 31)},
        {"2024. 2. negyedév", true, PeriodKind::Quarter, "2024. 2. negyedév", QDate(2024, 4, 1), QDate(2024, 6, 30)},
        {"2024. 3. negyedév", true, PeriodKind::Quarter, "2024. 3. negyedév", QDate(2024, 7, 1), QDate(2024, 9, 30)},
        {"2024Q5", false, PeriodKind::Year, "", {}, {}},
        {"2024Q0", false, PeriodKind::Year, "", {}, {}},
        {"2024. 5. negyedév", false, PeriodKind::Year, "", {}, {}},
        {"2024.13", false, PeriodKind::Year, "", {}, {}},
        {"24Q1", false, PeriodKind::Year, "", {}, {}},
        {"", false, PeriodKind::Year, "", {}, {}},
        {"abcd", false, PeriodKind::Year, "", {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<Period> p = Period::fromText(QString::fromUtf8(c.text));
        ASSERT_EQ(p.has_value(), c.valid);
        // A failed parse has no fields to compare, so the row is done once its validity is
        // checked.
        if (!p)
            continue;
        EXPECT_EQ(p->kind, c.kind);
        EXPECT_EQ(p->text, QString::fromUtf8(c.listed));
        EXPECT_EQ(p->range().first, c.first);
        EXPECT_EQ(p->range().last, c.last);
    }
    // A quarter's text read as a month (or the other way round) is no period.
    EXPECT_FALSE((Period{PeriodKind::Month, QStringLiteral("2024. 1. negyedév")}.isValid()));
    EXPECT_FALSE((Period{PeriodKind::Quarter, QStringLiteral("2024.01")}.isValid()));
}
