// The report switches of the data grid: the filter row, ordering by several
// columns and the grouping panel.
#include "client/ui/DBGridEh.h"

#include "client/data/Field.h"
#include "client/ui/DBGridEhParts.h"
#include "client/ui/GridModel.h"

void TDBGridEh::SetFilterRowVisible(bool visible)
{
    // An unchanged setting returns early and redoes no layout.
    if (m_filterRow == visible)
        return;
    m_filterRow = visible;
    // Hiding the row also clears the model's filter, so no filter stays in force without its edits
    // on screen.
    if (!visible)
        m_model->clearFilter();
    // The header's height changes with the filter row, so the header's and the view's geometry are
    // redone before the edits are made, placed or dropped.
    m_header->updateGeometry();
    m_view->refreshGeometries();
    m_header->syncFilterEdits();
    m_header->viewport()->update();
}

QString TDBGridEh::FilterText(int column) const
{
    const GridColumn *gridColumn = Column(column);
    return gridColumn ? gridColumn->FilterText() : QString();
}

void TDBGridEh::SetFilterText(int column, const QString &text)
{
    // The model holds the text; the edits are resynced so they show it.
    m_model->setFilterText(column, text);
    m_header->syncFilterEdits();
}

void TDBGridEh::ClearFilter()
{
    m_model->clearFilter();
    m_header->syncFilterEdits();
}

QLineEdit *TDBGridEh::FilterEditor(int column) const
{
    return m_header->filterEdit(column);
}

void TDBGridEh::SetMultiSortOnTitleClick(bool multi)
{
    m_multiSort = multi;
    applyColumns(); // titles make room for the order markers
}

QVector<GridSortKey> TDBGridEh::SortKeys() const
{
    return m_model->sortKeys();
}

void TDBGridEh::SetSortKeys(const QVector<GridSortKey> &keys)
{
    m_model->setSortKeys(keys);
}

// Field names are compared case-insensitively, and the last matching key wins.
void TDBGridEh::multiSortClick(int column, bool add)
{
    const GridColumn *gridColumn = Column(column);
    if (!gridColumn || !gridColumn->GetField())
        return;
    const QString field = gridColumn->GetField()->FieldName();
    QVector<GridSortKey> keys = m_model->sortKeys();
    int at = -1;
    for (int k = 0; k < keys.size(); ++k) {
        if (keys[k].fieldName.compare(field, Qt::CaseInsensitive) == 0)
            at = k;
    }
    // With add, a column that is already a key flips its direction, and a new one is appended
    // ascending.
    if (add) {
        if (at >= 0)
            keys[at].descending = !keys[at].descending;
        else
            keys.append({field, false});
    } else {
        // A plain click leaves one key, which is descending only when this column was the single
        // ascending key. So [{Name, asc}] becomes [{Name, desc}], then [{Name, asc}] again, while
        // [{A, asc}, {Name, asc}] becomes [{Name, asc}].
        const bool descending = keys.size() == 1 && at == 0 && !keys[0].descending;
        keys = {{field, descending}};
    }
    m_model->setSortKeys(keys);
}

bool TDBGridEh::GroupPanelVisible() const
{
    // isHidden reports the panel's own setting even while the grid itself is not shown, which
    // isVisible would not.
    return !m_groupPanel->isHidden();
}

void TDBGridEh::SetGroupPanelVisible(bool visible)
{
    m_groupPanel->setVisible(visible);
}

QStringList TDBGridEh::GroupFieldNames() const
{
    return m_model->groupFieldNames();
}

void TDBGridEh::SetGroupFieldNames(const QStringList &fieldNames)
{
    m_model->setGroupFieldNames(fieldNames);
    // The panel draws the group titles, so it is repainted.
    m_groupPanel->update();
}

void TDBGridEh::dropTitleOnGroupPanel(int column, int x)
{
    const GridColumn *gridColumn = Column(column);
    if (!gridColumn)
        return;
    QStringList fields = GroupFieldNames();
    int at = m_groupPanel->insertPosition(x);
    // When a title is moved within the panel, removing it first shifts the later places. For [A,
    // B, C], dropping A at place 2 (between B and C) gives [B, C] and place 1, so the result is
    // [B, A, C].
    const int was = int(fields.indexOf(gridColumn->FieldName()));
    if (was >= 0) {
        fields.removeAt(was);
        if (at > was)
            --at;
    }
    // qBound keeps a place beyond either end inside the list.
    fields.insert(qBound(0, at, int(fields.size())), gridColumn->FieldName());
    SetGroupFieldNames(fields);
}

int TDBGridEh::RowCount() const
{
    return m_model->rowCount();
}

bool TDBGridEh::IsGroupRow(int row) const
{
    return m_model->isGroupRow(row);
}

int TDBGridEh::DataRow(int row) const
{
    return m_model->dataRow(row);
}

int TDBGridEh::GroupLevel(int row) const
{
    return m_model->groupLevel(row);
}

bool TDBGridEh::GroupExpanded(int row) const
{
    return m_model->groupExpanded(row);
}

void TDBGridEh::SetGroupExpanded(int row, bool expanded)
{
    m_model->setGroupExpanded(row, expanded);
}

void TDBGridEh::SetAllGroupsExpanded(bool expanded)
{
    m_model->setAllGroupsExpanded(expanded);
}
