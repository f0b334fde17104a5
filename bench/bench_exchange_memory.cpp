// Peak memory of the exchange at 100,000 and 1,000,000 trips of one car: CSV, workbook, HTML
// and XML export, package writing and package import. Peak resident memory only grows in a process, so
// every piece of work runs in a child process of its own (this program started again with
// --child) that reports its VmHWM. The floors are children too: the same trips read with the
// SQLite C API and written as lines of text, and those lines read back and inserted, streaming.
//
// Targets: at most 40 MB at 100,000 trips, and at most 10 % more at 1,000,000.
#include "data/database.h"
#include "exchange/exportdata.h"
#include "exchange/package.h"
#include "exchange/writers.h"

#include "benchmain.h"
#include "floor.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>
#include <iterator>

using namespace zirp;

namespace {

// A C string so the C API can bind it with SQLITE_STATIC; floorImport repeats the same plate as a
// literal in its SQL.
const char *const kPlate = "BENCH01";

// The fixture: a database from the test fixtures with the car, 50 destinations and `trips`
// trips, written by the SQLite C API in one transaction.
bool buildFixture(const QString &dir, int trips)
{
    // The program's own connection creates the file and the car and is closed at once, so the raw
    // connection below is the only one writing the rows.
    if (!bench::openFixtureDatabaseWithCar(dir, QString::fromLatin1(kPlate)))
        return false;
    const QString path = db().databaseName();
    closeDatabase();
    sqlite3 *h = bench::floorOpen(path);
    if (!h)
        return false;
    // Partners and trips go in one transaction; each step runs only while `ok` holds, so the first
    // failure stops the rest and skips the COMMIT.
    bool ok = sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
    for (int p = 1; ok && p <= 50; ++p) {
        // The partner's text is built into the SQL: %1 stands for the partner number in both the
        // name and the address.
        const QByteArray sql = QStringLiteral("INSERT INTO partner (nev, varos, cim, rendszam, rendszamtavolsag, "
                                              "rendszamtavolsag2, prior) VALUES ('Partner %1 Kft.', %2, "
                                              "'Kossuth utca %1.', '%3', 0, %4, 1)")
                                   .arg(p)
                                   .arg(1 + p % 5)
                                   .arg(QString::fromLatin1(kPlate))
                                   .arg(10 + p)
                                   .toUtf8();
        ok = sqlite3_exec(h, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    sqlite3_stmt *stmt = nullptr;
    // Each trip is computed in SQL from two bound numbers, ?2 the trip index and ?3 the partner (1
    // to 50): date 2000-01-01 plus ?2 / 10 days, km 10 + ?3, cost 5000 + ?3, the first three of
    // every ten a leg with a letter of 'EKV' and id ?2 / 10 + 1, and every seventh a comment, the
    // others an empty string.
    ok = ok
        && sqlite3_prepare_v2(h,
                              "INSERT INTO utazas (rendszam, datum, km, liter, forint, odavissza, partnernev, "
                              "partnervaros, partnercim, partnerid, korut, korutid, comment) VALUES (?1, "
                              "date('2000-01-01', '+' || (?2 / 10) || ' days'), 10 + ?3, (10 + ?3) * 7.3 / 100, "
                              "5000 + ?3, 0, 'Partner ' || ?3 || ' Kft.', 1 + ?3 % 5, 'Kossuth utca ' || ?3 || '.', "
                              "?3, CASE WHEN ?2 % 10 < 3 THEN substr('EKV', ?2 % 10 + 1, 1) END, "
                              "CASE WHEN ?2 % 10 < 3 THEN ?2 / 10 + 1 END, "
                              "CASE WHEN ?2 % 7 = 0 THEN 'megbeszélés; ügyfél' ELSE '' END)",
                              -1, &stmt, nullptr)
            == SQLITE_OK;
    for (int i = 0; ok && i < trips; ++i) {
        // SQLITE_STATIC is enough because kPlate points at a literal that lives as long as the
        // program.
        sqlite3_bind_text(stmt, 1, kPlate, -1, SQLITE_STATIC);
        sqlite3_bind_int(stmt, 2, i);
        sqlite3_bind_int(stmt, 3, 1 + i % 50);
        ok = sqlite3_step(stmt) == SQLITE_DONE;
        // Reset after each step so the same statement runs again; every value is rebound on the
        // next pass.
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    ok = ok && sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(h);
    return ok;
}

// ---- the children

// The floor of an export: the trips read with the C API and written as ';'-separated lines.
bool floorExport(const QString &dbPath, const QString &out)
{
    // Streams one row at a time from the statement to the file, so the child's memory is one row
    // plus SQLite's own cache whatever the number of trips.
    sqlite3 *h = bench::floorOpen(dbPath);
    sqlite3_stmt *stmt = nullptr;
    if (!h || sqlite3_prepare_v2(h, "SELECT datum, partnernev, partnervaros, partnercim, km, liter, forint, "
                                    "odavissza, korut, korutid, comment FROM utazas WHERE rendszam = ? ORDER BY id",
                                 -1, &stmt, nullptr) != SQLITE_OK)
        return false;
    // The output file is opened only after the statement is ready, so a failed prepare leaves no
    // file behind.
    sqlite3_bind_text(stmt, 1, kPlate, -1, SQLITE_STATIC);
    FILE *f = std::fopen(out.toLocal8Bit().constData(), "wb");
    if (!f)
        return false;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        // Fields are joined by ';' and each line ends in CRLF; the column order is the one
        // floorImport binds in.
        for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
            if (c > 0)
                std::fputc(';', f);
            // sqlite3_column_text gives null for a NULL column, which is written as an empty
            // field.
            if (const unsigned char *t = sqlite3_column_text(stmt, c))
                std::fputs(reinterpret_cast<const char *>(t), f);
        }
        std::fputs("\r\n", f);
    }
    sqlite3_finalize(stmt);
    sqlite3_close(h);
    // The child's success is fclose's, as the buffered data reaches the file only there.
    return std::fclose(f) == 0;
}

// The floor of an import: those lines read back one at a time and inserted with bound values.
bool floorImport(const QString &dbPath, const QString &in)
{
    // Replaces the car's trips with the lines of `in`, in one transaction; the 11 fields of a line
    // go in order to the 11 placeholders after the fixed plate, the same order floorExport writes.
    sqlite3 *h = bench::floorOpen(dbPath);
    FILE *f = std::fopen(in.toLocal8Bit().constData(), "rb");
    sqlite3_stmt *stmt = nullptr;
    if (!h || !f
        || sqlite3_exec(h, "BEGIN; DELETE FROM utazas WHERE rendszam = 'BENCH01'", nullptr, nullptr, nullptr)
            != SQLITE_OK
        || sqlite3_prepare_v2(h, "INSERT INTO utazas (rendszam, datum, partnernev, partnervaros, partnercim, km, "
                                 "liter, forint, odavissza, korut, korutid, comment) "
                                 "VALUES ('BENCH01',?,?,?,?,?,?,?,?,?,?,?)",
                              -1, &stmt, nullptr) != SQLITE_OK)
        return false;
    char line[4096];
    bool ok = true;
    while (ok && std::fgets(line, sizeof line, f)) {
        // Cuts the line at its first CR or LF, so the last field carries no line ending.
        line[std::strcspn(line, "\r\n")] = 0;
        char *field = line;
        // Splits in place by overwriting each ';' with 0; once the separators run out, `field`
        // points at the terminator and the remaining placeholders get empty text.
        for (int c = 1; c <= 11; ++c) {
            char *end = std::strchr(field, ';');
            if (end)
                *end = 0;
            // SQLITE_TRANSIENT makes SQLite copy the text, since the next fgets overwrites `line`.
            sqlite3_bind_text(stmt, c, field, -1, SQLITE_TRANSIENT);
            field = end ? end + 1 : field + std::strlen(field);
        }
        ok = sqlite3_step(stmt) == SQLITE_DONE;
        sqlite3_reset(stmt);
    }
    std::fclose(f);
    sqlite3_finalize(stmt);
    // COMMIT only after every line stepped to SQLITE_DONE; otherwise the connection closes with
    // the transaction open and the delete is not kept.
    ok = ok && sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(h);
    return ok;
}

// Does one piece of work named by `what` in this process and prints its peak resident MB as the
// only line on stdout; on failure, or for a name it does not know, it writes to stderr and returns
// 1.
int child(const QString &what, const QString &dbPath, const QString &file)
{
    bool ok = false;
    QString error;
    if (what == QLatin1String("floor-export")) {
        ok = floorExport(dbPath, file);
    } else if (what == QLatin1String("floor-import")) {
        ok = floorImport(dbPath, file);
    } else {
        // Only the program's own operations open the program's connection; the two floors use
        // their own raw SQLite connections.
        if (!openDatabase(dbPath, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        using namespace exchange;
        if (what == QLatin1String("csv") || what == QLatin1String("xlsx") || what == QLatin1String("html")
            || what == QLatin1String("xml")) {
            // The four writers share one way of loading: the whole trip table of the car, then the
            // chosen writer.
            ExportTable table;
            loadExportTable(ExportKind::Trips, QString::fromLatin1(kPlate), Settings{}, &table);
            const ExportResult r = what == QLatin1String("csv")    ? writeCsv(table, file)
                : what == QLatin1String("xlsx")                    ? writeXlsx(table, file)
                : what == QLatin1String("html")                    ? writeHtml(table, file, QStringLiteral("bench"),
                                                                               QDateTime::currentDateTime())
                                                                   : writeXml(table, file);
            ok = r.ok;
            error = r.error;
        } else if (what == QLatin1String("package")) {
            ok = writePackage(QString::fromLatin1(kPlate), file, &error);
        } else if (what == QLatin1String("import")) {
            PackageError e;
            // Reads the package file that the preceding "package" child wrote into the same
            // folder.
            ok = importPackageFile(file, &e);
            error = e.text();
        }
        // Closing does not lower the figure printed next: the peak is a high-water mark of the
        // whole process.
        closeDatabase();
    }
    if (!ok) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(what), qPrintable(error));
        return 1;
    }
    // Printed with one decimal; peakOf parses exactly this line.
    std::printf("%.1f\n", bench::peakRssMb());
    return 0;
}

// ---- the parent

// Peak MB of one child; negative when it failed.
double peakOf(const QString &what, const QString &dbPath, const QString &file)
{
    // Starts this same program with --child and waits with no time limit; the child's stderr is
    // forwarded to ours, and a nonzero exit or output that does not parse as a number gives -1.
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), what, dbPath, file});
    if (!p.waitForFinished(-1) || p.exitCode() != 0)
        return -1;
    bool ok = false;
    const double mb = QString::fromLatin1(p.readAllStandardOutput()).trimmed().toDouble(&ok);
    return ok ? mb : -1;
}

// One row of the report: its name, the operation and floor operation for the children, and the
// output files each writes into the fixture folder.
struct Work {
    const char *name;
    const char *op;
    const char *floorOp;
    const char *file;
    const char *floorFile;
};

void BM_ExchangePeakMemory(benchmark::State &state)
{
    // The order matters: "import" reads car.izd written by "package" just before it, and every
    // floor-export writes floor.txt, which floor-import then reads back from the package row's
    // floor run.
    const Work works[] = {
        {"export CSV", "csv", "floor-export", "trips.csv", "floor.txt"},
        {"export XLSX", "xlsx", "floor-export", "trips.xlsx", "floor.txt"},
        {"export HTML", "html", "floor-export", "trips.html", "floor.txt"},
        {"export XML", "xml", "floor-export", "trips.xml", "floor.txt"},
        {"package", "package", "floor-export", "car.izd", "floor.txt"},
        {"import", "import", "floor-import", "car.izd", "floor.txt"},
    };
    for (auto _ : state) {
        // Each size gets a fixture of its own in a fresh temporary folder, removed when the pass
        // for that size ends.
        const int sizes[] = {100000, 1000000};
        constexpr int kWorks = int(std::size(works));
        // Zero-filled, though every cell that is printed is overwritten by a child's result or -1.
        double peaks[2][kWorks] = {}, floors[2][kWorks] = {};
        for (int s = 0; s < 2; ++s) {
            QTemporaryDir dir;
            if (!buildFixture(dir.path(), sizes[s])) {
                state.SkipWithError("the fixture could not be built");
                return;
            }
            const QString dbPath = dir.filePath(QStringLiteral("rdb.zsd"));
            for (int w = 0; w < kWorks; ++w) {
                // The operation's child runs before its floor's, both against the same database
                // file.
                peaks[s][w] = peakOf(QString::fromLatin1(works[w].op), dbPath, dir.filePath(QString::fromLatin1(works[w].file)));
                floors[s][w] = peakOf(QString::fromLatin1(works[w].floorOp), dbPath,
                                      dir.filePath(QString::fromLatin1(works[w].floorFile)));
            }
        }
        for (int w = 0; w < kWorks; ++w) {
            // At 100,000 trips the ratio is the peak over the 40 MB bound: a 30 MB peak prints
            // 0.75.
            std::printf("| %s of 100,000 trips: peak memory | %.1f MB | streaming floor %.1f MB | ratio %.2f "
                        "(target 1.0; bound 40 MB, ratio = peak / 40 MB) |\n",
                        works[w].name, peaks[0][w], floors[0][w], peaks[0][w] / 40);
            // At 1,000,000 the ratio is the growth over the smaller run, e.g. 33 MB over 30 MB
            // prints 1.10; 0 when the smaller run failed and its peak is -1.
            std::printf("| %s of 1,000,000 trips: peak memory | %.1f MB | streaming floor %.1f MB | ratio %.2f "
                        "(target 1.1; ratio = peak at 1,000,000 / peak at 100,000) |\n",
                        works[w].name, peaks[1][w], floors[1][w], peaks[0][w] > 0 ? peaks[1][w] / peaks[0][w] : 0);
        }
        std::fflush(stdout);
    }
}
// One iteration: it already starts 24 children, two per work item at each of the two sizes.
BENCHMARK(BM_ExchangePeakMemory)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Child mode only with exactly four arguments whose first is --child; any other command line
    // runs the benchmarks.
    if (argc == 5 && std::strcmp(argv[1], "--child") == 0)
        return child(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[4]));
    return bench::runAll(argc, argv);
}
