#pragma once
#include "data/period.h"

#include <QDate>
#include <random>

namespace zirp {

// Which days may carry a generated trip, in the order of the window's radio group.
enum class DayChoice { AnyDay = 0, WorkingDaysOnly = 1, NonWorkingDaysOnly = 2 };

// Every draw goes through one generator that the caller seeds once.
using CalendarRng = std::mt19937;

QDate easterMonday(int year);
QDate whitMonday(int year);  // Easter Monday + 49 days

// Saturdays, Sundays, the fixed public holidays, Easter Monday and Whit Monday, and
// from 2017 on Good Friday.
// Days moved by decree (bridge days, working Saturdays) count by their weekday.
bool isNonWorkingDay(const QDate &day);

// Whether the day may carry a generated trip under the choice.
bool satisfiesDayChoice(DayChoice choice, const QDate &day);

// One uniformly drawn day of the period around `day`.
QDate drawDay(PeriodKind kind, const QDate &day, CalendarRng &rng);

// A drawn day that satisfies the choice, redrawn until it does. A one-day period
// whose day does not satisfy the choice gives an invalid date instead of looping.
QDate drawDayUnderChoice(PeriodKind kind, DayChoice choice, const QDate &day, CalendarRng &rng);

// Days of the period that satisfy the choice. With AnyDay a week counts 7; otherwise
// a week counts from its Tuesday to the following Monday.
int countEligibleDays(PeriodKind kind, DayChoice choice, const QDate &day);

// Days from `first` to `last`, both included, that satisfy the choice.
int countEligibleDaysBetween(const QDate &first, const QDate &last, DayChoice choice);

// A uniformly drawn day of first..last that satisfies the choice; an invalid date when none does.
// The draw takes one number per try, as a year's or a month's draw does.
QDate drawDayBetween(const QDate &first, const QDate &last, DayChoice choice, CalendarRng &rng);

} // namespace zirp
