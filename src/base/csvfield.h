#pragma once
#include <QString>

namespace zirp {

// One value of a ";"-separated line. A value holding ";", a quotation mark, CR or LF would break
// the line apart, so it goes into quotation marks with its own quotation marks doubled; every
// other value is written as it is.
QString csvField(const QString &value);

} // namespace zirp
