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

enum class UpgradeStatus { Finished, Failed, Stopped };
struct [[nodiscard]] UpgradeResult {
    UpgradeStatus status = UpgradeStatus::Failed;
    QString message;
};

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
    UpgradeResult copyInto(LongJob *job = nullptr);

    struct Private;

private:
    std::unique_ptr<Private> d;
};

} // namespace zirp
