/*
 * Implements an in-memory client dataset over a DataConnection. Open asks for a first packet,
 * binds the result columns to fields, and stores the rows. Columns become dynamic fields when no
 * fields are declared. Later packets are fetched only as navigation or searching needs them.
 * Records live in m_records; m_order is their row order, m_view the visible rows after filter and
 * sort, and m_cursor an index into m_view. Edit and Insert fill m_buffer, and setFieldValue writes
 * into it. Post moves m_buffer into m_records, records the status and original values, and adds
 * the record to the change log m_log. Attached DataSources learn of changes through notify.
 */
#include "client/data/DataSet.h"

#include "client/data/DataSetInternal.h"
#include "client/data/DataSource.h"

#include <climits>

using namespace DataSetDetail;

DataSet::DataSet(QObject *parent)
    : QObject(parent)
{}

DataSet::~DataSet()
{
    // Handlers are not called and the server is not asked here: both may
    // already be gone. The server drops an abandoned cursor by itself.
    for (const QPointer<DataSource> &source : std::as_const(m_sources)) {
        // Each attached source drops its pointer back to this dataset, so it cannot reach the
        // dataset once it is freed.
        if (source)
            source->m_dataSet = nullptr;
    }
}

QString DataSet::name() const
{
    // Used in error messages, with a fixed placeholder when the object has no name.
    return objectName().isEmpty() ? QStringLiteral("（未命名）") : objectName();
}

void DataSet::checkActive() const
{
    if (m_state == DataSetState::Inactive)
        throw DataError(QStringLiteral("数据集 %1 未打开").arg(name()));
}

void DataSet::fire(const DataSetNotifyEvent &event)
{
    if (event) {
        const DataSetNotifyEvent handler = event; // the handler may replace the events
        handler(*this);
    }
}

// ---------------------------------------------------------------------------
// Fields

Field *DataSet::createField(const QString &name, FieldDataType type, int size, FieldKind kind)
{
    // Names are unique ignoring case, and a blank name throws. A field's index is its position in
    // m_fields. m_ownedFields holds ownership, while m_fields and m_fieldIndex hold plain pointers
    // and positions.
    const QString key = name.toLower();
    if (name.trimmed().isEmpty())
        throw DataError(QStringLiteral("数据集 %1 的字段需要名称").arg(this->name()));
    if (m_fieldIndex.contains(key))
        throw DataError(QStringLiteral("数据集 %1 中已有字段 %2").arg(this->name(), name));
    std::unique_ptr<Field> field(new Field(this, name, type, size, kind));
    field->m_index = int(m_fields.size());
    m_fieldIndex.insert(key, field->m_index);
    m_fields.append(field.get());
    m_ownedFields.push_back(std::move(field));
    fieldsChanged();
    return m_fields.last();
}

void DataSet::fieldsChanged()
{
    // m_storageTypes holds each field's QVariant storage type, which appendRows compares against
    // to skip conversions. Lookup fields as well as calculated ones count as calc fields.
    m_storageTypes.resize(m_fields.size());
    m_hasCalcFields = false;
    for (const Field *field : std::as_const(m_fields)) {
        m_storageTypes[field->Index()] = storageType(field->DataType());
        if (field->Kind() != FieldKind::Data)
            m_hasCalcFields = true;
    }
}

Field *DataSet::addField(const QString &name, FieldDataType type, int size, FieldKind kind)
{
    if (Active())
        throw DataError(QStringLiteral("数据集 %1 已打开，不能增加字段").arg(this->name()));
    // A declared field replaces any fields built from an earlier result.
    dropDynamicFields();
    return createField(name, type, size, kind);
}

void DataSet::clearFields()
{
    if (Active())
        throw DataError(QStringLiteral("数据集 %1 已打开，不能删除字段").arg(name()));
    m_fields.clear();
    m_fieldIndex.clear();
    m_ownedFields.clear();
    m_dynamicFields = false;
    // The parsed filter refers to the old fields, so it is dropped. prepareView parses it again at
    // the next open.
    m_filterNode.reset();
    fieldsChanged();
}

void DataSet::dropDynamicFields()
{
    if (!m_dynamicFields)
        return;
    m_fields.clear();
    m_fieldIndex.clear();
    m_ownedFields.clear();
    m_dynamicFields = false;
    m_filterNode.reset();
    // Unlike clearFields, this also drops the sort keys, which were built from the dropped fields.
    m_sortKeys.clear();
    fieldsChanged();
}

Field *DataSet::FindField(const QString &name) const
{
    // The name is trimmed and lower-cased. A missing field gives null here, while FieldByName
    // throws.
    const int index = m_fieldIndex.value(name.trimmed().toLower(), -1);
    return index < 0 ? nullptr : m_fields.at(index);
}

Field *DataSet::FieldByName(const QString &name) const
{
    Field *field = FindField(name);
    if (!field)
        throw DataError(QStringLiteral("数据集 %1 中没有字段 %2").arg(this->name(), name));
    return field;
}

const QVariant &DataSet::fieldValue(int index) const
{
    static const QVariant null;
    // The value comes from the first record that applies. That is the peeked record set by
    // calculate or PeekRow, then the edit buffer in Edit or Insert, then the current view row in
    // Browse. In any other case a static null is returned, so the reference stays valid.
    const QVector<QVariant> *record = m_peek;
    if (!record) {
        if (m_state == DataSetState::Edit || m_state == DataSetState::Insert)
            record = &m_buffer;
        else if (m_state == DataSetState::Browse && m_cursor >= 0 && m_cursor < m_view.size())
            record = &m_records.at(m_view.at(m_cursor));
    }
    if (!record || index < 0 || index >= record->size())
        return null;
    return record->at(index);
}

QVariant DataSet::oldFieldValue(int index) const
{
    // A record being inserted has no old values.
    if (m_state == DataSetState::Insert)
        return QVariant();
    const int record = currentRecord();
    if (record < 0)
        return QVariant();
    const auto original = m_originals.constFind(record);
    // Modified and deleted records keep their values from before the first change in m_originals.
    // Otherwise the stored record holds the old values, because in Edit the stored row changes
    // only at Post.
    const QVector<QVariant> &values = original != m_originals.cend() ? *original
                                                                     : m_records.at(record);
    return index >= 0 && index < values.size() ? values.at(index) : QVariant();
}

void DataSet::checkWritable(const Field &field) const
{
    // While fields are calculated, only non-data fields may be set. In Edit or Insert, read-only
    // fields are refused. In any other state every write is refused.
    switch (m_state) {
    case DataSetState::CalcFields:
        if (field.Kind() == FieldKind::Data)
            throw DataError(QStringLiteral("计算字段时不能修改“%1”").arg(field.DisplayLabel()));
        return;
    case DataSetState::Edit:
    case DataSetState::Insert:
        if (field.ReadOnly())
            throw DataError(QStringLiteral("“%1”是只读的，不能修改").arg(field.DisplayLabel()));
        return;
    default:
        throw DataError(QStringLiteral("数据集 %1 不在编辑或插入状态，不能修改“%2”")
                            .arg(name(), field.DisplayLabel()));
    }
}

void DataSet::setFieldValue(Field &field, const QVariant &value)
{
    const int index = field.Index();
    if (m_state == DataSetState::CalcFields) {
        (*m_peek)[index] = value;
        return;
    }
    // The old value is kept so that a throwing OnValidate leaves the buffer as it was.
    const QVariant old = m_buffer.at(index);
    m_buffer[index] = value;
    if (field.OnValidate()) {
        const Field::FieldNotify validate = field.OnValidate();
        try {
            validate(field);
        } catch (...) {
            // The size check guards against a validator that ended the edit and cleared the
            // buffer.
            if (index < m_buffer.size())
                m_buffer[index] = old;
            throw;
        }
    }
    const bool isData = field.Kind() == FieldKind::Data;
    // Only data fields mark the record modified, so checkBrowseMode cancels rather than posts an
    // edit that touched only calculated fields.
    if (isData)
        m_modified = true;
    // Calculated and lookup fields are recomputed after every data change, so they follow the
    // buffer while it is edited.
    if (isData && m_hasCalcFields)
        calculate(m_buffer, m_events.OnCalcFields);
    if (field.OnChange()) {
        const Field::FieldNotify change = field.OnChange();
        change(field);
    }
    notify(Notice::FieldData, &field);
    // Controls are told of the changed field, then of every non-data field that the recalculation
    // may have changed.
    if (isData && m_hasCalcFields) {
        for (Field *other : std::as_const(m_fields)) {
            if (other->Kind() != FieldKind::Data)
                notify(Notice::FieldData, other);
        }
    }
}

// ---------------------------------------------------------------------------
// Opening, rows and packets

void DataSet::resetRows()
{
    // Record numbers, statuses, originals, errors and the change log all restart empty, so
    // unapplied changes are discarded.
    m_records.clear();
    m_status.clear();
    m_originals.clear();
    m_errors.clear();
    m_log.clear();
    m_order.clear();
    m_view.clear();
    m_buffer.clear();
    m_cursor = -1;
    m_bof = m_eof = true;
    m_modified = false;
    m_insertBefore = m_insertViewIndex = -1;
    // The new generation makes every earlier bookmark invalid, and the version bump tells readers
    // that the rows changed.
    ++m_generation;
    ++m_version;
}

void DataSet::bindColumns(const QVector<RemoteColumn> &columns)
{
    // Where a refused record is read again: the table the server writes to,
    // by its key.
    for (const RemoteColumn &column : columns) {
        if (column.readOnly)
            continue;
        // The table of the first writable column becomes the update table.
        if (m_updateTable.isEmpty())
            m_updateTable = column.table;
        if (column.key)
            m_tableKeys << column.name;
    }
    // With no declared fields, or only fields built from an earlier result, fields are built from
    // these columns.
    if (m_fields.isEmpty() || m_dynamicFields) {
        dropDynamicFields();
        // Rows are found again by their key when the result has one from the
        // table written to; otherwise by every column that can be compared.
        bool hasKey = false;
        for (const RemoteColumn &column : columns)
            hasKey = hasKey || (column.key && !column.readOnly);
        try {
            for (const RemoteColumn &column : columns) {
                const FieldDataType type = fieldDataTypeFor(column.type);
                QString name = column.name;
                // Repeated column names get numeric suffixes. Three "ID" columns become ID, ID_1
                // and ID_2.
                for (int n = 1; m_fieldIndex.contains(name.toLower()); ++n)
                    name = column.name + QLatin1Char('_') + QString::number(n);
                Field *field = createField(name,
                                           type,
                                           type == FieldDataType::String ? column.size : 0,
                                           FieldKind::Data);
                ::ProviderFlags flags;
                // A read-only column gets no update or where flag, though it may still be a key.
                // If the result has a writable key column ID, then ID gets update, where and key,
                // and NAME gets update only. Without any key, every writable column that is not
                // memo or blob goes into the where clause.
                if (!column.readOnly) {
                    flags |= pfInUpdate;
                    if (hasKey ? column.key
                               : (type != FieldDataType::Memo && type != FieldDataType::Blob))
                        flags |= pfInWhere;
                }
                if (column.key)
                    flags |= pfInKey;
                field->SetProviderFlags(flags);
            }
        } catch (...) {
            // The flag is set even on failure, so that the caller's dropDynamicFields removes the
            // fields already created.
            m_dynamicFields = true;
            throw;
        }
        m_dynamicFields = true;
        m_columnOfField.resize(columns.size());
        for (int i = 0; i < columns.size(); ++i)
            m_columnOfField[i] = i;
        m_directRows = true;
        return;
    }
    QHash<QString, int> columnIndex;
    // The map is filled from the last column to the first, so when names repeat, the first column
    // wins.
    for (int i = int(columns.size()) - 1; i >= 0; --i)
        columnIndex.insert(columns.at(i).name.toLower(), i);
    m_columnOfField.fill(-1, m_fields.size());
    // Rows can be taken as they come only when the counts match and every field is a data field at
    // its own column position.
    m_directRows = m_fields.size() == columns.size();
    for (Field *field : std::as_const(m_fields)) {
        if (field->Kind() != FieldKind::Data) {
            m_directRows = false;
            continue;
        }
        const int column = columnIndex.value(field->FieldName().toLower(), -1);
        if (column < 0 && !(field->ProviderFlags() & pfInUpdate)) {
            // A display column ("a…") that this statement does not join in
            // (a bill list gives fewer than the bill opener): it stays empty.
            m_directRows = false;
            continue;
        }
        if (column < 0)
            throw DataError(QStringLiteral("找不到字段 %1").arg(field->FieldName()));
        m_columnOfField[field->Index()] = column;
        m_directRows = m_directRows && column == field->Index();
        // The server cannot write a column of another table.
        if (columns.at(column).readOnly)
            field->SetProviderFlags(field->ProviderFlags()
                                    & ~::ProviderFlags(pfInUpdate | pfInWhere));
    }
}

// Records are only ever appended or marked, never removed. A record number therefore stays valid
// as a bookmark until the rows are reset.
int DataSet::addRecord(QVector<QVariant> &&values, Status status)
{
    const int record = int(m_records.size());
    m_records.append(std::move(values));
    m_status.append(status);
    return record;
}

void DataSet::appendRows(QVector<QVector<QVariant>> &&rows)
{
    const int first = int(m_records.size());
    const int count = int(m_fields.size());
    if (m_records.isEmpty()) { // later packets grow the vectors geometrically
        m_records.reserve(rows.size());
        m_status.reserve(rows.size());
        m_order.reserve(rows.size());
    }
    // While the dataset opens, its state is still Inactive and the view is built afterwards by
    // rebuildView. While it is open, rows go straight into the view only if no filter or sort
    // needs a rebuild.
    const bool toView = m_state != DataSetState::Inactive && viewIsPlain();
    auto normalized = [this](int i, const QVariant &value) -> QVariant {
        // A null pointer value from the connection is stored as Null.
        if (value.typeId() == QMetaType::Nullptr)
            return QVariant();
        return m_fields.at(i)->convert(value, false);
    };
    for (QVector<QVariant> &row : rows) {
        QVector<QVariant> values;
        // The row vector is taken over as is, padded or cut to the field count, and only values
        // whose storage type differs are converted.
        if (m_directRows) {
            values = std::move(row);
            if (values.size() != count)
                values.resize(count);
            for (int i = 0; i < count; ++i) {
                const QVariant &value = std::as_const(values).at(i);
                if (value.isValid() && value.typeId() != m_storageTypes.at(i))
                    values[i] = normalized(i, value);
            }
        } else {
            // Fields with no column, or with a column beyond the row, stay Null.
            values.resize(count);
            for (int i = 0; i < count; ++i) {
                const int column = m_columnOfField.value(i, -1);
                if (column < 0 || column >= row.size())
                    continue;
                const QVariant &value = std::as_const(row).at(column);
                values[i] = !value.isValid() || value.typeId() == m_storageTypes.at(i)
                                ? value
                                : normalized(i, value);
            }
        }
        const int record = addRecord(std::move(values), StUnmodified);
        m_order.append(record);
        if (toView)
            m_view.append(record);
    }
    // Only the records just added are calculated.
    calculateRange(first);
}

void DataSet::calculate(QVector<QVariant> &values, const DataSetNotifyEvent &onCalc)
{
    // PeekScope switches to the CalcFields state and points fieldValue at values, so reads and
    // writes inside OnCalcFields go to this record.
    PeekScope scope(*this, DataSetState::CalcFields, &values);
    for (Field *field : std::as_const(m_fields)) {
        const int i = field->Index();
        if (field->Kind() == FieldKind::Calculated) {
            // Calculated fields restart as Null on every pass, so a handler that skips one leaves
            // it empty.
            values[i] = QVariant();
        } else if (field->Kind() == FieldKind::Lookup && field->LookupDataSet()) {
            DataSet *source = field->LookupDataSet();
            QVariantList keys;
            for (const QString &key : splitNames(field->KeyFields()))
                keys << values.at(FieldByName(key)->Index());
            QVariant found;
            // A lookup on the dataset itself, on an inactive source, or with no key fields yields
            // Null. Several key fields are passed to Lookup as one list.
            if (source != this && source->Active() && !keys.isEmpty())
                found = source->Lookup(field->LookupKeyFields(),
                                       keys.size() == 1 ? keys.first() : QVariant(keys),
                                       field->LookupResultField());
            const auto converted = Field::convertValue(field->DataType(), found);
            // A found value that cannot be converted to the lookup field's type is stored as Null.
            values[i] = converted ? *converted : QVariant();
        }
    }
    if (onCalc)
        onCalc(*this);
}

void DataSet::calculateRange(int firstRecord)
{
    if (!m_hasCalcFields)
        return;
    // The handler is copied once, so one handler serves the whole range.
    const DataSetNotifyEvent onCalc = m_events.OnCalcFields;
    for (int record = firstRecord; record < m_records.size(); ++record)
        calculate(m_records[record], onCalc);
}

bool DataSet::fetchMore()
{
    if (m_allFetched)
        return false;
    if (!m_connection || m_serverCursor == 0) {
        m_allFetched = true;
        return false;
    }
    RemotePacket packet = m_connection->fetch(m_serverCursor, m_packetRecords);
    const int before = int(m_records.size());
    // An eof packet ends fetching. A packet that is not eof but has no rows closes the server
    // cursor, so the next fetchMore does not ask again.
    if (packet.eof) {
        m_allFetched = true;
        m_serverCursor = 0;
    } else if (packet.rows.isEmpty()) {
        closeServerCursor();
    } else {
        m_serverCursor = packet.cursor;
    }
    appendRows(std::move(packet.rows));
    // Returns false when no rows arrived, which ends the loops in fetchAll and ensureRow.
    if (m_records.size() == before)
        return false;
    if (!viewIsPlain())
        rebuildView(currentRecord());
    rowsChanged();
    return true;
}

void DataSet::fetchAll()
{
    while (fetchMore()) {
    }
}

void DataSet::ensureRow(int viewIndex)
{
    // Fetches until the view holds viewIndex or the server has no more rows. The view may still be
    // shorter afterwards.
    while (viewIndex >= m_view.size() && fetchMore()) {
    }
}

void DataSet::closeServerCursor()
{
    const qint64 cursor = m_serverCursor;
    // The state is cleared before the server is asked, so a failing closeCursor still leaves no
    // cursor behind.
    m_serverCursor = 0;
    m_allFetched = true;
    if (cursor != 0 && m_connection) {
        try {
            m_connection->closeCursor(cursor);
        } catch (const DataError &) {
            // the server forgets abandoned cursors by itself
        }
    }
}

void DataSet::prepareView()
{
    m_filterNode = FilterNode::parse(m_filterText, *this);
    // A named index takes precedence over IndexFieldNames.
    const IndexDef *index = m_indexName.isEmpty() ? nullptr : findIndex(m_indexName);
    m_sortKeys = index ? sortKeysFor(index->fields, index->descFields)
                       : sortKeysFor(m_indexFieldNames, QString());
}

void DataSet::Open()
{
    if (m_state != DataSetState::Inactive)
        return;
    // BeforeOpen runs before the connection check, so handlers can prepare or open other datasets
    // first.
    fire(m_events.BeforeOpen);
    if (!m_connection)
        throw DataError(QStringLiteral("数据集 %1 没有连接到服务器").arg(name()));
    RemoteResult result = m_connection->open(m_providerName, m_commandText, m_packetRecords);
    m_allFetched = result.first.eof;
    m_serverCursor = result.first.eof ? 0 : result.first.cursor;
    openRows([&] {
        bindColumns(result.columns);
        prepareView();
        appendRows(std::move(result.first.rows));
        // A filtered or sorted view needs every row, so everything is fetched while opening.
        if (!viewIsPlain())
            fetchAll();
    });
}

void DataSet::openRows(const std::function<void()> &fill)
{
    try {
        resetRows();
        m_updateTable.clear();
        m_tableKeys.clear();
        // Any exception from fill leaves the dataset Inactive. The server cursor is closed, the
        // rows are reset, and fields built from the result are dropped.
        fill();
        rebuildView(-1);
    } catch (...) {
        closeServerCursor();
        resetRows();
        dropDynamicFields();
        throw;
    }
    m_state = DataSetState::Browse;
    // An open dataset starts on its first row, or on none when empty. AfterOpen fires before
    // AfterScroll.
    m_cursor = m_view.isEmpty() ? -1 : 0;
    m_bof = true;
    m_eof = m_view.isEmpty();
    notify(Notice::State);
    rowsChanged();
    fire(m_events.AfterOpen);
    fire(m_events.AfterScroll);
}

void DataSet::Close()
{
    if (m_state == DataSetState::Inactive)
        return;
    // BeforeClose fires while the rows are still readable.
    fire(m_events.BeforeClose);
    closeServerCursor();
    m_state = DataSetState::Inactive;
    resetRows();
    dropDynamicFields();
    notify(Notice::State);
    rowsChanged();
    fire(m_events.AfterClose);
}

qint64 DataSet::Execute()
{
    if (!m_connection)
        throw DataError(QStringLiteral("数据集 %1 没有连接到服务器").arg(name()));
    // Needs no open dataset and leaves the rows as they are. Returns the count the server reports.
    return m_connection->execute(m_providerName, m_commandText);
}

void DataSet::CreateDataSet()
{
    // Opens a local dataset over the declared fields with no rows and no server cursor.
    Close();
    if (m_fields.isEmpty())
        throw DataError(QStringLiteral("数据集 %1 没有定义字段，不能创建").arg(name()));
    fire(m_events.BeforeOpen);
    openRows([this] {
        prepareView();
        m_allFetched = true;
        m_serverCursor = 0;
    });
}

void DataSet::EmptyDataSet()
{
    checkActive();
    // Rows and the change log are discarded, including any edit in progress, without the cancel
    // handlers.
    const bool wasEditing = m_state != DataSetState::Browse;
    closeServerCursor();
    resetRows();
    m_state = DataSetState::Browse;
    if (wasEditing)
        notify(Notice::State);
    rowsChanged();
}

// ---------------------------------------------------------------------------
// Cursor

int DataSet::currentRecord() const
{
    // Returns -1 when the cursor is on no row.
    return m_cursor >= 0 && m_cursor < m_view.size() ? m_view.at(m_cursor) : -1;
}

void DataSet::moveTo(int viewIndex)
{
    // A Scroll notice goes out only when the cursor actually moves.
    if (viewIndex == m_cursor)
        return;
    m_cursor = viewIndex;
    notify(Notice::Scroll);
}

bool DataSet::collectPendingInput()
{
    // Sent even while controls are disabled: typed text must not be lost.
    const QList<QPointer<DataSource>> sources = m_sources;
    for (const QPointer<DataSource> &source : sources) {
        if (source && !source->collectPendingInput())
            return false;
    }
    return true;
}

void DataSet::checkBrowseMode()
{
    // A pending edit is posted if a data field changed and cancelled otherwise. A source that
    // refuses its input aborts the move.
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert) {
        if (!collectPendingInput())
            throw AbortError();
        if (m_modified)
            Post();
        else
            Cancel();
    }
}

void DataSet::First()
{
    checkActive();
    checkBrowseMode();
    fire(m_events.BeforeScroll);
    // Only the first packet is needed to reach row 0.
    ensureRow(0);
    moveTo(m_view.isEmpty() ? -1 : 0);
    m_bof = true;
    m_eof = m_view.isEmpty();
    fire(m_events.AfterScroll);
}

void DataSet::Last()
{
    checkActive();
    checkBrowseMode();
    fire(m_events.BeforeScroll);
    // The last row is known only after every packet has been fetched.
    fetchAll();
    moveTo(int(m_view.size()) - 1);
    m_eof = true;
    m_bof = m_view.isEmpty();
    fire(m_events.AfterScroll);
}

int DataSet::MoveBy(int distance)
{
    checkActive();
    checkBrowseMode();
    fire(m_events.BeforeScroll);
    int moved = 0;
    // Moving forward at eof, or backward at bof, moves nothing and returns 0, though both scroll
    // events still fire. With 10 rows loaded, the cursor at 8 and 12 rows on the server, MoveBy(5)
    // targets 13, fetches the rest, stops at 11, sets eof and returns 3. With the cursor at 2,
    // MoveBy(-5) stops at 0, sets bof and returns -2.
    if ((distance > 0 && !m_eof) || (distance < 0 && !m_bof)) {
        m_bof = m_eof = false;
        const qint64 target = qint64(m_cursor) + distance;
        int to = 0;
        if (distance > 0) {
            // The target is clamped to INT_MAX before it is narrowed to int.
            ensureRow(int(qMin<qint64>(target, INT_MAX)));
            to = int(qMin<qint64>(target, m_view.size() - 1));
            m_eof = to < target;
        } else {
            to = int(qMax<qint64>(target, m_view.isEmpty() ? -1 : 0));
            m_bof = to > target;
        }
        moved = to - m_cursor;
        moveTo(to);
    }
    fire(m_events.AfterScroll);
    return moved;
}

int DataSet::RecNo() const
{
    // Numbers are 1-based. During an insert, the number is the position where the new row will
    // appear.
    if (m_state == DataSetState::Insert)
        return m_insertViewIndex + 1;
    if (m_state == DataSetState::Inactive || m_cursor < 0)
        return 0;
    return m_cursor + 1;
}

void DataSet::SetRecNo(int recNo)
{
    checkActive();
    checkBrowseMode();
    // Out-of-range numbers are clamped: 0 goes to the first row, and a number past the end goes to
    // the last row.
    ensureRow(qMax(recNo, 1) - 1);
    if (m_view.isEmpty())
        return;
    const int to = qBound(0, recNo - 1, int(m_view.size()) - 1);
    if (to == m_cursor)
        return;
    fire(m_events.BeforeScroll);
    moveTo(to);
    m_bof = m_eof = false;
    fire(m_events.AfterScroll);
}

int DataSet::RecordCount()
{
    if (!Active())
        return 0;
    // Counts the visible rows, which means fetching every packet first.
    fetchAll();
    return int(m_view.size());
}

// Reads a row without moving the cursor. While read runs, field values come from that row, and the
// state stays as it was.
bool DataSet::PeekRow(int row, const std::function<void()> &read)
{
    if (!Active() || row < 0)
        return false;
    ensureRow(row);
    if (row >= m_view.size())
        return false;
    PeekScope scope(*this, m_state, &m_records[m_view.at(row)]);
    read();
    return true;
}

bool DataSet::IsEmpty()
{
    if (!Active())
        return true;
    // A row being inserted counts, so the dataset is not empty.
    if (m_state == DataSetState::Insert)
        return false;
    ensureRow(0);
    return m_view.isEmpty();
}

DataSet::Bookmark DataSet::GetBookmark() const
{
    // A bookmark is a record number plus the rows' generation, so reopening or emptying the
    // dataset invalidates it.
    return {currentRecord(), m_generation};
}

bool DataSet::BookmarkValid(const Bookmark &bookmark) const
{
    // A record that has been filtered out or deleted is no longer in the view, so its bookmark is
    // invalid.
    return Active() && bookmark.generation == m_generation && bookmark.record >= 0
           && m_view.contains(bookmark.record);
}

void DataSet::GotoBookmark(const Bookmark &bookmark)
{
    checkActive();
    checkBrowseMode();
    const int at = bookmark.generation == m_generation && bookmark.record >= 0
                       ? int(m_view.indexOf(bookmark.record))
                       : -1;
    if (at < 0)
        throw DataError(QStringLiteral("数据集 %1 中找不到书签所指的记录").arg(name()));
    fire(m_events.BeforeScroll);
    moveTo(at);
    m_bof = m_eof = false;
    fire(m_events.AfterScroll);
}

QVector<int> DataSet::findRecords(const QString &keyFields,
                                  const QVariant &keyValues,
                                  LocateOptions options,
                                  bool firstOnly)
{
    checkActive();
    const QStringList names = splitNames(keyFields);
    if (names.isEmpty())
        throw DataError(QStringLiteral("数据集 %1 的查找没有给出字段").arg(name()));
    // One key field takes keyValues as given, and several take it as a list of the same length.
    // The result holds view positions in view order, after fetching every row.
    const QVariantList values = names.size() == 1 ? QVariantList{keyValues} : keyValues.toList();
    if (values.size() != names.size())
        throw DataError(QStringLiteral("数据集 %1 的查找字段与查找值个数不一致").arg(name()));
    struct Key
    {
        int field;
        bool text;
        QVariant value; // Null: the field must be Null
    };
    QVector<Key> keys;
    for (int i = 0; i < names.size(); ++i) {
        const Field *field = FieldByName(names.at(i));
        const bool text = field->DataType() == FieldDataType::String
                          || field->DataType() == FieldDataType::Memo;
        QVariant value = values.at(i);
        if (value.isValid() && !text) {
            const auto converted = Field::convertValue(field->DataType(), value);
            // A key that cannot be converted to a non-text field's type matches nothing.
            if (!converted)
                return {}; // no record can hold a value of another type
            value = *converted;
        } else if (value.isValid()) {
            value = valueText(value);
        }
        keys.append({field->Index(), text, value});
    }
    const Qt::CaseSensitivity cs = options.testFlag(LocateOption::CaseInsensitive)
                                       ? Qt::CaseInsensitive
                                       : Qt::CaseSensitive;
    const bool partial = options.testFlag(LocateOption::PartialKey);
    fetchAll();
    QVector<int> found;
    for (int at = 0; at < m_view.size(); ++at) {
        const QVector<QVariant> &record = m_records.at(m_view.at(at));
        bool match = true;
        for (const Key &key : std::as_const(keys)) {
            const QVariant &value = record.at(key.field);
            // A Null key matches Null or empty text. A Null value matches an empty text key. Text
            // keys compare whole, or as a prefix with PartialKey. For example, "Zh" with
            // PartialKey and CaseInsensitive matches "zhang".
            if (!key.value.isValid()) {
                match = !value.isValid() || (key.text && value.toString().isEmpty());
            } else if (!value.isValid()) {
                match = key.text && key.value.toString().isEmpty();
            } else if (key.text) {
                const QString text = value.toString();
                const QString wanted = key.value.toString();
                match = partial ? text.startsWith(wanted, cs) : text.compare(wanted, cs) == 0;
            } else {
                match = compareValues(value, key.value) == 0;
            }
            if (!match)
                break;
        }
        if (match) {
            found.append(at);
            if (firstOnly)
                break;
        }
    }
    return found;
}

bool DataSet::Locate(const QString &keyFields, const QVariant &keyValues, LocateOptions options)
{
    checkActive();
    checkBrowseMode();
    // An edit in progress is posted or cancelled first, since the cursor may move.
    const QVector<int> found = findRecords(keyFields, keyValues, options, true);
    if (found.isEmpty())
        return false;
    fire(m_events.BeforeScroll);
    moveTo(found.first());
    m_bof = m_eof = false;
    fire(m_events.AfterScroll);
    return true;
}

QVariant DataSet::Lookup(const QString &keyFields,
                         const QVariant &keyValues,
                         const QString &resultFields)
{
    // Does not move the cursor or end an edit. An inactive dataset returns Null.
    if (!Active())
        return QVariant();
    const QVector<int> found = findRecords(keyFields, keyValues, {}, true);
    const QStringList names = splitNames(resultFields);
    QVariantList results;
    // Every result field is checked by FieldByName even when nothing matched, so an unknown name
    // throws.
    for (const QString &field : names) {
        const int index = FieldByName(field)->Index();
        results << (found.isEmpty() ? QVariant() : m_records.at(m_view.at(found.first())).at(index));
    }
    if (found.isEmpty())
        return QVariant();
    // One result field gives its value, and several give a list.
    return results.size() == 1 ? results.first() : QVariant(results);
}

// ---------------------------------------------------------------------------
// Editing

void DataSet::beginInsert(bool append)
{
    checkActive();
    checkBrowseMode();
    fire(m_events.BeforeInsert);
    fire(m_events.BeforeScroll);
    // Appending fetches every row so the new row goes after the true last row. Inserting places it
    // before the current record, or at the end when there is none.
    if (append)
        fetchAll();
    m_buffer = QVector<QVariant>(m_fields.size());
    const int current = currentRecord();
    m_insertBefore = append || current < 0 ? -1 : current;
    m_insertViewIndex = append ? int(m_view.size()) : qMax(m_cursor, 0);
    m_state = DataSetState::Insert;
    m_modified = false;
    try {
        if (m_hasCalcFields)
            calculate(m_buffer, m_events.OnCalcFields);
        fire(m_events.OnNewRecord);
    } catch (...) {
        // If the calculation or OnNewRecord throws, the insert is undone and the dataset returns
        // to Browse.
        m_buffer.clear();
        m_state = DataSetState::Browse;
        m_modified = false;
        throw;
    }
    m_modified = false; // defaults are no change of the user's
    notify(Notice::State);
    rowsChanged();
    fire(m_events.AfterInsert);
    fire(m_events.AfterScroll);
}

void DataSet::Append()
{
    beginInsert(true);
}

void DataSet::Insert()
{
    beginInsert(false);
}

void DataSet::Edit()
{
    checkActive();
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert)
        return;
    // An empty dataset turns Edit into Insert.
    ensureRow(0);
    if (m_view.isEmpty()) {
        Insert();
        return;
    }
    fire(m_events.BeforeEdit);
    // BeforeEdit may move or end the state, and then no edit starts.
    if (m_state != DataSetState::Browse || currentRecord() < 0)
        return;
    m_buffer = m_records.at(currentRecord());
    m_state = DataSetState::Edit;
    m_modified = false;
    notify(Notice::State);
    fire(m_events.AfterEdit);
}

void DataSet::checkRequired() const
{
    for (const Field *field : std::as_const(m_fields)) {
        if (!field->Required() || field->Kind() != FieldKind::Data)
            continue;
        const QVariant &value = m_buffer.at(field->Index());
        // Only data fields are checked. Null and empty strings fail, while zero or false pass.
        if (!value.isValid() || (value.typeId() == QMetaType::QString && value.toString().isEmpty()))
            throw DataError(QStringLiteral("%1不能为空").arg(field->DisplayLabel()));
    }
}

void DataSet::Post()
{
    checkActive();
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
        return;
    if (!collectPendingInput())
        throw AbortError();
    fire(m_events.BeforePost);
    // BeforePost may itself post or cancel, and then there is nothing left to do.
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
        return;
    for (;;) {
        try {
            checkRequired();
            break;
        } catch (const DataError &error) {
            if (!m_events.OnPostError)
                throw;
            const auto handler = m_events.OnPostError;
            const DataAction action = handler(*this, error);
            if (action == DataAction::Abort)
                Abort();
            // Any action other than Abort or Fail runs the check again, so a handler that fills
            // the missing field lets the post continue.
            if (action == DataAction::Fail)
                throw;
        }
    }
    if (m_hasCalcFields)
        calculate(m_buffer, m_events.OnCalcFields);

    const bool inserting = m_state == DataSetState::Insert;
    int record = -1;
    if (inserting) {
        record = addRecord(std::move(m_buffer), StInserted);
        // A new record enters the order just before the record that was current when the insert
        // began, or at the end.
        const int at = m_insertBefore >= 0 ? int(m_order.indexOf(m_insertBefore)) : -1;
        if (at < 0)
            m_order.append(record);
        else
            m_order.insert(at, record);
        m_log.append(record);
    } else {
        record = currentRecord();
        QVector<QVariant> &stored = m_records[record];
        bool dataChanged = false;
        bool anyChanged = false;
        for (const Field *field : std::as_const(m_fields)) {
            const int i = field->Index();
            if (stored.at(i) != m_buffer.at(i)) {
                anyChanged = true;
                dataChanged = dataChanged || field->Kind() == FieldKind::Data;
            }
        }
        // Originals are saved and the record logged only on its first data change. Later edits of
        // a modified record keep the first originals. A change to calculated values alone is
        // stored but not logged.
        if (dataChanged && m_status.at(record) == StUnmodified) {
            m_originals.insert(record, stored);
            m_status[record] = StModified;
            m_log.append(record);
        }
        if (anyChanged)
            stored = std::move(m_buffer);
    }
    m_buffer.clear();
    m_state = DataSetState::Browse;
    m_modified = false;
    placeRecord(record, inserting ? -1 : m_cursor, inserting ? m_insertViewIndex : m_cursor);
    m_bof = m_eof = m_view.isEmpty();
    notify(Notice::State);
    rowsChanged();
    fire(m_events.AfterPost);
}

void DataSet::Cancel()
{
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
        return;
    fire(m_events.BeforeCancel);
    // BeforeCancel may already have ended the edit.
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
        return;
    const bool inserting = m_state == DataSetState::Insert;
    m_buffer.clear();
    m_state = DataSetState::Browse;
    m_modified = false;
    notify(Notice::State);
    // A cancelled insert removes a row the controls were showing, while a cancelled edit only
    // restores field values.
    if (inserting)
        rowsChanged();
    else
        notify(Notice::FieldData);
    fire(m_events.AfterCancel);
}

void DataSet::Delete()
{
    checkActive();
    if (m_state == DataSetState::Insert) {
        Cancel();
        return;
    }
    if (currentRecord() < 0)
        throw DataError(QStringLiteral("数据集 %1 中没有记录，不能删除").arg(name()));
    fire(m_events.BeforeDelete);
    fire(m_events.BeforeScroll);
    if (m_state == DataSetState::Edit) {
        m_buffer.clear();
        m_state = DataSetState::Browse;
        m_modified = false;
        notify(Notice::State);
    }
    const int record = currentRecord();
    if (record < 0)
        return;
    // A record that was unmodified keeps its original values and enters the log. A modified record
    // is already logged with its originals, so only its status changes.
    switch (m_status.at(record)) {
    case StInserted: // never reached the server: gone without a trace
        m_status[record] = StRemoved;
        m_records[record] = QVector<QVariant>();
        m_order.removeOne(record);
        m_log.removeOne(record);
        m_errors.remove(record);
        break;
    case StUnmodified:
        m_originals.insert(record, m_records.at(record));
        m_status[record] = StDeleted;
        m_log.append(record);
        break;
    default:
        m_status[record] = StDeleted;
        break;
    }
    // The next row slides into the cursor's place, or the cursor falls back to the last row.
    m_view.remove(m_cursor);
    if (m_cursor >= m_view.size())
        m_cursor = int(m_view.size()) - 1;
    if (m_view.isEmpty()) {
        // If the visible rows ran out, more packets are fetched before the dataset is declared
        // empty.
        ensureRow(0);
        m_cursor = m_view.isEmpty() ? -1 : 0;
    }
    m_bof = m_eof = m_view.isEmpty();
    rowsChanged();
    notify(Notice::Scroll);
    fire(m_events.AfterDelete);
    fire(m_events.AfterScroll);
}

void DataSet::AppendRecord(const QVariantList &values)
{
    Append();
    try {
        // Values are assigned by field position. Non-data fields are skipped, and extra values are
        // ignored.
        for (int i = 0; i < values.size() && i < m_fields.size(); ++i) {
            if (m_fields.at(i)->Kind() == FieldKind::Data)
                m_fields.at(i)->SetValue(values.at(i));
        }
        Post();
    } catch (...) {
        // Any failure, including one from Post, cancels the appended row before rethrowing.
        Cancel();
        throw;
    }
}

// ---------------------------------------------------------------------------
// Data sources

void DataSet::notify(Notice notice, Field *field)
{
    // No notice goes out while controls are disabled. EnableControls sends a catch-up notice.
    if (m_disableCount > 0)
        return;
    // The list is copied because a source may detach while it handles the notice.
    const QList<QPointer<DataSource>> sources = m_sources;
    for (const QPointer<DataSource> &source : sources) {
        if (source)
            source->notify(notice, field);
    }
}

void DataSet::rowsChanged()
{
    ++m_version;
    notify(Notice::Rows);
}

void DataSet::DisableControls()
{
    // Calls nest, and the state is remembered only at the outermost call.
    if (m_disableCount++ == 0)
        m_disabledState = m_state;
}

void DataSet::EnableControls()
{
    // Extra calls are ignored. On the last one, a State notice goes out only if the state changed
    // in between, and a Rows notice always goes out.
    if (m_disableCount == 0 || --m_disableCount > 0)
        return;
    if (m_state != m_disabledState)
        notify(Notice::State);
    notify(Notice::Rows);
}

void DataSet::attachSource(DataSource *source)
{
    // A source is attached once, however often it is attached again.
    if (!m_sources.contains(source))
        m_sources.append(source);
}

void DataSet::detachSource(DataSource *source)
{
    // Destroyed sources are pruned at the same time.
    m_sources.removeIf(
        [source](const QPointer<DataSource> &s) { return s.isNull() || s == source; });
}
