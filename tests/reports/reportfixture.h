/*
 * Rows that the report tests insert: trips into utazas, refuellings into tankolas, services into
 * szerviz, vignettes into matrica, and a report car with its permit numbers and expiry dates. Each
 * helper runs one statement through exec. On failure it records a non-fatal gtest failure with the
 * database error text, so the test goes on. PrintTo makes gtest print QString values as quoted
 * text. Trip carries defaults for everything except date and amounts, so a test sets only what it
 * checks.
 */
#pragma once
// Rows for the report tests: a car with permits and a few trips and expenses.
#include "common/testdb.h"
#include "data/database.h"

#include <QString>
#include <QVariant>
#include <gtest/gtest.h>
#include <ostream>

// Readable QStrings in failure messages.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace zirp::test {

struct Trip {
    QString date;
    int km = 0;
    double liter = 0;
    qint64 forint = 0;
    QString partner = QStringLiteral("Alfa Kft");
    int town = 2;  // Győr in the fixture
    QString address = QStringLiteral("Ipar utca 5.");
    // Stored in odavissza as 1 or 0.
    bool bothWays = false;
    // An empty korut is written as NULL rather than an empty string.
    QString korut{};
    // korutid is passed on as given; the default invalid QVariant is written as NULL.
    QVariant korutid{};
    QString comment{};
    // The default plate matches addReportCar's default, so trips belong to the report car unless
    // one is set.
    QString plate = QStringLiteral("ABC123");
};

inline void addTrip(const Trip &t)
{
    QString err;
    // partnerid is always 1. The partner's name, town and address are stored on the trip itself.
    if (!exec(QStringLiteral("INSERT INTO utazas (rendszam, datum, km, liter, forint, odavissza, partnernev, partnervaros, "
                             "partnercim, partnerid, korut, korutid, comment) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)"),
              {t.plate, t.date, t.km, t.liter, t.forint, t.bothWays ? 1 : 0, t.partner, t.town, t.address, 1,
               t.korut.isEmpty() ? QVariant() : QVariant(t.korut), t.korutid, t.comment},
              &err))
        ADD_FAILURE() << err.toStdString();
}

inline void addRefuelling(const QString &plate, const QString &date, double liter, double amount)
{
    QString err;
    // The unit price is derived as amount / liter, and is 0 when liter is not positive, to avoid
    // dividing by zero. Example: 40 liters for 24 000 gives 600. The odometer value is always 1000
    // and the fuel type 1.
    if (!exec(QStringLiteral("INSERT INTO tankolas (rsz, datum, kmoraallas, uzemanyagtipus, liter, egysegar, fizetendo, "
                             "szamlaszam, helyszin, megjegyzes) VALUES (?,?,?,?,?,?,?,?,?,?)"),
              {plate, date, 1000, 1, liter, liter > 0 ? amount / liter : 0.0, amount, QStringLiteral("SZ-1"),
               QStringLiteral("Győr"), QString()},
              &err))
        ADD_FAILURE() << err.toStdString();
}

inline void addService(const QString &plate, const QString &date, double amount)
{
    QString err;
    // The odometer value is always 1500. Work, service name, address and invoice number are fixed.
    if (!exec(QStringLiteral("INSERT INTO szerviz (rsz, datum, kmoraallas, munka, szerviznev, szervizcim, fizetendo, "
                             "szamlaszam) VALUES (?,?,?,?,?,?,?,?)"),
              {plate, date, 1500, QStringLiteral("Olajcsere"), QStringLiteral("Gyors Szerviz"),
               QStringLiteral("Budapest"), amount, QStringLiteral("SZ-2")},
              &err))
        ADD_FAILURE() << err.toStdString();
}

inline void addVignette(const QString &plate, const QString &date, double amount)
{
    QString err;
    // The vignette is valid from date to date, so it covers just the purchase day.
    if (!exec(QStringLiteral("INSERT INTO matrica (rsz, datum, tipus, helyszin, szamla, osszeg, fizetesmod, start_date, "
                             "end_date) VALUES (?,?,?,?,?,?,?,?,?)"),
              {plate, date, QStringLiteral("heti"), QStringLiteral("Hegyeshalom"), QStringLiteral("M-1"), amount,
               QStringLiteral("készpénz"), date, date},
              &err))
        ADD_FAILURE() << err.toStdString();
}

// The car of the reports: Budapest, fuel 1, norm 7.5, with both permits.
inline void addReportCar(const QString &plate = QStringLiteral("ABC123"))
{
    addCar(plate, 1, 7.5, 1);
    QString err;
    // The permit numbers and expiry dates are set by a second statement, after addCar has inserted
    // the row.
    if (!exec(QStringLiteral("UPDATE auto SET forgalmi = ?, forgalmierv = ?, zoldk = ?, zoldkerv = ? WHERE rsz = ?"),
              {QStringLiteral("FE123456"), QStringLiteral("2027-05-31"), QStringLiteral("ZK98765"),
               QStringLiteral("2026-12-31"), plate},
              &err))
        ADD_FAILURE() << err.toStdString();
}

} // namespace zirp::test
