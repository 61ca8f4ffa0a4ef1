/*
 * Compares the bill this client read with the rows now on the server, inside the caller's
 * transaction. EnsureUnchanged re-reads the header row by its original ID. It compares each
 * updatable field's original value with the stored one, after canonical has turned both into text.
 * With lines set, it also re-reads the detail rows by ZBID and compares both sets of rows as
 * sorted text, so row order does not matter. A missing row, an unreadable ID or any difference
 * throws DataError with the one conflict message.
 */
#include "client/bills/BillGuard.h"

#include "client/bills/BillConfig.h"
#include "client/data/DataModule.h"

#include <QDateTime>
#include <algorithm>
#include <memory>

namespace {

QString conflict()
{
    return QStringLiteral("记录不存在或已被其他用户修改");
}

bool isNull(const QVariant &value)
{
    return !value.isValid() || value.isNull();
}

// One value as text that two reads of the same stored value agree on.
QString canonical(const QVariant &value)
{
    // Null and invalid values share one marker text, unlike any empty string.
    if (isNull(value))
        return QStringLiteral("\x01");
    switch (value.typeId()) {
    case QMetaType::Bool:
        // Booleans become -1 and 0, so a true read as bool agrees with the integer -1 read
        // elsewhere.
        return value.toBool() ? QStringLiteral("-1") : QStringLiteral("0");
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        // Every number goes through double with 12 significant digits. So an integer 5 and a
        // double 5.0 both give "5", and 0.30000000000000004 gives "0.3".
        return QString::number(value.toDouble(), 'g', 12);
    // Dates travel as day serials: to the second is what both sides agree on.
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case QMetaType::QDate:
        // A date alone equals a date-time at midnight of the same day.
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd 00:00:00"));
    default:
        return value.toString();
    }
}

// The fields written back to the table that the server's row has too.
QVector<QPair<const Field *, const Field *>> comparedFields(DataSet *client, DataSet *server)
{
    QVector<QPair<const Field *, const Field *>> pairs;
    for (const Field *field : client->Fields()) {
        // Only data fields sent back on update (pfInUpdate) are compared, and only those the
        // server row also has.
        if (field->Kind() != FieldKind::Data || !field->ProviderFlags().testFlag(pfInUpdate))
            continue;
        if (const Field *stored = server->FindField(field->FieldName()))
            pairs.append(qMakePair(field, stored));
    }
    return pairs;
}

QString keyText(const QVariant &id)
{
    bool ok = false;
    // An ID that does not convert to an integer, such as a null, counts as a conflict and never
    // reaches the statement.
    const qint64 key = id.toLongLong(&ok);
    if (!ok)
        throw DataError(conflict());
    return QString::number(key);
}

} // namespace

namespace BillGuard {

void EnsureUnchanged(TData &data, const TBillContext &bill, bool lines)
{
    DataSet *header = bill.Header;
    // A new bill or an empty header has nothing stored yet to compare with.
    if (header->IsEmpty() || header->UpdateStatus() == RecordStatus::Inserted)
        return;
    // OldValue is the ID as read, so a locally edited ID still finds the stored row.
    const QString id = keyText(header->FieldByName(QStringLiteral("ID"))->OldValue());
    std::unique_ptr<DataSet> stored(data.NewTmpDataSet(nullptr));
    stored->SetCommandText(
        QStringLiteral("select * from %1 where ID=%2").arg(bill.Config.strZbTable, id));
    stored->Open();
    // No row means another user deleted it; more than one row also counts as a conflict.
    if (stored->RecordCount() != 1)
        throw DataError(conflict());
    for (const auto &[field, column] : comparedFields(header, stored.get())) {
        if (canonical(field->OldValue()) != canonical(column->Value()))
            throw DataError(conflict());
    }
    if (!lines || bill.Config.strMxDetailTables.isEmpty())
        return;

    DataSet *detail = bill.Lines;
    // The same scratch dataset is reused for the detail query.
    stored->Close();
    stored->SetCommandText(
        QStringLiteral("select * from %1 where ZBID=%2").arg(bill.Config.strMxDetailTables, id));
    stored->Open();
    const auto pairs = comparedFields(detail, stored.get());
    QStringList onServer;
    // Each server row becomes the tab-joined canonical values of the compared fields, in the order
    // of pairs.
    for (stored->First(); !stored->Eof(); stored->Next()) {
        QStringList row;
        for (const auto &pair : pairs)
            row << canonical(pair.second->Value());
        onServer << row.join(QLatin1Char('\t'));
    }
    QStringList read;
    for (const QVector<QVariant> &values : detail->OriginalRows()) {
        QStringList row;
        // Read values are taken by each client field's Index, in the same pair order as the server
        // rows.
        for (const auto &pair : pairs)
            row << canonical(values.value(pair.first->Index()));
        read << row.join(QLatin1Char('\t'));
    }
    // Sorting makes row order irrelevant, but duplicates still count: two equal rows on one side
    // need two on the other.
    std::sort(onServer.begin(), onServer.end());
    std::sort(read.begin(), read.end());
    if (onServer != read)
        throw DataError(conflict());
}

} // namespace BillGuard
