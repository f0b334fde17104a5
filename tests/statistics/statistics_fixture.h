/*
 * Helpers that insert refuelling rows into tankolas and trip rows into utazas through exec, plus
 * PrintTo overloads so GoogleTest prints QString and Bar values readably when an expectation
 * fails.
 */
#pragma once
// Refuellings and trips typed straight into the tables, as the registers would have stored them.
#include "common/testdb.h"
#include "data/database.h"
#include "statistics/chartdata.h"

#include <QVariant>
#include <ostream>

inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace zirp::statistics {
inline void PrintTo(const Bar &b, std::ostream *os)
{
    *os << "{" << b.position << ", " << b.value << ", \"" << b.label.toStdString() << "\"}";
}
} // namespace zirp::statistics

namespace zirp::test {

// Fuel type 1, an empty invoice number and a null note are fixed; place defaults to a null
// QVariant, stored as NULL. ASSERT_TRUE here returns only from this helper, not from the calling
// test.
inline void addRefuelling(const QString &plate, const QString &date, qint64 km, double litres, double unitPrice,
                          double amount, const QVariant &place = QVariant())
{
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO tankolas (rsz, datum, kmoraallas, uzemanyagtipus, liter, egysegar, "
                                    "fizetendo, szamlaszam, helyszin, megjegyzes) VALUES (?, ?, ?, 1, ?, ?, ?, '', ?, NULL)"),
                     {plate, date, km, litres, unitPrice, amount, place}));
}

inline void addTrip(const QString &plate, const QString &date, int km, int cost)
{
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO utazas (rendszam, datum, km, liter, forint, odavissza, partnernev) "
                                    "VALUES (?, ?, ?, 0, ?, 0, 'Alfa Kft')"),
                     {plate, date, km, cost}));
}

} // namespace zirp::test
