/*
 * Holds the rules for stored column values (required, a date, one of a few marks, or a number
 * range) and applies them together with the schema's text widths. valueProblem, rowProblem and
 * insertCheckedRow check values before they are written. ruleBreaksSql and breakingCondition turn
 * the same rules into SQL conditions; outOfRangeRows uses these to find stored rows that break a
 * rule, and outOfRangeIndexStatements uses them for partial indexes. The two forms must agree, and
 * the condition text must be the same for index and lookup.
 */
#include "data/valuerules.h"
#include "data/car.h"

#include "base/regional.h"
#include "data/schema.h"

#include "data/database.h"

#include <QDate>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <algorithm>
#include <cmath>

namespace zirp {

namespace {
// A closed bound allows the value itself and an open one does not: ranged(0, 10) accepts both 0
// and 10, while ranged(0, 10, true, true) refuses both.
struct Range {
    double low;
    double high;
    bool lowOpen = false;   // low itself is not allowed
    bool highOpen = false;  // high itself is not allowed
};

// required refuses a missing value. No rule built here sets more than one of date, choices and
// range.
struct Rule {
    bool required = false;
    bool hasRange = false;
    Range range{};
    QStringList choices;  // for a text that is one of a few marks
    bool date = false;    // a day stored as YYYY-MM-DD
};

Rule dayRule(bool required)
{
    Rule r;
    r.required = required;
    r.date = true;
    return r;
}

Rule ranged(double low, double high, bool lowOpen = false, bool highOpen = false)
{
    Rule r;
    r.hasRange = true;
    r.range = {low, high, lowOpen, highOpen};
    return r;
}

// Built once, on first use, and keyed by "table.column". A column without an entry has only its
// text width checked.
const QHash<QString, Rule> &rules()
{
    using namespace limits;
    static const QHash<QString, Rule> all = [] {
        QHash<QString, Rule> r;
        r.insert(QStringLiteral("auto.ccm"), ranged(kMinCapacity, kMaxCapacity));
        // Both ends are open: a norm must be above 0 and below kNormLimit.
        r.insert(QStringLiteral("auto.norma"), ranged(0, kNormLimit, true, true));
        Rule drive;
        drive.choices = driveNames();
        r.insert(QStringLiteral("auto.hajtas"), drive);
        r.insert(QStringLiteral("partner.rendszamtavolsag"), ranged(0, kMaxDistance));
        r.insert(QStringLiteral("partner.rendszamtavolsag2"), ranged(0, kMaxDistance));
        r.insert(QStringLiteral("utazas.datum"), dayRule(true));
        for (const char *t : {"tankolas", "szerviz", "matrica", "figyelmeztetes"})
            r.insert(QLatin1String(t) + QStringLiteral(".datum"), dayRule(false));
        r.insert(QStringLiteral("utazas.km"), ranged(0, kMaxTripKm));
        r.insert(QStringLiteral("utazas.liter"), ranged(0, kMaxLitres));
        r.insert(QStringLiteral("utazas.forint"), ranged(0, kMaxAmount));
        Rule leg;
        // The empty choice keeps a single trip's leg inside the SQL list. valueProblem treats an
        // empty leg as missing and accepts it, since the rule is not required.
        leg.choices = {QString(), QStringLiteral("E"), QStringLiteral("K"), QStringLiteral("V")};
        r.insert(QStringLiteral("utazas.korut"), leg);
        r.insert(QStringLiteral("tankolas.kmoraallas"), ranged(0, kMaxReading));
        r.insert(QStringLiteral("tankolas.liter"), ranged(0, kMaxLitres));
        r.insert(QStringLiteral("tankolas.egysegar"), ranged(0, kMaxAmount));
        r.insert(QStringLiteral("tankolas.fizetendo"), ranged(0, kMaxAmount));
        r.insert(QStringLiteral("szerviz.kmoraallas"), ranged(0, kMaxReading));
        r.insert(QStringLiteral("szerviz.fizetendo"), ranged(0, kMaxAmount));
        r.insert(QStringLiteral("matrica.osszeg"), ranged(0, kMaxAmount));
        r.insert(QStringLiteral("figyelmeztetes.kmoraallas"), ranged(0, kMaxReading));
        r.insert(QStringLiteral("kmora.datum"), dayRule(true));
        r.insert(QStringLiteral("kmora.kmoraallas"), ranged(0, kMaxReading));
        r.insert(QStringLiteral("uzemanyag.ar"), ranged(0, kMaxPrice));
        return r;
    }();
    return all;
}

QString number(double v)
{
    return regional::formatGeneral(v);
}

// One column's rule as an SQL condition on `expr` that holds when the value breaks it. The names
// and figures are the program's own constants, never a user's text.
QString ruleBreaksSql(const Rule &rule, const QString &expr)
{
    QStringList parts;
    // A value counts as present unless it is NULL or ''. Every broken test is joined with present,
    // so an empty optional value never breaks a rule.
    const QString present = QStringLiteral("(%1 IS NOT NULL AND %1 <> '')").arg(expr);
    QString broken;
    if (rule.date) {
        // The text is the partial indexes' too (outOfRangeIndexStatements): changing it leaves the
        // indexes of existing files unused.
        // A mistyped year (9999) is a day no trip log holds.
        broken = QStringLiteral("(typeof(%1) <> 'text' OR date(julianday(%1)) IS NOT %1 OR %1 > '%2-12-31')")
                     .arg(expr)
                     .arg(limits::kLastYear);
    } else if (!rule.choices.isEmpty()) {
        QStringList quoted;
        for (const QString &choice : rule.choices)
            quoted << u'\'' + choice + u'\'';
        broken = QStringLiteral("%1 NOT IN (%2)").arg(expr, quoted.join(QStringLiteral(", ")));
    } else if (rule.hasRange) {
        // A text in a number column breaks even when it reads as a number. The bounds are written
        // with two decimals, so ranged(0, 500) gives "c < 0.00 OR c > 500.00" after the type test.
        broken = QStringLiteral("(typeof(%1) NOT IN ('integer', 'real') OR %1 %2 %3 OR %1 %4 %5)")
                     .arg(expr, rule.range.lowOpen ? QStringLiteral("<=") : QStringLiteral("<"),
                          QString::number(rule.range.low, 'f', 2),
                          rule.range.highOpen ? QStringLiteral(">=") : QStringLiteral(">"),
                          QString::number(rule.range.high, 'f', 2));
    }
    // A required rule adds "NOT present"; the parts are joined with OR, and a rule with nothing to
    // test yields an empty string.
    if (rule.required)
        parts << QStringLiteral("NOT %1").arg(present);
    if (!broken.isEmpty())
        parts << QStringLiteral("(%1 AND %2)").arg(present, broken);
    return parts.join(QStringLiteral(" OR "));
}

} // namespace

QString valueProblem(const QString &table, const QString &column, const QVariant &value)
{
    const QString key = table + u'.' + column;
    // Only a null or an empty string is empty; a zero number is a value and goes on to the range
    // check.
    const bool empty = value.isNull() || (value.typeId() == QMetaType::QString && value.toString().isEmpty());
    const int width = columnWidth(table, column);
    // The width check comes first and holds for columns with or without a rule; an empty value
    // passes it.
    if (width > 0 && !empty && value.toString().size() > width)
        return QStringLiteral("a(z) „%1” oszlop szövege hosszabb %2 betűnél").arg(column).arg(width);
    const auto it = rules().constFind(key);
    if (it == rules().constEnd())
        return QString();
    const Rule &rule = *it;
    if (empty)
        return rule.required ? QStringLiteral("a(z) „%1” oszlop értéke hiányzik, pedig kötelező").arg(column) : QString();
    if (rule.date) {
        const QString text = value.toString();
        // A day needs both a successful parse and exactly ten characters, which is the fixed
        // YYYY-MM-DD form that the SQL check compares against.
        const QDate d = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
        if (!d.isValid() || text.size() != 10)
            return QStringLiteral("a(z) „%1” oszlop értéke (%2) nem létező nap").arg(column, text.left(20));
        // Matches the '-12-31' text bound that ruleBreaksSql writes with kLastYear.
        if (d.year() > limits::kLastYear)
            return QStringLiteral("a(z) „%1” oszlop értéke (%2) későbbi, mint %3.12.31")
                .arg(column, regional::formatDate(d))
                .arg(limits::kLastYear);
        return QString();
    }
    // mid(1) leaves the first choice out of the list shown; for utazas.korut that is the empty
    // mark.
    if (!rule.choices.isEmpty() && !rule.choices.contains(value.toString()))
        return QStringLiteral("a(z) „%1” oszlop értéke (%2) csak %3 lehet")
            .arg(column, value.toString().left(20), rule.choices.mid(1).join(QStringLiteral(", ")));
    if (!rule.hasRange)
        return QString();
    bool ok = false;
    const double v = value.toDouble(&ok);
    const Range &r = rule.range;
    // A value that does not convert, or is infinite or NaN, is outside. For example, 0 in
    // auto.norma fails because its low bound is open, and the message then says the bounds are
    // excluded.
    const bool inside = ok && std::isfinite(v) && (r.lowOpen ? v > r.low : v >= r.low)
        && (r.highOpen ? v < r.high : v <= r.high);
    if (inside)
        return QString();
    // The value is shown as a regional number when it converted, otherwise as at most 20
    // characters of the raw text.
    const QString shown = ok ? number(v) : value.toString().left(20);
    return QStringLiteral("a(z) „%1” oszlop értéke (%2) %3 %4 és %5 %6 közé kell essen")
        .arg(column, shown, r.lowOpen || r.highOpen ? QStringLiteral("nem megengedett:") : QStringLiteral("hibás:"),
             number(r.low), number(r.high),
             r.lowOpen || r.highOpen ? QStringLiteral("(a határok nélkül)") : QStringLiteral("(a határokat is beleértve)"));
}

QString textTooLongSql(const QString &table, const QString &column, const QString &expr)
{
    // valueProblem counts a text's letters; SQLite's length() counts them too.
    const int width = columnWidth(table, column);
    // Mirrors the width check of valueProblem in SQL, with the same exemption for NULL and ''.
    return width > 0 ? QStringLiteral("(%1 IS NOT NULL AND %1 <> '' AND length(%1) > %2)").arg(expr).arg(width) : QString();
}

QString valueBreaksSql(const QString &table, const QString &column, const QString &expr)
{
    // The width and rule conditions are joined with OR; an empty result means the column has
    // nothing it can break.
    QStringList parts;
    if (const QString tooLong = textTooLongSql(table, column, expr); !tooLong.isEmpty())
        parts << tooLong;
    const auto it = rules().constFind(table + u'.' + column);
    if (it != rules().constEnd()) {
        const QString broken = ruleBreaksSql(*it, expr);
        if (!broken.isEmpty())
            parts << QStringLiteral("(%1)").arg(broken);
    }
    return parts.join(QStringLiteral(" OR "));
}

QString rowProblem(const QString &table, const ColumnValues &values)
{
    // Columns are checked in the order given, and only the first problem is reported, inside the
    // sentence shown to the user.
    for (const auto &[column, value] : values) {
        const QString problem = valueProblem(table, column, value);
        if (!problem.isEmpty())
            return QStringLiteral("Ez az adat nem menthető: %1. Kérem, javítsa!").arg(problem);
    }
    return QString();
}

bool insertCheckedRow(const QString &table, const ColumnValues &values, QString *error, qint64 *id)
{
    if (const QString problem = rowProblem(table, values); !problem.isEmpty()) {
        if (error)
            *error = problem;
        return false;
    }
    // The table and column names go into the statement text as given; only the values are bound,
    // in the same order as the columns.
    QStringList columns, marks;
    QVariantList binds;
    for (const auto &[column, value] : values) {
        columns << column;
        marks << QStringLiteral("?");
        binds << value;
    }
    QSqlQuery q = run(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                          .arg(table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(","))),
                      binds, error);
    if (!q.isActive())
        return false;
    if (id)
        *id = q.lastInsertId().toLongLong();
    return true;
}

namespace {
// A table whose stored rows are scanned for broken values, with the column naming its car and,
// when it has one, its day column.
struct RuledTable {
    QString name;
    QString plateColumn;
    QString dateColumn;  // empty for a table without days
};

const QList<RuledTable> &ruledTables()
{
    static const QList<RuledTable> tables = {
        {QStringLiteral("auto"), QStringLiteral("rsz"), QString()},
        {QStringLiteral("partner"), QStringLiteral("rendszam"), QString()},
        {QStringLiteral("utazas"), QStringLiteral("rendszam"), QStringLiteral("datum")},
        {QStringLiteral("tankolas"), QStringLiteral("rsz"), QStringLiteral("datum")},
        {QStringLiteral("szerviz"), QStringLiteral("rsz"), QStringLiteral("datum")},
        {QStringLiteral("matrica"), QStringLiteral("rsz"), QStringLiteral("datum")},
        {QStringLiteral("figyelmeztetes"), QStringLiteral("rsz"), QStringLiteral("datum")},
        {QStringLiteral("kmora"), QStringLiteral("rsz"), QStringLiteral("datum")},
    };
    return tables;
}

// The rules of one table as an SQL condition that holds for a row breaking any of them.
QString breakingCondition(const QString &table, QStringList *columns)
{
    QStringList parts;
    const QString prefix = table + u'.';
    // In column order, so the text is the same in every run: a partial index is used only by a
    // query whose condition is written exactly as the index's.
    QStringList keys;
    for (auto it = rules().constBegin(); it != rules().constEnd(); ++it) {
        if (it.key().startsWith(prefix))
            keys << it.key();
    }
    keys.sort();
    // Sorted keys give the columns in alphabetical order, and columns is filled in that order,
    // which outOfRangeRows relies on to match the select positions.
    for (const QString &key : std::as_const(keys)) {
        const QString c = key.mid(prefix.size());
        const Rule &rule = rules()[key];
        // Every ruled column is listed, even one whose rule gives no condition, so outOfRangeRows
        // can check it again.
        columns->append(c);
        const QString broken = ruleBreaksSql(rule, c);
        if (!broken.isEmpty())
            parts << broken;
    }
    columns->sort();
    return parts.join(QStringLiteral(" OR "));
}
} // namespace

QString OutOfRangeRow::text() const
{
    static const QHash<QString, QString> rowNames = {
        {QStringLiteral("auto"), QStringLiteral("adatai")},       {QStringLiteral("partner"), QStringLiteral("úti célja")},
        {QStringLiteral("utazas"), QStringLiteral("utazása")},    {QStringLiteral("tankolas"), QStringLiteral("tankolása")},
        {QStringLiteral("szerviz"), QStringLiteral("szervizelése")}, {QStringLiteral("matrica"), QStringLiteral("matricája")},
        {QStringLiteral("figyelmeztetes"), QStringLiteral("figyelmeztetése")},
        {QStringLiteral("kmora"), QStringLiteral("km-óra állása")}};
    // auto and partner rows have no day, so the day phrase is left out for them; a table missing
    // from rowNames is shown by its own name.
    const QString when = day.isEmpty() ? QStringLiteral("dátum nélküli ") : day + QStringLiteral(" napi ");
    return QStringLiteral("A(z) %1 gépjármű %2%3 (%4 tábla, azonosító: %5): %6.")
        .arg(plate, table == QLatin1String("auto") || table == QLatin1String("partner") ? QString() : when,
             rowNames.value(table, table), table)
        .arg(id)
        .arg(problem);
}

QList<OutOfRangeRow> outOfRangeRows(const QString &table, const QString &plate, int limit, QString *error)
{
    QList<OutOfRangeRow> found;
    // A table outside ruledTables, or one without any rule, gives an empty list and leaves error
    // untouched.
    const auto t = std::find_if(ruledTables().begin(), ruledTables().end(),
                                [&](const RuledTable &r) { return r.name == table; });
    if (t == ruledTables().end())
        return found;
    QStringList columns;
    const QString condition = breakingCondition(table, &columns);
    if (condition.isEmpty())
        return found;
    // A table without days selects NULL in the day's place, so its rows are ordered by id alone.
    const QString day = t->dateColumn.isEmpty() ? QStringLiteral("NULL") : t->dateColumn;
    QString sql = QStringLiteral("SELECT id, %1, %2, %3 FROM %4 WHERE (%5)")
                      .arg(t->plateColumn, day, columns.join(QStringLiteral(", ")), table, condition);
    QVariantList binds;
    if (!plate.isEmpty()) {
        // The unary + keeps the car's own index out: the index of the rows out of range (see
        // outOfRangeIndexStatements) holds only those, where the car's index holds all its rows.
        sql += QStringLiteral(" AND +%1 = ?").arg(t->plateColumn);
        binds << plate;
    }
    sql += QStringLiteral(" ORDER BY %1, id LIMIT %2").arg(day).arg(limit);
    QString reason;
    QSqlQuery q = run(sql, binds, &reason);
    // A failed query fills error and returns no rows; rowsFitForReport tells the two apart by
    // checking that reason.
    if (!q.isActive()) {
        if (error)
            *error = reason;
        return found;
    }
    while (q.next()) {
        OutOfRangeRow row;
        row.table = table;
        row.id = q.value(0).toLongLong();
        row.plate = q.value(1).toString();
        row.day = q.value(2).toString();
        // The SQL condition found the row; each column is checked again with valueProblem, in
        // select order, to name the first broken column and its message.
        for (int i = 0; i < columns.size(); ++i) {
            const QString problem = valueProblem(table, columns[i], q.value(3 + i));
            if (!problem.isEmpty()) {
                row.column = columns[i];
                row.problem = problem;
                break;
            }
        }
        if (row.problem.isEmpty()) {
            // SQLite keeps a text in a number column; what it holds is not a number at all.
            row.problem = QStringLiteral("egy értéke nem a megengedett formájú");
        }
        found.append(row);
    }
    return found;
}

QStringList outOfRangeIndexStatements()
{
    QStringList statements;
    // One partial index per table with rules, named after the table with "_kivul"; its WHERE text
    // is the same condition outOfRangeRows builds, which SQLite needs before it uses the index.
    for (const RuledTable &t : ruledTables()) {
        QStringList columns;
        const QString condition = breakingCondition(t.name, &columns);
        if (condition.isEmpty())
            continue;
        // Ordered as the lookups read them: by day, and the id comes with every index entry.
        statements << QStringLiteral("CREATE INDEX %1_kivul ON %1(%2) WHERE %3")
                          .arg(t.name, t.dateColumn.isEmpty() ? t.plateColumn : t.dateColumn, condition);
    }
    return statements;
}

QList<OutOfRangeRow> outOfRangeRowsEverywhere(int limitPerTable, QString *error)
{
    QList<OutOfRangeRow> all;
    // Each table is read with its own limit. A failing table adds no rows, later tables are still
    // read, and error keeps the reason of the last failure.
    for (const RuledTable &t : ruledTables())
        all += outOfRangeRows(t.name, QString(), limitPerTable, error);
    return all;
}

QString outOfRangeReportMessage(const OutOfRangeRow &row)
{
    return row.text()
        + QStringLiteral(" Ez az érték nem a program által rögzíthető tartományban van, ezért a jelentés nem készült "
                         "el, hogy ne nyomtasson hibás adatot. Javítsa a sort; a hibás sorokat a Beállítások ablak "
                         "Karbantartás lapján listázhatja.");
}

bool rowsFitForReport(const QString &table, const QString &plate, QString *error)
{
    QString reason;
    // A single broken row is enough to refuse the report; a failed read refuses it too, with the
    // database's reason instead of a row.
    const QList<OutOfRangeRow> broken = outOfRangeRows(table, plate, 1, &reason);
    if (broken.isEmpty() && reason.isEmpty())
        return true;
    if (error)
        *error = broken.isEmpty() ? reason : outOfRangeReportMessage(broken.first());
    return false;
}

QString outOfRangeQuestion(qsizetype count)
{
    // When count reaches kOutOfRangeListLimit, "legalább" (at least) is put before the number,
    // since the count may have been cut at that limit.
    return QStringLiteral("Az adatbázisban %1%2 olyan sor van, amelynek egy értékét a program nem rögzíthette volna "
                          "(például egy másik program módosította). Az ilyen sort érintő jelentés nem készül el. "
                          "Kilistázzam ezeket a sorokat?")
        .arg(count >= kOutOfRangeListLimit ? QStringLiteral("legalább ") : QString())
        .arg(count);
}

QString outOfRangeListing(const QList<OutOfRangeRow> &rows)
{
    // An empty list gives one sentence saying that no row is out of range, instead of a bare
    // header.
    if (rows.isEmpty())
        return QStringLiteral("Az adatbázisban nincs olyan sor, amelynek értéke kívül esne a megengedett tartományon.");
    QStringList lines{QStringLiteral("A megengedett tartományon kívüli értéket tartalmazó sorok (táblánként legfeljebb "
                                     "%1):").arg(kOutOfRangeListLimit)};
    for (const OutOfRangeRow &row : rows)
        lines << row.text();
    return lines.join(u'\n');
}

} // namespace zirp
