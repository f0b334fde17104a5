/*
 * Writes a car's data as a package and imports one back. A package is a text file of scrambled
 * Windows-1250 lines, each ended by CR LF. It starts with nine header lines beginning with ';':
 * when it was made, the plate, the row count of each table after the car, and a lone ';'. Then
 * comes one INSERT line per row, the car's own first and the other tables in packageTables' order.
 * emitPackage streams these lines and parses each one back as the import would, before it goes
 * out. On reading, LineStream yields bounded lines and readPackage checks form, order, plate and
 * counts, handing rows to a sink. importPackageFrom checks the whole file, then reads it again
 * while RowImporter replaces the car's rows in one transaction.
 */
#include "exchange/package.h"

#include "base/codepage.h"
#include "base/longjob.h"
#include "base/regional.h"
#include "base/savedfile.h"
#include "base/scramble.h"
#include "data/database.h"
#include "data/valuerules.h"
#include "exchange/writers.h"

#include <QBuffer>
#include <QFile>
#include <QHash>
#include <QLocale>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <cmath>
#include <functional>
#include <vector>

namespace zirp::exchange {

namespace {
// The date line, the plate, six counts and a lone ';'.
constexpr qsizetype kHeaderLines = 9;
// Numbers beyond this are no trip log's values; the bound keeps them exact in a double.
constexpr double kLargestNumber = 1e12;

// Column makers for packageTables: `whole` reads as a 64-bit integer and `decimal` as a double.
// Only text columns carry a width, which limits a text on reading.
PackageColumn text(const char *name, int width, bool nullWhenEmpty = false)
{
    return {QString::fromLatin1(name), ValueForm::Text, false, width, nullWhenEmpty};
}
PackageColumn whole(const char *name) { return {QString::fromLatin1(name), ValueForm::Number, true, 0, false}; }
PackageColumn decimal(const char *name) { return {QString::fromLatin1(name), ValueForm::Number, false, 0, false}; }
// With nullWhenEmpty an empty date is written as null; on reading, both null and '' become null.
PackageColumn date(const char *name, bool nullWhenEmpty = false)
{
    return {QString::fromLatin1(name), ValueForm::Date, false, 0, nullWhenEmpty};
}
PackageColumn flag(const char *name) { return {QString::fromLatin1(name), ValueForm::Flag, false, 0, false}; }

// Index 0 and 1 are the date and plate lines, 2 to 7 the counts of tables 1 to 6 of packageTables,
// and 8 the closing line; no other index is valid.
QString headerPrefix(int index)
{
    static const QStringList prefixes = {
        QStringLiteral(";Exportálás dátuma: "), QStringLiteral(";Rendszám: "),
        QStringLiteral(";Partnerek: "), QStringLiteral(";Könyvelt utak: "),
        QStringLiteral(";Autópálya matricák: "), QStringLiteral(";Szervizelések: "),
        QStringLiteral(";Tankolások: "), QStringLiteral(";Figyelmeztetések: "), QStringLiteral(";")};
    return prefixes[index];
}

// Accepts a plate of 1 to 9 characters without blanks, apostrophes, lower-case letters or control
// characters: "ABC-123" passes, "abc-123" does not.
bool isPlate(const QString &p)
{
    if (p.isEmpty() || p.size() > 9)
        return false;
    for (QChar c : p)
        if (c.isSpace() || c == u'\'' || c.isLower() || c.unicode() < 0x20)
            return false;
    return true;
}

QString numberText(double v)
{
    // The shortest form that reads back as the same double, with a point and no exponent: 7.25
    // gives "7.25", 1e6 gives "1000000".
    return QLocale::c().toString(v, 'f', QLocale::FloatingPointShortest);
}

// ---- writing a value ----

// A text as quoted runs joined by char(...) for what a quoted run cannot hold: line breaks and
// other control characters (they would break the line or scramble into one) and characters
// outside the code page. An ordinary text is just 'text' with apostrophes doubled.
void appendTextValue(QByteArray &out, const QString &value)
{
    // Example: "a'b", a line break and "c" become 'a''b'||char(10)||'c'; two such characters in a
    // row share one run, as char(10,13).
    if (value.isEmpty()) {
        out += "''";
        return;
    }
    // None holds before the first character; after that the state is the kind of run that is open.
    // Each change of kind closes the open run and adds "||".
    enum { None, Quoted, Chars } state = None;
    const QList<uint> points = value.toUcs4();
    for (uint p : points) {
        // Characters below 0x20 always go into a char() run, even those the code page holds.
        const int b = p >= 0x20 ? codepage::windows1250Byte(p) : -1;
        if (b >= 0) {
            if (state == Chars)
                out += ")";
            if (state != Quoted) {
                if (state != None)
                    out += "||";
                out += '\'';
                state = Quoted;
            }
            out += char(b);
            if (p == u'\'')
                out += '\'';
        } else {
            if (state == Quoted)
                out += '\'';
            if (state == Chars) {
                out += ',';
            } else {
                if (state != None)
                    out += "||";
                out += "char(";
            }
            out += QByteArray::number(p);
            state = Chars;
        }
    }
    // The text is not empty, so a run is open here, and this closes it.
    out += state == Quoted ? "'" : ")";
}

// ---- reading a record line ----

struct Value {
    // Empty means nothing at all between separators, which is how a null number travels; Null is
    // the word null.
    enum Kind { Empty, Null, True, False, Number, Text } kind = Empty;
    QString text;  // the number as written, or the text
};

// A cursor over one decoded line; every reading step skips blanks and tabs first. It keeps a
// reference, so the line must outlive the reader.
class LineReader {
public:
    explicit LineReader(const QString &s) : m_s(s) {}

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
        return m_pos < m_s.size() ? m_s[m_pos] : QChar();
    }
    bool take(QChar c)
    {
        if (peek() != c)
            return false;
        ++m_pos;
        return true;
    }
    // Compares without regard to case and moves past the text only on a match; used for the "||"
    // between text runs.
    bool takeText(QLatin1StringView s)
    {
        skipSpace();
        if (m_s.mid(m_pos, s.size()).compare(s, Qt::CaseInsensitive) != 0)
            return false;
        m_pos += s.size();
        return true;
    }
    // Only ASCII letters, digits and '_' make a word, so it stops at brackets, quotes and accented
    // letters; an empty word leaves the position where the blanks ended.
    QString word()
    {
        skipSpace();
        const qsizetype start = m_pos;
        while (m_pos < m_s.size() && m_s[m_pos].unicode() < 0x80
               && (m_s[m_pos].isLetterOrNumber() || m_s[m_pos] == u'_'))
            ++m_pos;
        return m_s.mid(start, m_pos - start);
    }
    // A keyword: the word must end there.
    bool keyword(QLatin1StringView k)
    {
        // On a mismatch the position goes back, so the caller can try something else at the same
        // place.
        const qsizetype save = m_pos;
        if (word().compare(k, Qt::CaseInsensitive) == 0)
            return true;
        m_pos = save;
        return false;
    }
    bool name(QString *out)
    {
        // "[rsz]" and "rsz" read the same; a name that is empty or starts with a digit is refused.
        const bool bracket = take(u'[');
        *out = word();
        if (out->isEmpty() || out->at(0).isDigit())
            return false;
        return !bracket || take(u']');
    }
    bool value(Value *v, QString *error)
    {
        // The first character decides the kind: a separator or the end of the line means no value,
        // a quote or "char(" a text, a letter one of three words, and anything else a number.
        const QChar c = peek();
        if (c == u',' || c == u')' || c.isNull()) {
            v->kind = Value::Empty;
            return true;
        }
        // "char(" is matched together with its bracket, so any other word beginning with c is read
        // as a word and refused.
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
        // A number is any run of ASCII digits, points, signs and e. "1-2" is taken here and then
        // refused by convertValue, whose parse fails on it.
        const qsizetype start = m_pos;
        while (m_pos < m_s.size()) {
            const QChar d = m_s[m_pos];
            if (!(d.isDigit() && d.unicode() < 0x80) && d != u'.' && d != u'-' && d != u'+' && d != u'e' && d != u'E')
                break;
            ++m_pos;
        }
        v->kind = Value::Number;
        v->text = m_s.mid(start, m_pos - start);
        if (v->text.isEmpty()) {
            *error = QStringLiteral("érvénytelen érték");
            return false;
        }
        return true;
    }

private:
    // Reverses appendTextValue: quoted runs, where a doubled apostrophe reads as one, and char()
    // lists of decimal code points, joined by "||". For example, char(10,13) adds a line feed and
    // a carriage return.
    bool textExpression(QString *out, QString *error)
    {
        out->clear();
        do {
            if (take(u'\'')) {
                for (;;) {
                    if (m_pos >= m_s.size()) {
                        *error = QStringLiteral("lezáratlan szöveg");
                        return false;
                    }
                    const QChar ch = m_s[m_pos++];
                    if (ch == u'\'') {
                        // Two apostrophes in a row stand for one in the text; a single one ends
                        // the run.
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
                    bool digitsOnly = !digits.isEmpty();
                    for (QChar d : digits)
                        digitsOnly = digitsOnly && d.isDigit();
                    // A code must be all decimal digits, from 1 to 0x10FFFF, and not a surrogate,
                    // so every code makes exactly one character.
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

    const QString &m_s;
    qsizetype m_pos = 0;
};

// A date of the package. The regional short form is year first with points (the start-up
// check asks for it), so "yyyy.MM.dd" is read directly; anything else goes the regional way.
QDate packageDate(const QString &text)
{
    // "2024.03.05" is read directly as 2024, 3 and 5. A non-digit gives an invalid date, and so
    // does a day the month lacks: QDate is invalid for "2023.02.30".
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
    return regional::parseDate(text);
}

// Turns one read value into what the column stores, or says in Hungarian why it cannot: texts
// within the width, dates as sqlDate text, flags as 1 or 0, numbers as qlonglong or double.
bool convertValue(const PackageColumn &col, const Value &v, QVariant *out, QString *error)
{
    auto wrongForm = [&](const char *expected) {
        *error = QStringLiteral("a(z) „%1” oszlop értéke nem %2").arg(col.name, QString::fromUtf8(expected));
        return false;
    };
    switch (col.form) {
    case ValueForm::Text:
        // A null text stays a typed null; a missing value (Empty) is refused for text columns.
        if (v.kind == Value::Null) {
            *out = QVariant(QMetaType::fromType<QString>());
            return true;
        }
        if (v.kind != Value::Text)
            return wrongForm("szöveg");
        // The width counts QString characters: a plate of ten characters in a column of width 9 is
        // refused.
        if (v.text.size() > col.width) {
            *error = QStringLiteral("a(z) „%1” oszlop szövege hosszabb %2 betűnél").arg(col.name).arg(col.width);
            return false;
        }
        *out = v.text;
        return true;
    case ValueForm::Date: {
        if (v.kind == Value::Null || (v.kind == Value::Text && v.text.isEmpty())) {
            *out = QVariant(QMetaType::fromType<QString>());
            return true;
        }
        if (v.kind != Value::Text)
            return wrongForm("dátum");
        // The date, and the time of day when it is not midnight: the time is not kept.
        const qsizetype blank = v.text.indexOf(u' ');
        const QString day = blank < 0 ? v.text : v.text.left(blank);
        const QString time = blank < 0 ? QString() : v.text.mid(blank + 1);
        const QDate d = packageDate(day);
        const bool timeOk = time.isEmpty() || QTime::fromString(time, QStringLiteral("H:mm:ss")).isValid()
            || QTime::fromString(time, QStringLiteral("H:mm")).isValid();
        // A longer day part or a second blank is refused, even where the regional reading would
        // accept it.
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
        if (v.kind == Value::Empty) {
            *out = QVariant(col.integer ? QMetaType::fromType<qlonglong>() : QMetaType::fromType<double>());
            return true;
        }
        if (v.kind != Value::Number)
            return wrongForm("szám");
        bool ok = false;
        if (col.integer) {
            // Parsed in the C locale: "12.0" is not an integer and is refused, and so is any
            // magnitude above 1e12.
            const qlonglong n = QLocale::c().toLongLong(v.text, &ok);
            if (!ok || std::llabs(n) > qlonglong(kLargestNumber))
                return wrongForm("egész szám");
            *out = n;
        } else {
            const double d = QLocale::c().toDouble(v.text, &ok);
            // Infinity, NaN and magnitudes above 1e12 are refused.
            if (!ok || !std::isfinite(d) || std::fabs(d) > kLargestNumber)
                return wrongForm("szám");
            *out = d;
        }
        return true;
    }
    }
    return false;
}
} // namespace

const QList<PackageTable> &packageTables()
{
    // Lists the tables in file order, the car first. Each entry names the table, its plate column,
    // its header title (none for the car) and its columns in line order. RowImporter relies on the
    // positions in utazas (0 korutid, 1 korut, 8 to 11 the destination's name, town, address and
    // id) and in partner (1 to 3 name, town, address).
    static const QList<PackageTable> tables = {
        {QStringLiteral("auto"), QStringLiteral("rsz"), QString(),
         {text("rsz", 9), text("tipus", 50), whole("ccm"), whole("uzemanyagtipus"), decimal("norma"),
          text("embernev", 50), whole("embervaros"), text("embercim", 50), text("forgalmi", 25, true),
          date("forgalmierv", true), text("zoldk", 25, true), date("zoldkerv", true)}},
        {QStringLiteral("partner"), QStringLiteral("rendszam"), QStringLiteral("Partnerek"),
         {text("rendszam", 9), text("nev", 50), whole("varos"), text("cim", 50), whole("rendszamtavolsag"),
          whole("rendszamtavolsag2"), whole("prior")}},
        {QStringLiteral("utazas"), QStringLiteral("rendszam"), QStringLiteral("Könyvelt utak"),
         {whole("korutid"), text("korut", 1), text("rendszam", 9), date("datum"), whole("km"), decimal("liter"),
          whole("forint"), flag("odavissza"), text("partnernev", 50), whole("partnervaros"), text("partnercim", 50),
          whole("partnerid"), text("comment", 255)}},
        {QStringLiteral("matrica"), QStringLiteral("rsz"), QStringLiteral("Autópálya matricák"),
         {text("rsz", 9), date("datum"), text("tipus", 50), text("helyszin", 50), text("szamla", 50),
          decimal("osszeg"), text("fizetesmod", 50), date("start_date"), date("end_date")}},
        {QStringLiteral("szerviz"), QStringLiteral("rsz"), QStringLiteral("Szervizelések"),
         {text("rsz", 9), date("datum"), whole("kmoraallas"), text("munka", 120), text("szerviznev", 50),
          text("szervizcim", 50), decimal("fizetendo"), text("szamlaszam", 50)}},
        {QStringLiteral("tankolas"), QStringLiteral("rsz"), QStringLiteral("Tankolások"),
         {text("rsz", 9), date("datum"), whole("kmoraallas"), whole("uzemanyagtipus"), decimal("liter"),
          decimal("egysegar"), decimal("fizetendo"), text("szamlaszam", 50), text("helyszin", 50),
          text("megjegyzes", 50)}},
        {QStringLiteral("figyelmeztetes"), QStringLiteral("rsz"), QStringLiteral("Figyelmeztetések"),
         {text("rsz", 9), whole("kmoraallas"), text("szoveg", 255), date("datum"), flag("aktiv"), whole("tipus")}},
    };
    return tables;
}

QString PackageError::text() const
{
    // A line of 0 or below marks a fault of the whole file rather than of one line.
    if (line <= 0)
        return QStringLiteral("A csomag nem importálható: %1. Az adatbázis nem változott.").arg(message);
    return QStringLiteral("A csomag %1. sora hibás: %2. Az importálás elmaradt, az adatbázis nem változott.")
        .arg(line)
        .arg(message);
}

// ---- writing ----

namespace {
// Checks that the towns and fuel types a row names exist in this database. Each id is asked
// once; the ids a database can hold are few, and an unknown one ends the check.
class ReferenceCheck {
public:
    // Looks up each non-null town or fuel type id of rows of auto, partner, utazas and tankolas.
    // m_known keeps every answer, so a check that lives through a whole file asks the database
    // once per distinct id.
    bool operator()(const PackageRow &row, PackageError *error)
    {
        struct Ref {
            const char *table, *column, *lookup, *what;
        };
        static const Ref refs[] = {
            {"auto", "embervaros", "SELECT COUNT(*) FROM varos WHERE id = ?", "település"},
            {"auto", "uzemanyagtipus", "SELECT COUNT(*) FROM uzemanyag_tipus WHERE tipus = ?", "üzemanyagtípus"},
            {"partner", "varos", "SELECT COUNT(*) FROM varos WHERE id = ?", "település"},
            {"utazas", "partnervaros", "SELECT COUNT(*) FROM varos WHERE id = ?", "település"},
            {"tankolas", "uzemanyagtipus", "SELECT COUNT(*) FROM uzemanyag_tipus WHERE tipus = ?", "üzemanyagtípus"},
        };
        const PackageTable &t = packageTables()[row.table];
        for (const Ref &ref : refs) {
            if (t.name != QLatin1String(ref.table))
                continue;
            int col = 0;
            // Each ref's column is in its table's list, so this search ends.
            while (t.columns[col].name != QLatin1String(ref.column))
                ++col;
            const QVariant v = row.values[col];
            if (v.isNull())
                continue;
            // The statement is part of the key, so a town and a fuel type with the same number are
            // cached apart.
            const QString key = QString::fromLatin1(ref.lookup) + u'|' + QString::number(v.toLongLong());
            auto it = m_known.find(key);
            if (it == m_known.end())
                it = m_known.insert(key, scalarInt(QString::fromLatin1(ref.lookup), {v.toLongLong()}) > 0);
            if (!*it) {
                *error = {row.line, QStringLiteral("a(z) %1 azonosítójú %2 nem szerepel ebben az adatbázisban")
                                        .arg(v.toLongLong())
                                        .arg(QString::fromUtf8(ref.what))};
                return false;
            }
        }
        return true;
    }

private:
    QHash<QString, bool> m_known;
};

// Writes the package of a car line by line to `emitLine` (each line scrambled, with its CR LF), so a
// car of any size needs the memory of one line. False when the car is missing, a value cannot be
// carried, or `emitLine` refuses a line (the caller then says why).
bool emitPackage(const QString &plate, const QDateTime &made, const std::function<bool(const QByteArray &)> &emitLine,
                 QString *error)
{
    const QList<PackageTable> &tables = packageTables();
    // Exactly one car row must exist for the plate.
    if (scalarInt(QStringLiteral("SELECT COUNT(*) FROM auto WHERE rsz = ?"), {plate}) != 1) {
        if (error)
            *error = QStringLiteral("A(z) %1 rendszámú gépjármű nem található, a csomag nem készült el.").arg(plate);
        return false;
    }
    // Only the body is scrambled; the CR LF stays plain, and LineStream splits lines on it before
    // unscrambling.
    auto emitPlain = [&](const QByteArray &plain) { return emitLine(scrambleText(plain) + "\r\n"); };
    ReferenceCheck references;
    auto header = [&](const QString &line) {
        QByteArray b;
        if (!codepage::appendWindows1250(b, line)) {
            appendTextValue(b, line);  // never reached for a stored plate; keeps the line whole
        }
        return emitPlain(b);
    };
    bool written = header(headerPrefix(0) + regional::formatDate(made.date()) + u' ' + made.time().toString(QStringLiteral("HH:mm:ss")))
        && header(headerPrefix(1) + plate);
    for (int t = 1; t < tables.size(); ++t) {
        // The counts are taken before any rows are read; the import demands exactly this many
        // lines for each table.
        const qint64 n = scalarInt(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?")
                                       .arg(tables[t].name, tables[t].plateColumn),
                                   {plate});
        // Table t's count goes after prefix t + 1, e.g. partner (t = 1) after ";Partnerek: ". Once
        // a line is refused, `written` stays false and no further header line is emitted.
        written = written && header(headerPrefix(t + 1) + QString::number(n));
    }
    if (!(written && header(headerPrefix(8))))
        return false;

    for (const PackageTable &t : tables) {
        QStringList names;
        for (const PackageColumn &c : t.columns)
            names.append(c.name);
        // The same column list, in the same order, that the reader demands.
        const QByteArray start = "INSERT INTO " + t.name.toLatin1() + " (" + names.join(u',').toLatin1() + ") VALUES (";
        QString reason;
        // The table and column names are the program's own, never the user's.
        QSqlQuery q = run(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? ORDER BY id")
                              .arg(names.join(QStringLiteral(", ")), t.name, t.plateColumn),
                          {plate}, &reason);
        if (!q.isActive()) {
            if (error)
                *error = QStringLiteral("A(z) %1 tábla nem olvasható, a csomag nem készült el. %2").arg(t.name, reason);
            return false;
        }
        int rowNo = 0;
        while (q.next()) {
            ++rowNo;
            QByteArray b = start;
            for (int i = 0; i < t.columns.size(); ++i) {
                const PackageColumn &c = t.columns[i];
                const QVariant v = q.value(i);
                if (i > 0)
                    b += ',';
                auto unfit = [&](const char *what) {
                    if (error)
                        *error = QStringLiteral("A(z) %1 tábla %2. sorának „%3” oszlopa nem %4, a csomag nem "
                                                "készült el. Javítsa az adatot, majd exportáljon újra.")
                                     .arg(t.name)
                                     .arg(rowNo)
                                     .arg(c.name, QString::fromUtf8(what));
                    return false;
                };
                switch (c.form) {
                case ValueForm::Text: {
                    const QString s = v.toString();
                    // An empty or null text is written as '' unless the column writes empty values
                    // as null.
                    if (c.nullWhenEmpty && s.isEmpty())
                        b += "null";
                    else
                        appendTextValue(b, s);
                    break;
                }
                case ValueForm::Date: {
                    // An empty date is written as '' or null; the reader turns both back into
                    // null.
                    if (v.isNull() || v.toString().isEmpty()) {
                        b += c.nullWhenEmpty ? "null" : "''";
                        break;
                    }
                    const QDate d = dateFromSql(v);
                    if (!d.isValid())
                        return unfit("dátum");
                    // The regional date in quotes, which packageDate reads back.
                    appendTextValue(b, regional::formatDate(d));
                    break;
                }
                case ValueForm::Flag:
                    b += v.toInt() != 0 ? "True" : "False";
                    break;
                case ValueForm::Number: {
                    // A null number writes nothing between the commas, which the reader sees as
                    // Empty.
                    if (v.isNull())
                        break;
                    bool ok = false;
                    if (c.integer) {
                        const qlonglong n = v.toLongLong(&ok);
                        if (!ok)
                            return unfit("egész szám");
                        b += QByteArray::number(n);
                    } else {
                        const double d = v.toDouble(&ok);
                        if (!ok || !std::isfinite(d))
                            return unfit("szám");
                        b += numberText(d).toLatin1();
                    }
                    break;
                }
                }
            }
            b += ')';
            // Nothing goes into a package that its own import would refuse.
            PackageRow back;
            QString why;
            PackageError refused;
            // Checks the line as the import sees it: decoded from Windows-1250, parsed with every
            // value rule, then its towns and fuel types looked up. A refusal by either step fills
            // `why`.
            if (parseRecordLine(codepage::fromWindows1250(b), &back, &why) && !references(back, &refused))
                why = refused.message;
            // A refused row ends the package; lines already emitted stay with the caller.
            if (!why.isEmpty()) {
                if (error)
                    *error = QStringLiteral("A(z) %1 tábla %2. sora nem írható a csomagba, mert a csomag beolvasása "
                                            "nem fogadná el: %3. A csomag nem készült el; javítsa az adatot, majd "
                                            "próbálja újra.")
                                 .arg(t.name)
                                 .arg(rowNo)
                                 .arg(why);
                return false;
            }
            // A refusal by emitLine ends the package without a message here.
            if (!emitPlain(b))
                return false;
        }
        // next() also ends on a failed read; the query's error tells that apart from the last row.
        if (q.lastError().isValid()) {
            if (error)
                *error = QStringLiteral("A(z) %1 tábla olvasása félbeszakadt, a csomag nem készült el. %2")
                             .arg(t.name, q.lastError().text());
            return false;
        }
    }
    return true;
}
} // namespace

bool packageBytes(const QString &plate, const QDateTime &made, QByteArray *out, QString *error)
{
    QByteArray file;
    // The lines gather in memory, and `out` is set only when the whole package was made.
    if (!emitPackage(plate, made, [&](const QByteArray &line) { file += line; return true; }, error))
        return false;
    *out = std::move(file);
    return true;
}

bool writePackage(const QString &plate, const QString &path, QString *error, const QDateTime &made)
{
    // Straight from the statements into the checked file: nothing of the car is held whole. A row
    // the writer refuses is said in its own words; a failed write names the file and the reason.
    QString refusal;
    bool writeFailed = false;
    // Each line goes straight to the device; a short write counts as a failure and stops the
    // package.
    const bool saved = saveFileWith(path, [&](QIODevice &device, QString *) {
        return emitPackage(plate, made, [&](const QByteArray &line) {
            writeFailed = device.write(line) != line.size();
            return !writeFailed;
        }, &refusal);
    }, error);
    // When the package failed because a row or the car was refused rather than by a write, the
    // refusal replaces `error`; otherwise `error` stays as saveFileWith left it.
    if (!saved && !writeFailed && !refusal.isEmpty() && error)
        *error = refusal;
    return saved;
}

// ---- reading ----

namespace {
// The longest text a column's value can take in a record line: every character outside the code
// page as its own char(N) run between quoted ones is the worst the writer does.
qint64 longestValue(const PackageColumn &c)
{
    switch (c.form) {
    case ValueForm::Text:
        // A text of width w takes at most 4 + 16 × w bytes, since 16 covers one character written
        // as "||char(1114111)". For example, rsz (width 9) gives 148.
        return 4 + 16 * qint64(std::max(c.width, 1));
    case ValueForm::Date:
        // Room for the day, a blank and a time of day.
        return 4 + 16 * 20;  // a date with its time of day
    case ValueForm::Flag:
        // The longer flag word, "False".
        return 5;
    case ValueForm::Number:
        return 32;
    }
    return 32;
}

// The longest record line the writer can make for a table, with its CR LF.
qint64 longestRecordLine(const PackageTable &t)
{
    // Each column adds its name in the column list, its value and two separators. The 64 covers
    // the keywords and brackets, and 2 more the CR LF.
    qint64 n = 64 + t.name.size();  // the words around the lists, the brackets
    for (const PackageColumn &c : t.columns)
        n += c.name.size() + 1 + longestValue(c) + 1;
    return n + 2;
}

qint64 longestLine()
{
    // Computed once from packageTables, which never changes.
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
        // Reads at most one byte more than the longest line, so a longer line comes back without
        // its '\n' and is refused below.
        const QByteArray raw = m_in->readLine(longestLine() + 1);
        if (raw.isEmpty()) {
            // Nothing at the very start means an empty file; later it is the clean end.
            if (m_lineNo == 0) {
                *error = {0, QStringLiteral("a fájl üres")};
                return -1;
            }
            return 0;
        }
        ++m_lineNo;
        // Without '\n', the file either ended inside a line or the line is longer than any the
        // writer makes.
        if (!raw.endsWith('\n')) {
            if (m_in->atEnd())
                *error = {0, QStringLiteral("a fájl csonka, az utolsó sora nem ér véget")};
            else
                *error = {m_lineNo, QStringLiteral("a sor hosszabb %1 bájtnál, a program ilyen sort nem ír")
                                        .arg(longestLine())};
            return -1;
        }
        const QByteArray body = raw.chopped(raw.endsWith("\r\n") ? 2 : 1);
        // Every line must end in CR LF, with a non-empty body and no other CR: "abc\n" and a lone
        // "\r\n" are refused.
        if (!raw.endsWith("\r\n") || body.isEmpty() || body.contains('\r')) {
            *error = {m_lineNo, QStringLiteral("üres vagy megtört sor")};
            return -1;
        }
        // Unscrambled, then decoded strictly, so an undefined byte refuses the line.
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

struct PackageHeader {
    QString plate;
    QStringList infoLines;
    // Six counts, for partner through figyelmeztetes, in packageTables' order.
    QList<qint64> counts;  // rows promised for each table after the car
    // Set only after the last line was read without fault.
    int lineCount = 0;     // lines read, once the whole file was
};

// The nine header lines.
bool readHeader(LineStream &lines, PackageHeader *out, PackageError *error)
{
    for (int i = 0; i < kHeaderLines; ++i) {
        QString l;
        const int got = lines.next(&l, error);
        // An end within the header means a truncated file; an error from LineStream keeps its own
        // words.
        if (got == 0)
            *error = {0, QStringLiteral("a fájl csonka, hiányzik a fejléc vagy a gépjármű sora")};
        if (got <= 0)
            return false;
        const QString prefix = headerPrefix(i);
        // Each line must start with its prefix, and the ninth must be ";" alone.
        if (!l.startsWith(prefix) || (i == kHeaderLines - 1 && l.size() != 1)) {
            *error = {i + 1, QStringLiteral("a fejléc sora nem „%1” kezdetű").arg(prefix.mid(1).trimmed())};
            return false;
        }
        const QString value = l.mid(prefix.size());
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
        // Keeps every header line without its leading ';', for showing.
        out->infoLines.append(l.mid(1));
    }
    return true;
}

// The largest file the writer makes for a car with the rows the header promises.
double largestPackage(const PackageHeader &h)
{
    const QList<PackageTable> &tables = packageTables();
    // The bound is computed in double, so counts as large as a qint64 holds cannot overflow it.
    double n = double(kLongestHeader) + double(longestRecordLine(tables[0]));
    for (int t = 1; t < tables.size(); ++t)
        n += double(h.counts[t - 1]) * double(longestRecordLine(tables[t]));
    return n;
}

using RowSink = std::function<bool(const PackageRow &row, PackageError *error)>;

// Reads a package from the start of `in` as a stream: the header, then every record line against
// its table's column list and the plate of line 2, each row handed to `sink` as it is read. The
// counts of the header are checked at the end. A file larger than any package with the header's
// counts is refused before its records are read.
bool readPackage(QIODevice *in, PackageHeader *header, const RowSink &sink, PackageError *error)
{
    LineStream lines(in);
    if (!readHeader(lines, header, error))
        return false;
    // Only a device with a known size is measured; a sequential device is read on without this
    // check.
    if (!in->isSequential() && double(in->size()) > largestPackage(*header)) {
        *error = {0, QStringLiteral("a fájl %1 bájt, nagyobb, mint bármely csomag, amelyet a program a fejlécben "
                                    "megadott sorokkal egy gépjárműről írhat (legfeljebb %2 bájt)")
                         .arg(in->size())
                         .arg(qint64(largestPackage(*header)))};
        return false;
    }
    const QList<PackageTable> &tables = packageTables();
    // Rows seen per table, compared with the header's counts at the end.
    QList<qint64> seen(tables.size(), 0);
    int lastTable = 0;
    QString line;
    int got;
    while ((got = lines.next(&line, error)) > 0) {
        const int lineNo = lines.lineNo();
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
        // Every table's plate column is in its column list, so this search ends.
        while (t.columns[plateIndex].name != t.plateColumn)
            ++plateIndex;
        if (row.values[plateIndex].toString() != header->plate) {
            *error = {lineNo, QStringLiteral("a sor másik gépjárműhöz (%1) tartozik, nem a(z) %2 rendszámúhoz")
                                  .arg(row.values[plateIndex].toString().left(20), header->plate)};
            return false;
        }
        ++seen[row.table];
        // The sink may refuse a row and set `error`.
        if (!sink(row, error))
            return false;
    }
    // LineStream has already set `error`.
    if (got < 0)
        return false;
    header->lineCount = lines.lineNo();
    if (seen[0] == 0) {
        *error = {0, QStringLiteral("a fájl csonka, hiányzik a fejléc vagy a gépjármű sora")};
        return false;
    }
    // Each table's row count must match its header line exactly.
    for (int t = 1; t < tables.size(); ++t) {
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

// Inserts the rows of a checked package inside an open transaction, one prepared insert per table.
// Trips are tied to the imported destinations by name, town and address; nothing here grows with
// the number of trips.
class RowImporter {
public:
    // `firstRoundTrip`: the smallest round-trip number of the package's trips.
    RowImporter(const QString &plate, qint64 firstRoundTrip, LongJob *job, int lastLine)
        : m_plate(plate), m_firstRoundTrip(firstRoundTrip), m_job(job), m_lastLine(lastLine)
    {
    }

    // Deletes the car's rows from every table of the package, then prepares one insert per table.
    // The caller runs this inside its transaction, so a later refusal leaves the database as it
    // was.
    bool begin(QString *why)
    {
        const QList<PackageTable> &tables = packageTables();
        for (const PackageTable &t : tables) {
            if (!deleteRowsWhere(t.name, t.plateColumn, m_plate, why))
                return false;
        }
        // Round trips of the package get numbers no stored trip has: shifted as a whole to start
        // above the largest stored one, so each keeps its own and nothing needs remembering.
        m_roundTripShift = scalarInt(QStringLiteral("SELECT COALESCE(MAX(korutid), 0) FROM utazas")) + 1
            - m_firstRoundTrip;
        // m_inserts is indexed like packageTables, so a row's table index picks its statement.
        m_inserts.reserve(size_t(tables.size()));
        for (const PackageTable &t : tables) {
            QStringList names;
            for (const PackageColumn &c : t.columns)
                names.append(c.name);
            QSqlQuery &q = m_inserts.emplace_back(db());
            // One placeholder per column: three columns give "?,?,?".
            if (!q.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                               .arg(t.name, names.join(u','),
                                    QString(QStringLiteral("?,")).repeated(names.size()).chopped(1)))) {
                *why = q.lastError().text();
                return false;
            }
        }
        return true;
    }

    // False when the database refuses the row (`failedLine` is set) or the job was stopped.
    bool add(const PackageRow &row, QString *why)
    {
        // A copy, because trip rows are changed before they are bound.
        QVariantList values = row.values;
        const QString &table = packageTables()[row.table].name;
        if (table == QLatin1String("utazas")) {
            // A single trip has no leg mark, as the booking stores it.
            if (values[1].toString().isEmpty())
                values[1] = QVariant(QMetaType::fromType<QString>());
            // If the largest stored korutid is 40 and the package's smallest is 3, the shift is 40
            // + 1 − 3 = 38, so round trips 3 and 7 become 41 and 45.
            if (!values[0].isNull())
                values[0] = values[0].toLongLong() + m_roundTripShift;
            // partnerid (11) follows the imported destination.
            const QString key = destinationKey(values[8], values[9], values[10]);
            // In a valid file partner lines come before trip lines, so every imported destination
            // is known here; a trip that matches none gets a null partnerid.
            values[11] = m_destinations.contains(key) ? QVariant(m_destinations.value(key))
                                                      : QVariant(QMetaType::fromType<qlonglong>());
        }
        QSqlQuery &q = m_inserts[size_t(row.table)];
        // Values bind by position, in the order of packageTables' columns.
        for (int i = 0; i < values.size(); ++i)
            q.bindValue(i, values[i]);
        if (!q.exec()) {
            // The line is kept so the caller can name it.
            failedLine = row.line;
            *why = q.lastError().text();
            return false;
        }
        if (table == QLatin1String("partner")) {
            const QString key = destinationKey(values[1], values[2], values[3]);
            // The first destination with a given name, town and address keeps the key; a later
            // duplicate does not replace its id.
            if (!m_destinations.contains(key))
                m_destinations.insert(key, q.lastInsertId().toLongLong());
        }
        // The text is made only when the job will show it, so a big package is not slowed.
        if (m_job) {
            // The argument is true only for the file's last line.
            if (m_job->due(row.line == m_lastLine + 1))
                m_job->notify({row.line - 1, m_lastLine,
                               QStringLiteral("Feldolgozott sorok száma: %1/%2").arg(row.line - 1).arg(m_lastLine)});
            if (!m_job->goOn()) {
                // The caller uses this flag to tell a stop from a refused row.
                stopped = true;
                return false;
            }
        }
        return true;
    }

    int failedLine = 0;
    bool stopped = false;

private:
    static QString destinationKey(const QVariant &name, const QVariant &town, const QVariant &address)
    {
        // The parts are joined by NUL characters, so ("ab", "c") and ("a", "bc") give different
        // keys; a null town becomes an empty part.
        return name.toString() + QChar(0) + (town.isNull() ? QString() : QString::number(town.toLongLong())) + QChar(0)
            + address.toString();
    }

    QString m_plate;
    qint64 m_firstRoundTrip;
    qint64 m_roundTripShift = 0;
    LongJob *m_job;
    int m_lastLine;
    std::vector<QSqlQuery> m_inserts;
    // The imported destinations by name, town and address (a car has few).
    QHash<QString, qint64> m_destinations;
};
} // namespace

QStringList packageInfoLines(QIODevice *in)
{
    // Reads only the nine header lines; any fault in them gives an empty list.
    LineStream lines(in);
    PackageHeader header;
    PackageError ignored;
    if (!readHeader(lines, &header, &ignored))
        return {};
    return header.infoLines;
}

QStringList packageInfoLines(const QByteArray &file)
{
    // The buffer is opened read-only, so the cast never lets the bytes change.
    QBuffer buffer(const_cast<QByteArray *>(&file));
    buffer.open(QIODevice::ReadOnly);
    return packageInfoLines(&buffer);
}

// Reads one record line: INSERT INTO table (columns) VALUES (values), with an optional ';' and
// keywords in any case. The columns must be exactly the table's list in its order, and each value
// is converted and then checked by valueProblem. `out` is set only on success, and its line number
// is left to the caller.
bool parseRecordLine(const QString &line, PackageRow *out, QString *error)
{

    const QList<PackageTable> &tables = packageTables();
    LineReader r(line);
    QString table;
    if (!r.keyword(QLatin1StringView("insert")) || !r.keyword(QLatin1StringView("into")) || !r.name(&table)) {
        *error = QStringLiteral("a sor nem egy sor beszúrása");
        return false;
    }
    int index = -1;
    // Table names match regardless of case.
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
        // Names may be bracketed and in any case, but they must follow the table's order one by
        // one.
        if ((i > 0 && !r.take(u',')) || !r.name(&col) || col.compare(t.columns[i].name, Qt::CaseInsensitive) != 0) {
            *error = QStringLiteral("a(z) %1 tábla oszlopai nem a várt sorrendben állnak (%2. oszlop: „%3”)")
                         .arg(t.name)
                         .arg(i + 1)
                         .arg(t.columns[i].name);
            return false;
        }
    }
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
    if (!r.take(u')')) {
        *error = QStringLiteral("több érték áll a sorban, mint ahány oszlop");
        return false;
    }
    // A closing ';' is allowed but not required.
    r.take(u';');
    if (!r.atEnd()) {
        *error = QStringLiteral("a beszúrás után további szöveg áll");
        return false;
    }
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
    // Unlike the import, every row is kept in memory.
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

bool importPackageFrom(QIODevice *in, PackageError *error, LongJob *job)
{
    // First the whole file is read and checked, keeping nothing of it; then it is read again and
    // imported in one transaction, so a refusal at any line leaves the database as it was.
    PackageHeader header;
    // One ReferenceCheck serves the whole first reading, so each id is asked once.
    ReferenceCheck references;
    qint64 firstRoundTrip = 0;
    bool anyRoundTrip = false;
    const bool read = readPackage(in, &header, [&](const PackageRow &row, PackageError *e) {
        // Tracks the smallest non-null korutid among the trips; with none it stays 0, and no trip
        // has a number to shift.
        if (packageTables()[row.table].name == QLatin1String("utazas") && !row.values[0].isNull()) {
            const qint64 n = row.values[0].toLongLong();
            firstRoundTrip = anyRoundTrip ? std::min(firstRoundTrip, n) : n;
            anyRoundTrip = true;
        }
        return references(row, e);
    }, error);
    if (!read)
        return false;
    // The second reading must start from the beginning again; a device that cannot seek ends the
    // import here, before the transaction.
    if (!in->seek(0)) {
        *error = {0, QStringLiteral("a fájl nem olvasható újra (%1)").arg(in->errorString())};
        return false;
    }
    // With lineCount − 1 as the last line, the progress shown on the file's final line reads
    // lineCount − 1 of lineCount − 1.
    RowImporter importer(header.plate, firstRoundTrip, job, header.lineCount - 1);
    PackageError readError;
    bool readFailed = false;
    QString reason;
    const bool ok = inTransaction(
        [&](QString *why) {
            // The header was checked in the first reading; this copy is not used.
            PackageHeader again;
            if (!importer.begin(why))
                return false;
            if (!readPackage(in, &again, [&](const PackageRow &row, PackageError *) { return importer.add(row, why); },
                             &readError)) {
                // The file changed between the readings, or the database refused a row.
                readFailed = importer.failedLine == 0 && !importer.stopped;
                return false;
            }
            return true;
        },
        &reason);
    if (!ok) {
        // A stop is reported first, then a reading fault, then the database's reason with its
        // line.
        if (importer.stopped)
            *error = {0, QStringLiteral("az importálást megszakította")};
        else if (readFailed)
            *error = readError;
        else
            *error = {importer.failedLine, QStringLiteral("az adatbázis nem fogadta el a sort. %1").arg(reason)};
    }
    return ok;
}

bool importPackageBytes(const QByteArray &file, PackageError *error, LongJob *job)
{
    // A read-only buffer over the caller's bytes.
    QBuffer buffer(const_cast<QByteArray *>(&file));
    buffer.open(QIODevice::ReadOnly);
    return importPackageFrom(&buffer, error, job);
}

bool importPackageFile(const QString &path, PackageError *error, LongJob *job)
{
    QFile file(path);
    // A file that cannot be opened is refused with its path and the reason.
    if (!file.open(QIODevice::ReadOnly)) {
        *error = {0, QStringLiteral("a(z) %1 fájl nem olvasható (%2)").arg(path, file.errorString())};
        return false;
    }
    return importPackageFrom(&file, error, job);
}

} // namespace zirp::exchange
