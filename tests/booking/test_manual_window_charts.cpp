// The two day charts of the booking window open the statistics window on the shown month.
#include "manual_window_fixture.h"

#include "statistics/ui/chartwidget.h"
#include "statistics/ui/statisticswindow.h"

#include <QApplication>
#include <QTimer>

using namespace zirp;
using namespace zirp::test;

// March 2005 holds two trips on the 2nd and one on the 9th, so the day charts show 37 + 170 = 207
// km and 1200 + 5400 = 6600 Ft for the 2nd, and 85 km and 2700 Ft for the 9th; the April trip is
// left out.
TEST_F(ManualWindowTest, DayChartButtonsOpenTheirChartsForTheShownMonth)
{
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO utazas (rendszam, datum, km, liter, forint, odavissza) VALUES "
                                    "(?, '2005-03-02', 37, 2.78, 1200, 0), (?, '2005-03-02', 170, 12.75, 5400, 0), "
                                    "(?, '2005-03-09', 85, 6.38, 2700, 0), (?, '2005-04-01', 5, 0.38, 50, 0)"),
                     {kPlate, kPlate, kPlate, kPlate}));
    ManualBookingWindow w;
    openPeriod(w, QStringLiteral("2005.03"));
    struct Case {
        QPushButton *button;
        QString title;
        QString axis;
        QList<double> values;
    };
    // The cost axis is built from the currency setting, not a fixed text.
    const QList<Case> cases = {
        {w.dailyKmButton, QStringLiteral("A(z) 'ABC123' gépjármű napi futásteljesítménye a(z) 2005.03 hónapban"),
         QStringLiteral("Km/Nap"), {207, 85}},
        {w.dailyCostButton, QStringLiteral("A(z) 'ABC123' gépjármű napi útnyilvántartás költsége a(z) 2005.03 hónapban"),
         appState().settings.shortmoney + QStringLiteral("/Nap"), {6600, 2700}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.button->text().toStdString());
        QString title, axis;
        QList<double> values;
        // click() returns only after the modal statistics window closes, so a zero-delay timer
        // runs inside its loop, copies the chart data and presses its close button; with no such
        // window the values stay empty and the checks fail.
        QTimer::singleShot(0, [&] {
            auto *form = qobject_cast<StatisticsWindow *>(QApplication::activeModalWidget());
            if (!form)
                return;
            title = form->chart->data().title;
            axis = form->chart->data().axisTitle;
            for (const auto &bar : form->chart->data().bars)
                values << bar.value;
            form->closeButton->click();
        });
        c.button->click();
        EXPECT_EQ(title, c.title);
        EXPECT_EQ(axis, c.axis);
        EXPECT_EQ(values, c.values);
    }
}
