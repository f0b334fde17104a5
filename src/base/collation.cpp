#include "base/collation.h"

#include <QCollator>
#include <QLocale>
#include <algorithm>

namespace zirp {

namespace {
const QCollator &hungarianCollator()
{
    // A collator is not safe to share between threads; each thread gets its own.
    thread_local const QCollator collator = [] {
        QCollator c{QLocale(QLocale::Hungarian, QLocale::Hungary)};
        c.setCaseSensitivity(Qt::CaseInsensitive);
        c.setNumericMode(true);
        return c;
    }();
    return collator;
}
} // namespace

int compareHungarian(const QString &a, const QString &b)
{
    const int c = hungarianCollator().compare(a, b);
    // Texts equal apart from case still get one fixed order, so sorts are repeatable.
    return c != 0 ? c : QString::compare(a, b);
}

bool lessHungarian(const QString &a, const QString &b)
{
    return compareHungarian(a, b) < 0;
}

void sortHungarian(QStringList &list)
{
    std::stable_sort(list.begin(), list.end(), lessHungarian);
}

} // namespace zirp
