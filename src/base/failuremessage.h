#pragma once
#include <QString>

namespace zirp {

// What a user reads about a failed statement: a constraint failure the user can cause (a plate
// stored twice, a missing value, a locked or full database) becomes a Hungarian sentence of its
// own; any other reason follows `failedAction` ("Az adatok mentése nem sikerült") after a colon.
QString failureMessage(const QString &failedAction, const QString &reason);

} // namespace zirp
