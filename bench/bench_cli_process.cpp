// `zirpenda-cli cars` as a user runs it: the whole process (loading, start-up checks, the
// command, exit) beside the `sqlite3` shell doing the same select on the same file and printing
// it, the plainest way a batch job can list the cars. Both print to /dev/null; the CPU time is
// the child's own (user + system, from wait4), the wall time is from fork to reaped.
//
// The file is a copy of the full reference database (the towns the select joins) with 20 cars.
#include "benchmain.h"
#include "floor.h"

#include <QTemporaryDir>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace zirp;

namespace {

// The select `cars` runs, word for word.
const char *const kCarsSelect =
    "SELECT a.rsz, a.tipus, a.ccm, a.uzemanyagtipus, a.norma, a.embernev, a.embervaros, a.embercim, a.forgalmi, "
    "a.forgalmierv, a.zoldk, a.zoldkerv, v.megnevezes FROM auto a LEFT JOIN varos v ON v.id = a.embervaros "
    "ORDER BY a.rsz";

// Runs `argv` with its output thrown away; the wall and CPU time of the child, negative when it
// could not run or did not exit with 0.
bench::Timing runProcess(const std::vector<std::string> &args)
{
    std::vector<char *> argv;
    for (const std::string &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    QElapsedTimer clock;
    clock.start();
    const pid_t pid = fork();
    if (pid < 0)
        return {-1, -1};
    if (pid == 0) {
        const int devnull = open("/dev/null", O_WRONLY);
        dup2(devnull, STDOUT_FILENO);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {-1, -1};
    const double cpu = usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec
        + usage.ru_stime.tv_usec / 1e6;
    return {clock.nsecsElapsed() / 1e9, cpu};
}

bool addCars(const QString &path)
{
    sqlite3 *handle = bench::floorOpen(path);
    if (!handle)
        return false;
    bool ok = sqlite3_exec(handle, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
    for (int i = 0; ok && i < 20; ++i) {
        const std::string sql = "INSERT INTO auto (rsz, tipus, ccm, uzemanyagtipus, norma, embernev, embervaros, "
                                "embercim) VALUES ('CLI" + std::to_string(100 + i) + "', 'Skoda Octavia', 1600, 1, 6.8, "
                                "'Teszt Elek', (SELECT min(id) FROM varos), 'Fő utca 1.')";
        ok = sqlite3_exec(handle, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ok = ok && sqlite3_exec(handle, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    // One file, as a closed program leaves it.
    ok = ok && sqlite3_exec(handle, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(handle);
    return ok;
}

std::string sqliteShell()
{
    for (const char *p : {"/usr/bin/sqlite3", "/usr/local/bin/sqlite3", "/bin/sqlite3"})
        if (access(p, X_OK) == 0)
            return p;
    return {};
}

void BM_CliCars(benchmark::State &state)
{
    const QString reference = bench::referenceDatabasePath();
    const std::string shell = sqliteShell();
    if (!QFileInfo::exists(reference) || shell.empty()) {
        state.SkipWithError("no reference database or no sqlite3 shell");
        return;
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("rdb.zsd"));
    if (!QFile::copy(reference, path) || !QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner)
        || !addCars(path)) {
        state.SkipWithError("the database could not be made");
        return;
    }
    const std::string db = path.toStdString();
    // $ZIRP_CLI measures another build of the program (an older one, for the figures before a change).
    const QByteArray other = qgetenv("ZIRP_CLI");
    const std::string program = other.isEmpty() ? std::string(ZIRP_CLI_PATH) : other.toStdString();
    const std::vector<std::string> cli{program, "--db", db, "cars"};
    const std::vector<std::string> floor{shell, db, kCarsSelect};
    // One run of each first, so both find the file and the libraries in the page cache.
    if (runProcess(cli).cpu < 0 || runProcess(floor).cpu < 0) {
        state.SkipWithError("zirpenda-cli cars or the sqlite3 shell failed");
        return;
    }
    std::vector<bench::Timing> runs, floors;
    for (auto _ : state) {
        runs.push_back(runProcess(cli));
        floors.push_back(runProcess(floor));
        if (runs.back().cpu < 0 || floors.back().cpu < 0) {
            state.SkipWithError("zirpenda-cli cars or the sqlite3 shell failed");
            return;
        }
    }
    bench::printRatio("zirpenda-cli cars (whole process, 20 cars)", runs, floors, 2.5);
}

BENCHMARK(BM_CliCars)->Unit(benchmark::kMillisecond)->Iterations(21);

} // namespace

ZIRP_BENCHMARK_MAIN()
