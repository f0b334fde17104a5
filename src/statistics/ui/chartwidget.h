#pragma once
#include "statistics/ui/chartpainter.h"

#include <QImage>
#include <QVariantAnimation>
#include <QWidget>

namespace zirp::statistics {

// The chart on the screen: the painter's picture, a cursor line that follows the mouse, the
// label and value of the bar under the mouse, and zooming by dragging a rectangle (animated).
// Dragging right and down zooms into the rectangle; dragging the other way goes back to the
// whole chart.
class ChartWidget : public QWidget {
    Q_OBJECT
public:
    explicit ChartWidget(QWidget *parent = nullptr);

    void setData(const ChartData &data);
    const ChartData &data() const { return m_data; }

    const ChartView &view() const { return m_view; }
    void setThreeD(bool on);
    void setMarks(bool on);
    void setLogarithmic(bool on);

    bool isZoomed() const { return !m_view.window.isNull(); }
    // Zooms to a rectangle of the widget, or back to everything.
    void zoomTo(const QRect &pixels);
    void zoomBack();
    // True while a zoom runs its animation.
    bool isAnimating() const { return m_animation.state() == QAbstractAnimation::Running; }

    // What the screen shows, without the mouse's cursor line and label: what is saved and printed.
    QImage picture() const;
    ChartPainter painter() const { return ChartPainter(m_data, m_view, QSizeF(size())); }

    // The hover label's text; empty when the mouse is over no bar.
    QString hoverText() const { return m_hoverText; }
    // The x of the cursor line; negative when the mouse is outside the plot.
    int cursorX() const { return m_cursorX; }

signals:
    void viewChanged();

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void leaveEvent(QEvent *) override;

private:
    void animateTo(const QRectF &window);
    void track(const QPoint &pos);
    void followPointer();

    ChartData m_data;
    ChartView m_view;
    QVariantAnimation m_animation;
    QRectF m_from, m_to;
    bool m_dragging = false;
    QPoint m_dragStart, m_dragEnd;
    QString m_hoverText;
    QPoint m_hoverPos;
    int m_cursorX = -1;
};

} // namespace zirp::statistics
