// The manual booking window opens the track import for the car it shows, through the shell's
// wiring of the windows, and shows the month again afterwards.
#include "booking/manual_window_fixture.h"
#include "shell/ui/menuitems.h"
#include "shell/ui/windows.h"
#include "tracks/ui/trackimportwindow.h"

#include <QApplication>
#include <QTimer>
#include <memory>

using namespace zirp;
using namespace zirp::test;

// Finds the manual booking entry among the shell's command windows, creates its dialog, opens a
// period and clicks the GPS import button. A zero timer records the name and title of the modal
// window that opens, then closes it with Escape. Afterwards the booking window must still be
// visible and on its second page.
TEST_F(ManualWindowTest, TheMonthViewOpensTheTrackImportForItsCar)
{
    const QList<CommandWindow> windows = commandWindows();
    const auto it = std::find_if(windows.begin(), windows.end(),
                                 [](const CommandWindow &c) { return c.itemName == menu::ManualBooking; });
    ASSERT_NE(it, windows.end());
    std::unique_ptr<QDialog> dialog(it->create(nullptr, nullptr));
    auto *w = qobject_cast<ManualBookingWindow *>(dialog.get());
    ASSERT_NE(w, nullptr);
    openPeriod(*w, QStringLiteral("Új időszak"));
    EXPECT_EQ(w->tracksButton->text(), QStringLiteral("Utak beolvasása GPS-ből..."));

    QString opened;
    QTimer::singleShot(0, [&] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            opened = modal->objectName() + u' ' + modal->windowTitle();
            QTest::keyClick(modal, Qt::Key_Escape);
        }
    });
    // The click returns only after the modal import window has closed.
    QTest::mouseClick(w->tracksButton, Qt::LeftButton);
    EXPECT_EQ(opened, QStringLiteral("Tutak_gps Utak beolvasása GPS-ből – ") + kPlate);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->pages->currentIndex(), 1);
}
