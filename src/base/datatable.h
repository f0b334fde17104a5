#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace zirp {

// Rows of a list or a printout: column names and rows of values. The rules fill it; the
// register grids and the report engine show it without ever seeing SQL.
struct DataTable {
    QStringList columns;
    QList<QVariantList> rows;

    int columnIndex(const QString &column) const { return int(columns.indexOf(column)); }
    // Null for an unknown column or a row out of range.
    QVariant value(int row, const QString &column) const;
    int rowCount() const { return int(rows.size()); }
    void addRow(const QVariantList &row) { rows.append(row); }
};

} // namespace zirp
