/*
 * Answers every statistics request with one information prompt, whatever kind or plate is passed.
 */
#include "expenses/ui/statisticshook.h"

#include "base/ui/prompt.h"

namespace zirp {

void showStatisticsFor(QWidget *parent, int kind, const QString &plate)
{
    Q_UNUSED(kind);
    Q_UNUSED(plate);
    prompt::information(parent, QStringLiteral("A statisztikák ebben a változatban még nem érhetők el."));
}

} // namespace zirp
