#include "base/storeddate.h"

#include <optional>

namespace zirp {

QString sqlDate(const QDate &d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

QVariant sqlDateOrNull(const QDate &d)
{
    return d.isValid() ? QVariant(sqlDate(d)) : QVariant();
}

QDate dateFromSql(const QVariant &v)
{
    if (v.isNull())
        return {};
    return dateFromSqlText(v.toString());
}

namespace {
// YYYY-MM-DD at the start of `s`: the day it names (invalid for a day that does not exist), or
// nothing when the text has another shape.
int codeOf(QChar c) { return c.unicode(); }
template <typename Char>
int codeOf(Char c) { return int(static_cast<unsigned char>(c)); }

template <typename Char>
std::optional<QDate> isoDay(const Char *s, qsizetype size)
{
    if (size < 10 || codeOf(s[4]) != '-' || codeOf(s[7]) != '-')
        return std::nullopt;
    int digits[8];
    int n = 0;
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9}) {
        const int c = codeOf(s[i]);
        if (c < '0' || c > '9')
            return std::nullopt;
        digits[n++] = c - '0';
    }
    return QDate(digits[0] * 1000 + digits[1] * 100 + digits[2] * 10 + digits[3], digits[4] * 10 + digits[5],
                 digits[6] * 10 + digits[7]);
}
} // namespace

QDate dateFromSqlText(QAnyStringView text)
{
    const std::optional<QDate> day = text.visit([](auto view) { return isoDay(view.data(), view.size()); });
    if (day)
        return *day;
    // Any other shape is left to Qt's reading of the format, as it always was.
    return QDate::fromString(text.toString().left(10), QStringLiteral("yyyy-MM-dd"));
}

} // namespace zirp
