/*
 * Does exact decimal arithmetic for expense amounts. Text is parsed into integer units and a count
 * of decimal places, so a product can be computed without binary rounding. proposeAmount
 * multiplies litres by unit price, truncates the product to whole units and formats it with two
 * decimals.
 */
#include "expenses/decimals.h"

#include "base/regional.h"

namespace zirp::expenses {

double ExactDecimal::toDouble() const
{
    // Divides by ten once per decimal place, e.g. units 12345 with scale 3 gives 12.345.
    double d = double(units);
    for (int i = 0; i < scale; ++i)
        d /= 10.0;
    return d;
}

// Either comma or dot counts as the separator, but only one may appear. No sign is accepted.
// "12,5" gives units 125 and scale 1, ".5" gives 5 and 1, and "7." gives 7 and 0.
std::optional<ExactDecimal> parseExactDecimal(const QString &text)
{
    const QString t = text.trimmed();
    ExactDecimal d;
    bool separator = false;
    int digits = 0;
    for (QChar c : t) {
        if (c == u',' || c == u'.') {
            if (separator)
                return std::nullopt;
            separator = true;
            continue;
        }
        if (c < u'0' || c > u'9')
            return std::nullopt;
        // At most 15 digits keep the units well inside qint64.
        if (++digits > 15)
            return std::nullopt;
        d.units = d.units * 10 + (c.unicode() - u'0');
        if (separator)
            ++d.scale;
    }
    if (digits == 0)
        return std::nullopt;
    return d;
}

namespace {
qint64 power10(int n)
{
    qint64 p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}
} // namespace

qint64 truncatedProduct(const ExactDecimal &a, const ExactDecimal &b)
{
    // Field widths keep both factors within a few digits, so the product fits; wider inputs are
    // reduced first, which only drops digits that the truncation would drop anyway.
    ExactDecimal x = a, y = b;
    // Drops a digit from the factor with more decimals until the two scales add up to at most 18.
    while (x.scale + y.scale > 18) {
        ExactDecimal &wider = x.scale >= y.scale ? x : y;
        wider.units /= 10;
        --wider.scale;
    }
    const __int128 product = __int128(x.units) * y.units;
    // The result is truncated. For example, 40.5 × 612.9 gives 405 × 6129 = 2482245 at scale 2,
    // which becomes 24822.
    return qint64(product / power10(x.scale + y.scale));
}

qint64 toHundredths(const ExactDecimal &d)
{
    if (d.scale <= 2)
        return d.units * power10(2 - d.scale);
    const qint64 div = power10(d.scale - 2);
    // Rounds half up: units 12345 at scale 3 gives 1234 plus 1, that is 1235 hundredths.
    return d.units / div + ((d.units % div) * 2 >= div ? 1 : 0);
}

QString formatHundredths(qint64 hundredths)
{
    const qint64 whole = hundredths / 100;
    const int cents = int(hundredths % 100);
    // 123456 gives "1234", the separator and "56"; 5 gives "0", the separator and "05".
    return QString::number(whole) + regional::decimalSeparator() + QStringLiteral("%1").arg(cents, 2, 10, QChar(u'0'));
}

QString proposeAmount(const QString &litres, const QString &unitPrice)
{
    const auto l = parseExactDecimal(litres);
    const auto p = parseExactDecimal(unitPrice);
    if (!l || !p)
        return {};
    // The truncated whole amount is scaled to hundredths, so the proposal always ends in two zeros
    // after the separator.
    return formatHundredths(truncatedProduct(*l, *p) * 100);
}

} // namespace zirp::expenses
