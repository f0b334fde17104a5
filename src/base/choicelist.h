#pragma once
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <utility>

namespace zirp {

// The items of a choice field: the texts shown and, at the same index, the keys stored.
struct ChoiceList {
    QStringList texts;
    QVariantList keys;
    QStringList names;  // the bare names a user may type instead of a text ("Győr"); may be empty
    // Other names an item is found by, with the item's index ("Bécs" and "Wien" for Vienna).
    QList<std::pair<int, QString>> otherNames;
    int size() const { return int(texts.size()); }
};

} // namespace zirp
