/*
 * Shows a report's pages one under another in a scrolling dialog, painting each page into a
 * screen-sized image only when it comes into view. After the window shows, one render pass through
 * a PreviewLayoutSink counts every page, paints the pages in view as it reaches them, and runs
 * events between pages. Later PreviewPaintSink passes repaint counted pages that scrolled into
 * view or lost their image to a zoom change or to the memory limit. Painted images live in
 * m_pages, keyed by a 0-based index, and m_closing stops both kinds of pass. Printing and PDF
 * export go back to the Report itself.
 */
#include "base/engine/previewdialog.h"

#include "base/ui/busy.h"
#include "base/ui/prompt.h"

#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPaintEvent>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace zirp::report {

namespace {
constexpr int kGap = 12;                 // px around and between pages
// Zooming in or out multiplies or divides by 1.25 (1.0, 1.25, 1.5625), always clamped to 0.1–3.0.
constexpr double kMinZoom = 0.1, kMaxZoom = 3.0, kZoomStep = 1.25;
// 96 MiB (96 << 20 bytes): forgetFarPages drops pages past this, farthest from the current page
// first.
constexpr qint64 kKeptBytes = 96ll << 20;  // painted pages kept near the one shown (those in view always)
constexpr int kLayoutSliceMs = 30;       // the window answers at least this often while pages are counted

QIcon qtIcon(const char *name)
{
    // The print preview's own pictures that come with Qt, as users know them.
    return QIcon(QStringLiteral(":/qt-project.org/dialogs/qprintpreviewdialog/images/%1-24.png")
                     .arg(QLatin1String(name)));
}
} // namespace

// The pages one under the other, each painted when it comes into view.
class PreviewPageStrip : public QWidget {
public:
    explicit PreviewPageStrip(PreviewDialog &dialog) : QWidget(nullptr), m_dialog(dialog)
    {
        // paintEvent fills its whole rectangle before drawing pages, so Qt need not clear the
        // background first.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter p(this);
        p.fillRect(event->rect(), palette().color(QPalette::Dark));
        // A page in view with no image is drawn white, and one fill pass is asked for;
        // scheduleFill merges the requests that come from several paint events.
        bool missing = false;
        for (int index : m_dialog.visiblePages()) {
            const QRect r = m_dialog.pageRect(index);
            if (!r.intersects(event->rect()))
                continue;
            // A copy of the page rectangle, shifted 3 px right and down and drawn under the page,
            // acts as its shadow.
            p.fillRect(r.translated(3, 3), palette().color(QPalette::Shadow));
            const auto it = m_dialog.m_pages.constFind(index);
            if (it != m_dialog.m_pages.constEnd()) {
                p.drawImage(r.topLeft(), *it);
            } else {
                p.fillRect(r, Qt::white);
                missing = true;
            }
        }
        if (missing)
            m_dialog.scheduleFill();
    }

private:
    PreviewDialog &m_dialog;
};

// The run that counts the pages behind the first one shown: it paints the pages in view as it
// reaches them and lets the window answer between pages; closing the window stops it.
class PreviewLayoutSink : public PageSink {
public:
    explicit PreviewLayoutSink(PreviewDialog &dialog) : m_dialog(dialog) { m_clock.start(); }

    // Only pages that are in view and not yet painted get a canvas during the layout pass; the
    // others are just counted.
    bool paints(int index) override { return m_dialog.wantsPainted(index); }

    QPaintDevice *canvas(int, QTransform *toCanvas) override
    {
        m_image = m_dialog.newPageImage();
        // The zoom at the time the canvas is made, so pageDone can tell whether the image still
        // matches the dialog.
        m_zoom = m_dialog.m_zoom;
        *toCanvas = m_dialog.toImage();
        return &m_image;
    }

    bool pageDone(int index) override
    {
        // A null image means no canvas was made for this page: it was only laid out.
        const bool painted = !m_image.isNull();
        m_dialog.pageLaidOut(index);
        if (painted) {
            // If the zoom changed since the canvas was made, the image is dropped, because m_pages
            // holds only pages at m_zoom; the page is then left to be painted again.
            if (m_zoom == m_dialog.m_zoom)
                m_dialog.keep(index, std::move(m_image));
            m_image = QImage();
        }
        // The window is refreshed and events are run after each painted page, or after 30 ms of
        // counting, so scrolling, zooming and closing keep working during a long layout.
        if (painted || m_clock.elapsed() >= kLayoutSliceMs) {
            m_dialog.updateStripSize();
            m_dialog.updateControls();
            QCoreApplication::processEvents();
            m_clock.restart();
        }
        // Returning false ends the render; done() sets m_closing.
        return !m_dialog.m_closing;
    }

private:
    PreviewDialog &m_dialog;
    QElapsedTimer m_clock;
    QImage m_image;
    double m_zoom = 0;
};

// A run that paints the given pages among those already counted, and stops after the last.
class PreviewPaintSink : public PageSink {
public:
    PreviewPaintSink(PreviewDialog &dialog, QList<int> pages) : m_dialog(dialog), m_pages(std::move(pages))
    {
        // The list must not be empty; fillView builds this sink only with at least one missing
        // page.
        m_lastPage = *std::max_element(m_pages.cbegin(), m_pages.cend());
    }

    bool paints(int index) override { return m_pages.contains(index); }

    QPaintDevice *canvas(int, QTransform *toCanvas) override
    {
        m_image = m_dialog.newPageImage();
        *toCanvas = m_dialog.toImage();
        return &m_image;
    }

    bool pageDone(int index) override
    {
        if (!m_image.isNull())
            m_dialog.keep(index, std::move(m_image));
        m_image = QImage();
        // Returning false at the highest wanted index stops the render, so the pages after it are
        // not laid out again.
        return index < m_lastPage;
    }

private:
    PreviewDialog &m_dialog;
    QList<int> m_pages;
    int m_lastPage = 0;
    QImage m_image;
};

PreviewDialog::PreviewDialog(const Report &report, QWidget *parent)
    : QDialog(parent), m_report(report), m_layoutDevice(&m_nowhere)
{
    setObjectName(QStringLiteral("printPreview"));
    setWindowTitle(report.documentName);
    m_layoutDevice.setPageLayout(report.page.layout());

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_toolBar = new QToolBar(this);
    m_toolBar->setIconSize(QSize(24, 24));
    layout->addWidget(m_toolBar);

    // Adds a toolbar button with Qt's preview icon, its text as the tooltip, an object name, and
    // the slot it runs.
    auto action = [&](const char *icon, const QString &text, const QString &objectName, auto slot) {
        QAction *a = m_toolBar->addAction(qtIcon(icon), text);
        a->setObjectName(objectName);
        a->setToolTip(text);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    m_fitWidth = action("zoom-fit-width", QStringLiteral("Szélesség igazítása"), QStringLiteral("fitWidth"),
                        [this] { setZoom(fittedZoom(Fit::Width), Fit::Width); });
    m_fitPage = action("zoom-fit-page", QStringLiteral("Oldal igazítása"), QStringLiteral("fitPage"),
                       [this] { setZoom(fittedZoom(Fit::Page), Fit::Page); });
    m_fitWidth->setCheckable(true);
    m_fitPage->setCheckable(true);
    m_zoomOut = action("zoom-out", QStringLiteral("Kicsinyítés"), QStringLiteral("zoomOut"),
                       [this] { setZoom(m_zoom / kZoomStep, Fit::None); });
    m_zoomLabel = new QLabel(this);
    m_zoomLabel->setObjectName(QStringLiteral("zoomPercent"));
    // Wide enough for a three-digit percentage, so the toolbar does not shift as the zoom label
    // changes.
    m_zoomLabel->setMinimumWidth(m_zoomLabel->fontMetrics().horizontalAdvance(QStringLiteral("000 %")) + 8);
    m_zoomLabel->setAlignment(Qt::AlignCenter);
    m_toolBar->addWidget(m_zoomLabel);
    m_zoomIn = action("zoom-in", QStringLiteral("Nagyítás"), QStringLiteral("zoomIn"),
                      [this] { setZoom(m_zoom * kZoomStep, Fit::None); });
    m_zoomIn->setShortcut(QKeySequence::ZoomIn);
    m_zoomOut->setShortcut(QKeySequence::ZoomOut);
    m_toolBar->addSeparator();

    // The paper's way round comes from the printout's layout: shown, not chosen here.
    m_portrait = action("layout-portrait", QStringLiteral("Álló"), QStringLiteral("portrait"), [] {});
    m_landscape = action("layout-landscape", QStringLiteral("Fekvő"), QStringLiteral("landscape"), [] {});
    const bool landscape = report.page.orientation == QPageLayout::Landscape;
    for (QAction *a : {m_portrait, m_landscape}) {
        a->setCheckable(true);
        a->setEnabled(false);
    }
    m_portrait->setChecked(!landscape);
    m_landscape->setChecked(landscape);
    m_toolBar->addSeparator();

    m_first = action("go-first", QStringLiteral("Első oldal"), QStringLiteral("firstPage"), [this] { goToPage(1); });
    // goToPage counts from 1 while m_current counts from 0, so m_current itself names the previous
    // page and m_current + 2 names the next one.
    m_previous = action("go-previous", QStringLiteral("Előző oldal"), QStringLiteral("previousPage"),
                        [this] { goToPage(m_current); });
    m_pageField = new QLineEdit(this);
    m_pageField->setObjectName(QStringLiteral("pageNumber"));
    m_pageField->setToolTip(QStringLiteral("Oldalszám: írja be, és nyomja meg az Entert"));
    m_pageField->setAlignment(Qt::AlignRight);
    m_pageField->setMaximumWidth(m_pageField->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 12);
    // The validator starts at 1..1; updateControls widens it as pages are counted.
    m_pageRange = new QIntValidator(1, 1, m_pageField);
    m_pageField->setValidator(m_pageRange);
    connect(m_pageField, &QLineEdit::returnPressed, this, [this] { goToPage(m_pageField->text().toInt()); });
    m_toolBar->addWidget(m_pageField);
    m_pageCountLabel = new QLabel(this);
    m_pageCountLabel->setObjectName(QStringLiteral("pageCount"));
    m_toolBar->addWidget(m_pageCountLabel);
    m_next = action("go-next", QStringLiteral("Következő oldal"), QStringLiteral("nextPage"),
                    [this] { goToPage(m_current + 2); });
    // This is the last page counted so far; while the layout is still running it may not be the
    // document's last page.
    m_last = action("go-last", QStringLiteral("Utolsó oldal"), QStringLiteral("lastPage"),
                    [this] { goToPage(m_pagesLaidOut); });
    m_previous->setShortcut(QKeySequence(Qt::Key_PageUp));
    m_next->setShortcut(QKeySequence(Qt::Key_PageDown));
    m_first->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Home));
    m_last->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_End));
    m_toolBar->addSeparator();

    QAction *printAction = action("printer", QStringLiteral("Nyomtatás"), QStringLiteral("print"), [this] { print(); });
    printAction->setShortcut(QKeySequence::Print);
    QAction *pdfAction = m_toolBar->addAction(QStringLiteral("Exportálás PDF-be"));
    pdfAction->setObjectName(QStringLiteral("savePdf"));
    pdfAction->setToolTip(QStringLiteral("A nyomtatvány mentése PDF-fájlba"));
    connect(pdfAction, &QAction::triggered, this, [this] { saveAsPdf(); });
    QAction *closeAction = m_toolBar->addAction(QStringLiteral("Bezárás"));
    closeAction->setObjectName(QStringLiteral("close"));
    connect(closeAction, &QAction::triggered, this, &QDialog::reject);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("pages"));
    m_scroll->setBackgroundRole(QPalette::Dark);
    // Always there, so that the width a fitted page gets never takes the bar's room away again.
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_strip = new PreviewPageStrip(*this);
    m_scroll->setWidget(m_strip);
    layout->addWidget(m_scroll, 1);
    // Every scroll recomputes the current page and asks for the pages that came into view.
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &PreviewDialog::onScrolled);

    // As large as is comfortable, but never past the screen (1366x768 is the smallest we serve).
    QSize size(1000, 800);
    // The window is kept 40 px narrower and 60 px lower than the screen's free area.
    if (const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size() - QSize(40, 60));
    resize(size);
    updateControls();
}

PreviewDialog::~PreviewDialog() = default;

bool PreviewDialog::isShown(int index) const
{
    return m_pages.contains(index);
}

void PreviewDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The layout runs only once, on the first show; later shows just show the window.
    if (m_layoutStarted)
        return;
    m_layoutStarted = true;
    // The zoom is fitted here because the viewport has its real size only once the window is
    // shown; m_fit starts as Width.
    m_zoom = fittedZoom(m_fit);
    updateStripSize();
    updateControls();
    // After the window is on the screen: the first page is painted as soon as it is laid out.
    QTimer::singleShot(0, this, &PreviewDialog::layOutTheRest);
}

void PreviewDialog::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    if (!m_layoutStarted)
        return;
    // The viewport has its new size once the layout ran; a fitted page follows it.
    QTimer::singleShot(0, this, [this] {
        // A change under 0.005 is ignored, so a tiny resize does not throw away every painted
        // page; in that case only the strip's size follows the viewport.
        if (m_fit != Fit::None && std::abs(fittedZoom(m_fit) - m_zoom) > 0.005)
            setZoom(fittedZoom(m_fit), m_fit);
        else
            updateStripSize();
    });
}

void PreviewDialog::done(int result)
{
    m_closing = true;  // a layout under way stops at its next page
    QDialog::done(result);
}

void PreviewDialog::layOutTheRest()
{
    // The deferred call can arrive after the dialog was closed.
    if (m_closing)
        return;
    PreviewLayoutSink sink(*this);
    // Returns once every page is counted or the sink returns false; events are handled inside it
    // by the sink.
    m_report.render(&m_layoutDevice, sink);
    // A stopped layout leaves m_laidOut false, so the count stays partial.
    if (m_closing)
        return;
    m_laidOut = true;
    updateStripSize();
    updateControls();
    // Pages in view that were counted but not painted during the pass, such as after a scroll, are
    // filled now.
    scheduleFill();
}

void PreviewDialog::pageLaidOut(int index)
{
    // std::max keeps the count from shrinking when a page is reported again or out of order; index
    // 4 makes it at least 5.
    m_pagesLaidOut = std::max(m_pagesLaidOut, index + 1);
}

bool PreviewDialog::wantsPainted(int index) const
{
    return !m_pages.contains(index) && visiblePages().contains(index);
}

QImage PreviewDialog::newPageImage() const
{
    // The image is sized in screen pixels at the current zoom and filled white, so unprinted areas
    // stay paper-coloured.
    QImage image(pageSizePx(), QImage::Format_RGB32);
    image.fill(Qt::white);
    // Fonts take the printout's resolution, so that every text is as wide as on paper; the
    // painter's transform brings the page down to the zoom shown.
    const int dotsPerMeter = qRound(m_layoutDevice.logicalDpiX() / 0.0254);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    return image;
}

QTransform PreviewDialog::toImage() const
{
    // Screen pixels per millimetre at this zoom: 96 dpi at zoom 1 gives about 3.78.
    const double pxPerMm = logicalDpiX() / 25.4 * m_zoom;
    const QRectF printable = m_report.page.layout().paintRect(QPageLayout::Millimeter);
    // Screen pixels per device dot: with 96 dpi on screen, a 1200 dpi device and zoom 1, this is
    // 0.08, so the report's device-dot coordinates shrink to the image.
    const double scale = pxPerMm / (m_layoutDevice.logicalDpiX() / 25.4);
    QTransform t;
    // The translation comes before the scale, so it is in image pixels: the origin moves to the
    // printable area's corner, offset by the margins inside the full-page image.
    t.translate(printable.left() * pxPerMm, printable.top() * pxPerMm);
    t.scale(scale, scale);
    return t;
}

void PreviewDialog::keep(int index, QImage image)
{
    // Replaces any older image of the page; m_painted records every paint, repeats included.
    m_pages.insert(index, std::move(image));
    m_painted.append(index);
    // Trimming right after each insertion checks the memory limit on every new page.
    forgetFarPages();
    // Only this page's rectangle is repainted.
    m_strip->update(pageRect(index));
    emit pagePainted(index);
}

void PreviewDialog::forgetFarPages()
{
    // The bytes of every kept image are counted again on each call.
    qint64 bytes = 0;
    for (const QImage &image : std::as_const(m_pages))
        bytes += image.sizeInBytes();
    if (bytes <= kKeptBytes)
        return;
    const QList<int> visible = visiblePages();
    QList<int> far = m_pages.keys();
    // Sorted farthest from the current page first, so the nearest pages go last; pages in view are
    // never removed, so the total can stay over the limit when they alone exceed it.
    std::sort(far.begin(), far.end(), [this](int a, int b) { return std::abs(a - m_current) > std::abs(b - m_current); });
    for (int index : far) {
        if (bytes <= kKeptBytes)
            break;
        if (visible.contains(index))
            continue;
        bytes -= m_pages.value(index).sizeInBytes();
        m_pages.remove(index);
    }
}

void PreviewDialog::scheduleFill()
{
    // At most one fillView is queued at a time, and none once closing has begun.
    if (m_fillPending || m_closing)
        return;
    m_fillPending = true;
    QTimer::singleShot(0, this, &PreviewDialog::fillView);
}

// Paints the pages in view that were counted but not painted (those not counted yet are
// painted by the layout when it reaches them).
void PreviewDialog::fillView()
{
    // The flag is cleared first, so paint events during the render below can queue another fill.
    m_fillPending = false;
    if (m_closing)
        return;
    QList<int> missing;
    for (int index : visiblePages()) {
        if (index < m_pagesLaidOut && !m_pages.contains(index))
            missing.append(index);
    }
    if (missing.isEmpty())
        return;
    PreviewPaintSink sink(*this, missing);
    // Renders through the layout device again; the sink stops the pass after the highest missing
    // page.
    m_report.render(&m_layoutDevice, sink);
}

QSize PreviewDialog::pageSizePx() const
{
    const QSizeF mm = m_report.page.layout().fullRect(QPageLayout::Millimeter).size();
    const double pxPerMm = logicalDpiX() / 25.4 * m_zoom;
    // Never smaller than 1 px on a side; 210 mm at 96 dpi and zoom 1 gives round(793.7) = 794 px.
    return QSize(std::max(1, qRound(mm.width() * pxPerMm)), std::max(1, qRound(mm.height() * pxPerMm)));
}

QRect PreviewDialog::pageRect(int index) const
{
    const QSize size = pageSizePx();
    // A page is centred when the strip is wider than the page plus its margins; otherwise it stays
    // 12 px from the left.
    const int x = std::max(kGap, (m_strip->width() - size.width()) / 2);
    // Each page sits one page height plus a 12 px gap below the one before: with 1000 px pages,
    // index 1 starts at 12 + 1012 = 1024.
    return QRect(QPoint(x, kGap + index * (size.height() + kGap)), size);
}

// The pages that meet the viewport, counted or not: the layout paints the later ones as it
// reaches them.
QList<int> PreviewDialog::visiblePages() const
{
    const int height = pageSizePx().height(), pitch = height + kGap;
    const int top = m_scroll->verticalScrollBar()->value();
    const int bottom = top + m_scroll->viewport()->height();
    QList<int> out;
    // With 1000 px pages (pitch 1012) and a scroll value of 1005, the loop starts at index 0,
    // whose bottom at 1012 is still in view; at 1015, page 0 is skipped.
    for (int index = std::max(0, (top - kGap) / pitch); kGap + index * pitch < bottom; ++index) {
        // Once every page is counted, indexes past the last page are left out; before that, any
        // index that reaches the viewport is listed.
        if (m_laidOut && index >= m_pagesLaidOut)
            break;
        if (kGap + index * pitch + height > top)  // not just the gap above the first page in view
            out.append(index);
    }
    return out;
}

void PreviewDialog::updateStripSize()
{
    const QSize page = pageSizePx();
    // There is room for at least one page even before any is counted, so the first page has a
    // place to appear.
    const int pages = std::max(1, m_pagesLaidOut);
    m_strip->resize(std::max(m_scroll->viewport()->width(), page.width() + 2 * kGap),
                    kGap + pages * (page.height() + kGap));
}

void PreviewDialog::updateControls()
{
    const int last = std::max(1, m_pagesLaidOut);
    m_pageRange->setRange(1, last);
    // A number being typed into the field is not overwritten.
    if (!m_pageField->hasFocus() || m_pageField->text().isEmpty())
        m_pageField->setText(QString::number(m_current + 1));
    // The ellipsis marks a count that may still grow.
    m_pageCountLabel->setText(m_laidOut ? QStringLiteral(" / %1 ").arg(m_pagesLaidOut)
                                        : QStringLiteral(" / %1 … ").arg(m_pagesLaidOut));
    m_pageCountLabel->setToolTip(m_laidOut ? QString()
                                           : QStringLiteral("A további oldalak tördelése még tart, a szám nőhet."));
    m_first->setEnabled(m_current > 0);
    m_previous->setEnabled(m_current > 0);
    m_next->setEnabled(m_current + 1 < m_pagesLaidOut);
    m_last->setEnabled(m_current + 1 < m_pagesLaidOut);
    // A zoom within 1e-9 of a limit counts as at the limit, which disables its button.
    m_zoomIn->setEnabled(m_zoom < kMaxZoom - 1e-9);
    m_zoomOut->setEnabled(m_zoom > kMinZoom + 1e-9);
    m_fitWidth->setChecked(m_fit == Fit::Width);
    m_fitPage->setChecked(m_fit == Fit::Page);
    m_zoomLabel->setText(QStringLiteral("%1 %").arg(qRound(m_zoom * 100)));
}

void PreviewDialog::goToPage(int page)
{
    // There is nothing to go to before the first page is counted.
    if (m_pagesLaidOut == 0)
        return;
    m_current = std::clamp(page, 1, m_pagesLaidOut) - 1;
    // The strip is resized first, so the scroll bar's range already reaches the target position.
    updateStripSize();
    {
        // The signals are blocked so that onScrolled does not work out m_current again from the
        // new position.
        const QSignalBlocker quiet(m_scroll->verticalScrollBar());
        // The viewport's top lands on the gap just above the page.
        m_scroll->verticalScrollBar()->setValue(pageRect(m_current).top() - kGap);
    }
    m_pageField->setText(QString::number(m_current + 1));
    updateControls();
    m_strip->update();
    scheduleFill();
}

// The page shown is the one that holds the middle of what the window shows of the first page
// in view.
void PreviewDialog::onScrolled()
{
    const int pageHeight = pageSizePx().height();
    const int y = m_scroll->verticalScrollBar()->value() + kGap
                  + std::min(pageHeight, m_scroll->viewport()->height()) / 2;
    // With 1000 px pages, a 600 px viewport and a scroll value of 800, y = 800 + 12 + 300 = 1112,
    // and 1100 / 1012 gives index 1, shown as page 2.
    m_current = std::clamp((y - kGap) / (pageHeight + kGap), 0, std::max(0, m_pagesLaidOut - 1));
    m_pageField->setText(QString::number(m_current + 1));
    updateControls();
    scheduleFill();
}

double PreviewDialog::fittedZoom(Fit fit) const
{
    const QSizeF mm = m_report.page.layout().fullRect(QPageLayout::Millimeter).size();
    const double pxPerMm = logicalDpiX() / 25.4;
    // The room is the viewport less a 12 px gap on each side.
    const QSize room = m_scroll->viewport()->size() - QSize(2 * kGap, 2 * kGap);
    // At zoom 1 the paper shows at its real size; a 794 px wide room for a 210 mm page at 96 dpi
    // gives 794 / 793.7 ≈ 1.0.
    double zoom = room.width() / (mm.width() * pxPerMm);
    if (fit == Fit::Page)
        zoom = std::min(zoom, room.height() / (mm.height() * pxPerMm));
    else if (fit == Fit::None)
        zoom = m_zoom;
    return std::clamp(zoom, kMinZoom, kMaxZoom);
}

void PreviewDialog::setZoom(double zoom, Fit fit)
{
    m_fit = fit;
    // Images painted at the old zoom are dropped only when the zoom really changes, so fitting
    // again to the same zoom keeps them.
    const double clamped = std::clamp(zoom, kMinZoom, kMaxZoom);
    if (std::abs(clamped - m_zoom) > 1e-9) {
        m_zoom = clamped;
        m_pages.clear();  // painted at the old size
    }
    // Puts the current page back at the top after the size change and asks for a fill.
    goToPage(m_current + 1);
}

// "Nyomtatás": the print dialog, then the pages it names. A file chosen there is written as
// every file is: under a temporary name, checked, then renamed.
void PreviewDialog::print()
{
    // One printer object is kept, so the choices made in the print dialog carry over to the next
    // print.
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    m_printer->setPageLayout(m_report.page.layout());
    m_printer->setDocName(m_report.documentName);
    QPrintDialog dialog(m_printer.get(), this);
    dialog.setObjectName(QStringLiteral("printDialog"));
    dialog.setWindowTitle(QStringLiteral("Nyomtatás"));
    dialog.setOption(QAbstractPrintDialog::PrintPageRange);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage);
    // Before the layout ends the page count is not known, so any page up to 99999 can be asked
    // for.
    dialog.setMinMax(1, m_laidOut ? m_pagesLaidOut : 99999);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The current page becomes a one-page range, which the rendering below handles.
    if (m_printer->printRange() == QPrinter::CurrentPage) {
        m_printer->setPrintRange(QPrinter::PageRange);
        m_printer->setFromTo(m_current + 1, m_current + 1);
    }
    const BusyCursor busy;
    // A fromPage of 0 means the dialog gave no range.
    const bool range = m_printer->printRange() == QPrinter::PageRange && m_printer->fromPage() > 0;
    // Printing to a PDF file goes through renderPdf rather than the printer.
    if (m_printer->outputFormat() == QPrinter::PdfFormat && !m_printer->outputFileName().isEmpty()) {
        QString error;
        // The range never ends before it starts: 3 to 1 becomes 3 to 3.
        PageRange pages(m_printer->fromPage(), std::max(m_printer->fromPage(), m_printer->toPage()));
        const bool written = range ? m_report.renderPdf(m_printer->outputFileName(), pages, &error)
                                   : m_report.renderPdf(m_printer->outputFileName(), &error);
        if (!written)
            prompt::error(this, error);
        return;
    }
    // A count of zero or less, or a printer left in its error state, is reported as a failed
    // print.
    if (m_report.print(m_printer.get()) <= 0 || m_printer->printerState() == QPrinter::Error)
        prompt::error(this, QStringLiteral("A nyomtatás nem sikerült: a nyomtató nem fogadta el a lapokat. "
                                           "Ellenőrizze a nyomtatót, és próbálja újra!"));
}

void PreviewDialog::saveAsPdf()
{
    QString name = m_report.documentName;
    // A '/' in the suggested file name would be read as a folder.
    name.replace(u'/', u'-');
    const QString path = prompt::saveFileName(this, QStringLiteral("Exportálás PDF-be"), name + QStringLiteral(".pdf"),
                                              QStringLiteral("PDF-fájl (*.pdf)"), QStringLiteral("pdf"));
    // An empty path means the save dialog gave no file.
    if (path.isEmpty())
        return;
    const BusyCursor busy;
    QString error;
    if (!m_report.renderPdf(path, &error))
        prompt::error(this, error);
}

} // namespace zirp::report
