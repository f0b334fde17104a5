#include "reports/summaries.h"

#include "data/database.h"
#include "reports/selection.h"

#include <QSqlError>
#include <QSqlQuery>
#include <array>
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

    // One pass over the year, grouped by the month of the stored date.
    QStringList sums;
    for (const QString &c : src.sums)
        sums << QStringLiteral("COALESCE(SUM(%1), 0)").arg(c);
    QString reason;
    QSqlQuery q = run(QStringLiteral("SELECT CAST(substr(datum, 6, 2) AS INTEGER), %1 FROM %2 WHERE %3 = ? AND %4 "
                                     "GROUP BY 1")
                          .arg(sums.join(QStringLiteral(", ")), QLatin1String(src.table),
                               QLatin1String(src.plateColumn), periodConditionSql()),
                      QVariantList{plate} + yearRange(year).binds(), &reason);
    if (!q.isActive()) {
        if (error)
            *error = reason;
        return t;
    }
    const int n = int(src.sums.size());
    std::array<std::vector<double>, 12> months;
    for (auto &m : months)
        m.assign(n, 0.0);
    std::vector<double> yearTotal(n, 0.0);
    while (q.next()) {
        const int m = q.value(0).toInt();
        if (m < 1 || m > 12)
            continue;
        for (int c = 0; c < n; ++c) {
            months[m - 1][c] = q.value(c + 1).toDouble();
            yearTotal[c] += months[m - 1][c];
        }
    }
    if (q.lastError().isValid()) {
        if (error)
            *error = q.lastError().text();
        return t;
    }
    auto figures = [&](const std::vector<double> &values) {
        QVariantList row;
        for (double v : values)
            row << (src.whole ? QVariant(roundHalfEven(v)) : QVariant(v));
        return row;
    };
    for (int m = 0; m < 12; ++m)
        t.addRow(QVariantList{monthName(m + 1)} + figures(months[m]));
    // The year is rounded as a whole, not as the sum of the rounded months.
    t.addRow(QVariantList{QStringLiteral("Összesen:")} + figures(yearTotal));
    if (error)
        error->clear();
    return t;
}

} // namespace zirp::reports
