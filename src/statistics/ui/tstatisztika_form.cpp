/*
 * Shows a chart of statistics full-screen in a modal dialog, with a right-click menu to change the
 * view and to save or print it. showStatistics checks the kind, builds the form under a busy
 * cursor and runs it. The constructor builds the widgets and menus, then calls FormShow, which
 * loads the data and puts the chart and the checked menu items into one starting state. Each save
 * handler asks for a path, encodes the chart or its data into bytes, hands them to writeFile and
 * reports any error through reportWriteFailure. Printing goes through a preview dialog that calls
 * paintOnPrinter whenever it needs pages.
 */
#include "statistics/ui/tstatisztika_form.h"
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
    // A kind that fails the check returns quietly: no form is built and no message is shown.
    if (!isValidKind(kind))
        return;
    // The form is built inside its own scope so the busy cursor covers the data loading in the
    // constructor but is gone before the modal loop starts.
    std::unique_ptr<TStatisztika_form> form;
    {
        BusyCursor busy;
        form = std::make_unique<TStatisztika_form>(parent, ChartKind(kind), plate, month);
    }
    form->exec();
}

namespace {

// Adds a checkable action to both the menu and the group; the group's default exclusive policy
// makes checking one item uncheck its partner. The object name lets the action be found by name.
QAction *checkItem(QMenu *menu, QActionGroup *group, const QString &text, const char *name)
{
    QAction *a = menu->addAction(text);
    a->setObjectName(QLatin1String(name));
    a->setCheckable(true);
    group->addAction(a);
    return a;
}

// A plain, uncheckable action for commands such as saving and printing.
QAction *item(QMenu *menu, const QString &text, const char *name)
{
    QAction *a = menu->addAction(text);
    a->setObjectName(QLatin1String(name));
    return a;
}

} // namespace

TStatisztika_form::TStatisztika_form(QWidget *parent, ChartKind kind, const QString &plate, const QDate &month)
    : CommandDialog(parent), m_kind(kind), m_plate(plate), m_month(month)
{
    setObjectName(QStringLiteral("TStatisztika_form"));
    // No caption bar: the chart covers the screen and is left through "Kilépés".
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setWindowTitle(QStringLiteral("Statisztika"));

    auto *layout = new QGridLayout(this);
    // Zero margins let the chart reach the window's edges.
    layout->setContentsMargins(0, 0, 0, 0);
    Chart1 = new ChartWidget(this);
    // The chart and the button share cell 0,0; the button is aligned top-right, so it sits over
    // the chart's corner instead of taking a row of its own.
    layout->addWidget(Chart1, 0, 0);
    closing = new QPushButton(QStringLiteral("Kilépés"), this);
    closing->setObjectName(QStringLiteral("closing"));
    // Off, so the button does not become the default button when it gets focus.
    closing->setAutoDefault(false);
    layout->addWidget(closing, 0, 0, Qt::AlignTop | Qt::AlignRight);
    connect(closing, &QPushButton::clicked, this, &TStatisztika_form::closingClick);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    QMenu *view = PopupMenu1->addMenu(QStringLiteral("Nézet"));
    // Each group is parented to the dialog and is deleted with it.
    auto *viewGroup = new QActionGroup(this);
    view2D = checkItem(view, viewGroup, QStringLiteral("2D"), "view2D");
    view3D = checkItem(view, viewGroup, QStringLiteral("3D"), "view3D");
    QMenu *marks = PopupMenu1->addMenu(QStringLiteral("Érték"));
    auto *marksGroup = new QActionGroup(this);
    marksShown = checkItem(marks, marksGroup, QStringLiteral("Mutatva"), "marksShown");
    marksHidden = checkItem(marks, marksGroup, QStringLiteral("Elrejtve"), "marksHidden");
    QMenu *scale = PopupMenu1->addMenu(QStringLiteral("Lépték"));
    auto *scaleGroup = new QActionGroup(this);
    scaleLinear = checkItem(scale, scaleGroup, QStringLiteral("Normál"), "scaleLinear");
    scaleLog = checkItem(scale, scaleGroup, QStringLiteral("Logaritmikus"), "scaleLog");
    QMenu *save = PopupMenu1->addMenu(QStringLiteral("Mentés"));
    saveBmp = item(save, QStringLiteral("BMP"), "saveBmp");
    saveJpg = item(save, QStringLiteral("JPG"), "saveJpg");
    saveWmf = item(save, QStringLiteral("WMF"), "saveWmf");
    saveCsv = item(save, QStringLiteral("CSV"), "saveCsv");
    saveXml = item(save, QStringLiteral("XML"), "saveXml");
    printChart = item(PopupMenu1, QStringLiteral("Nyomtatás"), "printChart");

    // Each handler only calls the chart's setter; Qt has already updated the group's check marks
    // before triggered fires.
    connect(view2D, &QAction::triggered, this, [this] { Chart1->setThreeD(false); });
    connect(view3D, &QAction::triggered, this, [this] { Chart1->setThreeD(true); });
    connect(marksShown, &QAction::triggered, this, [this] { Chart1->setMarks(true); });
    connect(marksHidden, &QAction::triggered, this, [this] { Chart1->setMarks(false); });
    connect(scaleLinear, &QAction::triggered, this, [this] { Chart1->setLogarithmic(false); });
    connect(scaleLog, &QAction::triggered, this, [this] { Chart1->setLogarithmic(true); });
    connect(saveBmp, &QAction::triggered, this, [this] { savePicture("BMP"); });
    connect(saveJpg, &QAction::triggered, this, [this] { savePicture("JPG"); });
    connect(saveWmf, &QAction::triggered, this, &TStatisztika_form::saveMetafile);
    connect(saveCsv, &QAction::triggered, this, [this] { saveData(false); });
    connect(saveXml, &QAction::triggered, this, [this] { saveData(true); });
    connect(printChart, &QAction::triggered, this, &TStatisztika_form::printClick);

    // The chart asks for its menu by signal, and the position is mapped to global coordinates
    // because popup expects screen coordinates.
    Chart1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Chart1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { PopupMenu1->popup(Chart1->mapToGlobal(pos)); });

    // The chart covers the screen the window opens on.
    const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    // Without any screen the geometry is left alone, but the window is still maximized.
    if (screen)
        setGeometry(screen->availableGeometry());
    setWindowState(Qt::WindowMaximized);
    // Runs only after every menu action exists, because FormShow sets their check marks.
    FormShow();
}

void TStatisztika_form::FormShow()
{
    BusyCursor busy;
    QString error;
    // setData runs even when loading fails, with whatever loadChart returned; the message comes
    // afterwards.
    ChartData data = loadChart(m_kind, m_plate, m_month, appState().settings.money, appState().settings.shortmoney,
                               &error);
    Chart1->setData(data);
    Chart1->setThreeD(true);
    Chart1->setLogarithmic(false);
    Chart1->setMarks(false);
    // setChecked does not emit triggered, so the chart setters above are called directly to keep
    // the chart and the menu in step.
    view3D->setChecked(true);
    scaleLinear->setChecked(true);
    marksHidden->setChecked(true);
    if (!error.isEmpty())
        prompt::error(this, QStringLiteral("A grafikon adatai nem olvashatók be, a grafikon üres marad.\n") + error);
}

void TStatisztika_form::closingClick()
{
    leave();
}

// An empty result means the user cancelled, and every caller then returns without writing.
QString TStatisztika_form::askFileName(const QString &suffix, const QString &filter)
{
    // Starts with an empty name each time; the dialog asks before overwriting a file.
    return prompt::saveFileName(this, QStringLiteral("Mentés"), QString(), filter, suffix);
}

void TStatisztika_form::reportWriteFailure(const QString &path, const QString &reason)
{
    prompt::error(this, QStringLiteral("A(z) %1 fájl nem írható, a mentés nem történt meg. Válasszon másik helyet "
                                       "vagy nevet!\n%2")
                            .arg(path, reason));
}

void TStatisztika_form::savePicture(const char *format)
{
    // Any format other than "BMP" is saved as JPG.
    const bool bmp = qstrcmp(format, "BMP") == 0;
    const QString path = bmp ? askFileName(QStringLiteral("BMP"), QStringLiteral("Bitmap file (BMP) (*.BMP *.bmp)"))
                             : askFileName(QStringLiteral("JPG"), QStringLiteral("JPEG file (JPG) (*.JPG *.jpg)"));
    if (path.isEmpty())
        return;
    BusyCursor busy;
    QByteArray bytes;
    // The image is encoded into memory first, so a failed encoding writes nothing to disk.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QString error;
    // Quality -1 uses the default for BMP; JPG is written at 90.
    if (!Chart1->picture().save(&buffer, bmp ? "BMP" : "JPG", bmp ? -1 : 90))
        error = QStringLiteral("A kép nem alakítható át.");
    else
        writeFile(path, bytes, &error);
    if (!error.isEmpty())
        reportWriteFailure(path, error);
}

void TStatisztika_form::saveMetafile()
{
    const QString path = askFileName(QStringLiteral("WMF"), QStringLiteral("Windows Metafile (WMF) (*.WMF *.wmf)"));
    if (path.isEmpty())
        return;
    BusyCursor busy;
    QString error;
    // The metafile is laid out at the widget's current size. An empty result skips the write, and
    // any error text chartWmf gave is reported.
    const QByteArray bytes = chartWmf(Chart1->data(), Chart1->view(), QSizeF(Chart1->size()), &error);
    if (!bytes.isEmpty())
        writeFile(path, bytes, &error);
    if (!error.isEmpty())
        reportWriteFailure(path, error);
}

void TStatisztika_form::saveData(bool xml)
{
    const QString path = xml ? askFileName(QStringLiteral("XML"), QStringLiteral("XML file (XML) (*.XML *.xml)"))
                             : askFileName(QStringLiteral("CSV"), QStringLiteral("CSV file (CSV) (*.CSV *.csv)"));
    if (path.isEmpty())
        return;
    QString error;
    {
        BusyCursor busy;
        const ChartData &data = Chart1->data();
        // Only the CSV writer reports an error; XML output is always written.
        const QByteArray bytes = xml ? chartXml(data.kind, data.bars) : chartCsv(data.kind, data.bars, &error);
        if (error.isEmpty())
            writeFile(path, bytes, &error);
    }
    if (!error.isEmpty())
        reportWriteFailure(path, error);
}

void TStatisztika_form::paintOnPrinter(QPrinter *printer) const
{
    QPainter painter(printer);
    // fullRect is the whole sheet; paintRect is the printable part, where the painter's origin
    // lies.
    const QRectF paper = printer->pageLayout().fullRectPixels(printer->resolution());
    const QRectF printable = printer->pageLayout().paintRectPixels(printer->resolution());
    // 10 per cent of the page on every side, in the painter's coordinates (which start at the
    // printable area's corner).
    QRectF area(paper.left() + paper.width() * 0.1, paper.top() + paper.height() * 0.1, paper.width() * 0.8,
                paper.height() * 0.8);
    area.translate(-printable.topLeft());
    // The layout is made at screen size and scaled evenly, so texts keep their shape while the
    // chart fills the whole area.
    const double scale = printer->resolution() / 96.0;
    painter.translate(area.topLeft());
    painter.scale(scale, scale);
    // The chart is drawn from its current data and view, so the printed page matches what the
    // menus last set.
    ChartPainter(Chart1->data(), Chart1->view(), area.size() / scale).draw(painter);
}

void TStatisztika_form::printClick()
{
    // HighResolution prints at the printer's own resolution, which paintOnPrinter reads back for
    // its scale.
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    QPrintPreviewDialog preview(&printer, this);
    preview.setObjectName(QStringLiteral("printPreview"));
    preview.setWindowTitle(QStringLiteral("Nyomtatási beállítások"));
    preview.setWindowState(Qt::WindowMaximized);
    // The preview may ask for pages many times, such as after a page setting changes.
    // paintOnPrinter holds no state, so each call draws the same chart again.
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, &TStatisztika_form::paintOnPrinter);
    preview.exec();
}

} // namespace zirp
