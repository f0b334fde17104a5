/*
 * Maps the report selection's contents to their labels, registers and printouts, and builds the
 * SQL that finds which contents and periods a car has rows for. kSources ties each register to its
 * table and plate column, and contentsFor and periodsFor build their statements from it and run
 * them through run, passing the database's reason out through the optional error. The period
 * condition and its binds work as a pair: periodConditionSql gives two placeholders and
 * periodBinds fills them from the period's range. The titles, month names, amount lines and
 * half-even rounding are shared by the listings and summaries.
 */
#include "reports/selection.h"

#include "reports/amount_words.h"

#include <QSqlQuery>
#include <cmath>

namespace zirp::reports {

namespace {
// One register: the content it serves and the names spliced into its statements.
struct Source {
    Content content;
    const char *table;
    const char *plateColumn;
};
// Table and plate column of each register; fixed names, never from input.
constexpr Source kSources[] = {
    {Content::TripLog, "utazas", "rendszam"},
    {Content::Refuelling, "tankolas", "rsz"},
    {Content::Service, "szerviz", "rsz"},
    {Content::Vignette, "matrica", "rsz"},
};
} // namespace

QString contentText(Content c)
{
    switch (c) {
    case Content::TripLog:
        return QStringLiteral("Útnyilvántartás");
    case Content::Refuelling:
        return QStringLiteral("Tankolás");
    case Content::Service:
        return QStringLiteral("Szervíz");
    case Content::Vignette:
        return QStringLiteral("Autópálya matrica");
    case Content::AllExpenses:
        return QStringLiteral("Minden kiadás");
    }
    return {};
}

std::optional<Content> contentFromText(const QString &text)
{
    // The lookup matches the exact label that contentText gives, so any other spelling or letter
    // case yields nullopt.
    for (Content c : {Content::TripLog, Content::Refuelling, Content::Service, Content::Vignette, Content::AllExpenses}) {
        if (contentText(c) == text)
            return c;
    }
    return std::nullopt;
}

QList<Content> contentsFor(const QString &plate, QString *error)
{
    QList<Content> out;
    // One LIMIT 1 probe runs per table in kSources order, so the result keeps the offering order.
    for (const Source &s : kSources) {
        QString reason;
        QSqlQuery q = run(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ? LIMIT 1")
                              .arg(QLatin1String(s.table), QLatin1String(s.plateColumn)),
                          {plate}, &reason);
        // On the first failing probe the contents found so far are returned, without Minden
        // kiadás.
        if (!q.isActive()) {
            if (error)
                *error = reason;
            return out;
        }
        if (q.next())
            out.append(s.content);
    }
    // Minden kiadás is offered only when at least one register has a row for the plate.
    if (!out.isEmpty())
        out.append(Content::AllExpenses);
    return out;
}

QStringList periodsFor(const QString &plate, Content content, PeriodKind kind, QString *error)
{
    // The stored dates are yyyy-mm-dd texts: the period is a prefix of them.
    QString period = QStringLiteral("substr(datum, 1, 4)");
    // Year is the default expression. A month gives yyyy.mm, and a quarter computes its number
    // from the month: month 11 gives (11 + 2) / 3 = 4 in integer division.
    if (kind == PeriodKind::Month)
        period = QStringLiteral("substr(datum, 1, 4) || '.' || substr(datum, 6, 2)");
    else if (kind == PeriodKind::Quarter)
        period = QStringLiteral("substr(datum, 1, 4) || '. ' || ((CAST(substr(datum, 6, 2) AS INTEGER) + 2) / 3) || '%1'")
                     .arg(quarterText(1, 1).mid(7));
    QStringList selects;
    QVariantList binds;
    for (const Source &s : kSources) {
        // AllExpenses takes every register and any other content keeps only its own table, so
        // selects is never empty.
        if (content != Content::AllExpenses && content != s.content)
            continue;
        // Rows with a null or empty date are left out, so no blank period is offered.
        selects << QStringLiteral("SELECT DISTINCT %1 AS p FROM %2 WHERE %3 = ? AND datum IS NOT NULL AND datum <> ''")
                       .arg(period, QLatin1String(s.table), QLatin1String(s.plateColumn));
        // One plate bind is added per select, matching each select's single placeholder in order.
        binds << plate;
    }
    // UNION drops the repeats; ordering as text puts years and months in calendar order.
    QString reason;
    QSqlQuery q = run(selects.join(QStringLiteral(" UNION ")) + QStringLiteral(" ORDER BY p"), binds, &reason);
    QStringList out;
    if (!q.isActive()) {
        if (error)
            *error = reason;
        return out;
    }
    while (q.next())
        out << q.value(0).toString();
    return out;
}

QString periodConditionSql(const QString &column)
{
    // BETWEEN is inclusive at both ends, so rows on the range's first and last day are both
    // selected.
    return column + QStringLiteral(" BETWEEN ? AND ?");
}

QVariantList periodBinds(const Period &period)
{
    return period.range().binds();
}

bool asksRowsOrSummary(Content content, PeriodKind kind)
{
    // Quarters and months never ask, nor does Minden kiadás in any period.
    return kind == PeriodKind::Year && content != Content::AllExpenses;
}

QString rowsOrSummaryQuestion()
{
    return QStringLiteral("Éves adatsort kíván nyomtatni, vagy éves összesítőt? (Adatsor=Igen, Összesítő=Nem)");
}

Routine routineFor(Content content, PeriodKind kind, bool rows)
{
    // rows is ignored unless the question is asked, so a month's trip log is always
    // Routine::TripLog whatever rows says.
    const bool summary = asksRowsOrSummary(content, kind) && !rows;
    switch (content) {
    case Content::TripLog:
        return summary ? Routine::TripSummary : Routine::TripLog;
    case Content::Refuelling:
        return summary ? Routine::RefuellingSummary : Routine::RefuellingListing;
    case Content::Service:
        return summary ? Routine::ServiceSummary : Routine::ServiceListing;
    case Content::Vignette:
        return summary ? Routine::VignetteSummary : Routine::VignetteListing;
    case Content::AllExpenses:
        // A quarter's expenses are summed as a month's are.
        return kind == PeriodKind::Year ? Routine::YearExpenses : Routine::MonthExpenses;
    }
    // Reached only for a value outside the enumerators.
    return Routine::TripLog;
}

QString listingTitle(Content content, const QString &plate, const Period &period)
{
    QString phrase;
    switch (content) {
    case Content::Refuelling:
        phrase = QStringLiteral(" rendszámú gépjármű tankolásai a(z) ");
        break;
    case Content::Service:
        phrase = QStringLiteral(" rendszámú gépjármű szervizelései a(z) ");
        break;
    case Content::Vignette:
        phrase = QStringLiteral(" rendszámú gépjármű matrica vásárlásai a(z) ");
        break;
    default:
        return {};
    }
    // A month is the default wording; the trip log and Minden kiadás have already returned empty
    // above.
    QString when = period.text + QStringLiteral(" hónapra");
    if (period.kind == PeriodKind::Year)
        when = period.text + QStringLiteral(". évre");
    else if (period.kind == PeriodKind::Quarter)
        when = period.text + QStringLiteral("re");
    return QStringLiteral("A(z) ") + plate + phrase + when;
}

QString monthName(int month)
{
    static const char *const names[12] = {"Január", "Február", "Március", "Április", "Május", "Június",
                                          "Július", "Augusztus", "Szeptember", "Október", "November", "December"};
    // A month outside 1..12 gives an empty text instead of reading past the table.
    return month >= 1 && month <= 12 ? QString::fromUtf8(names[month - 1]) : QString();
}

QString amountLine(qint64 amount, const QString &money)
{
    return QStringLiteral("azaz ") + amountInWords(double(amount)) + u' ' + money;
}

qint64 roundHalfEven(double value)
{
    // Rounding to six decimals first settles noise such as 2.4999999999 to 2.5. nearbyint then
    // rounds in the default to-nearest mode, where halves go to the even neighbour: 2.5 gives 2
    // and 3.5 gives 4.
    const double settled = std::round(value * 1e6) / 1e6;
    return qint64(std::nearbyint(settled));
}

} // namespace zirp::reports
