/*
 * Describes the seven tables a car package is made of and gives the header prefixes in their fixed
 * order. It also builds the Hungarian refusal sentence and checks that the town and fuel-type ids
 * a row names exist in the database. The reader matches every record line against packageTables(),
 * so the table order and column order here are the file's layout. ReferenceCheck keeps its lookup
 * results between calls, so one instance should serve a whole read, with each row passed in after
 * parsing.
 */
#include "exchange/packageformat.h"

#include "data/database.h"

namespace zirp::exchange {

namespace {
// Builds a text column; width is the longest text the reader accepts, and only the car's permit
// columns pass nullWhenEmpty.
PackageColumn text(const char *name, int width, bool nullWhenEmpty = false)
{
    return {QString::fromLatin1(name), ValueForm::Text, false, width, nullWhenEmpty};
}
// Integer numbers are refused by the reader when they carry a fraction or an exponent; width stays
// 0 because only texts use it.
PackageColumn whole(const char *name) { return {QString::fromLatin1(name), ValueForm::Number, true, 0, false}; }
PackageColumn decimal(const char *name) { return {QString::fromLatin1(name), ValueForm::Number, false, 0, false}; }
PackageColumn date(const char *name, bool nullWhenEmpty = false)
{
    return {QString::fromLatin1(name), ValueForm::Date, false, 0, nullWhenEmpty};
}
PackageColumn flag(const char *name) { return {QString::fromLatin1(name), ValueForm::Flag, false, 0, false}; }
} // namespace

// Index 0 is the export date, 1 the plate, 2 to 7 the counts of tables 1 to 6 in packageTables()
// order, and 8 the bare ";" closing line.
QString headerPrefix(int index)
{
    static const QStringList prefixes = {
        QStringLiteral(";Exportálás dátuma: "), QStringLiteral(";Rendszám: "),
        QStringLiteral(";Partnerek: "), QStringLiteral(";Könyvelt utak: "),
        QStringLiteral(";Autópálya matricák: "), QStringLiteral(";Szervizelések: "),
        QStringLiteral(";Tankolások: "), QStringLiteral(";Figyelmeztetések: "), QStringLiteral(";")};
    return prefixes[index];
}

const QList<PackageTable> &packageTables()
{
    // The order of this list is the order records must appear in a file, and each column list is
    // the exact order a record line must name its columns. The auto table has no count title
    // because its single row is not counted in the header.
    static const QList<PackageTable> tables = {
        {QStringLiteral("auto"), QStringLiteral("rsz"), QString(),
         {text("rsz", 9), text("tipus", 50), whole("ccm"), whole("uzemanyagtipus"), decimal("norma"),
          text("embernev", 50), whole("embervaros"), text("embercim", 50), text("forgalmi", 25, true),
          date("forgalmierv", true), text("zoldk", 25, true), date("zoldkerv", true)}},
        {QStringLiteral("partner"), QStringLiteral("rendszam"), QStringLiteral("Partnerek"),
         {text("rendszam", 9), text("nev", 50), whole("varos"), text("cim", 50), whole("rendszamtavolsag"),
          whole("rendszamtavolsag2"), whole("prior")}},
        {QStringLiteral("utazas"), QStringLiteral("rendszam"), QStringLiteral("Könyvelt utak"),
         {whole("korutid"), text("korut", 1), text("rendszam", 9), date("datum"), whole("km"), decimal("liter"),
          whole("forint"), flag("odavissza"), text("partnernev", 50), whole("partnervaros"), text("partnercim", 50),
          whole("partnerid"), text("comment", 255)}},
        {QStringLiteral("matrica"), QStringLiteral("rsz"), QStringLiteral("Autópálya matricák"),
         {text("rsz", 9), date("datum"), text("tipus", 50), text("helyszin", 50), text("szamla", 50),
          decimal("osszeg"), text("fizetesmod", 50), date("start_date"), date("end_date")}},
        {QStringLiteral("szerviz"), QStringLiteral("rsz"), QStringLiteral("Szervizelések"),
         {text("rsz", 9), date("datum"), whole("kmoraallas"), text("munka", 120), text("szerviznev", 50),
          text("szervizcim", 50), decimal("fizetendo"), text("szamlaszam", 50)}},
        {QStringLiteral("tankolas"), QStringLiteral("rsz"), QStringLiteral("Tankolások"),
         {text("rsz", 9), date("datum"), whole("kmoraallas"), whole("uzemanyagtipus"), decimal("liter"),
          decimal("egysegar"), decimal("fizetendo"), text("szamlaszam", 50), text("helyszin", 50),
          text("megjegyzes", 50)}},
        {QStringLiteral("figyelmeztetes"), QStringLiteral("rsz"), QStringLiteral("Figyelmeztetések"),
         {text("rsz", 9), whole("kmoraallas"), text("szoveg", 255), date("datum"), flag("aktiv"), whole("tipus")}},
    };
    return tables;
}

QString PackageError::text() const
{
    // A line of 0 or less marks a fault of the file as a whole, so the sentence names no line.
    if (line <= 0)
        return QStringLiteral("A csomag nem importálható: %1. Az adatbázis nem változott.").arg(message);
    return QStringLiteral("A csomag %1. sora hibás: %2. Az importálás elmaradt, az adatbázis nem változott.")
        .arg(line)
        .arg(message);
}

bool ReferenceCheck::operator()(const PackageRow &row, PackageError *error)
{
    struct Ref {
        const char *table, *column, *lookup, *what;
    };
    // Each entry gives the table, the column holding an id, a COUNT query with one bound
    // parameter, and the Hungarian noun used in the refusal.
    static const Ref refs[] = {
        {"auto", "embervaros", "SELECT COUNT(*) FROM varos WHERE id = ?", "település"},
        {"auto", "uzemanyagtipus", "SELECT COUNT(*) FROM uzemanyag_tipus WHERE tipus = ?", "üzemanyagtípus"},
        {"partner", "varos", "SELECT COUNT(*) FROM varos WHERE id = ?", "település"},
        {"utazas", "partnervaros", "SELECT COUNT(*) FROM varos WHERE id = ?", "település"},
        {"tankolas", "uzemanyagtipus", "SELECT COUNT(*) FROM uzemanyag_tipus WHERE tipus = ?", "üzemanyagtípus"},
    };
    // row.table comes from the parser, so it is a valid index into packageTables().
    const PackageTable &t = packageTables()[row.table];
    for (const Ref &ref : refs) {
        if (t.name != QLatin1String(ref.table))
            continue;
        int col = 0;
        // Assumes the named column is in the table, which holds for every entry above.
        while (t.columns[col].name != QLatin1String(ref.column))
            ++col;
        const QVariant v = row.values[col];
        // A null id names nothing, so there is nothing to look up.
        if (v.isNull())
            continue;
        // The query text is part of the key, so a town and a fuel type with the same number are
        // cached apart; town 5 gives the varos query text, then "|5".
        const QString key = QString::fromLatin1(ref.lookup) + u'|' + QString::number(v.toLongLong());
        auto it = m_known.find(key);
        if (it == m_known.end())
            it = m_known.insert(key, scalarInt(QString::fromLatin1(ref.lookup), {v.toLongLong()}) > 0);
        // The first unknown id ends the check, reporting the row's line in `error`.
        if (!*it) {
            *error = {row.line, QStringLiteral("a(z) %1 azonosítójú %2 nem szerepel ebben az adatbázisban")
                                    .arg(v.toLongLong())
                                    .arg(QString::fromUtf8(ref.what))};
            return false;
        }
    }
    return true;
}

} // namespace zirp::exchange
