/*
 * Writes an ExportTable as CSV, HTML, XML or an XLSX workbook. The text writers stream rows from
 * forEachExportRow into the device that saveFileWith hands them. Each row callback reports to
 * Progress and returns false to stop the walk. CSV and HTML build their bytes in a Sink that
 * passes them on in 64 KiB pieces, while XML writes straight to the device. Outcome records
 * whether a stop was the user's or a refused CSV character, so saveStreamed can choose the
 * message. The workbook is written by libxlsxwriter into a temporary folder, then copied in pieces
 * into the saved file.
 */
#include "exchange/writers.h"

#include "base/codepage.h"
#include "base/csvfield.h"

#include "base/longjob.h"
#include "base/regional.h"
#include "data/database.h"

#include <QFile>
#include "base/savedfile.h"
#include <QSaveFile>
#include <QTemporaryDir>
#include <QXmlStreamWriter>
#include <xlsxwriter.h>

#include <map>

namespace zirp::exchange {

namespace {
// Reports a written row to the job (the last one always); false when the user asked to stop.
class Progress {
public:
    Progress(LongJob *job, qsizetype total) : m_job(job), m_total(total) {}
    // Without a job every row continues. The second argument is true only when done equals the
    // total, e.g. row 3 of 3.
    bool row(qsizetype done) { return !m_job || m_job->report({done, m_total, QString()}, done == m_total); }

private:
    LongJob *m_job;
    qsizetype m_total;
};

const QByteArray crlf("\r\n");

QString cancelledText()
{
    return QStringLiteral("Az exportálást megszakította, fájl nem készült.");
}


// What a CSV or HTML cell shows: a text that a spreadsheet would run as a formula is defused.
QString exportedText(CellType type, const QVariant &value)
{
    // Only Text cells pass through spreadsheetSafeText; numbers, flags and dates keep the cellText
    // form.
    const QString text = cellText(type, value);
    return type == CellType::Text ? spreadsheetSafeText(text) : text;
}

void appendHtmlText(QByteArray &out, const QString &text)
{
    QString escaped;
    escaped.reserve(text.size());
    // Escaping comes before encoding, so the four markup characters reach the output as entities.
    // The encoder's result is not checked, so HTML never refuses a row the way CSV does.
    for (QChar c : text) {
        switch (c.unicode()) {
        case u'&': escaped += QLatin1String("&amp;"); break;
        case u'<': escaped += QLatin1String("&lt;"); break;
        case u'>': escaped += QLatin1String("&gt;"); break;
        case u'"': escaped += QLatin1String("&quot;"); break;
        default: escaped += c;
        }
    }
    codepage::appendWindows1250OrReference(out, escaped);
}
} // namespace

bool saveWhole(const QString &path, const QByteArray &bytes, QString *error)
{
    // Holds the whole byte array at once, unlike the streamed writers below.
    return saveFileBytes(path, bytes, error);
}

namespace {
// The bytes of a file as they are made, handed to the device in pieces: a whole file is never held.
class Sink {
public:
    explicit Sink(QIODevice &device) : m_device(device) {}
    QByteArray &bytes() { return m_bytes; }
    // False when the device refused a piece (the saved file then names the reason).
    bool flushIfFull() { return m_bytes.size() < kPiece || flush(); }
    bool flush()
    {
        // A short write counts as failure. The buffer is cleared either way, so later bytes never
        // follow a lost piece.
        const bool ok = m_bytes.isEmpty() || m_device.write(m_bytes) == m_bytes.size();
        m_bytes.clear();
        return ok;
    }

private:
    static constexpr qsizetype kPiece = 1 << 16;
    QIODevice &m_device;
    QByteArray m_bytes;
};

// How a streamed writer ended when it did not finish: stopped by the user, a row it cannot
// write (its sentence in `refusal`), or the database or the device failing.
struct Outcome {
    bool cancelled = false;
    QString refusal;
};

bool csvTo(const ExportTable &table, QIODevice &device, Outcome *outcome, QString *reason, LongJob *job)
{
    Sink sink(device);
    QByteArray &b = sink.bytes();
    // Every title, the last one too, is followed by a semicolon, and so is every value below. Each
    // CSV line therefore ends ";\r\n".
    for (const ExportColumn &c : table.columns) {
        codepage::appendWindows1250(b, c.csvTitle);
        b += ';';
    }
    b += crlf;
    Progress p(job, table.size());
    bool written = true;
    // Returning false from the callback ends the walk early. The cause is kept in outcome, in
    // written or in reason, so the final result can tell them apart.
    const bool read = forEachExportRow(table, [&](qsizetype r, const QVariantList &row) {
        for (qsizetype i = 0; i < table.columns.size(); ++i) {
            const QString text = exportedText(table.columns[i].type, row.value(i));
            // A value is quoted by csvField before encoding. The first character outside
            // Windows-1250 stops the export, and the message gives a 1-based row, e.g. r = 0
            // appears as "1.", with the column's HTML title.
            if (!codepage::appendWindows1250(b, csvField(text))) {
                outcome->refusal = QStringLiteral("A(z) %1. sor „%2” oszlopában olyan betű van, amelyet a CSV fájl "
                                                  "kódlapja (Windows-1250) nem tud tárolni. Válassza a HTML, XLSX vagy "
                                                  "XML formátumot, vagy javítsa az adatot.")
                                       .arg(r + 1)
                                       .arg(table.columns[i].htmlTitle);
                return false;
            }
            b += ';';
        }
        b += crlf;
        // Progress is reported only after the whole row is in the buffer. A stop marks outcome, so
        // the user sees the cancel text instead of a file error.
        if (!p.row(r + 1)) {
            outcome->cancelled = true;
            return false;
        }
        // written remembers a failed piece; otherwise a walk ended by the device would look like a
        // read failure.
        return written = sink.flushIfFull();
    }, reason);
    // The final flush writes the tail that never reached a full piece.
    return read && written && sink.flush();
}

bool htmlTo(const ExportTable &table, QIODevice &device, const QString &version, const QDateTime &made,
            Outcome *outcome, QString *reason, LongJob *job)
{
    Sink sink(device);
    QByteArray &b = sink.bytes();
    auto line = [&](const char *text) { b += text; b += crlf; };
    line("<html>");
    line("<head>");
    b += "<title>ZIRP ";
    appendHtmlText(b, version);
    b += "</title>" + crlf;
    line("<meta http-equiv=\"content-type\" content=\"text/html; charset=windows-1250\">");
    line("<meta name=\"generator\" content=\"\">");
    line(" <Style type=\"text/css\">");
    line("  BODY { color: #000000;");
    line("         font-family: Arial;");
    line("  }");
    line("  .ThRows { background-color: #CEC6B5;  color: #000000;");
    line("            font-weight: bold; text-align: center;");
    line("            font-family: Tahoma; font-size: 10");
    line("  }");
    line("  .Trsima { background-color: #FFFFFF;  color: #000000;");
    line("            font-family: Tahoma; font-size: 10");
    line("  }");
    line(" </Style>");
    line("</head>");
    line("<body>");
    b += "<P><font face=\"Tahoma\" size=3><B>";
    codepage::appendWindows1250(b, QStringLiteral("Készült: "));
    b += "</b>";
    // The time of making is the regional date and a 24-hour time, escaped and encoded like cell
    // text.
    appendHtmlText(b, regional::formatDate(made.date()) + u' ' + made.time().toString(QStringLiteral("HH:mm:ss")));
    b += "</P>" + crlf;
    b += "<P><font face=\"Tahoma\" size=3><B>";
    codepage::appendWindows1250(b, QStringLiteral("Tételek száma: "));
    // The item count is the table's size taken before any row is read, not a count of rows
    // written.
    b += "</b>" + QByteArray::number(table.size()) + "<P>" + crlf;
    line("<hr>");
    line("<TABLE cellSpacing=1 cellPadding=1 border=1 style='border-collapse: collapse'>");
    b += "<tr>";
    for (const ExportColumn &c : table.columns) {
        b += "<td align=left class=\"ThRows\">";
        appendHtmlText(b, c.htmlTitle);
        b += "</td>";
    }
    b += "</tr>" + crlf;
    Progress p(job, table.size());
    bool written = true;
    const bool read = forEachExportRow(table, [&](qsizetype r, const QVariantList &row) {
        // Cells are joined by closing one td and opening the next, so each row opens and closes
        // exactly one pair per column.
        b += "<tr><td align=left class=\"Trsima\">";
        for (qsizetype i = 0; i < table.columns.size(); ++i) {
            if (i > 0)
                b += "</td><td align=left class=\"Trsima\">";
            appendHtmlText(b, exportedText(table.columns[i].type, row.value(i)));
        }
        b += "</td></tr>" + crlf;
        if (!p.row(r + 1)) {
            outcome->cancelled = true;
            return false;
        }
        return written = sink.flushIfFull();
    }, reason);
    // The closing tags are written only after every row, so a stopped walk never produces a
    // document that looks complete.
    if (!read || !written)
        return false;
    line("</table>");
    line("<hr>");
    line("</body>");
    line("</html>");
    return sink.flush();
}

bool xmlTo(const ExportTable &table, QIODevice &device, Outcome *outcome, QString *reason, LongJob *job)
{
    // No Sink here: the stream writer buffers nothing of its own, and device failures surface
    // through hasError.
    QXmlStreamWriter w(&device);
    w.setAutoFormatting(false);
    w.writeStartElement(QStringLiteral("ZIRP"));
    Progress p(job, table.size());
    const bool read = forEachExportRow(table, [&](qsizetype r, const QVariantList &row) {
        w.writeStartElement(table.xmlRow);
        for (qsizetype i = 0; i < table.columns.size(); ++i) {
            // A parser turns a bare CR into LF: written as a reference it reads back as CR.
            const QStringList parts = cellText(table.columns[i].type, row.value(i)).split(u'\r');
            w.writeStartElement(table.columns[i].xmlName);
            // A value "a\rb" is written as a, the reference #13, then b. A lone CR gives two empty
            // parts, so only the reference is written.
            for (qsizetype k = 0; k < parts.size(); ++k) {
                if (k > 0)
                    w.writeEntityReference(QStringLiteral("#13"));
                // Empty parts write no characters, so an empty cell becomes an empty element.
                if (!parts[k].isEmpty())
                    w.writeCharacters(parts[k]);
            }
            w.writeEndElement();
        }
        w.writeEndElement();
        if (!p.row(r + 1)) {
            outcome->cancelled = true;
            return false;
        }
        // A device error ends the walk after this row.
        return !w.hasError();
    }, reason);
    if (!read)
        return false;
    // The root element is closed only when every row was read.
    w.writeEndElement();
    return !w.hasError();
}

using StreamWriter = std::function<bool(QIODevice &, Outcome *, QString *)>;

// A streamed writer into the checked file: a stop or a refused row says so in its own words,
// anything else names the file and the reason.
ExportResult saveStreamed(const QString &path, const StreamWriter &write)
{
    // outcome outlives saveFileWith's call of the writer, so its flags can be read once the save
    // has failed.
    ExportResult res;
    Outcome outcome;
    res.ok = saveFileWith(path, [&](QIODevice &device, QString *reason) { return write(device, &outcome, reason); },
                          &res.error);
    // A stop outranks a refusal. If there was neither, res.error keeps the message saveFileWith
    // produced.
    if (!res.ok && outcome.cancelled) {
        res.cancelled = true;
        res.error = cancelledText();
    } else if (!res.ok && !outcome.refusal.isEmpty()) {
        res.error = outcome.refusal;
    }
    return res;
}
} // namespace

ExportResult writeCsv(const ExportTable &table, const QString &path, LongJob *job)
{
    // Table and job are captured by reference; saveStreamed calls the writer before returning, so
    // both are still alive.
    return saveStreamed(path, [&](QIODevice &d, Outcome *o, QString *reason) { return csvTo(table, d, o, reason, job); });
}

ExportResult writeHtml(const ExportTable &table, const QString &path, const QString &version,
                       const QDateTime &made, LongJob *job)
{
    return saveStreamed(path, [&](QIODevice &d, Outcome *o, QString *reason) {
        return htmlTo(table, d, version, made, o, reason, job);
    });
}

ExportResult writeXml(const ExportTable &table, const QString &path, LongJob *job)
{
    return saveStreamed(path, [&](QIODevice &d, Outcome *o, QString *reason) { return xmlTo(table, d, o, reason, job); });
}

namespace {
// The cell formats of the workbook: one per kind of cell and edge of the table it touches,
// since a border belongs to a cell's format.
class XlsxFormats {
public:
    enum Edge { Top = 1, Bottom = 2, Left = 4, Right = 8 };
    explicit XlsxFormats(lxw_workbook *book) : m_book(book) {}
    lxw_format *get(bool title, bool date, int edges)
    {
        // Key bits: 32 for a title, 16 for a date, and the low four bits for edges. For example, a
        // title in a single-column table has Top, Left and Right, which is 13, and key 45. Each
        // distinct key adds one format to the workbook; later cells reuse it.
        const int key = (title ? 32 : 0) | (date ? 16 : 0) | edges;
        auto it = m_formats.find(key);
        if (it != m_formats.end())
            return it->second;
        lxw_format *f = workbook_add_format(m_book);
        if (title) {
            format_set_bold(f);
            format_set_font_color(f, LXW_COLOR_WHITE);
            format_set_bg_color(f, 0x800000);
            format_set_pattern(f, LXW_PATTERN_SOLID);
            format_set_align(f, LXW_ALIGN_CENTER);
        }
        if (date)
            format_set_num_format(f, "yyyy.mm.dd");
        if (edges & Top)
            format_set_top(f, LXW_BORDER_MEDIUM);
        if (edges & Bottom)
            format_set_bottom(f, LXW_BORDER_MEDIUM);
        if (edges & Left)
            format_set_left(f, LXW_BORDER_MEDIUM);
        if (edges & Right)
            format_set_right(f, LXW_BORDER_MEDIUM);
        m_formats.emplace(key, f);
        return f;
    }

private:
    lxw_workbook *m_book;
    std::map<int, lxw_format *> m_formats;
};

QString xlsxError(lxw_error e)
{
    return QStringLiteral("A munkafüzet írása nem sikerült. %1").arg(QString::fromUtf8(lxw_strerror(e)));
}
} // namespace

ExportResult writeXlsx(const ExportTable &table, const QString &path, LongJob *job)
{
    ExportResult res;
    // The library writes to a file name of its own, row by row (constant memory); the finished
    // workbook is then copied in pieces into the checked file, so a failure never leaves a half
    // workbook under the chosen name.
    QTemporaryDir tmp;
    if (!tmp.isValid()) {
        res.error = QStringLiteral("Nem hozható létre átmeneti mappa a munkafüzethez. %1").arg(tmp.errorString());
        return res;
    }
    const QByteArray tmpName = QFile::encodeName(tmp.filePath(QStringLiteral("book.xlsx")));
    const QByteArray tmpDir = QFile::encodeName(tmp.path());
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    // The library takes a non-const pointer. tmpDir must stay alive until workbook_close, and it
    // does, being local to this function.
    options.tmpdir = const_cast<char *>(tmpDir.constData());
    // ZIP64 lets a workbook grow past the plain ZIP size limits.
    options.use_zip64 = LXW_TRUE;
    lxw_workbook *book = workbook_new_opt(tmpName.constData(), &options);
    if (!book) {
        res.error = QStringLiteral("A munkafüzet nem hozható létre.");
        return res;
    }
    lxw_worksheet *sheet = workbook_add_worksheet(book, nullptr);
    XlsxFormats formats(book);
    const int cols = int(table.columns.size());
    const qsizetype rows = table.size();
    lxw_error err = LXW_NO_ERROR;
    for (int c = 0; c < cols && !err; ++c) {
        // Titles always get a top border. They get a bottom border only when there are no data
        // rows, a left border in the first column and a right border in the last.
        int edges = XlsxFormats::Top | (rows == 0 ? XlsxFormats::Bottom : 0) | (c == 0 ? XlsxFormats::Left : 0)
            | (c == cols - 1 ? XlsxFormats::Right : 0);
        err = worksheet_write_string(sheet, 0, lxw_col_t(c), table.columns[c].htmlTitle.toUtf8().constData(),
                                     formats.get(true, false, edges));
        // Text columns are 24 wide and every other kind 12, set while the titles are written.
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), table.columns[c].type == CellType::Text ? 24 : 12,
                             nullptr);
    }
    Progress p(job, rows);
    bool cancelled = false;
    QString readError;
    forEachExportRow(table, [&](qsizetype r, const QVariantList &row) {
        const lxw_row_t xr = lxw_row_t(r + 1);
        for (int c = 0; c < cols && !err; ++c) {
            const CellType type = table.columns[c].type;
            const QVariant &v = row[c];
            // A data cell's border is the table's outer edge: bottom on the last row, left and
            // right on the outer columns.
            const int edges = (r == rows - 1 ? XlsxFormats::Bottom : 0) | (c == 0 ? XlsxFormats::Left : 0)
                | (c == cols - 1 ? XlsxFormats::Right : 0);
            // Inner cells take a null format, so the library's default applies and no extra format
            // is created.
            lxw_format *plain = edges ? formats.get(false, false, edges) : nullptr;
            // A null value or empty text writes nothing, except that an edge cell gets a blank
            // with its border so the frame around the table stays closed.
            if (v.isNull() || (type == CellType::Text && v.toString().isEmpty())) {
                if (plain)
                    err = worksheet_write_blank(sheet, xr, lxw_col_t(c), plain);
                continue;
            }
            switch (type) {
            case CellType::Text:
                err = worksheet_write_string(sheet, xr, lxw_col_t(c), xlsxLiteralText(v.toString()).toUtf8().constData(),
                                             plain);
                break;
            case CellType::Integer:
            case CellType::Decimal:
                err = worksheet_write_number(sheet, xr, lxw_col_t(c), v.toDouble(), plain);
                break;
            case CellType::Flag:
                err = worksheet_write_boolean(sheet, xr, lxw_col_t(c), v.toInt() != 0, plain);
                break;
            case CellType::Date: {
                // A date the SQL value cannot give is written as its raw text instead of a date
                // cell.
                const QDate d = dateFromSql(v);
                if (d.isValid()) {
                    lxw_datetime dt{d.year(), d.month(), d.day(), 0, 0, 0.0};
                    err = worksheet_write_datetime(sheet, xr, lxw_col_t(c), &dt, formats.get(false, true, edges));
                } else {
                    err = worksheet_write_string(sheet, xr, lxw_col_t(c), v.toString().toUtf8().constData(), plain);
                }
                break;
            }
            }
        }
        // Progress is reported only for a row written without error; a library error stops the
        // walk through the return below.
        if (!err && !p.row(r + 1)) {
            cancelled = true;
            return false;
        }
        return !err;
    }, &readError);
    // The book is still closed on a stop so the library releases it. The chosen path is never
    // touched.
    if (cancelled) {
        workbook_close(book);
        res.cancelled = true;
        res.error = cancelledText();
        return res;
    }
    // A write error is reported before a close error, and both before a read error.
    const lxw_error closed = workbook_close(book);
    if (err || closed) {
        res.error = xlsxError(err ? err : closed);
        return res;
    }
    if (!readError.isEmpty()) {
        res.error = QStringLiteral("Az adatok beolvasása nem sikerült, a munkafüzet nem készült el. %1").arg(readError);
        return res;
    }
    QFile written(QString::fromLocal8Bit(tmpName));
    if (!written.open(QIODevice::ReadOnly)) {
        res.error = QStringLiteral("A munkafüzet nem olvasható vissza. %1").arg(written.errorString());
        return res;
    }
    res.ok = saveFileWith(path, [&](QIODevice &device, QString *reason) {
        // One 64 KiB buffer is reused for the whole copy, so memory stays flat however large the
        // workbook is.
        QByteArray piece(1 << 16, Qt::Uninitialized);
        for (;;) {
            const qint64 n = written.read(piece.data(), piece.size());
            // A negative read is a read failure and is given its own reason. Zero means the copy
            // reached the end.
            if (n < 0) {
                *reason = QStringLiteral("a munkafüzet nem olvasható vissza (%1).").arg(written.errorString());
                return false;
            }
            if (n == 0)
                return true;
            // A short write returns false without a reason, which leaves the wording to the saved
            // file, as the Sink does.
            if (device.write(piece.constData(), n) != n)
                return false;
        }
    }, &res.error);
    return res;
}

} // namespace zirp::exchange
