#include "data/schema.h"
#include "data/database.h"
#include "data/valuerules.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <QSqlError>

namespace zirp {

namespace {
QStringList buildSchemaStatements()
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
        " zoldkerv DATE,"
        // Newer than the rest: an older file gets it at open, every car then "Hagyományos".
        " hajtas VARCHAR(20) NOT NULL DEFAULT 'Hagyományos')",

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

        // Fingerprints of the GPS tracks booked for a car, so the same track is not booked twice;
        // newer than the rest.
        "CREATE TABLE gpsnyom ("
        " id INTEGER PRIMARY KEY AUTOINCREMENT,"
        " rsz VARCHAR(9),"
        " ujjlenyomat VARCHAR(64),"
        " beolvasva DATE)",
        // The per-km flat rate by period: each row holds from its day until the next row's day.
        "CREATE TABLE kmdij ("
        " kdatum DATE NOT NULL PRIMARY KEY,"
        " forint INTEGER NOT NULL)",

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
        "CREATE INDEX gpsnyom_rsz ON gpsnyom(rsz, ujjlenyomat)",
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
} // namespace

QStringList schemaStatements()
{
    // Asked at every open (the layout check, the later tables): built once.
    static const QStringList statements = buildSchemaStatements();
    return statements;
}

QStringList laterTables()
{
    return {QStringLiteral("kmora"), QStringLiteral("sorszamlalo"), QStringLiteral("gpsnyom"), QStringLiteral("kmdij")};
}

QStringList laterColumns()
{
    return {QStringLiteral("auto.hajtas")};
}

namespace {
// What a statement of the schema makes or fills: "table", "index" or "trigger" with the object's
// name and the table it belongs to, or "insert" with the table it fills.
struct SchemaObject {
    QString kind, name, table;
};

// The word at `from` (letters, digits, underscore) in lower case.
QString wordAt(QStringView text, qsizetype from)
{
    qsizetype end = from;
    while (end < text.size() && (text[end].isLetterOrNumber() || text[end] == u'_'))
        ++end;
    return text.mid(from, end - from).toString().toLower();
}

SchemaObject objectOf(const QString &statement)
{
    // The schema's statements are written one way ("CREATE INDEX name ON table(...)"): plain
    // prefixes read them, without a pattern compiled at every start.
    for (const char *kind : {"TABLE", "INDEX", "TRIGGER"}) {
        const QString prefix = QStringLiteral("CREATE %1 ").arg(QLatin1String(kind));
        if (!statement.startsWith(prefix))
            continue;
        const QString name = wordAt(statement, prefix.size());
        const QString lowerKind = QString::fromLatin1(kind).toLower();
        if (lowerKind == QLatin1String("table"))
            return {lowerKind, name, name};
        const qsizetype on = statement.indexOf(QLatin1String(" ON "));
        return {lowerKind, name, on < 0 ? QString() : wordAt(statement, on + 4)};
    }
    const QLatin1String insert("INSERT INTO ");
    if (statement.startsWith(insert))
        return {QStringLiteral("insert"), QString(), wordAt(statement, insert.size())};
    return {};
}
} // namespace

bool addLaterTables(QSqlDatabase db, QString *error)
{
    QSqlQuery present(db);
    if (!present.exec(QStringLiteral("SELECT type, lower(name), sql FROM sqlite_master"))) {
        if (error) *error = present.lastError().text();
        return false;
    }
    QSet<QString> tables, others;
    QHash<QString, QString> made;
    while (present.next()) {
        (present.value(0).toString() == QLatin1String("table") ? tables : others) << present.value(1).toString();
        made.insert(present.value(1).toString(), present.value(2).toString());
    }
    // The schema's own statements, so what is added cannot differ from what a new file gets: a
    // later table with what fills it, and every index and trigger that is missing (of a table
    // the file has: an optional table may stay away).
    QStringList missing;
    // A later column of a table the file has: added with its default, so every row gets it.
    for (const QString &later : laterColumns()) {
        const QString table = later.section(u'.', 0, 0);
        const QString column = later.section(u'.', 1);
        if (!tables.contains(table))
            continue;
        QSqlQuery info(db);
        bool found = false;
        if (!info.exec(QStringLiteral("SELECT 1 FROM pragma_table_info('%1') WHERE lower(name) = '%2'").arg(table, column))) {
            if (error) *error = info.lastError().text();
            return false;
        }
        found = info.next();
        if (found)
            continue;
        for (const SchemaColumn &c : schemaColumns().value(table)) {
            if (c.name == column)
                missing << QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3").arg(table, c.name, c.definition);
        }
    }
    QSet<QString> created, recounted;
    for (const QString &stmt : schemaStatements()) {
        const SchemaObject o = objectOf(stmt);
        if (o.kind == QLatin1String("table") && !tables.contains(o.name) && laterTables().contains(o.name)) {
            tables << o.name;
            created << o.name;
            missing << stmt;
        } else if (o.kind == QLatin1String("insert") && created.contains(o.table)) {
            missing << stmt;
        } else if (o.kind == QLatin1String("index") && o.name.endsWith(QLatin1String("_kivul")) && others.contains(o.name)
                   && made.value(o.name) != stmt) {
            // The index of rows out of range follows the rule set: a file made under older rules
            // gets it anew, or the lookups would no longer use it.
            missing << QStringLiteral("DROP INDEX %1").arg(o.name) << stmt;
        } else if ((o.kind == QLatin1String("index") || o.kind == QLatin1String("trigger")) && !others.contains(o.name)
                   && tables.contains(o.table)) {
            missing << stmt;
            // A count trigger that was gone (another tool dropped it) may have missed rows: the
            // table is counted anew, once, before its triggers keep it again.
            if (o.kind == QLatin1String("trigger") && o.name.contains(QLatin1String("_sorszamlalo_"))
                && !created.contains(QStringLiteral("sorszamlalo")) && !recounted.contains(o.table)) {
                recounted << o.table;
                missing << QStringLiteral("INSERT OR REPLACE INTO sorszamlalo (tabla, sorok) SELECT '%1', COUNT(*) FROM %1")
                               .arg(o.table);
            }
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

const QHash<QString, QList<SchemaColumn>> &schemaColumns()
{
    static const QHash<QString, QList<SchemaColumn>> tables = [] {
        QHash<QString, QList<SchemaColumn>> found;
        const QLatin1String create("CREATE TABLE ");
        for (const QString &stmt : schemaStatements()) {
            if (!stmt.startsWith(create))
                continue;
            const QString table = wordAt(stmt, create.size());
            const qsizetype open = stmt.indexOf(u'(');
            if (open < 0)
                continue;
            // The definitions are split at the commas outside parentheses: "VARCHAR(9)" keeps its own.
            QList<SchemaColumn> &columns = found[table];
            int depth = 0;
            qsizetype start = open + 1;
            for (qsizetype i = start; i < stmt.size() && depth >= 0; ++i) {
                const QChar c = stmt[i];
                if (c == u'(')
                    ++depth;
                else if (c == u')')
                    --depth;
                if ((c == u',' && depth == 0) || depth < 0) {
                    const QString item = stmt.mid(start, i - start).trimmed();
                    const QString name = item.section(u' ', 0, 0);
                    // A table constraint names no column of its own.
                    static const QStringList constraints{"PRIMARY", "UNIQUE", "CHECK", "FOREIGN", "CONSTRAINT"};
                    if (!name.isEmpty() && !constraints.contains(name.toUpper()))
                        columns.append({name, item.mid(name.size()).trimmed()});
                    start = i + 1;
                }
            }
        }
        return found;
    }();
    return tables;
}

int columnWidth(const QString &table, const QString &column)
{
    // Read from the statements themselves, so a rule can never hold a width the table does not.
    static const QHash<QString, int> widths = [] {
        QHash<QString, int> w;
        const QLatin1String varchar("VARCHAR(");
        for (auto t = schemaColumns().cbegin(); t != schemaColumns().cend(); ++t) {
            for (const SchemaColumn &c : t.value()) {
                if (c.definition.startsWith(varchar))
                    w.insert(t.key() + u'.' + c.name, c.definition.mid(varchar.size()).section(u')', 0, 0).toInt());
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
