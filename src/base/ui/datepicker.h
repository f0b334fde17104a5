#pragma once
#include <QDateEdit>

namespace zirp {

// A date picker in the regional short date form with a calendar drop-down, set to today.
QDateEdit *makeDatePicker(const QString &objectName, QWidget *parent);

} // namespace zirp
