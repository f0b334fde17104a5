#pragma once
#include <QString>

namespace zirp {

// Pushes a file's or a folder's contents to the disk, so a rename is not undone by a power cut.
// On failure `reason` (when given) holds the system's words.
[[nodiscard]] bool syncToDisk(const QString &path, QString *reason = nullptr);

// Removes a database file with the journals SQLite may have left beside it.
void removeWithJournals(const QString &path);

// How a swap treats a file already under the target's name.
enum class SwapMode {
    Replace,       // the prepared file takes its place
    KeepExisting,  // the swap fails and the existing file stays (a copy starting at the same moment)
};

// What belongs to the file under the target's name besides itself.
enum class TargetJournals {
    Keep,  // the target is a plain file (a backup)
    Drop,  // the target is a database given up: its -wal, -shm and -journal go before the rename
};

// Puts the finished file `prepared` (beside `target`, on the same disk) under the target's name:
// its data reach the disk, the target's journals go when asked (only ever when the file given up
// is complete without them: a log of the old file must never be replayed into the new one), one
// rename puts it in place and the folder's entry reaches the disk. On failure `prepared` and its
// journals are removed, the target keeps its name, and `reason` holds a Hungarian sentence that
// names a full disk or a missing permission as such.
[[nodiscard]] bool swapFileInto(const QString &prepared, const QString &target, SwapMode mode,
                                TargetJournals journals, QString *reason = nullptr);

} // namespace zirp
