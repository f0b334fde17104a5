/*
 * Looks up one DataTable cell by column name, giving a null QVariant outside its bounds.
 */
#include "base/datatable.h"

namespace zirp::report {

QVariant DataTable::value(int row, const QString &column) const
{
    const int c = columnIndex(column);
    if (row < 0 || row >= rows.size() || c < 0 || c >= rows[row].size())
        return {};
    return rows[row][c];
}

} // namespace zirp::report
