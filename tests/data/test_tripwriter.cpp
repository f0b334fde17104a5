/*
 * Tests how trips are written to the utazas table. Writing alone is all or nothing. Inside an
 * outer transaction the outer one decides. A TripWriter commits in batches and leaves the open
 * batch to its caller. Rows also have to read back through loadTrips unchanged. Several tests
 * install a trigger that aborts any insert of a 999 km trip; it stays in place for the rest of
 * that test.
 */
#include "common/testdb.h"
#include "data/database.h"
#include "data/trips.h"

#include <gtest/gtest.h>

using namespace zirp;
using zirp::test::DbTest;

namespace {

// Gives each trip an empty but non-null comment. QString() would be null, and the round-trip test
// keeps the two apart.
TripRow trip(int day, int km = 10)
{
    TripRow r;
    r.plate = QStringLiteral("ABC123");
    r.day = QDate(2024, 1, day);
    r.km = km;
    r.partnerName = QStringLiteral("Alfa Kft.");
    r.comment = QStringLiteral("");
    return r;
}

qint64 tripCount()
{
    return scalarInt(QStringLiteral("SELECT COUNT(*) FROM utazas"));
}

// Trips of 999 km are refused, as a full disk or a broken row would be.
void refuseLongTrips()
{
    // RAISE(ABORT) fails the insert with the message "refused".
    ASSERT_TRUE(exec(QStringLiteral("CREATE TRIGGER refused BEFORE INSERT ON utazas WHEN NEW.km = 999 "
                                    "BEGIN SELECT RAISE(ABORT, 'refused'); END")));
}

using TripWriterTest = DbTest;

TEST_F(TripWriterTest, WholeWriteIsAllOrNothing)
{
    refuseLongTrips();
    QString error;
    // The third row is refused, so neither of the first two stays and an error is set.
    EXPECT_FALSE(writeTripRows({trip(1), trip(2), trip(3, 999)}, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(tripCount(), 0);
    EXPECT_TRUE(writeTripRows({trip(1), trip(2)}, &error)) << error.toStdString();
    EXPECT_EQ(tripCount(), 2);
    // Depth 0 means the writer left no transaction open on either path.
    EXPECT_EQ(transactionDepth(db()), 0);
}

TEST_F(TripWriterTest, InsideAnOuterTransactionTheOuterDecides)
{
    // The writer works in a savepoint there: no BEGIN of its own, and the outer failure takes
    // its rows back with everything else.
    const bool outerOk = inTransaction([](QString *e) {
        QString inner;
        EXPECT_TRUE(writeTripRows({trip(1), trip(2)}, &inner)) << inner.toStdString();
        // The writer leaves no nesting of its own open once it returns, so only the outer
        // transaction remains.
        EXPECT_EQ(transactionDepth(db()), 1);
        // The outer failure reason is written only when a place for it is given.
        if (e) *e = QStringLiteral("outer refused");
        return false;
    });
    EXPECT_FALSE(outerOk);
    EXPECT_EQ(tripCount(), 0);

    // An inner failure takes back only the inner rows.
    refuseLongTrips();
    const bool ok = inTransaction([](QString *e) {
        if (!writeTripRows({trip(5)}, e))
            return false;
        // The refused day 7 also takes back day 6 from the same call, but day 5 from the first
        // call stays.
        EXPECT_FALSE(writeTripRows({trip(6), trip(7, 999)}));
        return true;
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(stringColumn(QStringLiteral("SELECT datum FROM utazas")), QStringList{QStringLiteral("2024-01-05")});
}

TEST_F(TripWriterTest, BatchesKeepWhatWasCommittedAndTheCallerDecidesOnTheOpenOne)
{
    refuseLongTrips();
    {
        // With the first policy field 2, the writer commits the first two rows before the third
        // write.
        TripWriter writer(BatchPolicy{2, 0});
        for (int d = 1; d <= 3; ++d)
            ASSERT_TRUE(writer.write(trip(d)));
        EXPECT_EQ(writer.batches().committedRows(), 2);  // the first batch is kept on its own
        // The refused row is a failed write, not a failed commit.
        EXPECT_FALSE(writer.write(trip(4, 999)));
        EXPECT_FALSE(writer.batches().commitFailed());
        // Discarding drops the open batch, which holds day 3, so only the two committed rows
        // remain.
        writer.discard();                                 // the open batch (day 3) goes
        EXPECT_EQ(writer.batches().writtenRows(), 2);
    }
    EXPECT_EQ(tripCount(), 2);
    {
        TripWriter writer(BatchPolicy{2, 0});
        ASSERT_TRUE(writer.write(trip(10)));
        EXPECT_FALSE(writer.write(trip(11, 999)));
        // Committing keeps day 10, which came before the refused row, so the table then holds
        // three trips.
        EXPECT_TRUE(writer.commit());                     // rows before the refused one stay
    }
    EXPECT_EQ(tripCount(), 3);
    EXPECT_EQ(transactionDepth(db()), 0);
}

TEST_F(TripWriterTest, RowsReadBackAsWritten)
{
    TripRow leg = trip(9, 120);
    leg.liters = 9.6;
    leg.cost = 6354;
    leg.thereAndBack = true;
    leg.partnerTown = 3;
    leg.partnerAddress = QStringLiteral("Fő tér 1.");
    leg.partnerId = 42;
    leg.leg = QStringLiteral("E");
    leg.roundTripId = 7;
    leg.comment = QStringLiteral("megjegyzés");
    TripRow generated = trip(10, 40);
    generated.comment = QString();  // generated trips carry no comment at all
    ASSERT_TRUE(writeTripRows({leg, generated}));
    // Exactly one row has NULL in all three columns: the generated trip. Its null comment and
    // missing round-trip id are stored as NULL, while the booked trip's values are not.
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT COUNT(*) FROM utazas WHERE comment IS NULL AND korut IS NULL "
                                       "AND korutid IS NULL")), 1);

    // The checks below take back.first() as day 9, so they depend on loadTrips returning day 9
    // first.
    const QList<TripRow> back = loadTrips(QStringLiteral("ABC123"), monthRange(2024, 1));
    ASSERT_EQ(back.size(), 2);
    const TripRow &r = back.first();
    EXPECT_GT(r.id, 0);
    EXPECT_EQ(r.day, leg.day);
    EXPECT_EQ(r.km, 120);
    EXPECT_DOUBLE_EQ(r.liters, 9.6);
    EXPECT_EQ(r.cost, 6354);
    EXPECT_TRUE(r.thereAndBack);
    EXPECT_EQ(r.partnerTown, 3);
    // The town name is looked up from town 3 in the test database.
    EXPECT_EQ(r.townName, QStringLiteral("Szeged"));
    EXPECT_EQ(r.partnerId, 42);
    EXPECT_EQ(r.leg, QStringLiteral("E"));
    EXPECT_EQ(r.roundTripId, 7);
    EXPECT_EQ(r.comment, QStringLiteral("megjegyzés"));
    EXPECT_FALSE(back.last().roundTripId.has_value());
    // A generated trip's missing comment stays missing, a booked trip's empty one stays empty.
    EXPECT_TRUE(back.last().comment.isNull());
    EXPECT_TRUE(back.last().leg.isNull());
    // An empty comment written as "" must read back empty, not null.
    TripRow blank = trip(11, 30);
    blank.comment = QStringLiteral("");
    ASSERT_TRUE(writeTripRows({blank}));
    const QList<TripRow> again = loadTrips(QStringLiteral("ABC123"), monthRange(2024, 1));
    ASSERT_EQ(again.size(), 3);
    EXPECT_FALSE(again.last().comment.isNull());
    EXPECT_TRUE(again.last().comment.isEmpty());
}

} // namespace
