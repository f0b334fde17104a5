/*
 * Lays out a bar chart for ChartData and draws it, flat or with a 3D look, onto an abstract
 * ChartCanvas; PainterCanvas carries those calls to a QPainter. The constructor fixes the data
 * window (positions by values), taken from the view or from `fullWindow`. It then measures tick
 * and label text to place the plot rectangle `m_plot`. All later mappings, `barRect`, `barAt` and
 * `draw` read these fixed values, so changing the size or the view needs a new ChartPainter.
 * `draw` paints the background, title, walls and grid, ticks, bars and labels, and finally the
 * value marks when the view asks for them.
 */
#include "statistics/ui/chartpainter.h"
#include "base/regional.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace zirp::statistics {

namespace {

// Pixels left free at each edge of the drawing.
constexpr double kMargin = 8.0;
constexpr double kBarShare = 0.7;  // share of a slot a bar fills
// The rotated bar labels may take at most 40% of the drawing's height.
constexpr double kMaxLabelShare = 0.4;

// The 3D bars use three shades: the front face, a lighter top and a darker side.
const QColor kBarColour(255, 0, 0);
const QColor kBarTop(255, 110, 110);
const QColor kBarSide(170, 0, 0);
const QColor kBackWall(236, 236, 236);
const QColor kSideWall(222, 222, 222);
const QColor kFloor(200, 200, 200);
const QColor kGrid(185, 185, 185);
const QColor kMarkFill(255, 255, 225);

// Rounds a step up to 1, 2, 5 or 10 times a power of ten. For example, 37 gives 50 and 0.13 gives
// 0.2. A non-positive step gives 1.
double niceStep(double rough)
{
    if (rough <= 0)
        return 1.0;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    const double f = rough / power;
    return (f <= 1 ? 1 : f <= 2 ? 2 : f <= 5 ? 5 : 10) * power;
}

// A label that is empty or only spaces still gives one empty line, so every bar has at least one
// label line.
QStringList labelLines(const QString &label)
{
    // Long labels are set on several lines, one word a line.
    QStringList lines = label.split(u' ', Qt::SkipEmptyParts);
    if (lines.isEmpty())
        lines << QString();
    return lines;
}

QPolygonF quad(QPointF a, QPointF b, QPointF c, QPointF d)
{
    return QPolygonF({a, b, c, d});
}

} // namespace

// ---------------------------------------------------------------- QPainter canvas

void PainterCanvas::polygon(const QPolygonF &points, const QColor &fill, const QColor &outline)
{
    // An invalid colour means no outline. Width 0 is a cosmetic pen, one pixel wide whatever the
    // transform.
    m_painter.setPen(outline.isValid() ? QPen(outline, 0) : QPen(Qt::NoPen));
    m_painter.setBrush(fill);
    m_painter.drawPolygon(points);
}

void PainterCanvas::line(const QPointF &from, const QPointF &to, const QColor &colour)
{
    m_painter.setPen(QPen(colour, 0));
    m_painter.drawLine(from, to);
}

// Aligns text to an anchor without measuring it. A huge box is placed so that its left edge, right
// edge or centre sits at the anchor, and the text's top sits at the anchor. When vertical, the
// rotation of −90° makes the text read bottom to top. AlignRight then ends the text at the anchor,
// and its height extends to the right of the anchor.
void PainterCanvas::text(const QPointF &anchor, const QString &text, const QFont &font, const QColor &colour,
                         Qt::Alignment align, bool vertical)
{
    m_painter.save();
    m_painter.translate(anchor);
    if (vertical)
        m_painter.rotate(-90);
    m_painter.setFont(font);
    m_painter.setPen(colour);
    constexpr double big = 100000.0;
    const Qt::Alignment horizontal = align & Qt::AlignHorizontal_Mask;
    QRectF box(0, 0, big, big);
    if (horizontal & Qt::AlignRight)
        box.moveLeft(-big);
    else if (horizontal & Qt::AlignHCenter)
        box.moveLeft(-big / 2);
    m_painter.drawText(box, int(horizontal | Qt::AlignTop | Qt::TextSingleLine), text);
    m_painter.restore();
}

// ---------------------------------------------------------------- layout

QFont ChartPainter::font(int pixelSize, bool bold)
{
    QFont f(QStringLiteral("Arial"));
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    return f;
}

QString ChartPainter::valueText(double value)
{
    return regional::formatNumber(value, QStringLiteral("#,##0.##"));
}

ChartPainter::ChartPainter(const ChartData &data, const ChartView &view, const QSizeF &size)
    : m_data(data), m_view(view), m_size(size)
{
    // A logarithmic scale cannot reach zero. If the requested window's lower value is zero or
    // below, it is replaced by the lower value `fullWindow` computes.
    m_window = view.window.isNull() ? fullWindow() : view.window;
    if (m_view.logarithmic && m_window.top() <= 0)
        m_window = QRectF(QPointF(m_window.left(), fullWindow().top()), QPointF(m_window.right(), m_window.bottom()));

    const QFontMetricsF titleMetrics(font(16, true));
    const QFontMetricsF axisMetrics(font(12, true));
    const QFontMetricsF tickMetrics(font(11));
    const QFontMetricsF labelMetrics(font(11));

    double tickWidth = 0;
    // `m_window` must already be set here, because `ticks` and `tickText` read it.
    for (double t : ticks())
        tickWidth = std::max(tickWidth, tickMetrics.horizontalAdvance(tickText(t)));
    for (const Bar &bar : m_data.bars) {
        // The labels are drawn rotated, so a line's width becomes the height the label strip
        // needs.
        for (const QString &line : labelLines(bar.label))
            m_labelHeight = std::max(m_labelHeight, labelMetrics.horizontalAdvance(line));
    }
    m_labelHeight = std::min(m_labelHeight + 8, size.height() * kMaxLabelShare);

    // The left margin holds the rotated axis title (one text height), a gap, the widest tick text
    // and the tick marks.
    const double left = kMargin + axisMetrics.height() + 8 + tickWidth + 6;
    const double slotCount = std::max(1.0, m_window.width());
    if (m_view.threeD)
        m_depth = std::clamp((size.width() - left - kMargin) / slotCount * 0.35, 5.0, 18.0);
    // With marks shown, the top leaves more room for the value boxes. The depth is left free above
    // and to the right so the back faces stay inside the drawing.
    const double top = kMargin + titleMetrics.height() + (m_view.marks ? 24 : 12) + m_depth;
    const double right = size.width() - kMargin - m_depth;
    const double bottom = size.height() - kMargin - m_labelHeight;
    // The plot is at least one pixel wide and tall, so the mappings never divide by zero.
    m_plot = QRectF(QPointF(left, top), QPointF(std::max(left + 1, right), std::max(top + 1, bottom)));
}

QRectF ChartPainter::fullWindow() const
{
    // Each bar gets a slot one unit wide centred on its position; with no bars the window spans
    // 0.5 to 1.5.
    double xMin = 1, xMax = 1;
    if (!m_data.bars.isEmpty()) {
        xMin = xMax = m_data.bars.first().position;
        for (const Bar &b : m_data.bars) {
            xMin = std::min<double>(xMin, b.position);
            xMax = std::max<double>(xMax, b.position);
        }
    }
    double lo = 0, hi = 0;
    if (m_view.logarithmic) {
        double minPositive = 0, maxValue = 0;
        for (const Bar &b : m_data.bars) {
            if (b.value > 0) {
                minPositive = minPositive == 0 ? b.value : std::min(minPositive, b.value);
                maxValue = std::max(maxValue, b.value);
            }
        }
        if (minPositive == 0) {
            lo = 1;
            hi = 10;
        } else {
            // Rounds out to whole decades. For example, values 3 and 250 give 1 to 1000, and all
            // values equal to 100 give 100 to 1000.
            lo = std::pow(10.0, std::floor(std::log10(minPositive)));
            hi = std::pow(10.0, std::ceil(std::log10(maxValue)));
            if (hi <= lo)
                hi = lo * 10;
        }
    } else {
        // Both ends start at 0, so the linear range always contains zero. For example, values up
        // to 37 give step niceStep(4.625) = 5, which makes the range 0 to 40.
        for (const Bar &b : m_data.bars) {
            lo = std::min(lo, b.value);
            hi = std::max(hi, b.value);
        }
        if (hi <= lo)
            hi = lo + 1;
        const double step = niceStep((hi - lo) / 8);
        lo = std::floor(lo / step) * step;
        hi = std::ceil(hi / step) * step;
    }
    return QRectF(QPointF(xMin - 0.5, lo), QPointF(xMax + 0.5, hi));
}

double ChartPainter::xToPixel(double position) const
{
    // A linear map from the window's positions to the plot's width; `pixelToX` is its inverse.
    return m_plot.left() + (position - m_window.left()) / m_window.width() * m_plot.width();
}

double ChartPainter::pixelToX(double px) const
{
    return m_window.left() + (px - m_plot.left()) / m_plot.width() * m_window.width();
}

double ChartPainter::yToPixel(double value) const
{
    // The share of the way from the window's lower value to its upper one, measured in log10 on a
    // logarithmic scale. The result is clamped to the plot, so a bar taller than a zoomed window
    // stops at the plot's top.
    double share;
    if (m_view.logarithmic) {
        if (value <= 0)
            return m_plot.bottom();
        share = (std::log10(value) - std::log10(m_window.top()))
            / (std::log10(m_window.bottom()) - std::log10(m_window.top()));
    } else {
        share = (value - m_window.top()) / m_window.height();
    }
    return std::clamp(m_plot.bottom() - share * m_plot.height(), m_plot.top(), m_plot.bottom());
}

double ChartPainter::pixelToY(double py) const
{
    // Unlike `yToPixel`, this inverse is not clamped, so points outside the plot give values
    // outside the window.
    const double share = (m_plot.bottom() - py) / m_plot.height();
    if (m_view.logarithmic) {
        const double lo = std::log10(m_window.top()), hi = std::log10(m_window.bottom());
        return std::pow(10.0, lo + share * (hi - lo));
    }
    return m_window.top() + share * m_window.height();
}

double ChartPainter::baseValue() const
{
    // Linear bars grow from zero, clamped into the window so that a zoomed window above or below
    // zero starts its bars at its own edge. Logarithmic bars grow from the window's bottom.
    return m_view.logarithmic ? m_window.top() : std::clamp(0.0, m_window.top(), m_window.bottom());
}

QList<double> ChartPainter::ticks() const
{
    QList<double> out;
    const double lo = m_window.top(), hi = m_window.bottom();
    if (m_view.logarithmic) {
        // The decades inside the window. The 1e-9 tolerances absorb rounding errors from log10 and
        // pow.
        const int first = int(std::ceil(std::log10(lo) - 1e-9)), last = int(std::floor(std::log10(hi) + 1e-9));
        // When fewer than two decades are spanned, 2 and 5 ticks are added. The loop starts one
        // decade lower so that values such as 2 or 5 times that decade can still fall inside. For
        // example, the range 1..10 gives 1, 2, 5 and 10.
        const bool fine = last - first < 2;
        for (int e = first - 1; e <= last; ++e) {
            for (double m : fine ? QList<double>{1, 2, 5} : QList<double>{1}) {
                const double v = m * std::pow(10.0, e);
                if (v >= lo * (1 - 1e-9) && v <= hi * (1 + 1e-9))
                    out << v;
            }
        }
        return out;
    }
    const double step = niceStep((hi - lo) / 8);
    // Multiples of the same nice step that `fullWindow` rounds to. A value within rounding error
    // of zero becomes exactly 0, so it is never printed as a tiny or negative number.
    for (double v = std::ceil(lo / step - 1e-9) * step; v <= hi + step * 1e-9; v += step)
        out << (std::fabs(v) < step * 1e-9 ? 0.0 : v);
    return out;
}

QString ChartPainter::tickText(double value) const
{
    if (m_view.logarithmic)
        return regional::formatNumber(value, QStringLiteral("#,##0.####"));
    const double step = niceStep((m_window.height()) / 8);
    // For example, step 0.2 gives 1 decimal and step 0.05 gives 2, which makes the mask
    // "#,##0.00".
    const int decimals = step >= 1 ? 0 : int(std::ceil(-std::log10(step) - 1e-9));
    QString mask = QStringLiteral("#,##0");
    if (decimals > 0)
        mask += u'.' + QString(decimals, u'0');
    return regional::formatNumber(value, mask);
}

QRectF ChartPainter::barRect(int index) const
{
    // A null rectangle means the bar is not drawn; both `barAt` and `draw` skip it.
    if (index < 0 || index >= m_data.bars.size())
        return {};
    const Bar &bar = m_data.bars[index];
    if (bar.position < m_window.left() || bar.position > m_window.right())
        return {};
    // The bar fills 70% of its slot and spans from its value to the base value, so a value below
    // the base extends downward.
    const double width = m_plot.width() / m_window.width() * kBarShare;
    const double centre = xToPixel(bar.position);
    const double a = yToPixel(bar.value), b = yToPixel(baseValue());
    // A bar at the edge of a zoomed window is cut at the plot's sides: it is never drawn over
    // the axis and its labels, and the part that shows is the part a pointer finds.
    const double left = std::max(centre - width / 2, m_plot.left());
    const double right = std::min(centre + width / 2, m_plot.right());
    if (right <= left)
        return {};
    return QRectF(left, std::min(a, b), right - left, std::fabs(a - b));
}

int ChartPainter::barAt(const QPointF &point) const
{
    for (int i = 0; i < m_data.bars.size(); ++i) {
        const QRectF r = barRect(i);
        if (r.isNull())
            continue;
        // The hit area takes in the 3D top and side faces by growing the rectangle by the depth
        // upward and to the right. The first matching bar wins, and −1 means no bar was hit.
        if (r.adjusted(0, -m_depth, m_depth, 0).contains(point))
            return i;
    }
    return -1;
}

QString ChartPainter::barText(int index) const
{
    if (index < 0 || index >= m_data.bars.size())
        return {};
    return m_data.bars[index].label + QStringLiteral(": ") + valueText(m_data.bars[index].value);
}

// ---------------------------------------------------------------- drawing

void ChartPainter::draw(QPainter &painter) const
{
    // Wraps the painter so that the same drawing code can also serve any other ChartCanvas.
    PainterCanvas canvas(painter);
    draw(canvas);
}

void ChartPainter::draw(ChartCanvas &canvas) const
{
    const QRectF all(QPointF(0, 0), m_size);
    // An invalid QColor as the outline leaves the background unframed.
    canvas.polygon(QPolygonF(all), Qt::white, QColor());

    const QFont titleFont = font(16, true);
    canvas.text(QPointF(m_size.width() / 2, kMargin), m_data.title, titleFont, Qt::black, Qt::AlignHCenter, false);

    const QRectF &p = m_plot;
    const double d = m_depth;
    // The depth offset points right and up. The walls and floor are drawn first so that the bars
    // cover them.
    const QPointF back(d, -d);
    if (d > 0) {
        canvas.polygon(quad(p.topLeft(), p.topLeft() + back, p.bottomLeft() + back, p.bottomLeft()), kSideWall, kGrid);
        canvas.polygon(quad(p.bottomLeft(), p.bottomLeft() + back, p.bottomRight() + back, p.bottomRight()), kFloor,
                       kGrid);
        canvas.polygon(QPolygonF(p.translated(back)), kBackWall, kGrid);
    } else {
        canvas.polygon(QPolygonF(p), Qt::white, kGrid);
    }

    const QFont tickFont = font(11);
    const double tickHeight = QFontMetricsF(tickFont).height();
    for (double t : ticks()) {
        const double y = yToPixel(t);
        if (d > 0) {
            // In 3D, each grid line runs across the side wall to the back wall instead of over the
            // front of the plot.
            canvas.line(QPointF(p.left(), y), QPointF(p.left(), y) + back, kGrid);
            canvas.line(QPointF(p.left(), y) + back, QPointF(p.right(), y) + back, kGrid);
        } else {
            canvas.line(QPointF(p.left(), y), QPointF(p.right(), y), kGrid);
        }
        canvas.line(QPointF(p.left() - 4, y), QPointF(p.left(), y), Qt::black);
        canvas.text(QPointF(p.left() - 6, y - tickHeight / 2), tickText(t), tickFont, Qt::black, Qt::AlignRight, false);
    }
    canvas.line(p.bottomLeft(), p.topLeft(), Qt::black);
    canvas.line(p.bottomLeft(), p.bottomRight(), Qt::black);
    canvas.text(QPointF(kMargin, p.center().y()), m_data.axisTitle, font(12, true), Qt::black, Qt::AlignHCenter, true);

    const QFont labelFont = font(11);
    const double lineHeight = QFontMetricsF(labelFont).height();
    for (int i = 0; i < m_data.bars.size(); ++i) {
        const QRectF r = barRect(i);
        if (r.isNull())
            continue;
        // The top and side faces come before the front face so that it covers their shared edges.
        // A bar of zero height gets no faces.
        if (d > 0 && r.height() > 0) {
            canvas.polygon(quad(r.topLeft(), r.topLeft() + back, r.topRight() + back, r.topRight()), kBarTop, Qt::black);
            canvas.polygon(quad(r.topRight(), r.topRight() + back, r.bottomRight() + back, r.bottomRight()), kBarSide,
                           Qt::black);
        }
        canvas.polygon(QPolygonF(r), kBarColour, Qt::black);

        const QStringList lines = labelLines(m_data.bars[i].label);
        // The lines are anchored at their right end just below the plot and read upward. Each line
        // takes one line height to the right of the one before, so the block is centred under the
        // bar.
        double x = r.center().x() - lines.size() * lineHeight / 2;
        for (const QString &line : lines) {
            canvas.text(QPointF(x, p.bottom() + 4), line, labelFont, Qt::black, Qt::AlignRight, true);
            x += lineHeight;
        }
    }

    if (m_view.marks) {
        const QFont markFont = font(11);
        const QFontMetricsF metrics(markFont);
        for (int i = 0; i < m_data.bars.size(); ++i) {
            const QRectF r = barRect(i);
            if (r.isNull())
                continue;
            const QString text = valueText(m_data.bars[i].value);
            const double w = metrics.horizontalAdvance(text) + 8, h = metrics.height() + 2;
            // The box sits above the bar's top, shifted by the depth so it clears the 3D top face.
            const QPointF centre(r.center().x() + d / 2, r.top() - d - 4 - h / 2);
            const QRectF box(centre.x() - w / 2, centre.y() - h / 2, w, h);
            canvas.polygon(QPolygonF(box), kMarkFill, Qt::black);
            canvas.text(QPointF(centre.x(), box.top() + 1), text, markFont, Qt::black, Qt::AlignHCenter, false);
        }
    }
}

} // namespace zirp::statistics
