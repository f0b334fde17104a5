#include "exchange/exportdata.h"

#include "base/regional.h"
#include "data/car.h"
#include "data/database.h"

#include <QCollator>
#include <QHash>
#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>

namespace zirp::exchange {

namespace {
struct ColumnDef {
    CellType type;
    const char *csv;
    const char *html;
    const char *xml;
};

QList<ExportColumn> columnsOf(std::initializer_list<ColumnDef> defs)
{
    QList<ExportColumn> out;
    for (const ColumnDef &d : defs)
        out.append({d.type, QString::fromUtf8(d.csv), QString::fromUtf8(d.html), QString::fromUtf8(d.xml)});
    return out;
}

const ExportColumn commentColumn{CellType::Text, QStringLiteral("Megjegyzés"), QStringLiteral("Megjegyzés"),
                                 QStringLiteral("Megjegyzés")};
} // namespace

QString kindText(ExportKind kind)
{
    switch (kind) {
    case ExportKind::Partners: return QStringLiteral("A gépjármű partnereinek adatait");
    case ExportKind::Trips: return QStringLiteral("A gépjármű utazásainak adatait");
    case ExportKind::Refuellings: return QStringLiteral("A gépjármű tankolásainak adatait");
    case ExportKind::Services: return QStringLiteral("A gépjármű szervizeléseinek adatait");
    case ExportKind::Vignettes: return QStringLiteral("A gépjármű matricáinak adatait");
    case ExportKind::Readings: return QStringLiteral("A gépjármű km-óra állásait");
    case ExportKind::Package: return QStringLiteral("Minden adat másik Z.I.R.P. számára");
    }
    return QString();
}

QList<QPair<QString, QString>> exportCars()
{
    QHash<QString, QString> owners;
    for (const auto &[plate, owner] : carChoices())
        owners.insert(plate, owner);
    QList<QPair<QString, QString>> cars;
    for (const QString &plate : exportPlates())
        cars.append({plate, owners.value(plate)});
    return cars;
}

QStringList exportPlates()
{
    // Any car with data of any kind, not only those with destinations: a car with
    // refuellings alone must be exportable too.
    return stringColumn(QStringLiteral(
        "SELECT rsz FROM auto UNION SELECT rendszam FROM partner UNION SELECT rendszam FROM utazas "
        "UNION SELECT rsz FROM tankolas UNION SELECT rsz FROM szerviz UNION SELECT rsz FROM matrica "
        "UNION SELECT rsz FROM figyelmeztetes UNION SELECT rsz FROM kmora ORDER BY 1"));
}

QList<ExportKind> offeredKinds(const QString &plate)
{
    QList<ExportKind> out;
    const std::pair<ExportKind, const char *> counts[] = {
        {ExportKind::Partners, "SELECT COUNT(*) FROM partner WHERE rendszam = ?"},
        {ExportKind::Trips, "SELECT COUNT(*) FROM utazas WHERE rendszam = ?"},
        {ExportKind::Refuellings, "SELECT COUNT(*) FROM tankolas WHERE rsz = ?"},
        {ExportKind::Services, "SELECT COUNT(*) FROM szerviz WHERE rsz = ?"},
        {ExportKind::Vignettes, "SELECT COUNT(*) FROM matrica WHERE rsz = ?"},
        {ExportKind::Readings, "SELECT COUNT(*) FROM kmora WHERE rsz = ?"},
    };
    for (const auto &[kind, sql] : counts)
        if (scalarInt(QString::fromLatin1(sql), {plate}) > 0)
            out.append(kind);
    out.append(ExportKind::Package);
    return out;
}

QStringList formatItems(ExportKind kind)
{
    if (kind == ExportKind::Package)
        return {QStringLiteral("IZD")};
    return {QStringLiteral("CSV"), QStringLiteral("HTML"), QStringLiteral("XLSX"), QStringLiteral("XML")};
}

bool loadExportTable(ExportKind kind, const QString &plate, const Settings &settings, ExportTable *out,
                     QString *error)
{
    using C = CellType;
    ExportTable t;
    QString sql;
    bool sortByName = false;
    switch (kind) {
    case ExportKind::Partners:
        t.xmlRow = QStringLiteral("PARTNER");
        t.columns = columnsOf({{C::Text, "Név", "Név", "Név"},
                               {C::Text, "Ország", "Ország", "Ország"},
                               {C::Text, "Megye", "Megye", "Megye"},
                               {C::Text, "Város", "Város", "Város"},
                               {C::Text, "Cím", "Cím", "Cím"},
                               {C::Integer, "Kézi távolság", "Kézi távolság", "Kézitávolság"},
                               {C::Integer, "Automata távolság", "Automata távolság", "Automatatávolság"},
                               {C::Integer, "Prioritás", "Prioritás", "Prioritás"}});
        // A destination whose town is unknown is still the car's destination: it is exported.
        sql = QStringLiteral("SELECT p.nev, v.orszagkod, v.megye, v.megnevezes, p.cim, p.rendszamtavolsag, "
                             "p.rendszamtavolsag2, p.prior, p.comment FROM partner p LEFT JOIN varos v "
                             "ON p.varos = v.id WHERE p.rendszam = ? ORDER BY p.nev, p.id");
        if (settings.printcommentpartner)
            t.columns.append(commentColumn);
        sortByName = true;
        break;
    case ExportKind::Trips:
        t.xmlRow = QStringLiteral("UTAZAS");
        t.columns = columnsOf({{C::Date, "Dátum", "Dátum", "Dátum"},
                               {C::Integer, "Km", "Km", "Km"},
                               {C::Decimal, "Üzemanyag", "Üzemanyag", "Üzemanyag"},
                               {C::Integer, "Összeg", "Összeg", "Összeg"},
                               {C::Flag, "Oda-vissza", "Oda-vissza", "Oda-vissza"},
                               {C::Text, "Partner neve", "Partnerneve", "Partnerneve"},
                               {C::Text, "Partner címe", "Partnercíme", "Partnercíme"},
                               {C::Text, "Partner címe2", "Partnercíme2", "Partnercíme2"},
                               {C::Text, "Partner címe3", "Partnercíme3", "Partnercíme3"},
                               {C::Text, "Körút", "Körút", "Körút"}});
        sql = QStringLiteral("SELECT u.datum, u.km, u.liter, u.forint, u.odavissza, u.partnernev, u.partnercim, "
                             "v.megnevezes, v.orszagkod, u.korut, u.comment FROM utazas u LEFT JOIN varos v "
                             "ON u.partnervaros = v.id WHERE u.rendszam = ? ORDER BY u.datum, u.id");
        if (settings.printcommentutazas)
            t.columns.append(commentColumn);
        break;
    case ExportKind::Refuellings:
        t.xmlRow = QStringLiteral("TANKOLAS");
        t.columns = columnsOf({{C::Date, "Dátum", "Dátum", "Dátum"},
                               {C::Integer, "Km_óra_állás", "KM óra állás", "Km_óra_állás"},
                               {C::Text, "Üzemanyag", "Üzemanyag", "Üzemanyag"},
                               {C::Decimal, "Liter", "Liter", "Liter"},
                               {C::Decimal, "Egységár", "Egységár", "Egységár"},
                               {C::Decimal, "Fizetendő", "Fizetendő", "Fizetendő"},
                               {C::Text, "Számlaszám", "Számlaszám", "Számlaszám"},
                               {C::Text, "Helyszin", "Helyszin", "Helyszin"},
                               {C::Text, "Megjegyzés", "Megjegyzés", "Megjegyzés"}});
        // Every refuelling once, also one whose fuel has no price row and two that look alike:
        // the name comes from the fuel types, or from the prices when the type is missing.
        sql = QStringLiteral(
            "SELECT t.datum, t.kmoraallas, COALESCE((SELECT MIN(f.megnevezes) FROM uzemanyag_tipus f "
            "WHERE f.tipus = t.uzemanyagtipus), (SELECT MIN(p.megnevezes) FROM uzemanyag p WHERE p.tipus = "
            "t.uzemanyagtipus)), t.liter, t.egysegar, t.fizetendo, t.szamlaszam, t.helyszin, t.megjegyzes "
            "FROM tankolas t WHERE t.rsz = ? ORDER BY t.datum, t.id");
        break;
    case ExportKind::Services:
        t.xmlRow = QStringLiteral("SZERVIZ");
        t.columns = columnsOf({{C::Date, "Dátum", "Dátum", "Dátum"},
                               {C::Integer, "Km_óra_állás", "KM óra állás", "Km_óra_állás"},
                               {C::Text, "Elvégzett_Munka", "Elvégzett munka", "Munka"},
                               {C::Text, "Szervíz", "Szervíz", "Szervíz"},
                               {C::Text, "Szervícím", "Szervíz címe", "Szervízcím"},
                               {C::Decimal, "Költség", "Költség", "Költség"},
                               {C::Text, "Számlaszám", "Számlaszám", "Számlaszám"}});
        sql = QStringLiteral("SELECT datum, kmoraallas, munka, szerviznev, szervizcim, fizetendo, szamlaszam "
                             "FROM szerviz WHERE rsz = ? ORDER BY datum, id");
        break;
    case ExportKind::Vignettes:
        t.xmlRow = QStringLiteral("MATRICA");
        // An element name cannot hold a blank: blanks become '_' and "-tól" joins its word.
        t.columns = columnsOf({{C::Date, "Dátum", "Dátum", "Dátum"},
                               {C::Text, "Típus", "Típus", "Típus"},
                               {C::Text, "Vásárlás helyszíne", "Vásárlás helyszíne", "Vásárlás_helyszíne"},
                               {C::Text, "Számlaszám", "Számlaszám", "Számlaszám"},
                               {C::Decimal, "Fizetendő", "Fizetendő", "Fizetendő"},
                               {C::Text, "Fizetés módja", "Fizetés módja", "Fizetés_módja"},
                               {C::Date, "Érvényesség -tól", "Érvényesség -tól", "Érvényesség-tól"},
                               {C::Date, "Érvényesség -ig", "Érvényesség -ig", "Érvényesség-ig"}});
        sql = QStringLiteral("SELECT datum, tipus, helyszin, szamla, osszeg, fizetesmod, start_date, end_date "
                             "FROM matrica WHERE rsz = ? ORDER BY datum, id");
        break;
    case ExportKind::Readings:
        // The car's own readings; those of refuellings and services travel with them.
        t.xmlRow = QStringLiteral("KMORA");
        t.columns = columnsOf({{C::Date, "Dátum", "Dátum", "Dátum"},
                               {C::Integer, "Km_óra_állás", "KM óra állás", "Km_óra_állás"}});
        sql = QStringLiteral("SELECT datum, kmoraallas FROM kmora WHERE rsz = ? ORDER BY datum, id");
        break;
    case ExportKind::Package:
        if (error)
            *error = QStringLiteral("A csomag nem táblázatos export.");
        return false;
    }

    t.sql = sql;
    t.binds = {plate};
    if (!sortByName) {
        QString reason;
        QSqlQuery count = run(QStringLiteral("SELECT COUNT(*) FROM (") + sql + u')', t.binds, &reason);
        if (!count.isActive() || !count.next()) {
            if (error)
                *error = reason.isEmpty() ? count.lastError().text() : reason;
            return false;
        }
        t.count = count.value(0).toLongLong();
        *out = std::move(t);
        return true;
    }
    // A car's destinations are read whole: the collator's order is not the database's.
    const ExportTable source = t;
    t.sql.clear();
    t.binds.clear();
    const bool read = forEachExportRow(source, [&](qsizetype, const QVariantList &row) {
        t.rows.append(row);
        return true;
    }, error);
    if (!read)
        return false;
    QCollator hu(QLocale(QLocale::Hungarian, QLocale::Hungary));
    std::stable_sort(t.rows.begin(), t.rows.end(), [&](const QVariantList &a, const QVariantList &b) {
        return hu.compare(a[0].toString(), b[0].toString()) < 0;
    });
    *out = std::move(t);
    return true;
}

bool forEachExportRow(const ExportTable &table, const std::function<bool(qsizetype, const QVariantList &)> &visit,
                      QString *error)
{
    if (table.sql.isEmpty()) {
        for (qsizetype r = 0; r < table.rows.size(); ++r)
            if (!visit(r, table.rows[r]))
                return false;
        return true;
    }
    QString reason;
    QSqlQuery q = run(table.sql, table.binds, &reason);
    if (!q.isActive()) {
        if (error)
            *error = reason;
        return false;
    }
    const int n = int(table.columns.size());
    QVariantList row(n);
    qsizetype r = 0;
    while (q.next()) {
        for (int i = 0; i < n; ++i)
            row[i] = q.value(i);
        if (!visit(r++, row))
            return false;
    }
    if (q.lastError().isValid()) {
        if (error)
            *error = q.lastError().text();
        return false;
    }
    return true;
}

QString cellText(CellType type, const QVariant &value)
{
    if (value.isNull())
        return QString();
    switch (type) {
    case CellType::Text:
        return value.toString();
    case CellType::Integer:
        return QString::number(value.toLongLong());
    case CellType::Decimal: {
        QString s = QLocale::c().toString(value.toDouble(), 'f', QLocale::FloatingPointShortest);
        return s.replace(u'.', regional::decimalSeparator());
    }
    case CellType::Date: {
        const QDate d = dateFromSql(value);
        return d.isValid() ? regional::formatDate(d) : value.toString();
    }
    case CellType::Flag:
        return value.toInt() != 0 ? QStringLiteral("Igen") : QStringLiteral("Nem");
    }
    return QString();
}

} // namespace zirp::exchange
