/*
 * Builds a tree from a dataset's records. Rebuild reads every record through VisitRecords, sorts
 * the rows, links each row to its parent by lower-cased key text, and creates the items, keeping
 * expansion, check states and selection. Data source signals trigger rebuilds and keep the current
 * node on the current record, while selecting a node locates its record. Flags guard re-entry:
 * m_building while reading or filling, m_syncing while code sets the selection, and m_expandingAll
 * and m_settingImage to mute the expand and item-change handlers. m_dirty marks a rebuild that was
 * put off.
 */
#include "client/ui/DBTreeView.h"

#include "client/data/MessageService.h"

#include <QHeaderView>
#include <QSet>
#include <QStyle>
#include <algorithm>

namespace {

constexpr int KeyRole = Qt::UserRole + 1;   // the key as text
constexpr int ValueRole = Qt::UserRole + 2; // the key as the field holds it
// The ImageIndex a node currently shows, read back by NodeImage.
constexpr int ImageRole = Qt::UserRole + 3;

// Turns a key into the text used for matching. Null gives empty text, and a whole double loses its
// fraction, so 12.0 gives "12" and matches an integer key of 12. Other values are trimmed.
QString keyText(const QVariant &key)
{
    if (!key.isValid() || key.isNull())
        return QString();
    if (key.typeId() == QMetaType::Double) {
        const double d = key.toDouble();
        if (d == qint64(d))
            return QString::number(qint64(d));
    }
    return key.toString().trimmed();
}

} // namespace

// One record as read in Rebuild, before the tree is formed; sort is the value the rows are ordered
// by.
struct DBTreeView::Row
{
    QVariant key;
    QString keyText;
    QString parentText;
    QString text;
    QVariant sort;
};

DBTreeView::DBTreeView(QWidget *parent)
    : QTreeWidget(parent)
{
    setColumnCount(1);
    setHeaderHidden(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    m_images[ExpandedImage] = style()->standardIcon(QStyle::SP_DirOpenIcon);
    m_images[CollapsedImage] = style()->standardIcon(QStyle::SP_DirClosedIcon);
    m_images[LeafImage] = style()->standardIcon(QStyle::SP_FileIcon);
    connect(this, &QTreeWidget::currentItemChanged, this, &DBTreeView::onCurrentChanged);
    connect(this, &QTreeWidget::itemExpanded, this, &DBTreeView::onExpanded);
    connect(this, &QTreeWidget::itemCollapsed, this, &DBTreeView::updateImage);
    connect(this, &QTreeWidget::itemChanged, this, &DBTreeView::onItemChanged);
}

void DBTreeView::SetDataSource(::DataSource *source)
{
    if (m_source == source)
        return;
    // Drops every connection from the old source to this view before attaching the new one.
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (source) {
        connect(source, &::DataSource::recordChanged, this, &DBTreeView::onRowsChanged);
        connect(source, &::DataSource::stateChanged, this, &DBTreeView::onStateChanged);
        connect(source, &::DataSource::dataChanged, this, &DBTreeView::onFieldChanged);
        connect(source, &::DataSource::scrolled, this, &DBTreeView::onScrolled);
    }
    // With m_built false, Rebuild saves no expanded or checked keys from the old source's nodes
    // and expands the root.
    m_built = false;
    Rebuild();
}

void DBTreeView::SetFields(const QString &keyField,
                           const QString &parentField,
                           const QString &displayField,
                           const QString &sortField)
{
    m_keyField = keyField;
    m_parentField = parentField;
    m_displayField = displayField;
    m_sortField = sortField;
    Rebuild();
}

void DBTreeView::SetKeyField(const QString &fieldName)
{
    m_keyField = fieldName;
    Rebuild();
}

void DBTreeView::SetParentField(const QString &fieldName)
{
    m_parentField = fieldName;
    Rebuild();
}

void DBTreeView::SetDisplayField(const QString &fieldName)
{
    m_displayField = fieldName;
    Rebuild();
}

void DBTreeView::SetSortField(const QString &fieldName)
{
    m_sortField = fieldName;
    Rebuild();
}

void DBTreeView::SetRootCaption(const QString &caption)
{
    if (m_rootCaption == caption)
        return;
    // A new non-empty caption only renames an existing root. A rebuild is needed only when the
    // root appears or goes away, as when going from a caption to none.
    const bool hadRoot = !m_rootCaption.isEmpty();
    m_rootCaption = caption;
    if (m_root && !caption.isEmpty())
        m_root->setText(0, caption);
    else if (hadRoot != !caption.isEmpty())
        Rebuild();
}

void DBTreeView::SetCheckBoxes(bool checkBoxes)
{
    if (m_checkBoxes == checkBoxes)
        return;
    m_checkBoxes = checkBoxes;
    Rebuild();
}

void DBTreeView::SetImages(const QIcon &expanded, const QIcon &collapsed, const QIcon &leaf)
{
    m_images[ExpandedImage] = expanded;
    m_images[CollapsedImage] = collapsed;
    m_images[LeafImage] = leaf;
    // Reapplies the icons to every existing node.
    for (QTreeWidgetItemIterator it(this); *it; ++it)
        updateImage(*it);
}

bool DBTreeView::editing() const
{
    if (!m_source)
        return false;
    const DataSetState state = m_source->State();
    return state == DataSetState::Edit || state == DataSetState::Insert;
}

void DBTreeView::Rebuild()
{
    // Signals fired while the tree is being read or filled must not start a second rebuild.
    if (m_building)
        return;
    ::DataSet *dataSet = m_source ? m_source->DataSet() : nullptr;
    const bool active = m_source && m_source->State() != DataSetState::Inactive;
    if (active && editing()) {
        m_dirty = true; // moving through the rows would post the record
        return;
    }

    // What the user had: expanded and checked nodes, the selection.
    QSet<QString> expanded;
    QHash<QString, Qt::CheckState> checks;
    // On the first build the root starts expanded; later builds keep the user's choice.
    bool rootExpanded = !m_built;
    bool rootSelected = false;
    if (m_built) {
        rootExpanded = m_root && m_root->isExpanded();
        rootSelected = m_root && currentItem() == m_root;
        for (QTreeWidgetItemIterator it(this); *it; ++it) {
            const QString key = (*it)->data(0, KeyRole).toString();
            if (key.isEmpty())
                continue;
            if ((*it)->isExpanded())
                expanded.insert(key);
            // Only leaf states are saved, because auto-tristate parents take their state from
            // their children.
            if (m_checkBoxes && (*it)->childCount() == 0)
                checks.insert(key, (*it)->checkState(0));
        }
    }

    QVector<Row> rows;
    bool read = true;
    ::Field *keyField = nullptr;
    if (active && dataSet) {
        keyField = dataSet->FindField(m_keyField);
        ::Field *parentField = dataSet->FindField(m_parentField);
        ::Field *displayField = dataSet->FindField(m_displayField);
        ::Field *sortField = dataSet->FindField(m_sortField.isEmpty() ? m_displayField
                                                                      : m_sortField);
        if (keyField) {
            m_building = true;
            try {
                // VisitRecords returns false, without visiting, unless the dataset is browsing;
                // the rebuild is then put off through m_dirty.
                read = VisitRecords(dataSet, [&] {
                    Row row;
                    row.key = keyField->Value();
                    row.keyText = keyText(row.key);
                    row.parentText = parentField ? keyText(parentField->Value()) : QString();
                    row.text = displayField ? displayField->DisplayText() : row.keyText;
                    row.sort = sortField ? sortField->Value() : QVariant(row.text);
                    rows.append(row);
                });
            } catch (...) {
                // The flag is cleared before reporting, and the old tree stays as it was.
                m_building = false;
                FieldDataLink::ShowError(std::current_exception());
                return;
            }
            m_building = false;
        }
    }
    if (!read) {
        m_dirty = true;
        return;
    }
    m_dirty = false;

    // stable_sort keeps dataset order among equal sort values. Children are added in row order, so
    // siblings come out sorted.
    std::stable_sort(rows.begin(), rows.end(), [](const Row &a, const Row &b) {
        return CompareFieldValues(a.sort, b.sort) < 0;
    });
    QHash<QString, int> indexOf;
    for (int i = 0; i < rows.size(); ++i) {
        // With duplicate keys the first row in sorted order wins, and only that row can be a
        // parent.
        const QString key = rows.at(i).keyText.toLower();
        if (!key.isEmpty() && !indexOf.contains(key))
            indexOf.insert(key, i);
    }
    QVector<int> parentOf(rows.size(), -1);
    for (int i = 0; i < rows.size(); ++i) {
        const QString parent = rows.at(i).parentText.toLower();
        // An empty or "0" parent means a top-level row.
        if (parent.isEmpty() || parent == QLatin1String("0"))
            continue;
        const int p = indexOf.value(parent, -1);
        // A row naming itself, or naming no row, stays without a parent (-1).
        if (p != i)
            parentOf[i] = p;
    }
    // Cut every circle of parents where it closes.
    QVector<char> mark(rows.size(), 0); // 0 unvisited, 1 on the current path, 2 done
    // Each walk follows parents from row i until it reaches a row already seen. Example: A's
    // parent is B, B's is C and C's is A. The walk from A marks A, B and C, then meets A still
    // marked 1, so A's link is cut. A becomes top-level, with C under A and B under C.
    for (int i = 0; i < rows.size(); ++i) {
        QVector<int> path;
        int at = i;
        while (at >= 0 && mark.at(at) == 0) {
            mark[at] = 1;
            path.append(at);
            at = parentOf.at(at);
        }
        // at is the row where the path closed on itself.
        if (at >= 0 && mark.at(at) == 1)
            parentOf[at] = -1;
        for (int visited : std::as_const(path))
            mark[visited] = 2;
    }

    m_building = true;
    // clear() and setting items fire currentItemChanged; m_syncing keeps those changes from
    // locating records.
    m_syncing = true;
    clear();
    m_nodes.clear();
    m_root = nullptr;
    if (active && !m_rootCaption.isEmpty()) {
        m_root = new QTreeWidgetItem(this, QStringList(m_rootCaption));
        if (m_checkBoxes)
            m_root->setCheckState(0, Qt::Unchecked);
    }
    QVector<QTreeWidgetItem *> items(rows.size(), nullptr);
    for (int i = 0; i < rows.size(); ++i) {
        // Items are created without a parent first, because a child may come before its parent in
        // the sorted rows.
        auto *item = new QTreeWidgetItem(QStringList(rows.at(i).text));
        item->setData(0, KeyRole, rows.at(i).keyText);
        item->setData(0, ValueRole, rows.at(i).key);
        if (m_checkBoxes)
            item->setCheckState(0, Qt::Unchecked);
        items[i] = item;
        const QString key = rows.at(i).keyText.toLower();
        // Like indexOf, m_nodes keeps the first item for each lower-cased key.
        if (!key.isEmpty() && !m_nodes.contains(key))
            m_nodes.insert(key, item);
    }
    for (int i = 0; i < rows.size(); ++i) {
        if (parentOf.at(i) >= 0)
            items.at(parentOf.at(i))->addChild(items.at(i));
        else if (m_root)
            m_root->addChild(items.at(i));
        else
            addTopLevelItem(items.at(i));
    }
    for (QTreeWidgetItemIterator it(this); *it; ++it) {
        QTreeWidgetItem *item = *it;
        Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (m_checkBoxes) {
            flags |= Qt::ItemIsUserCheckable;
            // With auto-tristate, a parent's check follows its children, and checking the parent
            // checks them.
            if (item->childCount() > 0)
                flags |= Qt::ItemIsAutoTristate;
        }
        item->setFlags(flags);
        updateImage(item);
    }
    // Leaves are restored after the flags are set, so auto-tristate parents take their state from
    // them.
    for (auto it = checks.cbegin(); it != checks.cend(); ++it) {
        QTreeWidgetItem *item = m_nodes.value(it.key().toLower());
        if (item && item->childCount() == 0)
            item->setCheckState(0, it.value());
    }
    // With m_expandingAll set, restoring several expanded siblings does not collapse them in turn.
    m_expandingAll = true;
    if (m_root)
        m_root->setExpanded(rootExpanded);
    for (const QString &key : std::as_const(expanded)) {
        if (QTreeWidgetItem *item = m_nodes.value(key.toLower()))
            item->setExpanded(true);
    }
    m_expandingAll = false;
    m_building = false;
    m_syncing = false;
    // m_built is true only for an active source, so after an inactive rebuild there is no state to
    // carry over.
    m_built = active;

    if (rootSelected && m_root)
        setCurrentQuietly(m_root);
    else
        selectCurrentRecord();
    // If no record's node was selected, the first top-level item (the root when there is one)
    // becomes current.
    if (!currentItem() && topLevelItemCount() > 0)
        setCurrentQuietly(topLevelItem(0));
}

void DBTreeView::FullExpand()
{
    m_expandingAll = true;
    for (QTreeWidgetItemIterator it(this); *it; ++it) {
        if ((*it)->childCount() > 0)
            (*it)->setExpanded(true);
    }
    m_expandingAll = false;
}

void DBTreeView::FullCollapse()
{
    for (QTreeWidgetItemIterator it(this); *it; ++it)
        (*it)->setExpanded(false);
}

QTreeWidgetItem *DBTreeView::NodeForKey(const QVariant &key) const
{
    // Uses the same normalisation as the build, so keys 5 and 5.0 find the same node.
    const QString text = keyText(key).toLower();
    return text.isEmpty() ? nullptr : m_nodes.value(text);
}

QVariant DBTreeView::NodeKey(const QTreeWidgetItem *node) const
{
    return node && node != m_root ? node->data(0, ValueRole) : QVariant();
}

QString DBTreeView::NodeKeyText(const QTreeWidgetItem *node) const
{
    return node && node != m_root ? node->data(0, KeyRole).toString() : QString();
}

DBTreeView::ImageIndex DBTreeView::NodeImage(const QTreeWidgetItem *node) const
{
    return node ? ImageIndex(node->data(0, ImageRole).toInt()) : LeafImage;
}

void DBTreeView::collectKeys(const QTreeWidgetItem *node, QStringList &keys) const
{
    const QString key = NodeKeyText(node);
    if (!key.isEmpty())
        keys.append(key);
    // The root adds no key itself, because NodeKeyText gives it empty text, but its children are
    // walked.
    for (int i = 0; i < node->childCount(); ++i)
        collectKeys(node->child(i), keys);
}

QStringList DBTreeView::SubtreeKeys(const QTreeWidgetItem *node) const
{
    QStringList keys;
    if (node)
        collectKeys(node, keys);
    return keys;
}

QStringList DBTreeView::CheckedKeys(bool withPartial) const
{
    QStringList keys;
    if (!m_checkBoxes)
        return keys;
    // The iterator needs a non-const tree.
    for (QTreeWidgetItemIterator it(const_cast<DBTreeView *>(this)); *it; ++it) {
        const QString key = NodeKeyText(*it);
        const Qt::CheckState state = (*it)->checkState(0);
        if (!key.isEmpty()
            && (state == Qt::Checked || (withPartial && state == Qt::PartiallyChecked)))
            keys.append(key);
    }
    return keys;
}

void DBTreeView::SetNodeChecked(QTreeWidgetItem *node, bool checked)
{
    if (node && m_checkBoxes)
        node->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
}

void DBTreeView::updateImage(QTreeWidgetItem *item)
{
    if (!item)
        return;
    const ImageIndex index = item->childCount() == 0
                                 ? LeafImage
                                 : (item->isExpanded() ? ExpandedImage : CollapsedImage);
    // setData and setIcon fire itemChanged; the flag keeps that from being reported as a check
    // change.
    m_settingImage = true;
    item->setData(0, ImageRole, int(index));
    item->setIcon(0, m_images[index]);
    m_settingImage = false;
}

void DBTreeView::onExpanded(QTreeWidgetItem *item)
{
    updateImage(item);
    // Expansions made by code, during a build or FullExpand, leave siblings as they are.
    if (!m_collapseSiblings || m_expandingAll || m_building)
        return;
    QTreeWidgetItem *parent = item->parent();
    // A top-level item's siblings are the other top-level items.
    const int count = parent ? parent->childCount() : topLevelItemCount();
    for (int i = 0; i < count; ++i) {
        QTreeWidgetItem *sibling = parent ? parent->child(i) : topLevelItem(i);
        if (sibling != item && sibling->isExpanded())
            sibling->setExpanded(false);
    }
}

void DBTreeView::onItemChanged(QTreeWidgetItem *item)
{
    if (m_building || m_settingImage || !m_checkBoxes)
        return;
    Q_EMIT nodeCheckChanged(item);
}

void DBTreeView::setCurrentQuietly(QTreeWidgetItem *item)
{
    // The previous flag is restored, so a call made inside Rebuild leaves m_syncing set.
    const bool wasSyncing = m_syncing;
    m_syncing = true;
    setCurrentItem(item);
    if (item)
        scrollToItem(item);
    m_syncing = wasSyncing;
}

void DBTreeView::selectCurrentRecord()
{
    if (!m_source || m_source->State() == DataSetState::Inactive)
        return;
    ::DataSet *dataSet = m_source->DataSet();
    ::Field *key = dataSet ? dataSet->FindField(m_keyField) : nullptr;
    // An empty dataset has no current record to select.
    if (!key || dataSet->IsEmpty())
        return;
    if (QTreeWidgetItem *node = NodeForKey(key->Value()); node && node != currentItem())
        setCurrentQuietly(node);
}

void DBTreeView::onCurrentChanged(QTreeWidgetItem *current, QTreeWidgetItem *previous)
{
    if (m_syncing || m_building || !current)
        return;
    // While editing, moving is refused and the selection goes back to the previous node.
    if (m_lockWhileEditing && editing()) {
        MessageService::instance().information(QStringLiteral("数据处于编辑状态，不能移动节点！"));
        setCurrentQuietly(previous);
        return;
    }
    ::DataSet *dataSet = m_source ? m_source->DataSet() : nullptr;
    const QVariant key = NodeKey(current);
    // The root and keyless nodes do not move the dataset, but nodeSelected is still emitted for
    // them.
    if (dataSet && dataSet->Active() && !IsRootNode(current) && !keyText(key).isEmpty()) {
        // Locate moves the dataset and fires scrolled; m_syncing keeps onScrolled from selecting
        // again.
        m_syncing = true;
        try {
            dataSet->Locate(m_keyField, key);
        } catch (...) {
            m_syncing = false;
            FieldDataLink::ShowError(std::current_exception());
            // After a failed Locate, the selection goes back to the previous node and then to the
            // dataset's actual record.
            setCurrentQuietly(previous);
            selectCurrentRecord();
            return;
        }
        m_syncing = false;
    }
    Q_EMIT nodeSelected(current);
}

void DBTreeView::onRowsChanged()
{
    if (m_building)
        return;
    Rebuild();
}

void DBTreeView::onStateChanged()
{
    if (m_building)
        return;
    // An inactive source empties the tree, but only once, while something is built or shown.
    if (!m_source || m_source->State() == DataSetState::Inactive) {
        if (m_built || topLevelItemCount() > 0)
            Rebuild();
        return;
    }
    // When posting or cancelling ends the edit, the rebuild that was put off is run.
    if (m_dirty && !editing())
        Rebuild();
}

void DBTreeView::onFieldChanged(::Field *field)
{
    // Changes while editing only mark the tree for a later rebuild when the field is one the tree
    // reads.
    if (m_building || !field || !editing())
        return;
    const QString name = field->FieldName();
    const QString sort = m_sortField.isEmpty() ? m_displayField : m_sortField;
    if (name.compare(m_keyField, Qt::CaseInsensitive) == 0
        || name.compare(m_parentField, Qt::CaseInsensitive) == 0
        || name.compare(m_displayField, Qt::CaseInsensitive) == 0
        || name.compare(sort, Qt::CaseInsensitive) == 0)
        m_dirty = true;
}

void DBTreeView::onScrolled()
{
    if (m_building || m_syncing)
        return;
    // The dataset moved on its own, so its node is selected.
    selectCurrentRecord();
}
