/*
 * Saves the dataset to a CBOR file and reads it back, keeping pending changes. Saving fetches
 * every row, then writes the field descriptions, each non-removed record in m_order with its
 * status, values and originals, and the change log as positions into the record array. Loading
 * reads and checks the whole file into local structures first. It maps file columns to the
 * existing fields, or creates new fields when the dataset takes its fields from the file. Only
 * then does it close and reopen the dataset with the loaded records, so a rejected file leaves the
 * open dataset as it was.
 */
#include "client/data/DataSetInternal.h"

#include <QCborArray>
#include <QCborMap>
#include <QFile>
#include <QSaveFile>

using namespace DataSetDetail;

// ---------------------------------------------------------------------------
// Local file: a CBOR map {format, version, fields, records, log}. A record is
// [status, values, original values or null], in the physical order, deleted
// ones included; log lists the records of the change log by position.

void DataSet::SaveToFile(const QString &fileName)
{
    // Browse mode and a full fetch ensure the file holds every row with no half-made edit.
    checkActive();
    checkBrowseMode();
    fetchAll();
    QCborArray fields;
    for (const Field *field : std::as_const(m_fields)) {
        QCborMap entry;
        entry.insert(QStringLiteral("name"), field->FieldName());
        entry.insert(QStringLiteral("type"), fieldDataTypeName(field->DataType()));
        entry.insert(QStringLiteral("size"), field->Size());
        entry.insert(QStringLiteral("kind"), kindName(field->Kind()));
        entry.insert(QStringLiteral("flags"), int(field->ProviderFlags().toInt()));
        entry.insert(QStringLiteral("label"), field->DisplayLabel());
        entry.insert(QStringLiteral("required"), field->Required());
        fields.append(entry);
    }
    // Values are written in field order, each one converted by cborOf.
    auto valuesOf = [](const QVector<QVariant> &values) {
        QCborArray array;
        for (const QVariant &value : values)
            array.append(cborOf(value));
        return array;
    };
    QCborArray records;
    QHash<int, int> position;
    // Removed records are skipped, so file positions have no gaps. position maps each record
    // number to its index in the record array, and the log is written from that.
    for (int record : std::as_const(m_order)) {
        const quint8 status = m_status.at(record);
        if (status == StRemoved)
            continue;
        position.insert(record, int(records.size()));
        QCborArray entry;
        entry.append(int(status));
        entry.append(valuesOf(m_records.at(record)));
        const auto original = m_originals.constFind(record);
        // Only records with an entry in m_originals, which are the modified and deleted ones,
        // store a third element; the rest store null.
        entry.append(original != m_originals.cend() ? QCborValue(valuesOf(*original))
                                                    : QCborValue(QCborValue::Null));
        records.append(entry);
    }
    QCborArray log;
    for (int record : std::as_const(m_log))
        log.append(position.value(record));
    QCborMap root;
    root.insert(QStringLiteral("format"), FileFormat);
    root.insert(QStringLiteral("version"), FileVersion);
    root.insert(QStringLiteral("fields"), fields);
    root.insert(QStringLiteral("records"), records);
    root.insert(QStringLiteral("log"), log);

    // QSaveFile writes to a temporary file and replaces the target only on commit(), so a failed
    // write leaves any earlier file intact.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(root.toCborValue().toCbor()) < 0
        || !file.commit())
        throw DataError(QStringLiteral("无法写入文件 %1：%2").arg(fileName, file.errorString()));
}

void DataSet::LoadFromFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw DataError(QStringLiteral("无法打开文件 %1：%2").arg(fileName, file.errorString()));
    QCborParserError parseError;
    const QCborValue root = QCborValue::fromCbor(file.readAll(), &parseError);
    // One error covers unparsable data, a non-map root, a wrong format tag and a bad version.
    const DataError foreign(QStringLiteral("文件 %1 不是青松进销存的数据集文件").arg(fileName));
    if (parseError.error != QCborError::NoError || !root.isMap())
        throw foreign;
    const QCborMap map = root.toMap();
    if (map.value(QStringLiteral("format")).toString() != FileFormat)
        throw foreign;
    const QCborValue version = map.value(QStringLiteral("version"));
    // The version must be an integer of at least 1. A version above FileVersion gets its own
    // message asking for a newer program.
    if (!version.isInteger() || version.toInteger() < 1)
        throw foreign;
    if (version.toInteger() > FileVersion)
        throw DataError(QStringLiteral("文件 %1 的格式版本是 %2，本程序只能读取版本 %3，请升级程序")
                            .arg(fileName)
                            .arg(version.toInteger())
                            .arg(FileVersion));
    auto corrupt = [&](const QString &what) {
        return DataError(QStringLiteral("文件 %1 已损坏：%2").arg(fileName, what));
    };

    // Everything is read and converted before the dataset is touched.
    struct FileField
    {
        QString name;
        FieldDataType type;
        int size;
        FieldKind kind;
        int flags;
        QString label;
        bool required;
    };
    QVector<FileField> fileFields;
    QHash<QString, int> fileFieldIndex;
    // Field names are compared in lower case, so two names that differ only in case count as
    // duplicates. A missing "fields" entry reads as an empty array.
    for (const QCborValue &entry : map.value(QStringLiteral("fields")).toArray()) {
        const QCborMap m = entry.toMap();
        bool typeOk = false;
        const FieldDataType type = fieldDataTypeFromName(m.value(QStringLiteral("type")).toString(),
                                                         &typeOk);
        const auto kind = kindFromName(m.value(QStringLiteral("kind")).toString());
        const QString name = m.value(QStringLiteral("name")).toString();
        // An unknown type or kind name, an empty name or a duplicate marks the file as corrupt.
        if (name.isEmpty() || !typeOk || !kind || fileFieldIndex.contains(name.toLower()))
            throw corrupt(QStringLiteral("字段说明不正确"));
        fileFieldIndex.insert(name.toLower(), int(fileFields.size()));
        fileFields.append({name,
                           type,
                           int(m.value(QStringLiteral("size")).toInteger()),
                           *kind,
                           int(m.value(QStringLiteral("flags")).toInteger()),
                           m.value(QStringLiteral("label")).toString(),
                           m.value(QStringLiteral("required")).toBool()});
    }

    // A dataset with no fields, or whose fields came from an earlier load, takes its fields from
    // the file. Otherwise the existing fields keep their types and are matched to file columns by
    // name.
    const bool dynamic = m_fields.isEmpty() || m_dynamicFields;
    QVector<int> sourceOf; // per target field, its column in the file
    QVector<FieldDataType> targetTypes;
    if (dynamic) {
        for (int i = 0; i < fileFields.size(); ++i) {
            sourceOf.append(i);
            targetTypes.append(fileFields.at(i).type);
        }
    } else {
        for (const Field *field : std::as_const(m_fields)) {
            const int source = fileFieldIndex.value(field->FieldName().toLower(), -1);
            // Only data fields must be in the file. Any other field gets -1, and its value stays
            // empty until it is calculated.
            if (source < 0 && field->Kind() == FieldKind::Data)
                throw DataError(QStringLiteral("找不到字段 %1").arg(field->FieldName()));
            sourceOf.append(source);
            targetTypes.append(field->DataType());
        }
    }
    // A row must have exactly as many values as the file has fields. Each value is converted to
    // the target field's type, and an error gives the 1-based row number and the file field name.
    // For example, text "abc" read into an integer field fails.
    auto readValues = [&](const QCborValue &value, int row) {
        const QCborArray array = value.toArray();
        if (!value.isArray() || array.size() != fileFields.size())
            throw corrupt(QStringLiteral("第 %1 行的字段个数不对").arg(row + 1));
        QVector<QVariant> values(sourceOf.size());
        for (int i = 0; i < sourceOf.size(); ++i) {
            if (sourceOf.at(i) < 0)
                continue;
            const auto converted = Field::convertValue(targetTypes.at(i),
                                                       variantOf(array.at(sourceOf.at(i))));
            if (!converted)
                throw corrupt(QStringLiteral("第 %1 行字段 %2 的值不正确")
                                  .arg(row + 1)
                                  .arg(fileFields.at(sourceOf.at(i)).name));
            values[i] = *converted;
        }
        return values;
    };
    struct FileRecord
    {
        quint8 status;
        QVector<QVariant> values;
        QVector<QVariant> original;
    };
    QVector<FileRecord> records;
    const QCborArray recordArray = map.value(QStringLiteral("records")).toArray();
    records.reserve(recordArray.size());
    for (int row = 0; row < recordArray.size(); ++row) {
        const QCborArray entry = recordArray.at(row).toArray();
        // toInteger(-1) gives -1 for a non-integer status, which the range check then rejects.
        const qint64 status = entry.at(0).toInteger(-1);
        if (entry.size() != 3 || status < StUnmodified || status > StDeleted)
            throw corrupt(QStringLiteral("第 %1 行的状态不正确").arg(row + 1));
        FileRecord record{quint8(status), readValues(entry.at(1), row), {}};
        // Originals are read only for modified and deleted rows; for other rows the third element
        // is ignored.
        if (status == StModified || status == StDeleted)
            record.original = readValues(entry.at(2), row);
        records.append(std::move(record));
    }
    QVector<int> log;
    // logged drops duplicate positions. Every log entry must name a changed record inside the
    // file.
    QVector<bool> logged(records.size(), false);
    for (const QCborValue &entry : map.value(QStringLiteral("log")).toArray()) {
        const qint64 at = entry.toInteger(-1);
        if (at < 0 || at >= records.size() || records.at(at).status == StUnmodified)
            throw corrupt(QStringLiteral("修改记录不正确"));
        if (!logged.at(at)) {
            logged[at] = true;
            log.append(int(at));
        }
    }
    // Records added here follow the listed ones in file order.
    for (int at = 0; at < records.size(); ++at) { // a change the log missed still counts
        if (records.at(at).status != StUnmodified && !logged.at(at))
            log.append(at);
    }

    // Only after every check has passed is the dataset closed and reopened through openRows.
    Close();
    fire(m_events.BeforeOpen);
    openRows([&] {
        if (dynamic) {
            for (const FileField &f : std::as_const(fileFields)) {
                Field *field = createField(f.name, f.type, f.size, f.kind);
                // Only the update, where and key flags are taken from the file.
                field->SetProviderFlags(
                    ::ProviderFlags::fromInt(f.flags & (pfInUpdate | pfInWhere | pfInKey)));
                // A label equal to the name is not set, so the field keeps its default label.
                if (f.label != f.name)
                    field->SetDisplayLabel(f.label);
                field->SetRequired(f.required);
            }
            m_dynamicFields = true;
        }
        prepareView();
        for (FileRecord &record : records) {
            const int id = addRecord(std::move(record.values), Status(record.status));
            m_order.append(id);
            if (record.status == StModified || record.status == StDeleted)
                m_originals.insert(id, std::move(record.original));
        }
        m_log = log; // records were numbered in file order
        // Calculated fields are computed for every loaded row, starting from the first.
        calculateRange(0);
        // Every row is now local, so nothing is left to fetch from the server.
        m_allFetched = true;
        m_serverCursor = 0;
    });
}
