/*
 * Checks the date helpers behind generation against fixed dates: Easter and Whit Monday, which
 * days are non-working, the bounds of each period kind, and how many days of a period or range
 * match a day choice. It also checks random draws from those periods and ranges. Draw tests use a
 * seeded CalendarRng and enough draws for every allowed day to turn up, then compare the set of
 * drawn days with the days the choice allows. A week runs from a Monday to the following Monday,
 * and a Sunday belongs to the week before.
 */
#include "generation/calendar.h"

#include <gtest/gtest.h>
#include <set>

using namespace zirp;

namespace {
// Shorthand for building the many fixed dates below.
QDate d(int y, int m, int day) { return QDate(y, m, day); }
}

// In every case Whit Monday falls 49 days after Easter Monday: 1 April 2024 plus 49 days is 20
// May.
TEST(Calendar, EasterAndWhitMonday)
{
    struct Case { int year; QDate easter; QDate whit; };
    const Case cases[] = {
        {2006, d(2006, 4, 17), d(2006, 6, 5)},
        {2024, d(2024, 4, 1), d(2024, 5, 20)},
        {2000, d(2000, 4, 24), d(2000, 6, 12)},
        {2038, d(2038, 4, 26), d(2038, 6, 14)},  // the latest Easter of the century
        {2008, d(2008, 3, 24), d(2008, 5, 12)},  // an early one
    };
    for (const Case &c : cases) {
        EXPECT_EQ(easterMonday(c.year), c.easter) << c.year;
        EXPECT_EQ(whitMonday(c.year), c.whit) << c.year;
    }
}

TEST(Calendar, NonWorkingDays)
{
    // Fixed holidays count on any weekday, and weekends are always non-working. Christmas Eve and
    // New Year's Eve on a weekday are working days. Good Friday counts only from 2017 on.
    struct Case { QDate day; bool nonWorking; const char *why; };
    const Case cases[] = {
        {d(2007, 3, 15), true, "15 March on a Thursday"},
        {d(2007, 3, 16), false, "the Friday after it"},
        {d(2007, 1, 1), true, "New Year on a Monday"},
        {d(2007, 5, 1), true, "1 May"},
        {d(2008, 8, 20), true, "20 August"},
        {d(2007, 10, 23), true, "23 October"},
        {d(2007, 11, 1), true, "1 November"},
        {d(2007, 12, 25), true, "Christmas Day"},
        {d(2007, 12, 26), true, "Boxing Day"},
        {d(2008, 12, 24), false, "Christmas Eve on a Wednesday"},
        {d(2008, 12, 31), false, "New Year's Eve on a Wednesday"},
        {d(2006, 4, 17), true, "Easter Monday 2006"},
        {d(2006, 4, 18), false, "the Tuesday after it"},
        {d(2024, 5, 20), true, "Whit Monday 2024"},
        {d(2024, 3, 31), true, "Easter Sunday 2024"},
        {d(2016, 3, 25), false, "Good Friday 2016, before it became a holiday"},
        {d(2017, 4, 14), true, "Good Friday 2017"},
        {d(2024, 3, 29), true, "Good Friday 2024"},
        {d(2026, 4, 3), true, "Good Friday 2026"},
        {d(2026, 4, 2), false, "Maundy Thursday 2026"},
        {d(2025, 4, 1), false, "Easter Monday's date of 2024, a Tuesday in 2025"},
        {d(2007, 1, 6), true, "a Saturday"},
        {d(2007, 1, 7), true, "a Sunday"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(isNonWorkingDay(c.day), c.nonWorking) << c.why;
}

TEST(Calendar, PeriodBounds)
{
    struct Case { PeriodKind kind; QDate day; QDate first; QDate last; };
    // Months and quarters run from their first to their last calendar day, so February 2024 ends
    // on the 29th and 30 June 2023 closes the second quarter. A week spans eight dates: for 31
    // December 2008 that is 29 December to 5 January.
    const Case cases[] = {
        {PeriodKind::Year, d(2007, 6, 15), d(2007, 1, 1), d(2007, 12, 31)},
        {PeriodKind::Month, d(2024, 2, 10), d(2024, 2, 1), d(2024, 2, 29)},
        {PeriodKind::Quarter, d(2024, 2, 10), d(2024, 1, 1), d(2024, 3, 31)},
        {PeriodKind::Quarter, d(2023, 6, 30), d(2023, 4, 1), d(2023, 6, 30)},
        {PeriodKind::Quarter, d(2024, 10, 1), d(2024, 10, 1), d(2024, 12, 31)},
        {PeriodKind::Week, d(2007, 1, 31), d(2007, 1, 29), d(2007, 2, 5)},
        {PeriodKind::Week, d(2007, 2, 4), d(2007, 1, 29), d(2007, 2, 5)},   // a Sunday belongs to the week before
        {PeriodKind::Week, d(2007, 1, 29), d(2007, 1, 29), d(2007, 2, 5)},
        {PeriodKind::Week, d(2008, 12, 31), d(2008, 12, 29), d(2009, 1, 5)},
        {PeriodKind::Day, d(2007, 3, 15), d(2007, 3, 15), d(2007, 3, 15)},
    };
    for (const Case &c : cases) {
        const DateRange r = periodBounds(c.kind, c.day);
        EXPECT_EQ(r.first, c.first) << c.day.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(r.last, c.last) << c.day.toString(Qt::ISODate).toStdString();
    }
}

// 2007 starts and ends on a Monday, giving 104 weekend days, and has ten holidays on weekdays,
// with Good Friday not yet among them. That makes 114 non-working days and 365 − 114 = 251 working
// days.
TEST(Calendar, CountEligibleDays)
{
    struct Case { PeriodKind kind; DayChoice choice; QDate day; int count; };
    // January 2007 starts on a Monday, so eight weekend days plus 1 January make 9 non-working
    // days and 22 working. April 2006 starts on a Saturday, so ten weekend days plus Easter Monday
    // make 11. The first quarter of 2024 is exactly 13 weeks, so its 26 weekend days plus three
    // holidays make 29.
    const Case cases[] = {
        {PeriodKind::Month, DayChoice::AnyDay, d(2007, 1, 20), 31},
        {PeriodKind::Month, DayChoice::WorkingDaysOnly, d(2007, 1, 20), 22},
        {PeriodKind::Month, DayChoice::NonWorkingDaysOnly, d(2007, 1, 20), 9},
        {PeriodKind::Month, DayChoice::AnyDay, d(2006, 4, 1), 30},
        {PeriodKind::Month, DayChoice::WorkingDaysOnly, d(2006, 4, 1), 19},
        {PeriodKind::Month, DayChoice::NonWorkingDaysOnly, d(2006, 4, 1), 11},
        // April 2017: Good Friday (14th) and Easter Monday (17th) besides ten weekend days.
        {PeriodKind::Month, DayChoice::WorkingDaysOnly, d(2017, 4, 1), 18},
        {PeriodKind::Month, DayChoice::NonWorkingDaysOnly, d(2017, 4, 1), 12},
        // The first quarter of 2024: 91 days; 1 January, 15 March and Good Friday (29 March) are holidays.
        {PeriodKind::Quarter, DayChoice::AnyDay, d(2024, 2, 14), 91},
        {PeriodKind::Quarter, DayChoice::WorkingDaysOnly, d(2024, 2, 14), 62},
        {PeriodKind::Quarter, DayChoice::NonWorkingDaysOnly, d(2024, 2, 14), 29},
        {PeriodKind::Year, DayChoice::WorkingDaysOnly, d(2007, 7, 1), 251},
        {PeriodKind::Year, DayChoice::NonWorkingDaysOnly, d(2007, 7, 1), 114},
        {PeriodKind::Year, DayChoice::AnyDay, d(2007, 7, 1), 365},
        {PeriodKind::Year, DayChoice::AnyDay, d(2024, 7, 1), 366},
        // The week of 29 January 2007 counts 30 January to 5 February.
        {PeriodKind::Week, DayChoice::WorkingDaysOnly, d(2007, 1, 29), 5},
        {PeriodKind::Week, DayChoice::NonWorkingDaysOnly, d(2007, 1, 29), 2},
        {PeriodKind::Week, DayChoice::AnyDay, d(2007, 1, 29), 7},
        // Across the new year: 30 and 31 December, 2 and 5 January work; 1, 3 and 4 January do not.
        {PeriodKind::Week, DayChoice::WorkingDaysOnly, d(2009, 1, 1), 4},
        {PeriodKind::Week, DayChoice::NonWorkingDaysOnly, d(2009, 1, 1), 3},
        {PeriodKind::Day, DayChoice::AnyDay, d(2007, 3, 15), 1},
        {PeriodKind::Day, DayChoice::WorkingDaysOnly, d(2007, 3, 15), 0},
        {PeriodKind::Day, DayChoice::NonWorkingDaysOnly, d(2007, 3, 15), 1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(countEligibleDays(c.kind, c.choice, c.day), c.count)
            << int(c.kind) << "/" << int(c.choice) << " " << c.day.toString(Qt::ISODate).toStdString();
}

TEST(Calendar, DrawDayCoversExactlyThePeriod)
{
    // Seed 7 makes the draws repeatable, and the draw counts are large against the period lengths
    // so that every day appears.
    CalendarRng rng(7);
    struct Case { PeriodKind kind; QDate day; int draws; };
    const Case cases[] = {
        {PeriodKind::Week, d(2007, 1, 31), 400},
        {PeriodKind::Month, d(2024, 2, 10), 2000},
        {PeriodKind::Quarter, d(2024, 5, 10), 5000},
        {PeriodKind::Year, d(2024, 6, 1), 20000},
        {PeriodKind::Day, d(2024, 6, 1), 10},
    };
    for (const Case &c : cases) {
        // Week bounds include the following Monday, so a week yields eight distinct days.
        const DateRange r = periodBounds(c.kind, c.day);
        std::set<qint64> seen;
        for (int i = 0; i < c.draws; ++i) {
            const QDate drawn = drawDay(c.kind, c.day, rng);
            ASSERT_GE(drawn, r.first);
            ASSERT_LE(drawn, r.last);
            seen.insert(drawn.toJulianDay());
        }
        // Every day of the period turns up, the following Monday of a week included.
        EXPECT_EQ(qint64(seen.size()), r.first.daysTo(r.last) + 1) << int(c.kind);
    }
}

// Draws 400 times each from a working-day week and a non-working January, checking every draw
// against isNonWorkingDay and the month.
TEST(Calendar, DrawDayUnderChoiceKeepsToTheChoice)
{
    CalendarRng rng(11);
    std::set<qint64> working;
    std::set<qint64> free;
    for (int i = 0; i < 400; ++i) {
        const QDate w = drawDayUnderChoice(PeriodKind::Week, DayChoice::WorkingDaysOnly, d(2007, 1, 31), rng);
        ASSERT_FALSE(isNonWorkingDay(w));
        working.insert(w.toJulianDay());
        const QDate f = drawDayUnderChoice(PeriodKind::Month, DayChoice::NonWorkingDaysOnly, d(2007, 1, 20), rng);
        ASSERT_TRUE(isNonWorkingDay(f));
        ASSERT_EQ(f.month(), 1);
        free.insert(f.toJulianDay());
    }
    // Monday 29 January to Friday 2 February and the following Monday.
    EXPECT_EQ(working.size(), 6u);
    // 5 February, a Monday, is the eighth date of the week that starts on 29 January, and it is
    // drawn as a working day.
    EXPECT_TRUE(working.count(d(2007, 2, 5).toJulianDay()));
    // January 2007's nine non-working days are 1 January and eight weekend days.
    EXPECT_EQ(free.size(), 9u);
}

TEST(Calendar, AWorkingDayDrawnInTheWeekOfGoodFridayNeverFallsOnIt)
{
    CalendarRng rng(29);
    std::set<qint64> seen;
    for (int i = 0; i < 400; ++i)
        seen.insert(drawDayUnderChoice(PeriodKind::Week, DayChoice::WorkingDaysOnly, d(2024, 3, 27), rng).toJulianDay());
    // Monday 25 to Thursday 28 March; Good Friday and Easter Monday (1 April, the week's last day) are free.
    const std::set<qint64> expected{d(2024, 3, 25).toJulianDay(), d(2024, 3, 26).toJulianDay(),
                                    d(2024, 3, 27).toJulianDay(), d(2024, 3, 28).toJulianDay()};
    // Exactly the four days from Monday to Thursday are drawn, and no others.
    EXPECT_EQ(seen, expected);
}

// Both ends are inclusive, so 1 January to 31 December 2024 counts 366 days.
TEST(Calendar, DaysBetweenTwoDates)
{
    struct Case { QDate first; QDate last; DayChoice choice; int count; };
    const Case cases[] = {
        {d(2024, 1, 1), d(2024, 12, 31), DayChoice::AnyDay, 366},
        {d(2007, 1, 1), d(2007, 1, 31), DayChoice::WorkingDaysOnly, 22},
        {d(2007, 1, 1), d(2007, 1, 31), DayChoice::NonWorkingDaysOnly, 9},
        {d(2024, 3, 29), d(2024, 4, 1), DayChoice::WorkingDaysOnly, 0},  // Good Friday to Easter Monday
        {d(2024, 3, 29), d(2024, 4, 2), DayChoice::WorkingDaysOnly, 1},
        {d(2024, 2, 1), d(2024, 1, 31), DayChoice::AnyDay, 0},           // last before first
    };
    CalendarRng rng(5);
    for (const Case &c : cases) {
        EXPECT_EQ(countEligibleDaysBetween(c.first, c.last, c.choice), c.count)
            << c.first.toString(Qt::ISODate).toStdString();
        // With no eligible day, the draw returns an invalid date rather than a day outside the
        // choice.
        const QDate drawn = drawDayBetween(c.first, c.last, c.choice, rng);
        if (c.count == 0) {
            EXPECT_FALSE(drawn.isValid());
        } else {
            EXPECT_GE(drawn, c.first);
            EXPECT_LE(drawn, c.last);
            if (c.choice == DayChoice::WorkingDaysOnly) {
                EXPECT_FALSE(isNonWorkingDay(drawn));
            }
        }
    }
    // One working day in a long free stretch is still found.
    EXPECT_EQ(drawDayBetween(d(2024, 3, 29), d(2024, 4, 2), DayChoice::WorkingDaysOnly, rng), d(2024, 4, 2));
}

TEST(Calendar, OneDayThatMissesTheChoiceGivesNoDate)
{
    CalendarRng rng(3);
    // 15 March 2007 is a Thursday holiday, so a working-day draw of that single day is invalid
    // while a non-working draw returns it; 16 March is returned under AnyDay.
    EXPECT_FALSE(drawDayUnderChoice(PeriodKind::Day, DayChoice::WorkingDaysOnly, d(2007, 3, 15), rng).isValid());
    EXPECT_EQ(drawDayUnderChoice(PeriodKind::Day, DayChoice::NonWorkingDaysOnly, d(2007, 3, 15), rng), d(2007, 3, 15));
    EXPECT_EQ(drawDayUnderChoice(PeriodKind::Day, DayChoice::AnyDay, d(2007, 3, 16), rng), d(2007, 3, 16));
}
