/*
 * Decides which days are non-working under the public holiday rules and draws random days for
 * generated trips from a year, quarter, month, week or explicit range. Every draw goes through
 * drawBetween on the caller's generator. drawDayUnderChoice and drawDayBetween redraw until
 * satisfiesDayChoice accepts a day, and countEligibleDays and countEligibleDaysBetween count the
 * days that would pass.
 */
#include "generation/calendar.h"

#include "base/uniformdraw.h"

namespace zirp {

namespace {

QDate mondayOf(const QDate &d)
{
    // For example, a Thursday (4) moves back 3 days and a Sunday (7) back 6, so a Sunday belongs
    // to the week that began six days earlier.
    return d.addDays(1 - d.dayOfWeek());  // Qt: Monday is 1, Sunday is 7
}

int drawBetween(CalendarRng &rng, int low, int high)
{
    return drawUniform(rng, low, high);
}

} // namespace

QDate easterMonday(int year)
{
    // Gregorian computus; all divisions are integer divisions.
    const int g = year % 19;
    const int c = year / 100;
    const int h = (c - c / 4 - (8 * c + 13) / 25 + 19 * g + 15) % 30;
    const int i = h - (h / 28) * (1 - (h / 28) * (29 / (h + 1)) * ((21 - g) / 11));
    const int j = (year + year / 4 + i + 2 - c + c / 4) % 7;
    const int l = i - j;
    const int month = 3 + (l + 40) / 44;
    const int day = l + 28 - 31 * (month / 4);
    // The loop only moves the computed date forward to the next Sunday when it is not one already.
    QDate sunday(year, month, day);
    while (sunday.dayOfWeek() != Qt::Sunday)
        sunday = sunday.addDays(1);
    return sunday.addDays(1);
}

QDate whitMonday(int year)
{
    return easterMonday(year).addDays(49);
}

bool isNonWorkingDay(const QDate &day)
{
    if (day.dayOfWeek() == Qt::Saturday || day.dayOfWeek() == Qt::Sunday)
        return true;
    // Month and day pairs, checked the same way in every year.
    static constexpr int fixedHolidays[][2] = {{1, 1}, {3, 15}, {5, 1}, {8, 20}, {10, 23}, {11, 1}, {12, 25}, {12, 26}};
    for (const auto &h : fixedHolidays) {
        if (day.month() == h[0] && day.day() == h[1])
            return true;
    }
    const QDate easter = easterMonday(day.year());
    // Good Friday has been a public holiday since 2017; logs of earlier years stay as they were.
    if (day.year() >= 2017 && day == easter.addDays(-3))
        return true;
    return day == easter || day == whitMonday(day.year());
}

QDate drawDay(PeriodKind kind, const QDate &day, CalendarRng &rng)
{
    switch (kind) {
    case PeriodKind::Year: {
        const QDate first(day.year(), 1, 1);
        // For example, a leap year draws an offset from 0 to 365, giving 366 days in all.
        return first.addDays(drawBetween(rng, 0, first.daysInYear() - 1));
    }
    case PeriodKind::Quarter: {
        const DateRange quarter = periodBounds(kind, day);
        // The offset reaches the quarter's last day: for a quarter from 1 January to 31 March of a
        // non-leap year daysTo is 89, so any of 90 days can come.
        return quarter.first.addDays(drawBetween(rng, 0, int(quarter.first.daysTo(quarter.last))));
    }
    case PeriodKind::Month:
        return QDate(day.year(), day.month(), drawBetween(rng, 1, day.daysInMonth()));
    case PeriodKind::Week:
        // Offsets 0 to 7 run from Monday to the following Monday, eight days.
        return mondayOf(day).addDays(drawBetween(rng, 0, 7));
    case PeriodKind::Day:
    case PeriodKind::Range:
        // A single day and an explicit range are not drawn here; both return the given day
        // unchanged.
        break;
    }
    return day;
}

QDate drawDayUnderChoice(PeriodKind kind, DayChoice choice, const QDate &day, CalendarRng &rng)
{
    if (kind == PeriodKind::Day)
        return satisfiesDayChoice(choice, day) ? day : QDate();
    // Every year, quarter, month and eight-day week holds days of both kinds, so this ends.
    for (;;) {
        const QDate drawn = drawDay(kind, day, rng);
        if (satisfiesDayChoice(choice, drawn))
            return drawn;
    }
}

int countEligibleDays(PeriodKind kind, DayChoice choice, const QDate &day)
{
    QDate first;
    QDate last;
    switch (kind) {
    case PeriodKind::Year:
        first = QDate(day.year(), 1, 1);
        last = QDate(day.year(), 12, 31);
        break;
    case PeriodKind::Quarter:
        return countEligibleDaysBetween(periodBounds(kind, day).first, periodBounds(kind, day).last, choice);
    case PeriodKind::Month:
        first = QDate(day.year(), day.month(), 1);
        last = first.addDays(day.daysInMonth() - 1);
        break;
    case PeriodKind::Week:
        // The counted days run from Tuesday to the following Monday.
        first = mondayOf(day).addDays(1);
        last = first.addDays(6);
        break;
    case PeriodKind::Day:
    case PeriodKind::Range:
        first = last = day;
        break;
    }
    return countEligibleDaysBetween(first, last, choice);
}

int countEligibleDaysBetween(const QDate &first, const QDate &last, DayChoice choice)
{
    if (!first.isValid() || !last.isValid() || last < first)
        return 0;
    if (choice == DayChoice::AnyDay)
        return int(first.daysTo(last)) + 1;
    int count = 0;
    for (QDate d = first; d <= last; d = d.addDays(1)) {
        if (satisfiesDayChoice(choice, d))
            ++count;
    }
    return count;
}

QDate drawDayBetween(const QDate &first, const QDate &last, DayChoice choice, CalendarRng &rng)
{
    // An invalid bound or a reversed range gives an invalid date, as does a range with no eligible
    // day.
    if (!first.isValid() || !last.isValid() || last < first)
        return {};
    const int span = int(first.daysTo(last));
    // Redraws end quickly whenever eligible days are not rare; after many misses the draw
    // picks among the eligible days directly, so a range without any ends too.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const QDate drawn = first.addDays(drawBetween(rng, 0, span));
        if (satisfiesDayChoice(choice, drawn))
            return drawn;
    }
    const int eligible = countEligibleDaysBetween(first, last, choice);
    if (eligible == 0)
        return {};
    // k picks the k-th eligible day counting from 0, and the && decrements k only on eligible
    // days. For example, with 3 eligible days and k = 1 the second eligible day is returned.
    int k = drawBetween(rng, 0, eligible - 1);
    for (QDate d = first; d <= last; d = d.addDays(1)) {
        if (satisfiesDayChoice(choice, d) && k-- == 0)
            return d;
    }
    return {};
}

bool satisfiesDayChoice(DayChoice choice, const QDate &d)
{
    switch (choice) {
    case DayChoice::AnyDay:
        return true;
    case DayChoice::WorkingDaysOnly:
        return !isNonWorkingDay(d);
    case DayChoice::NonWorkingDaysOnly:
        return isNonWorkingDay(d);
    }
    // Reached only for a value outside the three enumerators, which then allows no day.
    return false;
}

} // namespace zirp
