/*
 * Builds the option list and the one-line usage text of the `prices` subcommand; pricesCommand
 * prints the usage when the arguments do not fit.
 */
#include "shell/pricescli.h"

// The options and usage line of `prices` stand apart from the command: the help of zirpenda-cli
// lists them without linking the price download.
namespace zirp::cli {

QList<QCommandLineOption> pricesOptions()
{
    // --fuel and --year take a value, while --replace is a plain switch. --year means something
    // different per verb: an overlap filter for list, and a comma-separated list of yearly pages
    // to fetch for update.
    return {QCommandLineOption(QStringList{QStringLiteral("fuel")},
                               QStringLiteral("list: csak ennek az üzemanyagnak az árai (például \"Gázolaj\")."),
                               QStringLiteral("NÉV")),
            QCommandLineOption(QStringList{QStringLiteral("year")},
                               QStringLiteral("list: csak az év egy napjára is érvényes árak; update: ezeknek az "
                                              "éveknek a NAV oldala (például 2024,2025; nélküle az idei év és a "
                                              "könyvelt utak évei)."),
                               QStringLiteral("ÉÉÉÉ")),
            QCommandLineOption(QStringList{QStringLiteral("replace")},
                               QStringLiteral("import, update: ütközéskor a táblázat ára lép a tárolt helyére "
                                              "(nélküle az ütközés miatt semmi sem kerül tárolásra)."))};
}

// Each alternative is one verb that pricesCommand accepts, together with its options. This text
// must be kept in step with pricesOptions by hand.
QString pricesUsage()
{
    return QStringLiteral("prices list [--fuel NÉV] [--year ÉÉÉÉ] | prices import FÁJL [--replace] | "
                          "prices update [--year ÉÉÉÉ[,ÉÉÉÉ...]] [--replace]");
}

} // namespace zirp::cli
