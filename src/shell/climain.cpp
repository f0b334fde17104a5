#include "shell/ui/cli.h"

#include <QApplication>
#include <QCoreApplication>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {
// Only printouts need the widgets application (fonts, paint devices, the print routines);
// every other command runs on the core application, which starts in a fraction of the time. Unknown words take the full one, so a
// command added later is never short of what it needs.
bool needsPainting(int argc, char **argv)
{
    static const char *const light[] = {"cars", "generate", "export", "package", "import", "help", "--help", "-h"};
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--db") == 0) {
            ++i;
            continue;
        }
        if (std::strncmp(argv[i], "--db=", 5) == 0)
            continue;
        for (const char *word : light)
            if (std::strcmp(argv[i], word) == 0)
                return false;
        return true;
    }
    return false;  // no command: the help text
}
} // namespace

int main(int argc, char **argv)
{
    std::unique_ptr<QCoreApplication> app;
    if (needsPainting(argc, argv)) {
        // No window is ever shown: printouts need no display.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    QTextStream out(stdout);
    QTextStream err(stderr);
    out.setEncoding(QStringConverter::Utf8);
    err.setEncoding(QStringConverter::Utf8);
    const int code = zirp::cli::run(QCoreApplication::arguments(), out, err);
    out.flush();
    err.flush();
    return code;
}
