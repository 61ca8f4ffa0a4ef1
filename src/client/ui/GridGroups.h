#pragma once

#include <QSet>
#include <QString>
#include <QVector>

class DataSet;
class GridColumn;

// The rows of a grouped grid: the dataset's visible records, ordered by the
// group columns, cut into nested groups wherever a group column's shown text
// changes, and laid out as rows: each group's row, then (when it is open)
// its inner groups or its records. Groups carry their record count and the
// sums of the given columns. Which groups are closed is kept by their values,
// so it survives reading the records anew.
class GridGroups
{
public:
    struct Group
    {
        int level = 0;
        int first = 0; // the group's records: [first, end) among the dataset's visible ones
        int end = 0;
        QString value;        // the group column's text
        QString key;          // the values of this group and the enclosing ones
        QVector<double> sums; // parallel to the sum columns given to build
    };

    // Reads every visible record of the dataset once. levels: the group
    // columns, outermost first; sums: the columns to add up.
    void build(DataSet &dataSet,
               const QVector<const GridColumn *> &levels,
               const QVector<const GridColumn *> &sums);
    void clear();
    // Forgets which groups were closed.
    void openAll()
    {
        m_closed.clear();
        layout();
    }
    void closeAll();

    int rowCount() const { return int(m_rows.size()); }
    bool isGroupRow(int row) const { return row >= 0 && row < m_rows.size() && m_rows[row] < 0; }
    // The record a row shows; -1 for a group row or no row.
    int dataRow(int row) const;
    // The group a row opens; nullptr for a record's row.
    const Group *groupAt(int row) const;
    // The row that shows a record: its own, or the row of the outermost
    // closed group that hides it; -1 when there is none.
    int rowOfData(int dataRow) const;
    // Groups by their place (stable while the records are not read anew).
    int groupIndex(int row) const { return isGroupRow(row) ? -1 - m_rows[row] : -1; }
    const Group *group(int index) const
    {
        return index >= 0 && index < m_groups.size() ? &m_groups[index] : nullptr;
    }
    // The row of a group; -1 while it is inside a closed one.
    int rowOfGroup(int index) const
    {
        return index >= 0 && index < m_rowOfGroup.size() ? m_rowOfGroup[index] : -1;
    }
    bool expanded(int row) const;
    void setExpanded(int row, bool expanded);

private:
    void layout();

    QVector<Group> m_groups; // in the order of their rows, outer before inner
    QVector<int> m_rows;     // per row: a record (>= 0) or a group (-1 - index)
    QVector<int> m_rowOfData;
    QVector<int> m_rowOfGroup;
    QSet<QString> m_closed;
    int m_levels = 0;
};
