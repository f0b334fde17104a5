#include "base/qttexts.h"
#include "shell/ui/mainwindow.h"

#include <QApplication>
#include <QScreen>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// A stop asked by the session (log-out, `kill`) ends the program as "Kilépés" does: the database
// is checkpointed and its lock let go, so the next start finds no stale lock. The signal handler
// only writes a byte; the window does the work in its own event loop.
int terminationPipe[2] = {-1, -1};
bool terminationRequested = false;

void onTerminationSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(terminationPipe[0], &byte, 1);
}

void endOnTermination(zirp::MainWindow &mainform)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, terminationPipe) != 0)
        return;
    auto *notifier = new QSocketNotifier(terminationPipe[1], QSocketNotifier::Read, &mainform);
    QObject::connect(notifier, &QSocketNotifier::activated, &mainform, [&mainform, notifier] {
        char byte = 0;
        [[maybe_unused]] const auto got = ::read(terminationPipe[1], &byte, 1);
        notifier->setEnabled(false);
        terminationRequested = true;
        mainform.endOnSignal();
        // quit() alone leaves a start-up window's own loop running (the main loop is not yet in
        // exec); exit() ends every loop, the start-up windows' included.
        QCoreApplication::exit(0);
    });
    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
}
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // The user's data folder and the desktop entry (its icon on Wayland) are found by these names.
    QApplication::setApplicationName(QStringLiteral("Zirpenda"));
    QGuiApplication::setDesktopFileName(QStringLiteral("hu.zirpenda.Zirpenda"));
    zirp::installHungarianQtTexts();

    zirp::MainWindow mainform;
    endOnTermination(mainform);
    const bool started = mainform.startProgram(QCoreApplication::applicationDirPath(), app.arguments());
    // A stop that came while the start-up's own windows were shown has closed the database already.
    if (terminationRequested)
        return 0;
    if (!started)
        return 1;
    mainform.adjustSize();
    if (QScreen *screen = QGuiApplication::primaryScreen())
        mainform.move(screen->availableGeometry().center() - mainform.rect().center());
    mainform.show();
    return app.exec();
}
