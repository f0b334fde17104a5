#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace zirp::report {

// Rows of a printout: column names and rows of values. The report data routines fill it,
// the report engine prints it without ever seeing SQL.
struct DataTable {
    QStringList columns;
    QList<QVariantList> rows;

    int columnIndex(const QString &column) const { return int(columns.indexOf(column)); }
    // Null for an unknown column or a row out of range.
    QVariant value(int row, const QString &column) const;
    int rowCount() const { return int(rows.size()); }
    void addRow(const QVariantList &row) { rows.append(row); }
};

} // namespace zirp::report
