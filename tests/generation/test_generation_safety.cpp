/*
 * Checks that trip generation refuses targets that would book too many trips or that lie outside
 * the target field. The checks go both through RunGeneration directly and through the
 * Tkonyveles_generalt window, and the window's stop button must end a running generation. The
 * refusal rests on a trip estimate compared against kMaxTripsPerDay for each day of the period,
 * and it must come before any trip is written. Each test starts from a car with no partners and
 * adds the one destination it needs.
 */
#include "base/regional.h"
#include "base/ui/prompt.h"
#include "base/ui/radiogroup.h"
#include "common/testdb.h"
#include "data/database.h"
#include "generation/generation.h"
#include "generation/ui/tkonyveles_generalt.h"

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace zirp;
using zirp::test::DbTest;

namespace {

const QString kPlate = QStringLiteral("RUN001");

class GenerationSafety : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        test::addCar(kPlate, 1, 7.5, 1);
    }

    GenerationRequest request(LimitKind kind, qint64 target) const
    {
        GenerationRequest r;
        r.plate = kPlate;
        r.norm = 7.5;
        r.fuelType = 1;
        r.period = PeriodKind::Month;
        r.date = QDate(2024, 1, 15);
        r.dayChoice = DayChoice::AnyDay;
        r.limitKind = kind;
        r.target = target;
        r.seed = 11;
        return r;
    }

    qint64 trips() const { return scalarInt(QStringLiteral("SELECT COUNT(*) FROM utazas")); }
};

} // namespace

TEST_F(GenerationSafety, RunawayTargetIsRefusedBeforeAnyTrip)
{
    // One destination 3 km away and a month: the probe that once booked millions of trips.
    test::addPartner(kPlate, QStringLiteral("Közeli Kft."), 6, 3, 1);
    // Every limit kind goes through the same estimate, so all three must be refused before
    // booking.
    for (LimitKind kind : {LimitKind::Litres, LimitKind::Kilometres, LimitKind::Money}) {
        const GenerationResult r = RunGeneration(request(kind, kMaxGenerationTarget));
        EXPECT_EQ(r.status, GenerationStatus::TooManyTrips) << int(kind);
        // January has 31 days, so the estimate must exceed the per-day bound times 31. The message
        // must quote that estimate in regional format.
        EXPECT_GT(r.estimatedTrips, qint64(kMaxTripsPerDay) * 31) << int(kind);
        EXPECT_TRUE(r.message.contains(regional::formatInt(r.estimatedTrips))) << r.message.toStdString();
        EXPECT_EQ(r.tripsBooked, 0);
        EXPECT_EQ(trips(), 0);
    }
}

TEST_F(GenerationSafety, TheBoundIsFiftyTripsPerEligibleDay)
{
    test::addPartner(kPlate, QStringLiteral("Tíz Kft."), 6, 10, 1);  // 20 km a trip
    struct Case {
        qint64 target;
        GenerationStatus status;
    };
    // 31 days × 50 = 1550 trips; 0.995 × target ÷ 20 is the estimate.
    const Case cases[] = {{31100, GenerationStatus::Finished}, {31200, GenerationStatus::TooManyTrips}};
    for (const Case &c : cases) {
        exec(QStringLiteral("DELETE FROM utazas"));
        const GenerationResult r = RunGeneration(request(LimitKind::Kilometres, c.target));
        EXPECT_EQ(r.status, c.status) << c.target;
        EXPECT_EQ(r.estimatedTrips, estimateTrips(0.995 * c.target, 20)) << c.target;
    }
    // The estimate rounds up, so 100 ÷ 30 gives 4. A zero target or a zero trip length yields 0.
    EXPECT_EQ(estimateTrips(100, 30), 4);
    EXPECT_EQ(estimateTrips(0, 30), 0);
    EXPECT_EQ(estimateTrips(100, 0), 0);
}

TEST_F(GenerationSafety, TargetsBeyondTheFieldAreRefusedWhoeverAsks)
{
    test::addPartner(kPlate, QStringLiteral("Tíz Kft."), 6, 10, 1);
    // A value just above the maximum, a negative value and the largest qint64 are all refused as
    // InvalidTarget, with nothing booked.
    for (qint64 target : {kMaxGenerationTarget + 1, qint64(-5), std::numeric_limits<qint64>::max()}) {
        const GenerationResult r = RunGeneration(request(LimitKind::Kilometres, target));
        EXPECT_EQ(r.status, GenerationStatus::InvalidTarget) << target;
        EXPECT_EQ(trips(), 0);
    }
    // The window-side input check refuses the nine-digit text as well and asks for focus on the
    // target field.
    const GenerationInputCheck check = checkGenerationInputs({true, 1, 0, 1, 0, QStringLiteral("100000000")});
    EXPECT_FALSE(check.ok());
    EXPECT_TRUE(check.focusTarget);
    EXPECT_TRUE(check.message.startsWith(QStringLiteral("A megadott limit (100000000) túl nagy")));
}

TEST_F(GenerationSafety, TheStopButtonEndsARunAndSaysWhatWasBooked)
{
    test::addPartner(kPlate, QStringLiteral("Harminc Kft."), 12, 30, 1);  // 60 km a trip
    Tkonyveles_generalt w;
    w.setSeed(5);
    w.show();
    const auto items = w.ListBox1->findItems(kPlate, Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1);
    w.ListBox1->setCurrentItem(items.first());
    items.first()->setSelected(true);
    w.RadioGroup1->button(0)->click();  // a whole year
    w.datum->setDate(QDate(2024, 6, 1));
    w.RadioGroup2->button(0)->click();
    w.RadioGroup3->button(1)->click();  // kilometres
    w.RadioGroup4->button(0)->click();
    QTest::keyClicks(w.limit, "1080000");  // about 18 000 trips: within the bound, far from done in 30 ms
    EXPECT_FALSE(w.Leallitas->isEnabled());

    // The user presses "Leállítás" once the run has shown progress.
    QTimer stopper;
    bool pressed = false;
    // The timer fires while the generate click is still running, which works only because the run
    // keeps processing events. It presses stop once, after the progress label has left zero.
    QObject::connect(&stopper, &QTimer::timeout, [&] {
        if (!pressed && w.Leallitas->isEnabled() && !w.Label4->text().startsWith(QStringLiteral("Jelenleg: 0 "))) {
            pressed = true;
            QTest::mouseClick(w.Leallitas, Qt::LeftButton);
        }
    });
    stopper.start(1);
    prompt::clearShown();
    QTest::mouseClick(w.Button2, Qt::LeftButton);
    stopper.stop();

    ASSERT_TRUE(pressed);
    const qint64 booked = trips();
    EXPECT_GT(booked, 0);
    // The booked distance stays below 99.5 % of the 1 080 000 km target, showing the run ended
    // early.
    EXPECT_LT(scalarInt(QStringLiteral("SELECT SUM(km) FROM utazas")), 1080000 * 995 / 1000);
    ASSERT_EQ(prompt::shown().size(), 1);
    EXPECT_EQ(prompt::shown().first().kind, prompt::Kind::Information);
    // The closing message must count the trips actually in the table, formatted by
    // regional::formatInt.
    EXPECT_TRUE(prompt::shown().first().text.startsWith(
        QStringLiteral("A generálás leállítva: %1 utazás került könyvelésre").arg(regional::formatInt(booked))))
        << prompt::shown().first().text.toStdString();
    EXPECT_FALSE(w.Leallitas->isEnabled());
    EXPECT_TRUE(w.Button1->isEnabled());
}

TEST_F(GenerationSafety, TheWindowRefusesARunawayAndLetsTheUserCorrectIt)
{
    test::addPartner(kPlate, QStringLiteral("Közeli Kft."), 6, 3, 1);
    Tkonyveles_generalt w;
    w.show();
    const auto items = w.ListBox1->findItems(kPlate, Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1);
    w.ListBox1->setCurrentItem(items.first());
    items.first()->setSelected(true);
    w.RadioGroup1->button(1)->click();
    w.datum->setDate(QDate(2024, 1, 15));
    w.RadioGroup2->button(0)->click();
    w.RadioGroup3->button(2)->click();  // litres
    w.RadioGroup4->button(0)->click();
    // Eight nines of litres against a 3 km partner lies within the field, so the refusal must come
    // from the estimate, which the message names.
    QTest::keyClicks(w.limit, "99999999");
    prompt::clearShown();
    QTest::mouseClick(w.Button2, Qt::LeftButton);
    ASSERT_EQ(prompt::shownTexts().size(), 1);
    EXPECT_TRUE(prompt::shownTexts().first().contains(QStringLiteral("becslés szerint")));
    EXPECT_EQ(trips(), 0);
    // Button2 stays enabled so the user can correct the limit and try again.
    EXPECT_TRUE(w.Button2->isEnabled());
}
