#pragma once
#include "base/ui/commanddialog.h"
#include "statistics/chartdata.h"

#include <QDate>

class QAction;
class QMenu;
class QPrinter;
class QPushButton;

namespace zirp {

// Opens the statistics window modally for one car: kinds 1, 2, 3 and 6 chart the car's
// refuellings, kinds 4 and 5 the days of `month` (any day of it) from the booked trips.
void showStatistics(QWidget *parent, int kind, const QString &plate, const QDate &month = {});

namespace statistics {
class ChartWidget;
}

// The statistics window: one bar chart covering the screen, "Kilépés" at its top right, and
// the chart's popup menu for the view, the value marks, the scale, saving and printing.
class StatisticsWindow : public CommandDialog {
    Q_OBJECT
public:
    StatisticsWindow(QWidget *parent, statistics::ChartKind kind, const QString &plate, const QDate &month = {});

    statistics::ChartWidget *chart;
    QPushButton *closeButton;
    QMenu *chartMenu;
    QAction *view2D, *view3D;
    QAction *marksShown, *marksHidden;
    QAction *scaleLinear, *scaleLog;
    QAction *saveBmp, *saveJpg, *saveWmf, *saveCsv, *saveXml;
    QAction *printChart;

    // Draws the chart on a printer's page: 10 per cent of the page as margin on every side,
    // the chart stretched to the rest.
    void paintOnPrinter(QPrinter *printer) const;

private:
    void fillChart();
    void onCloseClicked();
    enum class SaveFormat { Bmp, Jpg, Wmf, Csv, Xml };
    // Asks for a file name and writes the chart or its data there; a failure says why.
    void save(SaveFormat format);
    void onPrintClicked();

    statistics::ChartKind m_kind;
    QString m_plate;
    QDate m_month;
};

} // namespace zirp
