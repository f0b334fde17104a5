/*
 * Builds shared data for the exchange tests and reads it back as text. fillExchangeFixture stores
 * one fully populated car and a second car through bound inserts. tableRows and snapshot turn
 * tables into string lists, so a test can take a snapshot before an operation and compare it with
 * one taken after. execOrFail reports a failed statement as a non-fatal failure, so later inserts
 * still run and every broken statement is named. Call fillExchangeFixture only after the test
 * database exists, because every helper here writes to it.
 */
#pragma once
// A car with every kind of row and the awkward values an exchange must carry: apostrophes,
// line breaks, ';' and '"', accents, characters outside Windows-1250, null permits, a round
// trip, and a second car whose rows an import must never touch.
#include "common/testdb.h"
#include "data/database.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace zirp::test {

// The car every export and import works on; kOther is the car whose rows an import of kCar must
// leave untouched.
inline const QString kCar = QStringLiteral("ABC123");
inline const QString kOther = QStringLiteral("OTH999");

// ADD_FAILURE records the failure and returns, so the calling test keeps going; both the error
// text and the SQL appear in the report.
inline void execOrFail(const QString &sql, const QVariantList &binds)
{
    QString err;
    if (!exec(sql, binds, &err))
        ADD_FAILURE() << err.toStdString() << " in " << sql.toStdString();
}

// Pass a null QVariant for leg and roundTrip to store SQL NULL, which marks a trip that belongs to
// no round trip.
inline void addTrip(const QString &plate, const QString &day, int km, double liter, int forint, int partnerId,
                    const QString &name, int town, const QString &address, const QVariant &leg,
                    const QVariant &roundTrip, const QString &comment)
{
    // The bind list follows the column list, with odavissza always bound as 0; partnerId comes
    // after the address because partnerid is listed after partnercim.
    execOrFail(QStringLiteral("INSERT INTO utazas (rendszam, datum, km, liter, forint, odavissza, partnernev, "
                              "partnervaros, partnercim, partnerid, korut, korutid, comment) "
                              "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)"),
               {plate, day, km, liter, forint, 0, name, town, address, partnerId, leg, roundTrip, comment});
}

// Fills the exported car and another car sharing round-trip numbers and destination ids.
inline void fillExchangeFixture()
{
    // The validity range covers every trip, refuelling and vignette date used below, since all of
    // them fall in 2024.
    addFuelPrice(1, QStringLiteral("95-ös ólommentes"), QStringLiteral("2024-01-01"), QStringLiteral("2024-12-31"), 600);
    // The apostrophe must be doubled in the package ('O''Neil Ödön'), and the accented letters
    // must survive the Windows-1250 conversion.
    addCar(kCar, 1, 7.5, 1, QStringLiteral("O'Neil Ödön"), QStringLiteral("Fő utca 1."));
    addCar(kOther, 1, 6.0, 2);
    // The double quotes and '&' in the name and the ';' in the address all clash with
    // ';'-separated CSV fields.
    const int p1 = addPartner(kCar, QStringLiteral("Kovács & Társa \"Kft\""), 2, 120, 1, 118,
                              QStringLiteral("Petőfi u. 1; hátsó"));
    // The Greek letters and the emoji cannot be written in Windows-1250, so any export of this
    // partner's trips to CSV has to fail on them.
    const int p2 = addPartner(kCar, QStringLiteral("Αθήνα Trade 🚗"), 1, 15, 2, 0, QStringLiteral("O'Brien tér 2."));
    // Same name, town and address as p1 but owned by kOther, so matching destinations by text
    // alone would pick the wrong car's partner.
    const int o1 = addPartner(kOther, QStringLiteral("Kovács & Társa \"Kft\""), 2, 120, 1, 118,
                              QStringLiteral("Petőfi u. 1; hátsó"));
    // The first three trips share round trip 7 with legs E, K and V; this one's comment holds ';',
    // quotes and CR LF together.
    addTrip(kCar, QStringLiteral("2024-03-01"), 120, 9, 5400, p1, QStringLiteral("Kovács & Társa \"Kft\""), 2,
            QStringLiteral("Petőfi u. 1; hátsó"), QStringLiteral("E"), 7, QStringLiteral("első; \"láb\"\r\nmásodik sor"));
    addTrip(kCar, QStringLiteral("2024-03-01"), 100, 7.5, 4500, p2, QStringLiteral("Αθήνα Trade 🚗"), 1,
            QStringLiteral("O'Brien tér 2."), QStringLiteral("K"), 7, QString());
    addTrip(kCar, QStringLiteral("2024-03-02"), 15, 1.13, 675, p2, QStringLiteral("Αθήνα Trade 🚗"), 1,
            QStringLiteral("O'Brien tér 2."), QStringLiteral("V"), 7, QString());
    // No leg and no round trip: a plain trip outside any round trip.
    addTrip(kCar, QStringLiteral("2024-03-05"), 30, 2.25, 1350, p1, QStringLiteral("Kovács & Társa \"Kft\""), 2,
            QStringLiteral("Petőfi u. 1; hátsó"), QVariant(), QVariant(), QStringLiteral("egyszerű"));
    // Partner id 999 is none of the ids returned above, so this is the trip whose destination the
    // package cannot name and whose partner ends up null after import.
    addTrip(kCar, QStringLiteral("2024-03-06"), 12, 0.9, 540, 999, QStringLiteral("Törölt partner"), 2,
            QStringLiteral("Nincs"), QVariant(), QVariant(), QString());
    // The other car's round trip 8 and destination: an import must leave them alone.
    addTrip(kOther, QStringLiteral("2024-03-01"), 120, 7.2, 4320, o1, QStringLiteral("Kovács & Társa \"Kft\""), 2,
            QStringLiteral("Petőfi u. 1; hátsó"), QStringLiteral("E"), 8, QString());
    // The V leg of the other car's round trip 8, so that car has a complete round trip of its own.
    addTrip(kOther, QStringLiteral("2024-03-01"), 120, 7.2, 4320, o1, QStringLiteral("Kovács & Társa \"Kft\""), 2,
            QStringLiteral("Petőfi u. 1; hátsó"), QStringLiteral("V"), 8, QString());
    // This insert and the next are identical, so an exchange must keep both rows rather than merge
    // duplicates. The fractional amounts check the decimal form written to the package.
    execOrFail(QStringLiteral("INSERT INTO tankolas (rsz, datum, kmoraallas, uzemanyagtipus, liter, egysegar, "
                              "fizetendo, szamlaszam, helyszin, megjegyzes) VALUES (?,?,?,?,?,?,?,?,?,?)"),
               {kCar, QStringLiteral("2024-03-03"), 12345, 1, 35.5, 599.9, 21296.45, QStringLiteral("SZ-1"),
                QStringLiteral("MOL Győr"), QStringLiteral("teli tank; \"kút 3\"")});
    execOrFail(QStringLiteral("INSERT INTO tankolas (rsz, datum, kmoraallas, uzemanyagtipus, liter, egysegar, "
                              "fizetendo, szamlaszam, helyszin, megjegyzes) VALUES (?,?,?,?,?,?,?,?,?,?)"),
               {kCar, QStringLiteral("2024-03-03"), 12345, 1, 35.5, 599.9, 21296.45, QStringLiteral("SZ-1"),
                QStringLiteral("MOL Győr"), QStringLiteral("teli tank; \"kút 3\"")});
    // The work text holds CR LF, a tab and a literal '<b>', each of which must travel as text.
    execOrFail(QStringLiteral("INSERT INTO szerviz (rsz, datum, kmoraallas, munka, szerviznev, szervizcim, "
                              "fizetendo, szamlaszam) VALUES (?,?,?,?,?,?,?,?)"),
               {kCar, QStringLiteral("2024-02-10"), 12000, QStringLiteral("Olajcsere\r\nSzűrőcsere\ttétel <b>"),
                QStringLiteral("D'Artagnan Szerviz"), QStringLiteral("Győr, Ipar u. 3."), 45000.5,
                QStringLiteral("SZV/2024/01")});
    // The end date falls in 2025, past the fuel price range, so dates outside 2024 are carried as
    // well.
    execOrFail(QStringLiteral("INSERT INTO matrica (rsz, datum, tipus, helyszin, szamla, osszeg, fizetesmod, "
                              "start_date, end_date) VALUES (?,?,?,?,?,?,?,?,?)"),
               {kCar, QStringLiteral("2024-01-02"), QStringLiteral("Éves"), QStringLiteral("Online"),
                QStringLiteral("M-77"), 57260.0, QStringLiteral("Kártya"), QStringLiteral("2024-01-01"),
                QStringLiteral("2025-01-31")});
    // aktiv 1 is a flag; the package writes it as True.
    execOrFail(QStringLiteral("INSERT INTO figyelmeztetes (rsz, kmoraallas, szoveg, datum, tipus, aktiv) "
                              "VALUES (?,?,?,?,?,?)"),
               {kCar, 15000, QStringLiteral("Műszaki vizsga — ne feledd!"), QStringLiteral("2024-06-30"), 1, 1});
}

// Every row of a table as texts, in id order, for comparing whole tables.
inline QList<QStringList> tableRows(const QString &sql, const QVariantList &binds = {})
{
    QList<QStringList> out;
    QSqlQuery q = run(sql, binds);
    while (q.next()) {
        QStringList row;
        for (int i = 0; i < q.record().count(); ++i)
            row.append(q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString());
        out.append(row);
    }
    return out;
}

// The whole of the users' tables, ids included: "nothing changed" means equal snapshots.
inline QList<QList<QStringList>> snapshot()
{
    QList<QList<QStringList>> all;
    // Only these seven tables are compared, so a change to the fuel price row or any other table
    // does not show in a snapshot.
    for (const char *t : {"auto", "partner", "utazas", "matrica", "szerviz", "tankolas", "figyelmeztetes"})
        all.append(tableRows(QStringLiteral("SELECT * FROM %1 ORDER BY id").arg(QLatin1String(t))));
    return all;
}

} // namespace zirp::test
