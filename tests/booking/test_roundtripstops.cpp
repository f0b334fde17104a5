// The round trip's stop list: the stops and the rows a list view shows stay one list,
// whatever is added or taken back.
#include "booking/bookingview.h"
#include "booking/roundtripstops.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace zirp;

namespace {

TripStop destination(int id, int town)
{
    TripStop s;
    s.id = id;
    s.town = town;
    return s;
}

// Plays a script on the list: a letter adds that destination ("a" is id 1 in town 10, "b" id 2
// in town 20, ...), "R" a rest day, "-" takes back the last stop.
void play(RoundTripStops &stops, const QString &script)
{
    for (const QString &step : script.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (step == QLatin1String("R")) {
            stops.addRestDay();
        } else if (step == QLatin1String("-")) {
            stops.removeLast();
        } else {
            const int n = step.at(0).unicode() - 'a' + 1;
            stops.addStop(destination(n, 10 * n), QStringLiteral("Partner ") + step);
        }
    }
}

QStringList shownRows(const QAbstractItemModel &model)
{
    QStringList rows;
    for (int r = 0; r < model.rowCount(); ++r)
        rows << model.index(r, 0).data().toString();
    return rows;
}

} // namespace

TEST(RoundTripStops, RowsFollowEveryAddAndTakeBack)
{
    const QString rest = restDayText();
    struct Case {
        const char *script;
        QStringList ids;
        QStringList rows;
        int lastDestinationTown;  // 0: none
        bool hasRestDay;
    } cases[] = {
        {"", {}, {}, 0, false},
        {"a b", {"1", "2"}, {"Partner a", "Partner b"}, 20, false},
        {"a R", {"1", "X"}, {"Partner a", rest}, 10, true},
        // The stop before a rest day is where the next leg starts.
        {"a b R R", {"1", "2", "X", "X"}, {"Partner a", "Partner b", rest, rest}, 20, true},
        {"a R b", {"1", "X", "2"}, {"Partner a", rest, "Partner b"}, 20, true},
        {"a R -", {"1"}, {"Partner a"}, 10, false},
        {"a b c - -", {"1"}, {"Partner a"}, 10, false},
        {"a b - - -", {}, {}, 0, false},
        {"- a", {"1"}, {"Partner a"}, 10, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.script);
        RoundTripStops stops;
        // Checks the model's own bookkeeping (insert and remove notices, row counts) on every change.
        QAbstractItemModelTester tester(&stops, QAbstractItemModelTester::FailureReportingMode::Fatal);
        play(stops, QString::fromLatin1(c.script));
        EXPECT_EQ(stops.ids(), c.ids);
        EXPECT_EQ(shownRows(stops), c.rows);
        EXPECT_EQ(stops.count(), c.ids.size());
        EXPECT_EQ(stops.stops().size(), c.ids.size());
        const TripStop *last = stops.lastDestination();
        EXPECT_EQ(last ? last->town : 0, c.lastDestinationTown);
        EXPECT_EQ(stops.hasRestDay(), c.hasRestDay);
        EXPECT_EQ(stops.isLastRow(stops.count() - 1), !c.ids.isEmpty());
        EXPECT_FALSE(stops.isLastRow(stops.count()));
    }
}

TEST(RoundTripStops, TakingBackFromAnEmptyListChangesNothing)
{
    RoundTripStops stops;
    QSignalSpy removed(&stops, &QAbstractItemModel::rowsRemoved);
    EXPECT_FALSE(stops.removeLast());
    EXPECT_EQ(removed.count(), 0);

    play(stops, QStringLiteral("a R"));
    EXPECT_TRUE(stops.removeLast());
    EXPECT_TRUE(stops.removeLast());
    EXPECT_FALSE(stops.removeLast());
    EXPECT_EQ(removed.count(), 2);
    EXPECT_TRUE(stops.isEmpty());
}

TEST(RoundTripStops, ClearEmptiesTheViewToo)
{
    RoundTripStops stops;
    play(stops, QStringLiteral("a b R"));
    QSignalSpy reset(&stops, &QAbstractItemModel::modelReset);
    stops.clear();
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(stops.rowCount(), 0);
    EXPECT_TRUE(stops.ids().isEmpty());
    EXPECT_EQ(stops.lastDestination(), nullptr);
}
