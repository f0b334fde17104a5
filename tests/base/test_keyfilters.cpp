/*
 * Sends real key events through Qt's test helpers into line edits that carry a key filter, and
 * into a memo field, then checks the text left in each. Each table case builds its own Field, so
 * no text or filter state carries over from one case to the next. Typed cases send the text one
 * key at a time, and pasted cases go through the system clipboard and Ctrl+V, so the filter is
 * checked on both paths. The editing test chains its steps: each expectation depends on the text
 * and cursor left by the one before.
 */
#include "base/ui/keyfilters.h"
#include "base/ui/widgetkit.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <QTest>
#include <gtest/gtest.h>

using namespace zirp;

namespace {

// A line edit with the filter installed before any key arrives, then shown and focused so the
// test's key clicks reach it as they would reach the field a user is typing in.
struct Field {
    QLineEdit edit;
    explicit Field(KeyFilter kind)
    {
        installKeyFilter(&edit, kind);
        edit.show();
        edit.setFocus();
    }
};

} // namespace

TEST(KeyFilters, TypedOrPastedCharactersAreKeptChangedOrDropped)
{
    // One row holds the filter, how the text arrives, the input and the text expected afterwards.
    // For example, Decimal typed "7.5" shows "7,5" because the point becomes a comma, while
    // Numeric drops letters, points, commas and blanks alike and keeps "1234".
    struct Case {
        KeyFilter kind;
        bool pasted;  // through the clipboard and Ctrl+V instead of typed
        const char *text;
        const char *shown;
    } cases[] = {
        {KeyFilter::Numeric, false, "1a2.3,4 ", "1234"},
        {KeyFilter::Decimal, false, "7,5", "7,5"},
        {KeyFilter::Decimal, false, "7.5", "7,5"},
        {KeyFilter::Decimal, false, "1x2 5", "125"},
        {KeyFilter::DecimalComma, false, "612.5", "612,5"},
        {KeyFilter::Plate, false, "abc 1'2", "ABC12"},
        {KeyFilter::UpperCase, false, "hun", "HUN"},
        {KeyFilter::Numeric, true, "1 600 ccm", "1600"},
        {KeyFilter::Decimal, true, "7.5 l", "7,5"},
        {KeyFilter::Plate, true, "abc 123", "ABC123"},
    };
    for (const Case &c : cases) {
        Field f(c.kind);
        if (c.pasted) {
            QApplication::clipboard()->setText(QString::fromLatin1(c.text));
            QTest::keyClick(&f.edit, Qt::Key_V, Qt::ControlModifier);
        } else {
            QTest::keyClicks(&f.edit, QString::fromLatin1(c.text));
        }
        // The input is streamed on failure so the failing row can be told apart.
        EXPECT_EQ(f.edit.text(), QString::fromLatin1(c.shown)) << c.text;
    }
}

TEST(KeyFilters, EditingKeysPass)
{
    Field f(KeyFilter::Decimal);
    QTest::keyClicks(&f.edit, QStringLiteral("1,5"));
    // Ctrl+A selects the old value, so what is typed replaces it.
    QTest::keyClick(&f.edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(&f.edit, QStringLiteral("200000"));
    EXPECT_EQ(f.edit.text(), QStringLiteral("200000"));
    // Home, Delete, End, arrows and Backspace edit as anywhere else.
    QTest::keyClick(&f.edit, Qt::Key_Home);
    // From "200000": Home then Delete removes the leading 2, leaving "00000".
    QTest::keyClick(&f.edit, Qt::Key_Delete);
    QTest::keyClick(&f.edit, Qt::Key_End);
    QTest::keyClick(&f.edit, Qt::Key_Left);
    QTest::keyClick(&f.edit, Qt::Key_Backspace);
    QTest::keyClick(&f.edit, Qt::Key_Right);
    QTest::keyClicks(&f.edit, QStringLiteral("9"));
    // End then Left puts the cursor before the last 0, Backspace removes the 0 before it to give
    // "0000", Right returns to the end, and typing 9 gives "00009".
    EXPECT_EQ(f.edit.text(), QStringLiteral("00009"));
    // Undo, copy and cut reach the field.
    QTest::keyClick(&f.edit, Qt::Key_Z, Qt::ControlModifier);
    // This only asks that undo changed the text, not which earlier state it went back to.
    EXPECT_NE(f.edit.text(), QStringLiteral("00009"));
    QTest::keyClick(&f.edit, Qt::Key_A, Qt::ControlModifier);
    // Ctrl+A comes first so that copy and cut act on the whole value. The clipboard must then hold
    // exactly what was selected, and the cut must leave the field empty.
    const QString before = f.edit.text();
    QTest::keyClick(&f.edit, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), before);
    QTest::keyClick(&f.edit, Qt::Key_X, Qt::ControlModifier);
    EXPECT_TRUE(f.edit.text().isEmpty());
}

TEST(MemoField, TabMovesOnAndCtrlTabTypesATab)
{
    QWidget form;
    auto *layout = new QVBoxLayout(&form);
    // The memo comes from kit::memo and shares a form with a plain line edit, so a Tab that moves
    // focus has somewhere to go.
    QPlainTextEdit *memo = zirp::kit::memo(QStringLiteral("Memo2"), &form);
    auto *next = new QLineEdit(&form);
    layout->addWidget(memo);
    layout->addWidget(next);
    form.show();
    // The form is made the active window so that the focus changes caused by Tab land on its
    // widgets.
    QApplication::setActiveWindow(&form);
    memo->setFocus();
    QTest::keyClicks(memo, QStringLiteral("Olajcsere"));
    QTest::keyClick(memo, Qt::Key_Tab, Qt::ControlModifier);
    QTest::keyClicks(memo, QStringLiteral("x"));
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("Olajcsere\tx"));
    QTest::keyClick(memo, Qt::Key_Tab);
    EXPECT_TRUE(next->hasFocus());
    // The plain Tab moved focus on without adding a character to the memo.
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("Olajcsere\tx"));
    // Shift+Backtab in the next field brings focus back to the memo.
    QTest::keyClick(next, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(memo->hasFocus());
}
