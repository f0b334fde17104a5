/*
 * Throttles progress reports of long work. due lets one report through per interval and restarts
 * the clock, and report then notifies the listener and answers whether the work should go on.
 */
#include "base/longjob.h"

#include <algorithm>

namespace zirp {

int JobProgress::percent() const
{
    if (total <= 0)
        return 0;
    return int(std::clamp<qint64>(done * 100 / total, 0, 100));
}

bool LongJob::due(bool force)
{
    // A clock never started lets the first report through. An interval of zero or less lets every
    // report through.
    if (!force && m_intervalMs > 0 && m_clock.isValid() && m_clock.elapsed() < m_intervalMs)
        return false;
    m_clock.start();
    return true;
}

void LongJob::notify(const JobProgress &progress)
{
    if (m_listener)
        m_listener(progress);
}

bool LongJob::report(const JobProgress &progress, bool force)
{
    if (due(force))
        notify(progress);
    return goOn();
}

} // namespace zirp
