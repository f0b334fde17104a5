#include "base/ui/datepicker.h"

#include <QApplication>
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
        {"2024.12.1", QDate(2024, 12, 1)},  // a short last section still counts
    };
    for (const TypedDate &c : cases) {
        auto d = openedPicker(QDate(2026, 12, 31));
        QTest::keyClicks(d.get(), QString::fromLatin1(c.typed));
        QTest::keyClick(d.get(), Qt::Key_Return);  // Enter settles the text
        EXPECT_EQ(d->date(), c.expected) << c.typed << " shows " << d->text().toStdString();
    }
}

TEST(DatePicker, TwentyNinthOfFebruaryOfACommonYearStopsAtTheMonthsEnd)
{
    auto d = openedPicker(QDate(2026, 12, 31));
    QTest::keyClicks(d.get(), QStringLiteral("2023.2.29"));
    QTest::keyClick(d.get(), Qt::Key_Return);
    // No 29 February exists in 2023: the day stops at the month's last, in sight; it never runs
    // into March or another section.
    EXPECT_EQ(d->date(), QDate(2023, 2, 28));
}

TEST(DatePicker, LeavingWithTabKeepsWhatWasTyped)
{
    QWidget form;
    QDateEdit *d = zirp::makeDatePicker(QStringLiteral("d"), &form);
    auto *next = new QDateEdit(&form);
    next->move(0, 40);
    form.show();
    QApplication::setActiveWindow(&form);
    d->setDate(QDate(2026, 12, 31));
    d->setFocus(Qt::TabFocusReason);
    d->setSelectedSection(QDateTimeEdit::YearSection);
    QTest::keyClicks(d, QStringLiteral("2024.12.1"));
    QTest::keyClick(d, Qt::Key_Tab);
    EXPECT_TRUE(next->hasFocus());
    EXPECT_EQ(d->date(), QDate(2024, 12, 1));
}
