// The statistics window driven offscreen: its menu, the pictures of each view, saving, printing.
#include "statistics_fixture.h"

#include "base/appstate.h"
#include "base/codepage.h"
#include "base/ui/prompt.h"
#include "statistics/ui/chartwidget.h"
#include "statistics/ui/statisticswindow.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace zirp;
using namespace zirp::statistics;
using namespace zirp::test;

namespace {

// Runs the statistics window offscreen against a test database holding three refuellings of one
// car, and checks the window by what it shows and writes. Each test opens a fresh window through
// open(), drives it with menu actions, mouse and keys, then reads the chart widget's view, data,
// hover state and rendered picture. Pixel checks take ChartPainter's bar and plot rectangles to
// know where to look, and redHeight and hasColour compare exact colours, so they rely on bars
// filled in pure red. File dialogs and messages go through the prompt queue, which the save tests
// fill with names beforehand.
const QString kPlate = QStringLiteral("ABC123");
const QColor kRed(255, 0, 0);

class StatisticsWindowTest : public DbTest {
protected:
    // The money names must be set before a window is opened, because its axis title is expected to
    // equal them. The odometer readings 1000, 1500 and 2000 are what later give the distance chart
    // two intervals of 500.
    void SetUp() override
    {
        DbTest::SetUp();
        appState().settings.money = QStringLiteral("Forint");
        appState().settings.shortmoney = QStringLiteral("Ft");
        // Three stations whose averages are 20, 200 and 400.
        addRefuelling(kPlate, QStringLiteral("2024-01-01"), 1000, 30, 20, 600, QStringLiteral("Alfa"));
        addRefuelling(kPlate, QStringLiteral("2024-01-08"), 1500, 30, 200, 6000, QStringLiteral("Beta"));
        addRefuelling(kPlate, QStringLiteral("2024-01-15"), 2000, 30, 400, 12000, QStringLiteral("Gamma"));
    }

    // Each call returns a new top-level window owned by the caller. Waiting for exposure lets
    // geometry and painting settle before tests read sizes or pictures. The wait's result is
    // dropped, so a window that never appears shows up through later checks instead.
    std::unique_ptr<StatisticsWindow> open(ChartKind kind = ChartKind::StationPrices)
    {
        auto w = std::make_unique<StatisticsWindow>(nullptr, kind, kPlate);
        w->show();
        (void)QTest::qWaitForWindowExposed(w.get());
        return w;
    }

    // A zoom animates, and until isAnimating turns false the bar rectangles sit in intermediate
    // positions. The macro keeps processing events for up to 3 seconds and fails the test if the
    // animation is still running.
    static void waitForZoom(ChartWidget *chart)
    {
        QTRY_VERIFY_WITH_TIMEOUT(!chart->isAnimating(), 3000);
    }
};

// Height in pixels of the red run in the column through the middle of a bar's front face.
int redHeight(const QImage &image, int x)
{
    // Counts every pixel of exactly kRed down the whole column; antialiased edges or faces in any
    // other colour add nothing.
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        n += QColor(image.pixel(x, y)) == kRed ? 1 : 0;
    return n;
}

bool hasColour(const QImage &image, const QColor &colour)
{
    // Stops at the first exact match, so a missing colour costs a full pass over the image.
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (QColor(image.pixel(x, y)) == colour)
                return true;
        }
    }
    return false;
}

} // namespace

TEST_F(StatisticsWindowTest, OpensCoveringTheScreenIn3DLinearWithoutMarks)
{
    // The window must be frameless and fill the primary screen's available area, with the close
    // button at the top right: its left edge past the middle and its top within 20 pixels of the
    // window's top.
    auto w = open();
    EXPECT_TRUE(w->windowFlags() & Qt::FramelessWindowHint);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(w->size(), screen.size());
    EXPECT_TRUE(w->closeButton->isVisible());
    EXPECT_EQ(w->closeButton->text(), QStringLiteral("Kilépés"));
    EXPECT_GT(w->closeButton->geometry().left(), w->width() / 2);
    EXPECT_LT(w->closeButton->geometry().top(), 20);

    // The three paired menu choices start as 3D, linear scale and marks hidden, and the chart's
    // ChartView must agree with each of them.
    EXPECT_TRUE(w->view3D->isChecked());
    EXPECT_FALSE(w->view2D->isChecked());
    EXPECT_TRUE(w->scaleLinear->isChecked());
    EXPECT_FALSE(w->scaleLog->isChecked());
    EXPECT_TRUE(w->marksHidden->isChecked());
    EXPECT_FALSE(w->marksShown->isChecked());
    const ChartView &view = w->chart->view();
    EXPECT_TRUE(view.threeD);
    EXPECT_FALSE(view.logarithmic);
    EXPECT_FALSE(view.marks);
    EXPECT_EQ(w->chart->data().title,
              QStringLiteral("Az egyes benzinkutak átlagárai a(z) 'ABC123' gépjármű tankolásai során"));
    EXPECT_EQ(w->chart->data().axisTitle, QStringLiteral("Forint"));
    EXPECT_EQ(w->chart->data().bars.size(), 3);
}

TEST_F(StatisticsWindowTest, MenuItemsSwitchTheViewAndTheirChecks)
{
    auto w = open();
    struct Step {
        QAction *item;
        QAction *other;
        std::function<bool(const ChartView &)> holds;
    };
    // The steps run in order on one window, so each starts from the state the previous one left:
    // 2D then back to 3D, marks on then off, logarithmic then linear. Triggering an item must
    // check it, uncheck its partner and change the view field it governs.
    const QList<Step> steps = {
        {w->view2D, w->view3D, [](const ChartView &v) { return !v.threeD; }},
        {w->view3D, w->view2D, [](const ChartView &v) { return v.threeD; }},
        {w->marksShown, w->marksHidden, [](const ChartView &v) { return v.marks; }},
        {w->marksHidden, w->marksShown, [](const ChartView &v) { return !v.marks; }},
        {w->scaleLog, w->scaleLinear, [](const ChartView &v) { return v.logarithmic; }},
        {w->scaleLinear, w->scaleLog, [](const ChartView &v) { return !v.logarithmic; }},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.item->text().toStdString());
        s.item->trigger();
        EXPECT_TRUE(s.item->isChecked());
        EXPECT_FALSE(s.other->isChecked());
        EXPECT_TRUE(s.holds(w->chart->view()));
    }
    // The popup menu holds the five groups in order, under their own texts.
    QStringList titles;
    // The top-level entries of the chart's popup menu, which are the group submenus.
    for (QAction *a : w->chartMenu->actions())
        titles << a->text();
    EXPECT_EQ(titles, (QStringList{"Nézet", "Érték", "Lépték", "Mentés", "Nyomtatás"}));
    QStringList saves;
    // The save items are reached through saveBmp's parent widget, so the full list and order of
    // that submenu are compared.
    for (QAction *a : qobject_cast<QWidget *>(w->saveBmp->parent())->actions())
        saves << a->text();
    EXPECT_EQ(saves, (QStringList{"BMP", "JPG", "WMF", "CSV", "XML"}));
}

TEST_F(StatisticsWindowTest, PicturesShowTheBarsWhereTheDataSay)
{
    auto w = open();
    struct ViewCase {
        const char *name;
        QAction *view;
        QAction *scale;
        // Expected heights of the three bars relative to the tallest.
        double expected[3];
    };
    // Linear from 0: 20 : 200 : 400. Logarithmic from 10 to 1000: log(2) : log(20) : log(40).
    const double l1 = std::log10(2.0), l2 = std::log10(20.0), l3 = std::log10(40.0);
    // On the log scale the ratios are log10(2) / log10(40) ≈ 0.301 / 1.602 ≈ 0.188 and log10(20) /
    // log10(40) ≈ 1.301 / 1.602 ≈ 0.812.
    const QList<ViewCase> cases = {
        {"2D linear", w->view2D, w->scaleLinear, {0.05, 0.5, 1.0}},
        {"3D linear", w->view3D, w->scaleLinear, {0.05, 0.5, 1.0}},
        {"2D logarithmic", w->view2D, w->scaleLog, {l1 / l3, l2 / l3, 1.0}},
        {"3D logarithmic", w->view3D, w->scaleLog, {l1 / l3, l2 / l3, 1.0}},
    };
    for (const ViewCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Both actions are triggered in every case, so each case sets its own view whatever the
        // previous case left.
        c.view->trigger();
        c.scale->trigger();
        const QImage image = w->chart->picture();
        ASSERT_EQ(image.size(), w->chart->size());
        // The painter is taken after the picture, so its rectangles match the geometry just
        // rendered.
        const ChartPainter chart = w->chart->painter();
        int heights[3];
        for (int i = 0; i < 3; ++i) {
            const QRectF r = chart.barRect(i);
            ASSERT_FALSE(r.isNull());
            // Measuring through the centre column of the bar's rectangle keeps clear of its edges.
            heights[i] = redHeight(image, int(r.center().x()));
            // Between two bars the plot shows no bar colour.
            if (i > 0) {
                // The column halfway between two neighbouring bars must hold no red pixel at all.
                EXPECT_EQ(redHeight(image, int((chart.barRect(i - 1).right() + r.left()) / 2)), 0);
            }
        }
        // A floor of 100 pixels keeps the 0.02 tolerance meaningful: one pixel of rounding on a
        // 100-pixel bar is already 0.01.
        ASSERT_GT(heights[2], 100);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(double(heights[i]) / heights[2], c.expected[i], 0.02) << "bar " << i;
        // The 3D view draws the bars' lighter tops and a grey back wall; the flat view has neither.
        const bool threeD = c.view == w->view3D;
        EXPECT_EQ(hasColour(image, QColor(255, 110, 110)), threeD);
        // This point lies in the gap between the first two bars, 3 pixels below the plot's top,
        // where only the background shows: a grey wall in 3D, white in 2D.
        const QPoint aboveGap(int((chart.barRect(0).right() + chart.barRect(1).left()) / 2),
                              int(chart.plotRect().top()) + 3);
        EXPECT_EQ(QColor(image.pixel(aboveGap)), threeD ? QColor(236, 236, 236) : QColor(Qt::white));
    }
}

TEST_F(StatisticsWindowTest, ValueMarksAppearOnlyWhenShown)
{
    auto w = open();
    // The light yellow fill of a mark box; marks are found by this exact colour only.
    const QColor markFill(255, 255, 225);
    EXPECT_FALSE(hasColour(w->chart->picture(), markFill));
    w->marksShown->trigger();
    const QImage shown = w->chart->picture();
    const ChartPainter chart = w->chart->painter();
    // A mark box sits right above each bar.
    for (int i = 0; i < 3; ++i) {
        const QRectF r = chart.barRect(i);
        bool found = false;
        // The search goes upward from just above the bar's top for up to 49 pixels, in a column
        // moved right by half of the painter's depth, since the window is in its default 3D view.
        for (int y = int(r.top()) - 1; y > int(r.top()) - 50 && !found; --y)
            found = QColor(shown.pixel(int(r.center().x() + chart.depth() / 2), y)) == markFill;
        EXPECT_TRUE(found) << "bar " << i;
    }
    w->marksHidden->trigger();
    EXPECT_FALSE(hasColour(w->chart->picture(), markFill));
}

TEST_F(StatisticsWindowTest, HoverShowsTheBarAndTheCursorFollows)
{
    auto w = open();
    const QRectF r = w->chart->painter().barRect(1);
    const QPoint over = r.center().toPoint();
    QTest::mouseMove(w->chart, over);
    // Hovering the middle bar gives its label and value, Beta's average of 200, and the cursor
    // line follows the pointer's x.
    EXPECT_EQ(w->chart->hoverText(), QStringLiteral("Beta: 200"));
    EXPECT_EQ(w->chart->cursorX(), over.x());
    const QRectF plot = w->chart->painter().plotRect();
    // Just right of the middle bar and near the plot's top there is no bar, so the hover text
    // clears.
    QTest::mouseMove(w->chart, QPoint(int(r.right()) + 3, int(plot.top()) + 3));
    EXPECT_TRUE(w->chart->hoverText().isEmpty());
    // At (2, 2), outside the plot, the cursor line is removed, which cursorX reports as -1.
    QTest::mouseMove(w->chart, QPoint(2, 2));
    EXPECT_EQ(w->chart->cursorX(), -1);
}

TEST_F(StatisticsWindowTest, DraggingZoomsInAndDraggingBackReturns)
{
    auto w = open();
    ChartWidget *chart = w->chart;
    const QRectF plot = chart->painter().plotRect();
    const QRectF last = chart->painter().barRect(2);
    // A rectangle around the top half of the last bar.
    const QPoint from(int(last.left()) - 5, int(plot.top()) + 2);
    const QPoint to(int(last.right()) + 5, int(plot.center().y()));
    QTest::mousePress(chart, Qt::LeftButton, {}, from);
    QTest::mouseMove(chart, to);
    QTest::mouseRelease(chart, Qt::LeftButton, {}, to);
    // The animation must already be running once the button is released.
    EXPECT_TRUE(chart->isAnimating());
    waitForZoom(chart);
    ASSERT_TRUE(chart->isZoomed());
    // Only the last bar is in view and it now reaches far wider.
    EXPECT_TRUE(chart->painter().barRect(0).isNull());
    EXPECT_GT(chart->painter().barRect(2).width(), last.width() * 2);

    // Dragging back from right to left undoes the zoom once the animation ends, and the last bar
    // must then return to its exact original rectangle.
    QTest::mousePress(chart, Qt::LeftButton, {}, to);
    QTest::mouseMove(chart, from);
    QTest::mouseRelease(chart, Qt::LeftButton, {}, from);
    waitForZoom(chart);
    EXPECT_FALSE(chart->isZoomed());
    EXPECT_EQ(chart->painter().barRect(2), last);
}

TEST_F(StatisticsWindowTest, ZoomedBarsStayInsideThePlotAndTheHoverFollowsThem)
{
    auto w = open();
    ChartWidget *chart = w->chart;
    const QRectF plot = chart->painter().plotRect();
    const QRectF first = chart->painter().barRect(0);
    const QRectF second = chart->painter().barRect(1);
    // The window starts inside the first bar, left of its middle: the bar stays in view and
    // grows past the window's left edge.
    const QPoint from(int(first.left() + first.width() / 4), int(plot.top()) + 2);
    const QPoint to(int(second.right()) + 5, int(plot.bottom()) - 2);
    QTest::mousePress(chart, Qt::LeftButton, {}, from);
    QTest::mouseMove(chart, to);
    QTest::mouseRelease(chart, Qt::LeftButton, {}, to);
    waitForZoom(chart);
    ASSERT_TRUE(chart->isZoomed());

    const ChartPainter zoomed = chart->painter();
    // The first bar is cut at the plot's left edge instead of being drawn past it.
    const QRectF cut = zoomed.barRect(0);
    ASSERT_FALSE(cut.isNull());
    EXPECT_GE(cut.left(), plot.left());
    for (int i = 0; i < 3; ++i) {
        const QRectF r = zoomed.barRect(i);
        // Bars out of view come back null and are skipped.
        if (!r.isNull()) {
            EXPECT_LE(r.right(), plot.right()) << i;
        }
    }
    // Nothing red left of the axis: the axis labels are not painted over.
    const QImage picture = chart->picture();
    // Every column left of the plot, along the middle row of the cut first bar, must hold no red.
    for (int x = 0; x < int(plot.left()) - 1; ++x)
        EXPECT_NE(QColor(picture.pixel(x, int(cut.center().y()))), kRed) << x;

    // The pointer did not move, the bars did: the label names the bar now under the pointer.
    EXPECT_EQ(chart->hoverText(), zoomed.barText(zoomed.barAt(to)));
    // Moving onto the second bar's zoomed position must name it just as before the zoom.
    QTest::mouseMove(chart, zoomed.barRect(1).center().toPoint());
    EXPECT_EQ(chart->hoverText(), QStringLiteral("Beta: 200"));
}

TEST_F(StatisticsWindowTest, LeftThroughKilepesOrEscapeNeverAltF4)
{
    auto w = open();
    // The window must ignore this key combination and stay visible.
    QTest::keyClick(w.get(), Qt::Key_F4, Qt::AltModifier);
    EXPECT_TRUE(w->isVisible());
    w->closeButton->click();
    EXPECT_FALSE(w->isVisible());
    // A second window is opened because the first is now hidden.
    auto again = open();
    QTest::keyClick(again.get(), Qt::Key_Escape);
    EXPECT_FALSE(again->isVisible());
}

TEST_F(StatisticsWindowTest, SavesEachFormat)
{
    QTemporaryDir dir;
    auto w = open(ChartKind::Distances);
    const QString bmp = dir.filePath(QStringLiteral("chart.BMP")), jpg = dir.filePath(QStringLiteral("chart.JPG"));
    const QString wmf = dir.filePath(QStringLiteral("chart.WMF")), csv = dir.filePath(QStringLiteral("chart.CSV"));
    const QString xml = dir.filePath(QStringLiteral("chart.XML"));
    // Names are taken from the queue in order, one per file dialog, so the triggers below must run
    // in the same order as the paths queued here.
    for (const QString &path : {bmp, jpg, wmf, csv, xml})
        prompt::queueFileName(path);
    w->saveBmp->trigger();
    w->saveJpg->trigger();
    w->saveWmf->trigger();
    w->saveCsv->trigger();
    w->saveXml->trigger();
    // None of the five saves may have shown a message containing "nem írható".
    EXPECT_TRUE(prompt::shownTexts().filter(QStringLiteral("nem írható")).isEmpty());

    const ChartPainter chart = w->chart->painter();
    const QPoint barCentre = chart.barRect(0).center().toPoint();
    QImage b(bmp, "BMP");
    ASSERT_EQ(b.size(), w->chart->size());
    // BMP is lossless, so the bar's centre pixel stays exactly red; JPEG compression only keeps it
    // near red, hence the ranges below.
    EXPECT_EQ(QColor(b.pixel(barCentre)), kRed);
    QImage j(jpg, "JPG");
    ASSERT_EQ(j.size(), w->chart->size());
    const QColor c(j.pixel(barCentre));
    EXPECT_GT(c.red(), 230);
    EXPECT_LT(c.green(), 30);

    QFile wmfFile(wmf);
    ASSERT_TRUE(wmfFile.open(QIODevice::ReadOnly));
    EXPECT_TRUE(wmfFile.read(4) == QByteArray("\xD7\xCD\xC6\x9A", 4));  // the placeable header's key

    QFile csvFile(csv);
    ASSERT_TRUE(csvFile.open(QIODevice::ReadOnly));
    // The odometer readings 1000, 1500 and 2000 from SetUp give the two intervals of the distance
    // chart, 500 each.
    EXPECT_EQ(csvFile.readAll(), codepage::toWindows1250(QStringLiteral("Óraállás;Megtett_km;\r\n1000-1500;500;\r\n1500-2000;500;\r\n")));
    QFile xmlFile(xml);
    ASSERT_TRUE(xmlFile.open(QIODevice::ReadOnly));
    EXPECT_TRUE(xmlFile.readAll().startsWith("<ZIRP><TANKOLAS><Óraállás>1000-1500</Óraállás><Megtett_km>500</Megtett_km>"));
}

TEST_F(StatisticsWindowTest, CancelledSaveWritesNothingAndAFailedOneSaysWhy)
{
    QTemporaryDir dir;
    auto w = open();
    prompt::clearShown();
    w->saveCsv->trigger();  // no name queued: the dialog was cancelled
    EXPECT_TRUE(prompt::shownTexts().filter(QStringLiteral("nem írható")).isEmpty());
    // The temporary folder stays empty, so a cancelled save wrote no file.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());

    const QString missing = dir.filePath(QStringLiteral("nincs/chart.CSV"));
    // Four of the save actions are each pointed at a path inside a folder that does not exist.
    for (QAction *item : {w->saveCsv, w->saveXml, w->saveBmp, w->saveWmf}) {
        SCOPED_TRACE(item->text().toStdString());
        prompt::clearShown();
        prompt::queueFileName(missing);
        item->trigger();
        ASSERT_EQ(prompt::shown().size(), 2);  // the file dialog, then the message
        EXPECT_EQ(prompt::shown().last().kind, prompt::Kind::Error);
        // The message starts with the full path, so the user sees which file could not be written.
        EXPECT_TRUE(prompt::shown().last().text.startsWith(QStringLiteral("A(z) ") + missing + QStringLiteral(" fájl nem írható")));
    }
}

TEST_F(StatisticsWindowTest, PrintsTheChartOnThePage)
{
    QTemporaryDir dir;
    auto w = open();
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("chart.pdf")));
    // Printing goes to a PDF file so pdfText can read the printed text back: the plate in the
    // title and a station label must appear.
    w->paintOnPrinter(&printer);
    const QString text = pdfText(printer.outputFileName());
    EXPECT_TRUE(text.contains(QStringLiteral("'ABC123'"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Gamma")));

    // "Nyomtatás" opens the preview maximized under its own title.
    QString title;
    bool maximized = false;
    // The preview runs its own event loop inside trigger(). A zero timer fires in that loop, reads
    // the dialog's title and state, then rejects it so trigger() returns. Without an active modal
    // preview the lambda does nothing and the checks below fail.
    QTimer::singleShot(0, [&] {
        auto *preview = qobject_cast<QPrintPreviewDialog *>(QApplication::activeModalWidget());
        if (!preview)
            return;
        title = preview->windowTitle();
        maximized = preview->windowState() & Qt::WindowMaximized;
        preview->reject();
    });
    w->printChart->trigger();
    EXPECT_EQ(title, QStringLiteral("Nyomtatási beállítások"));
    EXPECT_TRUE(maximized);
}

TEST_F(StatisticsWindowTest, ShowStatisticsOpensTheKindForTheMonth)
{
    // One trip on 2 May 2024 gives the month's chart its single bar.
    addTrip(kPlate, QStringLiteral("2024-05-02"), 37, 4100);
    QString title;
    int bars = -1;
    QTimer::singleShot(0, [&] {
        auto *form = qobject_cast<StatisticsWindow *>(QApplication::activeModalWidget());
        if (!form)
            return;
        title = form->chart->data().title;
        bars = int(form->chart->data().bars.size());
        form->closeButton->click();
    });
    // showStatistics opens the window modally, so the timer above reads its data and closes it
    // before this call returns.
    showStatistics(nullptr, 4, kPlate, QDate(2024, 5, 1));
    EXPECT_EQ(title, QStringLiteral("A(z) 'ABC123' gépjármű napi futásteljesítménye a(z) 2024.05 hónapban"));
    EXPECT_EQ(bars, 1);
}
