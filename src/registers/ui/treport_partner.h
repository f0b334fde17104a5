#pragma once
#include "base/engine/report.h"

#include <QString>

namespace zirp {

// The listing of one car's destinations: A4 portrait, the car block under the title, one row
// per destination with its distance and, when asked, its comment on a second line.
class Treport_partner : public report::Report {
public:
    Treport_partner(const QString &plate, bool printComments);
};

} // namespace zirp
