#pragma once

#include "client/data/DataSource.h"
#include "client/ui/GridColumn.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QVector>
#include <functional>
#include <memory>
#include <vector>

// The rows of a dataset as a table model: one row per visible record in the
// dataset's order (plus the record being inserted, where it will go), one
// column per grid column. Cells read the records without moving the cursor;
// edits go through the fields' SetText on the current record. The model
// follows the data source: new, removed and reordered rows, the record being
// edited, the cursor.
class GridGroups;

class GridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit GridModel(QObject *parent = nullptr);
    ~GridModel() override;

    ::DataSource *dataSource() const { return m_source.data(); }
    void setDataSource(::DataSource *source);
    // The data source's dataset; null without one.
    ::DataSet *dataSet() const;
    // The dataset is open and the data source passes it on.
    bool isActive() const;

    // Columns, hidden ones included.
    int gridColumnCount() const { return int(m_columns.size()); }
    GridColumn *gridColumn(int index) const;
    GridColumn *columnByFieldName(const QString &fieldName) const;
    int indexOf(const GridColumn *column) const;
    GridColumn *newColumn(int at, const QString &fieldName); // at < 0: at the end
    void deleteColumn(int index);
    void clearColumns();
    void relocateColumn(int from, int to);

    // Cells can be edited (columns, fields and the dataset permitting).
    bool readOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly);
    bool cellEditable(int row, int column) const;

    // The row of the dataset's current record (or of the record being
    // inserted); -1 without one.
    int currentRow() const;
    // The row of the record being inserted; -1 outside Insert state.
    int insertRow() const { return m_insertRow; }
    QString cellText(int row, int column) const;
    // Runs read with the fields reading the row (the live record when it is
    // being edited or inserted); false when there is no such row or reading failed.
    bool readRow(int row, const std::function<void()> &read) const;
    QString cellEditText(int row, int column) const;

    // Moves the dataset to the row, first posting the record being edited
    // (or dropping it when unchanged). False when that was refused; the user
    // has been told why.
    bool moveToRow(int row);
    // Runs a dataset operation for the grid: a DataError is shown through
    // the message service, an abort passes silently; false then.
    bool tryDataSetAction(const std::function<void()> &action);

    // The footer of a column: its value (a sum kept to four decimals, a count
    // or the static text) and the text shown.
    QVariant footerValue(int column) const;
    QString footerText(int column) const;

    // A click on the title of a column: without an order of field names, the
    // rows are ordered by the column's field ascending (marker up); otherwise
    // by the index "i" + field name, that field descending (marker down). So
    // successive clicks alternate, whichever column they are on.
    void sortByTitle(int column);

    // Ordering by several keys, as the dataset's index; with groups, the
    // group fields come first (in the direction of their key, if any).
    QVector<GridSortKey> sortKeys() const { return m_sortKeys; }
    void setSortKeys(const QVector<GridSortKey> &keys);
    // The filter row's text of a column; see TDBGridEh::SetFilterText.
    void setFilterText(int column, const QString &text);
    void clearFilter();
    // Grouping (for a read-only grid): see TDBGridEh::SetGroupFieldNames.
    QStringList groupFieldNames() const { return m_groupFields; }
    void setGroupFieldNames(const QStringList &fieldNames);
    bool grouped() const;
    bool isGroupRow(int row) const;
    int dataRow(int row) const;
    int groupLevel(int row) const;
    bool groupExpanded(int row) const;
    void setGroupExpanded(int row, bool expanded);
    void setAllGroupsExpanded(bool expanded);
    // What a group row shows: its label, the column it is drawn from (the
    // first visible one) and the columns that hold its sums.
    QString groupLabel(int row) const;
    int groupLabelColumn() const;
    bool groupSumColumn(int column) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section,
                        Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

Q_SIGNALS:
    // The dataset's cursor is on another row (or the rows were read anew).
    void cursorMoved(int row);
    // The dataset's state changed (browse, edit, insert, closed).
    void dataSetStateChanged();
    // Columns were added, removed, moved, resized, shown or hidden.
    void columnsChanged();
    // Titles, title buttons or sort markers changed.
    void titlesChanged();
    // The footer texts are to be read anew.
    void footerChanged();
    void filterChanged();
    void sortChanged();
    void groupingChanged();

private:
    friend class GridColumn;
    void columnChanged(GridColumn *column, GridColumn::Change change);
    void onStateChanged();
    void onDataChanged(Field *field);
    void onScrolled();
    void syncRows();
    int viewIndexOf(int row) const;
    bool isLiveRow(int row) const;
    QString read(int row, const std::function<QString()> &get) const;
    void applyOrder();
    void applyFilter();
    void restoreOwnerFilter();
    void rebuildGroups();
    QString sumText(const GridColumn *column, const QVariant &value) const;

    QPointer<::DataSource> m_source;
    QPointer<::DataSet> m_dataSet; // the one whose fields the columns read
    std::vector<std::unique_ptr<GridColumn>> m_columns;
    bool m_readOnly = false;
    int m_rowCount = 0;
    int m_insertRow = -1;
    int m_cursorRow = -1;
    bool m_wasActive = false;
    bool m_syncing = false;
    bool m_syncAgain = false;

    QVector<GridSortKey> m_sortKeys;
    QStringList m_groupFields;
    std::unique_ptr<GridGroups> m_groups;
    QVector<const GridColumn *> m_groupSumColumns; // the columns the groups were summed for
    int m_groupCursor = -1; // the group chosen (its index), while the dataset is on its first record
    bool m_rowsRead = false; // set by syncRows, to know whether a change of order read the rows
    // The dataset whose record filter the grid has taken, and what it had.
    QPointer<::DataSet> m_filterDataSet;
    std::function<bool(::DataSet &)> m_ownerFilter;
    bool m_ownerFiltered = false;
};
