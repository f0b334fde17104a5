#pragma once
#include "data/destinations.h"
#include "data/trips.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtGlobal>

namespace zirp {

// What the manual booking window shows, apart from the trip rules themselves: the cars and
// periods to choose from, the month's trips with their display texts, the totals lines and
// the item texts of its lists.

// ---- Cars and periods ------------------------------------------------------------------------

// The last item of the period list.
QString newPeriodText();

// Months in which the car has trips, as "yyyy.MM" in time order, then "Új időszak".
QStringList bookingPeriods(const QString &plate);

// First day of a "yyyy.MM" period; invalid for "Új időszak" or any other text.
QDate periodFirstDay(const QString &period);

// "yyyy.MM" of a day, as the period list writes months.
QString periodOf(const QDate &day);

// Start day of the newest price period of a fuel type; invalid when the fuel has no price.
QDate latestPriceStart(int fuelType);

// ---- The month grid ------------------------------------------------------------------------

// One trip of the month as the grid holds it: the stored values, hidden ones included.
using MonthTrip = TripRow;

// The car's trips in the month of `day` with their towns, by date and then by id.
QList<MonthTrip> loadMonthTrips(const QString &plate, const QDate &day);

// Cell texts of the grid.
QString legDisplayText(const QString &leg);                          // "/", "|", "\"
QString kmDisplayText(qint64 km);                                    // "#,##0"
QString litersDisplayText(double liters);                            // "#,##0.#0 L"
QString costDisplayText(qint64 cost, const QString &shortMoney);     // "#,##0 Ft"

// ---- Totals lines --------------------------------------------------------------------------

QString monthTotalsLine(qint64 km, double liters, qint64 cost, const QString &money);
QString yearTotalsLine(qint64 km, double liters, qint64 cost, const QString &money);
// The lines of a month not begun yet, before anything is summed.
QString emptyMonthTotalsLine(const QString &money);
QString emptyYearTotalsLine(const QString &money);

// ---- Destinations of the entry panel ----------------------------------------------------------

using BookingDestination = Destination;

// The car's destinations with their towns, by name.
QList<BookingDestination> carDestinations(const QString &plate);
// The car's destinations whose town has a stored distance to `fromTown`, either direction, by name.
QList<BookingDestination> reachableDestinations(const QString &plate, int fromTown);

// "name (HUN / town / address)" of the stop lists.
QString destinationShortText(const BookingDestination &d);
// The short form up to the address, then ") prior: p id: n" for the single-trip combo.
QString destinationLongText(const BookingDestination &d);

// A rest day in the stop list.
QString restDayText();

// ---- Repeat choices --------------------------------------------------------------------------

// The four items of a repeat group for a chosen day: every day, working days (or rest days
// for a weekend day), the same weekday, the days of the week.
QStringList repeatItemTexts(const QDate &day);
// What the groups hold before their first rebuild.
QStringList initialSingleRepeatItems();
QStringList initialRoundRepeatItems();

// ---- Messages --------------------------------------------------------------------------------

// No fuel price for the day a booking starts from; with the day when "Új" finds none.
QString noRestDayPriceMessage(const QDate &day);
QString noPeriodChosenMessage();
QString destinationNotChosenMessage();
QString destinationNotReadableMessage();
QString deleteWarningMessage();
QString deleteToldYouMessage();
QString deleteConfirmMessage();

} // namespace zirp
