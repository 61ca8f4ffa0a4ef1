#pragma once

#include "client/data/DataConnection.h"

class DataSet;

// The driver between a report's query dataset and its in-memory table: the
// table opens "through" it and receives every row of the query dataset (all
// packets fetched first) with its fields as columns, read-only. Sorting,
// filtering and grouping then run on the table alone.
class TRptLoader : public DataConnection
{
public:
    explicit TRptLoader(DataSet &source);

    // The source's fields and rows, all at once; the source must be open.
    RemoteResult open(const QString &provider, const QString &commandText, int packetSize) override;
    RemotePacket fetch(qint64 cursor, int packetSize) override;
    void closeCursor(qint64 cursor) override;
    // The table is read-only: statements and changes are refused.
    qint64 execute(const QString &provider, const QString &commandText) override;
    ApplyResult apply(const QString &provider,
                      const QString &commandText,
                      const QVector<ChangeField> &fields,
                      const QVector<ChangeRecord> &records,
                      int maxErrors) override;

private:
    DataSet &m_source;
};
