#include "shell/ui/cli.h"

#include <QGuiApplication>
#include <cstdio>

int main(int argc, char **argv)
{
    // Printouts need fonts and a paint device, never a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    out.setEncoding(QStringConverter::Utf8);
    err.setEncoding(QStringConverter::Utf8);
    const int code = zirp::cli::run(app.arguments(), out, err);
    out.flush();
    err.flush();
    return code;
}
