/*
 * Builds choice lists from the database for town pickers and fuel pickers. Towns of one country
 * come with their display text and are keyed by id. Alternative town names are attached to their
 * list positions. Fuels are limited to those that have price rows.
 */
#include "registers/choices.h"

#include "data/database.h"

#include <QHash>

namespace zirp {

// Plain concatenation: ("Győr", "HUN", county, kind) gives "Győr (HUN - county - kind)".
QString townDisplayText(const QString &name, const QString &countryCode, const QString &county,
                        const QString &kind)
{
    return name + QStringLiteral(" (") + countryCode + QStringLiteral(" - ") + county + QStringLiteral(" - ") + kind
        + QStringLiteral(")");
}

ChoiceList townChoices(const QString &countryCode)
{
    ChoiceList out;
    QSqlQuery q = run(QStringLiteral("SELECT id, megnevezes, orszagkod, megye, tipus FROM varos "
                                     "WHERE orszagkod = ? ORDER BY megnevezes COLLATE HU, id"),
                      {countryCode});
    // Maps each town id to its position in the keys, names and texts lists, so the second query
    // can refer to a town by index.
    QHash<qint64, int> indexOf;
    while (q.next()) {
        indexOf.insert(q.value(0).toLongLong(), int(out.keys.size()));
        out.keys << q.value(0);
        out.names << q.value(1).toString();
        out.texts << townDisplayText(q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                                     q.value(4).toString());
    }
    // The names users know the towns abroad by ("Bécs", "Wien" for Vienna). A database made
    // before they were kept has none: its towns are found by their stored names alone.
    QString error;
    // Passing an error collector means a failing query leaves `other` with no rows. The towns then
    // stay listable, and the error is not reported.
    QSqlQuery other = run(QStringLiteral("SELECT n.varos, n.nev FROM varosnev n JOIN varos v ON v.id = n.varos "
                                         "WHERE v.orszagkod = ? ORDER BY n.nev COLLATE HU"),
                          {countryCode}, &error);
    while (other.next()) {
        // A name whose town is not among this country's loaded towns gets −1 and is skipped.
        const int item = indexOf.value(other.value(0).toLongLong(), -1);
        if (item >= 0)
            out.otherNames.append({item, other.value(1).toString()});
    }
    return out;
}

// The keys are the fuel type numbers and the texts are the names. DISTINCT leaves one entry per
// name and type pair however many periods exist.
ChoiceList pricedFuelChoices()
{
    ChoiceList out;
    QSqlQuery q = run(QStringLiteral("SELECT DISTINCT megnevezes, tipus FROM uzemanyag ORDER BY megnevezes COLLATE HU"));
    while (q.next()) {
        out.texts << q.value(0).toString();
        out.keys << q.value(1);
    }
    return out;
}

} // namespace zirp
