#pragma once
#include "data/database.h"

#include <QString>
#include <QStringList>
#include <array>
#include <vector>

namespace zirp::reports {

// Sums of some columns of a car's rows in one register, by month of the stored date:
// values[m][c] is the sum of columns[c] in month m (1..12); months without rows are 0.
struct MonthSums {
    std::array<std::vector<double>, 13> values;
};

// `table` and `plateColumn` are the program's own names, never input. On a failing statement
// `error` gets the database's reason and false comes back.
bool sumByMonth(const char *table, const char *plateColumn, const QStringList &columns, const QString &plate,
                const DateRange &range, MonthSums &out, QString *error);

} // namespace zirp::reports
