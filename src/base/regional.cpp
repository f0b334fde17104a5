#include "base/regional.h"

#include <QLocale>
#include <QRegularExpression>
#include <cmath>

namespace zirp::regional {

QString shortDateFormat()
{
    const QByteArray env = qgetenv("ZIRPENDA_SHORT_DATE");
    return env.isEmpty() ? QStringLiteral("yyyy.MM.dd") : QString::fromUtf8(env);
}

bool isShortDateFormatAcceptable(const QString &format)
{
    return format.size() >= 9 && format.size() <= 11 && !format.contains(u' ');
}

QString formatDate(const QDate &d)
{
    return d.isValid() ? d.toString(shortDateFormat()) : QString();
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
    return p;
}

int maskDecimals(const NumberPattern &p)
{
    int n = 0;
    for (QChar c : p.fracPart)
        n += isPlaceholder(c) ? 1 : 0;
    return n;
}

// Digits of |value| under one section, without a sign.
QString formatMagnitude(double magnitude, const NumberPattern &p)
{
    if (!p.hasDigits)
        return p.prefix;
    QString fracMask;
    for (QChar c : p.fracPart) {
        if (isPlaceholder(c))
            fracMask += c;
    }
    const int decimals = int(fracMask.size());
    // '0' after the point is a required decimal, '#' one that is dropped while it is a trailing zero.
    const int minDecimals = int(fracMask.lastIndexOf(u'0')) + 1;
    // Any comma or blank among the integer placeholders switches on the regional grouping.
    const bool grouped = p.intPart.contains(u',') || p.intPart.contains(u' ');
    int minIntDigits = 0;
    for (QChar c : p.intPart) {
        if (c == u'0')
            ++minIntDigits;
    }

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
    whole.remove(QRegularExpression(QStringLiteral("^0+")));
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
    return std::round(std::fabs(value) * std::pow(10.0, maskDecimals(p))) == 0.0;
}
} // namespace

QString formatNumber(double value, const QString &mask)
{
    const QStringList sections = maskSections(mask);
    const NumberPattern positive = parseSection(sections[0]);
    if (roundsToZero(value, positive)) {
        if (sections.size() >= 3 && !sections[2].isEmpty())
            return formatMagnitude(0.0, parseSection(sections[2]));
        return formatMagnitude(0.0, positive);
    }
    if (value < 0) {
        // A negative section of its own carries its own sign (or none); otherwise a minus.
        if (sections.size() >= 2 && !sections[1].isEmpty())
            return formatMagnitude(-value, parseSection(sections[1]));
        return u'-' + formatMagnitude(-value, positive);
    }
    return formatMagnitude(value, positive);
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
