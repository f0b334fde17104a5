/*
 * Turns a chart into Windows metafile bytes: the same ChartPainter that draws on the screen draws
 * on a canvas that emits WMF records through libUEMF. chartWmf opens a libUEMF track on a file in
 * a temporary folder, writes the placeable header and the window setup, and lets the painter draw
 * through WmfCanvas. It then closes the file and reads its bytes back. WmfCanvas records a failed
 * record in a flag instead of stopping, and chartWmf rejects the whole result when that flag, the
 * header or the final write failed.
 */
#include "statistics/ui/chartwmf.h"
#include "base/codepage.h"

#include <QFile>
#include <QTemporaryDir>

#include <uemf.h>
#include <uwmf.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace zirp::statistics {

namespace {

constexpr unsigned kDpi = 96;

U_COLORREF colour(const QColor &c)
{
    return U_RGB(uint8_t(c.red()), uint8_t(c.green()), uint8_t(c.blue()));
}

int16_t coord(double v)
{
    // WMF coordinates are 16-bit, so values are rounded and held within ±32000: 40000.6 becomes
    // 32000 and -12.5 becomes -13.
    return int16_t(std::clamp(std::lround(v), -32000L, 32000L));
}

U_POINT16 point(const QPointF &p)
{
    return point16_set(coord(p.x()), coord(p.y()));
}

// Draws the chart's primitives as WMF records. Every object is created, selected, used and
// deleted at once, so the handle table stays at three slots.
class WmfCanvas : public ChartCanvas {
public:
    WmfCanvas(WMFTRACK *track, WMFHANDLES *handles) : m_track(track), m_handles(handles) {}

    bool ok() const { return m_ok; }

    void append(char *record)
    {
        // A null record means its builder failed. Either failure only clears m_ok, so drawing goes
        // on and the caller checks ok() at the end.
        if (!record || wmf_append(reinterpret_cast<U_METARECORD *>(record), m_track, 1) != 0)
            m_ok = false;
    }

    void polygon(const QPolygonF &points, const QColor &fill, const QColor &outline) override
    {
        QPolygonF shape = points;
        // A metafile polygon closes itself, so a repeated first point at the end is dropped; fewer
        // than three corners draw nothing.
        if (shape.size() > 1 && shape.first() == shape.last())
            shape.removeLast();
        if (shape.size() < 3)
            return;
        std::vector<U_POINT16> pts;
        for (const QPointF &p : shape)
            pts.push_back(point(p));
        uint32_t pen = 0, brush = 0;
        // Without an outline the pen style is null, so only the brush fills the shape.
        append(wcreatepenindirect_set(&pen, m_handles,
                                      U_PEN_set(outline.isValid() ? U_PS_SOLID : U_PS_NULL, 1,
                                                colour(outline.isValid() ? outline : fill))));
        append(wselectobject_set(pen, m_handles));
        append(wcreatebrushindirect_set(&brush, m_handles, U_WLOGBRUSH_set(U_BS_SOLID, colour(fill), 0)));
        append(wselectobject_set(brush, m_handles));
        append(U_WMRPOLYGON_set(uint16_t(pts.size()), pts.data()));
        append(wdeleteobject_set(&pen, m_handles));
        append(wdeleteobject_set(&brush, m_handles));
    }

    void line(const QPointF &from, const QPointF &to, const QColor &c) override
    {
        uint32_t pen = 0;
        append(wcreatepenindirect_set(&pen, m_handles, U_PEN_set(U_PS_SOLID, 1, colour(c))));
        append(wselectobject_set(pen, m_handles));
        append(U_WMRMOVETO_set(point(from)));
        append(U_WMRLINETO_set(point(to)));
        append(wdeleteobject_set(&pen, m_handles));
    }

    void text(const QPointF &anchor, const QString &text, const QFont &font, const QColor &c, Qt::Alignment align,
              bool vertical) override
    {
        if (text.isEmpty())
            return;
        // Escapement and orientation of 900 tenths of a degree turn the text a quarter turn
        // counterclockwise, so vertical text runs upwards; the Eastern European charset matches
        // the Windows-1250 bytes written below.
        QByteArray face = font.family().toLatin1();
        // A negative height asks for the character height, as the font's pixel size is.
        U_FONT *f = U_FONT_set(int16_t(-font.pixelSize()), 0, int16_t(vertical ? 900 : 0), int16_t(vertical ? 900 : 0),
                               int16_t(font.bold() ? U_FW_BOLD : U_FW_NORMAL), 0, 0, 0, U_EE_CHARSET,
                               U_OUT_DEFAULT_PRECIS, U_CLIP_DEFAULT_PRECIS, U_DEFAULT_QUALITY,
                               U_VARIABLE_PITCH | U_FF_SWISS, face.data());
        if (!f) {
            m_ok = false;
            return;
        }
        uint32_t handle = 0;
        append(wcreatefontindirect_set(&handle, m_handles, f));
        std::free(f);
        append(wselectobject_set(handle, m_handles));
        append(U_WMRSETTEXTCOLOR_set(colour(c)));
        // Only the horizontal part of the alignment is used. The anchor is always the top edge,
        // and right, centre or left picks which point of the text sits on it; U_TA_NOUPDATECP
        // leaves the current position unchanged.
        const Qt::Alignment h = align & Qt::AlignHorizontal_Mask;
        const uint16_t mode = U_TA_TOP | U_TA_NOUPDATECP
            | ((h & Qt::AlignRight) ? U_TA_RIGHT : (h & Qt::AlignHCenter) ? U_TA_CENTER : U_TA_LEFT);
        append(U_WMRSETTEXTALIGN_set(mode));
        QByteArray bytes = codepage::toWindows1250(text);
        append(U_WMRTEXTOUT_set(point(anchor), bytes.data()));
        append(wdeleteobject_set(&handle, m_handles));
    }

private:
    WMFTRACK *m_track;
    WMFHANDLES *m_handles;
    bool m_ok = true;
};

} // namespace

QByteArray chartWmf(const ChartData &data, const ChartView &view, const QSizeF &size, QString *error)
{
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return QByteArray();
    };
    // libUEMF writes its file itself; it goes to a private temporary folder and the caller
    // puts the bytes in place.
    QTemporaryDir dir;
    if (!dir.isValid())
        return fail(dir.errorString());
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("chart.wmf")));

    WMFTRACK *track = nullptr;
    WMFHANDLES *handles = nullptr;
    if (wmf_start(path.constData(), 1000000, 250000, &track) != 0)
        return fail(QStringLiteral("a metafájl nem kezdhető el"));
    if (wmf_htable_create(128, 128, &handles) != 0) {
        wmf_free(&track);
        return fail(QStringLiteral("a metafájl objektumtáblája nem hozható létre"));
    }

    // Sizes are rounded up to whole pixels: 800.4 by 600 gives an 801 by 600 frame, which the
    // header gives as 8.34 by 6.25 inches.
    const int width = int(std::ceil(size.width())), height = int(std::ceil(size.height()));
    U_PAIRF *inches = U_PAIRF_set(float(width) / kDpi, float(height) / kDpi);
    char *header = U_WMRHEADER_set(inches, kDpi);
    std::free(inches);
    // A header failure does not stop the drawing; it only leaves ok false, so the result is
    // rejected.
    bool ok = header && wmf_header_append(reinterpret_cast<U_METARECORD *>(header), track, 1) == 0;

    WmfCanvas canvas(track, handles);
    // With the origin at 0,0 and the extent equal to the pixel size, one logical unit is one
    // layout pixel at kDpi; transparent mode keeps texts from painting a box behind them.
    canvas.append(U_WMRSETWINDOWORG_set(point16_set(0, 0)));
    canvas.append(U_WMRSETWINDOWEXT_set(point16_set(int16_t(width), int16_t(height))));
    canvas.append(U_WMRSETBKMODE_set(U_TRANSPARENT));
    canvas.append(U_WMRSETPOLYFILLMODE_set(U_ALTERNATE));
    ChartPainter(data, view, size).draw(canvas);
    canvas.append(U_WMREOF_set());
    ok = ok && canvas.ok() && wmf_finish(track) == 0;
    // The handle table and track are freed on both paths, before the file is read back.
    wmf_htable_free(&handles);
    wmf_free(&track);
    if (!ok)
        return fail(QStringLiteral("a metafájl rekordjai nem írhatók"));

    // The file is read after wmf_finish has written it, and QTemporaryDir deletes the folder when
    // the function returns.
    QFile file(QFile::decodeName(path));
    if (!file.open(QIODevice::ReadOnly))
        return fail(file.errorString());
    return file.readAll();
}

} // namespace zirp::statistics
