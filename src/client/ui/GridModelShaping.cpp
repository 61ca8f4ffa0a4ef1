// What a report grid does to its rows on the client: the filter row, the
// order by several keys and the groups.
#include "client/ui/GridModel.h"

#include "client/data/DataSet.h"
#include "client/data/Field.h"
#include "client/ui/GridGroups.h"

namespace {
// The name of the grid's own index on the dataset. When there is nothing to order by, applyOrder
// clears the dataset's index only if it is this one, so an index chosen elsewhere stays in place.
const QString OrderIndex = QStringLiteral("gridOrder");
} // namespace

// ---------------------------------------------------------------------------
// Order

void GridModel::setSortKeys(const QVector<GridSortKey> &keys)
{
    // Keys are cleaned before use: names are trimmed, and a field named again (case ignored) is
    // dropped, so the first key for a field wins.
    QVector<GridSortKey> kept;
    for (const GridSortKey &key : keys) {
        const QString name = key.fieldName.trimmed();
        bool twice = false;
        for (const GridSortKey &earlier : std::as_const(kept))
            twice = twice || earlier.fieldName.compare(name, Qt::CaseInsensitive) == 0;
        const DataSet *dataSet = this->dataSet();
        // With fields present, a name the dataset lacks is dropped; without fields, any non-empty
        // name passes. For example, Amount desc, amount asc and Nope on a dataset with Amount
        // leave one key: Amount, descending.
        const bool known = dataSet && !dataSet->Fields().isEmpty()
                               ? dataSet->FindField(name) != nullptr
                               : !name.isEmpty();
        if (!twice && known)
            kept.append({name, key.descending});
    }
    // The keys are stored before applyOrder, which reads m_sortKeys.
    m_sortKeys = kept;
    applyOrder();
    // Markers are recomputed for every column. The sort index is the key's 1-based position, so
    // with keys Name, Date the Date column gets 2. A column that is not a key goes back to None
    // and 0.
    for (const auto &column : m_columns) {
        column->m_sortMarker = SortMarker::None;
        column->m_sortIndex = 0;
        for (int k = 0; k < m_sortKeys.size(); ++k) {
            if (m_sortKeys[k].fieldName.compare(column->FieldName(), Qt::CaseInsensitive) == 0) {
                column->m_sortMarker = m_sortKeys[k].descending ? SortMarker::Down : SortMarker::Up;
                column->m_sortIndex = k + 1;
            }
        }
    }
    // The range 0..count-1 is only valid with at least one column.
    if (!m_columns.empty())
        Q_EMIT headerDataChanged(Qt::Horizontal, 0, gridColumnCount() - 1);
    Q_EMIT titlesChanged();
    Q_EMIT sortChanged();
}

// The dataset's index: the group fields first, then the keys.
void GridModel::applyOrder()
{
    DataSet *dataSet = this->dataSet();
    if (!dataSet)
        return;
    QStringList fields;
    QStringList descending;
    // Only the first occurrence of a name is kept (case ignored), so a group field that is also a
    // key is ordered once, at its group position.
    auto add = [&](const QString &name, bool down) {
        if (fields.contains(name, Qt::CaseInsensitive))
            return;
        fields << name;
        if (down)
            descending << name;
    };
    // A group field runs descending when any key on that field is descending. With group Region
    // and keys Amount desc, Region desc, the index is Region;Amount and both are descending.
    for (const QString &name : std::as_const(m_groupFields)) {
        bool down = false;
        for (const GridSortKey &key : std::as_const(m_sortKeys))
            down = down
                   || (key.descending && key.fieldName.compare(name, Qt::CaseInsensitive) == 0);
        add(name, down);
    }
    for (const GridSortKey &key : std::as_const(m_sortKeys))
        add(key.fieldName, key.descending);
    // A failure is reported by tryDataSetAction; applyOrder itself ignores the result.
    tryDataSetAction([&] {
        // With no group fields and no keys, the grid's index is dropped by setting an empty index
        // name.
        if (fields.isEmpty()) {
            if (dataSet->IndexName().compare(OrderIndex, Qt::CaseInsensitive) == 0)
                dataSet->SetIndexName(QString());
            return;
        }
        dataSet->AddIndex(OrderIndex,
                          fields.join(QLatin1Char(';')),
                          descending.join(QLatin1Char(';')));
        // The index name is switched only when the dataset is not already on the grid's index.
        if (dataSet->IndexName().compare(OrderIndex, Qt::CaseInsensitive) != 0)
            dataSet->SetIndexName(OrderIndex);
    });
}

// ---------------------------------------------------------------------------
// Filter row

void GridModel::setFilterText(int column, const QString &text)
{
    GridColumn *gridColumn = this->gridColumn(column);
    // Texts are compared trimmed, so "abc " after "abc" changes nothing and does not re-run the
    // filter.
    if (!gridColumn || gridColumn->m_filterText == text.trimmed())
        return;
    gridColumn->m_filterText = text.trimmed();
    applyFilter();
}

void GridModel::clearFilter()
{
    // Every column's text is cleared, but the filter is re-applied only when some text was
    // non-empty.
    bool any = false;
    for (const auto &column : m_columns) {
        any = any || !column->m_filterText.isEmpty();
        column->m_filterText.clear();
    }
    if (any)
        applyFilter();
}

// The grid's filter goes into the dataset's OnFilterRecord, behind the one
// the owner had set (which still applies when it was on).
void GridModel::applyFilter()
{
    DataSet *dataSet = this->dataSet();
    bool any = false;
    for (const auto &column : m_columns)
        any = any || !column->m_filterText.isEmpty();
    // The taken filter is handed back when the dataset changed or no column filters any more. It
    // is taken again below if the new dataset needs it.
    if (m_filterDataSet && (m_filterDataSet != dataSet || !any))
        restoreOwnerFilter();
    if (dataSet && any) {
        // The owner's handler and Filtered flag are saved only on the first take. Re-applying
        // therefore never saves the grid's own handler as the owner's.
        if (!m_filterDataSet) {
            m_filterDataSet = dataSet;
            m_ownerFilter = dataSet->OnFilterRecord();
            m_ownerFiltered = dataSet->Filtered();
        }
        // The owner's handler is chained only if the owner had filtering on; otherwise it was not
        // in effect.
        const auto owner = m_ownerFiltered ? m_ownerFilter : DataSet::FilterRecordHandler();
        // The filtered columns with their fields, looked up again only when
        // the dataset has other fields (opened anew).
        struct Test
        {
            const GridColumn *column;
            QString needle;
            const Field *field = nullptr;
            int index = -1;
        };
        // The tests are shared, so every copy of the handler uses the same cached field lookups.
        auto tests = std::make_shared<QVector<Test>>();
        for (const auto &column : m_columns) {
            if (!column->m_filterText.isEmpty())
                tests->append({column.get(), column->m_filterText});
        }
        auto handler = [owner, tests](DataSet &records) {
            if (owner && !owner(records))
                return false;
            for (Test &test : *tests) {
                // The cached field is looked up again when it is missing, when the dataset has
                // another field object at the cached index, or when its name no longer matches the
                // column's field.
                if (!test.field || records.Fields().value(test.index) != test.field
                    || test.field->FieldName().compare(test.column->FieldName(), Qt::CaseInsensitive)
                           != 0) {
                    test.field = test.column->GetField();
                    test.index = test.field ? test.field->Index() : -1;
                }
                // A record passes only when each filtered column's cell text contains its text,
                // case ignored. For example, "ab" passes a cell showing "Cable".
                if (!test.column->CellText(test.field).contains(test.needle, Qt::CaseInsensitive))
                    return false;
            }
            return true;
        };
        tryDataSetAction([&] {
            if (dataSet->Filtered()) {
                dataSet->SetOnFilterRecord(handler); // reads the records again
            } else {
                // When filtering is off, the handler is set first and filtering is turned on after
                // it.
                dataSet->SetOnFilterRecord(handler);
                dataSet->SetFiltered(true);
            }
        });
    }
    Q_EMIT filterChanged();
}

void GridModel::restoreOwnerFilter()
{
    DataSet *dataSet = m_filterDataSet.data();
    // The taken state is cleared before the dataset calls, so a later applyFilter takes the filter
    // afresh even if restoring fails.
    m_filterDataSet = nullptr;
    const auto owner = std::move(m_ownerFilter);
    m_ownerFilter = {};
    if (!dataSet)
        return;
    tryDataSetAction([&] {
        // If the owner had filtering on, its handler goes back with filtering still on. Otherwise
        // filtering is turned off, then the handler is restored.
        if (m_ownerFiltered) {
            dataSet->SetOnFilterRecord(owner);
        } else {
            dataSet->SetFiltered(false);
            dataSet->SetOnFilterRecord(owner);
        }
    });
}

// ---------------------------------------------------------------------------
// Groups

bool GridModel::grouped() const
{
    // Group field names are kept at all times, but grouping shows only on a read-only grid with an
    // active dataset.
    return !m_groupFields.isEmpty() && m_readOnly && isActive();
}

void GridModel::setGroupFieldNames(const QStringList &fieldNames)
{
    // Names are resolved through columns and stored in the column's spelling; names without a
    // column, and repeats, are dropped. The comparison with the current list is exact and
    // order-sensitive.
    QStringList kept;
    for (const QString &name : fieldNames) {
        const GridColumn *column = columnByFieldName(name);
        if (column && !kept.contains(column->FieldName(), Qt::CaseInsensitive))
            kept << column->FieldName();
    }
    if (kept == m_groupFields)
        return;
    m_groupFields = kept;
    m_groups->openAll();
    m_groupCursor = -1;
    // syncRows sets m_rowsRead. If changing the index did not read the rows, they are read here
    // for the new grouping.
    m_rowsRead = false;
    applyOrder();
    if (!m_rowsRead)
        syncRows();
    Q_EMIT groupingChanged();
}

void GridModel::rebuildGroups()
{
    m_groupCursor = -1;
    // Levels follow the order of m_groupFields; a field whose column is gone is skipped.
    QVector<const GridColumn *> levels;
    for (const QString &name : std::as_const(m_groupFields)) {
        if (const GridColumn *column = columnByFieldName(name))
            levels << column;
    }
    m_groupSumColumns.clear();
    // Groups hold sums only for columns whose footer is a Sum and whose field is numeric.
    for (const auto &column : m_columns) {
        const Field *field = column->GetField();
        if (column->GetFooterValueType() == FooterValueType::Sum && field && field->IsNumeric())
            m_groupSumColumns << column.get();
    }
    // A dataset is required, since dataSet() is dereferenced.
    m_groups->build(*dataSet(), levels, m_groupSumColumns);
}

bool GridModel::isGroupRow(int row) const
{
    return grouped() && m_groups->isGroupRow(row);
}

int GridModel::dataRow(int row) const
{
    // Rows outside the model give -1; other rows map through viewIndexOf.
    if (row < 0 || row >= m_rowCount)
        return -1;
    return viewIndexOf(row);
}

int GridModel::groupLevel(int row) const
{
    const GridGroups::Group *group = grouped() ? m_groups->groupAt(row) : nullptr;
    return group ? group->level : -1;
}

bool GridModel::groupExpanded(int row) const
{
    return grouped() && m_groups->expanded(row);
}

void GridModel::setGroupExpanded(int row, bool expanded)
{
    if (!isGroupRow(row) || m_groups->expanded(row) == expanded)
        return;
    // Expanding changes the row count, so the model is reset. The cursor row is then recomputed,
    // because the current record may sit on another row.
    beginResetModel();
    m_groups->setExpanded(row, expanded);
    m_rowCount = m_groups->rowCount();
    endResetModel();
    m_cursorRow = currentRow();
    Q_EMIT cursorMoved(m_cursorRow);
}

void GridModel::setAllGroupsExpanded(bool expanded)
{
    if (!grouped())
        return;
    beginResetModel();
    if (expanded) {
        m_groups->openAll();
    } else {
        m_groups->closeAll();
    }
    m_rowCount = m_groups->rowCount();
    endResetModel();
    m_cursorRow = currentRow();
    Q_EMIT cursorMoved(m_cursorRow);
}

QString GridModel::groupLabel(int row) const
{
    const GridGroups::Group *group = grouped() ? m_groups->groupAt(row) : nullptr;
    // A group whose level lies beyond the field list gets an empty label.
    if (!group || group->level >= m_groupFields.size())
        return QString();
    const GridColumn *column = columnByFieldName(m_groupFields[group->level]);
    const QString title = column ? column->TitleLines().join(QString())
                                 : m_groupFields[group->level];
    // Title lines are joined with no separator. With title Region, value North, first 10 and end
    // 14, the label is "Region: North (4)".
    return QStringLiteral("%1: %2 (%3)").arg(title, group->value).arg(group->end - group->first);
}

int GridModel::groupLabelColumn() const
{
    // Returns -1 when all columns are hidden.
    for (int i = 0; i < gridColumnCount(); ++i) {
        if (m_columns[size_t(i)]->Visible())
            return i;
    }
    return -1;
}

bool GridModel::groupSumColumn(int column) const
{
    // Sum columns are the ones captured at the last rebuildGroups.
    return grouped() && m_groupSumColumns.contains(gridColumn(column));
}
