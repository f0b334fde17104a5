#include "registers/choices.h"

#include "data/database.h"

namespace zirp {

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
    while (q.next()) {
        out.keys << q.value(0);
        out.names << q.value(1).toString();
        out.texts << townDisplayText(q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                                     q.value(4).toString());
    }
    return out;
}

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
