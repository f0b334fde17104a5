/*
 * Reads a fuel price table from pasted text, a CSV file or a saved web page into a PriceTable of
 * month, fuel, price and source-line entries, together with the left-out columns, the notes and at
 * most one error. readPriceTable makes a UTF-8 pass and, when the bytes are not UTF-8 and the
 * device can seek back to its start, a Windows-1250 pass. readPass reads in 64 KiB chunks, picks
 * the form from the first chunk, and feeds lines to a LineReader. Text and HTML go to
 * NavTextReader, with HTML first passing through HtmlLines, which turns table rows into
 * tab-separated lines; CSV goes to CsvReader. The readers write into the shared PriceTable and
 * ignore any further input once its error is set, so the first error is the one reported.
 */
#include "registers/pricetable.h"

#include "base/codepage.h"
#include "base/regional.h"
#include "booking/pricecover.h"
#include "registers/fuelprices.h"

#include <QBuffer>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <algorithm>
#include <memory>
#include <optional>

namespace zirp::fuelprices {

namespace {

constexpr qint64 kChunkBytes = 64 * 1024;
// A line of a pasted table or CSV file is short; one this long is not a table row.
constexpr qsizetype kMaxLineChars = 64 * 1024;

// Lower case without accents, so "Gázolaj", "GAZOLAJ" and "gazolaj" read alike.
QString fold(const QString &text)
{
    // The NFD form splits accented letters into a letter and a combining mark, and the marks are
    // dropped: "Gázolaj" becomes "gazolaj". A non-breaking space becomes a plain blank.
    const QString decomposed = text.toLower().normalized(QString::NormalizationForm_D);
    QString out;
    out.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (c.category() != QChar::Mark_NonSpacing)
            out += c == QChar(0x00A0) ? QChar(u' ') : c;
    }
    return out;
}

// The month (1..12) a cell names ("január", "JANUÁR", "Január:", "febr.", "február*",
// "2025. február"), or 0. A year written before the month is given in `year`.
int monthOfCell(const QString &cell, int *year = nullptr)
{
    // Built once: the folded full month names, plus the abbreviations as plain keys.
    static const QHash<QString, int> months = [] {
        QHash<QString, int> m;
        for (int i = 1; i <= 12; ++i)
            m.insert(fold(hungarianMonthName(i)), i);
        // The abbreviations in use ("febr.", "szept.").
        const std::pair<const char *, int> shortNames[] = {
            {"jan", 1}, {"feb", 2},  {"febr", 2}, {"marc", 3},  {"apr", 4},  {"maj", 5},  {"jun", 6},
            {"jul", 7}, {"aug", 8},  {"szep", 9}, {"szept", 9}, {"okt", 10}, {"nov", 11}, {"dec", 12}};
        for (const auto &[name, month] : shortNames)
            m.insert(QLatin1String(name), month);
        return m;
    }();
    QString key = fold(cell.trimmed());
    // A year of the form 19xx or 20xx, then a point with optional blanks or just blanks, then the
    // rest. "2025. február" gives the year 2025 and the key "februar".
    static const QRegularExpression yearFirst(QStringLiteral("^((?:19|20)[0-9]{2})(?:\\s*\\.\\s*|\\s+)(\\S.*)$"));
    int cellYear = 0;
    // The year pattern is tried only when the folded cell starts with a digit.
    if (const QRegularExpressionMatch m = key.isEmpty() || !key.front().isDigit() ? QRegularExpressionMatch()
                                                                                   : yearFirst.match(key);
        m.hasMatch()) {
        cellYear = m.captured(1).toInt();
        key = m.captured(2);
    }
    // Marks after the name: a point, a colon, a footnote's asterisk or number ("március¹").
    while (!key.isEmpty()
           && (key.endsWith(u'.') || key.endsWith(u':') || key.endsWith(u'*') || key.endsWith(u' ')
               || key.back().category() == QChar::Number_Other))
        key.chop(1);
    const int month = months.value(key, 0);
    // A year is reported only together with a recognised month; otherwise it is 0.
    if (year)
        *year = month ? cellYear : 0;
    return month;
}

bool isControl(QChar c)
{
    // Tab is not counted as a control character because it separates cells.
    return (c.unicode() < 0x20 && c != u'\t') || c.unicode() == 0x7F;
}

bool hasControlChar(const QString &text)
{
    return std::any_of(text.begin(), text.end(), isControl);
}

QString shown(const QString &text)
{
    // Whitespace runs become single blanks, and text longer than 80 characters is cut to 77
    // followed by "...".
    QString s = text.simplified();
    if (s.size() > 80)
        s = s.left(77) + QStringLiteral("...");
    // A control character is shown by its picture ("␀"), never sent to the screen.
    for (QChar &c : s) {
        if (isControl(c))
            c = QChar(c.unicode() == 0x7F ? 0x2421 : 0x2400 + c.unicode());
    }
    return QStringLiteral("„") + s + QStringLiteral("”");
}

QString lineMessage(int line, const QString &text, const QString &what)
{
    return QStringLiteral("A(z) %1. sor (%2) nem érthető: %3").arg(line).arg(shown(text), what);
}

// What a column heading stands for.
struct Column {
    // `heading` is the heading as read, reduced to one line.
    QString heading;  // as the table writes it, on one line
    QString fuel;     // the program's fuel name; empty for a column it has no fuel for
};

enum class HeadingKind { Fuel, Month, Other };

// Checks the folded heading against the fuel words, with the more specific words first, and writes
// the matched fuel name into `fuel`. 98 and 95 count only as free-standing numbers, so a heading
// with "1998" matches neither. The names[] indexes follow the order noted at the fuelNames call. A
// month heading has to be just one of the listed words once points and colons are removed, as in
// "Hónap:". For Month and Other, `fuel` is left unchanged.
HeadingKind classifyHeading(const QString &heading, QString *fuel)
{
    const QString f = fold(heading);
    static const QRegularExpression n98(QStringLiteral("(^|[^0-9])98([^0-9]|$)"));
    static const QRegularExpression n95(QStringLiteral("(^|[^0-9])95([^0-9]|$)"));
    const QStringList names = fuelNames();  // 95, 98, gázolaj, keverék, LPG
    // The more particular words first: CNG and LPG headings also say "autógáz", a 98 heading "benzin".
    if (f.contains(QStringLiteral("cng")))
        return HeadingKind::Other;
    if (f.contains(QStringLiteral("lpg")))
        *fuel = names[4];
    else if (f.contains(QStringLiteral("keverek")))
        *fuel = names[3];
    else if (f.contains(QStringLiteral("gazolaj")) || f.contains(QStringLiteral("dizel"))
             || f.contains(QStringLiteral("diesel")))
        *fuel = names[2];
    else if (n98.match(f).hasMatch())
        *fuel = names[1];
    else if (n95.match(f).hasMatch() || f.contains(QStringLiteral("benzin")))
        *fuel = names[0];
    else if (QStringList{QStringLiteral("month"), QStringLiteral("honap"), QStringLiteral("ho"),
                         QStringLiteral("idoszak"), QStringLiteral("datum")}
                 .contains(f.simplified().remove(u'.').remove(u':')))
        return HeadingKind::Month;
    else
        return HeadingKind::Other;
    return HeadingKind::Fuel;
}

// A cell's price: a whole number, or nothing for an empty cell or a dash.
struct Cell {
    // isValue is true for an empty cell, a dash or a valid price; the price is empty for the first
    // two. A cell that is no number gives isValue false with an empty problem, which lets callers
    // tell "not a price" apart from "a bad price".
    bool isValue = false;
    std::optional<int> price;
    QString problem;  // why the cell is no price
};

Cell priceCell(const QString &text)
{
    static const QRegularExpression whole(QStringLiteral("^[0-9]+$"));
    static const QRegularExpression fraction(QStringLiteral("^[0-9]+[.,][0-9]+$"));
    // Blanks and non-breaking spaces are removed first, so "1 234" reads as 1234.
    const QString t = QString(text).remove(u' ').remove(QChar(0x00A0));
    Cell c;
    if (t.isEmpty() || t == u"-" || t == u"–" || t == u"—") {
        c.isValue = true;
        return c;
    }
    if (fraction.match(t).hasMatch()) {
        c.problem = QStringLiteral("a(z) %1 ár nem egész forint; a program egész forintokat tárol").arg(t);
        return c;
    }
    if (!whole.match(t).hasMatch())
        return c;
    c.isValue = true;
    // A number with more than six digits is treated as one above kMaxPrice and is never converted.
    // "0" fails the lower bound.
    const qint64 v = t.size() > 6 ? kMaxPrice + 1 : t.toLongLong();
    if (v < 1 || v > kMaxPrice) {
        c.isValue = false;
        c.problem = QStringLiteral("a(z) %1 ár nem 1 és %2 közötti").arg(t, regional::formatInt(kMaxPrice));
        return c;
    }
    c.price = int(v);
    return c;
}

// One line of a table as it came.
struct SourceLine {
    QString text;
    // The line number used in messages; for HTML, the page line where the row's text began.
    int number = 0;
    bool inTable = true;  // stands inside an HTML table (always for plain text)
    bool html = false;
    // `cells` counts the opening td/th tags in the row.
    int cells = 0;        // the cells of the HTML row so far
    bool spans = false;   // a cell of the HTML row spans several columns or rows
};

// Receives the lines of a table, whatever form they came in.
class LineReader {
public:
    // One reader serves one pass. Plain text lines reach line() one by one, blank ones included;
    // HtmlLines passes only lines that have text.
    virtual ~LineReader() = default;
    virtual void line(const SourceLine &line) = 0;
    // An HTML table begins or ends.
    virtual void tableBoundary() {}
    // `lastLineEnded`: the input ended with a line break.
    virtual void finish(bool lastLineEnded) = 0;
};

QString twoYearsText(int yearA, int lineA, const QString &textA, int yearB, int lineB, const QString &textB)
{
    // Both years are given with their line number and shown text, so the user can find each one.
    return QStringLiteral("A táblázat két különböző évet ír: %1 (a(z) %2. sorban: %3) és %4 (a(z) %5. sorban: %6). "
                          "Egy táblázat egyetlen év árait tartalmazhatja; kérem, ellenőrizze, melyik év táblázatát "
                          "másolta vagy mentette!")
        .arg(QString::number(yearA), QString::number(lineA), shown(textA), QString::number(yearB),
             QString::number(lineB), shown(textB));
}

// A line under a table that says something about it and holds no price: a footnote ("* A
// januári ár módosult"), a remark, a source, or an HTML row of one cell across the table.
bool isNote(const QString &trimmed, const SourceLine &source)
{
    // `trimmed` must not be empty, because front() is read. A footnote mark or a superscript-like
    // digit at the start makes a note.
    if (trimmed.startsWith(u'*') || trimmed.front().category() == QChar::Number_Other)
        return true;
    const QString f = fold(trimmed);
    static const QStringList words{QStringLiteral("megjegyzes"), QStringLiteral("megj"), QStringLiteral("forras"),
                                   QStringLiteral("jelmagyarazat"), QStringLiteral("figyelem")};
    for (const QString &w : words) {
        // A word counts only at the start and as a whole word: "megj." is a note, while "forrasok"
        // is not.
        if (f.startsWith(w) && (f.size() == w.size() || !f[w.size()].isLetter()))
            return true;
    }
    // An HTML row with a single spanning cell is a caption across the table.
    return source.html && source.cells == 1 && source.spans;
}

// NAV's table as text: a year line, headings, then month rows; after the last month row the
// table ends, and whatever follows is named as left out.
class NavTextReader : public LineReader {
public:
    // `html` means the lines come from HtmlLines, where lines outside any table are read only for
    // year headings.
    NavTextReader(PriceTable &out, bool html) : m_out(out), m_html(html) {}

    // A state machine over the lines: SeekYear waits for a year line, Headings gathers the heading
    // text up to the first month row, Rows reads month rows that may run over several lines, and
    // After watches what follows the table. Every line goes through the checks below in this
    // order.
    void line(const SourceLine &source) override
    {
        // After the first error, every later line is ignored.
        if (!m_out.ok())
            return;
        const int lineNo = source.number;
        const QString text = QString(source.text).replace(QChar(0x00A0), u' ');
        const QString trimmed = text.trimmed();
        if (trimmed.isEmpty())
            return;
        if (hasControlChar(trimmed)) {
            fail(lineMessage(lineNo, trimmed,
                             QStringLiteral("vezérlőkarakter (például egy NUL bájt) áll benne, ez nem egy táblázat "
                                            "sora. Kérem, a táblázatot másolja vagy mentse újra a NAV oldaláról!")));
            return;
        }
        // In a row still waiting for its prices a lone "2025" is a price, not a year.
        const bool waiting = m_state == State::Rows && m_row.isValid() && m_values.size() < m_columns.size();
        int rest = -1;
        const int year = waiting ? 0 : yearOfLine(trimmed, &rest);
        if (m_html && !source.inTable) {
            // Around the tables of a saved page only a year heading counts.
            if (year)
                pageYear(year, lineNo, trimmed);
            return;
        }
        if (year) {
            yearLine(year, lineNo, trimmed, rest);
            return;
        }
        const QStringList cells = cellsOf(text);
        // In SeekYear a month row means the table year is still missing, and the switch fails on
        // it.
        const bool monthRow = !cells.isEmpty() && (m_state != State::SeekYear || !m_year) && monthOfCell(cells.first());
        // A line that starts with a price or a dash continues the open row, as when a copy breaks
        // a month's prices onto the next line.
        const bool priceRow = !monthRow && (m_state == State::Rows || m_state == State::After) && !cells.isEmpty()
            && priceCell(cells.first()).isValue;
        switch (m_state) {
        // Lines before the year that are not month rows are skipped without a note.
        case State::SeekYear:
            if (monthRow && !m_year)
                fail(lineMessage(lineNo, trimmed,
                                 QStringLiteral("hónap sor áll a táblázat éve előtt. Kérem, a táblázat évét (például "
                                                "„2024.év”) is másolja vagy írja a táblázat elé!")));
            return;
        case State::Headings:
            if (monthRow) {
                if (!takeHeadings())
                    return;
                m_state = State::Rows;
                rowLine(cells, source, trimmed);
                return;
            }
            // A note over the table, or a row of one cell across it, is no column's heading.
            if (isNote(trimmed, source)) {
                note(lineNo, trimmed);
                return;
            }
            // m_headingLine records the line of the first heading text, for messages about the
            // headings.
            if (m_heading.trimmed().isEmpty())
                m_headingLine = lineNo;
            // Heading lines are joined with line breaks; takeHeadings splits them into columns
            // later.
            m_heading += trimmed + u'\n';
            return;
        case State::Rows:
            if (monthRow || priceRow || waiting) {
                rowLine(cells, source, trimmed);
                return;
            }
            if (misnamedMonth(cells)) {
                fail(lineMessage(lineNo, trimmed,
                                 QStringLiteral("%1 nem egy hónap neve, mégis árak állnak utána. Kérem, javítsa a "
                                                "hónap nevét (például „február”)!")
                                     .arg(shown(cells.first()))));
                return;
            }
            // The open row must be complete before a line that is no row can end the table.
            if (!closeRow())
                return;
            if (isNote(trimmed, source)) {
                note(lineNo, trimmed);
                return;
            }
            // The end of the table, unless a month row follows.
            m_state = State::After;
            m_afterLine = lineNo;
            m_afterText = trimmed;
            return;
        // Only the first line after the table is recorded. A month or price row appearing later
        // shows that this line was inside the table, so the error is reported on that line and
        // names the line where the table continues.
        case State::After:
            if (monthRow || priceRow || misnamedMonth(cells))
                fail(lineMessage(m_afterLine, m_afterText,
                                 QStringLiteral("ez a sor sem hónap sora, sem megjegyzés, pedig utána, a(z) %1. "
                                                "sorban a táblázat folytatódik. Kérem, javítsa vagy törölje ezt a "
                                                "sort!")
                                     .arg(lineNo)));
            return;
        }
    }

    // Called at every <table> and </table>. When rows were read, the finished table's trailing
    // text is noted and the next table starts from the last year heading seen outside the tables;
    // otherwise the current year is kept.
    void tableBoundary() override
    {
        if (!m_out.ok())
            return;
        if (m_state == State::Rows && !closeRow())
            return;
        const bool hadRows = m_state == State::Rows || m_state == State::After;
        endTable();
        if (hadRows)
            startHeadings(m_pageYear, m_pageYearLine, m_pageYearText);
        else
            // A table opening inside this one (a page laid out in tables) keeps the year read so far.
            startHeadings(m_year, m_yearLine, m_yearText);
    }

    // Fails only when nothing was read at all. m_rows counts closed rows, even those whose cells
    // were all dashes.
    void finish(bool) override
    {
        if (!m_out.ok())
            return;
        if (m_state == State::Rows && !closeRow())
            return;
        endTable();
        if (m_out.prices.isEmpty() && m_rows == 0)
            fail(m_year ? QStringLiteral("A(z) %1. évi táblázatban nincs egyetlen hónap sora sem (például „január 583 "
                                         "614 632 317”). Kérem, a táblázat sorait is másolja!")
                              .arg(m_year)
                        : QStringLiteral("Nem találom a táblázat évét (például „2024.év”) és a hónapok sorait. Kérem, "
                                         "a NAV oldaláról a teljes táblázatot másolja, az évvel együtt!"));
    }

private:
    enum class State { SeekYear, Headings, Rows, After };

    // Accepts a year followed by "év", "évi" or "évben" as a word, by "-ben" or "-ban", or by
    // nothing but an optional point. `rest` is where the match ends, so the text after it on that
    // line becomes heading text. A bare "2024" is a year too, which is why a waiting row skips
    // this check.
    static int yearOfLine(const QString &trimmed, int *rest)
    {
        // "2024.év", "2024. év", "2024-ben alkalmazható üzemanyagárak"
        static const QRegularExpression re(
            QStringLiteral("^((?:19|20)[0-9]{2})(?:\\s*\\.?\\s*(?:évben|évi|év)\\b|-(?:ben|ban)\\b|\\s*\\.?\\s*$)"),
            QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
        const QRegularExpressionMatch m = re.match(trimmed);
        if (!m.hasMatch())
            return 0;
        *rest = int(m.capturedEnd(0));
        return m.captured(1).toInt();
    }

    static QStringList cellsOf(const QString &text)
    {
        // With tabs, the cells inside stay as they are, empty ones included. "január\t583\t\t632"
        // gives an empty cell that priceCell reads as "no price".
        QStringList cells;
        if (text.contains(u'\t')) {
            cells = text.split(u'\t');
            for (QString &c : cells)
                c = c.trimmed();
            // Cells before the first and after the last filled one belong to no column.
            while (!cells.isEmpty() && cells.first().isEmpty())
                cells.removeFirst();
            while (!cells.isEmpty() && cells.last().isEmpty())
                cells.removeLast();
            // A month cell copied as "2025. január" stays one cell.
        } else {
            // Without tabs, the cells are the words of the line separated by blanks.
            cells = text.simplified().split(u' ', Qt::SkipEmptyParts);
            // "2025. január" apart by a blank is one month cell as well.
            static const QRegularExpression yearCell(QStringLiteral("^(?:19|20)[0-9]{2}\\.$"));
            // "2025." followed by a month word is merged back into one month cell.
            if (cells.size() >= 2 && yearCell.match(cells[0]).hasMatch() && monthOfCell(cells[1])) {
                cells[1] = cells[0] + u' ' + cells[1];
                cells.removeFirst();
            }
        }
        return cells;
    }

    // A word that is no month followed by prices only: a month row with a mistyped name.
    static bool misnamedMonth(const QStringList &cells)
    {
        if (cells.size() < 2 || monthOfCell(cells.first())
            || !std::any_of(cells.first().begin(), cells.first().end(), [](QChar c) { return c.isLetter(); }))
            return false;
        bool anyPrice = false;
        for (qsizetype i = 1; i < cells.size(); ++i) {
            const Cell c = priceCell(cells[i]);
            if (!c.isValue && c.problem.isEmpty())
                return false;
            anyPrice = anyPrice || c.price || !c.problem.isEmpty();
        }
        return anyPrice;
    }

    // Only the first error is kept.
    void fail(const QString &message)
    {
        if (m_out.ok())
            m_out.error = message;
    }

    // The state becomes Headings only with a known year, otherwise SeekYear. m_seen is not
    // cleared, but its dates carry their year, so the same month may appear in the tables of
    // different years.
    void startHeadings(int year, int line, const QString &text)
    {
        m_year = year;
        m_yearLine = line;
        m_yearText = text;
        m_state = year ? State::Headings : State::SeekYear;
        m_heading.clear();
        m_headingLine = 0;
        m_columns.clear();
    }

    // A year heading outside the tables of a saved page: the year of the table that follows.
    void pageYear(int year, int lineNo, const QString &text)
    {
        // The page year is remembered in every state, so the table after the next boundary starts
        // from it even while rows are being read.
        m_pageYear = year;
        m_pageYearLine = lineNo;
        m_pageYearText = text;
        if (m_state == State::SeekYear || m_state == State::Headings)
            startHeadings(year, lineNo, text);
    }

    // In Headings a line with the same year restarts the heading text and drops what came before
    // it, such as a page title. A different year fails. In Rows or After the table is closed and a
    // new one starts. In every case the text after the year becomes the first heading text.
    void yearLine(int year, int lineNo, const QString &trimmed, int rest)
    {
        switch (m_state) {
        case State::Headings:
            if (year != m_year) {
                fail(twoYearsText(m_year, m_yearLine, m_yearText, year, lineNo, trimmed));
                return;
            }
            // The table's own year cell after the page's title: the headings start here.
            m_heading.clear();
            break;
        case State::Rows:
            if (!closeRow())
                return;
            [[fallthrough]];
        case State::After:
            // A year line after the month rows begins the next table.
            endTable();
            [[fallthrough]];
        case State::SeekYear:
            startHeadings(year, lineNo, trimmed);
            break;
        }
        m_headingLine = lineNo;
        m_heading += trimmed.mid(rest) + u'\n';
    }

    // Adds a note naming the line number and the shown text.
    void note(int lineNo, const QString &text) { m_out.notes << QStringLiteral("%1. sor: %2").arg(lineNo).arg(shown(text)); }

    // Text that followed the month rows, named as left out.
    void endTable()
    {
        if (m_afterLine)
            m_out.notes << QStringLiteral("%1. sor: %2 (a táblázat után)").arg(m_afterLine).arg(shown(m_afterText));
        m_afterLine = 0;
        m_afterText.clear();
    }

    // Splits the heading text after each unit mark such as "(Ft/l)", so "95-ös benzin
    // (Ft/l)\nGázolaj (Ft/l)" gives two headings; text after the last mark becomes one more
    // heading. Without unit marks it splits by tabs, then by blank lines, then by lines. A month
    // heading creates no column, because the month cell is not a value. Other headings do create a
    // column with an empty fuel, so their values are read and then dropped. A fuel that appears
    // twice fails, and at least one fuel column is required.
    bool takeHeadings()
    {
        QStringList headings;
        static const QRegularExpression unit(QStringLiteral("\\(\\s*Ft\\s*/\\s*[^)\\s]{1,6}\\s*\\)"),
                                             QRegularExpression::CaseInsensitiveOption);
        const QString text = m_heading;
        qsizetype from = 0;
        auto it = unit.globalMatch(text);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            headings << text.mid(from, m.capturedEnd(0) - from);
            from = m.capturedEnd(0);
        }
        if (headings.isEmpty()) {
            // Headings without units: one a cell, cells apart by tabs, blank lines or line breaks.
            if (text.contains(u'\t'))
                headings = QString(text).replace(u'\n', u'\t').split(u'\t');
            else if (text.contains(QStringLiteral("\n\n")))
                headings = text.split(QStringLiteral("\n\n"));
            else
                headings = text.split(u'\n');
        } else if (!text.mid(from).trimmed().isEmpty()) {
            headings << text.mid(from);
        }
        QSet<QString> fuels;
        for (const QString &h : std::as_const(headings)) {
            const QString name = h.simplified();
            if (name.isEmpty())
                continue;
            QString fuel;
            switch (classifyHeading(name, &fuel)) {
            case HeadingKind::Month:
                continue;
            case HeadingKind::Fuel:
                if (fuels.contains(fuel)) {
                    fail(lineMessage(m_headingLine, m_heading,
                                     QStringLiteral("a(z) %1 oszlopa kétszer szerepel a fejlécben.").arg(fuel)));
                    return false;
                }
                fuels.insert(fuel);
                break;
            case HeadingKind::Other:
                if (!m_out.leftOut.contains(name))
                    m_out.leftOut << name;
                break;
            }
            m_columns.append({name, fuel});
        }
        if (fuels.isEmpty()) {
            fail(m_heading.trimmed().isEmpty()
                     ? QStringLiteral("A(z) %1. évi táblázatnak nincs fejléce: nem tudom, melyik oszlop melyik "
                                      "üzemanyag ára. Kérem, az oszlopok fejlécét is másolja!")
                           .arg(m_year)
                     : lineMessage(m_headingLine, m_heading,
                                   QStringLiteral("a fejlécben egyetlen üzemanyag oszlopát sem ismerem fel (95-ös "
                                                  "benzin, gázolaj, keverék, LPG).")));
            return false;
        }
        return true;
    }

    // Walks the cells of a line. A month cell closes the open row and opens a new one; every other
    // cell must be a price or a dash added to the open row. A row may continue over several lines
    // until it holds one value for each column.
    void rowLine(const QStringList &cells, const SourceLine &source, const QString &text)
    {
        const int lineNo = source.number;
        if (source.spans) {
            // Placed by its spans a price could land in another fuel's column: refused.
            fail(lineMessage(lineNo, text,
                             QStringLiteral("egy cellája több oszlopot vagy sort fog át (colspan, rowspan), így nem "
                                            "tudható, melyik ár melyik üzemanyag oszlopába tartozik. Kérem, írja be "
                                            "a sor árait külön-külön!")));
            return;
        }
        for (qsizetype i = 0; i < cells.size() && m_out.ok(); ++i) {
            const QString &cell = cells[i];
            int cellYear = 0;
            if (const int month = monthOfCell(cell, &cellYear)) {
                // A year written in the month cell must match the table's year.
                if (cellYear && cellYear != m_year) {
                    fail(twoYearsText(m_year, m_yearLine, m_yearText, cellYear, lineNo, text));
                    return;
                }
                if (!closeRow())
                    return;
                const QDate first(m_year, month, 1);
                if (m_seen.contains(first)) {
                    fail(lineMessage(lineNo, text,
                                     QStringLiteral("%1 másodszor szerepel a táblázatban.").arg(monthText(first))));
                    return;
                }
                m_seen.insert(first);
                m_row = first;
                m_rowLine = lineNo;
                m_rowText = text;
                m_values.clear();
                continue;
            }
            const Cell c = priceCell(cell);
            if (!c.isValue) {
                fail(lineMessage(lineNo, text,
                                 c.problem.isEmpty()
                                     ? QStringLiteral("%1 sem hónap neve, sem ár.").arg(shown(cell))
                                     : c.problem + u'.'));
                return;
            }
            if (!m_row.isValid()) {
                fail(lineMessage(lineNo, text, QStringLiteral("ár áll hónap nélkül.")));
                return;
            }
            // One value too many fails on the row's first line, not on the current line.
            if (m_values.size() == m_columns.size()) {
                fail(lineMessage(m_rowLine, m_rowText, countText()));
                return;
            }
            m_values.append(c.price);
        }
    }

    QString countText() const
    {
        QStringList names;
        for (const Column &c : m_columns)
            names << c.heading;
        // When the row is already full and one more value arrives, the message counts that extra
        // value: with 4 columns and a fifth value it says 5 instead of 4. When a row closes short,
        // the message uses the actual count.
        return QStringLiteral("%1 sorában %2 ár helyett %3 áll (a táblázat oszlopai: %4).")
            .arg(monthText(m_row))
            .arg(m_columns.size())
            .arg(m_values.size() + (m_values.size() >= m_columns.size() ? 1 : 0))
            .arg(names.join(QStringLiteral(", ")));
    }

    // With no open row it only reports whether the table is still ok. A row with the wrong number
    // of values fails and is dropped. Otherwise each fuel column with a price becomes one entry,
    // dashes and non-fuel columns give none, and the month is recorded among the read months.
    bool closeRow()
    {
        if (!m_row.isValid())
            return m_out.ok();
        if (m_values.size() != m_columns.size()) {
            fail(lineMessage(m_rowLine, m_rowText, countText()));
            m_row = QDate();
            return false;
        }
        for (qsizetype i = 0; i < m_columns.size(); ++i) {
            if (!m_columns[i].fuel.isEmpty() && m_values[i])
                m_out.prices.append({m_row, m_columns[i].fuel, *m_values[i], m_rowLine});
        }
        ++m_rows;
        m_out.months << m_row;
        m_row = QDate();
        return true;
    }

    PriceTable &m_out;
    const bool m_html;
    State m_state = State::SeekYear;
    int m_year = 0;
    int m_yearLine = 0;
    QString m_yearText;
    int m_pageYear = 0;
    int m_pageYearLine = 0;
    QString m_pageYearText;
    int m_afterLine = 0;
    QString m_afterText;
    QString m_heading;
    int m_headingLine = 0;
    QList<Column> m_columns;
    QSet<QDate> m_seen;
    QDate m_row;
    int m_rowLine = 0;
    QString m_rowText;
    // One entry per column; it is empty where the cell was empty or a dash.
    QList<std::optional<int>> m_values;
    // The count of closed month rows, including those that had no price at all.
    int m_rows = 0;
};

// month;esz95;gazolaj;keverek;lpg (or with commas), one month a line: "2024-01;583;614;632;317".
class CsvReader : public LineReader {
public:
    explicit CsvReader(PriceTable &out) : m_out(out) {}

    // The first non-empty line is the header. Each later line is a month followed by one cell per
    // header column, or the closing "rows;N" line, after which no other line may follow.
    void line(const SourceLine &source) override
    {
        if (!m_out.ok())
            return;
        const int lineNo = source.number;
        const QString text = source.text.trimmed();
        if (text.isEmpty())
            return;
        if (hasControlChar(text)) {
            m_out.error = lineMessage(lineNo, text, QStringLiteral("vezérlőkarakter (például egy NUL bájt) áll benne, "
                                                                   "ez nem egy táblázat sora."));
            return;
        }
        if (m_columns.isEmpty() && !m_headerRead) {
            header(text, lineNo);
            return;
        }
        QStringList cells = text.split(m_separator);
        for (QString &c : cells) {
            c = c.trimmed();
            // Quotes are removed only when they enclose a whole cell.
            if (c.size() >= 2 && c.startsWith(u'"') && c.endsWith(u'"'))
                c = c.mid(1, c.size() - 2).trimmed();
        }
        if (m_endLine) {
            m_out.error = lineMessage(lineNo, text,
                                      QStringLiteral("a fájl zárósora (%1. sor) után nem állhat több sor.").arg(m_endLine));
            return;
        }
        if (cells.first().compare(QLatin1String("rows"), Qt::CaseInsensitive) == 0) {
            // The published file's last line names its month rows, so a cut file shows.
            bool ok = false;
            // The closing line must have exactly two cells and a count of at least 1.
            m_endCount = cells.size() == 2 ? cells[1].toInt(&ok) : -1;
            if (!ok || m_endCount < 1) {
                m_out.error = lineMessage(lineNo, text,
                                          QStringLiteral("a zárósor a hónapsorok számát adja így: rows;12."));
                return;
            }
            m_endLine = lineNo;
            return;
        }
        // Empty cells beyond the expected count are dropped, so "2024-01;583;614;632;317;;" with
        // four columns still fits.
        while (cells.size() > m_columns.size() + 1 && cells.last().isEmpty())
            cells.removeLast();
        // Accepts forms such as "2024-01", "2024.1" and "2024. 01."; a month of 13 gives an
        // invalid date, which fails below.
        static const QRegularExpression monthRe(QStringLiteral("^((?:19|20)[0-9]{2})[-.]\\s*([0-9]{1,2})\\.?$"));
        const QRegularExpressionMatch m = monthRe.match(cells.first());
        const QDate first = m.hasMatch() ? QDate(m.captured(1).toInt(), m.captured(2).toInt(), 1) : QDate();
        if (!first.isValid()) {
            m_out.error = lineMessage(lineNo, text, QStringLiteral("a sor elején hónapot vártam így: 2024-01."));
            return;
        }
        if (cells.size() != m_columns.size() + 1) {
            m_out.error = lineMessage(lineNo, text,
                                      QStringLiteral("%1 ár helyett %2 áll benne.")
                                          .arg(m_columns.size())
                                          .arg(cells.size() - 1));
            return;
        }
        if (m_seen.contains(first)) {
            m_out.error = lineMessage(lineNo, text,
                                      QStringLiteral("%1 másodszor szerepel a fájlban.").arg(monthText(first)));
            return;
        }
        m_seen.insert(first);
        // The month is recorded before its cells are checked; a bad cell sets the error, and every
        // later line is ignored.
        m_out.months << first;
        for (qsizetype i = 0; i < m_columns.size(); ++i) {
            const Cell c = priceCell(cells[i + 1]);
            if (!c.isValue) {
                m_out.error = lineMessage(lineNo, text,
                                          c.problem.isEmpty()
                                              ? QStringLiteral("%1 nem ár.").arg(shown(cells[i + 1]))
                                              : c.problem + u'.');
                return;
            }
            // Dashes and empty cells add nothing, and neither do columns the program has no fuel
            // for.
            if (c.price && !m_columns[i].fuel.isEmpty())
                m_out.prices.append({first, m_columns[i].fuel, *c.price, lineNo});
        }
    }

    // A file with no closing line is accepted, but not marked sealed. With a closing line, its
    // count must match the month rows read and the file must end with a line break; only then is
    // the table sealed.
    void finish(bool lastLineEnded) override
    {
        if (!m_out.ok())
            return;
        if (m_seen.isEmpty()) {
            m_out.error = QStringLiteral("A fájlban a fejléc után nincs egyetlen hónap sora sem (például "
                                         "„2025-01;583;614;632;317”).");
            return;
        }
        if (!m_endLine)
            return;
        if (m_endCount != m_seen.size())
            m_out.error = QStringLiteral("A fájl zárósora (%1. sor) szerint %2 hónap sora van benne, de %3 olvasható: "
                                         "a fájl csonka vagy hibás, ezért egyetlen ára sem kerül tárolásra.")
                              .arg(m_endLine)
                              .arg(m_endCount)
                              .arg(m_seen.size());
        else if (!lastLineEnded)
            m_out.error = QStringLiteral("A fájl zárósora (%1. sor) nem ér véget sortöréssel: a fájl csonka lehet, "
                                         "ezért egyetlen ára sem kerül tárolásra.")
                              .arg(m_endLine);
        else
            m_out.sealed = true;
    }

private:
    void header(const QString &text, int lineNo)
    {
        m_headerRead = true;
        // The separator is ';' when the header has one anywhere, and ',' otherwise.
        m_separator = text.contains(u';') ? u';' : u',';
        const QStringList cells = text.split(m_separator);
        QSet<QString> fuels;
        // The first header cell names the month column and is skipped.
        for (qsizetype i = 1; i < cells.size(); ++i) {
            const QString name = cells[i].trimmed().remove(u'"');
            QString fuel;
            // A column that is no fuel is listed as left out and keeps an empty fuel, so its
            // values are read but not stored.
            if (classifyHeading(name, &fuel) != HeadingKind::Fuel) {
                fuel.clear();
                m_out.leftOut << name;
            } else if (fuels.contains(fuel)) {
                m_out.error = lineMessage(lineNo, text, QStringLiteral("a(z) %1 oszlopa kétszer szerepel.").arg(fuel));
                return;
            }
            fuels.insert(fuel);
            m_columns.append({name, fuel});
        }
        // Columns left out insert an empty name into `fuels`, which is removed before checking
        // that a fuel was found.
        fuels.remove(QString());
        if (fuels.isEmpty())
            m_out.error = lineMessage(lineNo, text,
                                      QStringLiteral("a fejlécben egyetlen üzemanyag oszlopát sem ismerem fel "
                                                     "(esz95, gazolaj, keverek, lpg)."));
    }

    PriceTable &m_out;
    bool m_headerRead = false;
    QChar m_separator = u';';
    QList<Column> m_columns;
    QSet<QDate> m_seen;
    int m_endLine = 0;   // the closing "rows;N" line
    int m_endCount = 0;
};

// A saved web page as lines of text: a table row a line, its cells apart by tabs; scripts,
// styles and comments dropped; entities decoded. Fed in chunks, holding one line at most.
class HtmlLines {
public:
    explicit HtmlLines(LineReader &reader) : m_reader(reader) {}

    // Runs one character at a time through a state machine that survives chunk borders.
    // m_sourceLine counts the page's own line breaks, so messages point to page lines.
    void feed(QStringView chunk)
    {
        for (const QChar c : chunk) {
            if (c == u'\n')
                ++m_sourceLine;
            switch (m_state) {
            case State::Text:
                text(c);
                break;
            case State::Entity:
                // An entity ends at ';', at a character that is neither a letter, a digit nor '#',
                // or after 11 characters. An unclosed one is written back as it was, and the
                // character that ended it is then read as text.
                if (c == u';' || m_entity.size() > 10 || !(c.isLetterOrNumber() || c == u'#')) {
                    putText(decodeEntity(m_entity, c == u';'));
                    m_state = State::Text;
                    if (c != u';')
                        text(c);
                } else {
                    m_entity += c;
                }
                break;
            case State::Tag:
                if (c == u'>') {
                    m_state = State::Text;
                    tag();
                } else if (m_tag.size() < 512) {
                    m_tag += c;
                    // A tag text of exactly "!--" switches to comment mode, which then waits for
                    // "-->".
                    if (m_tag == u"!--")
                        m_state = State::Comment;
                }
                break;
            case State::Comment:
                m_tail = (m_tail + c).right(3);
                if (m_tail == u"-->")
                    m_state = State::Text;
                break;
            case State::Raw:
                // Inside a script or style element, the last characters are compared, lower-cased,
                // with "</script" or "</style". On a match the rest up to '>' is read as a tag
                // with no name, which does nothing.
                m_tail = (m_tail + c.toLower()).right(m_rawEnd.size());
                if (m_tail == m_rawEnd) {
                    m_tag.clear();
                    m_state = State::Tag;
                }
                break;
            }
        }
    }

    // Passes on the last line when the page ends without a row or break tag.
    void finish() { endLine(); }

    // What the page promised about its end: a table opened and not closed, an <html> without
    // its </html>. A page cut short in its download fails one of them.
    int openTables() const { return m_tableDepth; }
    bool opened() const { return m_openedHtml; }
    bool closed() const { return m_closedHtml; }

private:
    enum class State { Text, Entity, Tag, Comment, Raw };

    void text(QChar c)
    {
        // Any whitespace becomes a blank, so the page's own line breaks never split a line; only
        // tags do.
        if (c == u'<') {
            m_state = State::Tag;
            m_tag.clear();
        } else if (c == u'&') {
            m_state = State::Entity;
            m_entity.clear();
        } else {
            putText(QString(c.isSpace() ? QChar(u' ') : c));
        }
    }

    void putText(const QString &s)
    {
        // Leading blanks are dropped. m_lineStart takes the page line of the first visible
        // character, and text beyond kMaxLineChars is not added.
        if (m_line.isEmpty() && s.trimmed().isEmpty())
            return;
        if (m_line.trimmed().isEmpty())
            m_lineStart = m_sourceLine;
        if (m_line.size() < kMaxLineChars)
            m_line += s;
    }

    // A numeric entity is decoded only when closed with ';', in decimal or with "#x" in hex, and
    // only for codes from 1 to 0x10FFFF. Code 0xA0 becomes a plain blank, as "&nbsp;" does. A
    // named entity outside the table, or one that was not closed, is written back as it was.
    static QString decodeEntity(const QString &e, bool closed)
    {
        static const QHash<QString, QString> named{
            {QStringLiteral("nbsp"), QStringLiteral(" ")},   {QStringLiteral("amp"), QStringLiteral("&")},
            {QStringLiteral("lt"), QStringLiteral("<")},     {QStringLiteral("gt"), QStringLiteral(">")},
            {QStringLiteral("quot"), QStringLiteral("\"")},  {QStringLiteral("apos"), QStringLiteral("'")},
            {QStringLiteral("ndash"), QStringLiteral("–")},  {QStringLiteral("mdash"), QStringLiteral("—")},
            {QStringLiteral("aacute"), QStringLiteral("á")}, {QStringLiteral("Aacute"), QStringLiteral("Á")},
            {QStringLiteral("eacute"), QStringLiteral("é")}, {QStringLiteral("Eacute"), QStringLiteral("É")},
            {QStringLiteral("iacute"), QStringLiteral("í")}, {QStringLiteral("Iacute"), QStringLiteral("Í")},
            {QStringLiteral("oacute"), QStringLiteral("ó")}, {QStringLiteral("Oacute"), QStringLiteral("Ó")},
            {QStringLiteral("ouml"), QStringLiteral("ö")},   {QStringLiteral("Ouml"), QStringLiteral("Ö")},
            {QStringLiteral("odblac"), QStringLiteral("ő")}, {QStringLiteral("Odblac"), QStringLiteral("Ő")},
            {QStringLiteral("uacute"), QStringLiteral("ú")}, {QStringLiteral("Uacute"), QStringLiteral("Ú")},
            {QStringLiteral("uuml"), QStringLiteral("ü")},   {QStringLiteral("Uuml"), QStringLiteral("Ü")},
            {QStringLiteral("udblac"), QStringLiteral("ű")}, {QStringLiteral("Udblac"), QStringLiteral("Ű")},
        };
        if (closed && e.startsWith(u'#')) {
            bool ok = false;
            const uint code = e.startsWith(QStringLiteral("#x"), Qt::CaseInsensitive) ? e.mid(2).toUInt(&ok, 16)
                                                                                        : e.mid(1).toUInt(&ok, 10);
            if (ok && code > 0 && code <= 0x10FFFF) {
                const char32_t cp = code == 0xA0 ? U' ' : char32_t(code);
                return QString::fromUcs4(&cp, 1);
            }
        }
        if (closed && named.contains(e))
            return named.value(e);
        return u'&' + e + (closed ? QStringLiteral(";") : QString());
    }

    void endLine()
    {
        // Lines with no text are not passed on. The row's cell count and span flag go with the
        // line before the tr or table tag resets them.
        if (!m_line.trimmed().isEmpty())
            m_reader.line({m_line, m_lineStart, m_tableDepth > 0, true, m_rowCells, m_rowSpans});
        m_line.clear();
    }

    void tag()
    {
        const bool closing = m_tag.startsWith(u'/');
        QString name;
        // The tag name is its leading letters and digits, lower-cased, so "TD colspan=2" gives
        // "td".
        for (const QChar c : QStringView(m_tag).mid(closing ? 1 : 0)) {
            if (!c.isLetterOrNumber())
                break;
            name += c.toLower();
        }
        if (!closing && (name == u"script" || name == u"style")) {
            m_rawEnd = QStringLiteral("</") + name;
            m_tail.clear();
            m_state = State::Raw;
            return;
        }
        // Each opening cell adds a tab, so a row's line starts with a tab, which cellsOf trims
        // away. Any colspan or rowspan value other than 1 marks the row; leading zeros are
        // skipped, so "01" counts as 1 while "0" marks the row.
        if (name == u"td" || name == u"th") {
            if (!closing) {
                static const QRegularExpression span(QStringLiteral("\\b(?:colspan|rowspan)\\s*=\\s*[\"']?\\s*0*([0-9]+)"),
                                                     QRegularExpression::CaseInsensitiveOption);
                for (auto it = span.globalMatch(m_tag); it.hasNext();) {
                    if (it.next().captured(1).toInt() != 1)
                        m_rowSpans = true;
                }
                ++m_rowCells;
                m_line += u'\t';
            }
            return;
        }
        if (name == u"html") {
            (closing ? m_closedHtml : m_openedHtml) = true;
            return;
        }
        if (name == u"tr") {
            endLine();
            m_rowCells = 0;
            m_rowSpans = false;
            return;
        }
        if (name == u"table") {
            endLine();
            m_rowCells = 0;
            m_rowSpans = false;
            // The depth never drops below 0. Both opening and closing tags report a boundary to
            // the reader.
            m_tableDepth = closing ? std::max(0, m_tableDepth - 1) : m_tableDepth + 1;
            m_reader.tableBoundary();
            return;
        }
        // These block tags end the current line but leave the row's cell information as it is.
        static const QSet<QString> breaks{QStringLiteral("br"), QStringLiteral("p"),
                                          QStringLiteral("div"), QStringLiteral("li"), QStringLiteral("h1"),
                                          QStringLiteral("h2"), QStringLiteral("h3"), QStringLiteral("h4"),
                                          QStringLiteral("h5"), QStringLiteral("h6"), QStringLiteral("caption"),
                                          QStringLiteral("title"), QStringLiteral("thead"), QStringLiteral("tbody")};
        if (breaks.contains(name))
            endLine();
    }

    LineReader &m_reader;
    State m_state = State::Text;
    QString m_tag, m_entity, m_tail, m_rawEnd, m_line;
    int m_sourceLine = 1;
    int m_lineStart = 1;
    int m_tableDepth = 0;
    int m_rowCells = 0;
    bool m_rowSpans = false;
    bool m_openedHtml = false;
    bool m_closedHtml = false;
};

enum class Form { Text, Csv, Html };

Form formOf(const QString &start)
{
    // Only the first 4096 characters of the first chunk are looked at, folded. A start with '<',
    // or any "<html" or "<table", means HTML. A first line starting with "month" or "honap",
    // possibly quoted, followed by ';' or ',' means CSV; "Hónap;esz95;…" folds to "honap;…".
    // Anything else is plain text.
    const QString f = fold(start.left(4096));
    const QString first = f.trimmed();
    if (first.startsWith(u'<') || f.contains(QStringLiteral("<html")) || f.contains(QStringLiteral("<table")))
        return Form::Html;
    const QString firstLine = first.section(u'\n', 0, 0).trimmed();
    static const QRegularExpression csv(QStringLiteral("^\"?(month|honap)\"?\\s*[;,]"));
    return csv.match(firstLine).hasMatch() ? Form::Csv : Form::Text;
}

QString sizeText(qint64 bytes)
{
    return regional::formatInt(bytes) + QStringLiteral(" bájt");
}

QString tooLargeText(const QString &source, qint64 size)
{
    // The size is "at least" this much because reading stops at the first chunk past the limit.
    return QStringLiteral("A(z) %1 mérete %2 (legalább); ekkora üzemanyagár-táblázat nem lehet, legfeljebb %3 "
                          "olvasható be. Kérem, a NAV oldaláról csak a táblázatot másolja vagy mentse!")
        .arg(source, sizeText(size), sizeText(kMaxPriceTableBytes));
}

// UTF-16 by its byte-order mark, or by the zero byte beside each Latin letter.
bool isUtf16(const QByteArray &start)
{
    // Either byte-order mark, or a zero byte next to each of the first two characters, in either
    // byte order.
    if (start.startsWith("\xFF\xFE") || start.startsWith("\xFE\xFF"))
        return true;
    return start.size() >= 4 && ((start[0] != 0 && start[1] == 0 && start[2] != 0 && start[3] == 0)
                                 || (start[0] == 0 && start[1] != 0 && start[2] == 0 && start[3] != 0));
}

// One pass over the device in one encoding; false when the bytes are not UTF-8 after all.
bool readPass(QIODevice &device, bool windows1250, const QString &source, PriceTable *out)
{
    *out = PriceTable();
    QStringDecoder utf8(QStringDecoder::Utf8);
    std::unique_ptr<LineReader> reader;
    std::unique_ptr<HtmlLines> html;
    QString pending;
    int lineNo = 0;
    qint64 total = 0;
    bool first = true;
    for (;;) {
        const QByteArray bytes = device.read(kChunkBytes);
        if (bytes.isEmpty())
            break;
        total += bytes.size();
        // The limit is enforced while reading, so it also holds for sequential devices whose size
        // is not known in advance.
        if (total > kMaxPriceTableBytes) {
            out->error = tooLargeText(source, total);
            return true;
        }
        // Only the first chunk is checked for UTF-16.
        if (first && isUtf16(bytes)) {
            out->error = QStringLiteral("A(z) %1 UTF-16 kódolású; a program UTF-8 vagy Windows-1250 kódolású "
                                        "táblázatot olvas. Kérem, mentse a fájlt UTF-8 kódolással, és olvassa be "
                                        "újra!")
                             .arg(source);
            return true;
        }
        // The UTF-8 decoder keeps its state between chunks, so a character split across a chunk
        // border still decodes correctly.
        QString text = windows1250 ? codepage::fromWindows1250(bytes) : QString(utf8.decode(bytes));
        if (!windows1250 && utf8.hasError())
            return false;
        if (first) {
            first = false;
            // A leading byte-order mark is removed before the form is chosen.
            if (text.startsWith(QChar(0xFEFF)))
                text.remove(0, 1);
            // The form is chosen once, from the first chunk, and the same reader serves every
            // later chunk.
            switch (formOf(text)) {
            case Form::Html:
                reader = std::make_unique<NavTextReader>(*out, true);
                html = std::make_unique<HtmlLines>(*reader);
                break;
            case Form::Csv:
                reader = std::make_unique<CsvReader>(*out);
                break;
            case Form::Text:
                reader = std::make_unique<NavTextReader>(*out, false);
                break;
            }
        }
        if (html) {
            html->feed(text);
        } else {
            // `pending` carries a partial line into the next chunk; a '\r' before the '\n' is
            // removed.
            pending += text;
            qsizetype start = 0;
            for (qsizetype nl = pending.indexOf(u'\n'); nl >= 0; nl = pending.indexOf(u'\n', start)) {
                QString line = pending.mid(start, nl - start);
                if (line.endsWith(u'\r'))
                    line.chop(1);
                reader->line({line, ++lineNo});
                start = nl + 1;
            }
            pending.remove(0, start);
            // An unfinished line longer than the limit fails; its number is the one after the last
            // full line.
            if (pending.size() > kMaxLineChars) {
                out->error = QStringLiteral("A(z) %1. sor hosszabb %2 karakternél; ez nem egy táblázat sora.")
                                 .arg(lineNo + 1)
                                 .arg(kMaxLineChars);
                return true;
            }
        }
        if (!out->ok())
            return true;
    }
    // This check catches a multi-byte sequence cut off at the very end of the input.
    if (!windows1250 && utf8.hasError())
        return false;
    // There is no reader only when no bytes were read.
    if (!reader) {
        out->error = QStringLiteral("A(z) %1 üres: nincs benne üzemanyagár-táblázat.").arg(source);
        return true;
    }
    // An empty `pending` means the input ended with a line break. HTML never fills `pending`, so
    // for a page this is always true.
    const bool lastLineEnded = pending.isEmpty();
    if (html) {
        html->finish();
        if (!out->ok())
            return true;
        // An open table or an <html> without </html> marks a page cut short, and the whole table
        // is refused.
        if (html->openTables() > 0 || (html->opened() && !html->closed())) {
            out->error = QStringLiteral("A(z) %1 csonka: %2, talán megszakadt a letöltése vagy a mentése. Egyetlen "
                                        "ára sem kerül tárolásra; kérem, töltse le vagy mentse újra!")
                             .arg(source, html->openTables() > 0
                                              ? QStringLiteral("egy táblázata nem ér véget (hiányzik a </table>)")
                                              : QStringLiteral("hiányzik a lap vége (</html>)"));
            return true;
        }
        // A page counts as sealed only when it had <html>, whose closing tag the check above
        // already required.
        out->sealed = html->opened();
    } else if (!pending.isEmpty()) {
        if (pending.endsWith(u'\r'))
            pending.chop(1);
        // A last line without a line break is still read.
        reader->line({pending, ++lineNo});
    }
    reader->finish(lastLineEnded);
    return true;
}

} // namespace

PriceTable readPriceTable(QIODevice &device, const QString &sourceName)
{
    PriceTable out;
    // A device with a known size is checked up front with its exact size, so "(legalább)" is taken
    // out of the message.
    if (!device.isSequential() && device.size() > kMaxPriceTableBytes) {
        out.error = tooLargeText(sourceName, device.size()).replace(QStringLiteral(" (legalább)"), QString());
        return out;
    }
    // UTF-8 comes first; only invalid UTF-8 leads to the second pass.
    if (readPass(device, false, sourceName, &out))
        return out;
    // Not UTF-8: an older page or a file written by a Windows tool.
    if (!device.seek(0)) {
        out = PriceTable();
        out.error = QStringLiteral("A(z) %1 nem UTF-8 szöveg, és nem olvasható újra.").arg(sourceName);
        return out;
    }
    // The Windows-1250 pass always settles the outcome, so its return value is not needed.
    readPass(device, true, sourceName, &out);
    return out;
}

PriceTable readPriceTableFile(const QString &path)
{
    QFile file(path);
    // An unopenable file gives a table holding only the error with the system's reason.
    if (!file.open(QIODevice::ReadOnly)) {
        PriceTable out;
        out.error = QStringLiteral("A fájl (%1) nem nyitható meg: %2").arg(path, file.errorString());
        return out;
    }
    return readPriceTable(file, QStringLiteral("fájl (%1)").arg(path));
}

PriceTable readPriceTableText(const QString &text)
{
    // Pasted text is encoded to UTF-8, so the first pass reads it.
    QByteArray bytes = text.toUtf8();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return readPriceTable(buffer, QStringLiteral("beillesztett szöveg"));
}

} // namespace zirp::fuelprices
