#pragma once
#include "base/datatable.h"

#include <QList>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <deque>
#include <functional>
#include <vector>

class QPagedPaintDevice;
class QPaintDevice;
class QPrinter;
class QTransform;
class QWidget;

// A small banded report layer on QPainter: a layout is data (page, bands, items), the rows
// come from an in-memory table that the caller fills, and the engine lays the bands out on
// pages, keeps running sums and renders to a PDF file, a printer or a modal print preview.
//
//   zirp::report::Report r = zirp::report::registerListing(QStringLiteral("Címlista"));
//   r.band(BandKind::ColumnHeader).add(Item::label(QStringLiteral("Név"), 2, 1));
//   r.band(BandKind::Detail).add(Item::field(QStringLiteral("nev"), 2, 0.5).box(60, 0).wrap());
//   r.data = tableFromQuery(q);  // columns + rows of QVariant (data/datatable.h)
//   r.renderPdf(path);           // or r.preview(parent)
//
// All positions and sizes are millimetres: x from the left margin, y from the band's top.
namespace zirp::report {

struct Font {
    QString family = QStringLiteral("Liberation Sans");  // metric twin of Arial
    double pointSize = 10;
    bool bold = false;
    bool underline = false;
};

enum class Align { Left, Right, Center };

class PrintContext;

// One thing printed in a band.
struct Item {
    enum class Kind {
        Label,       // `text`
        Field,       // `column` of the current row (or of the last printed row outside the detail)
        Computed,    // `compute(context)`
        Sum,         // running sum of `column` over the detail rows printed so far in the report
        PageSum,     // the same, over the detail rows printed on this page
        RowCount,    // number of detail rows printed so far
        PageNumber,  // `text` followed by the page number
    };
    Kind kind = Kind::Label;
    QString name;    // how before-print hooks find the item
    QString text;    // a label's text; a prefix for PageNumber
    QString column;  // Field, Sum, PageSum
    std::function<QVariant(const PrintContext &)> compute;
    QString mask;    // number mask for numeric values (zirp::regional::formatNumber)
    // Box: width 0 = as wide as the text (no clipping), width < 0 = up to the right margin;
    // height 0 = one line, or for a wrapped item the rest of the band (the text's own height
    // in a stretching band). Text is clipped to its box; lines that start below it are dropped.
    double x = 0, y = 0, width = 0, height = 0;
    Font font;
    Align align = Align::Left;
    bool wordWrap = false;
    bool visible = true;

    static Item label(const QString &text, double x, double y);
    static Item field(const QString &column, double x, double y);
    static Item computed(std::function<QVariant(const PrintContext &)> compute, double x, double y);
    static Item sum(const QString &column, double x, double y);
    static Item pageSum(const QString &column, double x, double y);
    static Item rowCount(double x, double y);
    static Item pageNumber(double x, double y, const QString &prefix = QString());

    Item &named(const QString &n) { name = n; return *this; }
    Item &box(double w, double h = 0) { width = w; height = h; return *this; }
    Item &size(double points) { font.pointSize = points; return *this; }
    Item &bold(bool on = true) { font.bold = on; return *this; }
    Item &underline(bool on = true) { font.underline = on; return *this; }
    Item &family(const QString &f) { font.family = f; return *this; }
    Item &alignRight() { align = Align::Right; return *this; }
    Item &centred() { align = Align::Center; return *this; }
    Item &wrap(bool on = true) { wordWrap = on; return *this; }
    Item &withMask(const QString &m) { mask = m; return *this; }
    Item &hidden() { visible = false; return *this; }
};

enum class BandKind { PageHeader, Title, ColumnHeader, Detail, Summary, PageFooter };

struct Band;
// Called before a band prints, on a copy of the band made for this print only: it may change
// texts, visibility, height and rules without touching the layout. Returning false skips the
// band this time; a skipped detail row counts in no sum, count or page.
using BeforePrint = std::function<bool(Band &band, const PrintContext &context)>;

struct Band {
    BandKind kind = BandKind::Detail;
    double height = 5;         // mm
    bool ruleAbove = false;    // a thin line across the printable width
    bool ruleBelow = false;
    bool stretch = false;      // grows to fit its word-wrapped items
    std::deque<Item> items;   // a deque: what `add` returned stays valid as more are added
    BeforePrint beforePrint;

    Item &add(const Item &item) { items.push_back(item); return items.back(); }
    Item *item(const QString &name);  // nullptr when there is no such item
    void setText(const QString &name, const QString &text);  // the item prints this text from now on
    void setVisible(const QString &name, bool visible);
};

// What hooks and computed items see while a band prints. A detail hook runs before its row is
// counted; the items of a printed row already see the row in the sums and the count.
class PrintContext {
public:
    const DataTable &data() const { return *m_data; }
    int row() const { return m_row; }  // current detail row, -1 before the first
    QVariant value(const QString &column) const { return m_data->value(m_row, column); }
    int pageNumber() const { return m_page; }
    int rowsPrinted() const { return m_rowsPrinted; }
    double sum(const QString &column) const;
    double pageSum(const QString &column) const;

private:
    friend class Renderer;
    // A column is summed from the first time its sum is asked for: the rows printed so far are
    // added up then, and later rows as they print (most columns of a listing are never summed).
    void startSumming(int column) const;
    void addRow(std::vector<double> &sums, int row) const;

    const DataTable *m_data = nullptr;
    int m_row = -1;
    int m_page = 1;
    int m_rowsPrinted = 0;
    mutable std::vector<double> m_sums, m_pageSums;
    mutable std::vector<char> m_summed;     // per column: summed so far
    std::vector<int> m_printed;             // the rows in the sums, in print order
    size_t m_pageFrom = 0, m_pageTo = 0;    // m_printed[from, to): the rows in the page sums
};

struct PageSetup {
    QPageSize::PageSizeId size = QPageSize::A4;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QMarginsF marginsMm{10, 10, 10, 10};  // left, top, right, bottom
    QPageLayout layout() const;
};

// Where the pages of a partial run go: the preview paints the pages in view, a printer the
// pages of its range. The other pages are laid out as printed (hooks, sums, band heights) but
// nothing of them is drawn, which is how a run finds where each page starts.
class PageSink {
public:
    virtual ~PageSink() = default;
    // Whether page `index` (from 0) is painted.
    virtual bool paints(int index) = 0;
    // A painted page's own picture, with the map from the layout device's pixels (origin at the
    // printable area's top left) onto it; nullptr puts the page on the layout device after the
    // pages painted there before. A sink uses pictures for all its pages or for none.
    virtual QPaintDevice *canvas(int index, QTransform *toCanvas);
    // Page `index` is laid out (and painted, when asked for); false stops the run after it.
    virtual bool pageDone(int index);
};

// The pages `first`..`last` (from 1, as a print dialog names them), on the device itself.
class PageRange : public PageSink {
public:
    PageRange(int first, int last) : m_first(first - 1), m_last(last - 1) {}
    bool paints(int index) override { return index >= m_first && index <= m_last; }
    bool pageDone(int index) override { return index < m_last; }

private:
    int m_first, m_last;
};

// Text of a value as printouts show it: numbers through the mask (decimal comma when there is
// none), dates in the regional short form, null as nothing.
QString displayText(const QVariant &value, const QString &mask = QString());

class Report {
public:
    // Printouts are held and deleted as a Report, so the subclass part must go with it.
    Report() = default;
    Report(const Report &) = default;
    Report(Report &&) = default;
    Report &operator=(const Report &) = default;
    Report &operator=(Report &&) = default;
    virtual ~Report() = default;

    PageSetup page;
    std::deque<Band> bands;  // printed by kind; bands of one kind in list order (a deque: see addBand)
    DataTable data;
    QString documentName = QStringLiteral("Zirpenda");

    Band &addBand(BandKind kind, double heightMm);  // stays valid as more bands are added
    // The first (or nth) band of a kind; adds one of 5 mm when there is none yet.
    Band &band(BandKind kind, int nth = 0);

    // Lays the report out on `device` as it stands (its page layout is used as set).
    // Returns the number of pages.
    int render(QPagedPaintDevice *device) const;
    // The same layout on `device`'s page layout and resolution, its pages handed to `sink`.
    // Returns the number of pages laid out (fewer than there are when the sink stopped it).
    int render(QPagedPaintDevice *device, PageSink &sink) const;
    // Applies `page` to the printer, then renders (only the printer's page range, when one was chosen).
    int print(QPrinter *printer) const;
    // Writes a PDF file; false (and the reason) when the file cannot be written.
    [[nodiscard]] bool renderPdf(const QString &path, QString *error = nullptr) const;
    // The same with the pages the sink asks for (a printed page range into a file).
    [[nodiscard]] bool renderPdf(const QString &path, PageSink &sink, QString *error = nullptr) const;
    // The modal print preview (printing and PDF start from there); returns when it closes.
    // With a preview sink set, the report goes to the sink instead and the call returns at once.
    void preview(QWidget *parent = nullptr) const;

    // Where previews go instead of the preview window (tests; a batch run); empty: the window.
    using PreviewSink = std::function<void(const Report &)>;
    static void setPreviewSink(PreviewSink sink);
    // A sink that renders each preview into a PDF file (empty path: a sink that keeps nothing).
    static void setPreviewCaptureFile(const QString &pdfPath);
    static int previewCount();  // previews asked for since the program started
};

// The frame every register listing shares: page header with printHeaderText() (read when the
// band prints), a ruled title band with the caption centred in 16 pt underlined, an empty ruled
// column header and ruled detail band for the listing's own items, a summary with "Összesen:"
// and the number of rows printed, and a page footer with the page number at the left and
// printFooterText() at the right. Items are named "header", "title", "totalCaption",
// "totalCount", "pageNumber" and "footer".
Report registerListing(const QString &title,
                       QPageLayout::Orientation orientation = QPageLayout::Portrait,
                       double marginMm = 10);

} // namespace zirp::report
