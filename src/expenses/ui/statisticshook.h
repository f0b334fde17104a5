#pragma once
#include <QString>

class QWidget;

namespace zirp {

// Opens the statistics window modally for a car with a chart kind (1 fuel prices by station,
// 2 average consumptions, 3 refuelling kilometres, 6 cost per km).
void showStatisticsFor(QWidget *parent, int kind, const QString &plate);

} // namespace zirp
