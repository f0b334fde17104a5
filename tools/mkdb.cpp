// Builds rdb.zsd from the CSV sources: zirpenda-mkdb DATA_DIR OUT_FILE
#include "data/refbuilder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Exactly two arguments must follow the program name. A wrong count returns 2, which keeps it
    // apart from a failed build, which returns 1.
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: zirpenda-mkdb DATA_DIR OUT_FILE\n");
        return 2;
    }
    QElapsedTimer timer;
    timer.start();
    QString error;
    zirp::ReferenceBuildStats st;
    // On failure the error text is printed. On success st holds the row counts for the summary.
    if (!zirp::buildReferenceDatabase(args[1], args[2], &error, &st)) {
        std::fprintf(stderr, "zirpenda-mkdb: %s\n", qPrintable(error));
        return 1;
    }
    // The byte count is the size of the written output file. Elapsed milliseconds are divided by
    // 1000, so 2500 ms prints as 2.5 s.
    std::printf("%lld towns, %lld other town names, %lld distances, %lld fuel prices, %lld surnames, %lld given names, "
                "%lld streets, %lld prefixes; %lld bytes in %.1f s\n",
                st.towns, st.townNames, st.distances, st.fuelPrices, st.surnames, st.givenNames, st.streets, st.prefixes,
                QFileInfo(args[2]).size(), timer.elapsed() / 1000.0);
    return 0;
}
