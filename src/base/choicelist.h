#pragma once
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace zirp {

// The items of a choice field: the texts shown and, at the same index, the keys stored.
struct ChoiceList {
    QStringList texts;
    QVariantList keys;
    QStringList names;  // the bare names a user may type instead of a text ("Győr"); may be empty
    int size() const { return int(texts.size()); }
};

} // namespace zirp
