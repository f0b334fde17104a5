#pragma once
// The main of every benchmark program: an offscreen application, then the benchmarks.
#include "data/database.h"
#include "data/refbuilder.h"
#include "data/schema.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>

namespace zirp::bench {

// A step of a benchmark's set-up that must work: a measurement over a half-prepared file would
// mean nothing, so a failed step ends the program, named.
inline void require(bool ok, const char *what = "a set-up step")
{
    if (ok)
        return;
    std::fprintf(stderr, "%s failed; the benchmark cannot go on\n", what);
    std::exit(1);
}

// A fresh database file in `dir`, opened as the program's connection, with the schema.
inline bool openScratchDatabase(const QString &dir)
{
    QString error;
    const QString path = dir + QStringLiteral("/rdb.zsd");
    // The schema goes into the empty file first: opening it as the program's connection would
    // take it for an older file and add the later tables, and the schema would then clash.
    bool created = false;
    {
        QSqlDatabase scratch = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("scratch"));
        scratch.setDatabaseName(path);
        created = scratch.open() && createSchema(scratch, &error);
        scratch.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("scratch"));
    if (!created || !openDatabase(path, &error)) {
        std::fprintf(stderr, "database: %s\n", qPrintable(error));
        return false;
    }
    return true;
}

// A database built from the test fixtures (a few towns with their distances) in `dir`, opened
// as the program's connection, with the benchmark car `plate` in it: an Opel Astra, 1600 ccm,
// 7.3 l/100 km, its owner in town 1.
inline bool openFixtureDatabaseWithCar(const QString &dir, const QString &plate)
{
    QString error;
    const QString path = dir + QStringLiteral("/rdb.zsd");
    if (!buildReferenceDatabase(QStringLiteral(ZIRP_FIXTURES_DIR), path, &error) || !openDatabase(path, &error)
        || !exec(QStringLiteral("INSERT INTO auto (rsz, tipus, ccm, uzemanyagtipus, norma, embernev, embervaros, "
                                "embercim) VALUES (?,?,?,?,?,?,?,?)"),
                 {plate, QStringLiteral("Opel Astra"), 1600, 1, 7.3, QStringLiteral("Teszt Elek"), 1,
                  QStringLiteral("Fő utca 1.")},
                 &error)) {
        std::fprintf(stderr, "fixture database: %s\n", qPrintable(error));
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

// The full reference database (towns and distances as shipped): $ZIRP_REFERENCE_DB, else
// build/rdb.zsd of this checkout.
inline QString referenceDatabasePath()
{
    const QString env = qEnvironmentVariable("ZIRP_REFERENCE_DB");
    return env.isEmpty() ? QStringLiteral(ZIRP_SOURCE_DIR "/build/rdb.zsd") : env;
}

// One copy of the reference database for the whole run, opened as the program's connection, so
// the original is never written. False (with the reason on stderr, under `who`) when there is none.
inline bool openReferenceCopy(const char *who)
{
    static QTemporaryDir dir;
    static int state = 0;  // 0 not tried, 1 open, -1 failed
    if (state != 0)
        return state > 0;
    state = -1;
    const QString source = referenceDatabasePath();
    if (!QFileInfo::exists(source)) {
        std::fprintf(stderr, "%s: no reference database at %s (set ZIRP_REFERENCE_DB); skipped\n", who,
                     qPrintable(source));
        return false;
    }
    const QString copy = dir.path() + QStringLiteral("/rdb.zsd");
    if (!QFile::copy(source, copy)) {
        std::fprintf(stderr, "%s: cannot copy %s\n", who, qPrintable(source));
        return false;
    }
    if (QFileInfo::exists(source + QStringLiteral("-wal")))
        QFile::copy(source + QStringLiteral("-wal"), copy + QStringLiteral("-wal"));
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
    QString error;
    if (!openDatabase(copy, &error)) {
        std::fprintf(stderr, "%s: %s\n", who, qPrintable(error));
        return false;
    }
    std::fprintf(stderr, "%s: %s: %lld towns, %lld distances\n", who, qPrintable(source),
                 scalarInt(QStringLiteral("SELECT count(*) FROM varos")),
                 scalarInt(QStringLiteral("SELECT count(*) FROM tavolsag")));
    state = 1;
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
