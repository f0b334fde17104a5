#include "shell/cli.h"
#include "shell/pricescli.h"
#include "shell/ui/cliprint.h"

#include <QApplication>

// zirpenda-cli-full: the command line with everything linked (the widgets and the report engine,
// libxlsxwriter, Qt Network). zirpenda-cli runs it in its own place, with the same arguments, for
// the commands that need those; every other command works here too, as in zirpenda-cli.
int main(int argc, char **argv)
{
    // No window is ever shown: printouts need no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    zirp::cli::keepQtMessagesOffStandardError();
    QApplication app(argc, argv);
    // Started by zirpenda-cli: the default database is the one beside that program.
    QString programDir = qEnvironmentVariable("ZIRPENDA_PROGRAM_DIR");
    if (programDir.isEmpty())
        programDir = QCoreApplication::applicationDirPath();
    QStringList arguments = QCoreApplication::arguments();
    if (!arguments.isEmpty())
        arguments[0] = QStringLiteral("zirpenda-cli");
    QTextStream out(stdout);
    QTextStream err(stderr);
    out.setEncoding(QStringConverter::Utf8);
    err.setEncoding(QStringConverter::Utf8);
    const zirp::cli::FullCommands full{zirp::cli::printToPdf, zirp::cli::exportCommand, zirp::cli::pricesCommand};
    const int code = zirp::cli::run(arguments, out, err, programDir, &full);
    out.flush();
    err.flush();
    return code;
}
