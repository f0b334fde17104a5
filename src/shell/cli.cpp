/*
 * Runs one zirpenda-cli command line from start to end. run takes out the --db option, finds the
 * command word in the table built by commands(), and parses only that command's options. It then
 * rejects repeated options and stray words, works out which database to use and takes its
 * single-instance lock, and opens the file with a damage check. After that it fills appState and
 * calls the command through a Context. Once the command returns, it folds the log into the file
 * and closes it. The commands report, export and prices need the FullCommands pointer, and answer
 * with notInThisProgram when it is null. Exit codes: 0 for done, 1 for a data failure or for
 * findings, and 2 for a command line that cannot be used.
 */
#include "shell/cli.h"

#include "base/appstate.h"
#include "base/regional.h"
#include "base/settings.h"
#include "reports/selection.h"
#include "booking/triprules.h"
#include "data/car.h"
#include "data/backup.h"
#include "data/database.h"
#include "data/dbcheck.h"
#include "exchange/package.h"
#include "expenses/odometer.h"
#include "reports/auditcheck.h"
#include "reports/reprice.h"
#include "generation/generation.h"
#include "shell/datalocation.h"
#include "shell/instance.h"
#include "shell/carscli.h"
#include "shell/pricescli.h"
#include "shell/trackscli.h"

#include <QCommandLineParser>
#include <QDir>
#include <QRegularExpression>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <csignal>
#include <functional>
#include <unistd.h>

namespace zirp::cli {

namespace {

// Set only by the SIGINT handler and read by the generation progress callback. It is atomic so
// that the write made inside the handler is seen by the callback. generateCommand clears it before
// each run.
std::atomic<bool> g_interrupted{false};

// Declared extern "C" so that it has the C linkage std::signal expects. It only raises the flag,
// so the generation loop decides itself when to stop.
extern "C" void onInterrupt(int)
{
    g_interrupted = true;
}

// What every command gets: its own options, and the streams.
struct Context {
    QCommandLineParser &parser;
    QTextStream &out;
    QTextStream &err;
    // Null when this program runs without zirpenda-cli-full's commands. Every command that uses it
    // checks for null and then answers with notInThisProgram.
    const FullCommands *full;
};

// One row of the command table, giving the command's name, its help text, its options and how to
// run it.
struct Command {
    QString name;
    QString summary;
    QList<QCommandLineOption> options;
    QString usage;  // the line after "zirpenda-cli [--db FÁJL] "
    // True when the command changes the database, which makes run open the file for writing and,
    // if the file has changed since a clean close, check it for damage first. For cars and rates
    // this is false, and carsOrRatesWrites decides by the subcommand instead.
    bool writes = false;
    // Called once, after the database is open and appState is filled. Its return value becomes the
    // exit code unless the final checkpoint fails.
    std::function<int(Context &)> run;
};

// Every option here has one long name and takes a value. The parser treats single-dash words as
// long options, so -car works the same as --car.
QCommandLineOption valueOption(const QString &name, const QString &description, const QString &valueName)
{
    return QCommandLineOption(QStringList{name}, description, valueName);
}

// QCommandLineParser says what is wrong in English; the option it names is said in Hungarian.
QString parserErrorText(const QCommandLineParser &parser)
{
    // Unknown options come first because Qt names them directly. Only the first unknown name is
    // reported.
    if (!parser.unknownOptionNames().isEmpty())
        return QStringLiteral("ismeretlen kapcsoló: --%1.").arg(parser.unknownOptionNames().first());
    // Qt quotes the offending option in single quotes in its English error text. The text between
    // the first pair of quotes is reused, and stays empty when no quotes are found.
    const QRegularExpressionMatch named = QRegularExpression(QStringLiteral("'([^']*)'")).match(parser.errorText());
    const QString option = named.hasMatch() ? named.captured(1) : QString();
    if (parser.errorText().startsWith(QLatin1String("Missing value")))
        return QStringLiteral("a(z) --%1 kapcsoló után hiányzik az érték.").arg(option);
    if (parser.errorText().startsWith(QLatin1String("Unexpected value")))
        return QStringLiteral("a(z) --%1 kapcsoló nem kap értéket.").arg(option);
    // Any other parser error gets this general sentence.
    return QStringLiteral("a parancssor nem értelmezhető.");
}

// Why a file named on the command line cannot be read, in a sentence.
QString unreadableFileText(const QString &what, const QString &path)
{
    // The checks run in a fixed order: first whether the path exists, then whether it is a folder.
    // A path that exists, is not a folder and still failed to open is reported as lacking read
    // permission.
    const QFileInfo fi(path);
    if (!fi.exists())
        return QStringLiteral("%1 (%2) nem található. Ellenőrizze a fájl nevét és helyét!").arg(what, path);
    if (fi.isDir())
        return QStringLiteral("%1 (%2) helyén egy mappa van. Adja meg a fájl nevét!").arg(what, path);
    return QStringLiteral("%1 (%2) nem olvasható: nincs rá olvasási jog. Adjon olvasási jogot a fájlra!").arg(what, path);
}

// Failures of data or of the database default to exit code 1. Mistakes on the command line pass 2
// explicitly.
int fail(Context &c, const QString &message, int code = 1)
{
    return cli::fail(c.err, message, code);
}

// The commands of zirpenda-cli-full, run here only when that program runs this.
int notInThisProgram(Context &c)
{
    return fail(c, QStringLiteral("Ezt a parancsot a zirpenda-cli a zirpenda-cli-full programnak adja tovább; "
                                  "indítsa a zirpenda-cli programot!"));
}

// The --period option as a year, quarter or month; nothing when it names none of them.
std::optional<Period> periodOption(const QCommandLineParser &p)
{
    // The value is trimmed first, so " 2024Q1 " is read as 2024Q1.
    return Period::fromText(p.value(QStringLiteral("period")).trimmed());
}

QString periodOptionError(const QCommandLineParser &p)
{
    return QStringLiteral("Az időszak (%1) egy év (2024), egy negyedév (2024Q1) vagy egy hónap (2024.03) lehet.")
        .arg(p.value(QStringLiteral("period")).trimmed());
}

// Checks the car, the period, exactly one target and the day choice, then runs the generator with
// Ctrl-C handled, and reports how many trips were booked along with the total before and after.
// Usage mistakes exit with 2. An unknown car, a failed share calculation or an unfinished run
// exits with 1.
int generateCommand(Context &c)
{
    QCommandLineParser &p = c.parser;
    const QString plate = p.value(QStringLiteral("car")).trimmed();
    if (plate.isEmpty())
        return fail(c, QStringLiteral("Adja meg a gépjármű rendszámát: --car RENDSZÁM."), 2);
    // parseDay gives an invalid date when the option is absent or cannot be read. When --period is
    // given it overrides both dates, so the validity check below only matters for --from/--to.
    QDate from = parseDay(p.value(QStringLiteral("from")));
    QDate to = parseDay(p.value(QStringLiteral("to")));
    // --period and --from/--to exclude each other. For example, --period 2024Q1 sets from to the
    // first day and to to the last day of that quarter's range.
    if (p.isSet(QStringLiteral("period"))) {
        if (p.isSet(QStringLiteral("from")) || p.isSet(QStringLiteral("to")))
            return fail(c, QStringLiteral("Az időszakot vagy --period, vagy --from és --to adja meg, a kettőt együtt "
                                          "ne."), 2);
        const std::optional<Period> period = periodOption(p);
        if (!period)
            return fail(c, periodOptionError(p), 2);
        from = period->range().first;
        to = period->range().last;
    }
    if (!from.isValid() || !to.isValid())
        return fail(c, QStringLiteral("Adja meg az időszak első és utolsó napját (--from, --to) így: 2024.01.31 "
                                      "vagy 2024-01-31."), 2);
    // The range includes both ends, so from equal to to is accepted as a single day.
    if (to < from)
        return fail(c, QStringLiteral("Az időszak utolsó napja (%1) korábbi, mint az első (%2).")
                           .arg(regional::formatDate(to), regional::formatDate(from)), 2);

    // The index of the option that is set becomes the LimitKind, so this order must match that
    // enum. For example, --km 500 gives kind 1, and --share gives 3, which is handled separately
    // below.
    const QStringList kinds{QStringLiteral("money"), QStringLiteral("km"), QStringLiteral("litres"),
                            QStringLiteral("share")};
    int kind = -1;
    for (int i = 0; i < kinds.size(); ++i) {
        if (p.isSet(kinds[i])) {
            if (kind >= 0)
                return fail(c, QStringLiteral("Csak egy célt adjon meg: --money, --km, --litres vagy --share."), 2);
            kind = i;
        }
    }
    if (kind < 0)
        return fail(c, QStringLiteral("Adja meg a célt: --money ÖSSZEG, --km TÁVOLSÁG, --litres LITER vagy --share "
                                      "SZÁZALÉK."), 2);

    // An empty --days or "workdays" keeps the default of working days only. Any other word besides
    // "any" is refused.
    DayChoice days = DayChoice::WorkingDaysOnly;
    const QString daysText = p.value(QStringLiteral("days"));
    if (daysText == QStringLiteral("any"))
        days = DayChoice::AnyDay;
    else if (!daysText.isEmpty() && daysText != QStringLiteral("workdays"))
        return fail(c, QStringLiteral("A --days értéke \"workdays\" (csak munkanap) vagy \"any\" (bármely nap) lehet."), 2);

    // The window's checks, in its order: the same messages for the same faults.
    const GenerationInputCheck check =
        checkGenerationInputs({true, int(PeriodKind::Range), int(days), kind, int(DestinationFilter::All),
                               p.value(kinds[kind])});
    // check.target is the target parsed from the option's text, and it is used below instead of
    // reading the text again.
    if (!check.ok())
        return fail(c, check.message, 2);

    // The car is loaded only after all command-line checks pass, so a usage mistake is reported
    // without touching the car data.
    const std::optional<TripCar> car = loadTripCar(plate);
    if (!car)
        return fail(c, unknownCarText(plate));

    // Starts from the car's own defaults, then overwrites every field that the command line
    // decides.
    GenerationRequest request = requestForCar(*car);
    request.period = PeriodKind::Range;
    request.date = from;
    request.lastDate = to;
    request.dayChoice = days;
    request.filter = DestinationFilter::All;
    request.limitKind = LimitKind(kind);
    request.target = check.target;
    // A share target is turned into a km target from the odometer readings at the two ends of the
    // period. For example, readings 10 000 and 12 000 with 50 % give a 1 000 km goal, from which
    // the already booked km are reported.
    if (kind == 3) {
        const ShareTarget share = shareTarget(car->plate, from, to, int(check.target));
        if (!share.ok())
            return fail(c, share.message);
        request = shareRequest(request, share);
        c.out << QStringLiteral("Üzleti arány %1 %: a km-óra szerint megtett %2 km-ből %3 km üzleti út a cél, ebből "
                                "%4 km már könyvelve.")
                     .arg(check.target)
                     .arg(regional::formatInt(share.endKm - share.startKm), regional::formatInt(share.totalKm),
                          regional::formatInt(share.bookedKm))
              << Qt::endl;
    }
    // Without --seed, the request keeps whatever seed requestForCar set. toUInt refuses negative
    // numbers and any non-digit text.
    if (p.isSet(QStringLiteral("seed"))) {
        bool ok = false;
        const quint32 seed = p.value(QStringLiteral("seed")).toUInt(&ok);
        if (!ok)
            return fail(c, QStringLiteral("A --seed értéke nem nemnegatív egész szám."), 2);
        request.seed = seed;
    }

    // Progress goes only to an interactive stderr. The leading '\r' rewrites the same line each
    // time, and a final newline ends it after the run.
    const bool terminal = isatty(STDERR_FILENO);
    g_interrupted = false;
    auto previous = std::signal(SIGINT, onInterrupt);
    const GenerationResult result = runGeneration(request, [&](const GenerationProgress &progress) {
        if (terminal) {
            c.err << '\r' << generationProgressText(progress.current, progress.target) << "  ("
                  << progress.tripsBooked << " utazás)" << Qt::flush;
        }
        // Once Ctrl-C has set the flag, the callback answers false.
        return !g_interrupted.load();
    });
    std::signal(SIGINT, previous);
    if (terminal)
        c.err << '\n';

    // The summary is printed even when the run did not finish, so the trips already booked are
    // still reported before the failure message.
    c.out << QStringLiteral("%1 utazás könyvelve %2 és %3 között; az időszak összesen: %4 (kezdetben %5).")
                 .arg(result.tripsBooked)
                 .arg(regional::formatDate(from), regional::formatDate(to),
                      regional::formatInt(qRound64(result.finalTotal)),
                      regional::formatInt(qRound64(result.startTotal)))
          << Qt::endl;
    if (result.status != GenerationStatus::Finished)
        return fail(c, QString(result.message).replace(QLatin1Char('\r'), QLatin1Char('\n')));
    return 0;
}

// Writes one printed report to a PDF file through the full program, after checking the kind, the
// car, the period and the file name itself.
int reportCommand(Context &c)
{
    using namespace reports;
    QCommandLineParser &p = c.parser;
    const QStringList positional = p.positionalArguments();
    struct Kind {
        const char *name;
        Content content;
        bool rows;
    };
    // "summary" shares TripLog content with "triplog" and differs only in rows being false, which
    // routineFor uses to pick the yearly summary.
    static const Kind kinds[] = {
        {"triplog", Content::TripLog, true},       {"summary", Content::TripLog, false},
        {"expenses", Content::AllExpenses, true},  {"refuellings", Content::Refuelling, true},
        {"services", Content::Service, true},      {"vignettes", Content::Vignette, true},
    };
    const Kind *kind = nullptr;
    for (const Kind &k : kinds) {
        // Exactly one positional word is accepted. Two words, or an unknown word, leave kind null
        // and give the usage message.
        if (positional.size() == 1 && positional.first() == QLatin1String(k.name))
            kind = &k;
    }
    if (!kind)
        return fail(c, QStringLiteral("Adja meg a nyomtatvány fajtáját: triplog, summary, expenses, refuellings, "
                                      "services vagy vignettes."), 2);
    const QString plate = p.value(QStringLiteral("car")).trimmed();
    if (plate.isEmpty())
        return fail(c, QStringLiteral("Adja meg a gépjármű rendszámát: --car RENDSZÁM."), 2);
    const std::optional<Period> chosen = periodOption(p);
    if (!chosen)
        return fail(c, periodOptionError(p), 2);
    const Period period = *chosen;
    // The summary without rows is allowed only for a whole year. For example, --period 2024.03 is
    // refused for summary.
    if (!kind->rows && period.kind != PeriodKind::Year)
        return fail(c, QStringLiteral("Az éves összesítő csak egy egész évre kérhető (--period 2024)."), 2);
    const QString pdf = p.value(QStringLiteral("pdf")).trimmed();
    if (pdf.isEmpty())
        return fail(c, QStringLiteral("Adja meg a PDF fájl nevét: --pdf FÁJL."), 2);
    if (!carExists(plate))
        return fail(c, unknownCarText(plate));

    // Every check above also runs in the program without the full commands, so mistakes are
    // reported before the pointer to that program is needed.
    if (!c.full)
        return notInThisProgram(c);
    QString error;
    if (!c.full->print({ReportSelection{plate, kind->content, period}, routineFor(kind->content, period.kind, kind->rows),
                        pdf},
                       &error))
        return fail(c, error);
    c.out << QStringLiteral("A nyomtatvány elkészült: %1").arg(pdf) << Qt::endl;
    return 0;
}

// Both --car and --out are required. An unknown car exits with 1 before any package is written.
int packageCommand(Context &c)
{
    const QString plate = c.parser.value(QStringLiteral("car")).trimmed();
    const QString out = c.parser.value(QStringLiteral("out")).trimmed();
    if (plate.isEmpty() || out.isEmpty())
        return fail(c, QStringLiteral("Adja meg a gépjármű rendszámát (--car) és a csomag nevét (--out)."), 2);
    if (!carExists(plate))
        return fail(c, unknownCarText(plate));
    QString error;
    if (!exchange::writePackage(plate, out, &error))
        return fail(c, error);
    c.out << QStringLiteral("A csomag elkészült: %1").arg(out) << Qt::endl;
    return 0;
}

// Takes the package path as its only positional word, not as an option. The file is opened here so
// that an unreadable path gets its own explanation before the import starts.
int importCommand(Context &c)
{
    const QStringList positional = c.parser.positionalArguments();
    if (positional.size() != 1)
        return fail(c, QStringLiteral("Adja meg a beolvasandó csomag nevét: zirpenda-cli import FÁJL.izd"), 2);
    QFile file(positional.first());
    if (!file.open(QIODevice::ReadOnly))
        return fail(c, unreadableFileText(QStringLiteral("A csomag"), file.fileName()));
    exchange::PackageError error;
    // importPackageFrom reads from the opened device. Its failure text comes from PackageError.
    if (!exchange::importPackageFrom(&file, &error))
        return fail(c, error.text());
    c.out << QStringLiteral("A csomag beolvasva: %1").arg(file.fileName()) << Qt::endl;
    return 0;
}

// Has two modes. With neither --date nor --km it lists the car's odometer readings one per line,
// as date, km and source separated by tabs. With both options it records a new reading.
int odometerCommand(Context &c)
{
    QCommandLineParser &p = c.parser;
    const QString plate = p.value(QStringLiteral("car")).trimmed();
    if (plate.isEmpty())
        return fail(c, QStringLiteral("Adja meg a gépjármű rendszámát: --car RENDSZÁM."), 2);
    // Giving only one of --date and --km counts as a usage mistake, so a lone --km never falls
    // through to the listing.
    const bool adding = p.isSet(QStringLiteral("date")) || p.isSet(QStringLiteral("km"));
    if (adding && !(p.isSet(QStringLiteral("date")) && p.isSet(QStringLiteral("km"))))
        return fail(c, QStringLiteral("Új km-óra álláshoz a dátumot és az állást is adja meg: --date DÁTUM --km N."), 2);
    if (!carExists(plate))
        return fail(c, unknownCarText(plate));
    if (adding) {
        // The km stays text for addOwnReading to check. Each error it returns goes on its own
        // line.
        const QDate date = parseDay(p.value(QStringLiteral("date")));
        QStringList errors;
        if (!expenses::addOwnReading({plate, date, p.value(QStringLiteral("km"))}, &errors))
            return fail(c, errors.join(QLatin1Char('\n')));
        // The km is formatted only after the reading has been stored, so the text has already
        // passed addOwnReading's checks.
        c.out << QStringLiteral("A km-óra állás rögzítve: %1, %2 km.")
                     .arg(regional::formatDate(date), regional::formatInt(p.value(QStringLiteral("km")).toLongLong()))
              << Qt::endl;
        return 0;
    }
    QString error;
    const auto readings = loadReadings(plate, &error);
    if (!readings)
        return fail(c, QStringLiteral("A km-óra állások beolvasása nem sikerült: ") + error);
    for (const OdometerReading &r : *readings)
        c.out << regional::formatDate(r.date) << '\t' << r.km << '\t' << readingSourceText(r.source) << '\n';
    return 0;
}

// The car and period of "check" and "reprice"; nothing, with the exit code in `code`, when they
// cannot be used.
struct CarPeriod {
    // periodText keeps the period as Period wrote it, and is used in messages. range is the days
    // that are checked or repriced.
    QString plate, periodText;
    DateRange range;
};
// Shared by check and reprice. *code is set to 2 before any check, so every failure here exits
// with 2, including an unknown car, which other commands answer with 1.
std::optional<CarPeriod> carAndPeriod(Context &c, int *code)
{
    QCommandLineParser &p = c.parser;
    CarPeriod out{p.value(QStringLiteral("car")).trimmed(), p.value(QStringLiteral("period")).trimmed(), {}};
    *code = 2;
    if (out.plate.isEmpty()) {
        fail(c, QStringLiteral("Adja meg a gépjármű rendszámát: --car RENDSZÁM."), 2);
        return std::nullopt;
    }
    const std::optional<Period> period = periodOption(p);
    if (!period) {
        fail(c, periodOptionError(p), 2);
        return std::nullopt;
    }
    if (!carExists(out.plate)) {
        fail(c, unknownCarText(out.plate), 2);
        return std::nullopt;
    }
    out.periodText = period->text;
    out.range = period->range();
    return out;
}

// Exits with 0 when nothing is found, with 1 when findings were printed one per line, and with 2
// when the audit data cannot be read.
int checkCommand(Context &c)
{
    int code = 0;
    const std::optional<CarPeriod> chosen = carAndPeriod(c, &code);
    if (!chosen)
        return code;
    const QString &plate = chosen->plate;
    // Rates are taken from the current stored per-km rates, so the audit reflects the rate table
    // as it stands now.
    const reports::AuditResult result = reports::auditPeriod(plate, chosen->range, currentKmRates());
    if (!result.ok())
        return fail(c, QStringLiteral("Az ellenőrzés adatai nem olvashatók: ") + result.error, 2);
    for (const reports::AuditFinding &f : result.findings)
        c.out << f.line() << '\n';
    if (result.findings.isEmpty())
        c.out << QStringLiteral("Az ellenőrzés nem talált hibát a(z) %1 gépjármű %2 időszakában.")
                     .arg(plate, chosen->periodText)
              << '\n';
    return result.findings.isEmpty() ? 0 : 1;
}

// Always prints the preview first. Trips without a price end the command with 1. With no changes
// it exits with 0. Without --yes it stops after the preview, also with 0. Only with --yes is the
// plan applied, and a failure to apply it exits with 1.
int repriceCommand(Context &c)
{
    int code = 0;
    const std::optional<CarPeriod> chosen = carAndPeriod(c, &code);
    if (!chosen)
        return code;
    const reports::RepricePlan plan =
        reports::planReprice(chosen->plate, chosen->range, currentKmRates());
    if (!plan.ok())
        return fail(c, QStringLiteral("Az újraárazás adatai nem olvashatók: ") + plan.error);
    // The preview first, whatever comes after it.
    for (const QString &line : reports::repricePreviewLines(plan))
        c.out << line << '\n';
    if (!plan.unpriced.isEmpty())
        return 1;
    if (plan.changes.isEmpty())
        return 0;
    if (!c.parser.isSet(QStringLiteral("yes"))) {
        c.out << QStringLiteral("Ez csak az előnézet, semmi sem változott. Az új értékeket a --yes kapcsolóval "
                                "tárolja a program.")
              << '\n';
        return 0;
    }
    QString error;
    if (!reports::applyReprice(plan, &error))
        return fail(c, reports::repriceFailedText(error));
    c.out << reports::repriceDoneText(plan) << '\n';
    return 0;
}

// The order of this list is the order shown in the main help, and the name is what run matches
// against the first word. The writes column decides whether run opens the database for writing,
// except for cars and rates.
QList<Command> commands()
{
    return {
        {QStringLiteral("cars"),
         QStringLiteral("felsorolja a gépjárműveket (rendszám, tulajdonos, típus, lakhely), vagy újat rögzít "
                        "(cars add)"),
         carsOptions(), carsUsage(), false, [](Context &c) { return carsCommand(c.parser, c.out, c.err); }},
        {QStringLiteral("rates"),
         QStringLiteral("a km-enkénti átalánydíj időszakonként: listázás, új díj egy naptól, törlés"),
         ratesOptions(), ratesUsage(), false, [](Context &c) { return ratesCommand(c.parser, c.out, c.err); }},
        {QStringLiteral("generate"),
         QStringLiteral("utazásokat generál egy gépjárműnek egy időszakra, amíg a cél teljesül"),
         {valueOption(QStringLiteral("car"), QStringLiteral("A gépjármű rendszáma."), QStringLiteral("RENDSZÁM")),
          valueOption(QStringLiteral("from"), QStringLiteral("Az időszak első napja (2024.01.31 vagy 2024-01-31)."),
                      QStringLiteral("DÁTUM")),
          valueOption(QStringLiteral("to"), QStringLiteral("Az időszak utolsó napja, vele együtt."),
                      QStringLiteral("DÁTUM")),
          valueOption(QStringLiteral("period"),
                      QStringLiteral("Az időszak --from és --to helyett: egy év (2024), egy negyedév (2024Q1) vagy "
                                     "egy hónap (2024.03)."),
                      QStringLiteral("IDŐSZAK")),
          valueOption(QStringLiteral("money"), QStringLiteral("Cél: összeg (egész)."), QStringLiteral("N")),
          valueOption(QStringLiteral("km"), QStringLiteral("Cél: távolság km-ben (egész)."), QStringLiteral("N")),
          valueOption(QStringLiteral("litres"), QStringLiteral("Cél: üzemanyag literben (egész)."),
                      QStringLiteral("N")),
          valueOption(QStringLiteral("share"),
                      QStringLiteral("Cél: üzleti arány százalékban (1-100) az időszak első és utolsó napjának "
                                     "km-óra állása között."),
                      QStringLiteral("SZÁZALÉK")),
          valueOption(QStringLiteral("days"),
                      QStringLiteral("workdays: csak munkanapokra (alapértelmezés), any: bármely napra."),
                      QStringLiteral("workdays|any")),
          valueOption(QStringLiteral("seed"), QStringLiteral("A sorsolás kezdőértéke (ismételhető futásokhoz)."),
                      QStringLiteral("N"))},
         QStringLiteral("generate --car RENDSZÁM (--from DÁTUM --to DÁTUM | --period IDŐSZAK) (--money N | --km N | --litres N | --share N) "
                        "[--days workdays|any] [--seed N]"),
         true, generateCommand},
        {QStringLiteral("report"),
         QStringLiteral("egy nyomtatványt PDF fájlba ír (útnyilvántartás, összesítő, kiadások, listák)"),
         {valueOption(QStringLiteral("car"), QStringLiteral("A gépjármű rendszáma."), QStringLiteral("RENDSZÁM")),
          valueOption(QStringLiteral("period"), QStringLiteral("Egy év (2024), egy negyedév (2024Q1) vagy egy hónap (2024.03)."),
                      QStringLiteral("IDŐSZAK")),
          valueOption(QStringLiteral("pdf"), QStringLiteral("A PDF fájl neve."), QStringLiteral("FÁJL"))},
         QStringLiteral("report triplog|summary|expenses|refuellings|services|vignettes --car RENDSZÁM "
                        "--period ÉÉÉÉ|ÉÉÉÉQN|ÉÉÉÉ.HH --pdf FÁJL"),
         false, reportCommand},
        {QStringLiteral("export"), QStringLiteral("egy gépjármű adatait CSV, HTML, XLSX vagy XML fájlba írja"),
         {valueOption(QStringLiteral("car"), QStringLiteral("A gépjármű rendszáma."), QStringLiteral("RENDSZÁM")),
          valueOption(QStringLiteral("kind"),
                      QStringLiteral("Mit: destinations, trips, refuellings, services, vignettes, readings."),
                      QStringLiteral("FAJTA")),
          valueOption(QStringLiteral("format"), QStringLiteral("csv, html, xlsx vagy xml."), QStringLiteral("FORMA")),
          valueOption(QStringLiteral("out"), QStringLiteral("A fájl neve."), QStringLiteral("FÁJL"))},
         QStringLiteral("export --car RENDSZÁM --kind destinations|trips|refuellings|services|vignettes|readings "
                        "--format csv|html|xlsx|xml --out FÁJL"),
         false, [](Context &c) { return c.full ? c.full->exportData(c.parser, c.out, c.err) : notInThisProgram(c); }},
        {QStringLiteral("package"), QStringLiteral("egy gépjármű minden adatát csomagba (.izd) írja"),
         {valueOption(QStringLiteral("car"), QStringLiteral("A gépjármű rendszáma."), QStringLiteral("RENDSZÁM")),
          valueOption(QStringLiteral("out"), QStringLiteral("A csomag neve."), QStringLiteral("FÁJL.izd"))},
         QStringLiteral("package --car RENDSZÁM --out FÁJL.izd"), false, packageCommand},
        {QStringLiteral("import"), QStringLiteral("egy csomagot (.izd) olvas be: mindent vagy semmit"), {},
         QStringLiteral("import FÁJL.izd"), true, importCommand},
        {QStringLiteral("odometer"),
         QStringLiteral("felsorolja egy gépjármű km-óra állásait, vagy újat rögzít (--date és --km)"),
         {valueOption(QStringLiteral("car"), QStringLiteral("A gépjármű rendszáma."), QStringLiteral("RENDSZÁM")),
          valueOption(QStringLiteral("date"), QStringLiteral("Az új állás napja (2024.01.31 vagy 2024-01-31)."),
                      QStringLiteral("DÁTUM")),
          valueOption(QStringLiteral("km"), QStringLiteral("Az új állás egész km-ben (legfeljebb hat számjegy)."),
                      QStringLiteral("N"))},
         QStringLiteral("odometer --car RENDSZÁM [--date DÁTUM --km N]"), true, odometerCommand},
        {QStringLiteral("check"),
         QStringLiteral("ellenőrzi egy gépjármű időszakát (km-óra állások, üzemanyag, árak); hibánként egy sor"),
         {valueOption(QStringLiteral("car"), QStringLiteral("A gépjármű rendszáma."), QStringLiteral("RENDSZÁM")),
          valueOption(QStringLiteral("period"), QStringLiteral("Egy év (2024), egy negyedév (2024Q1) vagy egy hónap (2024.03)."),
                      QStringLiteral("IDŐSZAK"))},
         QStringLiteral("check --car RENDSZÁM --period ÉÉÉÉ|ÉÉÉÉQN|ÉÉÉÉ.HH"), false, checkCommand},
        {QStringLiteral("reprice"),
         QStringLiteral("újraárazza egy gépjármű időszakának utazásait a most tárolt árakból (javított ártábla után)"),
         {valueOption(QStringLiteral("car"), QStringLiteral("A gépjármű rendszáma."), QStringLiteral("RENDSZÁM")),
          valueOption(QStringLiteral("period"), QStringLiteral("Egy év (2024), egy negyedév (2024Q1) vagy egy hónap (2024.03)."),
                      QStringLiteral("IDŐSZAK")),
          QCommandLineOption(QStringList{QStringLiteral("yes")},
                             QStringLiteral("Tárolja is az új értékeket; nélküle a parancs csak az előnézetet írja ki."))},
         QStringLiteral("reprice --car RENDSZÁM --period ÉÉÉÉ|ÉÉÉÉQN|ÉÉÉÉ.HH [--yes]"), true, repriceCommand},
        {QStringLiteral("tracks"),
         QStringLiteral("GPS nyomvonalakat (GPX) olvas be, és a megtett utakat könyveli"),
         tracksOptions(), tracksUsage(), true,
         [](Context &c) { return tracksCommand(c.parser, c.out, c.err); }},
        {QStringLiteral("prices"),
         QStringLiteral("üzemanyagárak: listázás, a NAV táblázatának beolvasása, frissítés a NAV évi oldaláról"),
         pricesOptions(), pricesUsage(), true,
         [](Context &c) { return c.full ? c.full->prices(c.parser, c.out, c.err) : notInThisProgram(c); }},
    };
}

// The negative width in arg pads each name on the right to ten characters, so "cars" is followed
// by six spaces and the summaries line up in one column.
QString mainHelp(const QList<Command> &list)
{
    QString text = QStringLiteral("Használat: zirpenda-cli [--db FÁJL] PARANCS [KAPCSOLÓK]\n\n"
                                  "Az adatbázis alapértelmezésben a program melletti rdb.zsd, ha ott van és a mappája írható; "
                                  "különben a felhasználó adatmappájában lévő (~/.local/share/Zirpenda/rdb.zsd), amely "
                                  "az első indításkor a program alapadatbázisából készül.\n\nParancsok:\n");
    for (const Command &c : list)
        text += QStringLiteral("  %1  %2\n").arg(c.name, -10).arg(c.summary);
    text += QStringLiteral("\nEgy parancs kapcsolóit a \"zirpenda-cli PARANCS --help\" írja ki.\n");
    return text;
}

} // namespace

// arguments holds the whole command line including the program name. programDir locates the
// default database. full is null in the program without the full commands.
int run(const QStringList &arguments, QTextStream &out, QTextStream &err, const QString &programDir,
        const FullCommands *full)
{
    // The first element is the program name and is dropped.
    QStringList args = arguments.mid(1);
    QString dbPath;
    // --db may stand anywhere, even after the command and its options. Only its first occurrence
    // is taken and removed, together with its value. For example, "generate --db x.zsd --car ABC"
    // leaves "generate --car ABC".
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QStringLiteral("--db")) {
            if (i + 1 >= args.size()) {
                err << QStringLiteral("A --db után adja meg az adatbázisfájl nevét.") << Qt::endl;
                return 2;
            }
            dbPath = args[i + 1];
            args.remove(i, 2);
            break;
        }
        if (args[i].startsWith(QStringLiteral("--db="))) {
            dbPath = args[i].mid(5);
            args.remove(i);
            break;
        }
    }

    // Because the scan above stops at the first --db, any --db still left means it was given
    // twice.
    if (args.contains(QStringLiteral("--db"))
        || std::any_of(args.cbegin(), args.cend(), [](const QString &a) { return a.startsWith(QStringLiteral("--db=")); })) {
        err << QStringLiteral("A(z) --db kapcsolót csak egyszer adja meg. Hagyja el a fölöslegeset, majd próbálja újra.")
            << Qt::endl;
        return 2;
    }

    const QList<Command> list = commands();
    // With no arguments the help goes to stderr with exit 2. An explicit request for help sends it
    // to stdout with exit 0.
    if (args.isEmpty() || args.first() == QStringLiteral("--help") || args.first() == QStringLiteral("-h")
        || args.first() == QStringLiteral("help")) {
        (args.isEmpty() ? err : out) << mainHelp(list);
        return args.isEmpty() ? 2 : 0;
    }
    // The command must be the first word left after --db is removed. For example, "--car ABC
    // generate" is answered with "Ismeretlen parancs: --car".
    const auto it = std::find_if(list.begin(), list.end(), [&](const Command &c) { return c.name == args.first(); });
    if (it == list.end()) {
        err << QStringLiteral("Ismeretlen parancs: %1.").arg(args.first()) << '\n' << mainHelp(list) << Qt::flush;
        return 2;
    }
    const Command &command = *it;

    QCommandLineParser parser;
    // With this mode, -car is parsed as the long option --car and not as the letters c, a and r.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help(QStringList{QStringLiteral("help"), QStringLiteral("h")},
                                  QStringLiteral("Ez a súgó."));
    parser.addOption(help);
    parser.addOptions(command.options);
    // The command word is replaced by a program name because the parser skips its first element.
    if (!parser.parse(QStringList{QStringLiteral("zirpenda-cli")} + args.mid(1))) {
        err << QStringLiteral("Hibás kapcsoló: %1 Segítség: zirpenda-cli %2 --help")
                   .arg(parserErrorText(parser), command.name)
            << Qt::endl;
        return 2;
    }
    // A second value would silently win over the first: which one was meant is the user's to say.
    const QStringList given = parser.optionNames();
    // optionNames lists one entry per occurrence, so a name seen twice means the option was
    // repeated. For example, "--car A --car B" lists both values, "A, B". A repeated --yes has no
    // values, so the parenthesised part is left out.
    for (const QString &name : given) {
        if (given.count(name) < 2)
            continue;
        const QStringList values = parser.values(name);
        err << QStringLiteral("A(z) --%1 kapcsolót csak egyszer adja meg%2. Hagyja el a fölöslegeset, majd "
                              "próbálja újra.")
                   .arg(name, values.size() > 1 ? QStringLiteral(" (most %1 értékkel szerepel: %2)")
                                                      .arg(values.size())
                                                      .arg(values.join(QStringLiteral(", ")))
                                                : QString())
            << Qt::endl;
        return 2;
    }
    // Help is answered before any database is looked for, so it works even where no database
    // exists.
    if (parser.isSet(help)) {
        out << QStringLiteral("Használat: zirpenda-cli [--db FÁJL] ") << command.usage << "\n\n"
            << command.summary << "\n\n";
        // The first name and the value name are printed. For --yes, which takes no value, the
        // value name is empty.
        for (const QCommandLineOption &o : command.options)
            out << QStringLiteral("  --%1 %2\n      %3\n").arg(o.names().first(), o.valueName(), o.description());
        out.flush();
        return 0;
    }
    // Only these commands take positional words, such as a report kind, a package path or a
    // subcommand. For every other command, leftover words are a usage mistake.
    if (command.name != QStringLiteral("report") && command.name != QStringLiteral("import")
        && command.name != QStringLiteral("prices") && command.name != QStringLiteral("tracks")
        && command.name != QStringLiteral("cars") && command.name != QStringLiteral("rates")
        && !parser.positionalArguments().isEmpty()) {
        err << QStringLiteral("Fölösleges szöveg a parancs után: %1. Segítség: zirpenda-cli %2 --help")
                   .arg(parser.positionalArguments().join(QLatin1Char(' ')), command.name)
            << Qt::endl;
        return 2;
    }

    // Used only when no --db was given. The database may be created here from the reference
    // database, and stderr then says so.
    if (dbPath.isEmpty()) {
        // The program's own way: rdb.zsd beside it, else the one in the user's data folder.
        const PreparedDatabase prepared = prepareDefaultDatabase(programDir);
        if (!prepared.ok()) {
            err << prepared.error << Qt::endl;
            return 1;
        }
        if (prepared.created)
            err << createdFromReferenceMessage(prepared.path) << Qt::endl;
        dbPath = prepared.path;
    }
    const QFileInfo dbInfo(dbPath);
    // A folder is named as such, with a suggested file inside it, before the general "not found"
    // message below.
    if (dbInfo.isDir()) {
        err << QStringLiteral("A(z) %1 egy mappa, nem adatbázisfájl. Adja meg a --db kapcsolóval magát a fájlt "
                              "(például %2)!").arg(dbPath, QDir(dbPath).filePath(QStringLiteral("rdb.zsd")))
            << Qt::endl;
        return 1;
    }
    if (!dbInfo.isFile()) {
        err << QStringLiteral("Az adatbázisfájl nem található: %1. Adja meg a --db kapcsolóval.").arg(dbPath)
            << Qt::endl;
        return 1;
    }
    // A running window and a batch job never work on one database at once.
    SingleInstance instance = SingleInstance::forDatabase(dbInfo.absoluteFilePath());
    switch (instance.acquire()) {
    case SingleInstance::Outcome::Acquired:
        break;
    case SingleInstance::Outcome::HeldByAnother:
        err << QStringLiteral("Az adatbázist (%1) éppen egy másik példány használja. Zárja be azt, majd "
                              "próbálja újra.").arg(dbInfo.absoluteFilePath())
            << Qt::endl;
        return 1;
    case SingleInstance::Outcome::FolderNotWritable:
        err << lockFolderMessage(dbInfo.absolutePath()).replace(QLatin1Char('\r'), QLatin1Char('\n')) << Qt::endl;
        return 1;
    }
    // Nothing touches a file that is not this program's database, or one left damaged: a command that
    // writes checks for damage first whenever the file is not as the program last closed it.
    QString error;
    const QString absolute = dbInfo.absoluteFilePath();
    // cars and rates write only for some subcommands, and carsOrRatesWrites reads those from the
    // positional words.
    const bool writes = command.writes || carsOrRatesWrites(command.name, parser.positionalArguments());
    // Asked for every command: a file found as it was left keeps its stamp at the close.
    const bool changed = changedSinceCleanClose(absolute);
    // A full damage check is asked for after a stale lock was recovered, when a leftover journal
    // exists, or when a writing command meets a file changed since its last clean close.
    const DatabaseFileCheck check =
        openCheckedDatabase(absolute,
                            instance.recoveredStaleLock() || hasLeftoverJournal(absolute) || (writes && changed),
                            writes, &error);
    if (!check.ok()) {
        // A damaged file opened for writing gets its own message naming only the file. Every other
        // refusal passes on the check's message.
        err << (check.verdict == DatabaseFileCheck::Verdict::Damaged && writes
                    ? damagedDatabaseMessage(dbInfo.fileName())
                    : QString(check.message).replace(QLatin1Char('\r'), QLatin1Char('\n')))
            << Qt::endl;
        return 1;
    }
    // The check can pass while opening still reports an error, and that error ends the run as
    // well.
    if (!error.isEmpty()) {
        err << databaseErrorMessage(dbInfo.fileName(), error).replace(QLatin1Char('\r'), QLatin1Char('\n')) << Qt::endl;
        return 1;
    }
    // Leftover work files are removed only after the file has passed its checks.
    removeLeftoverWorkFiles(dbInfo.absoluteFilePath());
    if (instance.recoveredStaleLock())
        err << uncleanEndCheckedMessage() << Qt::endl;
    // Commands read the program folder, the database path and the settings through appState, so
    // these fields must be set before command.run.
    appState().programDir = programDir;
    appState().databasePath = dbInfo.absoluteFilePath();
    appState().iniPath = settingsPathForDatabase(dbInfo.absoluteFilePath());
    QString settingsNotice;
    // A problem while reading the settings is only reported, and the command still runs with what
    // Settings::read returned.
    appState().settings = Settings::read(appState().iniPath, &settingsNotice);
    if (!settingsNotice.isEmpty())
        err << settingsNotice << Qt::endl;

    Context context{parser, out, err, full};
    // Output is flushed before the checkpoint so that the command's own text comes before any
    // checkpoint error.
    const int code = command.run(context);
    out.flush();
    // The file alone must hold every change once the command has ended; when the log cannot be
    // folded into it, that is said and the command does not count as done.
    QString reason;
    // The checkpoint runs even after a failed command. When it fails, an exit code of 0 becomes 1,
    // and any other code is kept.
    if (!checkpointAndClose(&reason)) {
        err << checkpointFailedMessage(absolute, reason) << Qt::endl;
        return code == 0 ? 1 : code;
    }
    err.flush();
    return code;
}

// Names the commands whose table entries call through FullCommands. It is matched against the
// first word found by commandWord.
bool needsFullProgram(const char *command)
{
    for (const char *word : {"report", "export", "prices"})
        if (std::strcmp(command, word) == 0)
            return true;
    return false;
}

// Setting ZIRPENDA_QT_MESSAGES to 1 keeps Qt's own handler. Otherwise every Qt message is dropped
// except a fatal one, whose text is still written to stderr.
void keepQtMessagesOffStandardError()
{
    if (qEnvironmentVariable("ZIRPENDA_QT_MESSAGES") == QLatin1String("1"))
        return;
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &message) {
        // A fatal message ends the process: its reason is the one thing worth keeping.
        if (type == QtFatalMsg)
            std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    });
}

// Qt::endl flushes, so the message appears even if the process ends right after.
int fail(QTextStream &err, const QString &message, int code)
{
    err << message << Qt::endl;
    return code;
}

// Accepts "2024.01.31" or "2024-01-31", with surrounding spaces ignored. Anything else, including
// an empty text, gives an invalid QDate, which each caller checks or passes on.
QDate parseDay(const QString &text)
{
    const QString t = text.trimmed();
    QDate d = QDate::fromString(t, QStringLiteral("yyyy.MM.dd"));
    if (!d.isValid())
        d = QDate::fromString(t, QStringLiteral("yyyy-MM-dd"));
    return d;
}

bool carExists(const QString &plate)
{
    // Loads the whole car record only to learn whether the plate exists.
    return loadCar(plate).has_value();
}

QString unknownCarText(const QString &plate)
{
    return QStringLiteral("Nincs ilyen rendszámú gépjármű az adatbázisban: %1. A gépjárműveket a \"cars\" parancs "
                          "sorolja fel.").arg(plate);
}

// Finds the command word straight from argv, before any Qt parsing, skipping --db together with
// its value and --db=FILE. For example, "--db x.zsd report triplog" gives "report". It returns an
// empty string when nothing else is given, and a trailing lone --db is skipped too.
const char *commandWord(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--db") == 0) {
            ++i;
            continue;
        }
        if (std::strncmp(argv[i], "--db=", 5) == 0)
            continue;
        return argv[i];
    }
    return "";
}

} // namespace zirp::cli
