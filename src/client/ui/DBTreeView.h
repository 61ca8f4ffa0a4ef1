#pragma once

#include "client/ui/FieldDataLink.h"

#include <QHash>
#include <QIcon>
#include <QPointer>
#include <QStringList>
#include <QTreeWidget>

// A read-only tree over the records of a dataset: every record is a node
// showing DisplayField; a record whose ParentField equals another record's
// KeyField hangs under it (text compared without case); the others (parent
// empty, "0", or naming no record) hang under the root node, whose caption is
// RootCaption ("全部"; empty: no root, they are top-level nodes). Siblings are
// ordered by SortField (DisplayField when not set). A chain of parents that
// runs in a circle is cut where it closes, so no record is lost.
//
// Selecting a node moves the dataset to its record; the dataset moving selects
// its node. While the dataset is being edited the selection does not move
// ("数据处于编辑状态，不能移动节点！"). The tree is read anew when the
// dataset's rows change (after a post or a delete as well), keeping which
// nodes were expanded and checked. Expanding a node collapses its expanded
// siblings (CollapseSiblings). Images: a node with children shows the
// expanded or the collapsed image, a node without the leaf image.
// With CheckBoxes every node has a check box; a parent shows the state of its
// children (checked, unchecked or partly) and checking it checks them all.
class DBTreeView : public QTreeWidget
{
    Q_OBJECT
public:
    enum ImageIndex { ExpandedImage = 0, CollapsedImage = 1, LeafImage = 2 };

    explicit DBTreeView(QWidget *parent = nullptr);

    ::DataSource *DataSource() const { return m_source.data(); }
    void SetDataSource(::DataSource *source);
    QString KeyField() const { return m_keyField; }
    QString ParentField() const { return m_parentField; }
    QString DisplayField() const { return m_displayField; }
    QString SortField() const { return m_sortField; }
    // Sets the four fields at once (sortField empty: the display field).
    void SetFields(const QString &keyField,
                   const QString &parentField,
                   const QString &displayField,
                   const QString &sortField = QString());
    void SetKeyField(const QString &fieldName);
    void SetParentField(const QString &fieldName);
    void SetDisplayField(const QString &fieldName);
    void SetSortField(const QString &fieldName);

    QString RootCaption() const { return m_rootCaption; }
    void SetRootCaption(const QString &caption);
    bool CollapseSiblings() const { return m_collapseSiblings; }
    void SetCollapseSiblings(bool collapse) { m_collapseSiblings = collapse; }
    bool LockWhileEditing() const { return m_lockWhileEditing; }
    void SetLockWhileEditing(bool lock) { m_lockWhileEditing = lock; }
    bool CheckBoxes() const { return m_checkBoxes; }
    void SetCheckBoxes(bool checkBoxes);
    void SetImages(const QIcon &expanded, const QIcon &collapsed, const QIcon &leaf);

    // Reads the dataset anew (it is done on every change of its rows).
    void Rebuild();
    void FullExpand();
    void FullCollapse();

    QTreeWidgetItem *RootNode() const { return m_root; }
    bool IsRootNode(const QTreeWidgetItem *node) const { return node && node == m_root; }
    QTreeWidgetItem *NodeForKey(const QVariant &key) const;
    QVariant NodeKey(const QTreeWidgetItem *node) const; // Null for the root
    QString NodeKeyText(const QTreeWidgetItem *node) const;
    QVariant SelectedKey() const { return NodeKey(currentItem()); }
    ImageIndex NodeImage(const QTreeWidgetItem *node) const;

    // The keys of node and of every node below it, in tree order (the root:
    // every key).
    QStringList SubtreeKeys(const QTreeWidgetItem *node) const;
    // The keys of the checked nodes; partly checked parents with withPartial.
    QStringList CheckedKeys(bool withPartial = true) const;
    void SetNodeChecked(QTreeWidgetItem *node, bool checked);

Q_SIGNALS:
    // The user selected node (the dataset stands on its record; for the root
    // it has not moved).
    void nodeSelected(QTreeWidgetItem *node);
    // The user (or SetNodeChecked) changed a check box; parents and children
    // that followed report too.
    void nodeCheckChanged(QTreeWidgetItem *node);

private:
    struct Row;
    void onRowsChanged();
    void onStateChanged();
    void onFieldChanged(::Field *field);
    void onScrolled();
    void onCurrentChanged(QTreeWidgetItem *current, QTreeWidgetItem *previous);
    void onExpanded(QTreeWidgetItem *item);
    void onItemChanged(QTreeWidgetItem *item);
    void updateImage(QTreeWidgetItem *item);
    void selectCurrentRecord();
    void setCurrentQuietly(QTreeWidgetItem *item);
    bool editing() const;
    void collectKeys(const QTreeWidgetItem *node, QStringList &keys) const;

    QPointer<::DataSource> m_source;
    QString m_keyField;
    QString m_parentField;
    QString m_displayField;
    QString m_sortField;
    QString m_rootCaption = QStringLiteral("全部");
    bool m_collapseSiblings = true;
    bool m_lockWhileEditing = true;
    bool m_checkBoxes = false;
    QIcon m_images[3];

    QTreeWidgetItem *m_root = nullptr;
    QHash<QString, QTreeWidgetItem *> m_nodes; // by lower-case key text
    bool m_built = false;
    bool m_dirty = false;
    bool m_building = false;
    bool m_syncing = false;
    bool m_expandingAll = false;
    bool m_settingImage = false;
};
