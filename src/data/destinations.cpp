#include "data/destinations.h"

namespace zirp {

QString destinationDistanceSql(const QString &alias)
{
    return QStringLiteral("(CASE WHEN %1.rendszamtavolsag <> 0 THEN %1.rendszamtavolsag ELSE %1.rendszamtavolsag2 END)")
        .arg(alias);
}

} // namespace zirp
