#pragma once
#include "base/choicelist.h"

#include <QComboBox>
#include <QHash>

class QCompleter;
class QStringListModel;
class QModelIndex;

namespace zirp {

// A choice field of the entry panels: an editable combo box whose items are display texts and
// whose stored keys sit at the same index in a parallel list. A typed text is accepted when it
// equals an item, letter case aside, or the bare name of exactly one item ("Budapest" for
// "Budapest (HUN - Budapest - főváros)"), or one of the item's other names ("Bécs" for Vienna,
// offered while typing as "Vienna (Bécs)"). Long lists (thousands of towns) stay quick: the items live
// in one string model, typing completes by prefix over a case-insensitively sorted copy, and
// the typed text is matched through a hash instead of a walk over the items.
class ChoiceField : public QComboBox {
    Q_OBJECT
public:
    explicit ChoiceField(QWidget *parent = nullptr);

    void setItems(const ChoiceList &items);
    void setItems(const QStringList &texts, const QVariantList &keys = {}, const QStringList &names = {},
                  const QList<std::pair<int, QString>> &otherNames = {});
    int itemCount() const { return int(m_keys.size()); }
    QVariant keyAt(int index) const;

    // Index of the item that equals `text` apart from letter case, or else whose bare name it is
    // when only one has that name; -1 when none does.
    int matchIndex(const QString &text) const;
    // The field's check on Enter: when the text names an item, that item becomes the current one
    // (its text replaces what was typed) and true comes back. When it is the bare name of several
    // items, false comes back, `ambiguity()` says which and the drop-down shows them.
    bool acceptText();
    // The message for a typed name that several items share; empty otherwise.
    QString ambiguity() const { return m_ambiguity; }
    // Key of the current item; invalid when the text names no item.
    QVariant currentKey() const;
    // Loading a stored row: selects the item with that key (the text is emptied when none has it).
    bool selectKey(const QVariant &key);
    // No selection and no text, as when a new entry starts.
    void clearChoice();

signals:
    // Enter in the field, after a completion chosen in the popup has been taken over.
    void enterPressed();

protected:
    void keyPressEvent(QKeyEvent *e) override;

private:
    class CompletionModel;
    // Enter on a typed beginning that names no item: the one item it can only be becomes the choice.
    void completeTyped();
    // A completion taken from the popup names its item, also when it was found by another name.
    void takeCompletion(const QModelIndex &completion);

    QStringListModel *m_model;
    CompletionModel *m_completionModel;
    QCompleter *m_completer;
    QVariantList m_keys;
    QHash<QString, int> m_index;  // case-folded text -> first index
    QMultiHash<QString, int> m_names;  // case-folded bare name -> every index with it
    QString m_ambiguity;
};

} // namespace zirp
