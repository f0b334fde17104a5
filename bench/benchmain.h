#pragma once
// The main of every benchmark program: an offscreen application, then the benchmarks.
#include "data/database.h"
#include "data/schema.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace zirp::bench {

// A fresh database file in `dir`, opened as the program's connection, with the schema.
inline bool openScratchDatabase(const QString &dir)
{
    QString error;
    if (!openDatabase(dir + QStringLiteral("/rdb.zsd"), &error) || !createSchema(db(), &error)) {
        std::fprintf(stderr, "database: %s\n", qPrintable(error));
        return false;
    }
    return true;
}

// Towns 1..count, all Hungarian, named "Város n".
inline bool addPlainTowns(int count, QString *error)
{
    for (int t = 1; t <= count; ++t) {
        if (!exec(QStringLiteral("INSERT INTO varos (id, megnevezes, tipus, megye, orszagkod) VALUES (?,?,?,?,?)"),
                  {t, QStringLiteral("Város %1").arg(t), QStringLiteral("város"), QStringLiteral("Pest"),
                   QStringLiteral("HUN")}, error))
            return false;
    }
    return true;
}

inline int runAll(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace zirp::bench

#define ZIRP_BENCHMARK_MAIN()                                                                                          \
    int main(int argc, char **argv)                                                                                    \
    {                                                                                                                  \
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))                                                            \
            qputenv("QT_QPA_PLATFORM", "offscreen");                                                                   \
        QApplication app(argc, argv);                                                                                  \
        return zirp::bench::runAll(argc, argv);                                                                        \
    }
