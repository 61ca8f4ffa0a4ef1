/*
 * Splits a dataset's records into nested groups by the text of the group columns and lays those
 * groups out as rows. build reads each record once through PeekRow, extends or opens groups level
 * by level, and adds the record's amounts to every group it belongs to. layout then turns the
 * groups, in the order build appended them, into rows, skipping whatever lies inside a closed
 * group. Closed groups are kept as keys in m_closed, which clear leaves alone, so they stay closed
 * across builds.
 */
#include "client/ui/GridGroups.h"

#include "client/data/DataSet.h"
#include "client/data/Field.h"
#include "client/ui/GridColumn.h"

namespace {
constexpr QChar KeySeparator(0x1F); // between the values of a group's key
} // namespace

void GridGroups::clear()
{
    m_groups.clear();
    m_rows.clear();
    m_rowOfData.clear();
    m_rowOfGroup.clear();
    m_levels = 0;
}

void GridGroups::build(DataSet &dataSet,
                       const QVector<const GridColumn *> &levels,
                       const QVector<const GridColumn *> &sums)
{
    clear();
    m_levels = int(levels.size());
    if (levels.isEmpty() || !dataSet.Active())
        return;
    const int records = dataSet.RecordCount();
    // Records never reached keep -1 as their row.
    m_rowOfData.fill(-1, records);
    QVector<const Field *> levelFields;
    for (const GridColumn *column : levels)
        levelFields << column->GetField();
    QVector<const Field *> sumFields;
    for (const GridColumn *column : sums)
        sumFields << column->GetField();
    QVector<int> open(m_levels, -1); // the group of each level the records are in
    QStringList values(m_levels);
    QVector<double> amounts(sums.size());
    for (int record = 0; record < records; ++record) {
        const bool read = dataSet.PeekRow(record, [&] {
            for (int level = 0; level < m_levels; ++level)
                values[level] = levels[level]->CellText(levelFields[level]);
            for (int s = 0; s < sumFields.size(); ++s) {
                const Field *field = sumFields[s];
                // A missing or null field adds 0.
                amounts[s] = field && !field->IsNull() ? field->AsFloat() : 0.0;
            }
        });
        // A record that cannot be read ends the scan, and the groups cover only the records read
        // so far.
        if (!read)
            break;
        // The first level whose value differs from the open group's begins
        // new groups from there inwards.
        int from = 0;
        // Example with two levels and records (x,1), (x,1), (x,2), (y,1). The first record finds
        // no open group and opens both levels. The second matches both and opens none. The third
        // differs at level 1 and opens only group 2 under x. The fourth differs at level 0 and
        // opens new groups on both levels.
        while (from < m_levels && open[from] >= 0 && m_groups[open[from]].value == values[from])
            ++from;
        for (int level = from; level < m_levels; ++level) {
            Group group;
            group.level = level;
            group.first = record;
            group.end = record;
            group.value = values[level];
            // The key joins the enclosing group's key with this value, so group 1 under x and
            // group 1 under y get different keys.
            group.key = level > 0 ? m_groups[open[level - 1]].key + KeySeparator + values[level]
                                  : values[level];
            group.sums.fill(0.0, sums.size());
            m_groups.append(group);
            open[level] = int(m_groups.size()) - 1;
        }
        // Each record extends, and adds to, the open group on every level, so an outer group's
        // [first, end) and sums include all its inner groups.
        for (int level = 0; level < m_levels; ++level) {
            Group &group = m_groups[open[level]];
            group.end = record + 1;
            for (int s = 0; s < amounts.size(); ++s)
                group.sums[s] += amounts[s];
        }
    }
    layout();
}

void GridGroups::layout()
{
    m_rows.clear();
    m_rows.reserve(m_groups.size() + m_rowOfData.size());
    m_rowOfGroup.fill(-1, m_groups.size());
    int hiddenBelow = -1; // groups deeper than this level are inside a closed one
    int hidingRow = -1;
    for (int g = 0; g < m_groups.size(); ++g) {
        const Group &group = m_groups[g];
        // Groups deeper than a closed group get no row, and their rowOfGroup stays -1. Their
        // records point at the closed group's row.
        if (hiddenBelow >= 0 && group.level > hiddenBelow) {
            for (int record = group.first; record < group.end; ++record)
                m_rowOfData[record] = hidingRow;
            continue;
        }
        // A group at the closed one's level or further out ends the hiding.
        hiddenBelow = -1;
        const int row = int(m_rows.size());
        // Group g is stored as -1 - g, so group 0 is -1 and group 3 is -4, never clashing with
        // record numbers.
        m_rows.append(-1 - g);
        m_rowOfGroup[g] = row;
        if (m_closed.contains(group.key)) {
            hiddenBelow = group.level;
            hidingRow = row;
            for (int record = group.first; record < group.end; ++record)
                m_rowOfData[record] = row;
        } else if (group.level == m_levels - 1) {
            for (int record = group.first; record < group.end; ++record) {
                m_rowOfData[record] = int(m_rows.size());
                m_rows.append(record);
            }
        }
    }
}

int GridGroups::dataRow(int row) const
{
    return row >= 0 && row < m_rows.size() && m_rows[row] >= 0 ? m_rows[row] : -1;
}

const GridGroups::Group *GridGroups::groupAt(int row) const
{
    return isGroupRow(row) ? &m_groups[-1 - m_rows[row]] : nullptr;
}

int GridGroups::rowOfData(int dataRow) const
{
    return dataRow >= 0 && dataRow < m_rowOfData.size() ? m_rowOfData[dataRow] : -1;
}

bool GridGroups::expanded(int row) const
{
    const Group *group = groupAt(row);
    return group && !m_closed.contains(group->key);
}

void GridGroups::setExpanded(int row, bool expanded)
{
    const Group *group = groupAt(row);
    // When the row is not a group row, or the group is already in the requested state, nothing
    // changes and no layout is done.
    if (!group || expanded == !m_closed.contains(group->key))
        return;
    if (expanded)
        m_closed.remove(group->key);
    else
        m_closed.insert(group->key);
    layout();
}

void GridGroups::closeAll()
{
    for (const Group &group : std::as_const(m_groups))
        m_closed.insert(group.key);
    layout();
}
