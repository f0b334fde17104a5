#include "base/ui/datepicker.h"

#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

struct TypedDate {
    const char *typed;
    QDate expected;
};

// The field opens on a day that makes careless clamping show: the 31st of a long month.
std::unique_ptr<QDateEdit> openedPicker(const QDate &start)
{
    std::unique_ptr<QDateEdit> d(zirp::makeDatePicker(QStringLiteral("d"), nullptr));
    d->setDate(start);
    d->show();
    d->setFocus(Qt::TabFocusReason);
    d->setSelectedSection(QDateTimeEdit::YearSection);
    return d;
}

} // namespace

TEST(DatePicker, TypedTheHungarianWayGivesThatDate)
{
    const TypedDate cases[] = {
        {"2024.11.15", QDate(2024, 11, 15)},
        {"2024.12.31", QDate(2024, 12, 31)},
        {"2024.1.5", QDate(2024, 1, 5)},
        {"2024.01.05", QDate(2024, 1, 5)},
        {"20241115", QDate(2024, 11, 15)},
        {"2024.11.15.", QDate(2024, 11, 15)},
        {"2024.2.29", QDate(2024, 2, 29)},
        {"2024.02.29.", QDate(2024, 2, 29)},
        {"2024-3-7", QDate(2024, 3, 7)},
    };
    for (const TypedDate &c : cases) {
        auto d = openedPicker(QDate(2026, 12, 31));
        QTest::keyClicks(d.get(), QString::fromLatin1(c.typed));
        QTest::keyClick(d.get(), Qt::Key_Tab);  // leaving the field settles the text
        EXPECT_EQ(d->date(), c.expected) << c.typed << " shows " << d->text().toStdString();
    }
}

TEST(DatePicker, TwentyNinthOfFebruaryOfACommonYearIsNotTaken)
{
    auto d = openedPicker(QDate(2026, 12, 31));
    QTest::keyClicks(d.get(), QStringLiteral("2023.2.29"));
    QTest::keyClick(d.get(), Qt::Key_Tab);
    // No 29 February exists in 2023: the day is not turned into another month's day.
    EXPECT_EQ(d->date().year(), 2023);
    EXPECT_EQ(d->date().month(), 2);
    EXPECT_NE(d->date(), QDate(2023, 3, 1));
}
