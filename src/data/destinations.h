#pragma once
#include <QString>

namespace zirp {

// SQL for a destination's distance from its car's home town: the distance the user typed
// (`rendszamtavolsag`), or the one found in the distance table when nothing was typed.
// `alias` names the partner table in the statement.
QString destinationDistanceSql(const QString &alias = QStringLiteral("p"));

} // namespace zirp
