#include "reports/summaries.h"

#include "data/database.h"
#include "reports/monthsums.h"
#include "reports/selection.h"

#include <vector>

namespace zirp::reports {

namespace {
struct SummarySource {
    const char *table;
    const char *plateColumn;
    QStringList sums;     // source columns summed, in value column order
    bool whole;           // rounded to whole numbers
};

SummarySource sourceOf(SummaryKind kind)
{
    switch (kind) {
    case SummaryKind::Trip:
        return {"utazas", "rendszam", {QStringLiteral("km"), QStringLiteral("liter"), QStringLiteral("forint")}, true};
    case SummaryKind::Refuelling:
        return {"tankolas", "rsz", {QStringLiteral("liter"), QStringLiteral("fizetendo")}, false};
    case SummaryKind::Service:
        return {"szerviz", "rsz", {QStringLiteral("fizetendo")}, false};
    case SummaryKind::Vignette:
        return {"matrica", "rsz", {QStringLiteral("osszeg")}, false};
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

    MonthSums months;
    if (!sumByMonth(src.table, src.plateColumn, src.sums, plate, yearRange(year), months, error))
        return t;
    std::vector<double> yearTotal(src.sums.size(), 0.0);
    for (int m = 1; m <= 12; ++m) {
        for (size_t c = 0; c < yearTotal.size(); ++c)
            yearTotal[c] += months.values[m][c];
    }
    auto figures = [&](const std::vector<double> &values) {
        QVariantList row;
        for (double v : values)
            row << (src.whole ? QVariant(roundHalfEven(v)) : QVariant(v));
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
