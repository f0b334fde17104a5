/*
 * Builds the trip log: its options, title, rows, totals and printed summary texts. tripLogRows
 * reads the car's trips of a period into a table whose columns the other functions find by name.
 * tripLogTotals adds that table up, and tripLogSummaryTexts formats the totals as the options
 * allow. TripLogOptions::fromAppState returns a copy of the settings taken at the call.
 */
#include "reports/triplog.h"

#include "base/appstate.h"
#include "base/regional.h"
#include "data/valuerules.h"

#include <QSqlError>
#include <QSqlQuery>
#include <cmath>

namespace zirp::reports {

TripLogOptions TripLogOptions::fromAppState()
{
    const Settings &s = appState().settings;
    TripLogOptions o;
    o.printpartner = s.printpartner;
    o.printliter = s.printliter;
    o.printkm = s.printkm;
    o.printforint = s.printforint;
    o.printcommentutazas = s.printcommentutazas;
    // menetlevel comes from the application state itself, not from its settings.
    o.menetlevel = appState().menetlevel;
    o.money = s.money;
    o.shortmoney = s.shortmoney;
    return o;
}

QString roundTripMarker(const QVariant &korut, const QVariant &korutid)
{
    // The kind is trimmed and upper-cased, so " e" counts as E; any other letter or an empty value
    // gives no marker.
    const QString kind = korut.toString().trimmed().toUpper();
    const QString number = QStringLiteral(" (") + korutid.toString() + u')';
    if (kind == u"E")
        return QStringLiteral("\\ eleje") + number;
    if (kind == u"K")
        return QStringLiteral("| állomás") + number;
    if (kind == u"V")
        return QStringLiteral("/ vége") + number;
    return {};
}

QString tripLogTitle(const QString &plate, const Period &period, bool menetlevel)
{
    // The quarter ending "i " is joined to the period text with no blank before it, while month
    // and year endings start with one.
    QString ending = period.kind == PeriodKind::Month     ? QStringLiteral(" havi ")
                     : period.kind == PeriodKind::Quarter ? QStringLiteral("i ")
                                                          : QStringLiteral(" évi ");
    ending += menetlevel ? QStringLiteral("menetlevél nyilvántartása") : QStringLiteral("útnyilvántartása");
    return QStringLiteral("A(z) ") + plate + QStringLiteral(" rendszámú gépjármű ") + period.text + ending;
}

report::DataTable tripLogRows(const QString &plate, const Period &period, QString *error)
{
    report::DataTable t;
    t.columns = {QStringLiteral("id"),    QStringLiteral("datum"),  QStringLiteral("partnernev"),
                 QStringLiteral("partnercim"), QStringLiteral("varos"), QStringLiteral("km"),
                 QStringLiteral("liter"), QStringLiteral("forint"), QStringLiteral("odavissza"),
                 QStringLiteral("korut"), QStringLiteral("comment")};
    // A row another tool left out of range would print a wrong total or vanish from the log: the
    // log stops at it and names it instead.
    if (!rowsFitForReport(QStringLiteral("utazas"), plate, error))
        return t;
    // The plate comes first in the binds, followed by the two period binds for the BETWEEN
    // placeholders, in the order they appear in the statement.
    QString reason;
    // The town comes from a left join, so a trip without a matching town still prints, with its
    // town cell reading "() ".
    QSqlQuery q = run(QStringLiteral(
        "SELECT u.id, u.datum, u.partnernev, u.partnercim, v.orszagkod, v.megnevezes, u.km, u.liter, u.forint, "
        "u.odavissza, u.korut, u.korutid, u.comment "
        "FROM utazas u LEFT JOIN varos v ON v.id = u.partnervaros "
        "WHERE u.rendszam = ? AND ") + periodConditionSql(QStringLiteral("u.datum"))
        + QStringLiteral(" ORDER BY u.datum, u.id"),
        QVariantList{plate} + periodBinds(period), &reason);
    if (!q.isActive()) {
        if (error)
            *error = reason;
        return t;
    }
    while (q.next()) {
        // Query columns 4 and 5 are the town's country code and name.
        const QString town = u'(' + q.value(4).toString() + QStringLiteral(") ") + q.value(5).toString();
        // The values follow the order of t.columns. Query columns 10 and 11 (korut and korutid)
        // merge into one marker cell, so 13 query columns give 11 cells.
        t.addRow({q.value(0), dateFromSql(q.value(1)), q.value(2), q.value(3), town, q.value(6).toLongLong(),
                  q.value(7).toDouble(), q.value(8).toLongLong(),
                  q.value(9).toInt() != 0 ? QStringLiteral("Igen") : QStringLiteral("Nem"),
                  roundTripMarker(q.value(10), q.value(11)), q.value(12)});
    }
    // An error while stepping discards the rows read so far, so the caller gets the columns and no
    // rows, never a partial log.
    if (q.lastError().isValid()) {
        if (error)
            *error = q.lastError().text();
        return report::DataTable{t.columns, {}};
    }
    // On success the error is cleared, so a caller can reuse the same string.
    if (error)
        error->clear();
    return t;
}

TripLogTotals tripLogTotals(const report::DataTable &rows)
{
    TripLogTotals totals;
    // A missing column gives an index that QList::value cannot use, so it yields a null value that
    // adds as zero.
    const int km = rows.columnIndex(QStringLiteral("km"));
    const int liter = rows.columnIndex(QStringLiteral("liter"));
    const int forint = rows.columnIndex(QStringLiteral("forint"));
    // Litres are stored to two decimals: add them as hundredths so the total is exact.
    qint64 hundredths = 0;
    for (const QVariantList &r : rows.rows) {
        totals.km += r.value(km).toLongLong();
        // Each row is rounded to whole hundredths before adding: 0.1 and 0.2 give 10 + 20 = 30,
        // which is exactly 0.30.
        hundredths += qint64(std::llround(r.value(liter).toDouble() * 100));
        totals.forint += r.value(forint).toLongLong();
    }
    totals.liter = double(hundredths) / 100.0;
    return totals;
}

QString wholeMask()
{
    return QStringLiteral("### ### ###;'';*");
}

QString literMask()
{
    return QStringLiteral("#,##0.#0");
}

TripLogSummaryTexts tripLogSummaryTexts(const TripLogTotals &totals, const TripLogOptions &options)
{
    TripLogSummaryTexts t;
    // Each figure and its unit are filled only when the matching flag is on, and otherwise stay
    // empty.
    if (options.printkm) {
        t.km = regional::formatNumber(double(totals.km), wholeMask());
        t.kmUnit = QStringLiteral("Km");
    }
    if (options.printliter) {
        t.liter = regional::formatNumber(totals.liter, literMask());
        t.literUnit = QStringLiteral("Liter");
    }
    if (options.printforint) {
        t.forint = regional::formatNumber(double(totals.forint), wholeMask());
        // The short currency name serves as the unit, and the long name goes into the amount line
        // written in words.
        t.forintUnit = options.shortmoney;
        t.amountLine = amountLine(totals.forint, options.money);
    }
    return t;
}

} // namespace zirp::reports
