/*
 * Formats and parses dates and numbers the program's way: dates in a short format that an
 * environment variable may replace, numbers with a comma as decimal separator and a space between
 * digit groups. formatNumber reads a Delphi-style mask to decide decimals, minimum digits and
 * grouping, the wrappers fix two such masks, and parseDecimal undoes the separators when reading
 * input.
 */
#include "app/regional.h"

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
    // The default yyyy.MM.dd is ten characters; the 9 to 11 length range and the ban on spaces are
    // the only checks made on a replacing format.
    return format.size() >= 9 && format.size() <= 11 && !format.contains(u' ');
}

QString formatDate(const QDate &d)
{
    return d.isValid() ? d.toString(shortDateFormat()) : QString();
}

QDate parseDate(const QString &text)
{
    QDate d = QDate::fromString(text.trimmed(), shortDateFormat());
    // Falls back to one-digit months and days, so text typed without leading zeros still parses.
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
        // A separator goes before each digit that starts a group of three counted from the right:
        // for "1234567" (n = 7) that is before index 1 and index 4, giving "1 234 567".
        if (i > 0 && (n - i) % 3 == 0)
            out += groupSeparator();
        out += digits[i];
    }
    return out;
}
} // namespace

QString formatNumber(double value, const QString &maskIn)
{
    // A mask may carry a section for zero after ';' (Delphi style): "### ### ###;'';*" prints
    // nothing for zero. Only the positive section and an empty zero section matter here.
    QString mask = maskIn;
    const QStringList sections = maskIn.split(u';');
    if (sections.size() >= 2) {
        mask = sections[0];
        if (value == 0.0 && (sections[1] == QLatin1String("''") || sections[1].isEmpty()))
            return QString();
    }
    const int point = mask.indexOf(u'.');
    const QString intPart = point >= 0 ? mask.left(point) : mask;
    const QString fracPart = point >= 0 ? mask.mid(point + 1) : QString();
    const int decimals = int(fracPart.size());
    int minDecimals = 0;
    for (QChar c : fracPart) {
        if (c == u'0')
            ++minDecimals;
    }
    // "#,##0.#0" means: at most two decimals; zeros that are '0' in the mask are kept.
    // Delphi's '#' after the point drops a trailing zero only where the mask allows it.
    const bool grouped = intPart.contains(u',') || intPart.contains(u' ');
    int minIntDigits = 0;
    for (QChar c : intPart) {
        if (c == u'0')
            ++minIntDigits;
    }

    const bool negative = value < 0;
    double scale = std::pow(10.0, decimals);
    double rounded = std::round(std::fabs(value) * scale);
    QString digits = QString::number(rounded, 'f', 0);
    // Pads so at least one whole digit stays in front of the decimals: 0.05 with mask "0.00"
    // rounds to 5, is padded to "005", and splits into whole "0" and frac "05".
    while (digits.size() <= decimals)
        digits.prepend(u'0');
    QString whole = digits.left(digits.size() - decimals);
    QString frac = digits.right(decimals);
    // Optional decimals ('#') are dropped from the right while they are zero.
    int keep = decimals;
    // Only a run of '#' positions at the very end may drop, and only while they hold zeros: mask
    // "0.0#" with 2.5 gives frac "50", the trailing 0 under '#' goes, the one under '0' stays, so
    // "2,5".
    for (int i = decimals - 1; i >= 0; --i) {
        if (fracPart[i] == u'#' && frac[i] == u'0' && keep == i + 1)
            keep = i;
        else
            break;
    }
    if (keep < minDecimals)
        keep = minDecimals;
    frac = frac.left(keep);
    whole.remove(QRegularExpression(QStringLiteral("^0+")));
    while (whole.size() < minIntDigits)
        whole.prepend(u'0');
    QString out = grouped ? groupDigits(whole) : whole;
    if (!frac.isEmpty())
        out += decimalSeparator() + frac;
    // With no '0' before the point and no decimals, zero would print as nothing: mask "###" with 0
    // strips "0" to "" and becomes "0" here.
    if (out.isEmpty())
        out = QStringLiteral("0");
    // No minus sign when the value rounds to zero: -0.004 with "0.00" prints "0,00".
    if (negative && rounded != 0.0)
        out.prepend(u'-');
    return out;
}

QString formatInt(qint64 value)
{
    return formatNumber(double(value), QStringLiteral("#,##0"));
}

QString formatAmount2(double value)
{
    // The mask's second decimal is '0' and no '#' follows it, so nothing is dropped and amounts
    // always show two decimals: 1234.5 prints "1 234,50".
    return formatNumber(value, QStringLiteral("#,##0.#0"));
}

double parseDecimal(const QString &text, bool *ok)
{
    QString t = text.trimmed();
    t.remove(groupSeparator());
    // Only the space separator is removed and the comma turned into a point, so "1 234,5" reads as
    // 1234.5; ok reports whether the rest parsed.
    t.replace(u',', u'.');
    return t.toDouble(ok);
}

} // namespace zirp::regional
