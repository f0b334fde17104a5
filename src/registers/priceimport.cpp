/*
 * Turns a read price table into a plan of monthly fuel prices, checked against the stored
 * uzemanyag periods, and then stores that plan. planPriceImport maps each table price to its
 * fuel's type number, drops fuels without one, and sorts the items by month and then by fuel-name
 * order. weigh gives each item a state from the periods that overlap its month. applyPriceImport
 * weighs every item again inside one transaction, adds a whole-month period for New items, and
 * replaces a Conflict only when the plan marked it, using clearMonth to split the overlapping
 * periods. The remaining functions build the user-facing texts from a plan or an outcome.
 */
#include "registers/priceimport.h"

#include "base/regional.h"
#include "booking/pricecover.h"
#include "data/database.h"
#include "registers/fuelprices.h"

#include <QHash>
#include <QSqlQuery>
#include <algorithm>

namespace zirp::fuelprices {

namespace {

// A stored period that touches a month.
struct StoredPeriod {
    // The row's rowid is what clearMonth deletes by; from and to are inclusive days.
    qint64 rowid = 0;
    QDate from, to;
    int price = 0;
    QString name;
};

// Collects the periods of one fuel type that overlap the month: a period starts on or before the
// month's last day and ends on or after its first day. For February 2024 the last day is
// 2024-02-29, so a period from 2024-01-15 to 2024-02-03 is included. The rows come sorted by start
// date, which weigh's gap check relies on. `out` is cleared first, so it stays empty when the
// query fails.
bool storedPeriods(int tipus, const QDate &month, QList<StoredPeriod> *out, QString *error)
{
    out->clear();
    // `month` is the first day of the month, so one month on and one day back is its last day.
    const QDate last = month.addMonths(1).addDays(-1);
    QSqlQuery q = run(QStringLiteral("SELECT rowid, kdatum, vdatum, ar, megnevezes FROM uzemanyag WHERE tipus = ? "
                                     "AND kdatum <= ? AND vdatum >= ? ORDER BY kdatum"),
                      {tipus, sqlDate(last), sqlDate(month)}, error);
    if (!q.isActive())
        return false;
    while (q.next())
        out->append({q.value(0).toLongLong(), dateFromSql(q.value(1)), dateFromSql(q.value(2)), q.value(3).toInt(),
                     q.value(4).toString()});
    return true;
}

// Sets the state and the stored prices of an item from what the database holds now.
bool weigh(PlannedPrice *item, QList<StoredPeriod> *periods, QString *error)
{
    // The caller's `periods` list is reused and still holds this month's periods on return, which
    // is what clearMonth needs after a re-weigh.
    if (!storedPeriods(item->tipus, item->month, periods, error))
        return false;
    item->storedPrices.clear();
    if (periods->isEmpty()) {
        item->state = PriceState::New;
        return true;
    }
    const QDate last = item->month.addMonths(1).addDays(-1);
    // Coverage starts on the day before the month, so the first period has to begin on or before
    // the 1st. For March, coveredTo starts at the last day of February; a first period starting on
    // March 3 then leaves a gap.
    QDate coveredTo = item->month.addDays(-1);
    bool gap = false;
    for (const StoredPeriod &p : std::as_const(*periods)) {
        if (!item->storedPrices.contains(p.price))
            item->storedPrices.append(p.price);
        // Because the periods come by start date, a start later than the day after the coverage so
        // far means some days have no price.
        if (p.from > coveredTo.addDays(1))
            gap = true;
        coveredTo = std::max(coveredTo, p.to);
    }
    const bool whole = !gap && coveredTo >= last;
    // Same needs an unbroken month and exactly one distinct stored price equal to the table's
    // price. Stored 600 for the whole month against a table price of 601 is a Conflict. Stored 600
    // for only the first half of the month is also a Conflict, even when the table says 600.
    item->state = whole && item->storedPrices == QList<int>{item->price} ? PriceState::Same : PriceState::Conflict;
    return true;
}

// Makes room for the month: stored periods lose their days inside it and keep those outside.
bool clearMonth(const PlannedPrice &item, const QList<StoredPeriod> &periods, QString *reason)
{
    // Each overlapping row is deleted, and its days before and after the month are inserted again
    // with its own name and price. A period from Jan 15 to Mar 10 cleared for February becomes Jan
    // 15–Jan 31 and Mar 1–Mar 10. It is called only from inside applyPriceImport's transaction.
    const QDate last = item.month.addMonths(1).addDays(-1);
    for (const StoredPeriod &p : periods) {
        if (!exec(QStringLiteral("DELETE FROM uzemanyag WHERE rowid = ?"), {p.rowid}, reason))
            return false;
        if (p.from < item.month
            && !insertPeriod(p.name, p.from, item.month.addDays(-1), p.price, item.tipus, reason))
            return false;
        if (p.to > last && !insertPeriod(p.name, last.addDays(1), p.to, p.price, item.tipus, reason))
            return false;
    }
    return true;
}

QString moneyText(int price, const QString &money)
{
    return regional::formatInt(price) + u' ' + money;
}

} // namespace

int PriceImportPlan::count(PriceState state) const
{
    // Counts the items that are in the given state.
    return int(std::count_if(items.begin(), items.end(), [state](const PlannedPrice &p) { return p.state == state; }));
}

QList<QDate> PriceImportPlan::conflictMonths() const
{
    // Gives each conflicting month once, in item order. Since the items are sorted by month, that
    // order is ascending.
    QList<QDate> conflicts;
    for (const PlannedPrice &p : items) {
        if (p.state == PriceState::Conflict && !conflicts.contains(p.month))
            conflicts.append(p.month);
    }
    return conflicts;
}

void PriceImportPlan::replaceAllConflicts(bool replace)
{
    // Only Conflict items change; New and Same items keep their replace flag.
    for (PlannedPrice &p : items) {
        if (p.state == PriceState::Conflict)
            p.replace = replace;
    }
}

std::optional<PriceImportPlan> planPriceImport(const PriceTable &table, QString *error)
{
    // A table that the reader refused yields no plan, and the reader's own error is passed on.
    if (!table.ok()) {
        if (error)
            *error = table.error;
        return std::nullopt;
    }
    PriceImportPlan plan;
    plan.leftOut = table.leftOut;
    plan.notes = table.notes;
    plan.months = table.months;
    // The fuel names set the order within a month. A fuel missing from this list has index -1 and
    // sorts first.
    const QStringList names = fuelNames();
    QHash<QString, int> types;
    for (const TablePrice &t : table.prices) {
        // Each distinct fuel name is looked up only once. Type 0 means this database has no type
        // number for the fuel, and such a fuel is listed once in unknownFuels.
        if (!types.contains(t.fuel)) {
            const int tipus = fuelTypeOfName(t.fuel);
            types.insert(t.fuel, tipus);
            if (tipus == 0)
                plan.unknownFuels << t.fuel;
        }
        if (types.value(t.fuel) == 0)
            continue;
        PlannedPrice item;
        item.month = t.month;
        item.fuel = t.fuel;
        item.tipus = types.value(t.fuel);
        item.price = t.price;
        plan.items.append(item);
    }
    std::sort(plan.items.begin(), plan.items.end(), [&](const PlannedPrice &a, const PlannedPrice &b) {
        if (a.month != b.month)
            return a.month < b.month;
        return names.indexOf(a.fuel) < names.indexOf(b.fuel);
    });
    // One periods buffer serves every item's weighing.
    QList<StoredPeriod> periods;
    QString reason;
    for (PlannedPrice &item : plan.items) {
        // The first read failure drops the whole plan.
        if (!weigh(&item, &periods, &reason)) {
            if (error)
                *error = QStringLiteral("A tárolt üzemanyagárak nem olvashatók: ") + reason;
            return std::nullopt;
        }
    }
    return plan;
}

bool applyPriceImport(const PriceImportPlan &plan, PriceImportOutcome *outcome, QString *error)
{
    // The counts are kept locally and handed out only when the transaction succeeds, so a failed
    // store leaves `outcome` untouched.
    PriceImportOutcome counts;
    const bool stored = inTransaction(
        [&](QString *reason) {
            QList<StoredPeriod> periods;
            for (const PlannedPrice &planned : plan.items) {
                // The re-weigh works on a copy. `planned` keeps the state the user saw and the
                // user's choice for the conflict check below.
                PlannedPrice now = planned;
                if (!weigh(&now, &periods, reason))
                    return false;
                switch (now.state) {
                case PriceState::Same:
                    ++counts.skipped;
                    break;
                case PriceState::New:
                    // A New month gets one period covering its first to its last day.
                    if (!insertPeriod(now.fuel, now.month, now.month.addMonths(1).addDays(-1), now.price, now.tipus,
                                      reason))
                        return false;
                    ++counts.added;
                    break;
                case PriceState::Conflict:
                    // Only a conflict the user saw and chose to replace is replaced.
                    if (!(planned.state == PriceState::Conflict && planned.replace)) {
                        ++counts.kept;
                        break;
                    }
                    // The overlapping periods are cleared first, so the new whole-month period
                    // does not overlap any of them.
                    if (!clearMonth(now, periods, reason)
                        || !insertPeriod(now.fuel, now.month, now.month.addMonths(1).addDays(-1), now.price,
                                         now.tipus, reason))
                        return false;
                    ++counts.replaced;
                    break;
                }
            }
            return true;
        },
        error);
    if (stored && outcome)
        *outcome = counts;
    // The transaction's reason is prefixed with a sentence saying that no price was stored.
    if (!stored && error)
        *error = QStringLiteral("Az üzemanyagárak mentése nem sikerült, egyetlen ár sem került tárolásra: ") + *error;
    return stored;
}

QString stateText(const PlannedPrice &item, const QString &money)
{
    QStringList stored;
    // Only the Conflict text uses the stored prices, formatted with the currency label.
    for (const int p : item.storedPrices)
        stored << moneyText(p, money);
    switch (item.state) {
    case PriceState::New:
        return QStringLiteral("új");
    case PriceState::Same:
        return QStringLiteral("már tárolva (kihagyva)");
    case PriceState::Conflict:
        return QStringLiteral("ütközik (tárolva: %1)").arg(stored.join(QStringLiteral(", ")));
    }
    return {};
}

QString planSummary(const PriceImportPlan &plan)
{
    // The summary starts with the month rows read, then the state counts, then each kind of
    // left-out input when there is any.
    QString text = QStringLiteral("%1 hónap sora beolvasva (%2): ").arg(plan.months.size()).arg(monthsText(plan.months));
    text += QStringLiteral("%1 új ár, %2 már tárolva ugyanezzel az árral (kihagyva), %3 ütközik a "
                           "tárolttal.")
                       .arg(plan.count(PriceState::New))
                       .arg(plan.count(PriceState::Same))
                       .arg(plan.count(PriceState::Conflict));
    if (!plan.leftOut.isEmpty())
        text += QStringLiteral(" Kimarad, mert a programban nincs ilyen üzemanyag: %1.")
                    .arg(plan.leftOut.join(QStringLiteral(", ")));
    if (!plan.unknownFuels.isEmpty())
        text += QStringLiteral(" Kimarad, mert az adatbázis nem ismeri a típusszámát: %1.")
                    .arg(plan.unknownFuels.join(QStringLiteral(", ")));
    if (!plan.notes.isEmpty())
        text += QStringLiteral(" Kimaradt: %1.").arg(plan.notes.join(QStringLiteral("; ")));
    return text;
}

QString outcomeText(const PriceImportOutcome &o)
{
    return QStringLiteral("Az üzemanyagárak tárolva: %1 új, %2 lecserélt, %3 megtartott ütközés, %4 már tárolt "
                          "(kihagyva).")
        .arg(o.added)
        .arg(o.replaced)
        .arg(o.kept)
        .arg(o.skipped);
}

// Lists every conflicting item with the table price and the stored prices as plain numbers. The
// months are named once, and the caller's hint about how to replace them comes last.
QString conflictRefusalText(const PriceImportPlan &plan, const QString &replaceHint)
{
    QStringList lines;
    for (const PlannedPrice &p : plan.items) {
        if (p.state != PriceState::Conflict)
            continue;
        QStringList stored;
        for (const int s : p.storedPrices)
            stored << QString::number(s);
        lines << QStringLiteral("%1, %2: a táblázatban %3, tárolva %4")
                     .arg(monthText(p.month), p.fuel, QString::number(p.price), stored.join(QStringLiteral(", ")));
    }
    return QStringLiteral("Egyetlen ár sem került tárolásra, mert ezekre a hónapokra más ár van tárolva (%1): ")
               .arg(monthsText(plan.conflictMonths()))
        + lines.join(QStringLiteral("; ")) + QStringLiteral(". ") + replaceHint;
}

} // namespace zirp::fuelprices
