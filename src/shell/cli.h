#pragma once
#include "reports/selection.h"

#include <QCommandLineParser>
#include <QStringList>
#include <QTextStream>
#include <functional>

namespace zirp::cli {

// One printout to render into a PDF file.
struct PrintJob {
    reports::ReportSelection selection;
    reports::Routine routine = reports::Routine::TripLog;
    QString pdf;
};

// Renders a printout; false with the Hungarian reason in `error`.
using PdfPrinter = std::function<bool(const PrintJob &job, QString *error)>;
// A command's work once its options were read and the database opened; returns the exit code.
using CommandWork = std::function<int(QCommandLineParser &parser, QTextStream &out, QTextStream &err)>;

// The commands whose work needs more than Qt Core and Qt SQL: printouts (the widgets and the
// report engine), exports (spreadsheets through libxlsxwriter) and prices (the download through
// Qt Network). zirpenda-cli hands these commands to zirpenda-cli-full, the one program that
// links them, so that every other command starts on Qt Core and Qt SQL alone.
struct FullCommands {
    PdfPrinter print;
    CommandWork exportData;
    CommandWork prices;
};
// Whether a command word is one of those.
bool needsFullProgram(const char *command);

// The batch program: `zirpenda-cli [--db FILE] COMMAND [OPTIONS]`. Writes results to `out`,
// messages to `err`, and returns the process's exit code (0 only on success). `programDir` is
// where the program lives (its default database may sit beside it).
int run(const QStringList &arguments, QTextStream &out, QTextStream &err, const QString &programDir,
        const FullCommands *full = nullptr);

// Qt's own diagnostics (English, for developers: "QStandardPaths: XDG_RUNTIME_DIR not set…" under
// cron or ssh) are kept off standard error, which carries the program's messages alone. Called
// before the application object is made; ZIRPENDA_QT_MESSAGES=1 lets them through for debugging.
void keepQtMessagesOffStandardError();

// The command word of a command line (the first word that is not `--db FILE`), before any
// Qt object exists; empty when there is none.
const char *commandWord(int argc, char **argv);

// What the commands say alike.
bool carExists(const QString &plate);
QString unknownCarText(const QString &plate);
int fail(QTextStream &err, const QString &message, int code = 1);
// A day as the commands take it: "2024.01.31" or "2024-01-31"; an invalid date otherwise.
QDate parseDay(const QString &text);

// `export`: one car's rows of a kind written as CSV, HTML, XLSX or XML.
int exportCommand(QCommandLineParser &parser, QTextStream &out, QTextStream &err);

} // namespace zirp::cli
