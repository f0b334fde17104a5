/*
 * Runs the trip generator and the partner generator under a LongJob whose listener records each
 * progress report and cancels the job from inside the callback. Both tests need each run to notice
 * the cancel after the report that triggered it and to keep whatever it had booked by then. The
 * fixture gives the car one partner 30 km away, so each generated trip is 60 km.
 */
#include "common/testdb.h"
#include "data/database.h"
#include "generation/generation.h"
#include "generation/partnergen.h"

#include <gtest/gtest.h>

// Both generators under the long-job protocol: what the watcher sees and that its stop stops.

using namespace zirp;
using zirp::test::DbTest;

namespace {

const QString kPlate = QStringLiteral("ABC123");

class GenerationJob : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        test::addCar(kPlate, 1, 7.5, 1);
        test::addPartner(kPlate, QStringLiteral("Alfa Kft."), 6, 30, 1);
    }
    GenerationRequest request() const
    {
        GenerationRequest r;
        r.plate = kPlate;
        r.norm = 7.5;
        r.fuelType = 1;
        r.period = PeriodKind::Month;
        r.date = QDate(2024, 1, 15);
        r.limitKind = LimitKind::Kilometres;
        r.target = 3000;
        r.seed = 11;
        return r;
    }
};

TEST_F(GenerationJob, StopFromTheWatcherEndsTheRunKeepingWhatWasBooked)
{
    LongJob job(0);
    QList<JobProgress> seen;
    job.setListener([&](const JobProgress &p) {
        seen << p;
        // The cancel is raised inside the listener, so the run sees it only once this report
        // returns. With 60 km trips, done reaches 300 at the fifth trip (5 × 60), so exactly five
        // trips stay booked.
        if (p.done >= 300)
            job.cancel();
    });
    const GenerationResult r = runGeneration(request(), job);
    EXPECT_EQ(r.status, GenerationStatus::Cancelled);
    EXPECT_EQ(r.tripsBooked, 5);  // 60 km each: stopped at the report of the fifth
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT COUNT(*) FROM utazas")), 5);
    ASSERT_GE(seen.size(), 2);
    // The first report comes before any trip is booked, with done at 0 and the whole 3000 km
    // target as total.
    EXPECT_EQ(seen.first().done, 0);
    EXPECT_EQ(seen.first().total, 3000);
    EXPECT_EQ(seen.first().text, generationProgressText(0, 3000));
    EXPECT_EQ(seen.last().text, generationProgressText(300, 3000));
}

TEST_F(GenerationJob, PartnerGenerationStopsWhenTheJobIsCancelled)
{
    NameTables tables;
    ASSERT_TRUE(NameTables::load(&tables));
    PartnerGenerator gen(tables, 5u);
    LongJob job(0);
    JobProgress last;
    job.setListener([&](const JobProgress &p) {
        last = p;
        if (p.done == 10)
            job.cancel();
    });
    const int before = int(scalarInt(QStringLiteral("SELECT COUNT(*) FROM partner")));
    const PartnerGenerationResult r = gen.run(kPlate, 1, 0, job);
    EXPECT_TRUE(r.cancelled);
    EXPECT_FALSE(r.failed);
    EXPECT_EQ(r.generated, 10);
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT COUNT(*) FROM partner")), before + 10);
    // The last report seen is the one that cancelled, so no further partner was written after it.
    EXPECT_EQ(last.done, 10);
    EXPECT_EQ(last.total, 500);
    EXPECT_TRUE(last.text.startsWith(QStringLiteral("Név:"))) << last.text.toStdString();
}

} // namespace
