#pragma once
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
namespace zirp {
class LongJob;
}
class QIODevice;

namespace zirp::exchange {

// The package: one car's complete data as lines of Windows-1250 text, each line scrambled by
// itself, CR LF after every line. Nine header lines (";"...) come first, then one insert-form
// record line per row. A record line is only ever read as data: its table and column list
// must be exactly one of those below, and its values are bound, never run.

// The file dialogs' filter for packages, the export's and the import's alike.
inline constexpr char packageFileFilter[] = "Csomagfájl (*.izd)";

// Forms of a value in a record line.
enum class ValueForm { Text, Number, Date, Flag };

struct PackageColumn {
    QString name;
    ValueForm form;
    bool integer = false;  // a number without fraction
    int width = 0;         // longest text, for texts
    bool nullWhenEmpty = false;  // the car's permit columns: empty is written as null
};

struct PackageTable {
    QString name;
    QString plateColumn;
    QString countTitle;  // the header line's title, e.g. "Partnerek"
    QList<PackageColumn> columns;
};

// The seven tables in the order of the records: auto, partner, utazas, matrica, szerviz,
// tankolas, figyelmeztetes.
const QList<PackageTable> &packageTables();

struct PackageRow {
    int table = 0;  // index into packageTables()
    int line = 0;   // 1-based line number in the file
    QVariantList values;  // in column order; dates as YYYY-MM-DD, flags 0/1
};

struct Package {
    QString plate;
    QStringList infoLines;  // the header lines without their ";", for display
    QList<PackageRow> rows;
};

// Where and why a package was refused.
struct PackageError {
    int line = 0;  // 1-based; 0 when the file as a whole is at fault
    QString message;
    QString text() const;  // a Hungarian sentence naming the line
};

// ---- writing ----
// The package of a car. False (and no bytes) when the car is missing or a stored value cannot
// be carried; the message names the table and row.
bool packageBytes(const QString &plate, const QDateTime &made, QByteArray *out, QString *error);
// Writes the package through a temporary file renamed into place.
[[nodiscard]] bool writePackage(const QString &plate, const QString &path, QString *error,
                  const QDateTime &made = QDateTime::currentDateTime());

// ---- reading ----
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

// Replaces the car's stored rows by the package's, all or nothing: the file is read and checked
// once (the towns and fuel types it names must exist here), then read again and imported in one
// transaction. Trips are tied to the imported destinations by name, town and address, and their
// round trips get new numbers above the largest stored one (the package's numbers shifted as
// one). Each row is reported to `job` as the line reached of the last line, with the text
// "Feldolgozott sorok száma: i/n"; a cancelled job stops the import and nothing changes. `in`
// must be able to seek back to its start.
[[nodiscard]] bool importPackageFrom(QIODevice *in, PackageError *error, LongJob *job = nullptr);
[[nodiscard]] bool importPackageFile(const QString &path, PackageError *error, LongJob *job = nullptr);
[[nodiscard]] bool importPackageBytes(const QByteArray &file, PackageError *error, LongJob *job = nullptr);

} // namespace zirp::exchange
