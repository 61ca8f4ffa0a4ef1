/*
 * Implements the read-only driver through which a report's in-memory table opens on its query
 * dataset. open copies the source's fields as read-only columns and all its rows into the first
 * packet, and marks that packet as the end of data. fetch returns an empty packet, closeCursor
 * does nothing, and execute and apply throw a read-only error. open ignores the provider, command
 * text and packet size it is given.
 */
#include "client/reports/RptLoader.h"

#include "client/data/DataSet.h"
#include "client/data/Field.h"

namespace {

// The column type that gives the in-memory field the source field's type.
FieldType columnType(FieldDataType type)
{
    // Date, DateTime and Time all map to DateTime. A type not listed falls through to Text after
    // the switch.
    switch (type) {
    case FieldDataType::String:
        return FieldType::Text;
    case FieldDataType::Memo:
        return FieldType::Memo;
    case FieldDataType::Integer:
        return FieldType::Integer;
    case FieldDataType::SmallInt:
        return FieldType::SmallInt;
    case FieldDataType::Float:
        return FieldType::Float;
    case FieldDataType::Currency:
        return FieldType::Currency;
    case FieldDataType::Boolean:
        return FieldType::Boolean;
    case FieldDataType::Date:
    case FieldDataType::DateTime:
    case FieldDataType::Time:
        return FieldType::DateTime;
    case FieldDataType::Blob:
        return FieldType::Blob;
    }
    return FieldType::Text;
}

DataError readOnly()
{
    return DataError(QStringLiteral("报表的数据只能查看，不能修改"));
}

} // namespace

TRptLoader::TRptLoader(DataSet &source)
    : m_source(source)
{}

RemoteResult TRptLoader::open(const QString &, const QString &, int)
{
    RemoteResult result;
    // A closed source yields an empty result with no columns, not an error.
    if (!m_source.Active())
        return result;
    const QVector<Field *> &fields = m_source.Fields();
    for (const Field *field : fields) {
        RemoteColumn column;
        column.name = field->FieldName();
        column.type = columnType(field->DataType());
        // Only string columns carry a size; every other type gets 0.
        column.size = field->DataType() == FieldDataType::String ? field->Size() : 0;
        column.readOnly = true;
        result.columns << column;
    }
    // The count comes first so the rows can be reserved and read by index. PeekRow exposes a row's
    // field values only inside its callback, so the values are collected there.
    const int count = m_source.RecordCount(); // fetches every packet
    result.first.rows.reserve(count);
    for (int row = 0; row < count; ++row) {
        QVector<QVariant> values;
        values.reserve(fields.size());
        m_source.PeekRow(row, [&] {
            for (const Field *field : fields)
                values << field->Value();
        });
        result.first.rows << std::move(values);
    }
    result.first.eof = true;
    return result;
}

RemotePacket TRptLoader::fetch(qint64, int)
{
    return RemotePacket();
}

void TRptLoader::closeCursor(qint64) {}

qint64 TRptLoader::execute(const QString &, const QString &)
{
    // The refusal is a thrown error, not a returned count, so it cannot be mistaken for a
    // statement that touched no rows.
    throw readOnly();
}

ApplyResult TRptLoader::apply(const QString &,
                              const QString &,
                              const QVector<ChangeField> &,
                              const QVector<ChangeRecord> &,
                              int)
{
    throw readOnly();
}
