#include "data/schema.h"
#include "data/database.h"
#include "data/valuerules.h"

#include <QHash>
#include <QSet>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlError>

namespace zirp {

QStringList schemaStatements()
{
    QStringList statements{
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
        // A car's current reading, the greatest of its refuellings and services (the warning check).
        "CREATE INDEX tankolas_rsz_kmoraallas ON tankolas(rsz, kmoraallas)",
        "CREATE INDEX szerviz_rsz_kmoraallas ON szerviz(rsz, kmoraallas)",
        "CREATE INDEX matrica_rsz ON matrica(rsz, datum)",
        "CREATE INDEX figyelmeztetes_rsz ON figyelmeztetes(rsz)",
        "CREATE INDEX kmora_rsz ON kmora(rsz, datum)",
    };
    // The users' tables' row counts, kept by triggers: the main window shows them after every
    // window, and counting a fleet's millions of trips each time would take longer than all the
    // rest. Filled from the tables themselves, so the same statement serves a new file and an
    // older one that gets the table at open.
    QStringList counted;
    for (const QString &t : userTables())
        counted << QStringLiteral("SELECT '%1', COUNT(*) FROM %1").arg(t);
    statements << QStringLiteral("CREATE TABLE sorszamlalo (tabla VARCHAR(30) PRIMARY KEY, sorok INTEGER NOT NULL) "
                                 "WITHOUT ROWID")
               << QStringLiteral("INSERT INTO sorszamlalo (tabla, sorok) ") + counted.join(QStringLiteral(" UNION ALL "));
    for (const QString &t : userTables()) {
        statements << QStringLiteral("CREATE TRIGGER %1_sorszamlalo_uj AFTER INSERT ON %1 BEGIN UPDATE sorszamlalo SET "
                                     "sorok = sorok + 1 WHERE tabla = '%1'; END").arg(t)
                   << QStringLiteral("CREATE TRIGGER %1_sorszamlalo_torolt AFTER DELETE ON %1 BEGIN UPDATE sorszamlalo "
                                     "SET sorok = sorok - 1 WHERE tabla = '%1'; END").arg(t);
    }
    return statements + outOfRangeIndexStatements();
}

QStringList laterTables()
{
    return {QStringLiteral("kmora"), QStringLiteral("sorszamlalo")};
}

namespace {
// What a statement of the schema makes or fills: "table", "index" or "trigger" with the object's
// name and the table it belongs to, or "insert" with the table it fills.
struct SchemaObject {
    QString kind, name, table;
};

SchemaObject objectOf(const QString &statement)
{
    static const QRegularExpression made(QStringLiteral("^CREATE (TABLE|INDEX|TRIGGER) (\\w+)"));
    static const QRegularExpression filled(QStringLiteral("^INSERT INTO (\\w+)"));
    static const QRegularExpression on(QStringLiteral(" ON (\\w+)"));
    if (const auto m = made.match(statement); m.hasMatch()) {
        const QString kind = m.captured(1).toLower();
        const QString name = m.captured(2).toLower();
        return {kind, name, kind == QLatin1String("table") ? name : on.match(statement).captured(1).toLower()};
    }
    if (const auto m = filled.match(statement); m.hasMatch())
        return {QStringLiteral("insert"), QString(), m.captured(1).toLower()};
    return {};
}
} // namespace

bool addLaterTables(QSqlDatabase db, QString *error)
{
    QSqlQuery present(db);
    if (!present.exec(QStringLiteral("SELECT type, lower(name) FROM sqlite_master"))) {
        if (error) *error = present.lastError().text();
        return false;
    }
    QSet<QString> tables, others;
    while (present.next())
        (present.value(0).toString() == QLatin1String("table") ? tables : others) << present.value(1).toString();
    // The schema's own statements, so what is added cannot differ from what a new file gets: a
    // later table with what fills it, and every index and trigger that is missing (of a table
    // the file has: an optional table may stay away).
    QStringList missing;
    QSet<QString> created;
    for (const QString &stmt : schemaStatements()) {
        const SchemaObject o = objectOf(stmt);
        if (o.kind == QLatin1String("table") && !tables.contains(o.name) && laterTables().contains(o.name)) {
            tables << o.name;
            created << o.name;
            missing << stmt;
        } else if (o.kind == QLatin1String("insert") && created.contains(o.table)) {
            missing << stmt;
        } else if ((o.kind == QLatin1String("index") || o.kind == QLatin1String("trigger")) && !others.contains(o.name)
                   && tables.contains(o.table)) {
            missing << stmt;
        }
    }
    if (missing.isEmpty())
        return true;
    return inTransaction(db, [&](QString *err) {
        QSqlQuery q(db);
        for (const QString &stmt : std::as_const(missing)) {
            if (!q.exec(stmt)) {
                if (err) *err = q.lastError().text();
                return false;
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
