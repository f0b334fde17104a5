#include "reports/summaries.h"

#include "data/database.h"
#include "reports/monthsums.h"
#include "reports/selection.h"

#include <cmath>
#include <vector>

namespace zirp::reports {

namespace {
// How a value column is added up.
enum class Sum {
    Whole,       // rounded to a whole number, halves to the even neighbour
    Hundredths,  // trip litres: each row's two decimals added exactly, as the trip log adds them
    Real,        // as the database adds them
};

struct SummarySource {
    const char *table;
    const char *plateColumn;
    QStringList sums;     // source columns summed, in value column order
    QList<Sum> kinds;     // of each column
};

SummarySource sourceOf(SummaryKind kind)
{
    switch (kind) {
    case SummaryKind::Trip:
        return {"utazas", "rendszam", {QStringLiteral("km"), QStringLiteral("liter"), QStringLiteral("forint")},
                {Sum::Whole, Sum::Hundredths, Sum::Whole}};
    case SummaryKind::Refuelling:
        return {"tankolas", "rsz", {QStringLiteral("liter"), QStringLiteral("fizetendo")}, {Sum::Real, Sum::Real}};
    case SummaryKind::Service:
        return {"szerviz", "rsz", {QStringLiteral("fizetendo")}, {Sum::Real}};
    case SummaryKind::Vignette:
        return {"matrica", "rsz", {QStringLiteral("osszeg")}, {Sum::Real}};
    }
    return {};
}
} // namespace

QStringList summaryValueColumns(SummaryKind kind)
{
    return sourceOf(kind).sums;
}

QString summaryTitle(SummaryKind kind, const QString &plate, int year)
{
    QString phrase;
    switch (kind) {
    case SummaryKind::Trip:
        phrase = QStringLiteral(" rendszámú gépjármű ");
        break;
    case SummaryKind::Refuelling:
        phrase = QStringLiteral(" rendszámú gépjármű tankolásainak ");
        break;
    case SummaryKind::Service:
        phrase = QStringLiteral(" rendszámú gépjármű szervizeléseinek ");
        break;
    case SummaryKind::Vignette:
        phrase = QStringLiteral(" rendszámú gépjármű autópálya matricáinak ");
        break;
    }
    return QStringLiteral("A(z) ") + plate + phrase + QString::number(year) + QStringLiteral(" éves összesítője");
}

report::DataTable yearSummary(SummaryKind kind, const QString &plate, int year, QString *error)
{
    const SummarySource src = sourceOf(kind);
    report::DataTable t;
    t.columns = QStringList{QStringLiteral("honap")} + src.sums;

    // Litres are summed as whole hundredths, so a month and the year equal the trip log's totals
    // to the last decimal.
    QStringList terms;
    for (qsizetype c = 0; c < src.sums.size(); ++c)
        terms << (src.kinds[c] == Sum::Hundredths ? QStringLiteral("ROUND(%1 * 100)").arg(src.sums[c]) : src.sums[c]);
    MonthSums months;
    if (!sumByMonth(src.table, src.plateColumn, terms, plate, yearRange(year), months, error))
        return t;
    std::vector<double> yearTotal(src.sums.size(), 0.0);
    for (int m = 1; m <= 12; ++m) {
        for (size_t c = 0; c < yearTotal.size(); ++c)
            yearTotal[c] += months.values[m][c];
    }
    auto figures = [&](const std::vector<double> &values) {
        QVariantList row;
        for (size_t c = 0; c < values.size(); ++c) {
            switch (src.kinds[qsizetype(c)]) {
            case Sum::Whole: row << QVariant(roundHalfEven(values[c])); break;
            case Sum::Hundredths: row << QVariant(double(std::llround(values[c])) / 100.0); break;
            case Sum::Real: row << QVariant(values[c]); break;
            }
        }
        return row;
    };
    for (int m = 1; m <= 12; ++m)
        t.addRow(QVariantList{monthName(m)} + figures(months.values[m]));
    // The year is rounded as a whole, not as the sum of the rounded months.
    t.addRow(QVariantList{QStringLiteral("Összesen:")} + figures(yearTotal));
    if (error)
        error->clear();
    return t;
}

} // namespace zirp::reports
