#include "shell/cli.h"

#include <QCoreApplication>
#include <climits>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

// This program's folder, symbolic links resolved; empty when the system does not say.
std::string ownFolder()
{
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return {};
    path[n] = '\0';
    const std::string text(path);
    return text.substr(0, text.rfind('/'));
}

// Printouts, exports and prices need libraries that take several times this program's own start-up
// to load; zirpenda-cli-full does them, run in this process's place with the same arguments. It
// sits beside this program in the build tree and in the package's private program folder.
int handOverToFullProgram(char **argv)
{
    const std::string folder = ownFolder();
    const std::string candidates[] = {folder + "/zirpenda-cli-full", folder + "/" ZIRP_FULL_CLI_FROM_BINDIR};
    int reason = ENOENT;
    for (const std::string &helper : candidates) {
        if (access(helper.c_str(), X_OK) != 0)
            continue;
        // The helper finds the default database beside this program, as this program would.
        setenv("ZIRPENDA_PROGRAM_DIR", folder.c_str(), 1);
        argv[0] = const_cast<char *>(helper.c_str());
        execv(helper.c_str(), argv);
        reason = errno;
    }
    // The system's own text would be English; the reasons a user can act on are named here.
    const char *why = reason == ENOENT ? "nem található"
        : reason == EACCES || reason == EPERM ? "nincs futtatási joga"
                                              : "a rendszer nem indította el";
    std::fprintf(stderr,
                 "Ezt a parancsot a zirpenda-cli-full program végzi, de az nem indítható (%s; keresve: %s, %s). "
                 "Telepítse újra a programot!\n",
                 why, candidates[0].c_str(), candidates[1].c_str());
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (zirp::cli::needsFullProgram(zirp::cli::commandWord(argc, argv)))
        return handOverToFullProgram(argv);
    zirp::cli::keepQtMessagesOffStandardError();
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    out.setEncoding(QStringConverter::Utf8);
    err.setEncoding(QStringConverter::Utf8);
    const int code = zirp::cli::run(QCoreApplication::arguments(), out, err, QCoreApplication::applicationDirPath());
    out.flush();
    err.flush();
    return code;
}
