#include "client/data/ClientLog.h"
#include "client/data/DataSetInternal.h"
#include "common/WireValue.h"

#include <QRegularExpression>
#include <QSet>

using namespace DataSetDetail;

// ---------------------------------------------------------------------------
// Reconciling: each record the server refused goes to OnReconcileError, and
// the action the handler answers is carried out on the record. Refresh and
// Merge read the record again from the table the server writes to, by its
// key; an action that cannot be carried out is put to the handler again with
// the reason, and the record stays as it was.

namespace {

// A table or column name as Jet reads it.
QString identifier(const QString &name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (plain.match(name).hasMatch())
        return name;
    return QLatin1Char('[') + QString(name).remove(QLatin1Char(']')) + QLatin1Char(']');
}

// A key value as a Jet literal; nothing for Null or a value that has none.
std::optional<QString> literal(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("-1") : QStringLiteral("0");
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return QString::number(value.toLongLong());
    case QMetaType::Double:
        return WireValue::formatNumber(value.toDouble());
    case QMetaType::QString:
        return QLatin1Char('\'') + value.toString().replace(QLatin1Char('\''), QStringLiteral("''"))
               + QLatin1Char('\'');
    case QMetaType::QDateTime:
        return QLatin1Char('#') + value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
               + QLatin1Char('#');
    default:
        return std::nullopt;
    }
}

} // namespace

std::optional<QVector<QVariant>> DataSet::serverRecord(int record)
{
    if (!m_connection)
        throw DataError(QStringLiteral("数据集 %1 没有连接到服务器").arg(name()));
    if (m_updateTable.isEmpty())
        throw DataError(QStringLiteral("不知道这条记录来自哪个表，不能从服务器重新读取"));
    // The record is found by the fields flagged as its key, else by the
    // table's own key columns.
    QVector<const Field *> keys;
    for (const Field *field : std::as_const(m_fields))
        if (field->Kind() == FieldKind::Data && field->ProviderFlags().testFlag(pfInKey))
            keys << field;
    if (keys.isEmpty()) {
        for (const QString &column : std::as_const(m_tableKeys))
            if (const Field *field = FindField(column); field && field->Kind() == FieldKind::Data)
                keys << field;
    }
    if (keys.isEmpty())
        throw DataError(
            QStringLiteral("表 %1 没有主键，不能从服务器重新读取这条记录").arg(m_updateTable));
    // A changed key is looked for as it was before the change.
    const QVector<QVariant> located = m_status.at(record) == StInserted
                                          ? m_records.at(record)
                                          : m_originals.value(record, m_records.at(record));
    QStringList conditions;
    for (const Field *field : std::as_const(keys)) {
        const std::optional<QString> value = literal(located.value(field->Index()));
        if (!value)
            throw DataError(QStringLiteral("这条记录的“%1”是空的，不能从服务器重新读取")
                                .arg(field->DisplayLabel()));
        conditions << identifier(field->FieldName()) + QStringLiteral(" = ") + *value;
    }
    const RemoteResult result = m_connection->open(m_providerName,
                                                   QStringLiteral("select * from ")
                                                       + identifier(m_updateTable)
                                                       + QStringLiteral(" where ")
                                                       + conditions.join(QStringLiteral(" and ")),
                                                   -1);
    if (!result.first.eof && result.first.cursor != 0)
        m_connection->closeCursor(result.first.cursor);
    if (result.first.rows.isEmpty())
        return std::nullopt;
    QVector<QVariant> values = m_records.at(record);
    const QVector<QVariant> &row = result.first.rows.constFirst();
    for (int column = 0; column < result.columns.size() && column < row.size(); ++column) {
        Field *field = FindField(result.columns.at(column).name);
        if (!field || field->Kind() != FieldKind::Data)
            continue;
        const QVariant &value = row.at(column);
        values[field->Index()] = !value.isValid() || value.typeId() == QMetaType::Nullptr
                                     ? QVariant()
                                     : field->convert(value, false);
    }
    return values;
}

void DataSet::reconcile(const QVector<int> &records, const QHash<int, QString> &refused)
{
    const auto handler = m_events.OnReconcileError;
    auto recalculate = [this](int record) {
        if (m_hasCalcFields)
            calculate(m_records[record], m_events.OnCalcFields);
    };
    // Each action, carried out on the record; a DataError says why it could not be.
    auto carryOut = [&](int record, ReconcileAction action, const ReconcileError &error) {
        const quint8 status = m_status.at(record);
        switch (action) {
        case ReconcileAction::Skip:
        case ReconcileAction::Abort:
            return;
        case ReconcileAction::Cancel:
            revertRecord(record);
            return;
        case ReconcileAction::Correct: {
            if (status == StDeleted)
                throw DataError(QStringLiteral("删除的记录没有可以更正的值"));
            // All values are checked before any is taken.
            QVector<QVariant> corrected = m_records.at(record);
            for (const Field *field : std::as_const(m_fields)) {
                const int i = field->Index();
                if (field->Kind() == FieldKind::Data && i < error.newValues.size())
                    corrected[i] = field->convert(error.newValues.at(i));
            }
            m_records[record] = corrected;
            m_errors.remove(record);
            recalculate(record);
            return;
        }
        case ReconcileAction::Refresh: {
            const std::optional<QVector<QVariant>> current = serverRecord(record);
            if (!current) { // gone from the server: it leaves the dataset too
                m_status[record] = StRemoved;
                m_records[record] = QVector<QVariant>();
                m_originals.remove(record);
                m_errors.remove(record);
                return;
            }
            m_records[record] = *current;
            m_status[record] = StUnmodified;
            m_originals.remove(record);
            m_errors.remove(record);
            recalculate(record);
            return;
        }
        case ReconcileAction::Merge: {
            const std::optional<QVector<QVariant>> current = serverRecord(record);
            if (!current) {
                if (status == StDeleted) { // gone already: nothing left to delete
                    mergeRecord(record);
                    return;
                }
                throw DataError(QStringLiteral("服务器上已经没有这条记录，不能合并"));
            }
            // The server's record with the client's changes over it; the
            // next apply finds the record as the server holds it now.
            QVector<QVariant> merged = *current;
            const QVector<QVariant> &mine = m_records.at(record);
            const QVector<QVariant> original = m_originals.value(record);
            for (const Field *field : std::as_const(m_fields)) {
                const int i = field->Index();
                if (field->Kind() != FieldKind::Data || status == StDeleted)
                    continue;
                const bool changed = status == StInserted ? mine.at(i).isValid()
                                                          : mine.at(i) != original.value(i);
                if (changed)
                    merged[i] = mine.at(i);
            }
            if (status == StInserted)
                m_status[record] = StModified;
            m_originals.insert(record, *current);
            m_records[record] = merged;
            m_errors.remove(record);
            recalculate(record);
            return;
        }
        }
    };

    for (int record : records) {
        if (!refused.contains(record))
            continue;
        ReconcileError error;
        error.message = refused.value(record);
        QSet<ReconcileAction> failed;
        bool aborted = false;
        for (;;) {
            const quint8 status = m_status.at(record);
            if (status == StUnmodified || status == StRemoved)
                break;
            error.kind = status == StInserted  ? RecordStatus::Inserted
                         : status == StDeleted ? RecordStatus::Deleted
                                               : RecordStatus::Modified;
            error.oldValues = status == StInserted ? QVector<QVariant>()
                                                   : m_originals.value(record);
            error.newValues = status == StDeleted ? QVector<QVariant>() : m_records.at(record);
            const ReconcileAction action = handler(*this, error);
            if (action == ReconcileAction::Abort) {
                aborted = true;
                break;
            }
            // An action that failed once for the record is not tried again:
            // the record stays in the change log, as skipped.
            if (failed.contains(action))
                break;
            try {
                carryOut(record, action, error);
                break;
            } catch (const DataError &why) {
                failed.insert(action);
                m_errors.insert(record, why.message());
                qCWarning(lcClient).noquote()
                    << QStringLiteral("数据集 %1 的记录未能按所选方式处理：%2")
                           .arg(name(), why.message());
                error.message = why.message();
            }
        }
        if (aborted)
            break;
    }
    compact();
}
