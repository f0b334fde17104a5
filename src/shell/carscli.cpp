/*
 * Runs the `cars` and `rates` subcommands of the command-line tool. Each command reads the
 * parser's positional words, picks a subcommand, checks its options and writes results to `out`
 * and messages to `err`. Refusals go through `cli::fail` with 2 for a command line that cannot be
 * taken and 1 when the database refuses. Adding a car resolves the town and fuel names through
 * choice lists, proposes a norm when none is given, and leaves the final checks and the insert to
 * the cars register. Rate changes also refresh the settings file's single rate, and
 * `carsOrRatesWrites` tells which invocations change data.
 */
#include "shell/carscli.h"
#include "shell/cli.h"

#include "base/appstate.h"
#include "base/regional.h"
#include "data/car.h"
#include "data/kmrates.h"
#include "registers/cars.h"
#include "registers/choices.h"

#include <tuple>

namespace zirp::cli {

namespace {

// Each option gets exactly one name, so `o.names().first()` in `carsOptionsUnused` is that name.
QCommandLineOption option(const char *name, const QString &description, const QString &valueName)
{
    return QCommandLineOption(QStringList{QString::fromLatin1(name)}, description, valueName);
}

// A command line that cannot be taken says so with 2; a refusal of the database with 1.
int refuse(QTextStream &err, const QString &message, int code = 2)
{
    return cli::fail(err, message, code);
}

// The item the text names as a choice field would take it: its whole text or the one item of
// that bare name (letter case aside); -1 when none or several do (`shared` then lists them).
int matchChoice(const ChoiceList &list, const QString &typed, QStringList *shared)
{
    // The first pass compares against each item's whole text and returns at once on a match. Only
    // when none matches are the bare names and `otherNames` gathered without duplicates. For
    // example, " Szentes " folds to "szentes"; if two items carry that bare name, both texts are
    // appended to `shared` and the result is -1.
    const QString folded = typed.trimmed().toCaseFolded();
    for (int i = 0; i < list.size(); ++i) {
        if (list.texts[i].toCaseFolded() == folded)
            return i;
    }
    QList<int> named;
    // Bounded by both sizes, so a `names` list longer than the items cannot give an index past
    // `texts`.
    for (int i = 0; i < list.names.size() && i < list.size(); ++i) {
        if (list.names[i].toCaseFolded() == folded)
            named << i;
    }
    for (const auto &[item, other] : list.otherNames) {
        if (other.toCaseFolded() == folded && !named.contains(item))
            named << item;
    }
    // With no match at all, `shared` is left as it was; callers read an empty `shared` as "no such
    // item". `shared` is only ever appended to, never cleared.
    if (named.size() == 1)
        return named.first();
    for (int i : named)
        *shared << list.texts[i];
    return -1;
}

// True when none of the `cars` options is set; `list` uses it to refuse options that only `add`
// takes.
bool carsOptionsUnused(const QCommandLineParser &p)
{
    for (const QCommandLineOption &o : carsOptions()) {
        if (p.isSet(o.names().first()))
            return false;
    }
    return true;
}

// The position of the typed word is turned straight into `Drive`, so the words map to `Drive(0)`,
// `Drive(1)` and `Drive(2)` in this order.
const QStringList kDriveWords{QStringLiteral("hagyomanyos"), QStringLiteral("hibrid"), QStringLiteral("elektromos")};

// Prints one tab-separated line per car (plate, owner, type, home town). A load failure counts as
// a database refusal, code 1.
int listCars(QTextStream &out, QTextStream &err)
{
    QString error;
    const std::optional<QList<Car>> cars = loadCars(&error);
    if (!cars)
        return refuse(err, QStringLiteral("A gépjárművek beolvasása nem sikerült: ") + error, 1);
    for (const Car &car : *cars)
        out << car.plate << '\t' << car.ownerName << '\t' << car.type << '\t' << car.homeTownName << '\n';
    return 0;
}

int addCar(QCommandLineParser &p, QTextStream &out, QTextStream &err)
{
    // Values are trimmed, so a required option given only as blanks counts as missing.
    const auto value = [&](const char *name) { return p.value(QString::fromLatin1(name)).trimmed(); };
    const auto isSet = [&](const char *name) { return p.isSet(QString::fromLatin1(name)); };
    for (const char *required : {"plate", "type", "drive", "owner", "town", "address"}) {
        if (value(required).isEmpty())
            return refuse(err, QStringLiteral("Adja meg a(z) --%1 kapcsoló értékét! Segítség: zirpenda-cli cars --help")
                                 .arg(QLatin1String(required)));
    }
    // Lower-casing makes the word case-insensitive: "Hibrid" gives index 1, and anything else is
    // refused.
    const qsizetype driveIndex = kDriveWords.indexOf(value("drive").toLower());
    if (driveIndex < 0)
        return refuse(err, QStringLiteral("A --drive értéke hagyomanyos, hibrid vagy elektromos lehet (megadva: %1).")
                             .arg(value("drive")));
    cars::NewCar car;
    car.drive = Drive(driveIndex);
    car.rsz = value("plate");
    car.tipus = value("type");
    car.ccm = value("ccm");
    car.embernev = value("owner");
    car.embercim = value("address");
    car.forgalmi = value("registration");
    car.forgalmierv = parseDay(value("registration-valid"));
    car.zoldk = value("green-card");
    car.zoldkerv = parseDay(value("green-card-valid"));
    // For each document, a validity date that is given must parse and needs the document number
    // too. A number without a date is allowed. A date option set to an empty value fails the parse
    // and is refused.
    for (const auto &[number, date, what] : {std::tuple{"registration", "registration-valid", "forgalmi engedély"},
                                             std::tuple{"green-card", "green-card-valid", "zöldkártya"}}) {
        if (isSet(date) && !parseDay(value(date)).isValid())
            return refuse(err, QStringLiteral("A(z) --%1 értéke (%2) nem dátum. Így adja meg: 2026.05.31 vagy 2026-05-31.")
                                 .arg(QLatin1String(date), value(date)));
        if (isSet(date) && value(number).isEmpty())
            return refuse(err, QStringLiteral("A(z) %1 érvényességéhez adja meg a számát is (--%2)!")
                                 .arg(QString::fromUtf8(what), QLatin1String(number)));
    }

    QStringList shared;
    // Only towns of the "HUN" list are accepted; the matched item's key, read as a number, becomes
    // the owner's town.
    const ChoiceList towns = townChoices(QStringLiteral("HUN"));
    const int town = matchChoice(towns, value("town"), &shared);
    if (town < 0)
        return refuse(err, shared.isEmpty()
                             ? QStringLiteral("Nincs ilyen magyar település: %1. Írja a nevét úgy, ahogy a gépjárművek "
                                              "ablakában szerepel!").arg(value("town"))
                             : QStringLiteral("Több település is ezt a nevet viseli (%1): %2. Adja meg a teljes nevet, "
                                              "ahogy a listában áll!").arg(value("town"), shared.join(QStringLiteral("; "))));
    car.embervaros = towns.keys[town].toInt();

    const bool electric = car.drive == Drive::Electric;
    // A purely electric car takes neither fuel nor norm; giving either is refused rather than
    // ignored.
    if (electric && (isSet("fuel") || isSet("norm")))
        return refuse(err, QStringLiteral("Tisztán elektromos gépjárműnek nincs üzemanyaga és normája: a program 3 liter "
                                        "95-ös benzinnel számol 100 km-enként. Hagyja el a --fuel és a --norm kapcsolót!"));
    if (!electric) {
        if (value("fuel").isEmpty())
            return refuse(err, QStringLiteral("Adja meg a gépjármű üzemanyagát: --fuel NÉV (például \"Gázolaj\")!"));
        // Only priced fuels can be chosen. Unlike the town case, the message lists every fuel
        // text, not only the ones sharing a name.
        const ChoiceList fuels = pricedFuelChoices();
        const int fuel = matchChoice(fuels, value("fuel"), &shared);
        if (fuel < 0)
            return refuse(err, QStringLiteral("Nincs ára a(z) %1 üzemanyagnak, ezért autó nem rögzíthető vele. A "
                                            "lehetőségek: %2.").arg(value("fuel"), fuels.texts.join(QStringLiteral(", "))));
        car.uzemanyagtipus = fuels.keys[fuel].toInt();
        // The capacity check runs before the norm proposal, which reads `ccm` through `toInt`.
        if (const QString problem = cars::checkCapacity(car.ccm); !problem.isEmpty())
            return refuse(err, problem);
        car.norma = value("norm");
        // Without `--norm`, the legal table's proposal is formatted with the "0.##" pattern, and
        // its explanation is printed to `out` so the user sees which norm was stored.
        if (car.norma.isEmpty()) {
            const std::optional<double> proposed = cars::proposedNorm(car.ccm.toInt(), car.uzemanyagtipus, car.drive);
            if (!proposed)
                return refuse(err, QStringLiteral("Ehhez az üzemanyaghoz a jogszabály táblázata nem ad normát. Adja meg "
                                                "a normát: --norm LITER (például 7,5)!"));
            car.norma = regional::formatNumber(*proposed, QStringLiteral("0.##"));
            out << cars::normProposalText(car.ccm.toInt(), car.uzemanyagtipus, car.drive) << '\n';
        }
    }
    // `checkNewCar` sees the fully built record only after the option checks above; a failed
    // insert is a database refusal, code 1.
    if (const InputCheck check = cars::checkNewCar(car); !check.ok())
        return refuse(err, check.message);
    QString error;
    if (!cars::insertCar(car, &error))
        return refuse(err, QStringLiteral("A gépjármű nem rögzíthető: %1").arg(error), 1);
    out << QStringLiteral("A(z) %1 gépjármű rögzítve (%2).").arg(car.rsz, driveName(car.drive)) << '\n';
    return 0;
}

// The settings file keeps the rate of today for older copies of the program, which know one figure.
void keepSettingsKey(QTextStream &err)
{
    Settings &s = appState().settings;
    // Stores today's rate, not the changed period's, so a rate set from a future day leaves this
    // figure at today's rate. A failed write only warns on `err`, and the command still returns 0.
    s.kmforint = currentKmRates().on(QDate::currentDate());
    if (!s.write(appState().iniPath))
        err << QStringLiteral("A beállítások fájlját (%1) nem sikerült frissíteni; a díjak az adatbázisban "
                              "tárolódtak.").arg(appState().iniPath)
            << Qt::endl;
}

} // namespace

QList<QCommandLineOption> carsOptions()
{
    // These options only serve `add`; `cars list` refuses when any of them is set.
    return {option("plate", QStringLiteral("add: a rendszám."), QStringLiteral("RENDSZÁM")),
            option("type", QStringLiteral("add: a gépjármű típusa."), QStringLiteral("TÍPUS")),
            option("ccm", QStringLiteral("add: hengerűrtartalom cm³-ben (elektromosnál 0 vagy elhagyható)."),
                   QStringLiteral("N")),
            option("fuel", QStringLiteral("add: az üzemanyag neve (például \"Gázolaj\"); elektromosnál nincs."),
                   QStringLiteral("NÉV")),
            option("drive", QStringLiteral("add: a hajtás: hagyomanyos, hibrid (tölthető hibrid) vagy elektromos."),
                   QStringLiteral("hagyomanyos|hibrid|elektromos")),
            option("norm", QStringLiteral("add: a norma liter/100 km-ben; nélküle a jogszabály táblázatának javaslata."),
                   QStringLiteral("X")),
            option("owner", QStringLiteral("add: a tulajdonos neve."), QStringLiteral("NÉV")),
            option("town", QStringLiteral("add: a tulajdonos települése, ahogy a gépjárművek ablakában szerepel."),
                   QStringLiteral("TELEPÜLÉS")),
            option("address", QStringLiteral("add: a tulajdonos címe."), QStringLiteral("CÍM")),
            option("registration", QStringLiteral("add: a forgalmi engedély száma."), QStringLiteral("SZÁM")),
            option("registration-valid", QStringLiteral("add: a forgalmi engedély érvényessége."), QStringLiteral("DÁTUM")),
            option("green-card", QStringLiteral("add: a zöldkártya száma."), QStringLiteral("SZÁM")),
            option("green-card-valid", QStringLiteral("add: a zöldkártya érvényessége."), QStringLiteral("DÁTUM"))};
}

QString carsUsage()
{
    return QStringLiteral("cars [list] | cars add --plate P --type T [--ccm N] [--fuel NÉV] "
                          "--drive hagyomanyos|hibrid|elektromos [--norm X] --owner NÉV --town TELEPÜLÉS --address CÍM "
                          "[--registration SZÁM --registration-valid DÁTUM] [--green-card SZÁM --green-card-valid DÁTUM]");
}

int carsCommand(QCommandLineParser &parser, QTextStream &out, QTextStream &err)
{
    const QStringList words = parser.positionalArguments();
    // At most one positional word, the subcommand, is taken; no word at all means `list`.
    if (words.size() > 1)
        return refuse(err, QStringLiteral("Fölösleges szöveg a parancs után: %1. Segítség: zirpenda-cli cars --help")
                             .arg(words.mid(1).join(u' ')));
    const QString sub = words.value(0);
    if (sub.isEmpty() || sub == QLatin1String("list")) {
        if (!carsOptionsUnused(parser))
            return refuse(err, QStringLiteral("A gépjárművek listájához nem kell kapcsoló; új gépjárművet a \"cars add\" "
                                            "rögzít."));
        return listCars(out, err);
    }
    if (sub == QLatin1String("add"))
        return addCar(parser, out, err);
    return refuse(err, QStringLiteral("Ismeretlen alparancs: %1. A cars után list vagy add állhat.").arg(sub));
}

QList<QCommandLineOption> ratesOptions()
{
    return {option("from", QStringLiteral("set, delete: a nap, amelytől a díj érvényes (2025.01.01 vagy 2025-01-01)."),
                   QStringLiteral("DÁTUM")),
            option("rate", QStringLiteral("set: a km-enkénti átalánydíj forintban (0-9999 egész)."), QStringLiteral("N"))};
}

QString ratesUsage()
{
    return QStringLiteral("rates list | rates set --from DÁTUM --rate N | rates delete --from DÁTUM");
}

int ratesCommand(QCommandLineParser &parser, QTextStream &out, QTextStream &err)
{
    const QStringList words = parser.positionalArguments();
    const QString sub = words.value(0);
    if (words.size() > 1)
        return refuse(err, QStringLiteral("Fölösleges szöveg a parancs után: %1. Segítség: zirpenda-cli rates --help")
                             .arg(words.mid(1).join(u' ')));
    // `--from` is parsed for every subcommand but required only by `set` and `delete`; `list`
    // ignores it.
    const QDate from = parseDay(parser.value(QStringLiteral("from")));
    if (sub == QLatin1String("set") || sub == QLatin1String("delete")) {
        if (!from.isValid())
            return refuse(err, QStringLiteral("Adja meg a napot, amelytől a díj érvényes: --from 2025.01.01 vagy --from "
                                            "2025-01-01."));
    }
    QString error;
    if (sub.isEmpty() || sub == QLatin1String("list")) {
        QList<KmRate> periods = currentKmRates().periods();
        // A file that cannot be written yet has the settings' single rate.
        if (periods.isEmpty())
            periods.append({earliestRateDay(), appState().settings.kmforint});
        // Each period prints as its start date followed by "-tól" and its rate in Ft/km.
        for (const KmRate &r : periods)
            out << regional::formatDate(r.from) << QStringLiteral("-tól\t%1 Ft/km").arg(r.forint) << '\n';
        return 0;
    }
    if (sub == QLatin1String("set")) {
        bool ok = false;
        const QString rateText = parser.value(QStringLiteral("rate")).trimmed();
        // Only the integer form is checked here: "15" passes, while "15,5" or an empty value is
        // refused with code 2.
        const int rate = rateText.toInt(&ok);
        if (!ok)
            return refuse(err, QStringLiteral("Adja meg a díjat egész forintban: --rate 15 (megadva: %1).").arg(rateText));
        (void)currentKmRates();  // the setting becomes the first period before another joins it
        if (!setKmRate(from, rate, &error))
            return refuse(err, error, 1);
        // The settings file is refreshed only after the database change succeeded.
        keepSettingsKey(err);
        out << QStringLiteral("A km-enkénti átalánydíj %1-tól %2 Ft/km. A már könyvelt utazások költsége nem "
                              "változott.").arg(regional::formatDate(from)).arg(rate) << '\n';
        return 0;
    }
    if (sub == QLatin1String("delete")) {
        if (!deleteKmRate(from, &error))
            return refuse(err, error, 1);
        keepSettingsKey(err);
        out << QStringLiteral("A(z) %1-tól érvényes átalánydíj törölve.").arg(regional::formatDate(from)) << '\n';
        return 0;
    }
    return refuse(err, QStringLiteral("Ismeretlen alparancs: %1. A rates után list, set vagy delete állhat.").arg(sub));
}

// Tells whether a command line changes data: only `cars add`, `rates set` and `rates delete` do.
// Every other command or subcommand, an empty one included, gives false, so ("rates", {"list"}) is
// false.
bool carsOrRatesWrites(const QString &command, const QStringList &positional)
{
    const QString sub = positional.value(0);
    if (command == QLatin1String("cars"))
        return sub == QLatin1String("add");
    if (command == QLatin1String("rates"))
        return sub == QLatin1String("set") || sub == QLatin1String("delete");
    return false;
}

} // namespace zirp::cli
