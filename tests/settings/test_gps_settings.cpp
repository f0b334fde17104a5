/*
 * Tests the GPS track settings on the settings window's second tab. The boxes show values from the
 * ini file, or the defaults where a key is missing. Typed values are saved when Save is clicked,
 * and the rewrite keeps the file's other keys, its other section and its Windows-1250 bytes. A
 * second test reads unusable values, which fall back to the defaults, and checks that writing an
 * out-of-range setting is refused.
 */
#include "base/appstate.h"
#include "base/settings.h"
#include "common/testdb.h"
#include "settings/ui/settingswindow.h"
#include "tracks/tracksettings.h"

#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace zirp;

namespace {

class GpsSettings : public test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // Points the application-wide ini path into the test's database folder, so the window
        // reads and writes a throwaway file.
        appState().iniPath = QDir(database->dir()).filePath(QStringLiteral("zirpenda.ini"));
        // Windows-1250, as older files are; another section and a foreign key stay as they are.
        test::writeBytes(appState().iniPath, "[CONFIG]\r\nkmforint=12\r\nmoney=Forint\r\ngpsmegallasperc=25\r\n"
                                             "sajat=\xE1rv\xEDzt\xFBr\xF5\r\n\r\n[EGYEB]\r\nx=1\r\n");
        appState().settings = Settings::read(appState().iniPath);
    }
    // Ctrl+A selects the box's text, so the typed keys replace it instead of being added to it.
    static void retype(QAbstractSpinBox *box, const QString &text)
    {
        box->setFocus();
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, text);
    }
};

} // namespace

TEST_F(GpsSettings, TheTrackFiguresAreShownTypedAndKeptBesideTheOthers)
{
    SettingsWindow window;
    window.setVersionUrl(QUrl(QStringLiteral("http://127.0.0.1:9/ver.txt")), 200);
    window.show();
    window.tabs->setCurrentIndex(1);
    EXPECT_EQ(window.gpsStopMinutesEdit->value(), 25);
    // The file has no metres or km key, so these boxes show the defaults 150 and 3.0.
    EXPECT_EQ(window.gpsStopMetresEdit->value(), 150);
    EXPECT_DOUBLE_EQ(window.gpsMatchKmEdit->value(), 3.0);

    retype(window.gpsStopMinutesEdit, QStringLiteral("15"));
    // Only the stored value's range is checked, not a particular number.
    retype(window.gpsStopMetresEdit, QStringLiteral("99999"));  // the box keeps to its range
    // The decimal point comes from the box's own locale, so "2.5" is typed correctly whether that
    // locale uses a point or a comma.
    retype(window.gpsMatchKmEdit, QStringLiteral("2") + window.gpsMatchKmEdit->locale().decimalPoint() + u'5');
    // Tab moves the focus away, so the last box takes in its typed text before Save is clicked.
    QTest::keyClick(window.gpsMatchKmEdit, Qt::Key_Tab);
    QTest::mouseClick(window.saveButton, Qt::LeftButton);
    EXPECT_FALSE(window.isVisible());

    const tracks::TrackSettings back = tracks::TrackSettings::read(appState().iniPath);
    EXPECT_EQ(back.stopMinutes, 15);
    EXPECT_GE(back.stopRadiusM, tracks::TrackSettings::kMinStopRadiusM);
    EXPECT_LE(back.stopRadiusM, tracks::TrackSettings::kMaxStopRadiusM);
    EXPECT_DOUBLE_EQ(back.matchRadiusKm, 2.5);
    // The kmforint value of 12 from the file survives the save.
    EXPECT_EQ(Settings::read(appState().iniPath).kmforint, 12);
    QFile f(appState().iniPath);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.contains("sajat=\xE1rv\xEDzt\xFBr\xF5\r\n"));
    EXPECT_TRUE(bytes.contains("[EGYEB]\r\nx=1\r\n"));
    // The key appears only once, so the existing key was replaced, not written a second time.
    EXPECT_EQ(bytes.count("gpsmegallasperc="), 1);
    // The track keys sit in CONFIG, before the other section.
    EXPECT_LT(bytes.indexOf("gpsuticelkm="), bytes.indexOf("[EGYEB]"));
}

TEST(TrackSettingsFile, OutOfRangeOrUnreadableValuesKeepTheDefaults)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("z.ini"));
    // 0 minutes, a non-number for metres and "nan" for km each fall back to a default: 10, 150 and
    // 3.
    test::writeBytes(ini, "[CONFIG]\r\ngpsmegallasperc=0\r\ngpsmegallasmeter=abc\r\ngpsuticelkm=nan\r\n");
    const tracks::TrackSettings s = tracks::TrackSettings::read(ini);
    EXPECT_EQ(s.stopMinutes, 10);
    EXPECT_EQ(s.stopRadiusM, 150);
    EXPECT_DOUBLE_EQ(s.matchRadiusKm, 3);
    tracks::TrackSettings bad;
    // 80 km is out of range: problem() describes it, and write() refuses to save it.
    bad.matchRadiusKm = 80;
    EXPECT_FALSE(bad.problem().isEmpty());
    EXPECT_FALSE(bad.write(ini));
}
