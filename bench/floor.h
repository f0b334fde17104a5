#pragma once
// The floor a benchmark is measured against: the same rows written by the plain SQLite C API
// (one transaction, one prepared statement, the program's pragmas) into a copy of the same
// database, so the ratio tells what the program adds on top of SQLite itself.
#include <benchmark/benchmark.h>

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

// A plain connection for the floor, opened as Qt's driver opens the program's (no mutex of its
// own: one thread uses it) and with the program's pragmas.
inline sqlite3 *floorOpen(const QString &path)
{
    sqlite3 *handle = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &handle,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        sqlite3_close(handle);
        return nullptr;
    }
    sqlite3_exec(handle, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=OFF", nullptr,
                 nullptr, nullptr);
    return handle;
}

inline void floorBind(sqlite3_stmt *stmt, int index, const QVariant &v, const QByteArray &text)
{
    switch (v.typeId()) {
    case QMetaType::Double:
        sqlite3_bind_double(stmt, index, v.toDouble());
        break;
    case QMetaType::Int:
    case QMetaType::LongLong:
        sqlite3_bind_int64(stmt, index, v.toLongLong());
        break;
    case QMetaType::QString:
        sqlite3_bind_text(stmt, index, text.constData(), int(text.size()), SQLITE_STATIC);
        break;
    default:
        sqlite3_bind_null(stmt, index);
    }
}

inline std::vector<QByteArray> utf8Texts(const Row &row)
{
    std::vector<QByteArray> texts;
    for (const QVariant &v : row)
        texts.push_back(v.typeId() == QMetaType::QString ? v.toString().toUtf8() : QByteArray());
    return texts;
}

// Inserts `rows` with `insertSql` (one ? per value) on an open handle, in one transaction with
// one prepared statement, adding the time to `t`. False when the database refuses.
inline bool floorInsertOn(sqlite3 *handle, const char *insertSql, const std::vector<Row> &rows, Timing *t)
{
    // Texts are made before the clock starts: the floor is SQLite's own work.
    std::vector<std::vector<QByteArray>> texts;
    for (const Row &row : rows)
        texts.push_back(utf8Texts(row));
    QElapsedTimer clock;
    clock.start();
    const double cpuStart = cpuSeconds();
    sqlite3_stmt *stmt = nullptr;
    bool ok = sqlite3_exec(handle, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK
        && sqlite3_prepare_v2(handle, insertSql, -1, &stmt, nullptr) == SQLITE_OK;
    for (size_t r = 0; ok && r < rows.size(); ++r) {
        for (int c = 0; c < rows[r].size(); ++c)
            floorBind(stmt, c + 1, rows[r][c], texts[r][c]);
        ok = sqlite3_step(stmt) == SQLITE_DONE;
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    ok = ok && sqlite3_exec(handle, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    t->wall += clock.nsecsElapsed() / 1e9;
    t->cpu += cpuSeconds() - cpuStart;
    return ok;
}

// Seconds to insert `rows` with `insertSql` (one ? per value) into the database at `path`.
// Negative when the database refuses.
inline Timing floorInsert(const QString &path, const char *insertSql, const std::vector<Row> &rows)
{
    sqlite3 *handle = floorOpen(path);
    if (!handle)
        return {-1, -1};
    Timing t;
    const bool ok = floorInsertOn(handle, insertSql, rows, &t);
    sqlite3_close(handle);
    return ok ? t : Timing{-1, -1};
}

// Wall and CPU time from its making to addTo.
struct Stopwatch {
    QElapsedTimer clock;
    double cpuStart = cpuSeconds();
    Stopwatch() { clock.start(); }
    void addTo(Timing *t) const
    {
        t->wall += clock.nsecsElapsed() / 1e9;
        t->cpu += cpuSeconds() - cpuStart;
    }
};

// `sql` prepared on `handle` with `binds` bound (`texts`: their UTF-8 forms, kept alive by the
// caller); nullptr when the database refuses.
inline sqlite3_stmt *floorPrepare(sqlite3 *handle, const char *sql, const Row &binds,
                                  const std::vector<QByteArray> &texts)
{
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(handle, sql, -1, &stmt, nullptr) != SQLITE_OK)
        return nullptr;
    for (int c = 0; c < binds.size(); ++c)
        floorBind(stmt, c + 1, binds[c], texts[c]);
    return stmt;
}

// Runs `sql` with `binds` on an open handle and reads every column of every row with the
// sqlite3_column_* call of its type, adding the time to `t`. Returns the rows read, -1 when the
// database refuses.
inline qint64 floorRead(sqlite3 *handle, const char *sql, const Row &binds, Timing *t)
{
    const std::vector<QByteArray> texts = utf8Texts(binds);
    const Stopwatch watch;
    sqlite3_stmt *stmt = floorPrepare(handle, sql, binds, texts);
    if (!stmt)
        return -1;
    qint64 rows = 0;
    qint64 sum = 0;  // keeps the reads from being optimised away
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        const int columns = sqlite3_column_count(stmt);
        for (int c = 0; c < columns; ++c) {
            switch (sqlite3_column_type(stmt, c)) {
            case SQLITE_INTEGER:
                sum += sqlite3_column_int64(stmt, c);
                break;
            case SQLITE_FLOAT:
                sum += qint64(sqlite3_column_double(stmt, c));
                break;
            case SQLITE_TEXT:
                sum += sqlite3_column_text(stmt, c)[0] + sqlite3_column_bytes(stmt, c);
                break;
            default:
                break;
            }
        }
        ++rows;
    }
    sqlite3_finalize(stmt);
    watch.addTo(t);
    benchmark::DoNotOptimize(sum);
    return rc == SQLITE_DONE ? rows : -1;
}

inline double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The one line per target that the speed work is judged by, as a row of the table scripts/bench
// prints. The ratio is taken on CPU time (medians); the wall-clock figures follow for the record.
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
    std::printf("| %s | %.1f ms CPU (%.1f ms wall) | floor %.1f ms CPU (%.1f ms wall) | ratio %.2f (target %.1f) |\n", what,
                cpu * 1e3, median(runWall) * 1e3, floorCpuMedian * 1e3, median(floorWall) * 1e3, ratio, target);
    std::fflush(stdout);
}

// Peak resident memory of this process so far, in MB (VmHWM).
inline double peakRssMb()
{
    FILE *f = std::fopen("/proc/self/status", "r");
    if (!f)
        return 0;
    char line[256];
    double kb = 0;
    while (std::fgets(line, sizeof line, f)) {
        if (std::sscanf(line, "VmHWM: %lf kB", &kb) == 1)
            break;
    }
    std::fclose(f);
    return kb / 1024;
}

} // namespace zirp::bench
