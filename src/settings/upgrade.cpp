#include "settings/upgrade.h"
#include "base/csvfield.h"
#include "base/longjob.h"
#include "base/savedfile.h"
#include "data/database.h"
#include "data/schema.h"
#include "data/valuerules.h"
#include "settings/maintenance.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QVariantList>
#include <cmath>
#include <limits>
#include <sqlite3.h>

namespace zirp {

namespace {

const QString kConnection = QStringLiteral("zirp_upgrade_source");

// How a column's values are read from an older file: Key is an old destination id, read as the
// row-by-row upgrade once read it (whatever it holds, a number).
enum class Kind { Text, Int, Real, Date, Flag, Key };

struct Column {
    QString name;
    Kind kind;
    QVariant whenMissing = {}; // written when an older layout lacks the column
};

// One table the upgrade copies: the columns written, in order, and the columns older layouts lack
// (all of a group or none of it; a file that has only some of them is of no layout we know).
// The widths of the texts are the schema's own (columnWidth), as every rule's.
struct TableSpec {
    QString table;
    QString label;
    bool mayBeMissing;  // older files may lack the whole table
    QList<Column> columns;
    QStringList olderLayoutLacks;
};

Column text(const char *name, QVariant missing = {}) { return {QString::fromLatin1(name), Kind::Text, missing}; }
Column integer(const char *name, QVariant missing = {}) { return {QString::fromLatin1(name), Kind::Int, missing}; }
Column real(const char *name) { return {QString::fromLatin1(name), Kind::Real, {}}; }
Column date(const char *name) { return {QString::fromLatin1(name), Kind::Date, {}}; }
Column flag(const char *name) { return {QString::fromLatin1(name), Kind::Flag, {}}; }

enum Table { Cars, Partners, Trips, Refuellings, Services, Vignettes, Warnings, Readings, TableCount };

const QList<TableSpec> &specs()
{
    static const QList<TableSpec> s{
        {"auto", "Gépjármű importálása: ", false,
         {text("rsz"), text("tipus"), integer("ccm"), integer("uzemanyagtipus"), real("norma"), text("embernev"),
          integer("embervaros"), text("embercim"), text("forgalmi"), date("forgalmierv"), text("zoldk"),
          date("zoldkerv")},
         {"forgalmi", "forgalmierv", "zoldk", "zoldkerv"}},
        {"partner", "Partner importálása: ", false,
         {text("rendszam"), text("nev"), integer("varos"), text("cim"), integer("rendszamtavolsag"),
          integer("rendszamtavolsag2"), integer("prior"), text("comment", QString(""))},
         {"comment"}},
        {"utazas", "Könyvelt adat importálása: ", false,
         {text("rendszam"), date("datum"), integer("km"), real("liter"), integer("forint"), flag("odavissza"),
          text("partnernev"), integer("partnervaros"), text("partnercim"), integer("partnerid"), text("korut"),
          integer("korutid"), text("comment")},
         {"comment"}},
        {"tankolas", "Tankolás importálása: ", true,
         {text("rsz"), date("datum"), integer("kmoraallas"), integer("uzemanyagtipus"), real("liter"),
          real("egysegar"), real("fizetendo"), text("szamlaszam"), text("helyszin"), text("megjegyzes")},
         {}},
        {"szerviz", "Szervizelés importálása: ", true,
         {text("rsz"), date("datum"), integer("kmoraallas"), text("munka"), text("szerviznev"), text("szervizcim"),
          real("fizetendo"), text("szamlaszam")},
         {}},
        {"matrica", "Autópálya matrica importálása: ", true,
         {text("rsz"), date("datum"), text("tipus"), text("helyszin"), text("szamla"), real("osszeg"),
          text("fizetesmod"), date("start_date"), date("end_date")},
         {}},
        {"figyelmeztetes", "Figyelmeztetés importálása: ", true,
         {text("rsz"), integer("kmoraallas"), text("szoveg"), date("datum"), integer("tipus", 1), flag("aktiv")},
         {"datum", "tipus"}},
        {"kmora", "Km-óra állás importálása: ", true,
         {text("rsz"), date("datum"), integer("kmoraallas")},
         {}},
    };
    return s;
}

QString notOurs(const QString &detail)
{
    return QStringLiteral("A kiválasztott file nem a program adatbázisa, vagy ismeretlen változatú, ezért nem lehet "
                          "belőle frissíteni. Az adatbázis adatai nem változtak. (%1)").arg(detail);
}

QString shown(const QVariant &v)
{
    QString s = v.toString();
    if (s.size() > 40)
        s = s.left(40) + QStringLiteral("...");
    return QStringLiteral("„") + s + QStringLiteral("”");
}

// The value as it is stored in the program's database, or an error naming what is wrong with its
// form. The older versions wrote numbers and dates as texts too, with a decimal comma, true as -1
// or "True", dates with dots and times. (A text's width is the rules' business: tooLong.)
bool convert(const Column &c, const QVariant &in, QVariant *out, QString *why)
{
    if (c.kind == Kind::Key) {
        *out = in.toLongLong();
        return true;
    }
    if (in.isNull()) {
        *out = c.kind == Kind::Flag ? QVariant(0) : QVariant();
        return true;
    }
    const bool isText = in.typeId() == QMetaType::QString || in.typeId() == QMetaType::QByteArray;
    const QString s = isText ? in.toString().trimmed() : QString();
    // Numbers as the old file held them: stored as numbers, or as texts (with a decimal comma too).
    auto number = [&](bool whole, const QString &notWhat) {
        bool ok = false;
        const QVariant v = whole ? QVariant(isText ? s.toLongLong(&ok) : in.toLongLong(&ok))
                                 : QVariant(isText ? QString(s).replace(u',', u'.').toDouble(&ok) : in.toDouble(&ok));
        if (!ok) {
            *why = QStringLiteral("a(z) %1 mező értéke (%2) %3").arg(c.name, shown(in), notWhat);
            return false;
        }
        *out = v;
        return true;
    };
    switch (c.kind) {
    case Kind::Key:
        break;
    case Kind::Text:
        *out = in.toString();
        return true;
    case Kind::Int:
        if (isText && s.isEmpty()) {
            *out = QVariant();
            return true;
        }
        return number(true, QStringLiteral("nem egész szám"));
    case Kind::Real:
        if (isText && s.isEmpty()) {
            *out = QVariant();
            return true;
        }
        return number(false, QStringLiteral("nem szám"));
    case Kind::Flag:
        if (isText && (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0
                       || s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)) {
            *out = s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ? 1 : 0;
            return true;
        }
        if (!number(true, QStringLiteral("nem igen/nem érték")))
            return false;
        *out = out->toLongLong() != 0 ? 1 : 0;  // older files wrote true as -1
        return true;
    case Kind::Date: {
        if (in.typeId() == QMetaType::QDate || in.typeId() == QMetaType::QDateTime) {
            *out = sqlDate(in.toDate());
            return true;
        }
        QString d = s.section(u' ', 0, 0).section(u'T', 0, 0);
        if (d.endsWith(u'.'))
            d.chop(1);
        if (d.isEmpty()) {
            *out = QVariant();
            return true;
        }
        QDate parsed;
        for (const char *format : {"yyyy-MM-dd", "yyyy.MM.dd", "yyyy.M.d", "yyyy-M-d"}) {
            parsed = QDate::fromString(d, QLatin1String(format));
            if (parsed.isValid())
                break;
        }
        if (!parsed.isValid()) {
            *why = QStringLiteral("a(z) %1 mező értéke (%2) nem dátum").arg(c.name, shown(in));
            return false;
        }
        *out = sqlDate(parsed);
        return true;
    }
    }
    return false;
}

// The words of a text longer than its column, empty when it fits.
QString tooLong(const QString &table, const Column &c, const QVariant &in)
{
    const int width = columnWidth(table, c.name);
    const QString t = in.isNull() ? QString() : in.toString();
    if (c.kind != Kind::Text || width <= 0 || t.size() <= width)
        return QString();
    return QStringLiteral("a(z) %1 mező %2 karakter hosszú, legfeljebb %3 lehet").arg(c.name).arg(t.size()).arg(width);
}

QString errorText(const QSqlError &e)
{
    return (e.databaseText().isEmpty() ? e.text() : e.databaseText()).trimmed();
}

// ---- The copy in SQL. The older file is attached to the program's connection; each table is
// copied by INSERT ... SELECT, converting in SQL what SQL can and handing the odd forms of the
// older versions (texts for numbers, dates with dots) to `convert` through two SQL functions.

const QString kOld = QStringLiteral("zirp_upgrade_old");
// Rows copied in one statement: between two the job reports and may stop the upgrade.
constexpr qint64 kChunkRows = 20000;

QVariant fromSqlite(sqlite3_value *v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: return qlonglong(sqlite3_value_int64(v));
    case SQLITE_FLOAT: return sqlite3_value_double(v);
    case SQLITE_TEXT:
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char *>(sqlite3_value_blob(v)), sqlite3_value_bytes(v));
    default: return QVariant();
    }
}

void resultOf(sqlite3_context *ctx, const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Bool:
        sqlite3_result_int64(ctx, v.toLongLong());
        break;
    case QMetaType::Double:
        sqlite3_result_double(ctx, v.toDouble());
        break;
    case QMetaType::QString: {
        const QByteArray utf8 = v.toString().toUtf8();
        sqlite3_result_text(ctx, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        break;
    }
    default:
        sqlite3_result_null(ctx);
    }
}

// zirp_upgrade_value(kind, value): the value as `convert` stores it (null when it refuses it).
void valueFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const Column c{QString(), Kind(sqlite3_value_int(argv[0]))};
    QVariant out;
    QString why;
    if (convert(c, fromSqlite(argv[1]), &out, &why))
        resultOf(ctx, out);
    else
        sqlite3_result_null(ctx);
}

// zirp_upgrade_bad(kind, value): 1 when `convert` refuses the value's form.
void badFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const Column c{QString(), Kind(sqlite3_value_int(argv[0]))};
    QVariant out;
    QString why;
    sqlite3_result_int(ctx, convert(c, fromSqlite(argv[1]), &out, &why) ? 0 : 1);
}

// A day as the program stores it, YYYY-MM-DD of a real day: what date(julianday(x)) IS x holds
// for (SQLite's calendar, the Gregorian one carried back to the year 0).
bool isStoredDay(const unsigned char *t, int n)
{
    if (n != 10 || t[4] != '-' || t[7] != '-')
        return false;
    int digits[8], k = 0;
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9}) {
        if (t[i] < '0' || t[i] > '9')
            return false;
        digits[k++] = t[i] - '0';
    }
    const int year = digits[0] * 1000 + digits[1] * 100 + digits[2] * 10 + digits[3];
    const int month = digits[4] * 10 + digits[5], day = digits[6] * 10 + digits[7];
    if (month < 1 || month > 12 || day < 1)
        return false;
    static const int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
    return day <= lengths[month - 1] + (month == 2 && leap ? 1 : 0);
}

// Whether an old value already has the form the program stores, so that it goes in as it is: a
// text or none for a text; a whole number (a real one too) or none for a whole number; any number
// or none for a number; a stored day or none for a day.
bool hasStoredForm(char kind, sqlite3_value *v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        return true;
    case SQLITE_INTEGER:
        return kind == 'I' || kind == 'R';
    case SQLITE_FLOAT: {
        if (kind == 'R')
            return true;
        const double r = sqlite3_value_double(v);
        // What x = CAST(x AS INTEGER) holds for.
        return kind == 'I' && r >= -9223372036854775808.0 && r < 9223372036854775808.0 && std::floor(r) == r;
    }
    case SQLITE_TEXT:
        return kind == 'T' || (kind == 'D' && isStoredDay(sqlite3_value_text(v), sqlite3_value_bytes(v)));
    default:
        return false;
    }
}

constexpr const char *kNeedsConverting = "zirp_upgrade: a value needs converting";

// zirp_upgrade_plain(kinds, broken, value, ...): 1 when every value has its stored form (kinds: a
// letter per value, T text, I whole number, R number, D day) and `broken` (the rules checked as the
// row is read) does not hold; otherwise the statement fails, and its chunk is copied again through the conversion. One call a
// row: the same test as SQL terms cost about as much as the copy itself.
void plainFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    const auto *kinds = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
    const int count = sqlite3_value_bytes(argv[0]);
    bool plain = kinds && count == argc - 2 && sqlite3_value_int(argv[1]) == 0;
    for (int i = 0; plain && i < count; ++i)
        plain = hasStoredForm(kinds[i], argv[i + 2]);
    if (plain)
        sqlite3_result_int(ctx, 1);
    else
        sqlite3_result_error(ctx, kNeedsConverting, -1);
}

char kindLetter(Kind kind)
{
    switch (kind) {
    case Kind::Text: return 'T';
    case Kind::Real: return 'R';
    case Kind::Date: return 'D';
    case Kind::Int:
    case Kind::Flag:
    case Kind::Key: break;
    }
    return 'I';
}

bool registerFunctions(QString *error)
{
    sqlite3 *handle = sqliteHandle(db());
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    if (handle
        && sqlite3_create_function_v2(handle, "zirp_upgrade_value", 2, flags, nullptr, valueFunction, nullptr, nullptr,
                                      nullptr) == SQLITE_OK
        && sqlite3_create_function_v2(handle, "zirp_upgrade_bad", 2, flags, nullptr, badFunction, nullptr, nullptr,
                                      nullptr) == SQLITE_OK
        && sqlite3_create_function_v2(handle, "zirp_upgrade_plain", -1, flags, nullptr, plainFunction, nullptr, nullptr,
                                      nullptr) == SQLITE_OK)
        return true;
    *error = QStringLiteral("Az adatbázis-kapcsolaton nem állíthatók be a frissítés függvényei.");
    return false;
}

// A value of the old row `s` as the program stores it, in SQL. The fast forms stay in SQL; the
// rest goes to `convert`.
QString valueSql(const Column &c, bool present)
{
    if (!present) {
        if (c.whenMissing.isNull())
            return QStringLiteral("NULL");
        if (c.whenMissing.typeId() == QMetaType::QString)
            return QStringLiteral("''");
        return QString::number(c.whenMissing.toLongLong());
    }
    const QString x = QStringLiteral("s.") + c.name;
    const int k = int(c.kind);
    switch (c.kind) {
    case Kind::Text: {
        const QString t = QStringLiteral("CASE typeof(%1) WHEN 'text' THEN %1 WHEN 'null' THEN NULL WHEN 'integer' THEN "
                                         "CAST(%1 AS TEXT) ELSE zirp_upgrade_value(%2, %1) END").arg(x).arg(k);
        // An empty round-trip mark is none.
        return c.name == QLatin1String("korut") ? QStringLiteral("NULLIF(%1, '')").arg(t) : t;
    }
    case Kind::Int:
        return QStringLiteral("CASE typeof(%1) WHEN 'integer' THEN %1 WHEN 'null' THEN NULL ELSE "
                              "zirp_upgrade_value(%2, %1) END").arg(x).arg(k);
    case Kind::Real:
        return QStringLiteral("CASE typeof(%1) WHEN 'real' THEN %1 WHEN 'integer' THEN %1 WHEN 'null' THEN NULL ELSE "
                              "zirp_upgrade_value(%2, %1) END").arg(x).arg(k);
    case Kind::Date:
        return QStringLiteral("CASE WHEN typeof(%1) = 'text' AND length(%1) = 10 AND date(julianday(%1)) IS %1 THEN %1 "
                              "WHEN typeof(%1) = 'null' THEN NULL ELSE zirp_upgrade_value(%2, %1) END").arg(x).arg(k);
    case Kind::Flag:
        return QStringLiteral("CASE typeof(%1) WHEN 'integer' THEN (%1 <> 0) WHEN 'null' THEN 0 ELSE "
                              "zirp_upgrade_value(%2, %1) END").arg(x).arg(k);
    case Kind::Key:
        return QStringLiteral("CASE typeof(%1) WHEN 'integer' THEN %1 ELSE zirp_upgrade_value(%2, %1) END").arg(x).arg(k);
    }
    return QStringLiteral("NULL");
}

// 1 when `convert` would refuse the form of the old row's value; empty when it never does. (A
// CASE, not AND: SQLite computes both sides of an AND that is a value.)
QString badFormSql(const Column &c, bool present)
{
    if (!present)
        return QString();
    const QString x = QStringLiteral("s.") + c.name;
    const int k = int(c.kind);
    switch (c.kind) {
    case Kind::Text:
    case Kind::Key:
        return QString();
    case Kind::Int:
    case Kind::Flag:
        return QStringLiteral("CASE WHEN typeof(%1) IN ('integer', 'null') THEN 0 ELSE zirp_upgrade_bad(%2, %1) END")
            .arg(x).arg(k);
    case Kind::Real:
        return QStringLiteral("CASE WHEN typeof(%1) IN ('integer', 'real', 'null') THEN 0 ELSE zirp_upgrade_bad(%2, %1) END")
            .arg(x).arg(k);
    case Kind::Date:
        return QStringLiteral("CASE WHEN typeof(%1) = 'null' OR (typeof(%1) = 'text' AND length(%1) = 10 AND date(julianday(%1)) IS "
                              "%1) THEN 0 ELSE zirp_upgrade_bad(%2, %1) END").arg(x).arg(k);
    }
    return QString();
}

// A value in the stored form as the program stores it: as it is, but for the marks that the
// older versions wrote otherwise.
QString plainValueSql(const Column &c, bool present)
{
    if (!present)
        return valueSql(c, false);
    const QString x = QStringLiteral("s.") + c.name;
    if (c.kind == Kind::Flag)
        return QStringLiteral("IFNULL(%1 <> 0, 0)").arg(x);
    if (c.name == QLatin1String("korut"))
        return QStringLiteral("NULLIF(%1, '')").arg(x);
    return x;
}

} // namespace

struct UpgradeSource::Private {
    QString path;
    bool opened = false;
    UpgradeCounts counts;
    bool present[TableCount] = {};
    // Per table, per written column: the column's index in the SELECT, or -1 when the file lacks it.
    QList<int> sourceIndex[TableCount];
    qint64 rows[TableCount] = {};

    QSqlDatabase conn() const { return QSqlDatabase::database(kConnection, false); }
    bool inspect(QString *error);
    bool copyTable(int t, LongJob *job, bool *stopped, QString *error);

    // The old row `s`'s values as stored, by written column (a destination's typed distance
    // already replaced by the found one where none was typed); `plain` for rows whose values
    // all have the stored form (plainCondition).
    QStringList values(int t, bool plain = false) const;
    // Holds for an old row of table `t` that can go in as it is, and fails the statement otherwise.
    // The widths are checked as the row is read, the other rules too unless `rulesByIndex`.
    QString plainCondition(int t, bool rulesByIndex) const;
    // Whether the program's database has table `t`'s index of rows out of range as the rules make
    // it today, so that asking it after a chunk went in finds every row the rules refuse at once.
    bool rulesKeptByIndex(int t) const;
    QString rowNumberText(int t, qint64 rowid) const;
    // Why the old row cannot be taken, in the words of convert and the value rules, with the
    // column and value refused.
    struct Refusal {
        QString column, value, why;
    };
    Refusal refusal(int t, qint64 rowid) const;
    // The old rows of table `t` up to `rowid`, both included.
    qint64 rowsUpTo(int t, qint64 rowid) const;
    // A refused row is remembered (in a temporary table, and the first ones for the list) and
    // left out of the copy.
    qint64 refusedCount = 0;
    QList<RefusedRow> refusedShown;
    bool recordRefusal(int t, qint64 rowid, qint64 row, const Refusal &r, QString *error);
    // The refused rows, each with all its old values, as a CSV file.
    bool writeRefusedRows(const QString &file, QString *error) const;
    bool insertRows(int t, const QString &where, const QVariantList &binds, bool plain, QString *error) const;
    // Gives the round trips of a later car that share a number with an earlier car's new numbers.
    bool partRoundTrips(QString *error) const;
};

QStringList UpgradeSource::Private::values(int t, bool plain) const
{
    const TableSpec &spec = specs()[t];
    QStringList out;
    for (int i = 0; i < spec.columns.size(); ++i)
        out << (plain ? plainValueSql(spec.columns[i], sourceIndex[t][i] >= 0)
                      : valueSql(spec.columns[i], sourceIndex[t][i] >= 0));
    if (t == Partners) {
        // An entered distance of 0 means none was entered: the found one stands in its place.
        out[4] = QStringLiteral("(CASE WHEN (%1) IS NULL OR (%1) = 0 THEN (%2) ELSE (%1) END)").arg(out[4], out[5]);
    }
    return out;
}

QString UpgradeSource::Private::plainCondition(int t, bool rulesByIndex) const
{
    const TableSpec &spec = specs()[t];
    QString kinds;
    QStringList read, broken;
    for (int i = 0; i < spec.columns.size(); ++i) {
        if (sourceIndex[t][i] < 0)
            continue;
        const Column &c = spec.columns[i];
        const QString x = QStringLiteral("s.") + c.name;
        kinds += QLatin1Char(kindLetter(c.kind));
        read << x;
        // On values in their stored form the rules read the old row as it is.
        const QString rule = rulesByIndex ? textTooLongSql(spec.table, c.name, x) : valueBreaksSql(spec.table, c.name, x);
        if (!rule.isEmpty())
            broken << QStringLiteral("(%1)").arg(rule);
    }
    if (read.isEmpty())
        return QStringLiteral("1");
    return QStringLiteral("zirp_upgrade_plain('%1', %2, %3)")
        .arg(kinds, broken.isEmpty() ? QStringLiteral("0") : QStringLiteral("(%1)").arg(broken.join(QStringLiteral(" OR "))),
             read.join(QStringLiteral(", ")));
}

bool UpgradeSource::Private::rulesKeptByIndex(int t) const
{
    const QString name = specs()[t].table + QStringLiteral("_kivul");
    const QString made = scalar(QStringLiteral("SELECT sql FROM main.sqlite_master WHERE type = 'index' AND name = ?"),
                                {name}).toString();
    return !made.isEmpty() && outOfRangeIndexStatements().contains(made);
}

QString UpgradeSource::Private::rowNumberText(int t, qint64 rowid) const
{
    QSqlQuery q = run(QStringLiteral("SELECT COUNT(*) FROM %1.%2 WHERE rowid <= ?").arg(kOld, specs()[t].table), {rowid});
    return QString::number(q.next() ? q.value(0).toLongLong() : 0);
}

UpgradeSource::Private::Refusal UpgradeSource::Private::refusal(int t, qint64 rowid) const
{
    const TableSpec &spec = specs()[t];
    QStringList selected;
    for (int i = 0; i < spec.columns.size(); ++i)
        selected << (sourceIndex[t][i] >= 0 ? spec.columns[i].name : QStringLiteral("NULL"));
    QSqlQuery q = run(QStringLiteral("SELECT %1 FROM %2.%3 WHERE rowid = ?")
                          .arg(selected.join(QStringLiteral(", ")), kOld, spec.table),
                      {rowid});
    if (!q.next())
        return {QString(), QString(), QStringLiteral("a sor nem olvasható")};
    QVariantList converted(spec.columns.size());
    for (int i = 0; i < spec.columns.size(); ++i) {
        const Column &c = spec.columns[i];
        if (sourceIndex[t][i] < 0) {
            converted[i] = c.whenMissing;
            continue;
        }
        QString why = tooLong(spec.table, c, q.value(i));
        if (!why.isEmpty() || !convert(c, q.value(i), &converted[i], &why))
            return {c.name, q.value(i).toString(), why};
    }
    if (t == Partners && (converted[4].isNull() || converted[4].toLongLong() == 0))
        converted[4] = converted[5];
    for (int i = 0; i < spec.columns.size(); ++i) {
        const QString problem = valueProblem(spec.table, spec.columns[i].name, converted[i]);
        if (!problem.isEmpty())
            return {spec.columns[i].name, sourceIndex[t][i] >= 0 ? q.value(i).toString() : converted[i].toString(),
                    problem};
    }
    return {QString(), QString(), QStringLiteral("egy értéke nem a megengedett formájú")};
}

qint64 UpgradeSource::Private::rowsUpTo(int t, qint64 rowid) const
{
    QSqlQuery q = run(QStringLiteral("SELECT COUNT(*) FROM %1.%2 WHERE rowid <= ?").arg(kOld, specs()[t].table), {rowid});
    return q.next() ? q.value(0).toLongLong() : 0;
}

bool UpgradeSource::Private::recordRefusal(int t, qint64 rowid, qint64 row, const Refusal &r, QString *error)
{
    ++refusedCount;
    if (refusedShown.size() < kShownRefusedRows)
        refusedShown.append({specs()[t].table, row, r.column, r.value, r.why});
    return exec(QStringLiteral("INSERT INTO temp.zirp_upgrade_refused (t, rid, n, col, val, why) VALUES (?, ?, ?, ?, ?, ?)"),
                {t, rowid, row, r.column, r.value, r.why}, error);
}

bool UpgradeSource::Private::writeRefusedRows(const QString &file, QString *error) const
{
    return saveFileWith(
        file,
        [&](QIODevice &device, QString *reason) {
            auto line = [&](const QStringList &cells) {
                QStringList out;
                for (const QString &c : cells)
                    out << csvField(spreadsheetSafeText(c));
                const QByteArray bytes = (out.join(u';') + QStringLiteral("\r\n")).toUtf8();
                if (device.write(bytes) != bytes.size()) {
                    *reason = device.errorString();
                    return false;
                }
                return true;
            };
            // UTF-8 with its mark, so that a spreadsheet reads the accents; one line a refused row.
            if (device.write("\xEF\xBB\xBF") != 3
                || !line({QStringLiteral("tábla"), QStringLiteral("sor"), QStringLiteral("oszlop"), QStringLiteral("érték"),
                          QStringLiteral("ok"), QStringLiteral("a sor értékei")}))
                return false;
            QSqlQuery q = run(QStringLiteral("SELECT t, rid, n, col, val, why FROM temp.zirp_upgrade_refused ORDER BY t, n"),
                              {}, reason);
            if (!q.isActive())
                return false;
            while (q.next()) {
                const int t = q.value(0).toInt();
                const TableSpec &spec = specs()[t];
                QStringList names;
                for (int i = 0; i < spec.columns.size(); ++i) {
                    if (sourceIndex[t][i] >= 0)
                        names << spec.columns[i].name;
                }
                QStringList cells{spec.table, q.value(2).toString(), q.value(3).toString(), q.value(4).toString(),
                                  q.value(5).toString()};
                if (!names.isEmpty()) {
                    QSqlQuery row = run(QStringLiteral("SELECT %1 FROM %2.%3 WHERE rowid = ?")
                                            .arg(names.join(QStringLiteral(", ")), kOld, spec.table),
                                        {q.value(1)}, reason);
                    if (!row.next())
                        return false;
                    for (int i = 0; i < names.size(); ++i)
                        cells << names[i] + u'=' + row.value(i).toString();
                }
                if (!line(cells))
                    return false;
            }
            return !q.lastError().isValid();
        },
        error);
}

bool UpgradeSource::Private::insertRows(int t, const QString &where, const QVariantList &binds, bool plain,
                                        QString *error) const
{
    const TableSpec &spec = specs()[t];
    QStringList names;
    for (const Column &c : spec.columns)
        names << c.name;
    QStringList v = values(t, plain);
    if (t == Trips) {
        // Trips stay tied to their destinations, which get new ids here; a trip whose destination
        // is not in the file is tied to none rather than to a stranger.
        v[9] = QStringLiteral("(SELECT new_id FROM temp.zirp_upgrade_partners WHERE old_id = (%1))").arg(v[9]);
    }
    // Names come from the program's own table of layouts, never from the file.
    return exec(QStringLiteral("INSERT INTO main.%1 (%2) SELECT %3 FROM %4.%1 AS s WHERE %5 ORDER BY s.rowid")
                    .arg(spec.table, names.join(QStringLiteral(", ")), v.join(QStringLiteral(", ")), kOld, where),
                binds, error);
}

bool UpgradeSource::Private::partRoundTrips(QString *error) const
{
    // Round-trip numbers stay unique over all cars: the first car (in the file's order, which the
    // copied trips' ids keep) to use a number keeps it, every later one gets a new number above
    // the file's largest, in the order of their first legs. Files seldom have such numbers: they
    // are looked for among the copied trips through the index of round-trip numbers, and only
    // those trips are written again.
    if (!exec(QStringLiteral("CREATE TEMP TABLE zirp_upgrade_round_trips (rank INTEGER PRIMARY KEY, plate TEXT, "
                             "num INTEGER)"), {}, error)
        || !exec(QStringLiteral("INSERT INTO temp.zirp_upgrade_round_trips (plate, num) SELECT plate, num FROM "
                                "(SELECT plate, num, first, ROW_NUMBER() OVER (PARTITION BY num ORDER BY first) AS k FROM "
                                "(SELECT IFNULL(u.rendszam, '') AS plate, u.korutid AS num, MIN(u.id) AS first "
                                "FROM main.utazas AS u WHERE u.korutid IN (SELECT korutid FROM main.utazas WHERE korutid "
                                "IS NOT NULL GROUP BY korutid HAVING MIN(IFNULL(rendszam, '')) <> MAX(IFNULL(rendszam, ''))) "
                                "GROUP BY 1, 2)) WHERE k > 1 ORDER BY first"), {}, error))
        return false;
    if (scalarInt(QStringLiteral("SELECT changes()")) == 0)
        return true;
    QSqlQuery m = run(QStringLiteral("SELECT MAX(CAST(korutid AS INTEGER)) FROM %1.utazas").arg(kOld), {}, error);
    if (!m.next())
        return false;
    const qint64 next = m.value(0).toLongLong();
    m.finish();
    return exec(QStringLiteral("UPDATE main.utazas SET korutid = ? + r.rank FROM temp.zirp_upgrade_round_trips AS r "
                               "WHERE utazas.korutid = r.num AND IFNULL(utazas.rendszam, '') = r.plate"), {next}, error);
}

bool isRefusedUpgradeFileName(const QString &path)
{
    return QFileInfo(path).fileName() == QLatin1String("rdb.zsd");
}

QString refusedUpgradeFileMessage()
{
    return QStringLiteral("Az rdb.zsd file nem választható ki, mert az már a legfrissebb adatbázis...");
}

QString openDatabaseUpgradeMessage(const QString &path)
{
    return QStringLiteral("A(z) %1 a program által most használt adatbázis, így nem lehet a frissítés forrása. Kérem "
                          "a régebbi adatbázisfájlt válassza!").arg(QFileInfo(path).fileName());
}

QString upgradeProgressText(const QString &label, qint64 row, qint64 total)
{
    return label + QString::number(row) + u'/' + QString::number(total);
}

UpgradeSource::UpgradeSource(const QString &path) : d(std::make_unique<Private>())
{
    d->path = path;
}

UpgradeSource::~UpgradeSource()
{
    if (QSqlDatabase::contains(kConnection)) {
        {
            QSqlDatabase c = d->conn();
            if (c.isOpen())
                c.close();
        }
        QSqlDatabase::removeDatabase(kConnection);
    }
}

const UpgradeCounts &UpgradeSource::counts() const
{
    return d->counts;
}

bool UpgradeSource::open(QString *error)
{
    if (!d->inspect(error))
        return false;
    d->opened = true;
    return true;
}

bool UpgradeSource::Private::inspect(QString *error)
{
    const QFileInfo fi(path);
    if (!fi.isFile()) {
        *error = QStringLiteral("A kiválasztott file nem található: %1").arg(path);
        return false;
    }
    const QFileInfo current(db().databaseName());
    if (current.exists() && current.canonicalFilePath() == fi.canonicalFilePath()) {
        *error = QStringLiteral("A program éppen használt adatbázisa nem választható ki, válassza a régi program "
                                "átnevezett adatbázisát (például temp.zsd).");
        return false;
    }
    {
        QSqlDatabase c = QSqlDatabase::contains(kConnection) ? conn()
                                                              : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kConnection);
        if (c.isOpen())
            c.close();
        c.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        c.setDatabaseName(fi.absoluteFilePath());
        if (!c.open()) {
            *error = notOurs(errorText(c.lastError()));
            return false;
        }
    }
    QString why;
    QSqlQuery tables = run(conn(), QStringLiteral("SELECT lower(name) FROM sqlite_master WHERE type = 'table'"), {}, &why);
    if (!tables.isActive()) {
        *error = notOurs(why);
        return false;
    }
    QSet<QString> tableNames;
    while (tables.next())
        tableNames.insert(tables.value(0).toString());

    for (int t = 0; t < TableCount; ++t) {
        const TableSpec &spec = specs()[t];
        present[t] = tableNames.contains(spec.table);
        sourceIndex[t].clear();
        if (!present[t]) {
            if (!spec.mayBeMissing) {
                *error = notOurs(QStringLiteral("hiányzik a(z) %1 tábla").arg(spec.table));
                return false;
            }
            continue;
        }
        QSet<QString> columns;
        QSqlQuery q = run(conn(), QStringLiteral("SELECT lower(name) FROM pragma_table_info(?)"), {spec.table}, &why);
        if (!q.isActive()) {
            *error = notOurs(why);
            return false;
        }
        while (q.next())
            columns.insert(q.value(0).toString());
        int lacking = 0;
        for (const QString &c : spec.olderLayoutLacks)
            lacking += columns.contains(c) ? 0 : 1;
        if (lacking != 0 && lacking != spec.olderLayoutLacks.size()) {
            *error = notOurs(QStringLiteral("a(z) %1 tábla oszlopai egyik ismert változatnak sem felelnek meg").arg(spec.table));
            return false;
        }
        QStringList selected;
        for (const Column &c : spec.columns) {
            if (columns.contains(c.name)) {
                sourceIndex[t] << int(selected.size());
                selected << c.name;
            } else if (spec.olderLayoutLacks.contains(c.name)) {
                sourceIndex[t] << -1;
            } else {
                *error = notOurs(QStringLiteral("a(z) %1 táblából hiányzik a(z) %2 oszlop").arg(spec.table, c.name));
                return false;
            }
        }
        if (t == Partners) {
            if (!columns.contains(QStringLiteral("id"))) {
                *error = notOurs(QStringLiteral("a(z) partner táblából hiányzik az id oszlop"));
                return false;
            }
        }
        // Names come from the program's own table of layouts, never from the file.
        QSqlQuery count = run(conn(), QStringLiteral("SELECT COUNT(*) FROM ") + spec.table, {}, &why);
        if (!count.isActive() || !count.next()) {
            *error = notOurs(why);
            return false;
        }
        rows[t] = count.value(0).toLongLong();
    }
    counts = {rows[Cars], rows[Partners], rows[Trips], rows[Refuellings], rows[Services], rows[Vignettes], rows[Warnings],
              rows[Readings]};
    return true;
}

QStringList UpgradeSource::countLines() const
{
    const UpgradeCounts &c = d->counts;
    QStringList lines{QStringLiteral("Az importálandó gépjárművek száma: ") + QString::number(c.cars),
            QStringLiteral("Az importálandó üzleti partnerek száma: ") + QString::number(c.partners),
            QStringLiteral("Az importálandó könyvelt adatok száma: ") + QString::number(c.trips),
            QStringLiteral("Az importálandó tankolasok száma: ") + QString::number(c.refuellings),
            QStringLiteral("Az importálandó szervizelések száma: ") + QString::number(c.services),
            QStringLiteral("Az importálandó autópálya matricák száma: ") + QString::number(c.vignettes),
            QStringLiteral("Az importálandó figyelmeztetések száma: ") + QString::number(c.warnings),
            QString()};
    // Only files of a version that keeps readings have a line for them.
    if (d->present[Readings])
        lines.insert(lines.size() - 1, QStringLiteral("Az importálandó km-óra állások száma: ") + QString::number(c.readings));
    return lines;
}

bool UpgradeSource::Private::copyTable(int t, LongJob *job, bool *stopped, QString *error)
{
    const TableSpec &spec = specs()[t];
    const qint64 total = rows[t];
    if (job && !job->report({0, total, upgradeProgressText(spec.label, 0, total)}, true)) {
        *stopped = true;
        return false;
    }
    if (!present[t])
        return true;

    // The first row of a chunk that the conversion or the value rules refuse: one condition from
    // the rules themselves over the converted values.
    const QStringList v = values(t);
    QStringList columns{QStringLiteral("s.rowid AS r")}, broken;
    for (int i = 0; i < spec.columns.size(); ++i) {
        columns << QStringLiteral("%1 AS v%2").arg(v[i]).arg(i);
        const QString form = badFormSql(spec.columns[i], sourceIndex[t][i] >= 0);
        if (!form.isEmpty()) {
            columns << QStringLiteral("%1 AS f%2").arg(form).arg(i);
            broken << QStringLiteral("f%1").arg(i);
        }
        const QString rule = valueBreaksSql(spec.table, spec.columns[i].name, QStringLiteral("v%1").arg(i));
        if (!rule.isEmpty())
            broken << QStringLiteral("(%1)").arg(rule);
    }
    // LIMIT -1 keeps the converted values computed once per row, not once per use. `n` is the
    // row's place in the chunk.
    columns << QStringLiteral("ROW_NUMBER() OVER (ORDER BY s.rowid) AS n");
    const QString check = QStringLiteral("SELECT r, n FROM (SELECT %1 FROM %2.%3 AS s WHERE s.rowid > ? AND s.rowid <= ? "
                                         "ORDER BY s.rowid LIMIT -1) WHERE %4 ORDER BY r")
                              .arg(columns.join(QStringLiteral(", ")), kOld, spec.table,
                                   broken.isEmpty() ? QStringLiteral("0") : broken.join(QStringLiteral(" OR ")));
    // Chunks are ranges of the old rowids, at most kChunkRows wide, each starting at a row, so a
    // file with gaps in its rowids takes no more chunks than rows.
    const QString chunkStart = QStringLiteral("SELECT rowid FROM %1.%2 WHERE rowid > ? ORDER BY rowid LIMIT 1")
                                   .arg(kOld, spec.table);
    const qint64 lastRow = [&] {
        QSqlQuery q = run(QStringLiteral("SELECT MAX(rowid) FROM %1.%2").arg(kOld, spec.table));
        return q.next() ? q.value(0).toLongLong() : 0;
    }();
    // Without the index as the rules make it (another tool dropped or changed it) the rules are
    // read with each row instead: slower, never wrong.
    const bool rulesByIndex = rulesKeptByIndex(t);
    const QString plainRows = QStringLiteral("s.rowid > ? AND s.rowid <= ? AND ") + plainCondition(t, rulesByIndex);
    qint64 after = std::numeric_limits<qint64>::min(), done = 0;
    for (;;) {
        QString why;
        QSqlQuery start = run(chunkStart, {after}, &why);
        if (!start.isActive()) {
            *error = QStringLiteral("A régi file %1 táblája nem olvasható. (%2)").arg(spec.table, why);
            return false;
        }
        if (!start.next())
            break;
        const qint64 from = start.value(0).toLongLong();
        start.finish();
        // (The difference as unsigned: rowids may be negative, and it cannot overflow so.)
        const qint64 last = quint64(lastRow) - quint64(from) < quint64(kChunkRows) ? std::numeric_limits<qint64>::max()
                                                                                    : from + kChunkRows - 1;
        // A chunk of values in their stored form goes in as it is, in one pass that fails at the
        // first row that needs converting or holds a text too long; the other rules are those of
        // the table's index of rows out of range, which the database keeps as the rows go in, so
        // asking it afterwards costs nothing. Otherwise the chunk is read again through the
        // conversion, which finds the first refused row.
        // A savepoint that cannot be set, taken back or let go leaves the chunk's rows in an
        // unknown state: the upgrade stops there and the outer transaction takes everything back.
        const auto savepointFailed = [&](const QString &reason) {
            *error = QStringLiteral("A régi file %1 táblája nem írható be az adatbázisba. (%2)").arg(spec.table, reason);
            return false;
        };
        if (!exec(QStringLiteral("SAVEPOINT zirp_upgrade_plain"), {}, &why))
            return savepointFailed(why);
        bool plain = insertRows(t, plainRows, {after, last}, true, &why);
        const qint64 plainRowsIn = plain ? scalarInt(QStringLiteral("SELECT changes()")) : 0;
        if (plain && rulesByIndex) {
            QString lookup;
            plain = outOfRangeRows(spec.table, QString(), 1, &lookup).isEmpty() && lookup.isEmpty();
        }
        if (!plain && !exec(QStringLiteral("ROLLBACK TO zirp_upgrade_plain"), {}, &why))
            return savepointFailed(why);
        if (!exec(QStringLiteral("RELEASE zirp_upgrade_plain"), {}, &why))
            return savepointFailed(why);
        // Every row of the chunk that the conversion or the rules refuse is listed and left out.
        if (!plain) {
            QSqlQuery bad = run(check, {after, last}, &why);
            if (!bad.isActive()) {
                *error = QStringLiteral("A régi file %1 táblája nem olvasható. (%2)").arg(spec.table, why);
                return false;
            }
            QList<QPair<qint64, qint64>> found;  // rowid, place in the chunk
            while (bad.next())
                found.append({bad.value(0).toLongLong(), bad.value(1).toLongLong()});
            bad.finish();
            const qint64 before = found.isEmpty() ? 0 : rowsUpTo(t, after);
            for (const auto &[rowid, place] : found) {
                if (!recordRefusal(t, rowid, before + place, refusal(t, rowid), error))
                    return false;
            }
        }
        const QString kept = QStringLiteral("s.rowid > ? AND s.rowid <= ? AND s.rowid NOT IN "
                                            "(SELECT rid FROM temp.zirp_upgrade_refused WHERE t = ?)");
        if (!exec(QStringLiteral("SAVEPOINT zirp_upgrade_chunk"), {}, &why))
            return savepointFailed(why);
        qint64 inserted = plain ? plainRowsIn : 0;
        if (!plain) {
            if (insertRows(t, kept, {after, last, t}, false, &why)) {
                inserted = scalarInt(QStringLiteral("SELECT changes()"));
            } else {
                // The database refused a row (a second car of one plate): row by row, to name
                // each such row and carry the others.
                QString undo;
                if (!exec(QStringLiteral("ROLLBACK TO zirp_upgrade_chunk"), {}, &undo))
                    return savepointFailed(undo);
                const QList<qint64> ids = [&] {
                    QList<qint64> list;
                    QSqlQuery q = run(QStringLiteral("SELECT rowid FROM %1.%2 AS s WHERE %3 ORDER BY rowid")
                                          .arg(kOld, spec.table, kept), {after, last, t});
                    while (q.next())
                        list << q.value(0).toLongLong();
                    return list;
                }();
                static const QRegularExpression failedColumn(QStringLiteral("failed: \\w+\\.(\\w+)"));
                for (qint64 rowid : ids) {
                    if (insertRows(t, QStringLiteral("s.rowid = ?"), {rowid}, false, &why)) {
                        ++inserted;
                        continue;
                    }
                    Refusal r{failedColumn.match(why).captured(1), QString(),
                              QStringLiteral("az adatbázis nem veszi fel (%1)").arg(why)};
                    // The column named by the database, when it is one of the table's own.
                    const bool known = std::any_of(spec.columns.begin(), spec.columns.end(),
                                                   [&](const Column &c) { return c.name == r.column; });
                    if (!known)
                        r.column.clear();
                    if (known) {
                        QSqlQuery stored = run(QStringLiteral("SELECT s.%1 FROM %2.%3 AS s WHERE s.rowid = ?")
                                                   .arg(r.column, kOld, spec.table), {rowid});
                        if (stored.next())
                            r.value = stored.value(0).toString();
                    }
                    if (!recordRefusal(t, rowid, rowsUpTo(t, rowid), r, error))
                        return false;
                }
            }
        }
        if (!exec(QStringLiteral("RELEASE zirp_upgrade_chunk"), {}, &why))
            return savepointFailed(why);
        const bool first = done == 0;
        done += inserted;
        const bool finished = last == std::numeric_limits<qint64>::max();
        if (job && inserted > 0) {
            if (job->due(first || finished))
                job->notify({done, total, upgradeProgressText(spec.label, done, total)});
            if (!job->goOn()) {
                *stopped = true;
                return false;
            }
        }
        if (finished)
            break;
        after = last;
    }
    if (t == Trips)
        return partRoundTrips(error);
    if (t == Partners) {
        // The destinations' new ids, by their old ones, for the trips: the rows went in in the
        // file's order, so the k-th of them has the k-th new id.
        QString why;
        const QString key = valueSql({QStringLiteral("id"), Kind::Key}, true);
        // An old id that two rows share (no file of ours has one) stands for the later row.
        if (!exec(QStringLiteral("CREATE TEMP TABLE zirp_upgrade_partners (old_id INTEGER PRIMARY KEY, new_id INTEGER)"),
                  {}, &why)
            || !exec(QStringLiteral("INSERT OR REPLACE INTO temp.zirp_upgrade_partners (old_id, new_id) SELECT %1, "
                                    "(SELECT MIN(id) FROM main.partner) - 1 + ROW_NUMBER() OVER (ORDER BY s.rowid) "
                                    "FROM %2.partner AS s WHERE s.rowid NOT IN (SELECT rid FROM "
                                    "temp.zirp_upgrade_refused WHERE t = %3) ORDER BY s.rowid")
                         .arg(key, kOld).arg(int(Partners)), {}, &why)) {
            *error = why;
            return false;
        }
    }
    return true;
}

QString RefusedRow::text() const
{
    return QStringLiteral("A régi file %1 táblájának %2. sora nem vehető át: %3.").arg(table).arg(row).arg(reason);
}

QString refusedRowsFilePath(const QString &databasePath)
{
    const QFileInfo fi(databasePath);
    return fi.dir().filePath(fi.completeBaseName() + QStringLiteral("-kimaradt-sorok-")
                             + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"))
                             + QStringLiteral(".csv"));
}

QString carryOverQuestion(const UpgradeResult &refused, const QString &file)
{
    return QStringLiteral("A régi file %1 sorát a szabályok nem engedik átvenni (a lista a frissítés ablakában "
                          "látható). Átveszi az összes többi adatot? A kimaradó sorok minden értékükkel a(z) %2 "
                          "fájlba kerülnek, ahonnan kézzel javíthatók és felvihetők.")
        .arg(refused.refusedCount)
        .arg(file);
}

UpgradeResult UpgradeSource::copyInto(LongJob *job, const QString &refusedRowsFile)
{
    if (!d->opened)
        return {UpgradeStatus::Failed, QStringLiteral("A régi adatbázis file nincs megnyitva.")};
    auto failed = [](const QString &reason) {
        return UpgradeResult{UpgradeStatus::Failed,
                             QStringLiteral("A frissítés nem sikerült, az adatbázis adatai nem változtak. ") + reason};
    };
    QString reason;
    if (!registerFunctions(&reason))
        return failed(reason);
    // Read-only, so that nothing the upgrade does can touch the older file.
    const QString uri = QStringLiteral("file:") + QString::fromLatin1(QUrl::toPercentEncoding(
                                                      QFileInfo(d->path).absoluteFilePath(), "/"))
        + QStringLiteral("?mode=ro");
    if (!exec(QStringLiteral("ATTACH DATABASE ? AS ") + kOld, {uri}, &reason))
        return failed(QStringLiteral("A régi file nem csatolható. (%1)").arg(reason));
    bool stopped = false, listed = false, wroteFile = false;
    d->refusedCount = 0;
    d->refusedShown.clear();
    const bool ok = inTransaction([&](QString *why) {
        for (const char *temp : {"zirp_upgrade_partners", "zirp_upgrade_round_trips", "zirp_upgrade_refused"}) {
            if (!exec(QStringLiteral("DROP TABLE IF EXISTS temp.") + QLatin1String(temp), {}, why))
                return false;
        }
        if (!exec(QStringLiteral("CREATE TEMP TABLE zirp_upgrade_refused (t INTEGER, rid INTEGER, n INTEGER, col TEXT, "
                                 "val TEXT, why TEXT, PRIMARY KEY (t, rid))"), {}, why))
            return false;
        // The count triggers would update the counts once for every row deleted and copied: they
        // rest during the copy (the transaction puts them back if it fails) and are made again
        // as they were, and the tables counted once.
        QStringList countTriggers;
        {
            QSqlQuery q = run(QStringLiteral("SELECT name, sql FROM main.sqlite_master WHERE type = 'trigger' AND "
                                             "instr(name, '_sorszamlalo_') > 0 AND lower(tbl_name) IN ('%1')")
                                  .arg(wipedTables().join(QStringLiteral("', '"))), {}, why);
            if (!q.isActive())
                return false;
            while (q.next()) {
                if (!exec(QStringLiteral("DROP TRIGGER main.\"%1\"").arg(q.value(0).toString()), {}, why))
                    return false;
                countTriggers << q.value(1).toString();
            }
        }
        for (const QString &table : wipedTables()) {
            if (!exec(QStringLiteral("DELETE FROM main.") + table, {}, why))
                return false;
        }
        for (int t = 0; t < TableCount; ++t) {
            if (!d->copyTable(t, job, &stopped, why))
                return false;
        }
        for (const QString &trigger : std::as_const(countTriggers)) {
            if (!exec(trigger, {}, why))
                return false;
        }
        if (scalarInt(QStringLiteral("SELECT COUNT(*) FROM main.sqlite_master WHERE name = 'sorszamlalo'")) > 0) {
            for (const QString &table : wipedTables()) {
                if (!exec(QStringLiteral("INSERT OR REPLACE INTO main.sorszamlalo (tabla, sorok) SELECT '%1', COUNT(*) "
                                         "FROM main.%1").arg(table), {}, why))
                    return false;
            }
        }
        if (d->refusedCount > 0) {
            // Nothing is left out unless the user said so and the rows are in the file.
            if (refusedRowsFile.isEmpty()) {
                listed = true;
                return false;
            }
            if (!d->writeRefusedRows(refusedRowsFile, why))
                return false;
            wroteFile = true;
        }
        return exec(QStringLiteral("DROP TABLE temp.zirp_upgrade_partners"), {}, why)
            && exec(QStringLiteral("DROP TABLE IF EXISTS temp.zirp_upgrade_round_trips"), {}, why)
            && exec(QStringLiteral("DROP TABLE temp.zirp_upgrade_refused"), {}, why);
    }, &reason);
    if (!ok && wroteFile)
        QFile::remove(refusedRowsFile);  // the rows it lists were not left out after all
    // Deliberately unchecked: an old file left attached is let go with the connection and changes
    // nothing that was copied or refused.
    static_cast<void>(exec(QStringLiteral("DETACH DATABASE ") + kOld));
    if (ok && d->refusedCount > 0)
        return {UpgradeStatus::Finished,
                QStringLiteral("A frissítés befejeződött... A régi file %1 sora nem került át; ezek minden "
                               "értékükkel a(z) %2 fájlban vannak, onnan kézzel javíthatók.")
                    .arg(d->refusedCount)
                    .arg(refusedRowsFile),
                d->refusedShown, d->refusedCount};
    if (ok)
        return {UpgradeStatus::Finished, QStringLiteral("A frissítés befejeződött...")};
    if (listed) {
        QStringList lines{QStringLiteral("A frissítés nem sikerült, az adatbázis adatai nem változtak. A régi file %1 "
                                         "sorát a szabályok nem engedik átvenni:").arg(d->refusedCount)};
        for (const RefusedRow &r : std::as_const(d->refusedShown))
            lines << r.text();
        if (d->refusedCount > d->refusedShown.size())
            lines << QStringLiteral("… és még %1 sor.").arg(d->refusedCount - d->refusedShown.size());
        return {UpgradeStatus::Refused, lines.join(u'\n'), d->refusedShown, d->refusedCount};
    }
    if (stopped)
        return {UpgradeStatus::Stopped,
                QStringLiteral("A frissítés leállt, az adatbázis adatai nem változtak.")};
    return failed(reason);
}

} // namespace zirp
