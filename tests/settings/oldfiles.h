/*
 * Builds SQLite files in older table layouts. The constructor opens a named connection on the path
 * and creates auto, partner, utazas and uzemanyag. When the layout asks for them, it also creates
 * the four expense tables, and OldLayout picks the optional columns. car(), partner() and trip()
 * then insert rows whose column lists match the same layout, so a test makes the same calls
 * whatever the layout. Every statement goes through exec(), which records a test failure and
 * carries on. All instances use the single connection name "old_file_builder", which close()
 * removes, and the destructor calls close().
 */
#pragma once
// Database files of earlier versions of the program, built by the tests in the layouts those
// versions wrote.
#include "data/database.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <gtest/gtest.h>

namespace zirp::test {

// The defaults describe the fullest old layout. Switching a flag off drops that table or those
// columns.
struct OldLayout {
    bool carPermits = true;      // auto has forgalmi, forgalmierv, zoldk, zoldkerv
    bool partnerComment = true;  // partner has comment (else 7 columns besides the key)
    bool tripComment = true;     // utazas has comment (else 13 columns with the key)
    bool expenseTables = true;   // tankolas, szerviz, matrica, figyelmeztetes exist
    bool warningDateType = true; // figyelmeztetes has datum and tipus (else 5 columns)
};

class OldFile {
public:
    // The default layout {} has every flag set.
    OldFile(const QString &path, const OldLayout &layout = {}) : m_path(path), m_layout(layout)
    {
        QString error;
        m_db = openNamedDatabase(path, QStringLiteral("old_file_builder"), &error);
        // A failed open is reported, but building goes on. Each later exec() then fails on its
        // own, with its SQL in the message.
        EXPECT_TRUE(m_db.isOpen()) << error.toStdString();
        // In each statement, %1 takes either the optional columns or an empty string, so the
        // columns follow the layout.
        QStringList create{
            QStringLiteral("CREATE TABLE auto (id INTEGER PRIMARY KEY AUTOINCREMENT, rsz VARCHAR(9), tipus VARCHAR(50), "
                           "ccm INTEGER, uzemanyagtipus INTEGER, norma REAL, embernev VARCHAR(50), embervaros INTEGER, "
                           "embercim VARCHAR(50)%1)")
                .arg(layout.carPermits ? QStringLiteral(", forgalmi VARCHAR(25), forgalmierv DATE, zoldk VARCHAR(25), "
                                                        "zoldkerv DATE")
                                       : QString()),
            QStringLiteral("CREATE TABLE partner (id INTEGER PRIMARY KEY AUTOINCREMENT, nev VARCHAR(50), varos INTEGER, "
                           "cim VARCHAR(50), rendszam VARCHAR(9), rendszamtavolsag INTEGER, rendszamtavolsag2 INTEGER, "
                           "prior INTEGER%1)")
                .arg(layout.partnerComment ? QStringLiteral(", comment VARCHAR(255)") : QString()),
            QStringLiteral("CREATE TABLE utazas (id INTEGER PRIMARY KEY AUTOINCREMENT, rendszam VARCHAR(9), datum DATE, "
                           "km INTEGER, liter REAL, forint INTEGER, odavissza INTEGER, partnernev VARCHAR(50), "
                           "partnervaros INTEGER, partnercim VARCHAR(50), partnerid INTEGER, korut VARCHAR(1), "
                           "korutid INTEGER%1)")
                .arg(layout.tripComment ? QStringLiteral(", comment VARCHAR(255)") : QString()),
            QStringLiteral("CREATE TABLE uzemanyag (megnevezes VARCHAR(50), kdatum DATE, vdatum DATE, ar INTEGER, "
                           "tipus INTEGER)"),
        };
        // Without the expense tables there is no figyelmeztetes table either, so warningDateType
        // matters only when this flag is set.
        if (layout.expenseTables) {
            create << QStringLiteral("CREATE TABLE tankolas (id INTEGER PRIMARY KEY AUTOINCREMENT, rsz VARCHAR(9), "
                                     "datum DATE, kmoraallas INTEGER, uzemanyagtipus INTEGER, liter REAL, egysegar REAL, "
                                     "fizetendo REAL, szamlaszam VARCHAR(50), helyszin VARCHAR(50), megjegyzes VARCHAR(50))")
                   << QStringLiteral("CREATE TABLE szerviz (id INTEGER PRIMARY KEY AUTOINCREMENT, rsz VARCHAR(9), "
                                     "datum DATE, kmoraallas INTEGER, munka VARCHAR(120), szerviznev VARCHAR(50), "
                                     "szervizcim VARCHAR(50), fizetendo REAL, szamlaszam VARCHAR(50))")
                   << QStringLiteral("CREATE TABLE matrica (id INTEGER PRIMARY KEY AUTOINCREMENT, rsz VARCHAR(9), "
                                     "datum DATE, tipus VARCHAR(50), helyszin VARCHAR(50), szamla VARCHAR(50), osszeg REAL, "
                                     "fizetesmod VARCHAR(50), start_date DATE, end_date DATE)")
                   << QStringLiteral("CREATE TABLE figyelmeztetes (id INTEGER PRIMARY KEY AUTOINCREMENT, rsz VARCHAR(9), "
                                     "kmoraallas INTEGER, szoveg VARCHAR(255)%1, aktiv INTEGER)")
                          .arg(layout.warningDateType ? QStringLiteral(", datum DATE, tipus INTEGER") : QString());
        }
        for (const QString &sql : create)
            exec(sql);
    }
    ~OldFile() { close(); }

    void close()
    {
        // Makes close() safe to repeat. After an explicit close, the destructor finds an invalid
        // handle and returns.
        if (!m_db.isValid())
            return;
        m_db.close();
        // The handle is dropped before removeDatabase(), because Qt expects no QSqlDatabase copy
        // of the connection to remain in use when it is removed.
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("old_file_builder"));
    }

    void exec(const QString &sql, const QVariantList &binds = {})
    {
        QString error;
        // Only whether the query ran is checked. The failure message carries the SQL and the
        // driver's error.
        EXPECT_TRUE(run(m_db, sql, binds, &error).isActive()) << sql.toStdString() << ": " << error.toStdString();
    }

    // A car in whichever layout the file has.
    void car(const QString &plate, int homeTown = 1)
    {
        // With the permit columns, forgalmi gets a number and an expiry date, while zoldk and
        // zoldkerv stay NULL.
        if (m_layout.carPermits)
            exec(QStringLiteral("INSERT INTO auto (rsz, tipus, ccm, uzemanyagtipus, norma, embernev, embervaros, embercim, "
                                "forgalmi, forgalmierv, zoldk, zoldkerv) VALUES (?,?,?,?,?,?,?,?,?,?,?,?)"),
                 {plate, "Opel Astra", 1600, 1, 7.5, "Régi Elek", homeTown, "Fő utca 1.", "AB123", "2030-05-01",
                  QVariant(), QVariant()});
        else
            exec(QStringLiteral("INSERT INTO auto (rsz, tipus, ccm, uzemanyagtipus, norma, embernev, embervaros, embercim) "
                                "VALUES (?,?,?,?,?,?,?,?)"),
                 {plate, "Opel Astra", 1600, 1, 7.5, "Régi Elek", homeTown, "Fő utca 1."});
    }

    // typed goes to rendszamtavolsag and found goes to rendszamtavolsag2. prior is always 3, and
    // comment gets text only in the layout that has that column.
    void partner(int id, const QString &plate, const QString &name, int town, int typed, int found)
    {
        if (m_layout.partnerComment)
            exec(QStringLiteral("INSERT INTO partner (id, nev, varos, cim, rendszam, rendszamtavolsag, rendszamtavolsag2, "
                                "prior, comment) VALUES (?,?,?,?,?,?,?,?,?)"),
                 {id, name, town, "Kossuth utca 2.", plate, typed, found, 3, "régi megjegyzés"});
        else
            exec(QStringLiteral("INSERT INTO partner (id, nev, varos, cim, rendszam, rendszamtavolsag, rendszamtavolsag2, "
                                "prior) VALUES (?,?,?,?,?,?,?,?)"),
                 {id, name, town, "Kossuth utca 2.", plate, typed, found, 3});
    }

    void trip(const QString &plate, const QString &day, int partnerId, const QVariant &korut = {},
              const QVariant &korutid = {})
    {
        // Twelve values, one for each placeholder. korut and korutid default to NULL, which makes
        // a trip that is not part of a round.
        QVariantList values{plate, day, 40, 3.0, 2000, 1, "Partner", 2, "Kossuth utca 2.", partnerId, korut, korutid};
        QString sql = QStringLiteral("INSERT INTO utazas (rendszam, datum, km, liter, forint, odavissza, partnernev, "
                                     "partnervaros, partnercim, partnerid, korut, korutid%1) VALUES (?,?,?,?,?,?,?,?,?,?,?,?%2)");
        // %1 and %2 are filled together so the column count and the placeholder count match:
        // thirteen with the comment, twelve without.
        if (m_layout.tripComment) {
            values << QStringLiteral("út megjegyzés");
            sql = sql.arg(QStringLiteral(", comment"), QStringLiteral(",?"));
        } else {
            sql = sql.arg(QString(), QString());
        }
        exec(sql, values);
    }

    QString path() const { return m_path; }

private:
    // Kept so a test can pass the built file on by its path.
    QString m_path;
    OldLayout m_layout;
    QSqlDatabase m_db;
};

} // namespace zirp::test
