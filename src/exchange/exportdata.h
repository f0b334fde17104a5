#pragma once
#include "base/settings.h"

#include <QPair>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

namespace zirp::exchange {

// The kinds of data the export offers, in the order of the kind list.
// Readings are the car's own odometer readings (`kmora`); they travel in the files, not in the package.
enum class ExportKind { Partners = 0, Trips, Refuellings, Services, Vignettes, Readings, Package };

// How a stored value is shown: dates and numbers take the regional forms in the text
// formats, and stay numbers and dates in the workbook.
enum class CellType { Text, Integer, Decimal, Date, Flag };

struct ExportColumn {
    CellType type;
    QString csvTitle;
    QString htmlTitle;  // also the workbook's title
    QString xmlName;
};

using ExportRowVisitor = std::function<bool(qsizetype, const QVariantList &)>;

// One kind of one car's rows, ready for any writer. Values are as stored: texts, numbers,
// dates as YYYY-MM-DD text, flags as 0/1; null where the database has null.
// A loaded table keeps its rows in the database: a writer has `stream` read them row by row as
// it writes, so memory does not grow with the car. A table built by hand holds `rows`.
struct ExportTable {
    QString xmlRow;
    QList<ExportColumn> columns;
    QList<QVariantList> rows;
    // Reads the rows afresh, in order, handing each to the visitor until it returns false;
    // false then, or with the database's reason when the read failed.
    std::function<bool(const ExportRowVisitor &, QString *)> stream;
    qsizetype count = 0;  // the rows `stream` finds, counted when loaded
    qsizetype size() const { return stream ? count : rows.size(); }
};

// Hands each row of the table to `visit` in order (its index from 0); stops early when `visit`
// returns false. False then, or when the read fails (with the database's reason in `error`).
bool forEachExportRow(const ExportTable &table, const ExportRowVisitor &visit, QString *error = nullptr);

QString kindText(ExportKind kind);
// Plates of every car that has a row of any kind, in plate order.
QStringList exportPlates();
// The same plates, each with its car's "owner (type)" (empty for a plate left without its car).
QList<QPair<QString, QString>> exportCars();
// The kinds offered for a car: those with rows, then always the package.
QList<ExportKind> offeredKinds(const QString &plate);
// The format items of a kind: the four files, or "IZD" for the package.
QStringList formatItems(ExportKind kind);

// Prepares the car's rows of one kind (not the package): counts them and keeps the statement
// that reads them (destinations, few and sorted by the Hungarian collator, are read here).
// False with the database's reason.
bool loadExportTable(ExportKind kind, const QString &plate, const Settings &settings, ExportTable *out,
                     QString *error = nullptr);

// A value as the text formats write it: regional date, decimal comma, "True"/"False", empty for null.
QString cellText(CellType type, const QVariant &value);

} // namespace zirp::exchange
