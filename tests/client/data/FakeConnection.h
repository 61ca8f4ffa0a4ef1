#pragma once

// What the client dataset's tests share: a connection that answers from a
// fixed result and records what it is sent (the real server is exercised by
// the integration tests), the customers it answers with, and readers of
// what a dataset shows and what an apply sends.

#include "client/data/DataConnection.h"
#include "client/data/DataSet.h"

#include <QDateTime>
#include <QStringList>
#include <QVector>

#include <functional>
#include <memory>

inline QDateTime day(int y, int m, int d)
{
    return QDateTime(QDate(y, m, d), QTime(0, 0), Qt::UTC);
}

inline RemoteColumn column(
    const QString &name, FieldType type, int size = 0, bool key = false, bool readOnly = false)
{
    RemoteColumn c;
    c.name = name;
    c.type = type;
    c.size = size;
    c.key = key;
    c.readOnly = readOnly;
    c.table = readOnly ? QStringLiteral("DQ") : QStringLiteral("KH");
    return c;
}

// Answers from a fixed result; records what it is asked; refuses the records
// `refuse` gives a message for, following the maximum-error rule.
class FakeConnection : public DataConnection
{
public:
    QVector<RemoteColumn> columns;
    QVector<QVector<QVariant>> rows;
    int fetches = 0;
    QVector<qint64> closedCursors;
    QString executed;
    QString appliedProvider;
    QVector<ChangeField> appliedFields;
    QVector<ChangeRecord> appliedRecords;
    int appliedMaxErrors = 99;
    std::function<QString(const ChangeRecord &)> refuse;

    RemoteResult open(const QString &, const QString &, int packetSize) override
    {
        RemoteResult result;
        result.columns = columns;
        result.first = packet(0, packetSize);
        return result;
    }
    RemotePacket fetch(qint64 cursor, int packetSize) override
    {
        ++fetches;
        return packet(int(cursor) - 1, packetSize);
    }
    void closeCursor(qint64 cursor) override { closedCursors << cursor; }
    qint64 execute(const QString &, const QString &commandText) override
    {
        executed = commandText;
        return 3;
    }
    ApplyResult apply(const QString &provider,
                      const QString &,
                      const QVector<ChangeField> &fields,
                      const QVector<ChangeRecord> &records,
                      int maxErrors) override
    {
        appliedProvider = provider;
        appliedFields = fields;
        appliedRecords = records;
        appliedMaxErrors = maxErrors;
        ApplyResult result;
        for (int i = 0; i < records.size(); ++i) {
            const QString message = refuse ? refuse(records.at(i)) : QString();
            if (message.isEmpty())
                continue;
            result.errors.append({i, message});
            ++result.errorCount;
            if (maxErrors >= 0 && result.errorCount > maxErrors) {
                result.applied = false; // undone, and no further record tried
                break;
            }
        }
        return result;
    }

private:
    RemotePacket packet(int from, int size)
    {
        RemotePacket p;
        const int count = size <= 0 ? int(rows.size()) - from : qMin(size, int(rows.size()) - from);
        p.rows = rows.mid(from, count);
        p.eof = from + count >= rows.size();
        p.cursor = p.eof ? 0 : from + count + 1;
        return p;
    }
};

// Customers: ID key, a display column joined from another table, nulls here and there.
inline void customers(FakeConnection &c)
{
    c.columns = {column("ID", FieldType::Integer, 0, true),
                 column("BH", FieldType::Text, 12),
                 column("MC", FieldType::Text, 20),
                 column("ZT", FieldType::Boolean),
                 column("JE", FieldType::Float),
                 column("RQ", FieldType::DateTime),
                 column("aDQMC", FieldType::Text, 12, false, true)};
    const QVariant null;
    c.rows = {
        {qlonglong(1), "A01", "Apple", false, 120.5, day(2024, 1, 1), "华东"},
        {qlonglong(2), "b02", "apricot", true, 80.0, day(2024, 1, 2), "华北"},
        {qlonglong(3), "C03", "香蕉", false, 100.0, day(2024, 1, 3), null},
        {qlonglong(4), "A04", "Banana", true, 300.25, null, "华东"},
        {qlonglong(5), "D05", null, false, null, day(2024, 1, 5), "华南"},
        {qlonglong(6), "E06", "苹果", false, 50.0, day(2024, 1, 6), "华南"},
    };
}

// The IDs of the visible rows in order.
inline QString ids(DataSet &ds)
{
    QStringList out;
    for (ds.First(); !ds.Eof(); ds.Next())
        out << ds.FieldByName("ID")->AsString();
    return out.join(',');
}

inline QString changeKind(ChangeRecord::Kind kind)
{
    return kind == ChangeRecord::Insert ? "insert"
                                        : (kind == ChangeRecord::Modify ? "modify" : "delete");
}

// "modify new[MC=x] old[ID=1]"
inline QString describe(const ChangeRecord &r)
{
    auto pairs = [](const QVector<QPair<QString, QVariant>> &values) {
        QStringList out;
        for (const auto &[name, value] : values)
            out << name + '=' + (value.isValid() ? value.toString() : QStringLiteral("NULL"));
        return out.join(' ');
    };
    return changeKind(r.kind) + " new[" + pairs(r.newValues) + "] old[" + pairs(r.oldValues) + ']';
}

// A dataset "Kh" over the connection's customers, opened.
inline std::unique_ptr<DataSet> openCustomers(FakeConnection &connection)
{
    auto dataSet = std::make_unique<DataSet>();
    dataSet->setObjectName("Kh");
    dataSet->SetConnection(&connection);
    dataSet->SetProviderName("pKh");
    dataSet->Open();
    return dataSet;
}
