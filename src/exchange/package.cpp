#include "exchange/package.h"

#include "base/codepage.h"
#include "base/longjob.h"
#include "base/regional.h"
#include "base/scramble.h"
#include "data/database.h"
#include "data/valuerules.h"
#include "exchange/writers.h"

#include <QHash>
#include <QLocale>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <cmath>
#include <vector>

namespace zirp::exchange {

namespace {
constexpr qsizetype kHeaderLines = 9;
// Numbers beyond this are no trip log's values; the bound keeps them exact in a double.
constexpr double kLargestNumber = 1e12;

PackageColumn text(const char *name, int width, bool nullWhenEmpty = false)
{
    return {QString::fromLatin1(name), ValueForm::Text, false, width, nullWhenEmpty};
}
PackageColumn whole(const char *name) { return {QString::fromLatin1(name), ValueForm::Number, true, 0, false}; }
PackageColumn decimal(const char *name) { return {QString::fromLatin1(name), ValueForm::Number, false, 0, false}; }
PackageColumn date(const char *name, bool nullWhenEmpty = false)
{
    return {QString::fromLatin1(name), ValueForm::Date, false, 0, nullWhenEmpty};
}
PackageColumn flag(const char *name) { return {QString::fromLatin1(name), ValueForm::Flag, false, 0, false}; }

QString headerPrefix(int index)
{
    static const QStringList prefixes = {
        QStringLiteral(";Exportálás dátuma: "), QStringLiteral(";Rendszám: "),
        QStringLiteral(";Partnerek: "), QStringLiteral(";Könyvelt utak: "),
        QStringLiteral(";Autópálya matricák: "), QStringLiteral(";Szervizelések: "),
        QStringLiteral(";Tankolások: "), QStringLiteral(";Figyelmeztetések: "), QStringLiteral(";")};
    return prefixes[index];
}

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
    return QLocale::c().toString(v, 'f', QLocale::FloatingPointShortest);
}

// ---- writing a value ----

// A text as quoted runs joined by char(...) for what a quoted run cannot hold: line breaks and
// other control characters (they would break the line or scramble into one) and characters
// outside the code page. An ordinary text is just 'text' with apostrophes doubled.
void appendTextValue(QByteArray &out, const QString &value)
{
    if (value.isEmpty()) {
        out += "''";
        return;
    }
    enum { None, Quoted, Chars } state = None;
    const QList<uint> points = value.toUcs4();
    for (uint p : points) {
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
    out += state == Quoted ? "'" : ")";
}

// ---- reading a record line ----

struct Value {
    enum Kind { Empty, Null, True, False, Number, Text } kind = Empty;
    QString text;  // the number as written, or the text
};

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
        while (m_pos < m_s.size() && m_s[m_pos].unicode() < 0x80
               && (m_s[m_pos].isLetterOrNumber() || m_s[m_pos] == u'_'))
            ++m_pos;
        return m_s.mid(start, m_pos - start);
    }
    // A keyword: the word must end there.
    bool keyword(QLatin1StringView k)
    {
        const qsizetype save = m_pos;
        if (word().compare(k, Qt::CaseInsensitive) == 0)
            return true;
        m_pos = save;
        return false;
    }
    bool name(QString *out)
    {
        const bool bracket = take(u'[');
        *out = word();
        if (out->isEmpty() || out->at(0).isDigit())
            return false;
        return !bracket || take(u']');
    }
    bool value(Value *v, QString *error)
    {
        const QChar c = peek();
        if (c == u',' || c == u')' || c.isNull()) {
            v->kind = Value::Empty;
            return true;
        }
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

bool convertValue(const PackageColumn &col, const Value &v, QVariant *out, QString *error)
{
    auto wrongForm = [&](const char *expected) {
        *error = QStringLiteral("a(z) „%1” oszlop értéke nem %2").arg(col.name, QString::fromUtf8(expected));
        return false;
    };
    switch (col.form) {
    case ValueForm::Text:
        if (v.kind == Value::Null) {
            *out = QVariant(QMetaType::fromType<QString>());
            return true;
        }
        if (v.kind != Value::Text)
            return wrongForm("szöveg");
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
            const qlonglong n = QLocale::c().toLongLong(v.text, &ok);
            if (!ok || std::llabs(n) > qlonglong(kLargestNumber))
                return wrongForm("egész szám");
            *out = n;
        } else {
            const double d = QLocale::c().toDouble(v.text, &ok);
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
    if (line <= 0)
        return QStringLiteral("A csomag nem importálható: %1. Az adatbázis nem változott.").arg(message);
    return QStringLiteral("A csomag %1. sora hibás: %2. Az importálás elmaradt, az adatbázis nem változott.")
        .arg(line)
        .arg(message);
}

// ---- writing ----

bool packageBytes(const QString &plate, const QDateTime &made, QByteArray *out, QString *error)
{
    const QList<PackageTable> &tables = packageTables();
    if (scalarInt(QStringLiteral("SELECT COUNT(*) FROM auto WHERE rsz = ?"), {plate}) != 1) {
        if (error)
            *error = QStringLiteral("A(z) %1 rendszámú gépjármű nem található, a csomag nem készült el.").arg(plate);
        return false;
    }
    QList<QByteArray> lines;
    auto header = [&](const QString &line) {
        QByteArray b;
        if (!codepage::appendWindows1250(b, line)) {
            appendTextValue(b, line);  // never reached for a stored plate; keeps the line whole
        }
        lines.append(b);
    };
    header(headerPrefix(0) + regional::formatDate(made.date()) + u' ' + made.time().toString(QStringLiteral("HH:mm:ss")));
    header(headerPrefix(1) + plate);
    for (int t = 1; t < tables.size(); ++t) {
        const qint64 n = scalarInt(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?")
                                       .arg(tables[t].name, tables[t].plateColumn),
                                   {plate});
        header(headerPrefix(t + 1) + QString::number(n));
    }
    header(headerPrefix(8));

    for (const PackageTable &t : tables) {
        QStringList names;
        for (const PackageColumn &c : t.columns)
            names.append(c.name);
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
                    if (c.nullWhenEmpty && s.isEmpty())
                        b += "null";
                    else
                        appendTextValue(b, s);
                    break;
                }
                case ValueForm::Date: {
                    if (v.isNull() || v.toString().isEmpty()) {
                        b += c.nullWhenEmpty ? "null" : "''";
                        break;
                    }
                    const QDate d = dateFromSql(v);
                    if (!d.isValid())
                        return unfit("dátum");
                    appendTextValue(b, regional::formatDate(d));
                    break;
                }
                case ValueForm::Flag:
                    b += v.toInt() != 0 ? "True" : "False";
                    break;
                case ValueForm::Number: {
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
            const bool readable = parseRecordLine(codepage::fromWindows1250(b), &back, &why);
            if (readable) {
                Package one;
                one.rows.append(back);
                if (!checkPackageReferences(one, &refused))
                    why = refused.message;
            }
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
            lines.append(std::move(b));
        }
        if (q.lastError().isValid()) {
            if (error)
                *error = QStringLiteral("A(z) %1 tábla olvasása félbeszakadt, a csomag nem készült el. %2")
                             .arg(t.name, q.lastError().text());
            return false;
        }
    }
    QByteArray file;
    qsizetype size = 0;
    for (const QByteArray &l : lines)
        size += l.size() + 2;
    file.reserve(size);
    for (const QByteArray &l : lines) {
        file += ScrambleText(l);
        file += "\r\n";
    }
    *out = std::move(file);
    return true;
}

bool writePackage(const QString &plate, const QString &path, QString *error, const QDateTime &made)
{
    QByteArray bytes;
    if (!packageBytes(plate, made, &bytes, error))
        return false;
    return saveWhole(path, bytes, error);
}

// ---- reading ----

namespace {
// Splits the file into unscrambled, decoded lines; false names the first line at fault.
bool splitLines(const QByteArray &file, QStringList *out, PackageError *error)
{
    out->clear();
    if (file.isEmpty()) {
        *error = {0, QStringLiteral("a fájl üres")};
        return false;
    }
    if (!file.endsWith("\r\n")) {
        *error = {0, QStringLiteral("a fájl csonka, az utolsó sora nem ér véget")};
        return false;
    }
    qsizetype start = 0;
    int lineNo = 0;
    while (start < file.size()) {
        const qsizetype end = file.indexOf("\r\n", start);
        ++lineNo;
        const QByteArray raw = file.mid(start, end - start);
        if (raw.isEmpty() || raw.contains('\r') || raw.contains('\n')) {
            *error = {lineNo, QStringLiteral("üres vagy megtört sor")};
            return false;
        }
        QString line;
        if (!codepage::decodeWindows1250(UnscrambleText(raw), &line)) {
            *error = {lineNo, QStringLiteral("a sor nem olvasható szöveg")};
            return false;
        }
        out->append(line);
        start = end + 2;
    }
    return true;
}
} // namespace

QStringList packageInfoLines(const QByteArray &file)
{
    QStringList lines;
    PackageError ignored;
    if (!splitLines(file, &lines, &ignored))
        return {};
    QStringList info;
    for (const QString &l : lines)
        if (l.startsWith(u';'))
            info.append(l.mid(1));
    return info;
}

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
    QStringList lines;
    if (!splitLines(file, &lines, error))
        return false;
    if (lines.size() < kHeaderLines + 1) {
        *error = {0, QStringLiteral("a fájl csonka, hiányzik a fejléc vagy a gépjármű sora")};
        return false;
    }
    Package p;
    QList<qint64> counts;
    for (int i = 0; i < kHeaderLines; ++i) {
        const QString prefix = headerPrefix(i);
        const QString &l = lines[i];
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
            p.plate = value;
        } else if (i >= 2 && i < kHeaderLines - 1) {
            bool ok = false;
            const qint64 n = value.toLongLong(&ok);
            if (!ok || n < 0) {
                *error = {i + 1, QStringLiteral("a darabszám nem szám")};
                return false;
            }
            counts.append(n);
        }
        p.infoLines.append(l.mid(1));
    }
    const QList<PackageTable> &tables = packageTables();
    QList<qint64> seen(tables.size(), 0);
    int lastTable = 0;
    for (qsizetype i = kHeaderLines; i < lines.size(); ++i) {
        const int lineNo = int(i + 1);
        if (lines[i].startsWith(u';')) {
            *error = {lineNo, QStringLiteral("fejlécsor áll az adatsorok között")};
            return false;
        }
        PackageRow row;
        QString why;
        if (!parseRecordLine(lines[i], &row, &why)) {
            *error = {lineNo, why};
            return false;
        }
        row.line = lineNo;
        const PackageTable &t = tables[row.table];
        if (row.table < lastTable || (i == kHeaderLines) != (row.table == 0) || (row.table == 0 && seen[0] > 0)) {
            *error = {lineNo, QStringLiteral("a(z) %1 tábla sora nem a helyén áll (a gépjármű egyetlen sora "
                                             "az első, utána a táblák rendben)")
                                  .arg(t.name)};
            return false;
        }
        lastTable = row.table;
        int plateIndex = 0;
        while (t.columns[plateIndex].name != t.plateColumn)
            ++plateIndex;
        if (row.values[plateIndex].toString() != p.plate) {
            *error = {lineNo, QStringLiteral("a sor másik gépjárműhöz (%1) tartozik, nem a(z) %2 rendszámúhoz")
                                  .arg(row.values[plateIndex].toString().left(20), p.plate)};
            return false;
        }
        ++seen[row.table];
        p.rows.append(std::move(row));
    }
    for (int t = 1; t < tables.size(); ++t) {
        if (seen[t] != counts[t - 1]) {
            *error = {0, QStringLiteral("a(z) %1 tábla %2 sort ígér, de %3 sor érkezett (csonka vagy módosított fájl)")
                             .arg(tables[t].name)
                             .arg(counts[t - 1])
                             .arg(seen[t])};
            return false;
        }
    }
    *out = std::move(p);
    return true;
}

bool checkPackageReferences(const Package &package, PackageError *error)
{
    struct Ref {
        QString table, column;
        const char *lookup;
        const char *what;
    };
    const Ref refs[] = {
        {QStringLiteral("auto"), QStringLiteral("embervaros"), "SELECT COUNT(*) FROM varos WHERE id = ?", "település"},
        {QStringLiteral("auto"), QStringLiteral("uzemanyagtipus"), "SELECT COUNT(*) FROM uzemanyag_tipus WHERE tipus = ?",
         "üzemanyagtípus"},
        {QStringLiteral("partner"), QStringLiteral("varos"), "SELECT COUNT(*) FROM varos WHERE id = ?", "település"},
        {QStringLiteral("utazas"), QStringLiteral("partnervaros"), "SELECT COUNT(*) FROM varos WHERE id = ?", "település"},
        {QStringLiteral("tankolas"), QStringLiteral("uzemanyagtipus"),
         "SELECT COUNT(*) FROM uzemanyag_tipus WHERE tipus = ?", "üzemanyagtípus"},
    };
    const QList<PackageTable> &tables = packageTables();
    QHash<QString, bool> known;
    for (const PackageRow &row : package.rows) {
        const PackageTable &t = tables[row.table];
        for (const Ref &ref : refs) {
            if (ref.table != t.name)
                continue;
            int col = 0;
            while (t.columns[col].name != ref.column)
                ++col;
            const QVariant v = row.values[col];
            if (v.isNull())
                continue;
            const QString key = QString::fromLatin1(ref.lookup) + u'|' + QString::number(v.toLongLong());
            auto it = known.find(key);
            if (it == known.end())
                it = known.insert(key, scalarInt(QString::fromLatin1(ref.lookup), {v.toLongLong()}) > 0);
            if (!*it) {
                *error = {row.line, QStringLiteral("a(z) %1 azonosítójú %2 nem szerepel ebben az adatbázisban")
                                        .arg(v.toLongLong())
                                        .arg(QString::fromUtf8(ref.what))};
                return false;
            }
        }
    }
    return true;
}

bool importPackage(const Package &package, PackageError *error, LongJob *job, int lastLine)
{
    const QList<PackageTable> &tables = packageTables();
    bool stopped = false;
    int failedLine = 0;
    QString reason;
    const bool ok = inTransaction(
        [&](QString *why) {
            for (const PackageTable &t : tables) {
                if (!exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(t.name, t.plateColumn), {package.plate},
                          why))
                    return false;
            }
            // Round trips of the package get numbers no stored trip has.
            qint64 nextRoundTrip = scalarInt(QStringLiteral("SELECT COALESCE(MAX(korutid), 0) FROM utazas")) + 1;
            QHash<qint64, qint64> roundTrips;
            // The imported destinations by name, town and address, for tying the trips to them.
            QHash<QString, qint64> destinations;
            auto destinationKey = [](const QVariant &name, const QVariant &town, const QVariant &address) {
                return name.toString() + QChar(0) + (town.isNull() ? QString() : QString::number(town.toLongLong()))
                    + QChar(0) + address.toString();
            };
            std::vector<QSqlQuery> inserts;
            inserts.reserve(size_t(tables.size()));
            for (const PackageTable &t : tables) {
                QStringList names;
                for (const PackageColumn &c : t.columns)
                    names.append(c.name);
                QSqlQuery &q = inserts.emplace_back(db());
                if (!q.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                   .arg(t.name, names.join(u','), QString(QStringLiteral("?,")).repeated(names.size()).chopped(1)))) {
                    *why = q.lastError().text();
                    return false;
                }
            }
            for (const PackageRow &row : package.rows) {
                QVariantList values = row.values;
                const QString &table = tables[row.table].name;
                if (table == QLatin1String("utazas")) {
                    // A single trip has no leg mark, as the booking stores it.
                    if (values[1].toString().isEmpty())
                        values[1] = QVariant(QMetaType::fromType<QString>());
                    // partnerid (11) follows the imported destination; korutid (0) is renumbered.
                    const QString key = destinationKey(values[8], values[9], values[10]);
                    values[11] = destinations.contains(key) ? QVariant(destinations.value(key))
                                                            : QVariant(QMetaType::fromType<qlonglong>());
                    if (!values[0].isNull()) {
                        const qint64 old = values[0].toLongLong();
                        auto it = roundTrips.find(old);
                        if (it == roundTrips.end())
                            it = roundTrips.insert(old, nextRoundTrip++);
                        values[0] = *it;
                    }
                }
                QSqlQuery &q = inserts[size_t(row.table)];
                for (int i = 0; i < values.size(); ++i)
                    q.bindValue(i, values[i]);
                if (!q.exec()) {
                    failedLine = row.line;
                    *why = q.lastError().text();
                    return false;
                }
                if (table == QLatin1String("partner")) {
                    const QString key = destinationKey(values[1], values[2], values[3]);
                    if (!destinations.contains(key))
                        destinations.insert(key, q.lastInsertId().toLongLong());
                }
                // The text is made only when the job will show it, so a big package is not slowed.
                if (job) {
                    if (job->due(row.line == package.rows.last().line))
                        job->notify({row.line - 1, lastLine,
                                     QStringLiteral("Feldolgozott sorok száma: %1/%2").arg(row.line - 1).arg(lastLine)});
                    if (!job->goOn()) {
                        stopped = true;
                        return false;
                    }
                }
            }
            return true;
        },
        &reason);
    if (!ok) {
        if (stopped)
            *error = {0, QStringLiteral("az importálást megszakította")};
        else
            *error = {failedLine, QStringLiteral("az adatbázis nem fogadta el a sort. %1").arg(reason)};
    }
    return ok;
}

bool importPackageBytes(const QByteArray &file, PackageError *error, LongJob *job)
{
    Package p;
    if (!parsePackage(file, &p, error) || !checkPackageReferences(p, error))
        return false;
    return importPackage(p, error, job, int(file.count("\r\n")) - 1);
}

} // namespace zirp::exchange
