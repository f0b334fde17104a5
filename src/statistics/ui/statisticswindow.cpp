/*
 * Builds and runs the statistics dialog: a ChartWidget filling the window, a close button laid
 * over its top-right corner, and a popup menu that switches the view, value marks and scale, saves
 * in five formats or prints. showStatistics builds the window under a busy cursor, which also
 * covers loading the data through fillChart, and then runs it modally. Saving and printing read
 * the chart's current data and view, so a file or a page shows the chosen 2D or 3D, marks, scale
 * and zoom. Printing lays the chart out again at the page's size.
 */
#include "statistics/ui/statisticswindow.h"
#include "base/appstate.h"
#include "base/ui/busy.h"
#include "base/ui/prompt.h"
#include "statistics/ui/chartwidget.h"
#include "statistics/ui/chartwmf.h"

#include <QActionGroup>
#include <QGuiApplication>
#include <QBuffer>
#include <QGridLayout>
#include <QMenu>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>

#include <memory>

namespace zirp {

using namespace statistics;

void showStatistics(QWidget *parent, int kind, const QString &plate, const QDate &month)
{
    // An unknown kind opens nothing.
    if (!isValidKind(kind))
        return;
    std::unique_ptr<StatisticsWindow> form;
    {
        // The busy cursor lasts only while the window is built and its data loaded, and it is gone
        // before the modal loop starts.
        BusyCursor busy;
        form = std::make_unique<StatisticsWindow>(parent, ChartKind(kind), plate, month);
    }
    form->exec();
}

namespace {

QAction *checkItem(QMenu *menu, QActionGroup *group, const QString &text, const char *name)
{
    QAction *a = menu->addAction(text);
    a->setObjectName(QLatin1String(name));
    a->setCheckable(true);
    // An action group is exclusive by default, so checking one item unchecks the other of its
    // pair.
    group->addAction(a);
    return a;
}

QAction *item(QMenu *menu, const QString &text, const char *name)
{
    QAction *a = menu->addAction(text);
    a->setObjectName(QLatin1String(name));
    return a;
}

} // namespace

StatisticsWindow::StatisticsWindow(QWidget *parent, ChartKind kind, const QString &plate, const QDate &month)
    : CommandDialog(parent), m_kind(kind), m_plate(plate), m_month(month)
{
    setObjectName(QStringLiteral("TStatisztika_form"));
    // No caption bar: the chart covers the screen and is left through "Kilépés".
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setWindowTitle(QStringLiteral("Statisztika"));

    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    chart = new ChartWidget(this);
    layout->addWidget(chart, 0, 0);
    closeButton = new QPushButton(QStringLiteral("Kilépés"), this);
    closeButton->setObjectName(QStringLiteral("closing"));
    // Without auto-default the button does not become the dialog's default, so Enter does not
    // close the window.
    closeButton->setAutoDefault(false);
    // Placed in the chart's own grid cell, the button floats over the chart's top-right corner
    // instead of taking a column of its own.
    layout->addWidget(closeButton, 0, 0, Qt::AlignTop | Qt::AlignRight);
    connect(closeButton, &QPushButton::clicked, this, &StatisticsWindow::onCloseClicked);

    chartMenu = new QMenu(this);
    chartMenu->setObjectName(QStringLiteral("PopupMenu1"));
    QMenu *view = chartMenu->addMenu(QStringLiteral("Nézet"));
    auto *viewGroup = new QActionGroup(this);
    view2D = checkItem(view, viewGroup, QStringLiteral("2D"), "view2D");
    view3D = checkItem(view, viewGroup, QStringLiteral("3D"), "view3D");
    QMenu *marks = chartMenu->addMenu(QStringLiteral("Érték"));
    auto *marksGroup = new QActionGroup(this);
    marksShown = checkItem(marks, marksGroup, QStringLiteral("Mutatva"), "marksShown");
    marksHidden = checkItem(marks, marksGroup, QStringLiteral("Elrejtve"), "marksHidden");
    QMenu *scale = chartMenu->addMenu(QStringLiteral("Lépték"));
    auto *scaleGroup = new QActionGroup(this);
    scaleLinear = checkItem(scale, scaleGroup, QStringLiteral("Normál"), "scaleLinear");
    scaleLog = checkItem(scale, scaleGroup, QStringLiteral("Logaritmikus"), "scaleLog");
    QMenu *saveMenu = chartMenu->addMenu(QStringLiteral("Mentés"));
    saveBmp = item(saveMenu, QStringLiteral("BMP"), "saveBmp");
    saveJpg = item(saveMenu, QStringLiteral("JPG"), "saveJpg");
    saveWmf = item(saveMenu, QStringLiteral("WMF"), "saveWmf");
    saveCsv = item(saveMenu, QStringLiteral("CSV"), "saveCsv");
    saveXml = item(saveMenu, QStringLiteral("XML"), "saveXml");
    printChart = item(chartMenu, QStringLiteral("Nyomtatás"), "printChart");

    connect(view2D, &QAction::triggered, this, [this] { chart->setThreeD(false); });
    connect(view3D, &QAction::triggered, this, [this] { chart->setThreeD(true); });
    connect(marksShown, &QAction::triggered, this, [this] { chart->setMarks(true); });
    connect(marksHidden, &QAction::triggered, this, [this] { chart->setMarks(false); });
    connect(scaleLinear, &QAction::triggered, this, [this] { chart->setLogarithmic(false); });
    connect(scaleLog, &QAction::triggered, this, [this] { chart->setLogarithmic(true); });
    connect(saveBmp, &QAction::triggered, this, [this] { save(SaveFormat::Bmp); });
    connect(saveJpg, &QAction::triggered, this, [this] { save(SaveFormat::Jpg); });
    connect(saveWmf, &QAction::triggered, this, [this] { save(SaveFormat::Wmf); });
    connect(saveCsv, &QAction::triggered, this, [this] { save(SaveFormat::Csv); });
    connect(saveXml, &QAction::triggered, this, [this] { save(SaveFormat::Xml); });
    connect(printChart, &QAction::triggered, this, &StatisticsWindow::onPrintClicked);

    // With the custom policy a right click emits customContextMenuRequested with a widget-local
    // position, which is mapped to the screen for the popup.
    chart->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(chart, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { chartMenu->popup(chart->mapToGlobal(pos)); });

    // The chart covers the screen the window opens on.
    const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    // When no screen is found, the geometry is left alone and only maximizing applies.
    if (screen)
        setGeometry(screen->availableGeometry());
    setWindowState(Qt::WindowMaximized);
    // Runs last because fillChart checks menu actions, which must exist by then.
    fillChart();
}

void StatisticsWindow::fillChart()
{
    BusyCursor busy;
    QString error;
    ChartData loaded = loadChart(m_kind, m_plate, m_month, appState().settings.money, appState().settings.shortmoney,
                                 &error);
    // The chart is filled even when loading failed; the error is shown after the view and the menu
    // are reset.
    chart->setData(loaded);
    chart->setThreeD(true);
    chart->setLogarithmic(false);
    chart->setMarks(false);
    // setChecked does not emit triggered, so syncing the menu does not call the chart's setters a
    // second time.
    view3D->setChecked(true);
    scaleLinear->setChecked(true);
    marksHidden->setChecked(true);
    if (!error.isEmpty())
        prompt::error(this, QStringLiteral("A grafikon adatai nem olvashatók be, a grafikon üres marad.\n") + error);
}

void StatisticsWindow::onCloseClicked()
{
    leave();
}

void StatisticsWindow::save(SaveFormat format)
{
    struct Dialog {
        const char *suffix;
        const char *filter;
    };
    static const Dialog dialogs[] = {
        // The suffix the dialog adds to a name typed without one: lower case, as files are named here.
        {"bmp", "BMP kép (*.bmp *.BMP)"},
        {"jpg", "JPEG kép (*.jpg *.JPG)"},
        {"wmf", "Windows metafájl (*.wmf *.WMF)"},
        {"csv", "CSV fájl (*.csv *.CSV)"},
        {"xml", "XML fájl (*.xml *.XML)"},
    };
    // The table is indexed by the enum's value, so its rows must stay in the order Bmp, Jpg, Wmf,
    // Csv, Xml.
    const Dialog &d = dialogs[int(format)];
    // Starts with an empty name each time; the dialog asks before overwriting a file.
    const QString path = prompt::saveFileName(this, QStringLiteral("Mentés"), QString(), QString::fromUtf8(d.filter),
                                              QLatin1String(d.suffix));
    // An empty name writes nothing.
    if (path.isEmpty())
        return;
    QString error;
    {
        BusyCursor busy;
        const ChartData &shown = chart->data();
        QByteArray bytes;
        switch (format) {
        case SaveFormat::Bmp:
        case SaveFormat::Jpg: {
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            // The suffix also serves as the image format name; JPEG is written at quality 90, and
            // BMP with -1, Qt's default.
            if (!chart->picture().save(&buffer, d.suffix, format == SaveFormat::Jpg ? 90 : -1))
                error = QStringLiteral("A kép nem alakítható át.");
            break;
        }
        case SaveFormat::Wmf:
            // The metafile is laid out at the widget's size, so it matches the screen's layout
            // with the current view and zoom.
            bytes = chartWmf(shown, chart->view(), QSizeF(chart->size()), &error);
            break;
        case SaveFormat::Csv:
            bytes = chartCsv(shown.kind, shown.bars, &error);
            break;
        case SaveFormat::Xml:
            // Only the CSV writer reports an error here; the XML bytes go straight to writeFile.
            bytes = chartXml(shown.kind, shown.bars);
            break;
        }
        // The writer's own sentence names the file and the reason (a full disk as such).
        if (error.isEmpty() && writeFile(path, bytes, &error))
            return;
    }
    // Messages not already in the writer's own form, such as image, metafile or CSV failures, are
    // wrapped in a sentence naming the path, with the reason on a second line.
    if (!error.startsWith(QStringLiteral("A(z) ")))
        error = QStringLiteral("A(z) %1 fájl nem írható, a mentés nem történt meg. Válasszon másik helyet vagy "
                               "nevet!\n%2").arg(path, error);
    prompt::error(this, error);
}

void StatisticsWindow::paintOnPrinter(QPrinter *printer) const
{
    QPainter painter(printer);
    const QRectF paper = printer->pageLayout().fullRectPixels(printer->resolution());
    const QRectF printable = printer->pageLayout().paintRectPixels(printer->resolution());
    // 10 per cent of the page on every side, in the painter's coordinates (which start at the
    // printable area's corner).
    QRectF area(paper.left() + paper.width() * 0.1, paper.top() + paper.height() * 0.1, paper.width() * 0.8,
                paper.height() * 0.8);
    // For example, a page 14032 pixels wide gives a margin of 1403.2 and an area 11225.6 wide. The
    // area is shifted by the printable area's offset because the painter's origin is that corner.
    area.translate(-printable.topLeft());
    // The layout is made at screen size and scaled evenly, so texts keep their shape while the
    // chart fills the whole area.
    const double scale = printer->resolution() / 96.0;
    painter.translate(area.topLeft());
    painter.scale(scale, scale);
    ChartPainter(chart->data(), chart->view(), area.size() / scale).draw(painter);
}

void StatisticsWindow::onPrintClicked()
{
    // The printer lives on this stack frame for the whole preview, which calls paintOnPrinter on
    // each redraw and again for the actual print.
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    QPrintPreviewDialog preview(&printer, this);
    preview.setObjectName(QStringLiteral("printPreview"));
    preview.setWindowTitle(QStringLiteral("Nyomtatási beállítások"));
    preview.setWindowState(Qt::WindowMaximized);
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, &StatisticsWindow::paintOnPrinter);
    preview.exec();
}

} // namespace zirp
