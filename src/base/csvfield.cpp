/*
 * Formats text for ";"-separated exports and workbook cells: quoting fields that would split a
 * line, prefixing formula-like text with an apostrophe, and escaping "_xHHHH_" runs.
 */
#include "base/csvfield.h"

#include <QRegularExpression>

namespace zirp {

QString csvField(const QString &value)
{
    const bool needsQuotes = value.contains(u';') || value.contains(u'"') || value.contains(u'\r')
        || value.contains(u'\n');
    if (!needsQuotes)
        return value;
    QString quoted = value;
    // Doubling the quotation marks turns a"b into "a""b" once wrapped.
    quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

QString spreadsheetSafeText(const QString &text)
{
    if (!text.isEmpty() && QStringView(u"=+-@\t\r").contains(text.front()))
        return QLatin1Char('\'') + text;
    return text;
}

QString xlsxLiteralText(const QString &text)
{
    if (!text.contains(QLatin1String("_x"), Qt::CaseInsensitive))
        return text;
    static const QRegularExpression escaped(QStringLiteral("_(x[0-9A-Fa-f]{4}_)"));
    QString out = text;
    // For example, "_x0041_" becomes "_x005F__x0041_", which the workbook reads back as the
    // literal "_x0041_".
    return out.replace(escaped, QStringLiteral("_x005F_\\1"));
}

} // namespace zirp
