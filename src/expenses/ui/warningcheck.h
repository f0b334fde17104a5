#pragma once
#include <QDateTime>

class QWidget;

namespace zirp {

// The odometer and date warning check that closes every refresh of the main window: asks about
// each due warning; any answer but Yes switches the warning off at once.
void runWarningCheck(QWidget *parent, const QDateTime &now = QDateTime::currentDateTime());

} // namespace zirp
