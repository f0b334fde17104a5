// The texts the manual booking window shows, worked out without the window.
#include "booking/bookingview.h"

#include <gtest/gtest.h>

using namespace zirp;

// Covers one week, 4 to 10 March 2024, Monday to Sunday. The second item depends only on whether
// the day is a weekday or a weekend day, and the third names the weekday.
TEST(ManualWindowTexts, RepeatItemsNameTheChosenDaysWeekday)
{
    struct Case {
        QDate day;
        const char *second;
        const char *third;
    };
    const Case cases[] = {
        {QDate(2024, 3, 4), "Minden munkanap", "Minden hétfő"},
        {QDate(2024, 3, 5), "Minden munkanap", "Minden kedd"},
        {QDate(2024, 3, 6), "Minden munkanap", "Minden szerda"},
        {QDate(2024, 3, 7), "Minden munkanap", "Minden csütörtök"},
        {QDate(2024, 3, 8), "Minden munkanap", "Minden péntek"},
        {QDate(2024, 3, 9), "Minden munkaszüneti nap", "Minden szombat"},
        {QDate(2024, 3, 10), "Minden munkaszüneti nap", "Minden vasárnap"},
    };
    for (const Case &c : cases) {
        const QStringList items = repeatItemTexts(c.day);
        ASSERT_EQ(items.size(), 4);
        EXPECT_EQ(items[0], QStringLiteral("Minden nap"));
        // The weekday name is streamed so a failing second item shows which day it was.
        EXPECT_EQ(items[1], QString::fromUtf8(c.second)) << c.third;
        EXPECT_EQ(items[2], QString::fromUtf8(c.third));
        EXPECT_EQ(items[3], QStringLiteral("Az adott hét napjai"));
    }
}

// Numbers group thousands with a space and use a comma for decimals. Liters always show two
// decimals and " L". Cost is whole, followed by the given currency text. An empty leg code gives
// an empty cell.
TEST(ManualWindowTexts, GridCellsUseTheRegionalNumberForms)
{
    EXPECT_EQ(legDisplayText("E"), QStringLiteral("/"));
    EXPECT_EQ(legDisplayText("K"), QStringLiteral("|"));
    EXPECT_EQ(legDisplayText("V"), QStringLiteral("\\"));
    EXPECT_EQ(legDisplayText(QString()), QString());
    EXPECT_EQ(kmDisplayText(1234567), QStringLiteral("1 234 567"));
    EXPECT_EQ(kmDisplayText(0), QStringLiteral("0"));
    EXPECT_EQ(litersDisplayText(2.78), QStringLiteral("2,78 L"));
    EXPECT_EQ(litersDisplayText(1234.5), QStringLiteral("1 234,50 L"));
    EXPECT_EQ(litersDisplayText(0), QStringLiteral("0,00 L"));
    EXPECT_EQ(costDisplayText(1027, QStringLiteral("Ft")), QStringLiteral("1 027 Ft"));
    EXPECT_EQ(costDisplayText(12, QStringLiteral("EUR")), QStringLiteral("12 EUR"));
}

// Summed totals print liters with two decimals even at zero. The empty-month line prints a plain
// "0 liter" instead.
TEST(ManualWindowTexts, TotalsLines)
{
    EXPECT_EQ(monthTotalsLine(1244, 93.3, 23240, QStringLiteral("Forint")),
              QStringLiteral("HAVI - Összesen: 1 244 km, 93,30 liter, 23 240 Forint"));
    EXPECT_EQ(yearTotalsLine(0, 0, 0, QStringLiteral("Euro")), QStringLiteral("ÉVES - Összesen: 0 km, 0,00 liter, 0 Euro"));
    EXPECT_EQ(emptyMonthTotalsLine(QStringLiteral("Forint")), QStringLiteral("HAVI - Összesen: 0 km, 0 liter, 0 Forint"));
}

// The short text is the name with country, town and address. The long text adds prior and id. A
// period is "yyyy.MM", and the new-period item parses to an invalid date.
TEST(ManualWindowTexts, DestinationItemsAndPeriods)
{
    BookingDestination d;
    d.id = 17;
    d.name = QStringLiteral("Alfa Kft");
    d.countryCode = QStringLiteral("AUT");
    d.townName = QStringLiteral("Wien");
    d.address = QStringLiteral("Ring 1");
    d.prior = 3;
    EXPECT_EQ(destinationShortText(d), QStringLiteral("Alfa Kft (AUT / Wien / Ring 1)"));
    EXPECT_EQ(destinationLongText(d), QStringLiteral("Alfa Kft (AUT / Wien / Ring 1) prior: 3 id: 17"));

    EXPECT_EQ(periodOf(QDate(2004, 1, 31)), QStringLiteral("2004.01"));
    EXPECT_EQ(periodFirstDay(QStringLiteral("2004.12")), QDate(2004, 12, 1));
    EXPECT_FALSE(periodFirstDay(newPeriodText()).isValid());
}
