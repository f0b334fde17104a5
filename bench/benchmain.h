#pragma once
// The main of every benchmark program: an offscreen application, then the benchmarks.
#include <QApplication>
#include <benchmark/benchmark.h>

namespace zirp::bench {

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
