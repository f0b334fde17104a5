#pragma once
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace zirp {

// Row counts of the user tables, read by the main window's refresh.
struct TableCounts {
    qint64 uzemanyag = 0, autok = 0, tankolas = 0, partner = 0, utazas = 0, szerviz = 0, matrica = 0,
           figyelmeztetes = 0;
};
// Counts in the fixed order; a count that fails stays 0 and the others are still made.
TableCounts countUserTables();

// Row counts of the reference tables, counted once per run.
struct ReferenceCounts {
    qint64 varos = 0, tavolsag = 0, utcanevek = 0, vezeteknevek = 0, keresztnevek = 0;
};
ReferenceCounts countReferenceTables();

// Which menu commands the data allow.
struct MenuEnabling {
    bool carRegister = false;     // at least one fuel price
    bool perCarCommands = false;  // destinations, expense registers, warnings, export: a car
    bool booking = false;         // both booking commands: a destination and a fuel price
    bool reports = false;         // a trip, refuelling, service or vignette
};
MenuEnabling menuEnablingFor(const TableCounts &c);

QString statusLineText(const TableCounts &c, const ReferenceCounts &r);

// Plates of cars whose registration or environmental card expires within 30 days (or has).
QStringList carsWithExpiringDocuments(const QDateTime &now = QDateTime::currentDateTime());
QString expiringDocumentMessage(const QString &plate);

} // namespace zirp
