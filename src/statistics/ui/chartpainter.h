#pragma once
#include "statistics/chartdata.h"

#include <QColor>
#include <QFont>
#include <QPolygonF>
#include <QRectF>
#include <QSizeF>

class QPainter;

namespace zirp::statistics {

// How the chart is looked at: the menu's choices and the zoomed part of the plot.
struct ChartView {
    bool threeD = true;
    bool logarithmic = false;
    bool marks = false;
    // The visible part of the plot in chart units: x in bar positions, y in values.
    // A null window shows everything.
    QRectF window;
};

// What the painter draws on: the screen, a printer or a picture through QPainter, or a
// Windows metafile. Texts are anchored at their top edge; a vertical text runs upwards from
// its anchor, and `align` tells which end of the text (or its middle) the anchor is.
class ChartCanvas {
public:
    virtual ~ChartCanvas() = default;
    // `outline` invalid: no outline.
    virtual void polygon(const QPolygonF &points, const QColor &fill, const QColor &outline) = 0;
    virtual void line(const QPointF &from, const QPointF &to, const QColor &colour) = 0;
    virtual void text(const QPointF &anchor, const QString &text, const QFont &font, const QColor &colour,
                      Qt::Alignment align, bool vertical) = 0;
};

class PainterCanvas : public ChartCanvas {
public:
    explicit PainterCanvas(QPainter &painter) : m_painter(painter) {}
    void polygon(const QPolygonF &points, const QColor &fill, const QColor &outline) override;
    void line(const QPointF &from, const QPointF &to, const QColor &colour) override;
    void text(const QPointF &anchor, const QString &text, const QFont &font, const QColor &colour,
              Qt::Alignment align, bool vertical) override;

private:
    QPainter &m_painter;
};

// Lays out one bar chart in a rectangle of the given size (in pixels at 96 dpi) and draws it.
// The data and the drawing stay apart: the painter only reads the bars.
class ChartPainter {
public:
    ChartPainter(const ChartData &data, const ChartView &view, const QSizeF &size);

    void draw(ChartCanvas &canvas) const;
    void draw(QPainter &painter) const;

    // The front plane of the plot area.
    QRectF plotRect() const { return m_plot; }
    // Depth of the 3D view (0 in 2D).
    double depth() const { return m_depth; }
    // The whole of the data in chart units; zooming out returns here.
    QRectF fullWindow() const;
    QRectF window() const { return m_window; }

    double xToPixel(double position) const;
    double yToPixel(double value) const;
    double pixelToX(double px) const;
    double pixelToY(double py) const;

    // Front face of a bar as drawn (clipped to the plot); null when the bar is not in view.
    QRectF barRect(int index) const;
    // Index of the bar under a point (its front face, top or side), -1 when none.
    int barAt(const QPointF &point) const;
    // "label: value", as the window's hover label shows it.
    QString barText(int index) const;

    static QString valueText(double value);
    static QFont font(int pixelSize, bool bold = false);

private:
    QList<double> ticks() const;
    QString tickText(double value) const;
    double baseValue() const;

    const ChartData &m_data;
    ChartView m_view;
    QSizeF m_size;
    QRectF m_window;
    QRectF m_plot;
    double m_depth = 0.0;
    double m_labelHeight = 0.0;
};

} // namespace zirp::statistics
