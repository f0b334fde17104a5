#pragma once
// The floor a benchmark is measured against: the same rows written by the plain SQLite C API
// (one transaction, one prepared statement, the program's pragmas) into a copy of the same
// database, so the ratio tells what the program adds on top of SQLite itself.
#include <QElapsedTimer>
#include <QString>
#include <QVariant>
#include <QVector>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <sqlite3.h>
#include <vector>

namespace zirp::bench {

using Row = QVector<QVariant>;

// CPU seconds of this process: on a machine shared with other work the wall clock says more
// about the neighbours than about the code.
inline double cpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + t.tv_nsec / 1e9;
}

struct Timing {
    double wall = 0;
    double cpu = 0;
};

// Seconds to insert `rows` with `insertSql` (one ? per value) into the database at `path`.
// Negative when the database refuses.
inline Timing floorInsert(const QString &path, const char *insertSql, const std::vector<Row> &rows)
{
    sqlite3 *handle = nullptr;
    if (sqlite3_open(path.toUtf8().constData(), &handle) != SQLITE_OK) {
        sqlite3_close(handle);
        return {-1, -1};
    }
    sqlite3_exec(handle, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=OFF", nullptr,
                 nullptr, nullptr);
    // Texts are made before the clock starts: the floor is SQLite's own work.
    std::vector<std::vector<QByteArray>> texts(rows.size());
    for (size_t r = 0; r < rows.size(); ++r) {
        for (const QVariant &v : rows[r])
            texts[r].push_back(v.typeId() == QMetaType::QString ? v.toString().toUtf8() : QByteArray());
    }
    QElapsedTimer clock;
    clock.start();
    const double cpuStart = cpuSeconds();
    sqlite3_stmt *stmt = nullptr;
    bool ok = sqlite3_exec(handle, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK
        && sqlite3_prepare_v2(handle, insertSql, -1, &stmt, nullptr) == SQLITE_OK;
    for (size_t r = 0; ok && r < rows.size(); ++r) {
        for (int c = 0; c < rows[r].size(); ++c) {
            const QVariant &v = rows[r][c];
            switch (v.typeId()) {
            case QMetaType::Double:
                sqlite3_bind_double(stmt, c + 1, v.toDouble());
                break;
            case QMetaType::Int:
            case QMetaType::LongLong:
                sqlite3_bind_int64(stmt, c + 1, v.toLongLong());
                break;
            case QMetaType::QString:
                sqlite3_bind_text(stmt, c + 1, texts[r][c].constData(), int(texts[r][c].size()), SQLITE_STATIC);
                break;
            default:
                sqlite3_bind_null(stmt, c + 1);
            }
        }
        ok = sqlite3_step(stmt) == SQLITE_DONE;
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    ok = ok && sqlite3_exec(handle, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    const Timing t{clock.nsecsElapsed() / 1e9, cpuSeconds() - cpuStart};
    sqlite3_close(handle);
    return ok ? t : Timing{-1, -1};
}

inline double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The one line per target that the speed work is judged by.
// The ratio is taken on CPU time; the wall-clock figures follow for the record.
inline void printRatio(const char *what, const std::vector<Timing> &runs, const std::vector<Timing> &floors,
                       double target)
{
    std::vector<double> runCpu, runWall, floorCpu, floorWall;
    for (const Timing &t : runs) {
        runCpu.push_back(t.cpu);
        runWall.push_back(t.wall);
    }
    for (const Timing &t : floors) {
        floorCpu.push_back(t.cpu);
        floorWall.push_back(t.wall);
    }
    const double cpu = median(runCpu), floorCpuMedian = median(floorCpu);
    const double ratio = floorCpuMedian > 0 ? cpu / floorCpuMedian : 0;
    std::printf("%s: %.1f ms CPU (%.1f ms wall), floor %.1f ms CPU (%.1f ms wall)\nratio %.2f (target %.1f)\n", what,
                cpu * 1e3, median(runWall) * 1e3, floorCpuMedian * 1e3, median(floorWall) * 1e3, ratio, target);
    std::fflush(stdout);
}

} // namespace zirp::bench
