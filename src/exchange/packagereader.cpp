/*
 * Reads a package one line at a time and checks each line as it comes. LineStream caps the length
 * of each line, requires CR LF, unscrambles the line and decodes it from Windows-1250. readHeader
 * checks the nine header lines and collects the plate and the six counts. parseRecordLine reads a
 * record line as a restricted insert with the small LineReader tokenizer, then converts each value
 * by its column's form and the program's value rules. readPackage ties these together: it bounds
 * the file size, enforces the table order and the plate, passes each row to a sink that may stop
 * the read, and finally compares the rows seen with the header's counts.
 */
#include "exchange/packagereader.h"

#include "base/codepage.h"
#include "base/regional.h"
#include "base/scramble.h"
#include "data/database.h"
#include "data/valuerules.h"

#include <QBuffer>
#include <QLocale>
#include <cmath>

namespace zirp::exchange {

namespace {
constexpr qsizetype kHeaderLines = 9;
// Numbers beyond this are no trip log's values; the bound keeps them exact in a double.
constexpr double kLargestNumber = 1e12;

bool isPlate(const QString &p)
{
    // Nine characters matches the width of the plate columns; spaces, quotes, lowercase letters
    // and control characters are refused, so "ABC-123" passes and "abc-123" does not.
    if (p.isEmpty() || p.size() > 9)
        return false;
    for (QChar c : p)
        if (c.isSpace() || c == u'\'' || c.isLower() || c.unicode() < 0x20)
            return false;
    return true;
}

// ---- reading a record line ----

struct Value {
    // Empty means nothing was written before the next comma or parenthesis, which differs from an
    // explicit null.
    enum Kind { Empty, Null, True, False, Number, Text } kind = Empty;
    QString text;  // the number as written, or the text
};

class LineReader {
public:
    explicit LineReader(const QString &s) : m_s(s) {}

    // Only spaces and tabs are skipped; any other whitespace counts as content and makes the line
    // fail.
    void skipSpace()
    {
        while (m_pos < m_s.size() && (m_s[m_pos] == u' ' || m_s[m_pos] == u'\t'))
            ++m_pos;
    }
    bool atEnd()
    {
        skipSpace();
        return m_pos >= m_s.size();
    }
    QChar peek()
    {
        skipSpace();
        // A null QChar stands for the end of the line, which value() treats like a closing
        // delimiter.
        return m_pos < m_s.size() ? m_s[m_pos] : QChar();
    }
    bool take(QChar c)
    {
        if (peek() != c)
            return false;
        ++m_pos;
        return true;
    }
    // Used for the "||" joining text parts; the comparison ignores case.
    bool takeText(QLatin1StringView s)
    {
        skipSpace();
        if (m_s.mid(m_pos, s.size()).compare(s, Qt::CaseInsensitive) != 0)
            return false;
        m_pos += s.size();
        return true;
    }
    QString word()
    {
        skipSpace();
        const qsizetype start = m_pos;
        // Only ASCII letters, digits and underscores make a word, so a non-ASCII letter ends it;
        // the result is empty when none match.
        while (m_pos < m_s.size() && m_s[m_pos].unicode() < 0x80
               && (m_s[m_pos].isLetterOrNumber() || m_s[m_pos] == u'_'))
            ++m_pos;
        return m_s.mid(start, m_pos - start);
    }
    // A keyword: the word must end there.
    bool keyword(QLatin1StringView k)
    {
        // The position is restored on a mismatch, so the caller can try another reading of the
        // same text.
        const qsizetype save = m_pos;
        if (word().compare(k, Qt::CaseInsensitive) == 0)
            return true;
        m_pos = save;
        return false;
    }
    bool name(QString *out)
    {
        // A name may be wrapped in brackets; when it opens with one it must close with one, and an
        // empty name or one starting with a digit is refused.
        const bool bracket = take(u'[');
        *out = word();
        if (out->isEmpty() || out->at(0).isDigit())
            return false;
        return !bracket || take(u']');
    }
    bool value(Value *v, QString *error)
    {
        const QChar c = peek();
        // The value is chosen by its first character; an empty position is accepted here, but
        // convertValue allows it only for numbers.
        if (c == u',' || c == u')' || c.isNull()) {
            v->kind = Value::Empty;
            return true;
        }
        // "char(" is checked over five characters before anything is consumed, so a word such as
        // "charge" still reaches the keyword branch below.
        if (c == u'\'' || (c.toLower() == u'c' && m_s.mid(m_pos, 5).compare(QLatin1String("char("), Qt::CaseInsensitive) == 0)) {
            v->kind = Value::Text;
            return textExpression(&v->text, error);
        }
        if (c.isLetter()) {
            const QString w = word();
            if (w.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0)
                v->kind = Value::Null;
            else if (w.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
                v->kind = Value::True;
            else if (w.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
                v->kind = Value::False;
            else {
                *error = QStringLiteral("ismeretlen érték: %1").arg(w.left(30));
                return false;
            }
            return true;
        }
        // The number is only gathered here from ASCII digits, points, signs and exponent letters;
        // convertValue checks its form, so "1.5e3" and "--1" both pass this scan.
        const qsizetype start = m_pos;
        while (m_pos < m_s.size()) {
            const QChar d = m_s[m_pos];
            if (!(d.isDigit() && d.unicode() < 0x80) && d != u'.' && d != u'-' && d != u'+' && d != u'e' && d != u'E')
                break;
            ++m_pos;
        }
        v->kind = Value::Number;
        v->text = m_s.mid(start, m_pos - start);
        // An empty run means the value started with a character no form accepts, such as "@".
        if (v->text.isEmpty()) {
            *error = QStringLiteral("érvénytelen érték");
            return false;
        }
        return true;
    }

private:
    bool textExpression(QString *out, QString *error)
    {
        out->clear();
        // A text is a chain of quoted strings and char(...) runs joined by "||"; 'x'||char(65,66)
        // gives "xAB".
        do {
            if (take(u'\'')) {
                for (;;) {
                    if (m_pos >= m_s.size()) {
                        *error = QStringLiteral("lezáratlan szöveg");
                        return false;
                    }
                    const QChar ch = m_s[m_pos++];
                    if (ch == u'\'') {
                        // Two quotes in a row stand for one quote inside the text.
                        if (m_pos < m_s.size() && m_s[m_pos] == u'\'') {
                            ++m_pos;
                            out->append(ch);
                            continue;
                        }
                        break;
                    }
                    out->append(ch);
                }
            } else if (keyword(QLatin1StringView("char")) && take(u'(')) {
                do {
                    const QString digits = word();
                    bool ok = false;
                    const uint code = digits.toUInt(&ok);
                    // The digit check refuses a run such as "12a" that word() returns and that
                    // toUInt might not reject clearly.
                    bool digitsOnly = !digits.isEmpty();
                    for (QChar d : digits)
                        digitsOnly = digitsOnly && d.isDigit();
                    // Zero, codes above the Unicode range and surrogate halves are refused because
                    // none of them is a single character.
                    if (!ok || !digitsOnly || code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
                        *error = QStringLiteral("érvénytelen karakterkód: %1").arg(digits.left(12));
                        return false;
                    }
                    const char32_t cp = code;
                    out->append(QString::fromUcs4(&cp, 1));
                } while (take(u','));
                if (!take(u')')) {
                    *error = QStringLiteral("hiányzó zárójel a karakterkód után");
                    return false;
                }
            } else {
                *error = QStringLiteral("érvénytelen szövegérték");
                return false;
            }
        } while (takeText(QLatin1StringView("||")));
        return true;
    }

    // Holds a reference, so the reader must not outlive the string it was given.
    const QString &m_s;
    qsizetype m_pos = 0;
};

// A date of the package. The regional short form is year first with points (the start-up
// check asks for it), so "yyyy.MM.dd" is read directly; anything else goes the regional way.
QDate packageDate(const QString &text)
{
    // The fast path takes exactly ten characters with points at positions 4 and 7, each other
    // character an ASCII digit; QDate then checks the calendar, so a 30th of February yields an
    // invalid date.
    if (text.size() == 10 && text[4] == u'.' && text[7] == u'.') {
        int parts[3] = {0, 0, 0};
        const int starts[3] = {0, 5, 8};
        const int lengths[3] = {4, 2, 2};
        for (int p = 0; p < 3; ++p) {
            for (int i = starts[p]; i < starts[p] + lengths[p]; ++i) {
                const char16_t c = text[i].unicode();
                if (c < u'0' || c > u'9')
                    return {};
                parts[p] = parts[p] * 10 + (c - u'0');
            }
        }
        return QDate(parts[0], parts[1], parts[2]);
    }
    // Any other length or layout goes the regional way.
    return regional::parseDate(text);
}

bool convertValue(const PackageColumn &col, const Value &v, QVariant *out, QString *error)
{
    auto wrongForm = [&](const char *expected) {
        *error = QStringLiteral("a(z) „%1” oszlop értéke nem %2").arg(col.name, QString::fromUtf8(expected));
        return false;
    };
    switch (col.form) {
    case ValueForm::Text:
        // A text column accepts null but not an empty position; '' stays an empty string.
        if (v.kind == Value::Null) {
            *out = QVariant(QMetaType::fromType<QString>());
            return true;
        }
        if (v.kind != Value::Text)
            return wrongForm("szöveg");
        // The width is counted in UTF-16 units, so a character outside the Basic Multilingual
        // Plane counts as two.
        if (v.text.size() > col.width) {
            *error = QStringLiteral("a(z) „%1” oszlop szövege hosszabb %2 betűnél").arg(col.name).arg(col.width);
            return false;
        }
        *out = v.text;
        return true;
    case ValueForm::Date: {
        // Both null and '' give a null date, typed as a string like the stored dates.
        if (v.kind == Value::Null || (v.kind == Value::Text && v.text.isEmpty())) {
            *out = QVariant(QMetaType::fromType<QString>());
            return true;
        }
        if (v.kind != Value::Text)
            return wrongForm("dátum");
        // The date, and the time of day when it is not midnight: the time is not kept.
        const qsizetype blank = v.text.indexOf(u' ');
        // The text splits at its first blank; a second blank, a time not in H:mm:ss or H:mm, or a
        // day longer than ten characters is refused, and an accepted time is dropped.
        const QString day = blank < 0 ? v.text : v.text.left(blank);
        const QString time = blank < 0 ? QString() : v.text.mid(blank + 1);
        const QDate d = packageDate(day);
        const bool timeOk = time.isEmpty() || QTime::fromString(time, QStringLiteral("H:mm:ss")).isValid()
            || QTime::fromString(time, QStringLiteral("H:mm")).isValid();
        if (!d.isValid() || !timeOk || day.size() > 10 || v.text.count(u' ') > 1)
            return wrongForm("dátum");
        *out = sqlDate(d);
        return true;
    }
    case ValueForm::Flag:
        if (v.kind == Value::True || v.kind == Value::False) {
            *out = v.kind == Value::True ? 1 : 0;
            return true;
        }
        return wrongForm("True vagy False");
    case ValueForm::Number: {
        // An empty position gives a typed null: qlonglong for integer columns, double otherwise.
        if (v.kind == Value::Empty) {
            *out = QVariant(col.integer ? QMetaType::fromType<qlonglong>() : QMetaType::fromType<double>());
            return true;
        }
        if (v.kind != Value::Number)
            return wrongForm("szám");
        bool ok = false;
        if (col.integer) {
            // The C locale makes the point the decimal sign whatever the system locale; the
            // integer parse refuses "1.5" and "1e3".
            const qlonglong n = QLocale::c().toLongLong(v.text, &ok);
            // The bound holds on both signs, so -1e12 still passes.
            if (!ok || std::llabs(n) > qlonglong(kLargestNumber))
                return wrongForm("egész szám");
            *out = n;
        } else {
            const double d = QLocale::c().toDouble(v.text, &ok);
            // Infinities and NaN are refused even though the C locale can parse them.
            if (!ok || !std::isfinite(d) || std::fabs(d) > kLargestNumber)
                return wrongForm("szám");
            *out = d;
        }
        return true;
    }
    }
    // Reached only by a form outside the enum.
    return false;
}

// The longest text a column's value can take in a record line: every character outside the code
// page as its own char(N) run between quoted ones is the worst the writer does.
qint64 longestValue(const PackageColumn &c)
{
    switch (c.form) {
    case ValueForm::Text:
        // A width of 0 counts as 1, so even an empty text column gets room for one character.
        return 4 + 16 * qint64(std::max(c.width, 1));
    case ValueForm::Date:
        // Twenty characters cover a date with its time of day.
        return 4 + 16 * 20;  // a date with its time of day
    case ValueForm::Flag:
        return 5;
    case ValueForm::Number:
        return 32;
    }
    return 32;
}

// The longest record line the writer can make for a table, with its CR LF.
qint64 longestRecordLine(const PackageTable &t)
{
    // 64 bytes cover the keywords, parentheses and the table name's brackets; each column adds its
    // name, its value and two separators.
    qint64 n = 64 + t.name.size();  // the words around the lists, the brackets
    for (const PackageColumn &c : t.columns)
        n += c.name.size() + 1 + longestValue(c) + 1;
    // Only the car's line may carry the drive column, so only its bound includes it.
    if (t.name == QLatin1String("auto")) {
        const PackageColumn drive{QString::fromLatin1(packageDriveColumn), ValueForm::Text, false, packageDriveWidth, false};
        n += drive.name.size() + 1 + longestValue(drive) + 1;
    }
    // The final 2 is the CR LF.
    return n + 2;
}

qint64 longestLine()
{
    // Computed once on the first call, because the tables never change.
    static const qint64 longest = [] {
        qint64 n = 0;
        for (const PackageTable &t : packageTables())
            n = std::max(n, longestRecordLine(t));
        return n;
    }();
    return longest;
}

// The header lines take no more than this together (nine short lines with a date and a plate).
constexpr qint64 kLongestHeader = 9 * 64;

// Lines of a package read one at a time, unscrambled and decoded: memory stays that of one line
// however long the file is, and a line longer than any the writer makes is refused as soon as
// it is seen.
class LineStream {
public:
    explicit LineStream(QIODevice *in) : m_in(in) {}

    // 1: `line` holds the next line; 0: the file ended cleanly; -1: refused (`error` says why).
    int next(QString *line, PackageError *error)
    {
        // A line longer than the bound arrives without its '\n', which the check below turns into
        // a refusal.
        const QByteArray raw = m_in->readLine(longestLine() + 1);
        if (raw.isEmpty()) {
            // An empty first read means an empty file; a later one is the clean end.
            if (m_lineNo == 0) {
                *error = {0, QStringLiteral("a fájl üres")};
                return -1;
            }
            return 0;
        }
        ++m_lineNo;
        // A missing newline at the device's end is a truncated last line; anywhere else it means
        // the line exceeded the bound.
        if (!raw.endsWith('\n')) {
            if (m_in->atEnd())
                *error = {0, QStringLiteral("a fájl csonka, az utolsó sora nem ér véget")};
            else
                *error = {m_lineNo, QStringLiteral("a sor hosszabb %1 bájtnál, a program ilyen sort nem ír")
                                        .arg(longestLine())};
            return -1;
        }
        // Only CR LF endings are accepted; a lone LF, an empty body or a CR inside the line is
        // refused.
        const QByteArray body = raw.chopped(raw.endsWith("\r\n") ? 2 : 1);
        if (!raw.endsWith("\r\n") || body.isEmpty() || body.contains('\r')) {
            *error = {m_lineNo, QStringLiteral("üres vagy megtört sor")};
            return -1;
        }
        // Each line is unscrambled on its own before it is decoded, so a line can be read without
        // the ones around it.
        if (!codepage::decodeWindows1250(unscrambleText(body), line)) {
            *error = {m_lineNo, QStringLiteral("a sor nem olvasható szöveg")};
            return -1;
        }
        return 1;
    }
    int lineNo() const { return m_lineNo; }

private:
    QIODevice *m_in;
    int m_lineNo = 0;
};

// The nine header lines.
bool readHeader(LineStream &lines, PackageHeader *out, PackageError *error)
{
    for (int i = 0; i < kHeaderLines; ++i) {
        QString l;
        const int got = lines.next(&l, error);
        // A clean end inside the header gets its own message; a negative result already carries
        // the one from next().
        if (got == 0)
            *error = {0, QStringLiteral("a fájl csonka, hiányzik a fejléc vagy a gépjármű sora")};
        if (got <= 0)
            return false;
        const QString prefix = headerPrefix(i);
        // Every header line must start with its own prefix, and the last one must be ";" alone.
        if (!l.startsWith(prefix) || (i == kHeaderLines - 1 && l.size() != 1)) {
            *error = {i + 1, QStringLiteral("a fejléc sora nem „%1” kezdetű").arg(prefix.mid(1).trimmed())};
            return false;
        }
        const QString value = l.mid(prefix.size());
        // The plate (index 1) is validated and kept; indices 2 to 7 must be non-negative integers;
        // the date line is only kept for display.
        if (i == 1) {
            if (!isPlate(value)) {
                *error = {i + 1, QStringLiteral("a rendszám („%1”) nem érvényes").arg(value.left(20))};
                return false;
            }
            out->plate = value;
        } else if (i >= 2 && i < kHeaderLines - 1) {
            bool ok = false;
            const qint64 n = value.toLongLong(&ok);
            if (!ok || n < 0) {
                *error = {i + 1, QStringLiteral("a darabszám nem szám")};
                return false;
            }
            out->counts.append(n);
        }
        // The display text drops only the leading ";".
        out->infoLines.append(l.mid(1));
    }
    return true;
}

// The largest file the writer makes for a car with the rows the header promises.
double largestPackage(const PackageHeader &h)
{
    const QList<PackageTable> &tables = packageTables();
    // Counts[t - 1] belongs to table t; doubles keep a huge promised count from overflowing the
    // product.
    double n = double(kLongestHeader) + double(longestRecordLine(tables[0]));
    for (int t = 1; t < tables.size(); ++t)
        n += double(h.counts[t - 1]) * double(longestRecordLine(tables[t]));
    return n;
}
} // namespace

bool readPackage(QIODevice *in, PackageHeader *header, const RowSink &sink, PackageError *error)
{
    LineStream lines(in);
    if (!readHeader(lines, header, error))
        return false;
    // The size bound is checked only on random-access devices, before any record is read; a
    // sequential device is read without it.
    if (!in->isSequential() && double(in->size()) > largestPackage(*header)) {
        *error = {0, QStringLiteral("a fájl %1 bájt, nagyobb, mint bármely csomag, amelyet a program a fejlécben "
                                    "megadott sorokkal egy gépjárműről írhat (legfeljebb %2 bájt)")
                         .arg(in->size())
                         .arg(qint64(largestPackage(*header)))};
        return false;
    }
    const QList<PackageTable> &tables = packageTables();
    // Rows seen per table, for the ordering rules and for the final comparison with the header's
    // counts.
    QList<qint64> seen(tables.size(), 0);
    int lastTable = 0;
    QString line;
    int got;
    while ((got = lines.next(&line, error)) > 0) {
        const int lineNo = lines.lineNo();
        // A ";" line after the header is refused rather than taken as a record.
        if (line.startsWith(u';')) {
            *error = {lineNo, QStringLiteral("fejlécsor áll az adatsorok között")};
            return false;
        }
        PackageRow row;
        QString why;
        if (!parseRecordLine(line, &row, &why)) {
            *error = {lineNo, why};
            return false;
        }
        row.line = lineNo;
        const PackageTable &t = tables[row.table];
        if (row.table < lastTable || (lineNo == kHeaderLines + 1) != (row.table == 0)
            || (row.table == 0 && seen[0] > 0)) {
            *error = {lineNo, QStringLiteral("a(z) %1 tábla sora nem a helyén áll (a gépjármű egyetlen sora "
                                             "az első, utána a táblák rendben)")
                                  .arg(t.name)};
            return false;
        }
        lastTable = row.table;
        int plateIndex = 0;
        // Every table lists its plate column, so this search ends.
        while (t.columns[plateIndex].name != t.plateColumn)
            ++plateIndex;
        // Every row must name the header's plate in its plate column.
        if (row.values[plateIndex].toString() != header->plate) {
            *error = {lineNo, QStringLiteral("a sor másik gépjárműhöz (%1) tartozik, nem a(z) %2 rendszámúhoz")
                                  .arg(row.values[plateIndex].toString().left(20), header->plate)};
            return false;
        }
        ++seen[row.table];
        // A sink that refuses sets `error` itself and stops the read at this row.
        if (!sink(row, error))
            return false;
    }
    if (got < 0)
        return false;
    // Set only when the whole file was read; it includes the nine header lines.
    header->lineCount = lines.lineNo();
    // A file with only its header lacks the car row.
    if (seen[0] == 0) {
        *error = {0, QStringLiteral("a fájl csonka, hiányzik a fejléc vagy a gépjármű sora")};
        return false;
    }
    for (int t = 1; t < tables.size(); ++t) {
        // Each counted table must match its promise exactly, so both missing and extra rows are
        // refused.
        if (seen[t] != header->counts[t - 1]) {
            *error = {0, QStringLiteral("a(z) %1 tábla %2 sort ígér, de %3 sor érkezett (csonka vagy módosított fájl)")
                             .arg(tables[t].name)
                             .arg(header->counts[t - 1])
                             .arg(seen[t])};
            return false;
        }
    }
    return true;
}

QStringList packageInfoLines(QIODevice *in)
{
    LineStream lines(in);
    PackageHeader header;
    PackageError ignored;
    // Only the header is read; any fault is dropped and gives an empty list.
    if (!readHeader(lines, &header, &ignored))
        return {};
    return header.infoLines;
}

QStringList packageInfoLines(const QByteArray &file)
{
    // The buffer is opened read-only, so it only reads the bytes.
    QBuffer buffer(const_cast<QByteArray *>(&file));
    buffer.open(QIODevice::ReadOnly);
    return packageInfoLines(&buffer);
}

bool parseRecordLine(const QString &line, PackageRow *out, QString *error)
{

    const QList<PackageTable> &tables = packageTables();
    LineReader r(line);
    QString table;
    // The keywords are matched without regard to case; a bracketed table name is allowed.
    if (!r.keyword(QLatin1StringView("insert")) || !r.keyword(QLatin1StringView("into")) || !r.name(&table)) {
        *error = QStringLiteral("a sor nem egy sor beszúrása");
        return false;
    }
    int index = -1;
    // Table names are matched without regard to case.
    for (int t = 0; t < tables.size(); ++t)
        if (tables[t].name.compare(table, Qt::CaseInsensitive) == 0)
            index = t;
    if (index < 0) {
        *error = QStringLiteral("a(z) „%1” tábla nem része a csomagnak").arg(table.left(30));
        return false;
    }
    const PackageTable &t = tables[index];
    if (!r.take(u'(')) {
        *error = QStringLiteral("hiányzik az oszlopok listája");
        return false;
    }
    for (int i = 0; i < t.columns.size(); ++i) {
        QString col;
        // Every column must be named in the table's order with its own name, so none may be left
        // out, moved or added in between.
        if ((i > 0 && !r.take(u',')) || !r.name(&col) || col.compare(t.columns[i].name, Qt::CaseInsensitive) != 0) {
            *error = QStringLiteral("a(z) %1 tábla oszlopai nem a várt sorrendben állnak (%2. oszlop: „%3”)")
                         .arg(t.name)
                         .arg(i + 1)
                         .arg(t.columns[i].name);
            return false;
        }
    }
    // A car's record may end with its drive.
    const bool drive = t.name == QLatin1String("auto") && r.take(u',');
    if (drive) {
        QString col;
        if (!r.name(&col) || col.compare(QLatin1String(packageDriveColumn), Qt::CaseInsensitive) != 0) {
            *error = QStringLiteral("a(z) %1 táblának több oszlopa van a vártnál").arg(t.name);
            return false;
        }
    }
    // Any other extra column leaves no closing parenthesis here and is refused.
    if (!r.take(u')')) {
        *error = QStringLiteral("a(z) %1 táblának több oszlopa van a vártnál").arg(t.name);
        return false;
    }
    if (!r.keyword(QLatin1StringView("values")) || !r.take(u'(')) {
        *error = QStringLiteral("hiányzik az értékek listája");
        return false;
    }
    QVariantList values;
    for (int i = 0; i < t.columns.size(); ++i) {
        Value v;
        QVariant converted;
        if (i > 0 && !r.take(u',')) {
            *error = QStringLiteral("kevesebb érték áll a sorban, mint ahány oszlop");
            return false;
        }
        // The first value that fails to read, convert or pass valueProblem stops the line with
        // that value's message.
        if (!r.value(&v, error) || !convertValue(t.columns[i], v, &converted, error))
            return false;
        // Only what the program itself could have stored is taken.
        const QString problem = valueProblem(t.name, t.columns[i].name, converted);
        if (!problem.isEmpty()) {
            *error = problem;
            return false;
        }
        values.append(converted);
    }
    // The drive's value is read as a text of at most packageDriveWidth characters and checked by
    // the same value rules.
    if (drive) {
        Value v;
        QVariant converted;
        const PackageColumn column{QString::fromLatin1(packageDriveColumn), ValueForm::Text, false, packageDriveWidth,
                                   false};
        if (!r.take(u',')) {
            *error = QStringLiteral("kevesebb érték áll a sorban, mint ahány oszlop");
            return false;
        }
        if (!r.value(&v, error) || !convertValue(column, v, &converted, error))
            return false;
        if (const QString problem = valueProblem(t.name, column.name, converted); !problem.isEmpty()) {
            *error = problem;
            return false;
        }
        values.append(converted);
    }
    if (!r.take(u')')) {
        *error = QStringLiteral("több érték áll a sorban, mint ahány oszlop");
        return false;
    }
    // A closing semicolon is optional; nothing else may follow it.
    r.take(u';');
    if (!r.atEnd()) {
        *error = QStringLiteral("a beszúrás után további szöveg áll");
        return false;
    }
    // The line number is left for readPackage to set.
    out->table = index;
    out->values = std::move(values);
    return true;
}

bool parsePackage(const QByteArray &file, Package *out, PackageError *error)
{
    QBuffer buffer(const_cast<QByteArray *>(&file));
    buffer.open(QIODevice::ReadOnly);
    PackageHeader header;
    Package p;
    // Unlike the import, every row is kept in memory; `out` is assigned only when the whole file
    // passes.
    if (!readPackage(&buffer, &header, [&](const PackageRow &row, PackageError *) {
            p.rows.append(row);
            return true;
        }, error))
        return false;
    p.plate = header.plate;
    p.infoLines = header.infoLines;
    *out = std::move(p);
    return true;
}

} // namespace zirp::exchange
