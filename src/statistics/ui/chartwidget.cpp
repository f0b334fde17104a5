/*
 * Shows a ChartPainter's picture on screen and adds a cursor line, a hover label and drag-to-zoom.
 * Each paint and each mouse step builds a fresh ChartPainter from m_data, m_view and the current
 * size, so the layout always follows the latest state. A zoom runs a QVariantAnimation from 0 to
 * 1; each step writes a rectangle between m_from and m_to into m_view.window, and the end either
 * keeps m_to or clears the window when m_to is the whole chart. Press, move and release drive the
 * drag rectangle, and the release chooses between zooming in, zooming back and a plain click.
 */
#include "statistics/ui/chartwidget.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

namespace zirp::statistics {

namespace {
constexpr int kMinimumDrag = 6;  // a smaller drag is a click

// Interpolates each edge linearly: with t = 0.25, a left edge going from 0 to 8 gives 2, so t = 0
// gives a and t = 1 gives b.
QRectF between(const QRectF &a, const QRectF &b, double t)
{
    auto mix = [t](double x, double y) { return x + (y - x) * t; };
    return QRectF(QPointF(mix(a.left(), b.left()), mix(a.top(), b.top())),
                  QPointF(mix(a.right(), b.right()), mix(a.bottom(), b.bottom())));
}
} // namespace

ChartWidget::ChartWidget(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Chart1"));
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_animation.setDuration(300);
    m_animation.setStartValue(0.0);
    m_animation.setEndValue(1.0);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_view.window = between(m_from, m_to, v.toDouble());
        followPointer();
        update();
    });
    connect(&m_animation, &QVariantAnimation::finished, this, [this] {
        // Back at the whole chart the window is dropped, so later data or scale changes
        // are seen whole again.
        const bool back = m_to == painter().fullWindow();
        m_view.window = back ? QRectF() : m_to;
        followPointer();
        update();
        emit viewChanged();
    });
}

void ChartWidget::setData(const ChartData &data)
{
    // Stopped first so that the next step of a running zoom does not write its old window over the
    // reset one.
    m_animation.stop();
    m_data = data;
    m_view.window = QRectF();
    update();
}

void ChartWidget::setThreeD(bool on)
{
    m_view.threeD = on;
    update();
    emit viewChanged();
}

void ChartWidget::setMarks(bool on)
{
    m_view.marks = on;
    update();
    emit viewChanged();
}

void ChartWidget::setLogarithmic(bool on)
{
    // A zoom window of one scale means nothing on the other.
    m_animation.stop();
    m_view.logarithmic = on;
    m_view.window = QRectF();
    update();
    emit viewChanged();
}

void ChartWidget::animateTo(const QRectF &window)
{
    // The start comes from the painter, not from m_view.window, which is null when the chart is
    // not zoomed and so could not be interpolated.
    const ChartPainter now = painter();
    m_animation.stop();
    m_from = now.window();
    m_to = window;
    m_animation.start();
}

void ChartWidget::zoomTo(const QRect &pixels)
{
    const ChartPainter now = painter();
    // Only the part of the drag inside the front plot plane counts; a sliver under 2 pixels wide
    // or high is ignored.
    const QRectF r = QRectF(pixels).intersected(now.plotRect());
    if (r.width() < 2 || r.height() < 2)
        return;
    const double x1 = now.pixelToX(r.left()), x2 = now.pixelToX(r.right());
    // Pixel y grows downwards while values grow upwards, so the rectangle's bottom gives the lower
    // value y1 and its top gives the upper value y2.
    const double y1 = now.pixelToY(r.bottom()), y2 = now.pixelToY(r.top());
    animateTo(QRectF(QPointF(x1, y1), QPointF(x2, y2)));
}

void ChartWidget::zoomBack()
{
    if (!isZoomed() && !isAnimating())
        return;
    animateTo(painter().fullWindow());
}

QImage ChartWidget::picture() const
{
    QImage image(size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    painter().draw(p);
    return image;
}

void ChartWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const ChartPainter chart = painter();
    chart.draw(p);
    const QRectF plot = chart.plotRect();
    if (m_cursorX >= 0) {
        p.setPen(QPen(QColor(0, 0, 160), 1));
        // The half-pixel shift puts the 1-pixel line on pixel centres; the line reaches up by
        // depth() above the front plane.
        p.drawLine(QPointF(m_cursorX + 0.5, plot.top() - chart.depth()), QPointF(m_cursorX + 0.5, plot.bottom()));
    }
    if (m_dragging) {
        p.setPen(QPen(Qt::black, 1, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRect(m_dragStart, m_dragEnd).normalized());
    }
    if (!m_hoverText.isEmpty()) {
        p.setFont(ChartPainter::font(12));
        const QFontMetrics metrics(p.font());
        QRect box(QPoint(0, 0), metrics.size(Qt::TextSingleLine, m_hoverText) + QSize(10, 6));
        // The box sits 14 pixels right of and below the pointer, and flips to 6 pixels left of or
        // above it where it would leave the widget.
        box.moveTopLeft(m_hoverPos + QPoint(14, 14));
        if (box.right() > width())
            box.moveRight(m_hoverPos.x() - 6);
        if (box.bottom() > height())
            box.moveBottom(m_hoverPos.y() - 6);
        p.setPen(Qt::black);
        p.setBrush(QColor(255, 255, 225));
        p.drawRect(box);
        p.drawText(box, Qt::AlignCenter, m_hoverText);
    }
}

void ChartWidget::followPointer()
{
    // The bars move under a still pointer while the view zooms: the label names the bar now
    // under it.
    if (m_hoverText.isEmpty() && m_cursorX < 0)
        return;
    const ChartPainter chart = painter();
    m_hoverText = chart.barText(chart.barAt(m_hoverPos));
}

void ChartWidget::track(const QPoint &pos)
{
    const ChartPainter chart = painter();
    // The plot rectangle is widened upwards and to the right by the depth, so the cursor line also
    // shows over the 3D top and side.
    const QRectF plot = chart.plotRect().adjusted(0, -chart.depth(), chart.depth(), 0);
    m_cursorX = plot.contains(pos) ? pos.x() : -1;
    const int bar = chart.barAt(pos);
    m_hoverText = chart.barText(bar);
    m_hoverPos = pos;
    update();
}

void ChartWidget::mousePressEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton) {
        m_dragging = true;
        // Only the left button starts a drag; start and end begin equal, so releasing without
        // moving counts as a click.
        m_dragStart = m_dragEnd = e->position().toPoint();
    }
    QWidget::mousePressEvent(e);
}

void ChartWidget::mouseMoveEvent(QMouseEvent *e)
{
    if (m_dragging)
        m_dragEnd = e->position().toPoint();
    track(e->position().toPoint());
}

void ChartWidget::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton || !m_dragging) {
        QWidget::mouseReleaseEvent(e);
        return;
    }
    m_dragging = false;
    m_dragEnd = e->position().toPoint();
    const QPoint delta = m_dragEnd - m_dragStart;
    // To zoom, the drag must go at least 6 pixels right and at least 6 pixels down; 6 pixels left
    // or up on either axis goes back. For example, (10, -8) zooms back, and (3, 20) does nothing.
    if (delta.x() >= kMinimumDrag && delta.y() >= kMinimumDrag)
        zoomTo(QRect(m_dragStart, m_dragEnd));
    else if (delta.x() <= -kMinimumDrag || delta.y() <= -kMinimumDrag)
        zoomBack();
    update();
}

void ChartWidget::leaveEvent(QEvent *)
{
    m_cursorX = -1;
    m_hoverText.clear();
    update();
}

} // namespace zirp::statistics
