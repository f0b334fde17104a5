#pragma once
#include "exchange/exportdata.h"

#include <QByteArray>
#include <QDateTime>

namespace zirp {
class LongJob;
}

namespace zirp::exchange {

// Why an export stopped; empty when it finished.
struct [[nodiscard]] ExportResult {
    bool ok = false;
    bool cancelled = false;
    QString error;  // a Hungarian sentence, the system's reason after it
};

// Every writer reports each row to `job` (the rows done of all) and stops when it is cancelled.
// CSV and HTML are Windows-1250 with CR LF. CSV fails (naming the row) when a value holds a
// character the code page cannot carry.
// The writers: the whole file or nothing (a temporary file renamed into place).
ExportResult writeCsv(const ExportTable &table, const QString &path, LongJob *job = nullptr);
ExportResult writeHtml(const ExportTable &table, const QString &path, const QString &version,
                       const QDateTime &made, LongJob *job = nullptr);
ExportResult writeXml(const ExportTable &table, const QString &path, LongJob *job = nullptr);
// A real workbook: bold white-on-dark-red centred titles, a medium black border around the
// table, numbers as numbers and dates as dates shown yyyy.mm.dd.
ExportResult writeXlsx(const ExportTable &table, const QString &path, LongJob *job = nullptr);

// Writes bytes through a temporary file renamed into place; false with a Hungarian reason.
[[nodiscard]] bool saveWhole(const QString &path, const QByteArray &bytes, QString *error);

} // namespace zirp::exchange
