#pragma once
#include <QDate>
#include <QString>

namespace zirp {

// Stands in for the Windows regional settings: short date form, decimal comma,
// blank thousands grouping. Every display of a date or number goes through here.
namespace regional {

// "yyyy.MM.dd", unless setShortDateFormat named another.
QString shortDateFormat();
// Stands in for a user's other regional date form (the start-up check refuses some); an
// empty text goes back to "yyyy.MM.dd". Set before any worker thread formats dates.
void setShortDateFormat(const QString &format);
// The start-up check: 9 to 11 characters and no space.
bool isShortDateFormatAcceptable(const QString &format);

QString formatDate(const QDate &d);
QDate parseDate(const QString &text);

QChar decimalSeparator();   // ','
QChar groupSeparator();     // ' '

// Number masks of the printouts and grids: "#,##0", "#,##0.#0", "###.#0", "##0.#0",
// "### ### ###;'';*" and the like. Grouping marks become blanks, the point a comma.
QString formatNumber(double value, const QString &mask);
QString formatInt(qint64 value);             // "#,##0"
QString formatAmount2(double value);         // "#,##0.#0"
// The general number format of data files: up to 15 significant digits, no grouping, no
// trailing zeros, the regional decimal separator ("299", "6,15384615384615", "1E20").
QString formatGeneral(double value);

// Reads a number typed with a decimal comma or point; ok=false when it is not one.
double parseDecimal(const QString &text, bool *ok = nullptr);

} // namespace regional
} // namespace zirp
