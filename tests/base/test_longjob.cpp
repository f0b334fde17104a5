/*
 * Checks LongJob's throttled progress reports, its cancel flag and JobProgress percentages, with
 * each test building its own job. The listener sees a report only when the throttle lets it
 * through, while the return value of report tells the worker whether to go on.
 */
#include "base/longjob.h"

#include <QThread>
#include <gtest/gtest.h>

using zirp::JobProgress;
using zirp::LongJob;

namespace {

TEST(LongJob, ReportsPassAtMostOncePerIntervalUnlessForced)
{
    LongJob job(1000);
    QList<qint64> seen;
    job.setListener([&](const JobProgress &p) { seen << p.done; });
    for (int i = 1; i <= 50; ++i)
        EXPECT_TRUE(job.report({i, 50, {}}));
    // With an interval of 1000 the loop finishes inside the first interval, so only done=1 reaches
    // the listener. Forcing then lets 50 through at once.
    EXPECT_EQ(seen, QList<qint64>{1});  // the first one always shows
    EXPECT_TRUE(job.report({50, 50, {}}, true));
    EXPECT_EQ(seen, (QList<qint64>{1, 50}));

    LongJob everyTime(0);
    int calls = 0;
    everyTime.setListener([&](const JobProgress &) { ++calls; });
    for (int i = 0; i < 5; ++i)
        everyTime.report({i, 5, {}});
    EXPECT_EQ(calls, 5);
}

TEST(LongJob, CancelStopsTheWorkAtItsNextReportEvenWhenThrottled)
{
    LongJob job(1000);
    job.setListener([&](const JobProgress &p) {
        if (p.done == 1)
            job.cancel();  // as a stop button clicked while the first report shows
    });
    // The cancel made inside the listener already makes this first report return false.
    EXPECT_FALSE(job.report({1, 10, {}}));
    EXPECT_FALSE(job.report({2, 10, {}}));  // not shown, still stopped
    EXPECT_FALSE(job.goOn());
}

TEST(LongJob, PercentOfKnownAndUnknownTotals)
{
    EXPECT_EQ((JobProgress{1, 3, {}}.percent()), 33);
    EXPECT_EQ((JobProgress{5, 0, {}}.percent()), 0);
    // A done above the total is capped at 100, a total of 0 gives 0, and 1 of 3 gives 33.
    EXPECT_EQ((JobProgress{7, 5, {}}.percent()), 100);
}

} // namespace
