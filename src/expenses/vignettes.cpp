/*
 * Holds the vignette rules and storage for the matrica table: the fixed type and payment lists,
 * amount normalisation, user messages, the overlap query, insert, delete and the readers.
 * insertVignette first gathers every field problem into one message. It then asks overlapsStored
 * whether a stored vignette of the car runs past the new start, and checks the finished row
 * against the rule set before inserting it. The readers share one column list through vignetteRows
 * and one row mapping through forEachVignetteOf, so the count, the collection and the window list
 * all read the same fields.
 */
#include "expenses/vignettes.h"

#include "data/valuerules.h"
#include "expenses/decimals.h"
#include "data/storedrows.h"

#include <QSqlQuery>
#include <algorithm>

namespace zirp::expenses {

// insertVignette accepts a type only if it equals one of these exact texts, so a change here also
// changes what can be stored.
QStringList vignetteTypes()
{
    return {QStringLiteral("1 napos"), QStringLiteral("4 napos"), QStringLiteral("Heti"), QStringLiteral("Havi"),
            QStringLiteral("Éves")};
}

// The same exact-match rule applies to the payment method in insertVignette.
QStringList paymentMethods()
{
    return {QStringLiteral("Készpénz"), QStringLiteral("Átutalás"), QStringLiteral("Bankkártya"),
            QStringLiteral("Molbiltelefonon (SMS)"), QStringLiteral("Interneten")};
}

std::optional<QString> normaliseVignetteAmount(const QString &text)
{
    const auto d = parseExactDecimal(text);
    if (!d)
        return std::nullopt;
    // The range check uses the hundredths value divided back by 100, which is the same number
    // insertVignette stores.
    const qint64 h = toHundredths(*d);
    // valueProblem returns an empty text when the value fits the rule for matrica.osszeg. Any
    // message makes the amount invalid here, and its text is not passed on.
    if (!valueProblem(QStringLiteral("matrica"), QStringLiteral("osszeg"), double(h) / 100.0).isEmpty())
        return std::nullopt;
    return formatHundredths(h);
}

QString invalidVignetteAmountMessage()
{
    return QStringLiteral("Érvénytelen formátumú adatot akart megadni! A fizetendő összegnek csak NNNNNN,N formátum "
                          "adható meg, ahol N a számjegyeket jelöli.");
}

QString validityOrderMessage()
{
    return QStringLiteral("Hiba: Az érvényesség végének nagyobbnak, vagy egyenlőnek (1 napos matrica esetén) kell "
                          "lennie, mint az érvényesség kezdete!");
}

QString placeRequiredMessage()
{
    return QStringLiteral("A vásárlás helyszínét kötelező megadni!");
}

QString overlapMessage()
{
    return QStringLiteral(
        "Sajnálom, de már van olyan matrica az adatbázisban ehhez a gépjárműhöz, ami erre az időszakra szól!!");
}

// Counts the car's stored vignettes whose end date is strictly later than the new start. A stored
// vignette ending on the day the new one starts does not count, but one that ends after that start
// counts whatever its own start is.
std::optional<bool> overlapsStored(const QString &plate, const QDate &from, QString *error)
{
    QString reason;
    QSqlQuery q = run(QStringLiteral("SELECT COUNT(*) FROM matrica WHERE rsz = ? AND end_date > ?"),
                      {plate, sqlDate(from)}, &reason);
    // Returns nullopt when the query fails or yields no row, with the run's reason in error.
    if (!q.isActive() || !q.next()) {
        if (error)
            *error = reason;
        return std::nullopt;
    }
    return q.value(0).toLongLong() > 0;
}

VignetteSave insertVignette(const NewVignette &v, QString *error)
{
    QStringList problems;
    // The plate must be present and at most 9 characters.
    if (v.plate.isEmpty() || v.plate.size() > 9)
        problems << QStringLiteral("Kérem először válasszon ki egy rendszámot!");
    // The order of the validity dates is judged only when all three dates are valid, so an invalid
    // date never adds the order message as well.
    if (!v.bought.isValid() || !v.from.isValid() || !v.to.isValid())
        problems << QStringLiteral("A dátum érvénytelen, kérem adja meg újra!");
    else if (v.from > v.to)
        problems << validityOrderMessage();
    if (!vignetteTypes().contains(v.type))
        problems << QStringLiteral("Kérem válassza ki a matrica típusát a listából!");
    if (!paymentMethods().contains(v.payment))
        problems << QStringLiteral("Kérem válassza ki a fizetés módját a listából!");
    if (v.place.isEmpty())
        problems << placeRequiredMessage();
    const auto amount = normaliseVignetteAmount(v.amount);
    if (!amount)
        problems << invalidVignetteAmountMessage();
    // All field problems are joined one per line, so the user sees them in a single message.
    if (!problems.isEmpty()) {
        if (error)
            *error = problems.join(u'\n');
        return VignetteSave::Invalid;
    }
    QString reason;
    // The database is queried only once the fields pass, so a refused entry never reaches the
    // overlap query.
    const auto overlap = overlapsStored(v.plate, v.from, &reason);
    if (!overlap) {
        if (error)
            *error = reason;
        return VignetteSave::Failed;
    }
    if (*overlap) {
        if (error)
            *error = overlapMessage();
        return VignetteSave::Overlap;
    }
    // The parse cannot fail here, because normaliseVignetteAmount accepted the same text above.
    // The number is stored, not the normalised text.
    const double value = double(toHundredths(*parseExactDecimal(v.amount))) / 100.0;
    // The widths and the amount's range are the rule set's.
    const ColumnValues row{{QStringLiteral("rsz"), v.plate},         {QStringLiteral("datum"), sqlDate(v.bought)},
                           {QStringLiteral("tipus"), v.type},        {QStringLiteral("helyszin"), v.place},
                           {QStringLiteral("szamla"), v.receipt},    {QStringLiteral("osszeg"), value},
                           {QStringLiteral("fizetesmod"), v.payment}, {QStringLiteral("start_date"), sqlDate(v.from)},
                           {QStringLiteral("end_date"), sqlDate(v.to)}};
    // rowProblem checks the finished row against the rule set, such as the column widths, before
    // anything is written.
    if (const QString problem = rowProblem(QStringLiteral("matrica"), row); !problem.isEmpty()) {
        if (error)
            *error = problem;
        return VignetteSave::Invalid;
    }
    // A failed insert is reported as Failed, with the reason left in error by insertCheckedRow.
    if (!insertCheckedRow(QStringLiteral("matrica"), row, error))
        return VignetteSave::Failed;
    return VignetteSave::Stored;
}

bool deleteVignette(qint64 id, QString *error)
{
    return exec(QStringLiteral("DELETE FROM matrica WHERE id = ?"), {id}, error);
}

namespace {
// By purchase date, then entry: the listing's and the export's order. The window's list adds the
// start of validity before the entry.
CarRows vignetteRows(const QString &plate, const std::optional<DateRange> &period,
                     const QString &order = QStringLiteral("datum, id"))
{
    // The column positions here fix the indices read in forEachVignetteOf. A column added or moved
    // must be changed in both places.
    return {QStringLiteral("id, datum, tipus, helyszin, szamla, osszeg, fizetesmod, start_date, end_date"),
            QStringLiteral("matrica"), QStringLiteral("rsz"), QStringLiteral("datum"), order, plate, period};
}

bool forEachVignetteOf(const CarRows &rows, const std::function<bool(const Vignette &)> &visit, QString *error)
{
    // One Vignette is reused for every row, with each field overwritten. A visitor that keeps a
    // row must copy it, as vignetteList does with append.
    Vignette v;
    return forEachCarRow(rows, [&](const QSqlQuery &q) {
        v.id = q.value(0).toLongLong();
        v.bought = storedDate(q.value(1));
        v.type = q.value(2).toString();
        v.place = q.value(3).toString();
        v.receipt = q.value(4).toString();
        v.amount = storedNumber(q.value(5));
        v.payment = q.value(6).toString();
        v.from = storedDate(q.value(7));
        v.to = storedDate(q.value(8));
        return visit(v);
    }, error);
}
} // namespace

bool forEachVignette(const QString &plate, const std::optional<DateRange> &period,
                     const std::function<bool(const Vignette &)> &visit, QString *error)
{
    return forEachVignetteOf(vignetteRows(plate, period), visit, error);
}

std::optional<qsizetype> vignetteCount(const QString &plate, const std::optional<DateRange> &period, QString *error)
{
    return countCarRows(vignetteRows(plate, period), error);
}

std::optional<QList<Vignette>> readVignettes(const QString &plate, const std::optional<DateRange> &period,
                                             QString *error)
{
    // Collects every visited row through forEachVignette, returning nullopt when reading fails.
    return collectRows<Vignette>(forEachVignette, plate, period, error);
}

std::optional<QList<Vignette>> vignetteList(const QString &plate, QString *error)
{
    // Rows bought on one day stand in the order of their validity (a null start first, as SQLite
    // orders nulls).
    QList<Vignette> out;
    // Passing the order explicitly overrides the default purchase-date order with the start of
    // validity placed before the entry.
    if (!forEachVignetteOf(vignetteRows(plate, std::nullopt, QStringLiteral("datum, start_date, id")),
                           [&out](const Vignette &v) {
                               out.append(v);
                               return true;
                           },
                           error))
        return std::nullopt;
    return out;
}

} // namespace zirp::expenses
