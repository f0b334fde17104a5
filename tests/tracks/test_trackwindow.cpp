/*
 * Drives TrackImportWindow through a whole GPX import against a test database. The fixture adds a
 * car and a partner, points the app's ini path into the database directory and saves a two-day
 * track file. Each test calls setFiles, clicks readButton to fill the preview grid, and only then
 * uses bookButton. Bookings are checked by counting rows in the utazas table and through
 * outcome(). Settings are written to the ini before the window is built so the window starts from
 * them.
 */
#include "base/appstate.h"
#include "base/ui/prompt.h"
#include "common/testdb.h"
#include "data/database.h"
#include "tracks/gpxfixture.h"
#include "tracks/tracksettings.h"
#include "tracks/ui/trackimportwindow.h"

#include <QCheckBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>

using namespace zirp;
using zirp::test::DbTest;
using zirp::test::Drive;
using zirp::test::town;

namespace {

const QString kPlate = QStringLiteral("GPS-002");

class TrackWindowTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        zirp::test::addCar(kPlate, 1, 7.5, 1);
        zirp::test::addPartner(kPlate, QStringLiteral("Alfa Kft."), 6, 40);
        // The ini sits beside the test database, so settings written by one test stay inside that
        // test's directory.
        appState().iniPath = QDir(database->dir()).filePath(QStringLiteral("zirpenda.ini"));
        // Two days: to Vác and back on the 4th, to Tata (no destination there) and back on the 5th.
        Drive d(town(QStringLiteral("Budapest")), QStringLiteral("2024-03-04 08:00"));
        // The day-long stay after returning to Budapest moves the rest of the track onto the next
        // day, which gives one preview row per day.
        d.driveTo(town(QStringLiteral("Vác"))).stay(30).driveTo(town(QStringLiteral("Budapest"))).stay(24 * 60, 0, 600);
        d.driveTo(town(QStringLiteral("Tata"))).stay(30).driveTo(town(QStringLiteral("Budapest")));
        file = QDir(database->dir()).filePath(QStringLiteral("két nap.gpx"));
        d.save(file);
    }
    // Counts booked trips. It stays 0 until bookButton is clicked, which shows that reading and
    // editing the preview write nothing.
    static qint64 trips() { return scalarInt(QStringLiteral("SELECT COUNT(*) FROM utazas")); }
    QString file;
};

} // namespace

TEST_F(TrackWindowTest, PreviewRowsAreTakenOrLeftAndBookedInOneStep)
{
    TrackImportWindow w(kPlate);
    w.show();
    w.setFiles({file});
    QTest::mouseClick(w.readButton, Qt::LeftButton);
    // proposal() is checked before its ok field is read, so a failed read stops the test instead
    // of dereferencing null.
    ASSERT_TRUE(w.proposal() && w.proposal()->ok);
    ASSERT_EQ(w.preview->rowCount(), 2);
    QTableWidget *grid = w.preview;
    EXPECT_EQ(grid->item(0, TrackImportWindow::DayColumn)->text(), QStringLiteral("2024.03.04"));
    // The same 80 km is expected to land in utazas.km once the row is booked with the stored km.
    EXPECT_EQ(grid->item(0, TrackImportWindow::StoredKmColumn)->text(), QStringLiteral("80"));
    EXPECT_EQ(grid->item(0, TrackImportWindow::TakeColumn)->checkState(), Qt::Checked);
    // The unknown stop is proposed as a new destination and left until taken.
    EXPECT_EQ(grid->item(1, TrackImportWindow::TakeColumn)->checkState(), Qt::Unchecked);
    EXPECT_TRUE(grid->item(1, TrackImportWindow::ToColumn)->text().contains(QStringLiteral("Tata")));
    EXPECT_TRUE(grid->item(1, TrackImportWindow::StatusColumn)->text().contains(QStringLiteral("új úticél")));

    // Taking the second row with the keyboard, and the stored km for all.
    grid->setFocus();
    grid->setCurrentCell(1, TrackImportWindow::TakeColumn);
    // Space on the current Take cell toggles its check state, as a mouse click would.
    QTest::keyClick(grid, Qt::Key_Space);
    EXPECT_EQ(grid->item(1, TrackImportWindow::TakeColumn)->checkState(), Qt::Checked);
    // The all-stored box sets UseStored in every row, and the summary then counts both taken rows
    // as to be booked.
    w.allStoredCheck->setChecked(true);
    EXPECT_EQ(grid->item(0, TrackImportWindow::UseStoredColumn)->checkState(), Qt::Checked);
    EXPECT_TRUE(w.summary->text().contains(QStringLiteral("2 könyvelendő")));

    // Enter in the start reading field books nothing and keeps the window open.
    w.startKmEdit->setFocus();
    QTest::keyClicks(w.startKmEdit, QStringLiteral("15000"));
    // Return in the reading field must not trigger the book button as a default action.
    QTest::keyClick(w.startKmEdit, Qt::Key_Return);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(trips(), 0);

    prompt::clearShown();
    QTest::mouseClick(w.bookButton, Qt::LeftButton);
    // On failure the texts of every prompt shown are printed, so the reason the booking was
    // refused is visible.
    ASSERT_TRUE(w.outcome() && w.outcome()->ok) << prompt::shownTexts().join(u'\n').toStdString();
    EXPECT_EQ(trips(), 2);
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT km FROM utazas WHERE datum = '2024-03-04'")), 80);
    // Taking the Tata row adds it as exactly one new destination.
    EXPECT_EQ(w.outcome()->destinations, 1);
    EXPECT_EQ(w.outcome()->readings, 3);
    EXPECT_FALSE(w.isVisible());
}

TEST_F(TrackWindowTest, AFileReadBeforeIsRefusedAndEscapeCloses)
{
    {
        // This unshown first window books the file, so the second window meets it as already read.
        // It is destroyed at the end of the block.
        TrackImportWindow w(kPlate);
        w.setFiles({file});
        QTest::mouseClick(w.readButton, Qt::LeftButton);
        QTest::mouseClick(w.bookButton, Qt::LeftButton);
        ASSERT_TRUE(w.outcome() && w.outcome()->ok);
    }
    TrackImportWindow w(kPlate);
    w.show();
    w.setFiles({file});
    prompt::clearShown();
    QTest::mouseClick(w.readButton, Qt::LeftButton);
    // Exactly one prompt is shown for the refused file, the preview stays empty and booking stays
    // disabled.
    ASSERT_EQ(prompt::shown().size(), 1);
    EXPECT_TRUE(prompt::shown()[0].text.contains(QStringLiteral("már be lett olvasva")));
    EXPECT_EQ(w.preview->rowCount(), 0);
    EXPECT_FALSE(w.bookButton->isEnabled());
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
}

TEST_F(TrackWindowTest, FitsTheSmallScreenAndTakesItsSettings)
{
    // These values differ from the defaults, so the spin boxes can only show them if the window
    // read the ini.
    tracks::TrackSettings s;
    s.stopMinutes = 20;
    s.stopRadiusM = 200;
    s.matchRadiusKm = 2.5;
    ASSERT_TRUE(s.write(appState().iniPath));
    TrackImportWindow w(kPlate);
    w.show();
    // The frame must fit a 1366×768 screen.
    EXPECT_LE(w.frameGeometry().width(), 1366);
    EXPECT_LE(w.frameGeometry().height(), 768);
    EXPECT_EQ(w.stopMinutesEdit->value(), 20);
    EXPECT_EQ(w.stopMetresEdit->value(), 200);
    EXPECT_DOUBLE_EQ(w.matchKmEdit->value(), 2.5);
    // Reading the file back shows that opening the window left the written settings in place.
    const tracks::TrackSettings back = tracks::TrackSettings::read(appState().iniPath);
    EXPECT_EQ(back.stopMinutes, 20);
    EXPECT_DOUBLE_EQ(back.matchRadiusKm, 2.5);
}
