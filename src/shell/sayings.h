#pragma once
#include <QStringList>
#include <random>

namespace zirp {

// Lines of the sayings file (UTF-8, one saying per line, blank lines skipped).
QStringList loadSayings(const QString &path);
// Index of the saying of the day: uniform over all lines but the last, which is never picked.
// Returns -1 when there are fewer than two lines.
int pickSayingIndex(int count, std::mt19937 &rng);
// The message box text around one saying.
QString sayingMessage(const QString &saying);

} // namespace zirp
