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
    const QString text = cellText(type, value);
    return type == CellType::Text ? spreadsheetSafeText(text) : text;
}

void appendHtmlText(QByteArray &out, const QString &text)
{
    QString escaped;
    escaped.reserve(text.size());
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
    return saveFileBytes(path, bytes, error);
}

bool csvBytes(const ExportTable &table, QByteArray *out, QString *error, LongJob *job)
{
    QByteArray b;
    for (const ExportColumn &c : table.columns) {
        codepage::appendWindows1250(b, c.csvTitle);
        b += ';';
    }
    b += crlf;
    Progress p(job, table.rows.size());
    for (qsizetype r = 0; r < table.rows.size(); ++r) {
        const QVariantList &row = table.rows[r];
        for (qsizetype i = 0; i < table.columns.size(); ++i) {
            const QString text = exportedText(table.columns[i].type, row.value(i));
            const bool ok = codepage::appendWindows1250(b, csvField(text));
            if (!ok) {
                if (error)
                    *error = QStringLiteral("A(z) %1. sor „%2” oszlopában olyan betű van, amelyet a CSV fájl "
                                            "kódlapja (Windows-1250) nem tud tárolni. Válassza a HTML, XLSX vagy "
                                            "XML formátumot, vagy javítsa az adatot.")
                                 .arg(r + 1)
                                 .arg(table.columns[i].htmlTitle);
                return false;
            }
            b += ';';
        }
        b += crlf;
        if (!p.row(r + 1)) {
            if (error)
                *error = cancelledText();
            return false;
        }
    }
    *out = std::move(b);
    return true;
}

QByteArray htmlBytes(const ExportTable &table, const QString &version, const QDateTime &made,
                     LongJob *job, bool *cancelled)
{
    QByteArray b;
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
    appendHtmlText(b, regional::formatDate(made.date()) + u' ' + made.time().toString(QStringLiteral("HH:mm:ss")));
    b += "</P>" + crlf;
    b += "<P><font face=\"Tahoma\" size=3><B>";
    codepage::appendWindows1250(b, QStringLiteral("Tételek száma: "));
    b += "</b>" + QByteArray::number(table.rows.size()) + "<P>" + crlf;
    line("<hr>");
    line("<TABLE cellSpacing=1 cellPadding=1 border=1 style='border-collapse: collapse'>");
    b += "<tr>";
    for (const ExportColumn &c : table.columns) {
        b += "<td align=left class=\"ThRows\">";
        appendHtmlText(b, c.htmlTitle);
        b += "</td>";
    }
    b += "</tr>" + crlf;
    Progress p(job, table.rows.size());
    for (qsizetype r = 0; r < table.rows.size(); ++r) {
        const QVariantList &row = table.rows[r];
        b += "<tr><td align=left class=\"Trsima\">";
        for (qsizetype i = 0; i < table.columns.size(); ++i) {
            if (i > 0)
                b += "</td><td align=left class=\"Trsima\">";
            appendHtmlText(b, exportedText(table.columns[i].type, row.value(i)));
        }
        b += "</td></tr>" + crlf;
        if (!p.row(r + 1)) {
            if (cancelled)
                *cancelled = true;
            return {};
        }
    }
    line("</table>");
    line("<hr>");
    line("</body>");
    line("</html>");
    return b;
}

QByteArray xmlBytes(const ExportTable &table, LongJob *job, bool *cancelled)
{
    QByteArray b;
    QXmlStreamWriter w(&b);
    w.setAutoFormatting(false);
    w.writeStartElement(QStringLiteral("ZIRP"));
    Progress p(job, table.rows.size());
    for (qsizetype r = 0; r < table.rows.size(); ++r) {
        const QVariantList &row = table.rows[r];
        w.writeStartElement(table.xmlRow);
        for (qsizetype i = 0; i < table.columns.size(); ++i) {
            // A parser turns a bare CR into LF: written as a reference it reads back as CR.
            const QStringList parts = cellText(table.columns[i].type, row.value(i)).split(u'\r');
            w.writeStartElement(table.columns[i].xmlName);
            for (qsizetype p = 0; p < parts.size(); ++p) {
                if (p > 0)
                    w.writeEntityReference(QStringLiteral("#13"));
                if (!parts[p].isEmpty())
                    w.writeCharacters(parts[p]);
            }
            w.writeEndElement();
        }
        w.writeEndElement();
        if (!p.row(r + 1)) {
            if (cancelled)
                *cancelled = true;
            return {};
        }
    }
    w.writeEndElement();
    return b;
}

ExportResult writeCsv(const ExportTable &table, const QString &path, LongJob *job)
{
    ExportResult res;
    QByteArray bytes;
    if (!csvBytes(table, &bytes, &res.error, job)) {
        res.cancelled = res.error == cancelledText();
        return res;
    }
    res.ok = saveWhole(path, bytes, &res.error);
    return res;
}

ExportResult writeHtml(const ExportTable &table, const QString &path, const QString &version,
                       const QDateTime &made, LongJob *job)
{
    ExportResult res;
    const QByteArray bytes = htmlBytes(table, version, made, job, &res.cancelled);
    if (res.cancelled) {
        res.error = cancelledText();
        return res;
    }
    res.ok = saveWhole(path, bytes, &res.error);
    return res;
}

ExportResult writeXml(const ExportTable &table, const QString &path, LongJob *job)
{
    ExportResult res;
    const QByteArray bytes = xmlBytes(table, job, &res.cancelled);
    if (res.cancelled) {
        res.error = cancelledText();
        return res;
    }
    res.ok = saveWhole(path, bytes, &res.error);
    return res;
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
    // The library writes to a file name of its own; the finished workbook is then put in
    // place whole, so a failure never leaves a half workbook under the chosen name.
    QTemporaryDir tmp;
    if (!tmp.isValid()) {
        res.error = QStringLiteral("Nem hozható létre átmeneti mappa a munkafüzethez. %1").arg(tmp.errorString());
        return res;
    }
    const QByteArray tmpName = QFile::encodeName(tmp.filePath(QStringLiteral("book.xlsx")));
    const QByteArray tmpDir = QFile::encodeName(tmp.path());
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.tmpdir = const_cast<char *>(tmpDir.constData());
    options.use_zip64 = LXW_TRUE;
    lxw_workbook *book = workbook_new_opt(tmpName.constData(), &options);
    if (!book) {
        res.error = QStringLiteral("A munkafüzet nem hozható létre.");
        return res;
    }
    lxw_worksheet *sheet = workbook_add_worksheet(book, nullptr);
    XlsxFormats formats(book);
    const int cols = int(table.columns.size());
    const qsizetype rows = table.rows.size();
    lxw_error err = LXW_NO_ERROR;
    for (int c = 0; c < cols && !err; ++c) {
        int edges = XlsxFormats::Top | (rows == 0 ? XlsxFormats::Bottom : 0) | (c == 0 ? XlsxFormats::Left : 0)
            | (c == cols - 1 ? XlsxFormats::Right : 0);
        err = worksheet_write_string(sheet, 0, lxw_col_t(c), table.columns[c].htmlTitle.toUtf8().constData(),
                                     formats.get(true, false, edges));
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), table.columns[c].type == CellType::Text ? 24 : 12,
                             nullptr);
    }
    Progress p(job, rows);
    for (qsizetype r = 0; r < rows && !err; ++r) {
        const QVariantList &row = table.rows[r];
        const lxw_row_t xr = lxw_row_t(r + 1);
        for (int c = 0; c < cols && !err; ++c) {
            const CellType type = table.columns[c].type;
            const QVariant &v = row[c];
            const int edges = (r == rows - 1 ? XlsxFormats::Bottom : 0) | (c == 0 ? XlsxFormats::Left : 0)
                | (c == cols - 1 ? XlsxFormats::Right : 0);
            lxw_format *plain = edges ? formats.get(false, false, edges) : nullptr;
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
        if (!err && !p.row(r + 1)) {
            workbook_close(book);
            res.cancelled = true;
            res.error = cancelledText();
            return res;
        }
    }
    const lxw_error closed = workbook_close(book);
    if (err || closed) {
        res.error = xlsxError(err ? err : closed);
        return res;
    }
    QFile written(QString::fromLocal8Bit(tmpName));
    if (!written.open(QIODevice::ReadOnly)) {
        res.error = QStringLiteral("A munkafüzet nem olvasható vissza. %1").arg(written.errorString());
        return res;
    }
    res.ok = saveWhole(path, written.readAll(), &res.error);
    return res;
}

} // namespace zirp::exchange
