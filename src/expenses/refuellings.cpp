#include "expenses/refuellings.h"

#include "data/datatable.h"
#include "expenses/decimals.h"
#include "expenses/odometer.h"

#include <QCollator>
#include <QSqlQuery>
#include <algorithm>
#include <limits>

namespace zirp::expenses {

namespace {
constexpr qint64 kMaxLitresUnits = 99999;       // five characters
constexpr qint64 kMaxUnitPrice = 999999;        // six characters
constexpr qint64 kMaxAmount = 99999999;         // eight characters
constexpr int kTextWidth = 50;

QString decimalCheck(const QString &text, const QString &invalid, const QString &notPositive, double max,
                     bool zeroAllowed)
{
    const auto d = parseExactDecimal(text);
    if (!d)
        return invalid;
    const double v = d->toDouble();
    if (!zeroAllowed && d->units == 0)
        return notPositive;
    if (v > max)
        return invalid;
    return {};
}
} // namespace

QString checkLitres(const QString &text)
{
    return decimalCheck(text,
                        QStringLiteral("Érvénytelen formátumú adatot akart megadni! A tankolt mennyiségnek csak NNN,N "
                                       "formátum adható meg, ahol N a számjegyeket jelöli."),
                        QStringLiteral("Kérem, nullától nagyobb mennyiséget adjon meg!"), kMaxLitresUnits, false);
}

QString checkUnitPrice(const QString &text)
{
    return decimalCheck(text,
                        QStringLiteral("Érvénytelen formátumú adatot akart megadni! Az egységárnak csak NNNN,N formátum "
                                       "adható meg, ahol N a számjegyeket jelöli."),
                        QStringLiteral("Kérem, nullától nagyobb árat adjon meg!"), kMaxUnitPrice, false);
}

QString checkAmount(const QString &text)
{
    return decimalCheck(text,
                        QStringLiteral("Érvénytelen formátumú adatot akart megadni! A fizetendő összegnek csak "
                                       "NNNNNN,N formátum adható meg, ahol N a számjegyeket jelöli."),
                        {}, kMaxAmount, true);
}

QStringList checkRefuelling(const NewRefuelling &r)
{
    QStringList out;
    if (r.plate.isEmpty() || r.plate.size() > 9)
        out << QStringLiteral("Kérem először válasszon ki egy rendszámot!");
    if (!r.date.isValid())
        out << QStringLiteral("A dátum érvénytelen, kérem adja meg újra!");
    const auto km = parseReading(r.km);
    if (!km)
        out << invalidReadingMessage();
    else if (r.date.isValid())
        out << readingMessages(checkReading(ReadingRegister::Refuellings, r.plate, r.date, *km), r.date);
    if (scalarInt(QStringLiteral("SELECT COUNT(*) FROM uzemanyag_tipus WHERE tipus = ?"), {r.fuelType}) == 0)
        out << QStringLiteral("Kérem válasszon üzemanyagot a listából!");
    for (const QString &m : {checkLitres(r.litres), checkUnitPrice(r.unitPrice), checkAmount(r.amount)}) {
        if (!m.isEmpty())
            out << m;
    }
    if (r.receipt.size() > kTextWidth || r.place.size() > kTextWidth || r.remark.size() > kTextWidth)
        out << QStringLiteral("A bizonylatszám, a helyszín és a megjegyzés legfeljebb 50 karakter lehet.");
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
    const auto nullWhenEmpty = [](const QString &s) { return s.isEmpty() ? QVariant() : QVariant(s); };
    return exec(QStringLiteral("INSERT INTO tankolas (rsz, datum, kmoraallas, uzemanyagtipus, liter, egysegar, "
                               "fizetendo, szamlaszam, helyszin, megjegyzes) VALUES (?,?,?,?,?,?,?,?,?,?)"),
                {r.plate, sqlDate(r.date), *parseReading(r.km), r.fuelType, parseExactDecimal(r.litres)->toDouble(),
                 parseExactDecimal(r.unitPrice)->toDouble(), parseExactDecimal(r.amount)->toDouble(), r.receipt,
                 nullWhenEmpty(r.place), nullWhenEmpty(r.remark)},
                error);
}

bool deleteRefuelling(qint64 id, QString *error)
{
    return exec(QStringLiteral("DELETE FROM tankolas WHERE id = ?"), {id}, error);
}

namespace {
const QString kListColumns = QStringLiteral(
    "SELECT DISTINCT u.megnevezes, t.helyszin, t.megjegyzes, t.datum, t.kmoraallas, t.liter, t.egysegar, "
    "t.fizetendo, t.szamlaszam, t.id FROM tankolas t JOIN uzemanyag_tipus u ON u.tipus = t.uzemanyagtipus "
    "WHERE t.rsz = ?");
const QString kListOrder = QStringLiteral(" ORDER BY t.datum, t.kmoraallas, t.id");
} // namespace

QString listSql()
{
    return kListColumns + kListOrder;
}

std::optional<report::DataTable> listRows(const QString &plate, QString *error)
{
    return queryTable(listSql(), {plate}, error);
}

namespace {
// Lists follow the Hungarian alphabet ("Olaj" before "Ólom"), which the database does not know.
QCollator hungarian()
{
    QCollator c{QLocale(QLocale::Hungarian, QLocale::Hungary)};
    c.setCaseSensitivity(Qt::CaseInsensitive);
    return c;
}
} // namespace

ChoiceList fuelTypes()
{
    QList<std::pair<QString, QVariant>> types;
    QSqlQuery q = run(QStringLiteral("SELECT megnevezes, tipus FROM uzemanyag_tipus"));
    while (q.next())
        types.append({q.value(0).toString(), q.value(1)});
    const QCollator order = hungarian();
    std::stable_sort(types.begin(), types.end(),
                     [&order](const auto &a, const auto &b) { return order.compare(a.first, b.first) < 0; });
    ChoiceList out;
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
    return later.litres / (double(distance) / 100.0);
}

std::optional<double> costPerKm(const ReadingRow &row, const ReadingRow &next)
{
    const qint64 distance = next.km - row.km;
    if (distance <= 0)
        return std::nullopt;
    return row.amount / double(distance);
}

ConsumptionFigures consumptionFigures(const QList<ReadingRow> &rows)
{
    ConsumptionFigures f;
    if (rows.size() < 2)
        return f;
    double least = std::numeric_limits<double>::max();
    double greatest = -std::numeric_limits<double>::max();
    double litres = 0;
    qint64 usableDistance = 0;
    for (int i = 1; i < rows.size(); ++i) {
        const auto c = intervalConsumption(rows[i - 1], rows[i]);
        if (!c)
            continue;
        least = qMin(least, *c);
        greatest = qMax(greatest, *c);
        litres += rows[i].litres;
        usableDistance += rows[i].km - rows[i - 1].km;
    }
    const qint64 distance = rows.last().km - rows.first().km;
    if (usableDistance <= 0 || distance <= 0)
        return f;
    f.usable = true;
    f.least = least;
    f.greatest = greatest;
    f.average = litres / (double(usableDistance) / 100.0);
    f.distance = distance;
    f.perKm = f.average / 100.0;
    double amounts = 0;
    for (const ReadingRow &r : rows)
        amounts += r.amount;
    f.costPerKm = amounts / double(distance);
    return f;
}

report::DataTable listingRows(const QString &plate, const std::optional<DateRange> &period, QString *error)
{
    QVariantList binds{plate};
    QString sql = kListColumns;
    if (period) {
        sql += QStringLiteral(" AND t.datum BETWEEN ? AND ?");
        binds += period->binds();
    }
    QSqlQuery q = run(sql + kListOrder, binds, error);
    return q.isActive() ? report::tableFromQuery(q, {QStringLiteral("datum")}) : report::DataTable{};
}

} // namespace zirp::expenses
