/*
 * Runs a query on a private in-memory SQLite connection and turns the result into a DataTable,
 * checking that the named date column holds QDate values, that a NULL date stays null and displays
 * as empty, and that an unknown column or a row past the end gives a null value.
 */
#include "data/datatable.h"
#include "base/engine/report.h"

#include <QDate>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace zirp::report;

TEST(DataTable, FilledFromAQueryWithStoredDatesAsDates)
{
    {
        // A named connection keeps this test apart from the default connection.
        QSqlDatabase conn = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("datatable"));
        conn.setDatabaseName(QStringLiteral(":memory:"));
        ASSERT_TRUE(conn.open());
        QSqlQuery q(conn);
        ASSERT_TRUE(q.exec(QStringLiteral("CREATE TABLE t (datum TEXT, nev TEXT, km INTEGER)")));
        ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO t VALUES ('2024-01-05', 'Győr', 120), (NULL, 'Pápa', 0)")));
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT datum, nev, km FROM t ORDER BY km DESC")));

        // Only the columns listed here are turned into dates; the other columns keep their values.
        const DataTable t = tableFromQuery(q, {QStringLiteral("datum")});
        EXPECT_EQ(t.columns, QStringList({QStringLiteral("datum"), QStringLiteral("nev"), QStringLiteral("km")}));
        ASSERT_EQ(t.rowCount(), 2);
        EXPECT_EQ(t.value(0, QStringLiteral("datum")).toDate(), QDate(2024, 1, 5));
        EXPECT_EQ(displayText(t.value(0, QStringLiteral("datum"))), QStringLiteral("2024.01.05"));
        EXPECT_TRUE(t.value(1, QStringLiteral("datum")).isNull());
        EXPECT_EQ(displayText(t.value(1, QStringLiteral("datum"))), QString());
        EXPECT_EQ(t.value(1, QStringLiteral("nev")).toString(), QStringLiteral("Pápa"));
        EXPECT_EQ(t.value(0, QStringLiteral("km")).toInt(), 120);
        EXPECT_TRUE(t.value(0, QStringLiteral("nincs")).isNull());
        EXPECT_TRUE(t.value(2, QStringLiteral("nev")).isNull());
    }
    // removeDatabase is called after the scope has closed, so the connection and the query no
    // longer exist and Qt has nothing open to warn about.
    QSqlDatabase::removeDatabase(QStringLiteral("datatable"));
}
