#include "shell/ui/cli.h"

#include <QApplication>
#include <cstdio>

int main(int argc, char **argv)
{
    // Printouts need fonts and a paint device, never a display; no window is ever shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    out.setEncoding(QStringConverter::Utf8);
    err.setEncoding(QStringConverter::Utf8);
    const int code = zirp::cli::run(app.arguments(), out, err);
    out.flush();
    err.flush();
    return code;
}
