#include "base/ui/choicefield.h"
#include "base/ui/widgetkit.h"

#include <QAbstractItemView>
#include <QAbstractListModel>
#include <QCompleter>
#include <QMap>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QStringListModel>
#include <algorithm>
#include <vector>

namespace zirp {

// What the completer searches: every item under its text, and every other name of an item as
// "Name (other name)", found by the other name. Sorted case-insensitively by what is searched,
// so the completer finds a prefix by binary search.
class ChoiceField::CompletionModel : public QAbstractListModel {
public:
    static constexpr int SearchRole = Qt::UserRole;
    static constexpr int ItemRole = Qt::UserRole + 1;

    struct Entry {
        QString search;
        QString shown;
        int item;
    };

    using QAbstractListModel::QAbstractListModel;

    void setEntries(std::vector<Entry> entries)
    {
        beginResetModel();
        m_entries = std::move(entries);
        endResetModel();
    }
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_entries.size()); }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= int(m_entries.size()))
            return {};
        const Entry &e = m_entries[size_t(index.row())];
        switch (role) {
        case Qt::DisplayRole:
            return e.shown;
        case SearchRole:
        case Qt::EditRole:
            return e.search;
        case ItemRole:
            return e.item;
        default:
            return {};
        }
    }

private:
    std::vector<Entry> m_entries;
};

namespace {
// A name as compared across spellings: case-folded, its letters' accents dropped.
QString withoutAccents(const QString &text)
{
    QString out;
    for (const QChar c : text.toCaseFolded().normalized(QString::NormalizationForm_D))
        if (c.category() != QChar::Mark_NonSpacing)
            out += c;
    return out;
}

int accentCount(const QString &text)
{
    return int(std::count_if(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() > 127; }));
}
} // namespace

ChoiceField::ChoiceField(QWidget *parent)
    : QComboBox(parent)
    , m_model(new QStringListModel(this))
    , m_completionModel(new CompletionModel(this))
    , m_completer(new QCompleter(this))
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setMaxVisibleItems(20);
    // Measuring every item for the width would walk the whole town list.
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(20);
    setModel(m_model);
    if (auto *list = qobject_cast<QListView *>(view()))
        list->setUniformItemSizes(true);

    m_completer->setModel(m_completionModel);
    m_completer->setCompletionRole(CompletionModel::SearchRole);
    m_completer->setCaseSensitivity(Qt::CaseInsensitive);
    m_completer->setFilterMode(Qt::MatchStartsWith);
    m_completer->setCompletionMode(QCompleter::PopupCompletion);
    // The completion copy is sorted the way the completer compares (lower case, code units),
    // so a prefix is found by binary search.
    m_completer->setModelSorting(QCompleter::CaseInsensitivelySortedModel);
    m_completer->setMaxVisibleItems(15);
    if (auto *list = qobject_cast<QListView *>(m_completer->popup()))
        list->setUniformItemSizes(true);
    setCompleter(m_completer);
    // After the combo box's own handling, which looks the shown text up among the items.
    connect(m_completer, qOverload<const QModelIndex &>(&QCompleter::activated), this, &ChoiceField::takeCompletion);
    clearChoice();
}

void ChoiceField::takeCompletion(const QModelIndex &completion)
{
    const int item = completion.data(CompletionModel::ItemRole).toInt();
    if (!completion.isValid() || item < 0 || item >= m_model->rowCount())
        return;
    setCurrentIndex(item);
    setEditText(itemText(item));
}

void ChoiceField::setItems(const ChoiceList &items)
{
    setItems(items.texts, items.keys, items.names, items.otherNames);
}

void ChoiceField::setItems(const QStringList &texts, const QVariantList &keys, const QStringList &names,
                           const QList<std::pair<int, QString>> &otherNames)
{
    m_keys = keys;
    while (m_keys.size() < texts.size())
        m_keys << QVariant(int(m_keys.size()));
    m_index.clear();
    m_index.reserve(texts.size());
    for (int i = int(texts.size()) - 1; i >= 0; --i)
        m_index.insert(texts[i].toCaseFolded(), i);
    m_names.clear();
    for (int i = 0; i < names.size() && i < texts.size(); ++i)
        m_names.insert(names[i].toCaseFolded(), i);

    std::vector<CompletionModel::Entry> entries;
    entries.reserve(size_t(texts.size() + otherNames.size()));
    for (int i = 0; i < texts.size(); ++i)
        entries.push_back({texts[i], texts[i], i});
    // Spellings of one name with and without accents ("Pozsonyivánka", "Pozsonyivanka") are both
    // found when typed whole, but the list offers the item once under them, by the accented one.
    QMap<std::pair<int, QString>, QString> offered;
    for (const auto &[item, other] : otherNames) {
        if (item < 0 || item >= texts.size())
            continue;
        // An other name finds its item as its bare name does, unless it is an item's own text.
        if (!m_index.contains(other.toCaseFolded()))
            m_names.insert(other.toCaseFolded(), item);
        QString &kept = offered[{item, withoutAccents(other)}];
        if (kept.isEmpty() || accentCount(other) > accentCount(kept))
            kept = other;
    }
    for (const auto &[key, other] : offered.asKeyValueRange()) {
        const int item = key.first;
        const QString name = item < names.size() ? names[item] : texts[item];
        entries.push_back({other, name + QStringLiteral(" (") + other + u')', item});
    }
    // Lower-cased once, not in every comparison of the sort.
    std::vector<std::pair<QString, size_t>> lowered;
    lowered.reserve(entries.size());
    for (size_t i = 0; i < entries.size(); ++i)
        lowered.emplace_back(entries[i].search.toLower(), i);
    std::stable_sort(lowered.begin(), lowered.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    std::vector<CompletionModel::Entry> sorted;
    sorted.reserve(entries.size());
    for (const auto &p : lowered)
        sorted.push_back(std::move(entries[p.second]));
    m_completionModel->setEntries(std::move(sorted));
    m_model->setStringList(texts);
    clearChoice();
}

QVariant ChoiceField::keyAt(int index) const
{
    return index >= 0 && index < m_keys.size() ? m_keys[index] : QVariant();
}

int ChoiceField::matchIndex(const QString &text) const
{
    const QString folded = text.trimmed().toCaseFolded();
    const int exact = m_index.value(folded, -1);
    if (exact >= 0)
        return exact;
    return m_names.count(folded) == 1 ? m_names.value(folded) : -1;
}

bool ChoiceField::acceptText()
{
    m_ambiguity.clear();
    const int i = matchIndex(currentText());
    if (i < 0) {
        const QString typed = currentText().trimmed();
        QList<int> shared = m_names.values(typed.toCaseFolded());
        if (shared.size() > 1) {
            std::sort(shared.begin(), shared.end());
            QStringList which;
            for (int k : shared)
                which << itemText(k);
            m_ambiguity = QStringLiteral("Több elem is ezt a nevet viseli (%1):\n%2\nKérem, válassza ki a listából "
                                         "a megfelelőt.")
                              .arg(typed, which.join(u'\n'));
            // The drop-down opens on them, so the right one is a click away.
            m_completer->setCompletionPrefix(typed);
            m_completer->complete();
        }
        return false;
    }
    if (currentIndex() != i || currentText() != itemText(i))
        setCurrentIndex(i);
    setEditText(itemText(i));
    return true;
}

QVariant ChoiceField::currentKey() const
{
    const int i = matchIndex(currentText());
    return i < 0 ? QVariant() : keyAt(i);
}

bool ChoiceField::selectKey(const QVariant &key)
{
    const int i = int(m_keys.indexOf(key));
    if (i < 0) {
        clearChoice();
        return false;
    }
    setCurrentIndex(i);
    setEditText(itemText(i));
    return true;
}

void ChoiceField::clearChoice()
{
    setCurrentIndex(-1);
    setEditText(QString());
}

void ChoiceField::completeTyped()
{
    const QString typed = currentText().trimmed();
    if (typed.isEmpty() || matchIndex(typed) >= 0)
        return;
    // A beginning that only one item's names start with completes to that item ("G" for
    // "Gázolaj"); where several items share it, the user chooses.
    m_completer->setCompletionPrefix(typed);
    QAbstractItemModel *found = m_completer->completionModel();
    int only = -1;
    for (int row = 0; row < found->rowCount(); ++row) {
        const int item = found->index(row, 0).data(CompletionModel::ItemRole).toInt();
        if (only >= 0 && item != only)
            return;
        only = item;
    }
    if (only >= 0 && only < m_model->rowCount()) {
        setCurrentIndex(only);
        setEditText(itemText(only));
    }
}

void ChoiceField::keyPressEvent(QKeyEvent *e)
{
    if (kit::isEnter(e)) {
        // A completion highlighted in the popup is what the user meant.
        QAbstractItemView *popup = m_completer->popup();
        if (popup && popup->isVisible()) {
            const QModelIndex current = popup->currentIndex();
            popup->hide();
            if (current.isValid()) {
                const int item = current.data(CompletionModel::ItemRole).toInt();
                setEditText(item >= 0 && item < m_model->rowCount() ? itemText(item) : current.data().toString());
            }
        }
        completeTyped();
        e->accept();
        emit enterPressed();
        return;
    }
    QComboBox::keyPressEvent(e);
}

} // namespace zirp
