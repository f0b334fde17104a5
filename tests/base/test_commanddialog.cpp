#include "base/ui/commanddialog.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

class Probe : public zirp::CommandDialog {
public:
    using CommandDialog::CommandDialog;
    using CommandDialog::leave;
    bool busy = false;

protected:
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
    const Case cases[] = {{false, false, false}, {true, false, true}, {true, true, false}};
    for (const Case &c : cases) {
        Probe d(nullptr, c.closeBox);
        d.busy = c.busy;
        d.show();
        QTest::keyClick(&d, Qt::Key_F4, Qt::AltModifier);
        QTest::keyClick(&d, Qt::Key_Escape);
        EXPECT_TRUE(d.isVisible()) << c.closeBox;
        d.close();  // the title bar's close box
        EXPECT_EQ(!d.isVisible(), c.closedByCloseBox) << c.closeBox << c.busy;
    }
    Probe d;
    d.show();
    d.leave(QDialog::Rejected);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), QDialog::Rejected);
}
