/*
 * Gathers one car's rows of one kind for the CSV, HTML, XLSX and XML writers, and builds the lists
 * the export offers to choose from. loadExportTable sets each kind's column titles for every
 * format. It then uses either an SQL statement (through statementRows) or an expense reader
 * (through expenseRows), which counts the rows now and keeps a function that reads them again row
 * by row. Writers walk the rows with forEachExportRow, which uses that function or, for
 * destinations, rows already held and sorted by the Hungarian collator. cellText turns a stored
 * value into what the text formats write.
 */
#include "exchange/exportdata.h"

#include "base/regional.h"
#include "data/car.h"
#include "data/database.h"
#include "data/storedrows.h"
#include "data/refuellingrows.h"
#include "expenses/services.h"
#include "expenses/vignettes.h"

#include <QCollator>
#include <QHash>
#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>

namespace zirp::exchange {

namespace {
// One column as literals: its cell type and its titles in the CSV, HTML and XML files; columnsOf
// turns it into an ExportColumn.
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

// A loaded kind: how to read its rows again, and how many there were.
struct StreamedRows {
    // Runs the reading again on each call, so a table can be written more than once; false from
    // the visitor or a failed read ends it.
    std::function<bool(const ExportRowVisitor &, QString *)> stream;
    qsizetype count = 0;
};

std::optional<StreamedRows> statementRows(const QString &sql, const QVariantList &binds, QString *error)
{
    QString reason;
    // The count wraps the same statement and binds that read the rows, so `count` is the number
    // the stream finds while the rows stay unchanged.
    QSqlQuery count = run(QStringLiteral("SELECT COUNT(*) FROM (") + sql + u')', binds, &reason);
    if (!count.isActive() || !count.next()) {
        if (error)
            *error = reason.isEmpty() ? count.lastError().text() : reason;
        return std::nullopt;
    }
    StreamedRows out;
    out.count = count.value(0).toLongLong();
    // sql and binds are captured by value, so the stream outlives this call and runs the statement
    // afresh each time.
    out.stream = [sql, binds](const ExportRowVisitor &visit, QString *streamError) {
        QVariantList row;
        qsizetype r = 0;
        return forEachRow(sql, binds, [&](const QSqlQuery &q) {
            // One list is reused for every row, sized to the statement's columns; the visitor gets
            // it with the row's index counted from 0.
            row.resize(q.record().count());
            for (int i = 0; i < row.size(); ++i)
                row[i] = q.value(i);
            return visit(r++, row);
        }, streamError);
    };
    return out;
}

// An expense kind streams from the reader its listing and charts use too; `cells` lays a typed
// row out in the export's columns.
template <class Row, class ForEach, class Count, class Cells>
std::optional<StreamedRows> expenseRows(ForEach forEach, Count countOf, const QString &plate, Cells cells,
                                        QString *error)
{
    // Uses the same counter as the expense listing, with nullopt as its second argument, which the
    // stream also passes to the reader.
    const std::optional<qsizetype> count = countOf(plate, std::nullopt, error);
    if (!count)
        return std::nullopt;
    StreamedRows out;
    out.count = *count;
    out.stream = [forEach, plate, cells](const ExportRowVisitor &visit, QString *streamError) {
        qsizetype r = 0;
        // `cells` lays each typed row out in the order of t.columns and numbers it from 0; a false
        // from the visitor ends the reading.
        return forEach(plate, std::nullopt, [&](const Row &row) { return visit(r++, cells(row)); }, streamError);
    };
    return out;
}

// Added as the last column of destinations and trips when the settings ask for comments.
const ExportColumn commentColumn{CellType::Text, QStringLiteral("Megjegyzés"), QStringLiteral("Megjegyzés"),
                                 QStringLiteral("Megjegyzés")};
} // namespace

QString kindText(ExportKind kind)
{
    // The lines of the kind list; an unlisted value gives an empty text.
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
    // Holds the owner text of each plate; a plate with rows but no car finds none and gets an
    // empty string from value().
    QHash<QString, QString> owners;
    for (const auto &[plate, owner] : carChoices())
        owners.insert(plate, owner);
    QList<QPair<QString, QString>> cars;
    for (const QString &plate : exportPlates())
        cars.append({plate, owners.value(plate)});
    return cars;
}

// UNION drops duplicate plates, and ORDER BY 1 sorts the merged list once.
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
    // One count per kind, in the kind list's order; warnings (figyelmeztetes) have no file kind of
    // their own and travel only in the package.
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
    // The package is offered even for a car with no rows of any listed kind.
    out.append(ExportKind::Package);
    return out;
}

QStringList formatItems(ExportKind kind)
{
    // The package has a single format of its own.
    if (kind == ExportKind::Package)
        return {QStringLiteral("IZD")};
    return {QStringLiteral("CSV"), QStringLiteral("HTML"), QStringLiteral("XLSX"), QStringLiteral("XML")};
}

bool loadExportTable(ExportKind kind, const QString &plate, const Settings &settings, ExportTable *out,
                     QString *error)
{
    using C = CellType;
    // Built locally and moved into `out` only on success, so `out` is untouched on every false.
    ExportTable t;
    QString sql;
    // The expense kinds are read by their own readers; the others by `sql`.
    std::function<std::optional<StreamedRows>(const QString &, QString *)> rowsOf;
    // Only destinations are sorted again, by name; every other kind keeps the statement's
    // date-and-id order.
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
        // Partner címe2 and címe3 take the town's name and country code from the joined varos row;
        // the LEFT JOIN gives null for both when the trip's town is not found.
        sql = QStringLiteral("SELECT u.datum, u.km, u.liter, u.forint, u.odavissza, u.partnernev, u.partnercim, "
                             "v.megnevezes, v.orszagkod, u.korut, u.comment FROM utazas u LEFT JOIN varos v "
                             "ON u.partnervaros = v.id WHERE u.rendszam = ? ORDER BY u.datum, u.id");
        // The comment's title follows Körút when the setting asks for it.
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
        // Refuellings come from the expense reader; the lambda lays each typed row out in the
        // order of t.columns.
        rowsOf = [](const QString &car, QString *reason) {
            return expenseRows<expenses::Refuelling>(&expenses::forEachRefuelling, &expenses::refuellingCount, car,
                                                     [](const expenses::Refuelling &r) {
                return QVariantList{sqlDateOrNull(r.date), orNull(r.km), r.fuel, orNull(r.litres), orNull(r.unitPrice),
                                    orNull(r.amount), r.receipt, r.place, r.remark};
            }, reason);
        };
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
        rowsOf = [](const QString &car, QString *reason) {
            return expenseRows<expenses::Service>(&expenses::forEachService, &expenses::serviceCount, car,
                                                  [](const expenses::Service &v) {
                return QVariantList{sqlDateOrNull(v.date), orNull(v.km), v.work, v.workshop, v.address, orNull(v.cost),
                                    v.receipt};
            }, reason);
        };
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
        rowsOf = [](const QString &car, QString *reason) {
            return expenseRows<expenses::Vignette>(&expenses::forEachVignette, &expenses::vignetteCount, car,
                                                   [](const expenses::Vignette &v) {
                // The first date is the day of purchase; the first and last days of validity fill
                // the two last columns.
                return QVariantList{sqlDateOrNull(v.bought), v.type, v.place, v.receipt, orNull(v.amount), v.payment,
                                    sqlDateOrNull(v.from), sqlDateOrNull(v.to)};
            }, reason);
        };
        break;
    case ExportKind::Readings:
        // The car's own readings; those of refuellings and services travel with them.
        t.xmlRow = QStringLiteral("KMORA");
        t.columns = columnsOf({{C::Date, "Dátum", "Dátum", "Dátum"},
                               {C::Integer, "Km_óra_állás", "KM óra állás", "Km_óra_állás"}});
        sql = QStringLiteral("SELECT datum, kmoraallas FROM kmora WHERE rsz = ? ORDER BY datum, id");
        break;
    case ExportKind::Package:
        // The package is written by writePackage and is never laid out as a table.
        if (error)
            *error = QStringLiteral("A csomag nem táblázatos export.");
        return false;
    }

    // Kinds without a reader of their own read through `sql`, with the plate as its only bind.
    if (!rowsOf)
        rowsOf = [sql](const QString &car, QString *reason) { return statementRows(sql, {car}, reason); };
    const std::optional<StreamedRows> rows = rowsOf(plate, error);
    if (!rows)
        return false;
    t.stream = rows->stream;
    t.count = rows->count;
    // Every kind except destinations is handed over as a stream, with `rows` left empty.
    if (!sortByName) {
        *out = std::move(t);
        return true;
    }
    // A car's destinations are read whole: the collator's order is not the database's.
    const ExportTable source = t;
    t.stream = nullptr;
    const bool read = forEachExportRow(source, [&](qsizetype, const QVariantList &row) {
        t.rows.append(row);
        return true;
    }, error);
    if (!read)
        return false;
    QCollator hu(QLocale(QLocale::Hungarian, QLocale::Hungary));
    // stable_sort keeps rows that the collator holds equal in the statement's order, by name and
    // then id.
    std::stable_sort(t.rows.begin(), t.rows.end(), [&](const QVariantList &a, const QVariantList &b) {
        // Column 0 is the destination's name.
        return hu.compare(a[0].toString(), b[0].toString()) < 0;
    });
    *out = std::move(t);
    return true;
}

bool forEachExportRow(const ExportTable &table, const ExportRowVisitor &visit, QString *error)
{
    // A loaded table reads from the database; a table built by hand walks its rows with their
    // indexes.
    if (table.stream)
        return table.stream(visit, error);
    for (qsizetype r = 0; r < table.rows.size(); ++r)
        if (!visit(r, table.rows[r]))
            return false;
    return true;
}

QString cellText(CellType type, const QVariant &value)
{
    // A null of any type gives an empty cell.
    if (value.isNull())
        return QString();
    switch (type) {
    case CellType::Text:
        return value.toString();
    case CellType::Integer:
        return QString::number(value.toLongLong());
    case CellType::Decimal: {
        // Writes the shortest exact form in the C locale, then puts in the regional separator:
        // 12.5 gives "12.5", then "12,5" where the separator is a comma; 3.0 gives "3".
        QString s = QLocale::c().toString(value.toDouble(), 'f', QLocale::FloatingPointShortest);
        return s.replace(u'.', regional::decimalSeparator());
    }
    case CellType::Date: {
        const QDate d = dateFromSql(value);
        // A stored text that does not read as a date is written as it is.
        return d.isValid() ? regional::formatDate(d) : value.toString();
    }
    case CellType::Flag:
        // Any non-zero value gives "Igen", zero gives "Nem".
        return value.toInt() != 0 ? QStringLiteral("Igen") : QStringLiteral("Nem");
    }
    return QString();
}

} // namespace zirp::exchange
