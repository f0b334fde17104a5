#pragma once
// The floor of a printout: the same rows read with the plain SQLite C API and written with a
// plain QPdfWriter and QPainter, one drawText per cell in the same font, with the same number of
// rows on each page and a rule under each row, and the same texts around them (page header,
// column captions and footer on every page, the title block on the first, the totals on the
// last), each one drawText. No layout, no measuring, nothing of the program.
#include "floor.h"

#include <QFont>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QString>
#include <vector>

namespace zirp::bench {

// A text printed where the printout prints it (mm from the page's printable top left).
struct FloorText {
    double xMm = 0, yMm = 0;
    QString text;
    double pointSize = 10;
};

struct PdfFloorLayout {
    QPageLayout::Orientation orientation = QPageLayout::Landscape;
    std::vector<double> columnsMm;  // x of each selected column, from the left margin
    std::vector<double> linesMm;    // y of each column within its row (none: all on the first line)
    double rowHeightMm = 5;
    double headerMm = 50;           // room the printout's headers take on a page
    int rowsPerPage = 16;
    double pointSize = 7;
    std::vector<FloorText> pageTexts;       // on every page
    std::vector<FloorText> firstPageTexts;  // above the rows of the first page
    std::vector<FloorText> lastPageTexts;   // below the rows of the last page (y from the last rule)
    double pageNumberXMm = -1, pageNumberYMm = 0;  // x < 0: no page number
};

// Runs `sql` (one plate bound) on `handle` and writes its rows to `pdfPath`. Returns the pages
// written, and adds the time to `t`; -1 when the database refuses.
inline int writeFloorPdf(sqlite3 *handle, const char *sql, const QString &plate, const QString &pdfPath,
                         const PdfFloorLayout &layout, Timing *t)
{
    const Row binds{plate};
    const std::vector<QByteArray> texts = utf8Texts(binds);
    const Stopwatch watch;
    sqlite3_stmt *stmt = floorPrepare(handle, sql, binds, texts);
    if (!stmt)
        return -1;
    QPdfWriter writer(pdfPath);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), layout.orientation, QMarginsF(10, 10, 10, 10),
                                     QPageLayout::Millimeter));
    QPainter p(&writer);
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPointSizeF(layout.pointSize);
    const double pxPerMm = writer.logicalDpiX() / 25.4;
    const double width = writer.width();
    // Texts other than the rows, in their own size; the painter is left with the rows' font.
    auto printTexts = [&](const std::vector<FloorText> &list, double topMm) {
        for (const FloorText &item : list) {
            QFont f(QStringLiteral("Liberation Sans"));
            f.setPointSizeF(item.pointSize);
            p.setFont(f);
            p.drawText(QPointF(item.xMm * pxPerMm, (topMm + item.yMm) * pxPerMm), item.text);
        }
        p.setFont(font);
    };
    int pages = 1;
    auto furnish = [&] {
        printTexts(layout.pageTexts, 0);
        if (layout.pageNumberXMm >= 0)
            p.drawText(QPointF(layout.pageNumberXMm * pxPerMm, layout.pageNumberYMm * pxPerMm), QString::number(pages));
    };
    furnish();
    printTexts(layout.firstPageTexts, 0);
    int row = 0;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        if (row == layout.rowsPerPage) {
            writer.newPage();
            ++pages;
            row = 0;
            furnish();
        }
        const double top = (layout.headerMm + row * layout.rowHeightMm) * pxPerMm;
        const double baseline = top + 3.5 * pxPerMm;
        for (size_t c = 0; c < layout.columnsMm.size() && int(c) < sqlite3_column_count(stmt); ++c) {
            const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, int(c)));
            if (text)
                p.drawText(QPointF(layout.columnsMm[c] * pxPerMm,
                                   baseline + (c < layout.linesMm.size() ? layout.linesMm[c] * pxPerMm : 0)),
                           QString::fromUtf8(text, sqlite3_column_bytes(stmt, int(c))));
        }
        p.drawLine(QPointF(0, top + layout.rowHeightMm * pxPerMm), QPointF(width, top + layout.rowHeightMm * pxPerMm));
        ++row;
    }
    sqlite3_finalize(stmt);
    printTexts(layout.lastPageTexts, layout.headerMm + row * layout.rowHeightMm);
    p.end();
    watch.addTo(t);
    return rc == SQLITE_DONE ? pages : -1;
}

} // namespace zirp::bench
