#include "data/schema.h"
#include "data/database.h"

#include <QHash>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlError>

namespace zirp {

QStringList schemaStatements()
{
    return {
        // Users' tables. Column order matters: exports read partner and utazas by position.
        "CREATE TABLE auto ("
        " id INTEGER PRIMARY KEY AUTOINCREMENT,"
        " rsz VARCHAR(9) NOT NULL UNIQUE,"
        " tipus VARCHAR(50),"
        " ccm INTEGER,"
        " uzemanyagtipus INTEGER,"
        " norma REAL,"
        " embernev VARCHAR(50),"
        " embervaros INTEGER,"
        " embercim VARCHAR(50),"
        " forgalmi VARCHAR(25),"
        " forgalmierv DATE,"
        " zoldk VARCHAR(25),"
        " zoldkerv DATE)",

        "CREATE TABLE uzemanyag ("
        " megnevezes VARCHAR(50),"
        " kdatum DATE,"
        " vdatum DATE,"
        " ar INTEGER,"
        " tipus INTEGER)",

        "CREATE TABLE uzemanyag_tipus ("
        " megnevezes VARCHAR(50),"
        " tipus INTEGER)",

        "CREATE TABLE varos ("
        " id INTEGER PRIMARY KEY,"
        " megnevezes VARCHAR(30),"
        " tipus VARCHAR(30),"
        " megye VARCHAR(50),"
        " lakossagkod INTEGER,"
        " lakossag INTEGER,"
        " orszagkod VARCHAR(3),"
        " szelesseg REAL,"
        " hosszusag REAL)",

        // Other names of the towns abroad, the ones the town list's source gives ("Bécs", "Wien"
        // for Vienna); the stored town keeps its own name.
        "CREATE TABLE varosnev ("
        " varos INTEGER NOT NULL,"
        " nev VARCHAR(60) NOT NULL)",

        "CREATE TABLE tavolsag ("
        " honnan INTEGER NOT NULL,"
        " hova INTEGER NOT NULL,"
        " km INTEGER NOT NULL)",

        "CREATE TABLE partner ("
        " id INTEGER PRIMARY KEY AUTOINCREMENT,"
        " nev VARCHAR(50),"
        " varos INTEGER,"
        " cim VARCHAR(50),"
        " rendszam VARCHAR(9),"
        " rendszamtavolsag INTEGER,"
        " rendszamtavolsag2 INTEGER,"
        " prior INTEGER,"
        " comment VARCHAR(255))",

        "CREATE TABLE utazas ("
        " id INTEGER PRIMARY KEY AUTOINCREMENT,"
        " rendszam VARCHAR(9),"
        " datum DATE,"
        " km INTEGER,"
        " liter REAL,"
        " forint INTEGER,"
        " odavissza INTEGER,"
        " partnernev VARCHAR(50),"
        " partnervaros INTEGER,"
        " partnercim VARCHAR(50),"
        " partnerid INTEGER,"
        " korut VARCHAR(1),"
        " korutid INTEGER,"
        " comment VARCHAR(255))",

        "CREATE TABLE tankolas ("
        " id INTEGER PRIMARY KEY AUTOINCREMENT,"
        " rsz VARCHAR(9),"
        " datum DATE,"
        " kmoraallas INTEGER,"
        " uzemanyagtipus INTEGER,"
        " liter REAL,"
        " egysegar REAL,"
        " fizetendo REAL,"
        " szamlaszam VARCHAR(50),"
        " helyszin VARCHAR(50),"
        " megjegyzes VARCHAR(50))",

        "CREATE TABLE szerviz ("
        " id INTEGER PRIMARY KEY AUTOINCREMENT,"
        " rsz VARCHAR(9),"
        " datum DATE,"
        " kmoraallas INTEGER,"
        " munka VARCHAR(120),"
        " szerviznev VARCHAR(50),"
        " szervizcim VARCHAR(50),"
        " fizetendo REAL,"
        " szamlaszam VARCHAR(50))",

        "CREATE TABLE matrica ("
        " id INTEGER PRIMARY KEY AUTOINCREMENT,"
        " rsz VARCHAR(9),"
        " datum DATE,"
        " tipus VARCHAR(50),"
        " helyszin VARCHAR(50),"
        " szamla VARCHAR(50),"
        " osszeg REAL,"
        " fizetesmod VARCHAR(50),"
        " start_date DATE,"
        " end_date DATE)",

        "CREATE TABLE figyelmeztetes ("
        " id INTEGER PRIMARY KEY AUTOINCREMENT,"
        " rsz VARCHAR(9),"
        " kmoraallas INTEGER,"
        " szoveg VARCHAR(255),"
        " datum DATE,"
        " tipus INTEGER,"
        " aktiv INTEGER)",

        // The car's own odometer readings (the register's "Km-óra állások"); newer than the rest.
        "CREATE TABLE kmora ("
        " id INTEGER PRIMARY KEY AUTOINCREMENT,"
        " rsz VARCHAR(9),"
        " datum DATE,"
        " kmoraallas INTEGER)",

        "CREATE TABLE elonevek (elonev VARCHAR(20))",
        "CREATE TABLE vezeteknevek (vezeteknev VARCHAR(50))",
        "CREATE TABLE keresztnevek (keresztnev VARCHAR(50), ferfi INTEGER)",
        "CREATE TABLE utcanevek (utcanev VARCHAR(50))",

        // Every lookup the program makes.
        "CREATE INDEX tavolsag_honnan_hova ON tavolsag(honnan, hova)",
        "CREATE INDEX tavolsag_hova_honnan ON tavolsag(hova, honnan)",
        "CREATE INDEX varos_orszagkod ON varos(orszagkod, megnevezes)",
        "CREATE INDEX varos_lakossagkod ON varos(lakossagkod)",
        "CREATE INDEX varosnev_varos ON varosnev(varos)",
        "CREATE INDEX uzemanyag_tipus_kdatum ON uzemanyag(tipus, kdatum)",
        "CREATE INDEX partner_rendszam ON partner(rendszam)",
        // Covers the sums of a car's period by day and destination (automatic booking).
        "CREATE INDEX utazas_rendszam_datum ON utazas(rendszam, datum, partnerid, km, liter, forint)",
        "CREATE INDEX utazas_partnerid ON utazas(partnerid)",
        "CREATE INDEX utazas_korutid ON utazas(korutid)",
        "CREATE INDEX tankolas_rsz ON tankolas(rsz, datum)",
        "CREATE INDEX szerviz_rsz ON szerviz(rsz, datum)",
        "CREATE INDEX matrica_rsz ON matrica(rsz, datum)",
        "CREATE INDEX figyelmeztetes_rsz ON figyelmeztetes(rsz)",
        "CREATE INDEX kmora_rsz ON kmora(rsz, datum)",
    };
}

QStringList laterTables()
{
    return {QStringLiteral("kmora")};
}

bool addLaterTables(QSqlDatabase db, QString *error)
{
    QSqlQuery present(db);
    if (!present.exec(QStringLiteral("SELECT lower(name) FROM sqlite_master WHERE type = 'table'"))) {
        if (error) *error = present.lastError().text();
        return false;
    }
    QStringList have;
    while (present.next())
        have << present.value(0).toString();
    QStringList missing;
    for (const QString &t : laterTables()) {
        if (!have.contains(t))
            missing << t;
    }
    if (missing.isEmpty())
        return true;
    // The table's own statement and its indexes, taken from the schema so they cannot differ.
    return inTransaction(db, [&](QString *err) {
        QSqlQuery q(db);
        for (const QString &stmt : schemaStatements()) {
            for (const QString &t : missing) {
                if (!stmt.startsWith(QStringLiteral("CREATE TABLE ") + t + QStringLiteral(" ("))
                    && !stmt.contains(QStringLiteral(" ON ") + t + u'('))
                    continue;
                if (!q.exec(stmt)) {
                    if (err) *err = q.lastError().text();
                    return false;
                }
            }
        }
        return true;
    }, error);
}

bool createSchema(QSqlDatabase db, QString *error)
{
    return inTransaction(db, [&](QString *err) {
        QSqlQuery q(db);
        for (const QString &stmt : schemaStatements()) {
            if (!q.exec(stmt)) {
                if (err) *err = q.lastError().text();
                return false;
            }
        }
        return true;
    }, error);
}

int columnWidth(const QString &table, const QString &column)
{
    // Read from the statements themselves, so a rule can never hold a width the table does not.
    static const QHash<QString, int> widths = [] {
        QHash<QString, int> w;
        static const QRegularExpression tableName(QStringLiteral("^CREATE TABLE (\\w+)"));
        static const QRegularExpression varchar(QStringLiteral("[(,]\\s*(\\w+) VARCHAR\\((\\d+)\\)"));
        for (const QString &stmt : schemaStatements()) {
            const auto t = tableName.match(stmt);
            if (!t.hasMatch())
                continue;
            for (auto it = varchar.globalMatch(stmt); it.hasNext();) {
                const auto m = it.next();
                w.insert(t.captured(1) + u'.' + m.captured(1), m.captured(2).toInt());
            }
        }
        return w;
    }();
    return widths.value(table + u'.' + column, 0);
}

QStringList userTables()
{
    return {"uzemanyag", "auto", "tankolas", "partner", "utazas", "szerviz", "matrica", "figyelmeztetes", "kmora"};
}

QStringList referenceTables()
{
    return {"varos", "varosnev", "tavolsag", "utcanevek", "vezeteknevek", "keresztnevek", "elonevek",
            "uzemanyag_tipus"};
}

QStringList optionalTables()
{
    return {"varosnev"};
}

} // namespace zirp
