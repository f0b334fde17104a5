/*
 * Runs the `prices` subcommand of the command-line program: pricesCommand picks list, import or
 * update from the positional arguments and hands off to the matching helper. Listing reads the
 * uzemanyag table directly, filtered by the optional --fuel and --year. Import and update both end
 * in importTable, which plans the import of a price table, prints the plan, and stores it unless
 * conflicts remain and --replace was not given. Every path returns an exit code: 0 on success, 2
 * for bad usage or option values, and 1 when reading, planning or storing fails.
 */
#include "shell/pricescli.h"

#include "base/appstate.h"
#include "base/collation.h"
#include "base/regional.h"
#include "base/storeddate.h"
#include "booking/pricecover.h"
#include "data/database.h"
#include "registers/fuelprices.h"
#include "registers/priceimport.h"
#include "registers/pricetable.h"
#include "settings/priceupdate.h"

#include <QSqlQuery>

namespace zirp::cli {

namespace {

// Writes the message and ends the line with Qt::endl, which also flushes the stream, then hands
// back the exit code. Callers pass 2 for usage mistakes and keep the default 1 for failures.
int failWith(QTextStream &err, const QString &message, int code = 1)
{
    err << message << Qt::endl;
    return code;
}

// Prints one tab-separated line per stored price period. A filter that matches no row still exits
// 0, with a note on err.
int listPrices(QCommandLineParser &p, QTextStream &out, QTextStream &err)
{
    QString fuel;
    if (p.isSet(QStringLiteral("fuel"))) {
        const QString wanted = p.value(QStringLiteral("fuel")).trimmed();
        const QStringList stored = stringColumn(QStringLiteral("SELECT DISTINCT megnevezes FROM uzemanyag"));
        // The comparison ignores case, so `--fuel gázolaj` finds "Gázolaj", and the stored
        // spelling is what the query then filters on exactly. When several stored names differ
        // only in case, the last one in the list wins.
        for (const QString &name : stored) {
            if (name.compare(wanted, Qt::CaseInsensitive) == 0)
                fuel = name;
        }
        // No match, which includes an empty table: the stored names are shown in Hungarian order
        // and the exit code is 2.
        if (fuel.isEmpty()) {
            QStringList names = stored;
            sortHungarian(names);
            return failWith(err, QStringLiteral("Nincs ára ilyen üzemanyagnak: %1. A tárolt üzemanyagok: %2.")
                                     .arg(wanted, names.join(QStringLiteral(", "))), 2);
        }
    }
    // 0 stands for no year filter, and the SQL below tests for it.
    int year = 0;
    if (p.isSet(QStringLiteral("year"))) {
        bool ok = false;
        year = p.value(QStringLiteral("year")).trimmed().toInt(&ok);
        // A year outside 1900-2999 is refused before any query runs.
        if (!ok || year < 1900 || year > 2999)
            return failWith(err, QStringLiteral("A --year értéke egy év legyen, például 2025 (megadva: %1).")
                                     .arg(p.value(QStringLiteral("year"))), 2);
    }
    // A period belongs to a year when any of its days does.
    QString error;
    // The fuel and the year are each bound twice, once for the test that switches the filter off
    // and once for the filter itself. A year of 0 switches the year test off. Otherwise the test
    // is an overlap on the period's first and last day, compared as year-month-day text. With
    // --year 2025, a period from 2024-12-16 to 2025-01-15 passes, since 2024-12-16 <= 2025-12-31
    // and 2025-01-15 >= 2025-01-01.
    QSqlQuery q = run(QStringLiteral("SELECT kdatum, vdatum, megnevezes, ar FROM uzemanyag "
                                     "WHERE (? = '' OR megnevezes = ?) AND (? = 0 OR (kdatum <= ? AND vdatum >= ?)) "
                                     "ORDER BY kdatum, megnevezes COLLATE %1")
                          .arg(QLatin1String(kHungarianCollation)),
                      {fuel, fuel, year, QStringLiteral("%1-12-31").arg(year), QStringLiteral("%1-01-01").arg(year)},
                      &error);
    // An inactive query means the statement could not run; the reason from error is appended to
    // the message and the exit code is 1.
    if (!q.isActive())
        return failWith(err, QStringLiteral("Az üzemanyagárak nem olvashatók: ") + error);
    int rows = 0;
    while (q.next()) {
        // The price is printed as a whole number followed by the short currency name from the
        // settings.
        out << regional::formatDate(dateFromSql(q.value(0))) << '\t' << regional::formatDate(dateFromSql(q.value(1)))
            << '\t' << q.value(2).toString() << '\t' << q.value(3).toInt() << ' ' << appState().settings.shortmoney
            << '\n';
        ++rows;
    }
    if (rows == 0)
        err << QStringLiteral("Nincs a feltételeknek megfelelő tárolt üzemanyagár.") << Qt::endl;
    return 0;
}

// The preview a window shows, a line per month and fuel; then the store, or the refusal of
// conflicts nobody chose for.
int importTable(const fuelprices::PriceTable &table, bool replace, QTextStream &out, QTextStream &err)
{
    using namespace fuelprices;
    QString error;
    // When planning fails, nothing is printed or stored, and the reason comes from error.
    std::optional<PriceImportPlan> plan = planPriceImport(table, &error);
    if (!plan)
        return failWith(err, error);
    const QString money = appState().settings.shortmoney;
    for (const PlannedPrice &item : plan->items)
        out << monthText(item.month) << '\t' << item.fuel << '\t' << item.price << ' ' << money << '\t'
            << stateText(item, money) << '\n';
    out << planSummary(*plan) << Qt::endl;
    // Conflicts with stored prices stop the import unless --replace was given. In that case the
    // plan has already been printed, nothing is stored, and the exit code is 1.
    if (plan->count(PriceState::Conflict) > 0 && !replace)
        return failWith(err, conflictRefusalText(*plan, QStringLiteral("A --replace kapcsolóval a táblázat árai "
                                                                       "lépnek a tárolt árak helyére.")));
    // This line is reached with conflicts only when replace is set, so applyPriceImport receives a
    // plan in which every conflict carries that choice.
    plan->replaceAllConflicts(replace);
    PriceImportOutcome outcome;
    if (!applyPriceImport(*plan, &outcome, &error))
        return failWith(err, error);
    out << outcomeText(outcome) << Qt::endl;
    return 0;
}

// NAV's page of each year asked for (--year 2024,2025), or of the current year and every year
// with booked trips.
int updatePrices(QCommandLineParser &p, bool replace, QTextStream &out, QTextStream &err)
{
    QList<int> years;
    const QString asked = p.value(QStringLiteral("year"));
    // Each comma-separated part must be a year in 1900-2999, and one bad part refuses the whole
    // command with 2 before anything is downloaded. Repeats are dropped while the given order is
    // kept, so 2025,2024,2025 asks for 2025 and 2024.
    for (const QString &value : asked.split(u',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const int year = value.trimmed().toInt(&ok);
        if (!ok || year < 1900 || year > 2999)
            return failWith(err, QStringLiteral("A --year értéke egy év legyen, például 2025 (megadva: %1).").arg(value),
                            2);
        if (!years.contains(year))
            years << year;
    }
    // When there is no --year value, or the value holds only commas, the list stays empty and the
    // years come from bookedYears().
    if (years.isEmpty())
        years = bookedYears();
    QStringList yearTexts;
    for (const int y : std::as_const(years))
        yearTexts << QString::number(y);
    out << QStringLiteral("Letöltés a NAV oldaláról, évek: %1").arg(yearTexts.join(QStringLiteral(", "))) << Qt::endl;
    QStringList read;
    // read receives the addresses that were actually read. They are echoed before the table goes
    // through the same import path as a file.
    const fuelprices::PriceTable table =
        PriceUpdate::fetchAndWait(years, PriceSources::fromSettings(appState().iniPath), 15000, &read);
    for (const QString &url : std::as_const(read))
        out << QStringLiteral("Beolvasva: %1").arg(url) << Qt::endl;
    return importTable(table, replace, out, err);
}

} // namespace

// Dispatches on the first positional argument and the argument count: list and update take no
// further argument, and import takes exactly one file name. Anything else, including a known verb
// with the wrong count, prints the usage and exits with 2.
int pricesCommand(QCommandLineParser &p, QTextStream &out, QTextStream &err)
{
    const QStringList args = p.positionalArguments();
    const QString verb = args.value(0);
    const bool replace = p.isSet(QStringLiteral("replace"));
    if (verb == QStringLiteral("list") && args.size() == 1)
        return listPrices(p, out, err);
    if (verb == QStringLiteral("import") && args.size() == 2)
        return importTable(fuelprices::readPriceTableFile(args[1]), replace, out, err);
    if (verb == QStringLiteral("update") && args.size() == 1)
        return updatePrices(p, replace, out, err);
    return failWith(err, QStringLiteral("Használat: zirpenda-cli ") + pricesUsage()
                             + QStringLiteral(". Az import a NAV táblázatát (szöveg, mentett weblap) vagy egy CSV "
                                              "fájlt olvas."), 2);
}

} // namespace zirp::cli
