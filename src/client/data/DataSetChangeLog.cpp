/*
 * Tracks every edit since the last apply or merge so that it can be sent to the server, undone or
 * accepted. Each record number has a status in m_status and a value row in m_records. Modified and
 * deleted records keep their pre-edit values in m_originals, and refused records keep a message in
 * m_errors. m_log lists the changed records and m_order holds the physical order. Every public
 * operation changes these together, calls compact() to drop settled entries, then calls
 * rebuildView and rowsChanged. A restore point copies all of this state and is valid only for the
 * same m_generation.
 */
#include "client/data/DataSetInternal.h"

using namespace DataSetDetail;

// ---------------------------------------------------------------------------
// Change log: the records changed since the last apply, with their original
// values, and their apply to the server in one request under the
// maximum-error rule; refused records keep their changes and their reason.

RecordStatus DataSet::UpdateStatus() const
{
    // While an insert is being edited, the new row reports Inserted before it has an entry in
    // m_status.
    if (m_state == DataSetState::Insert)
        return RecordStatus::Inserted;
    const int record = currentRecord();
    // With no current record, for example when the view is empty, the status is Unmodified.
    if (record < 0)
        return RecordStatus::Unmodified;
    switch (m_status.at(record)) {
    case StModified:
        return RecordStatus::Modified;
    case StInserted:
        return RecordStatus::Inserted;
    case StDeleted:
        return RecordStatus::Deleted;
    default:
        return RecordStatus::Unmodified;
    }
}

QString DataSet::updateErrorMessage() const
{
    // value() yields an empty string for any record without a refused-apply message, including
    // record -1.
    return m_errors.value(currentRecord());
}

// Makes one record's change the new baseline: edits and inserts become Unmodified, and deletions
// become StRemoved with their values freed so compact() can drop them. m_log itself is left to the
// caller.
void DataSet::mergeRecord(int record)
{
    switch (m_status.at(record)) {
    case StModified:
    case StInserted:
        m_status[record] = StUnmodified;
        break;
    case StDeleted:
        m_status[record] = StRemoved;
        m_records[record] = QVector<QVariant>();
        break;
    default:
        break;
    }
    m_originals.remove(record);
    m_errors.remove(record);
}

// Undoes one record: an insertion becomes StRemoved, while a modified or deleted record gets its
// original values back. take() also drops the entry from m_originals.
void DataSet::revertRecord(int record)
{
    switch (m_status.at(record)) {
    case StInserted:
        m_status[record] = StRemoved;
        m_records[record] = QVector<QVariant>();
        break;
    case StModified:
    case StDeleted:
        m_records[record] = m_originals.take(record);
        m_status[record] = StUnmodified;
        // Calculated fields are recomputed from the restored values.
        if (m_hasCalcFields)
            calculate(m_records[record], m_events.OnCalcFields);
        break;
    default:
        break;
    }
    m_errors.remove(record);
}

void DataSet::compact()
{
    // m_log keeps only records that still carry a change, so a record refused by the server stays
    // logged while merged and reverted ones leave.
    m_order.removeIf([this](int record) { return m_status.at(record) == StRemoved; });
    m_log.removeIf([this](int record) {
        const quint8 status = m_status.at(record);
        return status == StRemoved || status == StUnmodified;
    });
}

void DataSet::CancelUpdates()
{
    if (!Active())
        return;
    // A pending edit or insert is dropped before the logged records are reverted.
    Cancel();
    const int keep = currentRecord();
    for (int record : std::as_const(m_log))
        revertRecord(record);
    m_log.clear();
    compact();
    rebuildView(keep);
    rowsChanged();
}

void DataSet::RevertRecord()
{
    checkActive();
    Cancel();
    const int record = currentRecord();
    // A record with no change, or no current record at all, leaves nothing to revert.
    if (record < 0 || m_status.at(record) == StUnmodified)
        return;
    revertRecord(record);
    compact();
    rebuildView(record);
    rowsChanged();
}

void DataSet::MergeChangeLog()
{
    if (!Active())
        return;
    checkBrowseMode();
    for (int record : std::as_const(m_log))
        mergeRecord(record);
    m_log.clear();
    compact();
    rowsChanged();
}

// Returns the server's error count. All logged changes go in one request, and each record is then
// settled on its own according to the result.
int DataSet::ApplyUpdates(int maxErrors, ApplyLog log)
{
    checkActive();
    checkBrowseMode();
    // A missing connection throws before BeforeApplyUpdates fires.
    if (!m_connection)
        throw DataError(QStringLiteral("数据集 %1 没有连接到服务器").arg(name()));
    fire(m_events.BeforeApplyUpdates);
    // With an empty log both events still fire, and the server is not contacted.
    if (m_log.isEmpty()) {
        fire(m_events.AfterApplyUpdates);
        return 0;
    }

    // fields and sent are filled in step, so fields[i] describes sent[i]. Only data fields marked
    // for update or where are included.
    QVector<ChangeField> fields;
    QVector<const Field *> sent;
    for (const Field *field : std::as_const(m_fields)) {
        const ::ProviderFlags flags = field->ProviderFlags();
        if (field->Kind() != FieldKind::Data || !(flags & (pfInUpdate | pfInWhere)))
            continue; // display-only: never reaches the server
        fields.append({field->FieldName(),
                       flags.testFlag(pfInUpdate),
                       flags.testFlag(pfInWhere),
                       flags.testFlag(pfInKey)});
        sent.append(field);
    }
    // Builds the where values from the pre-edit row, so the server can find the row as it was when
    // it was read.
    auto whereValues = [&](const QVector<QVariant> &original) {
        QVector<QPair<QString, QVariant>> values;
        for (const Field *field : std::as_const(sent)) {
            if (field->ProviderFlags().testFlag(pfInWhere))
                values.append({field->FieldName(), original.at(field->Index())});
        }
        return values;
    };

    QVector<ChangeRecord> records;
    QVector<int> sentRecords;
    QVector<int> unchanged;
    for (int record : std::as_const(m_log)) {
        const QVector<QVariant> &values = m_records.at(record);
        ChangeRecord change;
        switch (m_status.at(record)) {
        case StInserted:
            change.kind = ChangeRecord::Insert;
            for (const Field *field : std::as_const(sent)) {
                // An insert sends only update fields that have a value, so Null fields are left
                // out of the statement.
                if (field->ProviderFlags().testFlag(pfInUpdate)
                    && values.at(field->Index()).isValid())
                    change.newValues.append({field->FieldName(), values.at(field->Index())});
            }
            break;
        case StModified: {
            change.kind = ChangeRecord::Modify;
            const QVector<QVariant> &original = m_originals[record];
            for (const Field *field : std::as_const(sent)) {
                const int i = field->Index();
                // Only changed update fields are sent. For example, if the price goes from 10 to
                // 12 and the name stays the same, only the price is sent.
                if (field->ProviderFlags().testFlag(pfInUpdate) && values.at(i) != original.at(i))
                    change.newValues.append({field->FieldName(), values.at(i)});
            }
            if (change.newValues.isEmpty()) { // changed back, or only display fields
                unchanged.append(record);
                continue;
            }
            change.oldValues = whereValues(original);
            break;
        }
        case StDeleted:
            change.kind = ChangeRecord::Delete;
            // A delete carries only the where values of its original row.
            change.oldValues = whereValues(m_originals[record]);
            break;
        default:
            // Logged records that are Unmodified or StRemoved are not sent; compact() removes them
            // from the log.
            continue;
        }
        records.append(change);
        sentRecords.append(record);
    }

    ApplyResult result;
    if (!records.isEmpty())
        result = m_connection->apply(m_providerName, m_commandText, fields, records, maxErrors);

    QHash<int, QString> refused;
    // error.index is a position in records, which sentRecords maps back to a record number.
    // Indices outside that range are ignored.
    for (const ApplyError &error : std::as_const(result.errors)) {
        if (error.index >= 0 && error.index < sentRecords.size())
            refused.insert(sentRecords.at(error.index), error.message);
    }
    // A refused record keeps its change and its message. Other records are merged only when the
    // server reports the batch applied and log is Merge; otherwise they stay in the log.
    for (int record : std::as_const(sentRecords)) {
        if (refused.contains(record))
            m_errors.insert(record, refused.value(record));
        else if (result.applied && log == ApplyLog::Merge)
            mergeRecord(record);
        else
            m_errors.remove(record); // undone with the rest; nothing wrong with it
    }
    // Records whose edits cancelled out are merged whatever the server answered.
    for (int record : std::as_const(unchanged))
        mergeRecord(record);
    compact();

    // Reconciliation sees the refused map only after the accepted records have been merged and
    // compacted.
    if (m_events.OnReconcileError)
        reconcile(sentRecords, refused);
    rebuildView(currentRecord());
    rowsChanged();
    fire(m_events.AfterApplyUpdates);
    return result.errorCount;
}

// Returns the rows as they were before any change: unmodified rows as they stand, and modified or
// deleted rows from their originals. Inserted and removed records are left out. fetchAll() runs
// first so rows not yet fetched are included.
QVector<QVector<QVariant>> DataSet::OriginalRows()
{
    QVector<QVector<QVariant>> rows;
    if (!Active())
        return rows;
    fetchAll();
    for (int record : std::as_const(m_order)) {
        switch (m_status.at(record)) {
        case StUnmodified:
            rows.append(m_records.at(record));
            break;
        case StModified:
        case StDeleted:
            rows.append(m_originals.value(record));
            break;
        default:
            break;
        }
    }
    return rows;
}

// Copies all change-log state after fetching every row, together with m_generation so that Restore
// can reject a point taken before a reopen.
DataSet::RestorePoint DataSet::TakeRestorePoint()
{
    checkActive();
    checkBrowseMode();
    fetchAll();
    return {m_generation, currentRecord(), m_records, m_status, m_originals, m_errors, m_log, m_order};
}

void DataSet::Restore(const RestorePoint &point)
{
    checkActive();
    // A point from an earlier open refers to record numbers that no longer match, so it is
    // refused.
    if (point.generation != m_generation)
        throw DataError(QStringLiteral("数据集 %1 已重新打开，无法恢复").arg(name()));
    Cancel();
    m_records = point.records;
    m_status = point.status;
    m_originals = point.originals;
    m_errors = point.errors;
    m_log = point.log;
    m_order = point.order;
    // The view is rebuilt around the record that was current when the point was taken.
    rebuildView(point.record);
    rowsChanged();
}
