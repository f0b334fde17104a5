// libFuzzer target over the package reader: any bytes, read as a whole package and each line
// read as a record line, must come back as a package or a refusal, never as a crash.
#include "exchange/package.h"

#include <QByteArray>
#include <QList>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    zirp::exchange::Package package;
    zirp::exchange::PackageError error;
    const bool ok = zirp::exchange::parsePackage(bytes, &package, &error);
    // A package that is taken has its car first and only rows of its plate; a refused one says why.
    if (ok && (package.rows.isEmpty() || package.rows.first().table != 0 || package.plate.isEmpty()))
        std::abort();
    if (!ok && error.message.isEmpty())
        std::abort();
    (void)zirp::exchange::packageInfoLines(bytes);

    for (const QByteArray &line : bytes.split('\n')) {
        zirp::exchange::PackageRow row;
        QString why;
        if (zirp::exchange::parseRecordLine(QString::fromUtf8(line), &row, &why)
            && row.values.size() != zirp::exchange::packageTables().at(row.table).columns.size())
            std::abort();
    }
    return 0;
}
