#include "settings/maintenance.h"
#include "data/database.h"
#include "data/fileswap.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QStringList>


namespace zirp {

namespace {

bool fail(QString *error, const QString &text)
{
    if (error) *error = text;
    return false;
}

QString withReason(const QString &sentence, const QString &reason)
{
    return reason.isEmpty() ? sentence : sentence + QStringLiteral(" (") + reason + QLatin1Char(')');
}

bool deleteAll(const QStringList &tables, QString *error)
{
    QString reason;
    const bool ok = inTransaction([&](QString *why) {
        for (const QString &table : tables) {
            // Table names come from the program's own list, never from outside.
            if (!exec(QStringLiteral("DELETE FROM ") + table, {}, why))
                return false;
        }
        return true;
    }, &reason);
    if (!ok)
        return fail(error, withReason(QStringLiteral("A törlés nem sikerült, az adatbázis adatai változatlanok maradtak."),
                                      reason));
    return true;
}

} // namespace

QStringList wipedTables()
{
    return {"utazas", "partner", "tankolas", "szerviz", "auto", "matrica", "figyelmeztetes", "kmora", "gpsnyom"};
}

bool deleteAllUserData(QString *error)
{
    return deleteAll(wipedTables(), error);
}

bool deleteAllTrips(QString *error)
{
    // The tracks' fingerprints go with the trips: the same tracks may then be booked again.
    return deleteAll({QStringLiteral("utazas"), QStringLiteral("gpsnyom")}, error);
}

bool compactDatabase(QString *error)
{
    QString dbPath;
    {
        // No handle of the connection may outlive this block: the connection is closed below.
        QSqlDatabase conn = db();
        if (!conn.isOpen())
            return fail(error, QStringLiteral("Az adatbázis nincs megnyitva, ezért nem tömöríthető."));
        if (transactionDepth(conn) > 0)
            return fail(error, QStringLiteral("Az adatbázis tömörítése most nem lehetséges, mert egy módosítás még "
                                              "folyamatban van. Próbálja meg később."));
        dbPath = QFileInfo(conn.databaseName()).absoluteFilePath();
    }
    const QString temp = compactionTempPath(dbPath);
    const QString unchanged = QStringLiteral("Az adatbázis tömörítése nem sikerült, az adatbázis file változatlan maradt.");

    // A work file left by an earlier, broken run would make VACUUM INTO refuse.
    if (QFileInfo::exists(temp) && !QFile::remove(temp))
        return fail(error, QStringLiteral("Az adatbázis tömörítése nem sikerült: az előző tömörítésből maradt %1 file nem "
                                          "törölhető. Törölje ki, majd próbálja újra.")
                               .arg(QDir::toNativeSeparators(temp)));
    removeWithJournals(temp);

    QString reason;
    if (!exec(QStringLiteral("VACUUM INTO ?"), {temp}, &reason)) {
        removeWithJournals(temp);
        return fail(error, withReason(unchanged, reason));
    }
    // The copy must be on the disk before it takes the database's name.
    if (!syncToDisk(temp, &reason)) {
        removeWithJournals(temp);
        return fail(error, withReason(unchanged, reason));
    }

    closeDatabase();
    auto reopen = [&](const QString &failure) {
        QString openError;
        if (!openDatabase(dbPath, &openError))
            return fail(error, failure + QStringLiteral(" Az adatbázist nem sikerült újra megnyitni, lépjen ki a "
                                                        "programból és indítsa el újra. (") + openError + u')');
        return fail(error, failure);
    };
    // Closing the last connection folds the write-ahead log into the file and removes it; a log
    // still there means someone else holds the database, and its pages are not in the copy.
    const QFileInfo wal(dbPath + QStringLiteral("-wal"));
    if (wal.exists() && wal.size() > 0) {
        removeWithJournals(temp);
        return reopen(unchanged + QStringLiteral(" Az adatbázist egy másik program is használja, zárja be azt."));
    }
    // The log is empty, so the file given up is complete without its journals.
    if (!swapFileInto(temp, dbPath, SwapMode::Replace, TargetJournals::Drop, &reason))
        return reopen(withReason(unchanged, reason));

    QString openError;
    if (!openDatabase(dbPath, &openError))
        return fail(error, QStringLiteral("Az adatbázis tömörítése megtörtént, de az adatbázist nem sikerült újra "
                                          "megnyitni. Lépjen ki a programból és indítsa el újra. (")
                               + openError + u')');
    return true;
}

} // namespace zirp

namespace zirp {

bool databaseHasUserData()
{
    for (const QString &table : wipedTables()) {
        if (scalarInt(QStringLiteral("SELECT EXISTS (SELECT 1 FROM ") + table + u')') != 0)
            return true;
    }
    return false;
}

} // namespace zirp
