/*
 * Checks and stores refuellings typed in the entry panel, lists fuel types and places in Hungarian
 * order, and computes the consumption figures the listing prints. The three field checks share
 * decimalCheck: form first, then zero, then the rule set's check of that one column.
 * checkRefuelling collects every message; only when there is none is the whole row built by
 * refuellingValues and checked by the rule set, and insertRefuelling repeats that check before
 * inserting. The consumption functions take ReadingRow values in list order, where each interval
 * ends at a row and uses that row's litres.
 */
#include "expenses/refuellings.h"

#include "data/valuerules.h"
#include "expenses/decimals.h"
#include "expenses/odometer.h"
#include "data/storedrows.h"

#include <QCollator>
#include <QSqlQuery>
#include <algorithm>
#include <limits>

namespace zirp::expenses {

namespace {
// The form (a number with at most two decimals) is the field's; whether the value may be stored
// is the rule set's.
QString decimalCheck(const QString &text, const QString &invalid, const QString &notPositive, const char *column,
                     bool zeroAllowed)
{
    // Form comes first; parseExactDecimal refuses signs, so a negative value never gets further.
    const auto d = parseExactDecimal(text);
    if (!d)
        return invalid;
    // Zero is recognised by its units, so "0", "0,0" and "0,00" are all refused here.
    if (!zeroAllowed && d->units == 0)
        return notPositive;
    // The rule set sees the value as a double, as the only column of a one-column row.
    if (const QString problem = rowProblem(QStringLiteral("tankolas"), {{QLatin1String(column), d->toDouble()}});
        !problem.isEmpty())
        return problem;
    return {};
}
} // namespace

QString checkLitres(const QString &text)
{
    return decimalCheck(text,
                        QStringLiteral("Érvénytelen formátumú adatot akart megadni! A tankolt mennyiségnek csak NNN,N "
                                       "formátum adható meg, ahol N a számjegyeket jelöli."),
                        QStringLiteral("Kérem, nullától nagyobb mennyiséget adjon meg!"), "liter", false);
}

QString checkUnitPrice(const QString &text)
{
    return decimalCheck(text,
                        QStringLiteral("Érvénytelen formátumú adatot akart megadni! Az egységárnak csak NNNN,N formátum "
                                       "adható meg, ahol N a számjegyeket jelöli."),
                        QStringLiteral("Kérem, nullától nagyobb árat adjon meg!"), "egysegar", false);
}

QString checkAmount(const QString &text)
{
    // Zero is allowed here, so the empty not-positive message is never returned.
    return decimalCheck(text,
                        QStringLiteral("Érvénytelen formátumú adatot akart megadni! A fizetendő összegnek csak "
                                       "NNNNNN,N formátum adható meg, ahol N a számjegyeket jelöli."),
                        {}, "fizetendo", true);
}

namespace {
// The row as it is stored, in the insert's column order; the numbers were checked for their form.
ColumnValues refuellingValues(const NewRefuelling &r)
{
    // An empty place or remark is stored as NULL; the receipt stays an empty text.
    const auto nullWhenEmpty = [](const QString &s) { return s.isEmpty() ? QVariant() : QVariant(s); };
    // Dereferences the parse result, so the row may only be built after every number passed its
    // check.
    const auto number = [](const QString &s) { return QVariant(parseExactDecimal(s)->toDouble()); };
    return {{QStringLiteral("rsz"), r.plate},
            {QStringLiteral("datum"), sqlDate(r.date)},
            {QStringLiteral("kmoraallas"), *parseReading(r.km)},
            {QStringLiteral("uzemanyagtipus"), r.fuelType},
            {QStringLiteral("liter"), number(r.litres)},
            {QStringLiteral("egysegar"), number(r.unitPrice)},
            {QStringLiteral("fizetendo"), number(r.amount)},
            {QStringLiteral("szamlaszam"), r.receipt},
            {QStringLiteral("helyszin"), nullWhenEmpty(r.place)},
            {QStringLiteral("megjegyzes"), nullWhenEmpty(r.remark)}};
}
} // namespace

QStringList checkRefuelling(const NewRefuelling &r)
{
    QStringList out;
    if (r.plate.isEmpty() || r.plate.size() > 9)
        out << QStringLiteral("Kérem először válasszon ki egy rendszámot!");
    if (!r.date.isValid())
        out << QStringLiteral("A dátum érvénytelen, kérem adja meg újra!");
    // The order check needs a valid date, so a bad date skips it rather than produce a second
    // message.
    const auto km = parseReading(r.km);
    if (!km)
        out << invalidReadingMessage();
    else if (r.date.isValid())
        out << readingMessages(checkReading(ReadingRegister::Refuellings, r.plate, r.date, *km), r.date);
    // The fuel type is a code that must exist in uzemanyag_tipus.
    if (scalarInt(QStringLiteral("SELECT COUNT(*) FROM uzemanyag_tipus WHERE tipus = ?"), {r.fuelType}) == 0)
        out << QStringLiteral("Kérem válasszon üzemanyagot a listából!");
    for (const QString &m : {checkLitres(r.litres), checkUnitPrice(r.unitPrice), checkAmount(r.amount)}) {
        if (!m.isEmpty())
            out << m;
    }
    // The whole-row check runs only when nothing else failed, because refuellingValues relies on
    // every number having parsed.
    if (out.isEmpty()) {
        if (const QString problem = rowProblem(QStringLiteral("tankolas"), refuellingValues(r)); !problem.isEmpty())
            out << problem;
    }
    return out;
}

bool insertRefuelling(const NewRefuelling &r, QString *error)
{
    const QStringList problems = checkRefuelling(r);
    if (!problems.isEmpty()) {
        if (error)
            *error = problems.join(u'\n');
        return false;
    }
    return insertCheckedRow(QStringLiteral("tankolas"), refuellingValues(r), error);
}

bool deleteRefuelling(qint64 id, QString *error)
{
    return exec(QStringLiteral("DELETE FROM tankolas WHERE id = ?"), {id}, error);
}

namespace {
// Lists follow the Hungarian alphabet ("Olaj" before "Ólom"), which the database does not know.
QCollator hungarian()
{
    // Case-insensitive Hungarian collation, so accented letters sort by the Hungarian alphabet
    // whatever their case.
    QCollator c{QLocale(QLocale::Hungarian, QLocale::Hungary)};
    c.setCaseSensitivity(Qt::CaseInsensitive);
    return c;
}
} // namespace

ChoiceList fuelTypes()
{
    QList<std::pair<QString, QVariant>> types;
    // The query has no ORDER BY: the collator sorts, and stable_sort keeps the database order of
    // names that compare equal.
    QSqlQuery q = run(QStringLiteral("SELECT megnevezes, tipus FROM uzemanyag_tipus"));
    while (q.next())
        types.append({q.value(0).toString(), q.value(1)});
    const QCollator order = hungarian();
    std::stable_sort(types.begin(), types.end(),
                     [&order](const auto &a, const auto &b) { return order.compare(a.first, b.first) < 0; });
    ChoiceList out;
    // Texts and keys are parallel lists: the key at index i belongs to the name at index i.
    for (const auto &[name, key] : types) {
        out.texts << name;
        out.keys << key;
    }
    return out;
}

QStringList places(const QString &plate)
{
    QStringList out = stringColumn(QStringLiteral("SELECT DISTINCT helyszin FROM tankolas WHERE rsz = ? AND "
                                                  "helyszin IS NOT NULL AND helyszin <> ''"),
                                   {plate});
    const QCollator order = hungarian();
    std::stable_sort(out.begin(), out.end(), [&order](const QString &a, const QString &b) { return order.compare(a, b) < 0; });
    return out;
}

std::optional<double> intervalConsumption(const ReadingRow &earlier, const ReadingRow &later)
{
    const qint64 distance = later.km - earlier.km;
    if (distance <= 0)
        return std::nullopt;
    // The later refuelling refills what the interval used: from 10000 km to 10500 km with 40
    // litres at 10500, 40 / (500 / 100) = 8 L/100 km.
    return later.litres / (double(distance) / 100.0);
}

std::optional<double> costPerKm(const ReadingRow &row, const ReadingRow &next)
{
    const qint64 distance = next.km - row.km;
    if (distance <= 0)
        return std::nullopt;
    // The earlier refuelling's amount is spread over the km up to the next one: 20000 over 500 km
    // gives 40 per km.
    return row.amount / double(distance);
}

ConsumptionFigures consumptionFigures(const QList<ReadingRow> &rows)
{
    ConsumptionFigures f;
    // Fewer than two rows give no interval, so the figures stay zero and unusable.
    if (rows.size() < 2)
        return f;
    // The extremes are starting values, so the first usable interval sets both least and greatest.
    double least = std::numeric_limits<double>::max();
    double greatest = -std::numeric_limits<double>::max();
    double litres = 0;
    qint64 usableDistance = 0;
    for (int i = 1; i < rows.size(); ++i) {
        const auto c = intervalConsumption(rows[i - 1], rows[i]);
        // A skipped interval adds neither its litres nor its km.
        if (!c)
            continue;
        least = qMin(least, *c);
        greatest = qMax(greatest, *c);
        litres += rows[i].litres;
        usableDistance += rows[i].km - rows[i - 1].km;
    }
    const qint64 distance = rows.last().km - rows.first().km;
    // The figures are not usable when every interval was skipped, or when the last reading is not
    // above the first.
    if (usableDistance <= 0 || distance <= 0)
        return f;
    f.usable = true;
    f.least = least;
    f.greatest = greatest;
    // The average uses only the usable km. For example, readings 10000, 10500 (40 L), 10500 (10 L)
    // and 11000 (35 L) skip the middle interval. That gives 75 L over 1000 km, so 7.5 L/100 km,
    // with least 7 and greatest 8.
    f.average = litres / (double(usableDistance) / 100.0);
    f.distance = distance;
    f.perKm = f.average / 100.0;
    double amounts = 0;
    // Cost per km uses every amount, the first included, over the whole distance, skipped
    // intervals included.
    for (const ReadingRow &r : rows)
        amounts += r.amount;
    f.costPerKm = amounts / double(distance);
    return f;
}

std::optional<QList<Refuelling>> refuellingList(const QString &plate, QString *error)
{
    return readRefuellings(plate, std::nullopt, error);
}

} // namespace zirp::expenses
