#pragma once
#include "base/engine/report.h"

#include <QBuffer>
#include <QDialog>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPdfWriter>
#include <memory>

class QAction;
class QIntValidator;
class QLabel;
class QLineEdit;
class QPrinter;
class QScrollArea;
class QToolBar;

namespace zirp::report {

class PreviewPageStrip;

// The print preview of a report. Only the pages in view are painted, at the zoom shown, and
// kept while they are near it; the layout of the rest goes on page by page behind the first
// page shown (the page count grows as it goes) and stops when the window closes. "Nyomtatás"
// prints through the print dialog, "Exportálás PDF-be" saves the printout as a PDF file.
class PreviewDialog : public QDialog {
    Q_OBJECT
public:
    explicit PreviewDialog(const Report &report, QWidget *parent = nullptr);
    ~PreviewDialog() override;

    int pageCount() const { return m_pagesLaidOut; }  // so far
    bool isLaidOut() const { return m_laidOut; }       // every page counted
    int currentPage() const { return m_current + 1; }  // from 1
    double zoom() const { return m_zoom; }              // 1: the paper's own size on the screen
    // The pages painted since the window opened, from 0, in the order they were painted (a page
    // painted again at another zoom comes again).
    const QList<int> &paintedPages() const { return m_painted; }
    bool isShown(int index) const;  // painted at the zoom shown
    QImage shownPage(int index) const { return m_pages.value(index); }  // null when not painted

    void goToPage(int page);  // from 1

signals:
    void pagePainted(int index);

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void done(int result) override;

private:
    friend class PreviewPageStrip;
    friend class PreviewLayoutSink;
    friend class PreviewPaintSink;
    enum class Fit { None, Width, Page };

    void layOutTheRest();
    void pageLaidOut(int index);
    bool wantsPainted(int index) const;
    QImage newPageImage() const;
    QTransform toImage() const;
    void keep(int index, QImage image);
    void forgetFarPages();
    void scheduleFill();
    void fillView();
    QRect pageRect(int index) const;
    QSize pageSizePx() const;
    QList<int> visiblePages() const;
    void updateStripSize();
    void updateControls();
    void onScrolled();
    void setZoom(double zoom, Fit fit);
    double fittedZoom(Fit fit) const;
    void print();
    void saveAsPdf();

    const Report &m_report;
    QBuffer m_nowhere;            // the layout device is never painted on: nothing is written
    QPdfWriter m_layoutDevice;    // the resolution and page of the printout
    std::unique_ptr<QPrinter> m_printer;  // made at the first print, kept for the next
    QToolBar *m_toolBar = nullptr;
    QAction *m_first = nullptr, *m_previous = nullptr, *m_next = nullptr, *m_last = nullptr;
    QAction *m_zoomIn = nullptr, *m_zoomOut = nullptr, *m_fitWidth = nullptr, *m_fitPage = nullptr;
    QAction *m_portrait = nullptr, *m_landscape = nullptr;
    QLineEdit *m_pageField = nullptr;
    QIntValidator *m_pageRange = nullptr;
    QLabel *m_pageCountLabel = nullptr;
    QLabel *m_zoomLabel = nullptr;
    QScrollArea *m_scroll = nullptr;
    PreviewPageStrip *m_strip = nullptr;

    int m_pagesLaidOut = 0;
    bool m_laidOut = false;
    bool m_layoutStarted = false;
    bool m_closing = false;
    bool m_fillPending = false;
    int m_current = 0;
    double m_zoom = 1;
    Fit m_fit = Fit::Width;
    QHash<int, QImage> m_pages;   // painted pages at m_zoom
    QList<int> m_painted;
};

} // namespace zirp::report
