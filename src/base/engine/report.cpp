#include "base/engine/report.h"

#include "base/engine/previewdialog.h"

#include "base/appstate.h"
#include "base/regional.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPagedPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPdfWriter>
#include "base/savedfile.h"
#include <QPrinter>
#include <QWidget>
#include <QGlyphRun>
#include <QLineF>
#include <QTextLayout>
#include <QTransform>
#include <memory>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace zirp::report {

// ---------------------------------------------------------------- data and items

namespace {
Item placed(Item::Kind kind, double x, double y)
{
    Item i;
    i.kind = kind;
    i.x = x;
    i.y = y;
    return i;
}
} // namespace

Item Item::label(const QString &text, double x, double y)
{
    Item i = placed(Kind::Label, x, y);
    i.text = text;
    return i;
}

Item Item::field(const QString &column, double x, double y)
{
    Item i = placed(Kind::Field, x, y);
    i.column = column;
    return i;
}

Item Item::computed(std::function<QVariant(const PrintContext &)> compute, double x, double y)
{
    Item i = placed(Kind::Computed, x, y);
    i.compute = std::move(compute);
    return i;
}

Item Item::sum(const QString &column, double x, double y)
{
    Item i = field(column, x, y);
    i.kind = Kind::Sum;
    return i;
}

Item Item::pageSum(const QString &column, double x, double y)
{
    Item i = field(column, x, y);
    i.kind = Kind::PageSum;
    return i;
}

Item Item::rowCount(double x, double y)
{
    Item i;
    i.kind = Kind::RowCount;
    i.x = x;
    i.y = y;
    return i;
}

Item Item::pageNumber(double x, double y, const QString &prefix)
{
    Item i;
    i.kind = Kind::PageNumber;
    i.text = prefix;
    i.x = x;
    i.y = y;
    return i;
}

Item *Band::item(const QString &name)
{
    for (Item &i : items) {
        if (i.name == name)
            return &i;
    }
    return nullptr;
}

void Band::setText(const QString &name, const QString &text)
{
    if (Item *i = item(name)) {
        i->kind = Item::Kind::Label;
        i->text = text;
    }
}

void Band::setVisible(const QString &name, bool visible)
{
    if (Item *i = item(name))
        i->visible = visible;
}

namespace {
// Adds a row's value in column `c` when it reads as a number.
void addValue(double &sum, const QVariantList &values, int c)
{
    if (c >= values.size())
        return;
    bool ok = false;
    const double d = values[c].toDouble(&ok);
    if (ok)
        sum += d;
}
} // namespace

void PrintContext::startSumming(int column) const
{
    // The same additions in the same order as if the column had been summed from the start.
    double sum = 0, pageSum = 0;
    for (size_t i = 0; i < m_printed.size(); ++i)
        addValue(sum, m_data->rows[m_printed[i]], column);
    for (size_t i = m_pageFrom; i < m_pageTo; ++i)
        addValue(pageSum, m_data->rows[m_printed[i]], column);
    m_sums[column] = sum;
    m_pageSums[column] = pageSum;
    m_summed[column] = 1;
}

void PrintContext::addRow(std::vector<double> &sums, int row) const
{
    const QVariantList &values = m_data->rows[row];
    for (int c = 0; c < int(sums.size()); ++c) {
        if (m_summed[c])
            addValue(sums[c], values, c);
    }
}

double PrintContext::sum(const QString &column) const
{
    const int c = m_data->columnIndex(column);
    if (c < 0 || c >= int(m_sums.size()))
        return 0.0;
    if (!m_summed[c])
        startSumming(c);
    return m_sums[c];
}

double PrintContext::pageSum(const QString &column) const
{
    const int c = m_data->columnIndex(column);
    if (c < 0 || c >= int(m_pageSums.size()))
        return 0.0;
    if (!m_summed[c])
        startSumming(c);
    return m_pageSums[c];
}

QPageLayout PageSetup::layout() const
{
    return QPageLayout(QPageSize(size), orientation, marginsMm, QPageLayout::Millimeter);
}

QString displayText(const QVariant &value, const QString &mask)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::QDate:
        return regional::formatDate(value.toDate());
    case QMetaType::QDateTime:
        return regional::formatDate(value.toDateTime().date());
    default:
        break;
    }
    if (!mask.isEmpty()) {
        bool ok = false;
        const double d = value.toDouble(&ok);
        if (ok)
            return regional::formatNumber(d, mask);
    }
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
        return QString::number(value.toDouble(), 'g', 15).replace(u'.', regional::decimalSeparator());
    return value.toString();
}

// ---------------------------------------------------------------- layout

Band &Report::addBand(BandKind kind, double heightMm)
{
    Band b;
    b.kind = kind;
    b.height = heightMm;
    bands.push_back(b);
    return bands.back();
}

Band &Report::band(BandKind kind, int nth)
{
    int seen = 0;
    for (Band &b : bands) {
        if (b.kind == kind && seen++ == nth)
            return b;
    }
    return addBand(kind, 5);
}

// Lays a report out on one paint device. Works in millimetres and converts at the last step.
class Renderer {
public:
    Renderer(const Report &report, QPagedPaintDevice *device, PageSink *sink = nullptr)
        : m_report(report), m_device(device), m_sink(sink)
    {
    }

    int run()
    {
        // With a sink the painter starts on each painted page, on the device or on its picture.
        if (!m_sink && !m_painter.begin(m_device))
            return 0;
        m_pxPerMm = m_device->logicalDpiX() / 25.4;
        m_glyphRuns = paintsGlyphRuns();
        const QRectF area = m_device->pageLayout().paintRect(QPageLayout::Millimeter);
        m_pageWidth = area.width();
        m_pageHeight = area.height();
        m_ctx.m_data = &m_report.data;
        m_ctx.m_sums.assign(m_report.data.columns.size(), 0.0);
        m_ctx.m_pageSums.assign(m_report.data.columns.size(), 0.0);
        m_ctx.m_summed.assign(m_report.data.columns.size(), 0);
        m_ctx.m_printed.reserve(m_report.data.rowCount());
        for (const Band &b : m_report.bands) {
            if (b.kind == BandKind::PageFooter)
                m_footerReserve += b.height;
        }

        startPage();
        const QList<const Band *> details = bandsOf(BandKind::Detail);
        int lastPrinted = -1;
        Prepared printed;
        for (int row = 0; row < m_report.data.rowCount() && !m_stopped; ++row) {
            m_ctx.m_row = row;
            printed.clear();
            for (const Band *b : details)
                prepare(*b, printed);
            if (printed.isEmpty()) {
                m_ctx.m_row = lastPrinted;
                continue;
            }
            lastPrinted = row;
            ++m_ctx.m_rowsPrinted;
            m_ctx.m_printed.push_back(row);
            m_ctx.addRow(m_ctx.m_sums, row);
            placeBands(printed, [&] {
                m_ctx.m_pageTo = m_ctx.m_printed.size();
                m_ctx.addRow(m_ctx.m_pageSums, row);
            });
        }
        m_ctx.m_row = lastPrinted;
        if (m_stopped) {
            if (m_painter.isActive())
                m_painter.end();
            return m_ctx.m_page;
        }

        Prepared summary;
        for (const Band *b : bandsOf(BandKind::Summary))
            prepare(*b, summary);
        placeBands(summary, [] {});
        finishPage();
        if (m_painter.isActive())
            m_painter.end();
        return m_ctx.m_page;
    }

private:
    // The PDF writer takes shaped glyphs as they are; a picture (the print preview) would
    // keep them as outlines, so it is handed texts.
    bool paintsGlyphRuns() const
    {
        return m_painter.paintEngine() && m_painter.paintEngine()->type() == QPaintEngine::Pdf;
    }

    // A sink's page: painted on its picture, on the device, or not at all.
    void beginSinkPage()
    {
        const int index = m_ctx.m_page - 1;
        m_painting = m_sink->paints(index);
        if (!m_painting)
            return;
        QTransform toCanvas;
        if (QPaintDevice *canvas = m_sink->canvas(index, &toCanvas)) {
            m_painting = m_painter.begin(canvas);
            m_painter.setTransform(toCanvas);
            m_painter.setRenderHint(QPainter::Antialiasing);  // rules a pixel thin stay even on the screen
        } else if (m_painter.isActive()) {
            m_device->newPage();
        } else {
            m_painting = m_painter.begin(m_device);
        }
        m_glyphRuns = paintsGlyphRuns();
    }

    void endSinkPage()
    {
        if (m_painting && m_painter.device() != m_device)
            m_painter.end();
        m_painting = false;
        if (!m_sink->pageDone(m_ctx.m_page - 1))
            m_stopped = true;
    }

    // The bands to print at one place: the design itself when it has no hook, else the copy the
    // hook changed; each with its height for this print.
    struct Prepared {
        std::deque<Band> copies;
        QList<const Band *> bands;
        QList<double> heights;
        bool isEmpty() const { return bands.isEmpty(); }
        void clear()
        {
            copies.clear();
            bands.clear();
            heights.clear();
        }
    };

    QList<const Band *> bandsOf(BandKind kind) const
    {
        QList<const Band *> out;
        for (const Band &b : m_report.bands) {
            if (b.kind == kind)
                out.append(&b);
        }
        return out;
    }

    // Adds the band to `out` unless its hook skips it this time.
    void prepare(const Band &design, Prepared &out)
    {
        const Band *band = &design;
        if (design.beforePrint) {
            Band &copy = out.copies.emplace_back(design);
            if (!copy.beforePrint(copy, m_ctx)) {
                out.copies.pop_back();
                return;
            }
            band = &copy;
        }
        out.bands.append(band);
    }

    // The heights of the prepared bands, measured when they are about to print (a row's items
    // already see the row in the sums and the count).
    void measure(Prepared &group) const
    {
        group.heights.clear();
        for (const Band *b : group.bands)
            group.heights.append(measuredHeight(*b));
    }

    // Detail rows and the summary: kept together, moved to a new page when they do not fit.
    // A page that has nothing but its headers takes the bands anyway, so an oversized band
    // is clipped at the page end instead of asking for pages forever.
    void placeBands(Prepared &group, const std::function<void()> &onPageChosen)
    {
        if (group.isEmpty())
            return;
        measure(group);
        double total = 0;
        for (double h : group.heights)
            total += h;
        if (m_y + total > m_pageHeight - m_footerReserve + 1e-6 && m_bodyPrinted) {
            finishPage();
            if (m_stopped)
                return;
            startPage();
        }
        onPageChosen();
        for (qsizetype i = 0; i < group.bands.size(); ++i) {
            paintBand(*group.bands[i], m_y, group.heights[i]);
            m_y += group.heights[i];
        }
        m_bodyPrinted = true;
    }

    void startPage()
    {
        if (m_pageStarted) {
            if (!m_sink)
                m_device->newPage();
            ++m_ctx.m_page;
            m_penSet = false;
            m_lastRule = -1;
        }
        m_pageStarted = true;
        if (m_sink)
            beginSinkPage();
        std::fill(m_ctx.m_pageSums.begin(), m_ctx.m_pageSums.end(), 0.0);
        m_ctx.m_pageFrom = m_ctx.m_pageTo;  // a row being placed goes into the new page's sums
        m_y = 0;
        m_bodyPrinted = false;
        printStacked(BandKind::PageHeader);
        if (m_ctx.m_page == 1)
            printStacked(BandKind::Title);
        printStacked(BandKind::ColumnHeader);
    }

    void printStacked(BandKind kind)
    {
        Prepared stacked;
        for (const Band *design : bandsOf(kind))
            prepare(*design, stacked);
        measure(stacked);
        for (qsizetype i = 0; i < stacked.bands.size(); ++i) {
            paintBand(*stacked.bands[i], m_y, stacked.heights[i]);
            m_y += stacked.heights[i];
        }
    }

    void finishPage()
    {
        Prepared footers;
        for (const Band *design : bandsOf(BandKind::PageFooter))
            prepare(*design, footers);
        measure(footers);
        double total = 0;
        for (double h : footers.heights)
            total += h;
        double y = m_pageHeight - total;
        for (qsizetype i = 0; i < footers.bands.size(); ++i) {
            paintBand(*footers.bands[i], y, footers.heights[i]);
            y += footers.heights[i];
        }
        flushPage();
        if (m_sink)
            endSinkPage();
    }

    // ------------------------------------------------------------ items

    QString textOf(const Item &item) const
    {
        return withLineBreaksFor(item, rawTextOf(item));
    }

    // Stored texts carry line breaks (CR LF, CR or LF), which a text layout would swallow and
    // glue the words on both sides. An item that wraps breaks the line there; a one-line item
    // shows a blank in the break's place.
    static QString withLineBreaksFor(const Item &item, QString text)
    {
        if (!text.contains(u'\n') && !text.contains(u'\r'))
            return text;
        const QChar mark = item.wordWrap ? QChar(QChar::LineSeparator) : QChar(u' ');
        text.replace(QStringLiteral("\r\n"), QString(mark));
        for (QChar &c : text) {
            if (c == u'\r' || c == u'\n')
                c = mark;
        }
        return text;
    }

    // The current row's value in `column`. A listing asks for the same few columns on every
    // row: each is looked up by name once. The names are told apart by their storage (the
    // copies a hook makes share the design's strings), which the memo keeps alive, so a
    // string that went away cannot come back at the same address under another name.
    QVariant fieldValue(const QString &column) const
    {
        int index = -1;
        bool known = false;
        for (const auto &[name, c] : m_columns) {
            if (name.constData() == column.constData() && name.size() == column.size()) {
                index = c;
                known = true;
                break;
            }
        }
        if (!known) {
            index = m_report.data.columnIndex(column);
            if (m_columns.size() < kColumnMemo)
                m_columns.emplace_back(column, index);
        }
        const int row = m_ctx.m_row;
        if (row < 0 || row >= m_report.data.rowCount() || index < 0)
            return {};
        const QVariantList &values = m_report.data.rows[row];
        return index < values.size() ? values[index] : QVariant();
    }

    QString rawTextOf(const Item &item) const
    {
        switch (item.kind) {
        case Item::Kind::Label:
            return item.text;
        case Item::Kind::Field:
            return displayText(fieldValue(item.column), item.mask);
        case Item::Kind::Computed:
            return item.compute ? displayText(item.compute(m_ctx), item.mask) : QString();
        case Item::Kind::Sum:
            return displayText(m_ctx.sum(item.column), item.mask);
        case Item::Kind::PageSum:
            return displayText(m_ctx.pageSum(item.column), item.mask);
        case Item::Kind::RowCount:
            return displayText(m_ctx.rowsPrinted(), item.mask);
        case Item::Kind::PageNumber:
            return item.text + QString::number(m_ctx.pageNumber());
        }
        return {};
    }

    // Fonts and their metrics are made once per kind of font: long listings print the same few
    // fonts tens of thousands of times. Each font also keeps what it learnt about the texts it
    // printed: a text is shaped once, however often it is measured or drawn.
    struct ShapedLine {
        QList<QGlyphRun> runs;  // one line, its baseline at y = 0
        double width = 0;       // natural width in device pixels
    };
    // The lines of a text in a box, shaped once for each box it is printed in.
    struct BoxedText {
        QList<QGlyphRun> runs;  // relative to the box's top left
        bool needsClip = false;
    };
    // What sets the lines of a text in a box apart from another box.
    struct BoxKind {
        double width, height;
        int align;
        bool wrap, fixedWidth;
        bool operator==(const BoxKind &o) const
        {
            return width == o.width && height == o.height && align == o.align && wrap == o.wrap
                && fixedWidth == o.fixedWidth;
        }
    };

    // Texts by content, in two generations: when the young one is full it becomes the old one
    // and the older is let go; a text found in the old one moves back. So the texts a listing
    // repeats (dates, names, units) stay, while texts printed once (a running number, a
    // comment) pass through: memory stays bounded, and nothing grows with the document.
    template <class Value>
    class TextCache {
    public:
        const Value *find(const QString &text)
        {
            auto it = m_young.constFind(text);
            if (it != m_young.constEnd())
                return &*it;
            auto old = m_old.find(text);
            if (old == m_old.end())
                return nullptr;
            Value v = std::move(*old);
            m_old.erase(old);
            return &insert(text, std::move(v));
        }
        const Value &insert(const QString &text, Value v)
        {
            if (m_young.size() >= kYoungTexts) {
                m_old = std::move(m_young);
                m_young = {};
            }
            return *m_young.insert(text, std::move(v));
        }

    private:
        static constexpr qsizetype kYoungTexts = 4096;
        QHash<QString, Value> m_young, m_old;
    };

    struct FontEntry {
        Font kind;
        QFont font;
        QFontMetricsF metrics;
        mutable TextCache<ShapedLine> lines;
        mutable std::vector<std::pair<BoxKind, std::unique_ptr<TextCache<BoxedText>>>> boxes;
    };
    const FontEntry &fontEntry(const Font &f) const
    {
        for (const auto &e : m_fonts) {
            if (e->kind.pointSize == f.pointSize && e->kind.bold == f.bold && e->kind.underline == f.underline
                && e->kind.family == f.family)
                return *e;
        }
        QFont font(f.family);
        font.setPointSizeF(f.pointSize);
        font.setBold(f.bold);
        font.setUnderline(f.underline);
        m_fonts.push_back(std::make_unique<FontEntry>(FontEntry{f, font, QFontMetricsF(font, m_device), {}, {}}));
        return *m_fonts.back();
    }

    // A one-line text shaped once: its glyphs and its width together.
    const ShapedLine &shaped(const FontEntry &entry, const QString &text) const
    {
        if (const ShapedLine *known = entry.lines.find(text))
            return *known;
        QTextLayout layout(text, entry.font, m_device);
        QTextOption option;
        option.setWrapMode(QTextOption::NoWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        line.setPosition(QPointF(0, 0));
        layout.endLayout();
        ShapedLine shapedLine;
        shapedLine.runs = line.glyphRuns();
        const double ascent = line.ascent();
        for (QGlyphRun &run : shapedLine.runs) {
            QList<QPointF> positions = run.positions();
            for (QPointF &p : positions)
                p.ry() -= ascent;
            run.setPositions(positions);
        }
        // The line's width leaves out trailing blanks and knows no line breaks; such texts are
        // measured as a whole, as before.
        const bool plain = !text.isEmpty() && !text.back().isSpace() && !text.contains(QChar::LineSeparator);
        shapedLine.width = plain ? line.naturalTextWidth() : entry.metrics.horizontalAdvance(text);
        return entry.lines.insert(text, std::move(shapedLine));
    }

    double advance(const FontEntry &entry, const QString &text) const
    {
        return shaped(entry, text).width;
    }

    QFont qfont(const Font &f) const
    {
        return fontEntry(f).font;
    }

    // Lines of `text` laid out `widthPx` wide (no wrapping when wrap is off).
    void layoutText(QTextLayout &layout, const Item &item, double widthPx) const
    {
        QTextOption option;
        option.setWrapMode(item.wordWrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
        option.setAlignment(item.align == Align::Right    ? Qt::AlignRight
                            : item.align == Align::Center ? Qt::AlignHCenter
                                                          : Qt::AlignLeft);
        layout.setTextOption(option);
        layout.beginLayout();
        double y = 0;
        for (;;) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(widthPx);
            line.setPosition(QPointF(0, y));
            y += line.height();
        }
        layout.endLayout();
    }

    double lineHeightMm(const Font &f) const
    {
        return fontEntry(f).metrics.height() / m_pxPerMm;
    }

    double naturalWidthMm(const QString &text, const Font &f) const
    {
        return advance(fontEntry(f), text) / m_pxPerMm;
    }

    double boxWidthMm(const Item &item, const QString &text) const
    {
        return item.width == 0 ? boxWidthMm(item, advance(fontEntry(item.font), text)) : boxWidthMm(item, 0.0);
    }

    // The same, with the text's natural width (device pixels) already known.
    double boxWidthMm(const Item &item, double naturalPx) const
    {
        if (item.width > 0)
            return item.width;
        if (item.width < 0)
            return std::max(0.0, m_pageWidth - item.x);
        return naturalPx / m_pxPerMm + 0.5;
    }

    double wrappedHeightMm(const Item &item, const QString &text, double widthMm) const
    {
        QTextLayout layout(text, qfont(item.font), m_device);
        layoutText(layout, item, widthMm * m_pxPerMm);
        return layout.boundingRect().height() / m_pxPerMm;
    }

    double measuredHeight(const Band &band) const
    {
        double height = band.height;
        if (!band.stretch)
            return height;
        for (const Item &item : band.items) {
            if (!item.visible || !item.wordWrap || item.height > 0)
                continue;
            const QString text = textOf(item);
            const double extra = wrappedHeightMm(item, text, boxWidthMm(item, text)) - lineHeightMm(item.font);
            height = std::max(height, band.height + extra);
        }
        return height;
    }

    QRectF px(double x, double y, double w, double h) const
    {
        return QRectF(x * m_pxPerMm, y * m_pxPerMm, w * m_pxPerMm, h * m_pxPerMm);
    }

    // One pen for texts and rules: a text takes only its colour, a rule its width too. It is set
    // once a page, not before every item.
    void textPen()
    {
        if (!m_penSet) {
            m_painter.setPen(QPen(Qt::black, 0.25 * m_pxPerMm));
            m_penSet = true;
        }
    }

    void rulePen() { textPen(); }

    void paintBand(const Band &band, double top, double height)
    {
        if (!m_painting)
            return;
        if (band.ruleAbove)
            rule(top * m_pxPerMm);
        for (const Item &item : band.items) {
            if (item.visible)
                paintItem(item, top, height);
        }
        if (band.ruleBelow)
            rule((top + height) * m_pxPerMm);
    }

    // A rule across the page. The rule under one band is the rule over the next: it is drawn once.
    void rule(double y)
    {
        if (std::abs(y - m_lastRule) < 1e-6)
            return;
        if (m_glyphRuns) {
            m_rules.append(QLineF(QPointF(0, y), QPointF(m_pageWidth * m_pxPerMm, y)));
        } else {
            rulePen();
            m_painter.drawLine(QPointF(0, y), QPointF(m_pageWidth * m_pxPerMm, y));
        }
        m_lastRule = y;
    }

    void paintItem(const Item &item, double bandTop, double bandHeight)
    {
        QString text = textOf(item);
        if (text.isEmpty())
            return;
        const FontEntry &entry = fontEntry(item.font);
        const QFont &font = entry.font;
        // The text is looked up once: its width places the box, and its glyphs are drawn when
        // it fits (nothing else is shaped in between, so the entry stays where it is).
        const ShapedLine &line = shaped(entry, text);
        const double natural = line.width;
        const double w = boxWidthMm(item, natural);
        const double lineHeight = entry.metrics.height() / m_pxPerMm;
        double h = item.height;
        if (h <= 0) {
            h = item.wordWrap ? bandHeight - item.y : lineHeight;
            h = std::max(h, lineHeight);
        }
        const QRectF box = px(item.x, bandTop + item.y, w, h);

        // Most items are one line that fits its box: drawn straight, with no layout and no clip.
        if (natural <= box.width() - 0.5 && entry.metrics.height() <= box.height() + 0.01 * m_pxPerMm
            && !text.contains(QChar::LineSeparator)) {
            double x = box.left();
            if (item.align == Align::Right)
                x = box.right() - natural;
            else if (item.align == Align::Center)
                x = box.left() + (box.width() - natural) / 2;
            textPen();
            const QPointF baseline(x, box.top() + entry.metrics.ascent());
            if (item.font.underline || !m_glyphRuns) {
                // Underlines are drawn by the painter from the font; a glyph run would draw its own.
                m_painter.setFont(font);
                m_painter.drawText(baseline, text);
            } else {
                for (const QGlyphRun &run : line.runs)
                    m_painter.drawGlyphRun(baseline, run);
            }
            return;
        }

        textPen();
        if (m_glyphRuns && !item.font.underline) {
            const BoxedText &boxed = boxedOf(entry, item, text, box.size());
            // Lines that start below the box are left out; only a partly visible one needs a clip.
            if (boxed.needsClip) {
                m_clipped.push_back({item.width != 0 ? box : QRectF(box.left(), box.top(), 1e9, box.height()),
                                     box.topLeft(), boxed.runs});
            } else {
                for (const QGlyphRun &run : boxed.runs)
                    m_painter.drawGlyphRun(box.topLeft(), run);
            }
            return;
        }
        QTextLayout layout(QString(), font, m_device);
        const int lines = layoutInBox(layout, entry, item, text, box.size());
        m_painter.save();
        m_painter.setFont(font);
        if (item.width != 0)
            m_painter.setClipRect(box);
        else
            m_painter.setClipRect(QRectF(box.left(), box.top(), 1e9, box.height()));
        for (int i = 0; i < lines; ++i)
            layout.lineAt(i).draw(&m_painter, box.topLeft());
        m_painter.restore();
    }

    // Lays `text` out in a box as printed: a left-aligned line that runs past its box keeps only
    // the characters that end inside it (the cut-off text must not live on invisibly in the
    // document, nor a last letter reach into the next field and read as one word with it).
    // Returns how many lines start inside the box.
    int layoutInBox(QTextLayout &layout, const FontEntry &entry, const Item &item, QString text, QSizeF box) const
    {
        if (!item.wordWrap && item.width != 0 && item.align == Align::Left && advance(entry, text) > box.width() * 0.98) {
            QTextLayout probe(text, entry.font, m_device);
            layoutText(probe, item, 1e9);
            const QTextLine line = probe.lineAt(0);
            if (line.naturalTextWidth() > box.width()) {
                int cut = line.xToCursor(box.width(), QTextLine::CursorBetweenCharacters);
                while (cut > 0 && line.cursorToX(cut) > box.width())
                    --cut;
                text = text.left(cut);
            }
        }
        layout.setText(text);  // the layout was made with the entry's font on this device
        layoutText(layout, item, box.width());
        int lines = 0;
        while (lines < layout.lineCount() && layout.lineAt(lines).y() < box.height() - 0.01 * m_pxPerMm)
            ++lines;
        return lines;
    }

    static constexpr size_t kBoxKinds = 64;

    const BoxedText &boxedOf(const FontEntry &entry, const Item &item, const QString &text, QSizeF box) const
    {
        const BoxKind kind{box.width(), box.height(), int(item.align), item.wordWrap, item.width != 0};
        TextCache<BoxedText> *cache = nullptr;
        for (auto &[k, c] : entry.boxes) {
            if (k == kind) {
                cache = c.get();
                break;
            }
        }
        if (!cache) {
            // A layout has a few boxes; boxes as wide as their text (a text with line breaks)
            // are one each, so their number is bounded too.
            if (entry.boxes.size() >= kBoxKinds)
                entry.boxes.clear();
            cache = entry.boxes.emplace_back(kind, std::make_unique<TextCache<BoxedText>>()).second.get();
        }
        if (const BoxedText *known = cache->find(text))
            return *known;
        QTextLayout layout(QString(), entry.font, m_device);
        const int lines = layoutInBox(layout, entry, item, text, box);
        BoxedText boxed;
        for (int i = 0; i < lines; ++i) {
            const QTextLine line = layout.lineAt(i);
            boxed.runs += line.glyphRuns();
            const bool widthFits = item.width == 0 || line.x() + line.naturalTextWidth() <= box.width();
            if (line.y() + line.height() > box.height() + 0.01 * m_pxPerMm || !widthFits || line.x() < 0)
                boxed.needsClip = true;
        }
        return cache->insert(text, std::move(boxed));
    }

    // ------------------------------------------------------------ what a page writes at its end
    //
    // The PDF writer gives every change of clip a new graphics state, and restoring one sets
    // the pen again: texts cut by their box go together at the end of the page, each under its
    // own clip, and the clip is let go once. The rules of a page go as one path. Everything is
    // black on white, so the order in which it is laid on the page changes no pixel. (Glyph
    // runs of several texts are not joined into one: the writer places glyphs relative to the
    // one before, with numbers it rounds, so a joined run would move glyphs by a trace.)
    struct ClippedText {
        QRectF clip;
        QPointF origin;
        QList<QGlyphRun> runs;
    };

    void flushPage()
    {
        if (!m_rules.isEmpty()) {
            rulePen();
            m_painter.drawLines(m_rules);
            m_rules.clear();
        }
        if (!m_clipped.empty()) {
            textPen();
            for (const ClippedText &c : m_clipped) {
                m_painter.setClipRect(c.clip);
                for (const QGlyphRun &run : c.runs)
                    m_painter.drawGlyphRun(c.origin, run);
            }
            m_painter.setClipping(false);
            m_clipped.clear();
        }
    }

    const Report &m_report;
    QPagedPaintDevice *m_device;
    PageSink *m_sink = nullptr;  // none: every page, on the device
    bool m_painting = true;      // this page is drawn
    bool m_stopped = false;      // the sink wants no more pages
    QPainter m_painter;
    PrintContext m_ctx;
    double m_pxPerMm = 1;
    double m_pageWidth = 0, m_pageHeight = 0;
    double m_footerReserve = 0;
    double m_y = 0;
    bool m_pageStarted = false;
    bool m_bodyPrinted = false;
    bool m_penSet = false;  // on this page
    bool m_glyphRuns = false;  // texts are drawn from their cached glyphs
    double m_lastRule = -1;    // where the last rule of this page was drawn
    mutable std::vector<std::unique_ptr<FontEntry>> m_fonts;
    static constexpr size_t kColumnMemo = 64;
    mutable std::vector<std::pair<QString, int>> m_columns;  // column name -> index, see fieldValue
    // Gathered for the end of the page (PDF only).
    std::vector<ClippedText> m_clipped;
    QList<QLineF> m_rules;
};

namespace {
// The PDF writer takes fresh buffers for every page (its content, the compressor's state) and
// frees them when the page is written. With a large heap (a long listing's rows) the C library
// handed that memory back to the system after each page and mapped it again for the next, a
// page fault every 4 KB: a long listing spent most of its time there. So freed memory stays
// with the program from the first report on (the library's thresholds, once set, stay for the
// process), and what a report leaves is given back once, when it is done.
struct HeapKeptWhileRendering {
    HeapKeptWhileRendering()
    {
#ifdef __GLIBC__
        static const bool once = [] {
            mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
            mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
            return true;
        }();
        Q_UNUSED(once);
#endif
    }
    ~HeapKeptWhileRendering()
    {
#ifdef __GLIBC__
        malloc_trim(0);
#endif
    }
};
} // namespace

int Report::render(QPagedPaintDevice *device) const
{
    const HeapKeptWhileRendering heap;
    return Renderer(*this, device).run();
}

int Report::render(QPagedPaintDevice *device, PageSink &sink) const
{
    const HeapKeptWhileRendering heap;
    return Renderer(*this, device, &sink).run();
}

QPaintDevice *PageSink::canvas(int, QTransform *)
{
    return nullptr;
}

bool PageSink::pageDone(int)
{
    return true;
}

int Report::print(QPrinter *printer) const
{
    printer->setPageLayout(page.layout());
    printer->setDocName(documentName);
    if (printer->printRange() == QPrinter::PageRange && printer->fromPage() > 0) {
        PageRange range(printer->fromPage(), std::max(printer->fromPage(), printer->toPage()));
        return render(printer, range);
    }
    return render(printer);
}

namespace {
bool writePdf(const Report &report, const QString &path, PageSink *sink, QString *error)
{
    // Into a temporary file first: a cut PDF (a full disk) is never left under the name as done.
    return saveFileWith(path, [&](QIODevice &device, QString *reason) {
        QPdfWriter writer(&device);
        writer.setTitle(report.documentName);
        writer.setCreator(QStringLiteral("Zirpenda"));
        writer.setPageLayout(report.page.layout());
        if ((sink ? report.render(&writer, *sink) : report.render(&writer)) > 0)
            return true;
        *reason = QStringLiteral("a nyomtatási kép nem készült el. Próbálja újra, vagy válasszon másik fájlnevet!");
        return false;
    }, error);
}
} // namespace

bool Report::renderPdf(const QString &path, QString *error) const
{
    return writePdf(*this, path, nullptr, error);
}

bool Report::renderPdf(const QString &path, PageSink &sink, QString *error) const
{
    return writePdf(*this, path, &sink, error);
}

namespace {
Report::PreviewSink &previewSink()
{
    static Report::PreviewSink sink;
    return sink;
}
int s_previewCount = 0;
} // namespace

void Report::setPreviewSink(PreviewSink sink)
{
    previewSink() = std::move(sink);
}

void Report::setPreviewCaptureFile(const QString &pdfPath)
{
    setPreviewSink([pdfPath](const Report &r) {
        QString error;
        if (!pdfPath.isEmpty() && !r.renderPdf(pdfPath, &error))
            qWarning("A nyomtatási kép nem menthető: %s", qPrintable(error));
    });
}

int Report::previewCount()
{
    return s_previewCount;
}

void Report::preview(QWidget *parent) const
{
    ++s_previewCount;
    if (previewSink()) {
        previewSink()(*this);
        return;
    }
    PreviewDialog dialog(*this, parent);
    dialog.exec();
}

// ---------------------------------------------------------------- the register listing frame

Report registerListing(const QString &title, QPageLayout::Orientation orientation, double marginMm)
{
    Report r;
    r.documentName = title;
    r.page.orientation = orientation;
    r.page.marginsMm = QMarginsF(marginMm, marginMm, marginMm, marginMm);

    r.addBand(BandKind::PageHeader, 7.3)
        .add(Item::computed([](const PrintContext &) { return printHeaderText(); }, 0, 1))
        .named(QStringLiteral("header"));

    Band &titleBand = r.addBand(BandKind::Title, 11);
    titleBand.ruleAbove = titleBand.ruleBelow = true;
    titleBand.add(Item::label(title, 0, 2)).box(-1).centred().size(16).underline().named(QStringLiteral("title"));

    Band &columns = r.addBand(BandKind::ColumnHeader, 6);
    columns.ruleAbove = columns.ruleBelow = true;

    Band &detail = r.addBand(BandKind::Detail, 5);
    detail.ruleBelow = true;  // with the column header's rule this frames every row

    Band &summary = r.addBand(BandKind::Summary, 8);
    summary.add(Item::label(QStringLiteral("Összesen:"), 2.1, 1.5)).named(QStringLiteral("totalCaption"));
    summary.add(Item::rowCount(25, 1.5)).named(QStringLiteral("totalCount"));

    Band &footer = r.addBand(BandKind::PageFooter, 6.5);
    footer.add(Item::pageNumber(0, 1.5)).named(QStringLiteral("pageNumber"));
    footer.add(Item::computed([](const PrintContext &) { return printFooterText(); }, 75.4, 1.5))
        .box(-1)
        .alignRight()
        .named(QStringLiteral("footer"));
    return r;
}

} // namespace zirp::report
