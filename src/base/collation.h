#pragma once
#include <QString>
#include <QStringList>

namespace zirp {

// Hungarian alphabetical order: accented vowels with their base letter (a = á, o = ó, ö = ő),
// ö after o and ü after u, the double letters (cs, dz, dzs, gy, ly, ny, sz, ty, zs) after their
// first letter, and a long double letter (ssz) as two. ICU's Hungarian rules, through QCollator.
int compareHungarian(const QString &a, const QString &b);
bool lessHungarian(const QString &a, const QString &b);
void sortHungarian(QStringList &list);

// The name of the collation registered on every connection, for ORDER BY ... COLLATE.
inline constexpr const char *kHungarianCollation = "HU";

} // namespace zirp
