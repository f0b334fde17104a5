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
#include <sqlite3.h>
#include <vector>

namespace zirp::bench {

using Row = QVector<QVariant>;

// Seconds to insert `rows` with `insertSql` (one ? per value) into the database at `path`.
// Negative when the database refuses.
inline double floorInsertSeconds(const QString &path, const char *insertSql, const std::vector<Row> &rows)
{
    sqlite3 *handle = nullptr;
    if (sqlite3_open(path.toUtf8().constData(), &handle) != SQLITE_OK) {
        sqlite3_close(handle);
        return -1;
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
    const double seconds = clock.nsecsElapsed() / 1e9;
    sqlite3_close(handle);
    return ok ? seconds : -1;
}

inline double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The one line per target that the speed work is judged by.
inline void printRatio(const char *what, double seconds, double floorSeconds, double target)
{
    const double ratio = floorSeconds > 0 ? seconds / floorSeconds : 0;
    std::printf("%s: %.1f ms, floor %.1f ms, ratio %.2f (target %.1f)\n", what, seconds * 1e3, floorSeconds * 1e3,
                ratio, target);
    std::fflush(stdout);
}

} // namespace zirp::bench
