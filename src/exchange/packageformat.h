#pragma once
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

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

// The car's drive (`auto`.`hajtas`). A record line of a car whose drive is not "Hagyományos"
// ends its column list with it (and its value list with the name); a combustion car's line is
// written as before. An older copy, which takes only the exact column list, refuses a package of
// an electric car or hybrid rather than price it as a combustion car; a line without it reads
// as "Hagyományos".
inline constexpr char packageDriveColumn[] = "hajtas";
inline constexpr int packageDriveWidth = 20;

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

// The header's lines in their order: the export's date, the plate, the six counts, then ";".
QString headerPrefix(int index);

// Checks that the towns and fuel types a row names exist in this database. Each id is asked
// once; the ids a database can hold are few, and an unknown one ends the check.
class ReferenceCheck {
public:
    bool operator()(const PackageRow &row, PackageError *error);

private:
    QHash<QString, bool> m_known;
};

} // namespace zirp::exchange
