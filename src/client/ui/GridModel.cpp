/*
 * Presents a DataSource's dataset as a Qt table model. Columns are GridColumn objects the model
 * owns. Rows are the dataset's records, plus one extra row while a record is being inserted; when
 * grouped, they are instead the group and record rows of a GridGroups. The source's signals drive
 * the model: state and record changes reach onStateChanged and syncRows, which keep the row count
 * in step and report inserts, removals or resets, while field changes repaint cells of the current
 * row. Cells are read through readRow and the dataset's PeekRow, and dataset actions that may fail
 * run inside tryDataSetAction.
 */
#include "client/ui/GridModel.h"

#include "client/data/DataSet.h"
#include "client/data/DataSource.h"
#include "client/data/Field.h"
#include "client/data/MessageService.h"
#include "client/data/NumberFormat.h"
#include "client/ui/GridGroups.h"

GridModel::GridModel(QObject *parent)
    : QAbstractTableModel(parent)
    , m_groups(std::make_unique<GridGroups>())
{}

GridModel::~GridModel()
{
    // The filter reads the columns, which go with the model; the dataset
    // telling of its rows again is no longer heard.
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    restoreOwnerFilter();
}

void GridModel::setDataSource(::DataSource *source)
{
    // Setting the same source again does nothing. Otherwise the old source's connections go first,
    // so its signals no longer reach this model.
    if (m_source == source)
        return;
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (source) {
        connect(source, &::DataSource::stateChanged, this, &GridModel::onStateChanged);
        connect(source, &::DataSource::recordChanged, this, &GridModel::syncRows);
        connect(source, &::DataSource::dataChanged, this, &GridModel::onDataChanged);
        connect(source, &::DataSource::scrolled, this, &GridModel::onScrolled);
        connect(source, &QObject::destroyed, this, [this] { onStateChanged(); });
    }
    // Runs even for a null source, so rows, titles and footer follow the new source at once.
    onStateChanged();
}

::DataSet *GridModel::dataSet() const
{
    return m_source ? m_source->DataSet() : nullptr;
}

bool GridModel::isActive() const
{
    return m_source && m_source->DataSet() && m_source->State() != DataSetState::Inactive;
}

// ---------------------------------------------------------------------------
// Columns

GridColumn *GridModel::gridColumn(int index) const
{
    return index >= 0 && index < int(m_columns.size()) ? m_columns[size_t(index)].get() : nullptr;
}

GridColumn *GridModel::columnByFieldName(const QString &fieldName) const
{
    for (const auto &column : m_columns) {
        // The requested name is trimmed and compared without case; when two columns show the same
        // field, the first one wins.
        if (column->FieldName().compare(fieldName.trimmed(), Qt::CaseInsensitive) == 0)
            return column.get();
    }
    return nullptr;
}

int GridModel::indexOf(const GridColumn *column) const
{
    for (size_t i = 0; i < m_columns.size(); ++i) {
        if (m_columns[i].get() == column)
            return int(i);
    }
    return -1;
}

GridColumn *GridModel::newColumn(int at, const QString &fieldName)
{
    const int count = gridColumnCount();
    // A position out of range appends: with 3 columns, at = 7 or -1 inserts at 3.
    if (at < 0 || at > count)
        at = count;
    beginInsertColumns(QModelIndex(), at, at);
    m_columns.insert(m_columns.begin() + at,
                     std::unique_ptr<GridColumn>(new GridColumn(this, fieldName)));
    endInsertColumns();
    Q_EMIT columnsChanged();
    Q_EMIT footerChanged();
    return m_columns[size_t(at)].get();
}

void GridModel::deleteColumn(int index)
{
    if (!gridColumn(index))
        return;
    // Whether the column filtered is read before the erase, because the erase destroys the column.
    const bool filtered = !m_columns[size_t(index)]->m_filterText.isEmpty();
    beginRemoveColumns(QModelIndex(), index, index);
    m_columns.erase(m_columns.begin() + index);
    endRemoveColumns();
    Q_EMIT columnsChanged();
    Q_EMIT footerChanged();
    if (filtered)
        applyFilter();
    if (grouped())
        syncRows(); // the group sums were read for the columns there were
}

void GridModel::clearColumns()
{
    if (m_columns.empty())
        return;
    bool filtered = false;
    for (const auto &column : m_columns)
        filtered = filtered || !column->m_filterText.isEmpty();
    beginResetModel();
    m_columns.clear();
    endResetModel();
    Q_EMIT columnsChanged();
    Q_EMIT footerChanged();
    if (filtered)
        applyFilter();
    if (grouped())
        syncRows();
}

void GridModel::relocateColumn(int from, int to)
{
    const int count = gridColumnCount();
    if (from < 0 || from >= count || to < 0 || to >= count || from == to)
        return;
    // Qt counts the destination before the move: one further when moving right.
    if (!beginMoveColumns(QModelIndex(), from, from, QModelIndex(), to > from ? to + 1 : to))
        return;
    // Example: moving from 1 to 3 tells Qt 4. After erasing index 1, the old index 3 sits at 2, so
    // inserting at 3 places the column after it, as Qt expects. Moving left from 3 to 1 tells Qt
    // 1.
    std::unique_ptr<GridColumn> column = std::move(m_columns[size_t(from)]);
    m_columns.erase(m_columns.begin() + from);
    m_columns.insert(m_columns.begin() + to, std::move(column));
    endMoveColumns();
    Q_EMIT columnsChanged();
    Q_EMIT footerChanged();
}

void GridModel::columnChanged(GridColumn *column, GridColumn::Change change)
{
    const int index = indexOf(column);
    if (index < 0)
        return;
    switch (change) {
    case GridColumn::Change::Cells:
        // With no rows there is no cell index to report, so only the footer is told.
        if (m_rowCount > 0)
            Q_EMIT dataChanged(this->index(0, index), this->index(m_rowCount - 1, index));
        Q_EMIT footerChanged();
        break;
    case GridColumn::Change::Title:
        Q_EMIT headerDataChanged(Qt::Horizontal, index, index);
        Q_EMIT titlesChanged();
        break;
    // Geometry touches everything the column shows: cells, title, layout and footer.
    case GridColumn::Change::Geometry:
        if (m_rowCount > 0)
            Q_EMIT dataChanged(this->index(0, index), this->index(m_rowCount - 1, index));
        Q_EMIT headerDataChanged(Qt::Horizontal, index, index);
        Q_EMIT columnsChanged();
        Q_EMIT titlesChanged();
        Q_EMIT footerChanged();
        break;
    case GridColumn::Change::Footer:
        Q_EMIT footerChanged();
        if (grouped())
            syncRows(); // group rows sum the columns whose footer sums
        break;
    }
}

void GridModel::setReadOnly(bool readOnly)
{
    if (m_readOnly == readOnly)
        return;
    m_readOnly = readOnly;
    if (!m_groupFields.isEmpty()) {
        syncRows(); // groups are shown in read-only grids only
        return;
    }
    // Editability in flags depends on m_readOnly, so every cell is reported changed.
    if (m_rowCount > 0 && !m_columns.empty())
        Q_EMIT dataChanged(index(0, 0), index(m_rowCount - 1, gridColumnCount() - 1));
}

bool GridModel::cellEditable(int row, int column) const
{
    // A cell is editable only on an existing row of an active dataset, in a writable column whose
    // field is writable and of kind Data.
    if (m_readOnly || row < 0 || row >= m_rowCount || !isActive())
        return false;
    const GridColumn *gridColumn = this->gridColumn(column);
    if (!gridColumn || gridColumn->ReadOnly())
        return false;
    const Field *field = gridColumn->GetField();
    return field && !field->ReadOnly() && field->Kind() == FieldKind::Data;
}

// ---------------------------------------------------------------------------
// Following the data source

void GridModel::onStateChanged()
{
    DataSet *current = dataSet();
    const bool active = isActive();
    // Fields come and go with the dataset: titles taken from their labels follow.
    const bool fieldsChanged = current != m_dataSet || active != m_wasActive;
    if (current != m_dataSet) {
        if (m_dataSet)
            disconnect(m_dataSet, &QObject::destroyed, this, nullptr);
        m_dataSet = current;
        if (current)
            connect(current, &QObject::destroyed, this, [this] { onStateChanged(); });
        if (m_filterDataSet || !m_sortKeys.isEmpty() || !m_groupFields.isEmpty()) {
            applyFilter(); // the filter and the order go over to the new dataset
            applyOrder();
        }
    }
    m_wasActive = active;
    // An inactive dataset, or one with no rows yet, has its rows read anew. Otherwise only the
    // cursor row is repainted, because isLiveRow, and so how that row is read, depends on the
    // state.
    if (!active || m_rowCount == 0)
        syncRows();
    else if (m_cursorRow >= 0 && m_cursorRow < m_rowCount && !m_columns.empty())
        Q_EMIT dataChanged(index(m_cursorRow, 0), index(m_cursorRow, gridColumnCount() - 1));
    if (fieldsChanged) {
        if (!m_columns.empty())
            Q_EMIT headerDataChanged(Qt::Horizontal, 0, gridColumnCount() - 1);
        Q_EMIT titlesChanged();
        Q_EMIT columnsChanged(); // widths taken from the fields
    }
    Q_EMIT dataSetStateChanged();
    Q_EMIT footerChanged();
}

void GridModel::onDataChanged(Field *field)
{
    // Ignored while syncRows runs, since it reports its own changes.
    if (m_syncing || m_columns.empty())
        return;
    const int row = currentRow();
    if (row < 0 || row >= m_rowCount)
        return;
    if (!field) {
        Q_EMIT dataChanged(index(row, 0), index(row, gridColumnCount() - 1));
    } else {
        for (int c = 0; c < gridColumnCount(); ++c) {
            if (gridColumn(c)->FieldName().compare(field->FieldName(), Qt::CaseInsensitive) == 0)
                Q_EMIT dataChanged(index(row, c), index(row, c));
        }
    }
    Q_EMIT footerChanged();
}

void GridModel::onScrolled()
{
    // During syncRows the cursor is sent once, after the rows are settled.
    if (m_syncing)
        return;
    m_cursorRow = currentRow();
    Q_EMIT cursorMoved(m_cursorRow);
}

// Rows follow the dataset. The usual changes (a record inserted, posted,
// given up or deleted) are passed on as such, so that views keep their place;
// anything else reads all rows anew.
void GridModel::syncRows()
{
    // A call made during a sync, such as one from a signal the dataset sends while counting, only
    // asks the running call for one more pass.
    if (m_syncing) {
        m_syncAgain = true;
        return;
    }
    m_syncing = true;
    m_rowsRead = true;
    do {
        m_syncAgain = false;
        DataSet *dataSet = this->dataSet();
        const bool active = isActive();
        const int count = active ? dataSet->RecordCount() : 0; // may fetch, and tell us again
        // In a do-while, continue jumps to the loop test, so with m_syncAgain set the pass starts
        // over with a fresh count.
        if (m_syncAgain)
            continue;
        // Grouped rows are always rebuilt by a reset. The continue then ends the loop unless
        // another sync was requested.
        if (grouped()) {
            beginResetModel();
            rebuildGroups();
            m_rowCount = m_groups->rowCount();
            m_insertRow = -1;
            endResetModel();
            m_cursorRow = currentRow();
            continue;
        }
        // Leaving grouping clears the groups and resets once to the plain record count, before the
        // cases below compare counts.
        if (m_groups->rowCount() > 0 || m_groupCursor >= 0) { // no longer grouped
            m_groups->clear();
            m_groupCursor = -1;
            beginResetModel();
            m_rowCount = count;
            m_insertRow = -1;
            endResetModel();
        }
        // The inserted record's row is RecNo - 1, kept within 0..count. With 10 records and RecNo
        // 4 it is row 3, and there are 11 rows.
        const int insertRow = active && dataSet->State() == DataSetState::Insert
                                  ? qBound(0, dataSet->RecNo() - 1, count)
                                  : -1;
        const int total = count + (insertRow >= 0 ? 1 : 0);
        const bool wasInserting = m_insertRow >= 0;
        // Posting turns the 11 rows of that example into 11 records, so nothing is inserted or
        // removed and every cell is repainted.
        if (total == m_rowCount && (insertRow == m_insertRow || (wasInserting && insertRow < 0))) {
            // the same rows, or the inserted one posted
            m_insertRow = insertRow;
            if (total > 0 && !m_columns.empty())
                Q_EMIT dataChanged(index(0, 0), index(total - 1, gridColumnCount() - 1));
        } else if (insertRow >= 0 && !wasInserting && total == m_rowCount + 1) {
            beginInsertRows(QModelIndex(), insertRow, insertRow);
            m_insertRow = insertRow;
            m_rowCount = total;
            endInsertRows();
        } else if (insertRow < 0 && wasInserting && total == m_rowCount - 1) {
            beginRemoveRows(QModelIndex(), m_insertRow, m_insertRow);
            m_insertRow = -1;
            m_rowCount = total;
            endRemoveRows();
        } else if (insertRow < 0 && !wasInserting && total == m_rowCount - 1 && m_cursorRow >= 0
                   && m_cursorRow < m_rowCount) {
            beginRemoveRows(QModelIndex(), m_cursorRow, m_cursorRow); // the deleted record
            m_rowCount = total;
            endRemoveRows();
        } else {
            beginResetModel();
            m_rowCount = total;
            m_insertRow = insertRow;
            endResetModel();
        }
        m_cursorRow = currentRow();
    } while (m_syncAgain);
    m_syncing = false;
    // cursorMoved and footerChanged are sent once, after every pass is done.
    Q_EMIT cursorMoved(m_cursorRow);
    Q_EMIT footerChanged();
}

// ---------------------------------------------------------------------------
// Rows and cells

int GridModel::currentRow() const
{
    if (!isActive())
        return -1;
    const int row = dataSet()->RecNo() - 1;
    // After a move to a group row, m_groupCursor holds that group and the dataset stands on its
    // first record. The group's row stays current while both still hold and the group has a row.
    // Otherwise the current row is the one showing the record, which may be a closed group's row.
    if (grouped() && m_groups->rowCount() > 0) {
        const GridGroups::Group *group = m_groups->group(m_groupCursor);
        if (group && group->first == row && m_groups->rowOfGroup(m_groupCursor) >= 0)
            return m_groups->rowOfGroup(m_groupCursor);
        return m_groups->rowOfData(row);
    }
    // Without groups the current row is RecNo - 1, or -1 when that falls outside the rows.
    return row >= 0 && row < m_rowCount ? row : -1;
}

int GridModel::viewIndexOf(int row) const
{
    if (grouped())
        return m_groups->dataRow(row);
    // Example with the insert row at 3: rows 0-2 map to themselves, row 3 is the unposted record
    // and has no view index, and row 5 is record 4.
    if (m_insertRow < 0 || row < m_insertRow)
        return row;
    return row == m_insertRow ? -1 : row - 1;
}

bool GridModel::isLiveRow(int row) const
{
    const DataSet *dataSet = this->dataSet();
    // The live row is the record being inserted or, when only editing, the current record. Its
    // fields are read as they stand rather than through PeekRow, so read sees the values being
    // edited.
    switch (dataSet->State()) {
    case DataSetState::Insert:
        return row == m_insertRow;
    case DataSetState::Edit:
        return m_insertRow < 0 && row == dataSet->RecNo() - 1;
    default:
        return false;
    }
}

bool GridModel::readRow(int row, const std::function<void()> &read) const
{
    // Rows outside the model, or an inactive dataset, read nothing and return false.
    if (row < 0 || row >= m_rowCount || !isActive())
        return false;
    try {
        if (isLiveRow(row)) {
            read();
            return true;
        }
        const int viewIndex = viewIndexOf(row);
        // A group row's view index is -1, so it is never peeked.
        return viewIndex >= 0 && dataSet()->PeekRow(viewIndex, read);
    } catch (const std::exception &) {
        return false; // a text handler that fails shows nothing rather than stopping the painting
    }
}

QString GridModel::read(int row, const std::function<QString()> &get) const
{
    QString text;
    // A row that cannot be read gives an empty string.
    readRow(row, [&] { text = get(); });
    return text;
}

QString GridModel::cellText(int row, int column) const
{
    const GridColumn *gridColumn = this->gridColumn(column);
    if (!gridColumn)
        return QString();
    if (isGroupRow(row)) {
        if (column == groupLabelColumn())
            return groupLabel(row);
        const GridGroups::Group *group = m_groups->groupAt(row);
        // On a group row, a column among m_groupSumColumns shows the group's sum, taken from the
        // matching position in sums and formatted as the footer would. Any other column is empty.
        const int slot = int(m_groupSumColumns.indexOf(gridColumn));
        return slot >= 0 && slot < group->sums.size() ? sumText(gridColumn, group->sums[slot])
                                                      : QString();
    }
    return read(row, [gridColumn] { return gridColumn->CellText(); });
}

QString GridModel::cellEditText(int row, int column) const
{
    const GridColumn *gridColumn = this->gridColumn(column);
    if (!gridColumn)
        return QString();
    return read(row, [gridColumn] {
        // The edit text is the field's Text, not the column's displayed CellText.
        const Field *field = gridColumn->GetField();
        return field ? field->Text() : QString();
    });
}

int GridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rowCount;
}

int GridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : gridColumnCount();
}

QVariant GridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return cellText(index.row(), index.column());
    case Qt::EditRole:
        return cellEditText(index.row(), index.column());
    case Qt::TextAlignmentRole:
        if (const GridColumn *column = gridColumn(index.column()))
            return QVariant::fromValue(column->Alignment());
        return QVariant();
    default:
        return QVariant();
    }
}

bool GridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || !cellEditable(index.row(), index.column()))
        return false;
    const GridColumn *column = gridColumn(index.column());
    const QString text = value.toString();
    if (index.row() != currentRow())
        return false; // the dataset has moved on: the edit belonged to another record
    if (cellEditText(index.row(), index.column()) == text)
        return true; // nothing typed: the record is not put into edit state
    // Only here does the record enter edit state. A failed Edit, or a column without a field, goes
    // to Abort before any text is set. tryDataSetAction turns an abort or a DataError into false.
    return tryDataSetAction([&] {
        if (!m_source->Edit())
            Abort();
        Field *field = column->GetField();
        if (!field)
            Abort();
        field->SetText(text);
    });
}

Qt::ItemFlags GridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // ItemIsEditable is added only where cellEditable agrees.
    if (cellEditable(index.row(), index.column()))
        flags |= Qt::ItemIsEditable;
    return flags;
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal) {
        const GridColumn *column = gridColumn(section);
        if (!column)
            return QVariant();
        if (role == Qt::DisplayRole)
            return column->Title();
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(column->TitleAlignment());
        return QVariant();
    }
    // Rows are numbered from 1 in the vertical header.
    if (role == Qt::DisplayRole)
        return section + 1;
    return QVariant();
}

// ---------------------------------------------------------------------------
// Moving and editing

bool GridModel::tryDataSetAction(const std::function<void()> &action)
{
    // Only AbortError and DataError are caught. The first ends the action silently, the second
    // also shows its message, and any other exception passes on to the caller.
    try {
        action();
        return true;
    } catch (const AbortError &) {
        return false;
    } catch (const DataError &error) {
        MessageService::instance().error(error.message());
        return false;
    }
}

bool GridModel::moveToRow(int row)
{
    if (!isActive() || row < 0 || row >= m_rowCount)
        return false;
    // Already on that row: nothing is posted or cancelled.
    if (row == currentRow())
        return true;
    DataSet *dataSet = this->dataSet();
    if (grouped()) {
        const int group = m_groups->groupIndex(row);
        // A group row moves the dataset to the group's first record and stores the group in
        // m_groupCursor, so currentRow reports the group row rather than the record's. A record
        // row clears m_groupCursor, since groupIndex gives -1. SetRecNo is skipped when the
        // dataset already stands on the record.
        const int record = group >= 0 ? m_groups->group(group)->first : m_groups->dataRow(row);
        m_groupCursor = group;
        const bool moved = record + 1 == dataSet->RecNo()
                           || tryDataSetAction([&] { dataSet->SetRecNo(record + 1); });
        if (m_cursorRow != currentRow()) {
            m_cursorRow = currentRow();
            Q_EMIT cursorMoved(m_cursorRow);
        }
        return moved;
    }
    const bool moved = tryDataSetAction([&] {
        int target = row;
        // An insert or edit in progress is posted when modified and cancelled otherwise, so
        // leaving a row never leaves it in edit state.
        switch (dataSet->State()) {
        case DataSetState::Insert: {
            // Example: an empty insert at row 3 and a click on row 6. The cancel removes row 3, so
            // target becomes 5 and RecNo is set to 6.
            const int inserted = m_insertRow >= 0 ? m_insertRow : dataSet->RecNo() - 1;
            if (dataSet->Modified()) {
                dataSet->Post();
            } else {
                dataSet->Cancel();
                if (row > inserted)
                    --target; // the rows below close up
            }
            break;
        }
        case DataSetState::Edit:
            if (dataSet->Modified())
                dataSet->Post();
            else
                dataSet->Cancel();
            break;
        default:
            break;
        }
        // RecNo counts from 1.
        dataSet->SetRecNo(target + 1);
    });
    // The cursor is read again even when the move failed, because a post or cancel may already
    // have moved it.
    if (m_cursorRow != currentRow()) {
        m_cursorRow = currentRow();
        Q_EMIT cursorMoved(m_cursorRow);
    }
    return moved;
}

// ---------------------------------------------------------------------------
// Footer and sorting

QVariant GridModel::footerValue(int column) const
{
    const GridColumn *gridColumn = this->gridColumn(column);
    if (!gridColumn)
        return QVariant();
    switch (gridColumn->GetFooterValueType()) {
    case FooterValueType::None:
        return QVariant();
    case FooterValueType::StaticText:
        return gridColumn->FooterText();
    case FooterValueType::Sum:
    case FooterValueType::Count:
        break;
    }
    const Field *field = gridColumn->GetField();
    DataSet *dataSet = this->dataSet();
    const bool active = isActive() && field;
    try {
        // Count needs no numeric field and gives 0 on an inactive dataset. Sum gives no value for
        // an inactive dataset or a non-numeric field.
        if (gridColumn->GetFooterValueType() == FooterValueType::Count)
            return active ? dataSet->Count(field->FieldName()) : 0;
        if (!active || !field->IsNumeric())
            return QVariant();
        const QVariant sum = dataSet->Sum(field->FieldName());
        if (sum.typeId() == QMetaType::Double)
            return NumberFormat::roundTo(sum.toDouble(),
                                         4); // sums are kept as currency is: four decimals
        return sum;
    } catch (const DataError &) {
        return QVariant();
    }
}

QString GridModel::footerText(int column) const
{
    const GridColumn *gridColumn = this->gridColumn(column);
    if (!gridColumn)
        return QString();
    const QVariant value = footerValue(column);
    if (!value.isValid())
        return QString();
    switch (gridColumn->GetFooterValueType()) {
    case FooterValueType::StaticText:
        return value.toString();
    case FooterValueType::Count:
        // Without a footer format, a count is written as a plain integer.
        return gridColumn->FooterDisplayFormat().isEmpty()
                   ? QString::number(value.toInt())
                   : NumberFormat::formatNumber(value.toDouble(), gridColumn->FooterDisplayFormat());
    default:
        return sumText(gridColumn, value);
    }
}

// A sum as the column's footer shows it.
QString GridModel::sumText(const GridColumn *column, const QVariant &value) const
{
    // The format is the first non-empty one of: the footer format, the column's display format,
    // the field's display format, and the default. The value is rounded to four decimals before
    // formatting.
    QString format = column->FooterDisplayFormat();
    if (format.isEmpty())
        format = column->DisplayFormat();
    if (format.isEmpty()) {
        const Field *field = column->GetField();
        format = field ? field->DisplayFormat() : QString();
    }
    if (format.isEmpty())
        format = NumberFormat::defaultFormat();
    return NumberFormat::formatNumber(NumberFormat::roundTo(value.toDouble(), 4), format);
}

void GridModel::sortByTitle(int column)
{
    GridColumn *gridColumn = this->gridColumn(column);
    const Field *field = gridColumn ? gridColumn->GetField() : nullptr;
    if (!field || !isActive())
        return;
    DataSet *dataSet = this->dataSet();
    const QString fieldName = field->FieldName();
    SortMarker marker = SortMarker::None;
    const bool sorted = tryDataSetAction([&] {
        // With no index field names set, the column sorts through IndexFieldNames and shows an up
        // marker. Otherwise a named index of "i" plus the field name is added once, reused on
        // later clicks, selected, and shown with a down marker.
        if (dataSet->IndexFieldNames().isEmpty()) {
            dataSet->SetIndexFieldNames(fieldName);
            marker = SortMarker::Up;
        } else {
            const QString indexName = QStringLiteral("i") + fieldName;
            if (!dataSet->GetIndexNames().contains(indexName, Qt::CaseInsensitive))
                dataSet->AddIndex(indexName, fieldName, fieldName);
            dataSet->SetIndexName(indexName);
            marker = SortMarker::Down;
        }
    });
    // A failed sort leaves every marker as it was.
    if (!sorted)
        return;
    // m_sortKeys is dropped and every other column's marker cleared, so only this column shows a
    // sort.
    m_sortKeys.clear();
    for (const auto &other : m_columns) {
        other->m_sortMarker = other.get() == gridColumn ? marker : SortMarker::None;
        other->m_sortIndex = 0;
    }
    if (!m_columns.empty())
        Q_EMIT headerDataChanged(Qt::Horizontal, 0, gridColumnCount() - 1);
    Q_EMIT titlesChanged();
}
