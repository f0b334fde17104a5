#pragma once
#include <QString>
#include <QStringList>
#include <memory>

namespace zirp {

class LongJob;

// "rdb.zsd" (exactly so, letter case counts) is the current database's own name and may not be
// chosen as the older file.
bool isRefusedUpgradeFileName(const QString &path);
QString refusedUpgradeFileMessage();
// The file chosen as the older one is the database the program has open.
QString openDatabaseUpgradeMessage(const QString &path);

// Row counts of the older file; a table the file does not have counts 0.
struct UpgradeCounts {
    qint64 cars = 0, partners = 0, trips = 0, refuellings = 0, services = 0, vignettes = 0, warnings = 0, readings = 0;
};

// The progress line of a table: its label, the row being copied, "/" and the number of rows.
QString upgradeProgressText(const QString &label, qint64 row, qint64 total);

// A row of the older file the rules refuse: its table, its place in the table (1 for the first
// row), the column and value refused and why.
struct RefusedRow {
    QString table;
    qint64 row = 0;
    QString column;
    QString value;
    QString reason;
    // "A régi file utazas táblájának 2. sora nem vehető át: …."
    QString text() const;
};

// Refused: the file has rows the rules refuse; nothing changed, and `refused` lists them (the
// first kShownRefusedRows of `refusedCount`) so that the user can carry over the rest.
enum class UpgradeStatus { Finished, Failed, Stopped, Refused };
struct [[nodiscard]] UpgradeResult {
    UpgradeStatus status = UpgradeStatus::Failed;
    QString message;
    QList<RefusedRow> refused;
    qint64 refusedCount = 0;
};
constexpr int kShownRefusedRows = 200;

// Where the refused rows of a carried-over upgrade are written: beside the database, named after
// it and the moment ("rdb-kimaradt-sorok-20261217-143000.csv").
QString refusedRowsFilePath(const QString &databasePath);
// The question after a Refused result: carry over the rest, and the refused rows into `file`.
QString carryOverQuestion(const UpgradeResult &refused, const QString &file);

// An older database file of the program, opened read-only. `open` decides its layout by the
// columns it has and refuses a file that is no database of the program before anything is
// changed; `copyInto` then replaces the users' data of the program's database with the file's
// in one transaction (fuel prices and reference tables stay).
class UpgradeSource {
public:
    explicit UpgradeSource(const QString &path);
    ~UpgradeSource();
    UpgradeSource(const UpgradeSource &) = delete;
    UpgradeSource &operator=(const UpgradeSource &) = delete;

    bool open(QString *error);
    const UpgradeCounts &counts() const;
    // The lines of counts shown before the copy, the last one empty.
    QStringList countLines() const;
    // Reports go to `job` at the start of each table, at its first and last row and as the job's
    // throttle lets them through; a cancelled job stops the upgrade, which then changes nothing.
    // Without `refusedRowsFile` a row the rules refuse changes nothing and every such row is
    // listed (Refused). With it everything else is carried over, and the refused rows, each
    // with all its values as the older file holds them, are written to that CSV file before
    // the data are committed; a file that cannot be written leaves the data as they were.
    UpgradeResult copyInto(LongJob *job = nullptr, const QString &refusedRowsFile = QString());

    struct Private;

private:
    std::unique_ptr<Private> d;
};

} // namespace zirp
