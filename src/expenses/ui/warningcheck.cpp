/*
 * Runs the expenses warning check, putting each of its questions to the user as a prompt titled
 * Figyelmeztetés. Any failures the check returns are then reported together, one per line, in a
 * single error prompt.
 */
#include "expenses/ui/warningcheck.h"

#include "base/ui/prompt.h"
#include "expenses/warnings.h"

namespace zirp {

void runWarningCheck(QWidget *parent, const QDateTime &now)
{
    const QStringList failures = expenses::checkWarnings(now, [parent](const QString &question) {
        return prompt::question(parent, question, QStringLiteral("Figyelmeztetés"));
    });
    if (!failures.isEmpty())
        prompt::error(parent, QStringLiteral("A figyelmeztetések ellenőrzése nem sikerült: ") + failures.join(u'\n'));
}

} // namespace zirp
