#pragma once
#include "data/datatable.h"
#include "reports/selection.h"

#include <QString>
#include <QVariant>

namespace zirp::reports {

// The settings the trip log reads, as a value (the report never looks at the main window).
struct TripLogOptions {
    bool printpartner = true;
    bool printliter = true;
    bool printkm = true;
    bool printforint = true;
    bool printcommentutazas = true;
    bool menetlevel = false;
    QString money = QStringLiteral("Forint");
    QString shortmoney = QStringLiteral("Ft");

    static TripLogOptions fromAppState();
};

// "\ eleje (12)", "| állomás (12)", "/ vége (12)" for the legs of a round trip; empty otherwise.
QString roundTripMarker(const QVariant &korut, const QVariant &korutid);

// "A(z) ABC123 rendszámú gépjármű 2006.11 havi útnyilvántartása" and its variants.
QString tripLogTitle(const QString &plate, const Period &period, bool menetlevel);

// The car's trips in the period by date and id, as the log prints them. Columns:
// id, datum (QDate), partnernev, partnercim, varos ("(HUN) Győr"), km, liter, forint,
// odavissza ("Igen"/"Nem"), korut (the round trip marker), comment.
// On a failing statement the table is empty and `error` holds the database's reason.
report::DataTable tripLogRows(const QString &plate, const Period &period, QString *error = nullptr);

struct TripLogTotals {
    qint64 km = 0;
    double liter = 0;   // to two decimals
    qint64 forint = 0;
};
TripLogTotals tripLogTotals(const report::DataTable &rows);

// The summary line as printed: figures through their masks, empty where a print flag is off;
// the amount line only with printforint.
struct TripLogSummaryTexts {
    QString km, kmUnit;
    QString liter, literUnit;
    QString forint, forintUnit;
    QString amountLine;
};
TripLogSummaryTexts tripLogSummaryTexts(const TripLogTotals &totals, const TripLogOptions &options);

// The masks of the log's figures.
QString wholeMask();  // "### ### ###;'';*": grouped by blanks, negative empty, zero "*"
QString literMask();  // "#,##0.#0"

} // namespace zirp::reports
