/*
 * Reads and writes the period texts the lists show ("2024", "2024. 1. negyedév", "2024.03") and
 * turns them, or a single day, into first and last dates. year, quarter and month each re-read the
 * text at fixed positions and return 0 when its layout does not match. isValid combines them for
 * each kind, range works only on valid periods, and fromText tries the short quarter form before
 * each list kind in turn.
 */
#include "data/period.h"

#include <QRegularExpression>

namespace zirp {

namespace {
const QString kQuarterSuffix = QStringLiteral(". negyedév");

int leadingYear(const QString &text)
{
    bool ok = false;
    const int y = text.left(4).toInt(&ok);
    // The size check rejects texts like "202", whose first four characters still parse, and y > 0
    // rejects "0000".
    return ok && text.size() >= 4 && y > 0 ? y : 0;
}
} // namespace

QString quarterText(int year, int quarter)
{
    return QStringLiteral("%1. %2").arg(year, 4, 10, QLatin1Char('0')).arg(quarter) + kQuarterSuffix;
}

int Period::year() const
{
    return leadingYear(text);
}

int Period::quarter() const
{
    // The layout is "YYYY. Q" (seven characters) plus the suffix, so the quarter digit sits at
    // index 6.
    if (kind != PeriodKind::Quarter || text.size() != 7 + kQuarterSuffix.size() || !text.endsWith(kQuarterSuffix)
        || text.mid(4, 2) != QStringLiteral(". "))
        return 0;
    const int q = text.at(6).digitValue();
    return q >= 1 && q <= 4 ? q : 0;
}

int Period::month() const
{
    if (kind != PeriodKind::Month || text.size() != 7 || text.at(4) != u'.')
        return 0;
    bool ok = false;
    const int m = text.mid(5, 2).toInt(&ok);
    return ok && m >= 1 && m <= 12 ? m : 0;
}

bool Period::isValid() const
{
    if (year() == 0)
        return false;
    switch (kind) {
    case PeriodKind::Year:
        return text.size() == 4;
    case PeriodKind::Quarter:
        return quarter() != 0;
    case PeriodKind::Month:
        return month() != 0;
    default:
        return false;
    }
}

DateRange Period::range() const
{
    if (!isValid())
        return {};
    switch (kind) {
    case PeriodKind::Quarter: {
        // Quarter 3 gives first month 7, so the range runs from July 1 to the last day of
        // September.
        const int firstMonth = (quarter() - 1) * 3 + 1;
        return {monthRange(year(), firstMonth).first, monthRange(year(), firstMonth + 2).last};
    }
    case PeriodKind::Month:
        return monthRange(year(), month());
    default:
        return yearRange(year());
    }
}

std::optional<Period> Period::fromText(const QString &text)
{
    static const QRegularExpression shortQuarter(QStringLiteral("^(\\d{4})[Qq]([1-4])$"));
    if (const QRegularExpressionMatch m = shortQuarter.match(text); m.hasMatch())
        return Period{PeriodKind::Quarter, quarterText(m.captured(1).toInt(), m.captured(2).toInt())};
    // The kinds' texts differ in length (4, 7, or 7 plus the suffix), so at most one kind can be
    // valid for a text.
    for (PeriodKind kind : {PeriodKind::Year, PeriodKind::Quarter, PeriodKind::Month}) {
        const Period p{kind, text};
        if (p.isValid())
            return p;
    }
    return std::nullopt;
}

DateRange periodBounds(PeriodKind kind, const QDate &day)
{
    switch (kind) {
    case PeriodKind::Year:
        return yearRange(day.year());
    case PeriodKind::Quarter:
        // May gives (5 - 1) / 3 + 1 = 2, the second quarter.
        return Period{kind, quarterText(day.year(), (day.month() - 1) / 3 + 1)}.range();
    case PeriodKind::Month:
        return monthRange(day.year(), day.month());
    case PeriodKind::Week: {
        // dayOfWeek counts Monday as 1 and Sunday as 7, so a Sunday steps back 6 days.
        const QDate monday = day.addDays(1 - day.dayOfWeek());
        return {monday, monday.addDays(7)};
    }
    case PeriodKind::Day:
    case PeriodKind::Range:
        break;
    }
    return {day, day};
}

} // namespace zirp
