#pragma once
#include "base/engine/report.h"

#include <QString>

namespace zirp {

// The listing of one car's destinations: A4 portrait, the car block under the title, one row
// per destination with its distance and, when asked, its comment on a second line.
class DestinationListPrintout : public report::Report {
public:
    DestinationListPrintout(const QString &plate, bool printComments);
    QString loadError;  // the database's reason when the rows could not be read
};

} // namespace zirp
