#pragma once
#include "data/backup.h"
#include <QString>

namespace zirp {

// The compaction's work file (compactionTempPath) lives in data/backup.h.

// Rewrites the program's database into a fresh file (VACUUM INTO the work file), then puts
// that file in the database's place atomically and reopens the program's connection on it.
// A leftover work file of an earlier run is removed first. On failure the database file is
// as it was, the connection is open again when it can be, and `error` holds a Hungarian
// sentence (the database's reason may follow).
[[nodiscard]] bool compactDatabase(QString *error = nullptr);

// Deletes every row of the users' tables but the fuel prices, in one transaction.
[[nodiscard]] bool deleteAllUserData(QString *error = nullptr);
// Deletes every booked trip, in one transaction.
[[nodiscard]] bool deleteAllTrips(QString *error = nullptr);

// The tables a wipe or an upgrade empties, in the order they are emptied.
QStringList wipedTables();

} // namespace zirp

namespace zirp {
// True when any of the users' tables but the fuel prices holds a row.
bool databaseHasUserData();
} // namespace zirp
