#pragma once
#include "exchange/packageformat.h"

#include <QByteArray>
#include <functional>

class QIODevice;

namespace zirp::exchange {

// Packages are read as a stream, a line at a time: memory does not grow with the file. A line
// longer than any the writer makes, or a file larger than any package with the counts its header
// promises, is refused (the size is named) before the rest is read.

// The header lines for the information box; empty when the file does not start as a package.
QStringList packageInfoLines(QIODevice *in);
QStringList packageInfoLines(const QByteArray &file);
// Reads and checks a whole package without touching the database: form, header lines, every
// record line against its table's column list, every row of the plate of line 2, the counts.
// Keeps every row (tests and the fuzzer; an import never holds the rows).
bool parsePackage(const QByteArray &file, Package *out, PackageError *error);
// Parses one unscrambled record line (exposed for tests).
bool parseRecordLine(const QString &line, PackageRow *out, QString *error);

// What the reader knows of a package once its header, or the whole file, was read.
struct PackageHeader {
    QString plate;
    QStringList infoLines;
    QList<qint64> counts;  // rows promised for each table after the car
    int lineCount = 0;     // lines read, once the whole file was
};

using RowSink = std::function<bool(const PackageRow &row, PackageError *error)>;

// Reads a package from the start of `in` as a stream: the header, then every record line against
// its table's column list and the plate of line 2, each row handed to `sink` as it is read. The
// counts of the header are checked at the end. A file larger than any package with the header's
// counts is refused before its records are read.
bool readPackage(QIODevice *in, PackageHeader *header, const RowSink &sink, PackageError *error);

} // namespace zirp::exchange
