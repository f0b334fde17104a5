#include "base/regional.h"

#include <QLocale>
#include <cmath>
#include <vector>

namespace zirp::regional {

namespace {
QString &chosenShortDateFormat()
{
    static QString format;
    return format;
}
} // namespace

QString shortDateFormat()
{
    const QString &chosen = chosenShortDateFormat();
    return chosen.isEmpty() ? QStringLiteral("yyyy.MM.dd") : chosen;
}

void setShortDateFormat(const QString &format)
{
    chosenShortDateFormat() = format;
}

bool isShortDateFormatAcceptable(const QString &format)
{
    return format.size() >= 9 && format.size() <= 11 && !format.contains(u' ');
}

QString formatDate(const QDate &d)
{
    if (!d.isValid())
        return {};
    // Listings print the same day on row after row: the last text is kept (per thread).
    thread_local QDate lastDate;
    thread_local QString lastFormat, lastText;
    const QString format = shortDateFormat();
    if (d != lastDate || format != lastFormat) {
        lastText = d.toString(format);
        lastDate = d;
        lastFormat = format;
    }
    return lastText;
}

QDate parseDate(const QString &text)
{
    QDate d = QDate::fromString(text.trimmed(), shortDateFormat());
    if (!d.isValid())
        d = QDate::fromString(text.trimmed(), QStringLiteral("yyyy.M.d"));
    return d;
}

QChar decimalSeparator() { return u','; }
QChar groupSeparator() { return u' '; }

namespace {
QString groupDigits(const QString &digits)
{
    QString out;
    const int n = digits.size();
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += groupSeparator();
        out += digits[i];
    }
    return out;
}

// A mask has up to three sections separated by ';' (outside quotes): positive, negative and
// zero values. A missing or empty section falls back to the positive one; a section without
// digit placeholders is printed as its literal text, so "### ### ###;'';*" prints negatives
// as nothing and zero as "*".
QStringList maskSections(const QString &mask)
{
    QStringList sections{QString()};
    QChar quote;
    for (QChar c : mask) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u';') {
            sections.append(QString());
            continue;
        }
        sections.last() += c;
    }
    return sections;
}

bool isPlaceholder(QChar c) { return c == u'#' || c == u'0'; }

// Literal text of a section part: quotes removed, everything else as written.
QString literalText(const QString &part)
{
    QString out;
    QChar quote;
    for (QChar c : part) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                out += c;
        } else if (c == u'\'' || c == u'"') {
            quote = c;
        } else {
            out += c;
        }
    }
    return out;
}

struct NumberPattern {
    QString prefix, suffix;  // literal text around the digits
    QString intPart, fracPart;
    bool hasDigits = false;
    // Worked out from the parts once (see formatMagnitude).
    int decimals = 0, minDecimals = 0, minIntDigits = 0;
    bool grouped = false;
};

NumberPattern parseSection(const QString &section)
{
    NumberPattern p;
    int first = -1, last = -1;
    QChar quote;
    for (int i = 0; i < section.size(); ++i) {
        const QChar c = section[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (isPlaceholder(c)) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    if (first < 0) {
        p.prefix = literalText(section);
        return p;
    }
    p.hasDigits = true;
    p.prefix = literalText(section.left(first));
    p.suffix = literalText(section.mid(last + 1));
    const QString body = section.mid(first, last - first + 1);
    const int point = body.indexOf(u'.');
    p.intPart = point >= 0 ? body.left(point) : body;
    p.fracPart = point >= 0 ? body.mid(point + 1) : QString();
    QString fracMask;
    for (QChar c : p.fracPart) {
        if (isPlaceholder(c))
            fracMask += c;
    }
    p.decimals = int(fracMask.size());
    // '0' after the point is a required decimal, '#' one that is dropped while it is a trailing zero.
    p.minDecimals = int(fracMask.lastIndexOf(u'0')) + 1;
    // Any comma or blank among the integer placeholders switches on the regional grouping.
    p.grouped = p.intPart.contains(u',') || p.intPart.contains(u' ');
    for (QChar c : p.intPart) {
        if (c == u'0')
            ++p.minIntDigits;
    }
    return p;
}

// A mask's sections, parsed. Printouts format thousands of values with the same few masks, so
// the last masks used are kept parsed (per thread).
struct ParsedMask {
    QString mask;
    qsizetype sections = 0;
    NumberPattern positive, negative, zero;  // negative, zero: when their section has text
    bool hasNegative = false, hasZero = false;
};

const ParsedMask &parsedMask(const QString &mask)
{
    thread_local std::vector<ParsedMask> memo;
    for (const ParsedMask &m : memo) {
        if (m.mask == mask)
            return m;
    }
    constexpr size_t kMasks = 16;
    if (memo.size() >= kMasks)
        memo.erase(memo.begin());
    const QStringList sections = maskSections(mask);
    ParsedMask m;
    m.mask = mask;
    m.sections = sections.size();
    m.positive = parseSection(sections[0]);
    m.hasNegative = sections.size() >= 2 && !sections[1].isEmpty();
    if (m.hasNegative)
        m.negative = parseSection(sections[1]);
    m.hasZero = sections.size() >= 3 && !sections[2].isEmpty();
    if (m.hasZero)
        m.zero = parseSection(sections[2]);
    memo.push_back(std::move(m));
    return memo.back();
}

// Digits of |value| under one section, without a sign.
QString formatMagnitude(double magnitude, const NumberPattern &p)
{
    if (!p.hasDigits)
        return p.prefix;
    const int decimals = p.decimals, minDecimals = p.minDecimals, minIntDigits = p.minIntDigits;
    const bool grouped = p.grouped;

    const double rounded = std::round(magnitude * std::pow(10.0, decimals));
    QString digits = QString::number(rounded, 'f', 0);
    while (digits.size() <= decimals)
        digits.prepend(u'0');
    QString whole = digits.left(digits.size() - decimals);
    QString frac = digits.right(decimals);
    int keep = decimals;
    while (keep > minDecimals && frac[keep - 1] == u'0')
        --keep;
    frac = frac.left(keep);
    // Leading zeros go; the mask's required digits come back below.
    qsizetype zeros = 0;
    while (zeros < whole.size() && whole[zeros] == u'0')
        ++zeros;
    whole.remove(0, zeros);
    while (whole.size() < minIntDigits)
        whole.prepend(u'0');
    QString out = grouped ? groupDigits(whole) : whole;
    if (!frac.isEmpty())
        out += decimalSeparator() + frac;
    if (out.isEmpty())
        out = QStringLiteral("0");
    return p.prefix + out + p.suffix;
}

bool roundsToZero(double value, const NumberPattern &p)
{
    return std::round(std::fabs(value) * std::pow(10.0, p.decimals)) == 0.0;
}
} // namespace

QString formatNumber(double value, const QString &mask)
{
    const ParsedMask &m = parsedMask(mask);
    if (roundsToZero(value, m.positive))
        return formatMagnitude(0.0, m.hasZero ? m.zero : m.positive);
    if (value < 0) {
        // A negative section of its own carries its own sign (or none); otherwise a minus.
        if (m.hasNegative)
            return formatMagnitude(-value, m.negative);
        return u'-' + formatMagnitude(-value, m.positive);
    }
    return formatMagnitude(value, m.positive);
}

QString formatInt(qint64 value)
{
    return formatNumber(double(value), QStringLiteral("#,##0"));
}

QString formatAmount2(double value)
{
    return formatNumber(value, QStringLiteral("#,##0.#0"));
}

QString formatGeneral(double value)
{
    QString t = QString::number(value, 'g', 15);
    const int e = t.indexOf(u'e');
    if (e >= 0) {
        // "1e+20" -> "1E20", "1.5e-07" -> "1,5E-7"
        QString exponent = t.mid(e + 1);
        const bool negative = exponent.startsWith(u'-');
        exponent.remove(0, exponent.startsWith(u'-') || exponent.startsWith(u'+') ? 1 : 0);
        while (exponent.size() > 1 && exponent.startsWith(u'0'))
            exponent.remove(0, 1);
        t = t.left(e) + u'E' + (negative ? QStringLiteral("-") : QString()) + exponent;
    }
    t.replace(u'.', decimalSeparator());
    return t;
}

double parseDecimal(const QString &text, bool *ok)
{
    QString t = text.trimmed();
    t.remove(groupSeparator());
    t.replace(u',', u'.');
    return t.toDouble(ok);
}

} // namespace zirp::regional
