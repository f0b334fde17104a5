/*
 * Manages the fuel price periods table, uzemanyag. It resolves a fuel name to its type number and
 * checks that a new period starts after the stored ones. It parses a typed price as whole forints,
 * inserts a period after range and width checks, and deletes a period together with the trips it
 * priced. It also reads the periods for the grid, sorted by start day and then by name.
 */
#include "registers/fuelprices.h"

#include "base/regional.h"
#include "base/textrules.h"
#include "data/database.h"
#include "data/schema.h"
#include "data/storedrows.h"
#include "base/collation.h"

#include <QSqlQuery>
#include <algorithm>

#include <cmath>

namespace zirp::fuelprices {

// Fixed list, not read from the database.
QStringList fuelNames()
{
    return {QStringLiteral("95-ös ólommentes"), QStringLiteral("98-as ólommentes"), QStringLiteral("Gázolaj"),
            QStringLiteral("Keverék"), QStringLiteral("LPG autógáz")};
}

// The DISTINCT price-row lookup is tried first; its default is a null QVariant, so a null result
// means the name has no stored periods.
int fuelTypeOfName(const QString &name)
{
    const QVariant stored = scalar(QStringLiteral("SELECT DISTINCT tipus FROM uzemanyag WHERE megnevezes = ?"),
                                   {name}, QVariant());
    if (!stored.isNull())
        return stored.toInt();
    // The first period of a fuel: its number comes from the reference table, so that the
    // cars and refuellings that already use that number meet the new prices.
    return int(scalarInt(QStringLiteral("SELECT tipus FROM uzemanyag_tipus WHERE megnevezes = ?"), {name}));
}

// Equal start and end dates pass the first test. Any stored period of the type whose end day lies
// strictly after the new start counts as a collision. A period ending on day D blocks a new start
// before D but not one on D.
PeriodCheck checkPeriod(int tipus, const QDate &from, const QDate &to)
{
    if (from > to)
        return PeriodCheck::StartAfterEnd;
    const qint64 blocking = scalarInt(
        QStringLiteral("SELECT COUNT(*) FROM uzemanyag WHERE tipus = ? AND vdatum > ?"), {tipus, sqlDate(from)});
    return blocking > 0 ? PeriodCheck::Collision : PeriodCheck::Ok;
}

int parsePrice(const QString &typed, bool *ok, QString *message)
{
    const QString text = typed.trimmed();
    bool parsed = false;
    const double value = regional::parseDecimal(text, &parsed);
    // A negative, infinite or unparsable value counts as not a number.
    const bool number = parsed && std::isfinite(value) && value >= 0;
    // The table keeps whole forints: a typed fraction (even a bare separator) is refused rather
    // than rounded or cut away unseen.
    const bool fraction = text.contains(u',') || text.contains(u'.');
    // The range comes from the value rule for uzemanyag.ar and is tested only on a real number.
    const bool fits = number && valueProblem(QStringLiteral("uzemanyag"), QStringLiteral("ar"), value).isEmpty();
    // Worked cases: "350" is good; "350,5" and "350." parse but are refused as fractions; "12000"
    // is refused by the range rule with the maximum message.
    const bool good = fits && !fraction;
    if (ok)
        *ok = good;
    if (message && !good) {
        if (!number)
            *message = QStringLiteral("Az üzemanyag ára (%1) nem szám. Kérem, egész forintban adja meg...").arg(text);
        else if (fraction)
            *message = QStringLiteral("Az üzemanyag árát egész forintban adja meg, tizedesjegyek nélkül (a megadott "
                                      "ár: %1)...").arg(text);
        else
            *message = QStringLiteral("Az üzemanyag ára legfeljebb %1 lehet (a megadott ár: %2)...")
                           .arg(kMaxPrice).arg(text);
    }
    // 0 is both a valid price and the refusal result, so callers must read `ok`.
    return good ? int(value) : 0;
}

// Anything that is a finite number gets the range message, and anything else the not-a-number
// message.
QString priceMessage(const QString &typed)
{
    bool parsed = false;
    const double value = regional::parseDecimal(typed, &parsed);
    if (!parsed || !std::isfinite(value))
        return QStringLiteral("az ár nem szám: ") + typed;
    return QStringLiteral("Az ár 0 és 9 999 közötti szám lehet (megadva: %1). Kérem javítsa!").arg(typed);
}

// The price range is checked first. An over-wide name or an invalid date shares one message. The
// checkPeriod collision test is not run here.
bool insertPeriod(const QString &name, const QDate &from, const QDate &to, int price, int tipus, QString *error)
{
    if (!valueProblem(QStringLiteral("uzemanyag"), QStringLiteral("ar"), price).isEmpty()) {
        if (error)
            *error = priceMessage(QString::number(price));
        return false;
    }
    const int width = columnWidth(QStringLiteral("uzemanyag"), QStringLiteral("megnevezes"));
    if (oneLineText(name).size() > width || !from.isValid() || !to.isValid()) {
        if (error)
            *error = QStringLiteral("A felhasznált üzemanyag típusát kötelező megadni...");
        return false;
    }
    return insertCheckedRow(QStringLiteral("uzemanyag"), {{QStringLiteral("megnevezes"), name},
                                                           {QStringLiteral("kdatum"), sqlDate(from)},
                                                           {QStringLiteral("vdatum"), sqlDate(to)},
                                                           {QStringLiteral("ar"), price},
                                                           {QStringLiteral("tipus"), tipus}},
                            error);
}

// Both deletes run in one inTransaction. The trip delete runs only if the price delete succeeded,
// and it removes trips dated within the inclusive range for every car whose fuel type is `tipus`.
bool deletePeriod(const QDate &from, const QDate &to, int tipus, QString *error)
{
    return inTransaction(
        [&](QString *reason) {
            return exec(QStringLiteral("DELETE FROM uzemanyag WHERE kdatum = ? AND vdatum = ? AND tipus = ?"),
                        {sqlDate(from), sqlDate(to), tipus}, reason)
                && exec(QStringLiteral("DELETE FROM utazas WHERE datum >= ? AND datum <= ? "
                                       "AND rendszam IN (SELECT rsz FROM auto WHERE uzemanyagtipus = ?)"),
                        {sqlDate(from), sqlDate(to), tipus}, reason);
        },
        error);
}

// No ORDER BY, so the row order is whatever the database returns.
QString listSql()
{
    return QStringLiteral("SELECT megnevezes, kdatum, vdatum, ar, tipus FROM uzemanyag");
}

std::optional<QList<PricePeriod>> pricePeriodList(QString *error)
{
    std::optional<QList<PricePeriod>> periods = readRows<PricePeriod>(listSql(), {}, [](const QSqlQuery &q) {
        return PricePeriod{q.value(0).toString(), storedDate(q.value(1)), storedDate(q.value(2)),
                           storedInteger(q.value(3)), q.value(4).toInt()};
    }, error);
    if (periods) {
        // Stable: rows of one day and name keep the table's order.
        std::stable_sort(periods->begin(), periods->end(), [](const PricePeriod &a, const PricePeriod &b) {
            if (a.from != b.from)
                return a.from < b.from;
            return lessHungarian(a.fuelName, b.fuelName);
        });
    }
    return periods;
}

} // namespace zirp::fuelprices
