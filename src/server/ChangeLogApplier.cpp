/*
 * Applies one client change log to one table inside a single transaction, or inside a savepoint
 * when a transaction is already open. `apply` first maps the log's field list onto the table's
 * columns, into m_fields and m_fieldIndex, which are rebuilt on each call. Each record is then
 * dispatched to insert or modifyOrDelete. These build parameterised statements from values matched
 * by field name and converted by column type. A record's ServerError is counted against maxErrors,
 * while a stop or any other exception undoes everything applied so far.
 */
#include "server/ChangeLogApplier.h"

#include "common/Protocol.h"
#include "common/SqlText.h"
#include "server/StoredValue.h"
#include "server/store/Database.h"

#include <QStringList>

using namespace Protocol;

// The table name is quoted once here for every statement. The TableInfo is held by reference, so
// it must outlive the applier.
ChangeLogApplier::ChangeLogApplier(Database &db,
                                   const TableInfo &table,
                                   std::function<void()> checkStop)
    : m_db(db)
    , m_table(table)
    , m_quotedTable(SqlText::quoteIdentifier(table.name))
    , m_checkStop(std::move(checkStop))
{}

// The text used when a modification or deletion matches no row.
QString ChangeLogApplier::notFoundMessage()
{
    return QStringLiteral("记录不存在或已被其他用户修改");
}

// Clears earlier state so that one applier can run several logs. Fields flagged neither update nor
// where are dropped before the column lookup, so they may even name no column.
void ChangeLogApplier::readFields(const QCborArray &fields)
{
    m_fields.clear();
    m_fieldIndex.clear();
    for (const QCborValue &entry : fields) {
        const QCborMap map = entry.toMap();
        Field field;
        const QString name = map.value(Key::Name).toString();
        field.update = map.value(Key::Update).toBool();
        field.where = map.value(Key::Where).toBool();
        if (!field.update && !field.where)
            continue; // display-only fields never reach the table
        const TableColumn *column = m_table.column(name);
        if (!column)
            throw ServerError(QStringLiteral("表 %1 中没有字段 %2").arg(m_table.name, name));
        // A field named twice would be written and matched twice in every
        // statement: refused, so that an apply stays linear in its size.
        if (m_fieldIndex.contains(column->name.toLower()))
            throw ServerError(QStringLiteral("字段 %1 在更新字段列表中出现了不止一次").arg(name));
        field.name = column->name;
        // The index of the column within m_table.columns, computed from the pointer that column()
        // returned.
        field.column = int(column - m_table.columns.constData());
        m_fieldIndex.insert(field.name.toLower(), int(m_fields.size()));
        m_fields.append(field);
    }
}

// Example: with fields [Name, Qty] and the record {qty: 5}, the result is [Undefined, 5]. Keys
// that name no listed field are ignored.
QVector<QCborValue> ChangeLogApplier::valuesByField(const QCborMap &values) const
{
    // Field names are matched without regard to case, as Jet does; a field the
    // record does not name stays undefined (unassigned, or unchanged).
    QVector<QCborValue> byField(m_fields.size(), QCborValue(QCborValue::Undefined));
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        const int index = m_fieldIndex.value(it.key().toString().toLower(), -1);
        if (index >= 0)
            byField[index] = it.value();
    }
    return byField;
}

// Converts by column type and reports a conversion error with the field name. A text column's size
// limit applies only when the size is above 0. For example, with size 10 a 12-character value
// throws.
QVariant ChangeLogApplier::storedValue(const Field &field, const QCborValue &value) const
{
    const TableColumn &column = m_table.columns.at(field.column);
    QString error;
    QVariant stored = StoredValue::fromWire(value, column.type, &error);
    if (!error.isEmpty())
        throw ServerError(QStringLiteral("字段 %1：%2").arg(field.name, error));
    if (column.type == FieldType::Text && column.size > 0 && stored.isValid()
        && stored.toString().size() > column.size)
        throw ServerError(QStringLiteral("字段 %1 的内容太长：最多 %2 个字符，给出了 %3 个")
                              .arg(field.name)
                              .arg(column.size)
                              .arg(stored.toString().size()));
    return stored;
}

// Only update fields with a non-null value are inserted. Where-only fields and nulls are left to
// the column's default, and with none left the row is inserted with DEFAULT VALUES.
void ChangeLogApplier::insert(const QCborMap &record)
{
    const QVector<QCborValue> values = valuesByField(record);
    QString columns;
    QString marks;
    QVariantList params;
    for (qsizetype i = 0; i < m_fields.size(); ++i) {
        const Field &field = m_fields.at(i);
        const QCborValue &value = values.at(i);
        if (!field.update || value.isNull() || value.isUndefined())
            continue; // an unassigned field takes the column's default
        if (!params.isEmpty()) {
            columns += QLatin1Char(',');
            marks += QLatin1Char(',');
        }
        columns += SqlText::quoteIdentifier(field.name);
        marks += QLatin1Char('?');
        params << storedValue(field, value);
    }
    if (params.isEmpty()) {
        m_db.execute(QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(m_quotedTable));
        return;
    }
    // With Name and Qty set this is INSERT INTO T (Name,Qty) VALUES (?,?), with quoted identifiers
    // and parameters in field order.
    m_db.execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(m_quotedTable, columns, marks),
                 params);
}

// For a modification, only an undefined value means "unchanged"; an explicit null is assigned,
// unlike on insert. With nothing to assign, no statement runs and no match is checked. The SET
// parameters go in before the WHERE parameters, matching the order of the "?" marks.
void ChangeLogApplier::modifyOrDelete(bool isDelete,
                                      const QCborMap &newRecord,
                                      const QCborMap &oldRecord,
                                      bool needsUndo)
{
    QStringList assignments;
    QVariantList params;
    if (!isDelete) {
        const QVector<QCborValue> values = valuesByField(newRecord);
        for (qsizetype i = 0; i < m_fields.size(); ++i) {
            const Field &field = m_fields.at(i);
            const QCborValue &value = values.at(i);
            if (!field.update || value.isUndefined())
                continue; // unchanged
            assignments << SqlText::quoteIdentifier(field.name) + QStringLiteral("=?");
            params << storedValue(field, value);
        }
        if (assignments.isEmpty())
            return;
    }
    QStringList conditions;
    const QVector<QCborValue> original = valuesByField(oldRecord);
    for (qsizetype i = 0; i < m_fields.size(); ++i) {
        const Field &field = m_fields.at(i);
        if (!field.where)
            continue;
        const QCborValue &value = original.at(i);
        // An original value the record omits, or one that stores as no value, is matched with IS
        // NULL, since "=NULL" never matches in SQL.
        const QVariant stored = value.isUndefined() ? QVariant() : storedValue(field, value);
        if (!stored.isValid()) {
            conditions << SqlText::quoteIdentifier(field.name) + QStringLiteral(" IS NULL");
        } else {
            conditions << SqlText::quoteIdentifier(field.name) + QStringLiteral("=?");
            params << stored;
        }
    }
    // Refused because a statement with no condition would touch every row of the table.
    if (conditions.isEmpty())
        throw ServerError(QStringLiteral("没有用于定位记录的字段，无法%1")
                              .arg(isDelete ? QStringLiteral("删除") : QStringLiteral("修改")));
    const QString where = conditions.join(QStringLiteral(" AND "));
    const QString sql = isDelete
                            ? QStringLiteral("DELETE FROM %1 WHERE %2").arg(m_quotedTable, where)
                            : QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                                  .arg(m_quotedTable, assignments.join(QLatin1Char(',')), where);
    // The savepoint lets one statement that matched several rows be undone on its own, leaving the
    // rest of the log in place.
    if (needsUndo)
        m_db.savepoint(QStringLiteral("apply_record"));
    qint64 changed = 0;
    try {
        changed = m_db.execute(sql, params);
    } catch (...) {
        if (needsUndo) {
            m_db.rollbackToSavepoint(QStringLiteral("apply_record"));
            m_db.releaseSavepoint(QStringLiteral("apply_record"));
        }
        throw;
    }
    // Only a statement that changed exactly one row is kept.
    if (changed == 1) {
        if (needsUndo)
            m_db.releaseSavepoint(QStringLiteral("apply_record"));
        return;
    }
    // Several rows matched: the record was not identified; touch none of them.
    if (needsUndo) {
        m_db.rollbackToSavepoint(QStringLiteral("apply_record"));
        m_db.releaseSavepoint(QStringLiteral("apply_record"));
    }
    // Zero rows means the original values no longer match any row.
    if (changed == 0)
        throw ServerError(notFoundMessage());
    throw ServerError(QStringLiteral("有 %1 条记录符合定位条件，无法确定要%2的记录")
                          .arg(changed)
                          .arg(isDelete ? QStringLiteral("删除") : QStringLiteral("修改")));
}

// The kind picks the statement. An insert uses only the new values and needs no savepoint, since
// it affects exactly one row or fails.
void ChangeLogApplier::applyRecord(const QCborMap &record, bool needsUndo)
{
    const QString kind = record.value(Key::Kind).toString();
    const QCborMap values = record.value(Key::New).toMap();
    const QCborMap original = record.value(Key::Old).toMap();
    if (kind == RecordKind::Insert)
        insert(values);
    else if (kind == RecordKind::Modify)
        modifyOrDelete(false, values, original, needsUndo);
    else if (kind == RecordKind::Delete)
        modifyOrDelete(true, values, original, needsUndo);
    else
        throw ServerError(QStringLiteral("未知的更新类型“%1”").arg(kind));
}

ChangeLogApplier::Result ChangeLogApplier::apply(const QCborArray &fields,
                                                 const QCborArray &records,
                                                 int maxErrors)
{
    readFields(fields);
    Result result;
    // Inside a transaction the client began, the log nests as a savepoint.
    const bool nested = m_db.inTransaction();
    if (nested)
        m_db.savepoint(QStringLiteral("apply_log"));
    else
        m_db.begin();
    // Clears `applied` so that the caller can tell that the log was undone even when it returns
    // normally.
    auto undoAll = [&] {
        if (nested) {
            m_db.rollbackToSavepoint(QStringLiteral("apply_log"));
            m_db.releaseSavepoint(QStringLiteral("apply_log"));
        } else {
            m_db.rollback();
        }
        result.applied = false;
    };
    // When failures are tolerated a statement that matched several rows must
    // be undone on its own; when they are not, the whole log is undone anyway.
    const bool needsUndo = maxErrors != 0;
    try {
        for (qsizetype i = 0; i < records.size(); ++i) {
            if (m_checkStop)
                m_checkStop();
            try {
                applyRecord(records.at(i).toMap(), needsUndo);
            } catch (const StoppedError &) {
                throw; // the whole apply ends, and is undone below
            } catch (const ServerError &error) {
                ++result.errorCount;
                result.errors.append(
                    {int(i), records.at(i).toMap().value(Key::Kind).toString(), error.message()});
                // -1 never undoes. With 0, the first failure gives a count of 1 > 0 and undoes the
                // log. With 2, the third failure does. The errors gathered so far are returned
                // with the result.
                if (maxErrors >= 0 && result.errorCount > maxErrors) {
                    undoAll();
                    return result;
                }
            }
        }
        if (nested)
            m_db.releaseSavepoint(QStringLiteral("apply_log"));
        else
            m_db.commit();
    } catch (...) {
        // Undone only while a transaction is still open; the exception then propagates to the
        // caller.
        if (m_db.inTransaction())
            undoAll();
        throw;
    }
    return result;
}
