#pragma once
#include <QString>
#include <QtGlobal>
#include <optional>

namespace zirp::expenses {

// A typed amount held exactly: value = units / 10^scale. Litres, unit prices and amounts are
// read this way, so that a product or a rounding never suffers from binary fractions.
struct ExactDecimal {
    qint64 units = 0;
    int scale = 0;
    double toDouble() const;
};

// Digits with at most one decimal separator (comma or point), blanks around allowed; no sign,
// no exponent. Nothing for any other text, and for more than 15 digits.
std::optional<ExactDecimal> parseExactDecimal(const QString &text);

// Whole part of the product, truncated toward zero.
qint64 truncatedProduct(const ExactDecimal &a, const ExactDecimal &b);

// The value rounded to two decimals (halves away from zero), in hundredths.
qint64 toHundredths(const ExactDecimal &d);

// Hundredths written with the pattern "##0.#0": at least one integer digit, two decimals,
// the regional separator, no grouping ("1500,00", "0,50").
QString formatHundredths(qint64 hundredths);

// The amount proposed for a refuelling: litres × unit price truncated to a whole number and
// written as "##0.#0" ("10646,00"); empty when either text is not a number.
QString proposeAmount(const QString &litres, const QString &unitPrice);

} // namespace zirp::expenses
