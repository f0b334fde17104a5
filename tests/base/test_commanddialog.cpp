/*
 * Tests how a CommandDialog can be left and how it behaves as it grows. The ways out are the close
 * box enabled by the constructor's second argument, Alt+F4, Escape and Enter. Probe exposes the
 * protected leave and setEscapeButton and overrides mayClose with a busy flag, so each case can
 * act out work under way.
 */
#include "base/ui/commanddialog.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class Probe : public zirp::CommandDialog {
public:
    using CommandDialog::CommandDialog;
    using CommandDialog::leave;
    using CommandDialog::setEscapeButton;
    bool busy = false;

protected:
    // A busy probe refuses to close, which is what keeps the window in the close-box-while-busy
    // case.
    bool mayClose() const override { return !busy; }
};

} // namespace

TEST(CommandDialog, LeftOnlyThroughItsButtonsUnlessItHasACloseBox)
{
    struct Case {
        bool closeBox;
        bool busy;
        bool closedByCloseBox;
    };
    // Three cases: without a close box close() keeps the window; with one and idle it closes; with
    // one but busy it stays.
    const Case cases[] = {{false, false, false}, {true, false, true}, {true, true, false}};
    for (const Case &c : cases) {
        Probe d(nullptr, c.closeBox);
        d.busy = c.busy;
        d.show();
        // Alt+F4 keeps the window in every case, close box or not.
        QTest::keyClick(&d, Qt::Key_F4, Qt::AltModifier);
        EXPECT_TRUE(d.isVisible()) << c.closeBox;
        d.close();  // the title bar's close box
        EXPECT_EQ(!d.isVisible(), c.closedByCloseBox) << c.closeBox << c.busy;
    }
    Probe d;
    d.show();
    // leave closes without any button or close box and sets the dialog's result.
    d.leave(QDialog::Rejected);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), QDialog::Rejected);
}

TEST(CommandDialog, EscapePressesTheWindowsOwnButtonWhenItCan)
{
    struct Case {
        const char *name;
        bool withButton;
        bool buttonEnabled;
        bool busy;
        bool closes;
    };
    // In the first case no escape button is named, and the "Bezárás" caption alone lets Escape
    // find it. A disabled button or a busy window keeps the window open.
    const Case cases[] = {
        {"not named the escape button: found by its caption", false, true, false, true},
        {"escape button", true, true, false, true},
        {"button disabled (a countdown)", true, false, false, false},
        {"work under way", true, true, true, false},
    };
    for (const Case &c : cases) {
        Probe d;
        d.busy = c.busy;
        auto *close = new QPushButton(QStringLiteral("Bezárás"), &d);
        QObject::connect(close, &QPushButton::clicked, &d, [&d] { d.leave(); });
        close->setEnabled(c.buttonEnabled);
        if (c.withButton)
            d.setEscapeButton(close);
        d.show();
        QTest::keyClick(&d, Qt::Key_Escape);
        EXPECT_EQ(!d.isVisible(), c.closes) << c.name;
    }
}

TEST(CommandDialog, AGrowingWindowKeepsItsCentreUnlessTheUserMovedIt)
{
    Probe centred;
    centred.resize(400, 300);
    centred.show();
    const QPoint centre = centred.frameGeometry().center();
    // The window grows by 100 by 48 pixels, and its frame centre may shift by at most 2 pixels in
    // total.
    centred.resize(500, 348);  // the car window after a save
    EXPECT_LE((centred.frameGeometry().center() - centre).manhattanLength(), 2);

    Probe moved;
    moved.resize(400, 300);
    moved.show();
    // Once the window has been moved, growing keeps its top-left corner instead of its centre.
    moved.move(moved.screen()->availableGeometry().topLeft() + QPoint(20, 30));
    const QPoint corner = moved.pos();
    moved.resize(500, 348);
    EXPECT_EQ(moved.pos(), corner);
}

TEST(CommandDialog, EnterMovesOnAndNeverPressesTheDefaultButton)
{
    Probe d;
    auto *date = new QDateEdit(&d);
    auto *name = new QLineEdit(&d);
    auto *leave = new QPushButton(QStringLiteral("Kilépés"), &d);
    // The button is the default, yet Return on the date field only moves the focus on.
    leave->setDefault(true);
    QObject::connect(leave, &QPushButton::clicked, &d, [&d] { d.leave(); });
    d.show();
    date->setFocus();
    QTest::keyClick(date, Qt::Key_Return);
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(d.focusWidget(), static_cast<QWidget *>(name));
    // Keypad Enter behaves the same as Return and moves on to the button.
    QTest::keyClick(name, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(d.focusWidget(), static_cast<QWidget *>(leave));
    // On a button Enter is that button's press.
    QTest::keyClick(leave, Qt::Key_Return);
    EXPECT_FALSE(d.isVisible());
}

TEST(CommandDialog, EscapeCancelsAnOpenEntryBeforeItLeaves)
{
    Probe d;
    auto *cancel = new QPushButton(QStringLiteral("Mégsem"), &d);
    auto *leave = new QPushButton(QStringLiteral("&Kilépés"), &d);
    QObject::connect(cancel, &QPushButton::clicked, cancel, &QPushButton::hide);
    QObject::connect(leave, &QPushButton::clicked, &d, [&d] { d.leave(); });
    d.show();
    // The first Escape presses "Mégsem", which only hides itself, so the window stays. The
    // "&Kilépés" caption with its mnemonic is still recognised as the way out once that button is
    // enabled.
    QTest::keyClick(&d, Qt::Key_Escape);
    EXPECT_TRUE(d.isVisible());
    EXPECT_FALSE(cancel->isVisible());
    // A way out that cannot be used now (work under way) keeps the window.
    leave->setEnabled(false);
    QTest::keyClick(&d, Qt::Key_Escape);
    EXPECT_TRUE(d.isVisible());
    leave->setEnabled(true);
    QTest::keyClick(&d, Qt::Key_Escape);
    EXPECT_FALSE(d.isVisible());
    // A window without any button of its own is simply left.
    Probe bare;
    bare.show();
    QTest::keyClick(&bare, Qt::Key_Escape);
    EXPECT_FALSE(bare.isVisible());
}
