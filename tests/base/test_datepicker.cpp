#include "base/ui/datepicker.h"
#include "base/ui/prompt.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>
#include <functional>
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

// A picker on a form with another field after it, on the 31st of a long month, its year selected.
struct PickerOnForm {
    QWidget form;
    QDateEdit *picker = zirp::makeDatePicker(QStringLiteral("d"), &form);
    QDateEdit *next = new QDateEdit(&form);
    PickerOnForm()
    {
        next->move(0, 40);
        form.show();
        QApplication::setActiveWindow(&form);
        picker->setDate(QDate(2026, 12, 31));
        picker->setFocus(Qt::TabFocusReason);
        picker->setSelectedSection(QDateTimeEdit::YearSection);
    }
};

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

// A day the month does not have is never taken as another day: Enter names it, the field keeps
// the text as typed, and the date is the one the field had before until the day is corrected.
TEST(DatePicker, ADayThatDoesNotExistIsRefusedAndKeptForCorrection)
{
    struct Case {
        const char *typed;
        const char *named;
        QDate corrected;  // after Backspace and "28"
    } cases[] = {
        {"2023.2.29", "2023.02.29", QDate(2023, 2, 28)},
        {"2023.02.30", "2023.02.30", QDate(2023, 2, 28)},
        {"2024.4.31", "2024.04.31", QDate(2024, 4, 28)},
        {"2100.2.29", "2100.02.29", QDate(2100, 2, 28)},
    };
    zirp::prompt::setScripted(true);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        const QDate start(2026, 12, 31);
        auto d = openedPicker(start);
        zirp::prompt::clearShown();
        QTest::keyClicks(d.get(), QString::fromLatin1(c.typed));
        // Named as the day is typed, and again on Enter.
        const QString message = QStringLiteral("A(z) %1 nap nem létezik: a hónap %2 napos. Javítsa a dátumot!")
                                    .arg(QString::fromLatin1(c.named))
                                    .arg(c.corrected.daysInMonth());
        EXPECT_EQ(zirp::prompt::shownTexts(), QStringList{message});
        QTest::keyClick(d.get(), Qt::Key_Return);
        EXPECT_EQ(zirp::prompt::shownTexts(), (QStringList{message, message}));
        // Kept as typed; the date never ran into another month or another day of this one.
        EXPECT_EQ(d->text(), QString::fromLatin1(c.named));
        EXPECT_TRUE(d->date().month() != c.corrected.month() || d->date().day() == c.corrected.daysInMonth())
            << d->date().toString(Qt::ISODate).toStdString();
        // Corrected key by key: Backspace takes the wrong day away, the right one is typed.
        QTest::keyClick(d.get(), Qt::Key_Backspace);
        QTest::keyClicks(d.get(), QStringLiteral("28"));
        QTest::keyClick(d.get(), Qt::Key_Return);
        EXPECT_EQ(d->date(), c.corrected) << d->text().toStdString();
        EXPECT_EQ(zirp::prompt::shownTexts().size(), 2);
    }
    zirp::prompt::setScripted(false);
}

TEST(DatePicker, LeavingADayThatDoesNotExistNamesItAndComesBack)
{
    PickerOnForm f;
    QDateEdit *d = f.picker;
    QDateEdit *next = f.next;
    zirp::prompt::setScripted(true);
    QTest::keyClicks(d, QStringLiteral("2023.2.29"));
    zirp::prompt::clearShown();
    QTest::keyClick(d, Qt::Key_Tab);
    EXPECT_EQ(zirp::prompt::shownTexts().size(), 1);
    EXPECT_EQ(d->text(), QStringLiteral("2023.02.29"));
    // Clicked away: named once the focus has gone, and brought back with the text.
    next->setFocus(Qt::MouseFocusReason);
    QTRY_VERIFY(d->hasFocus());
    EXPECT_EQ(zirp::prompt::shownTexts().size(), 2);
    EXPECT_EQ(d->text(), QStringLiteral("2023.02.29"));
    zirp::prompt::setScripted(false);
}

TEST(DatePicker, LeavingWithTabKeepsWhatWasTyped)
{
    PickerOnForm f;
    QDateEdit *d = f.picker;
    QDateEdit *next = f.next;
    QTest::keyClicks(d, QStringLiteral("2024.12.1"));
    QTest::keyClick(d, Qt::Key_Tab);
    EXPECT_TRUE(next->hasFocus());
    EXPECT_EQ(d->date(), QDate(2024, 12, 1));
}

namespace {

// Ways a user leaves the field before typing a whole date over it.
struct SelectionState {
    const char *name;
    std::function<void(QDateEdit *)> prepare;
};

QLineEdit *editOf(QDateEdit *d)
{
    return d->findChild<QLineEdit *>();
}

const SelectionState selectionStates[] = {
    {"all selected with Ctrl+A", [](QDateEdit *d) { QTest::keyClick(d, Qt::Key_A, Qt::ControlModifier); }},
    {"double click",
     [](QDateEdit *d) { QTest::mouseDClick(editOf(d), Qt::LeftButton, {}, QPoint(6, editOf(d)->height() / 2)); }},
    {"double click then Ctrl+A",
     [](QDateEdit *d) {
         QTest::mouseDClick(editOf(d), Qt::LeftButton, {}, QPoint(6, editOf(d)->height() / 2));
         QTest::keyClick(d, Qt::Key_A, Qt::ControlModifier);
     }},
    {"year selected", [](QDateEdit *d) { d->setSelectedSection(QDateTimeEdit::YearSection); }},
    {"caret at the start", [](QDateEdit *d) { QTest::keyClick(d, Qt::Key_Home); }},
    {"after a paste",
     [](QDateEdit *d) {
         QApplication::clipboard()->setText(QStringLiteral("2025.06.15"));
         QTest::keyClick(d, Qt::Key_A, Qt::ControlModifier);
         QTest::keyClick(d, Qt::Key_V, Qt::ControlModifier);
     }},
};

} // namespace

TEST(DatePicker, AWholeDateTypedOverAnySelectionIsTheTypedDate)
{
    const TypedDate typed[] = {
        {"2027.01.05", QDate(2027, 1, 5)},
        {"2024.10.15", QDate(2024, 10, 15)},
        {"2024.1.5", QDate(2024, 1, 5)},
        {"20230228", QDate(2023, 2, 28)},
    };
    for (const SelectionState &state : selectionStates) {
        for (const TypedDate &c : typed) {
            auto d = openedPicker(QDate(2026, 12, 31));
            d->setSelectedSection(QDateTimeEdit::DaySection);  // somewhere else than the year
            state.prepare(d.get());
            QTest::keyClicks(d.get(), QString::fromLatin1(c.typed));
            QTest::keyClick(d.get(), Qt::Key_Return);
            EXPECT_EQ(d->date(), c.expected) << state.name << ": " << c.typed << " shows " << d->text().toStdString();
        }
    }
}

TEST(DatePicker, APastedDateReplacesTheDateOrNothing)
{
    const struct {
        const char *pasted;
        QDate expected;
    } cases[] = {
        {"2027.01.05", QDate(2027, 1, 5)},
        {"2027.1.5", QDate(2027, 1, 5)},
        {" 2027-01-05 ", QDate(2027, 1, 5)},
        {"2027.02.30", QDate(2026, 12, 31)},  // no such day: the date stays
        {"holnap", QDate(2026, 12, 31)},
        {"2027.01", QDate(2026, 12, 31)},
    };
    for (const auto &c : cases) {
        auto d = openedPicker(QDate(2026, 12, 31));
        QApplication::clipboard()->setText(QString::fromLatin1(c.pasted));
        QTest::keyClick(d.get(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(d.get(), Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(d.get(), Qt::Key_Return);
        EXPECT_EQ(d->date(), c.expected) << c.pasted;
    }
}

TEST(DatePicker, DigitsTypedOverSeveralSectionsStartInTheFirstOfThem)
{
    // Month and day selected (Shift+End from the month): a typed month and day replace them,
    // and a whole date typed there is the whole date, never a year kept with other digits.
    const TypedDate typed[] = {
        {"01.05", QDate(2026, 1, 5)},
        {"0105", QDate(2026, 1, 5)},
        {"2027.01.05", QDate(2027, 1, 5)},
        {"2024.1.5", QDate(2024, 1, 5)},
        {"20230228", QDate(2023, 2, 28)},
    };
    for (const TypedDate &c : typed) {
        auto d = openedPicker(QDate(2026, 12, 31));
        QTest::keyClick(d.get(), Qt::Key_Home);
        for (int i = 0; i < 5; ++i)
            QTest::keyClick(d.get(), Qt::Key_Right);
        QTest::keyClick(d.get(), Qt::Key_End, Qt::ShiftModifier);
        QTest::keyClicks(d.get(), QString::fromLatin1(c.typed));
        QTest::keyClick(d.get(), Qt::Key_Return);
        EXPECT_EQ(d->date(), c.expected) << c.typed << " shows " << d->text().toStdString();
    }
}

TEST(DatePicker, DigitsTypedIntoOneSectionStayThere)
{
    // Selecting a section and typing changes only that section, as before.
    auto d = openedPicker(QDate(2026, 12, 31));
    d->setSelectedSection(QDateTimeEdit::MonthSection);
    QTest::keyClicks(d.get(), QStringLiteral("03"));
    QTest::keyClick(d.get(), Qt::Key_Return);
    EXPECT_EQ(d->date(), QDate(2026, 3, 31));
}
