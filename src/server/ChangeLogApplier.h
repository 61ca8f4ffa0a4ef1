#pragma once

#include <QCborArray>
#include <QCborMap>
#include <QHash>
#include <QString>
#include <QVector>
#include <functional>

class Database;
struct TableInfo;

// Writes a client dataset's change log to one table: inserts, modifications
// located by the "where" columns with their original values, deletions. Only
// columns flagged "update" are written. With maxErrors 0 the first failure
// undoes the whole log; with -1 every record that can be written is kept; with
// n > 0 more than n failures undo the whole log.
class ChangeLogApplier
{
public:
    struct RecordError
    {
        int index = 0;
        QString kind;
        QString message;
    };
    struct Result
    {
        int errorCount = 0;
        bool applied = true; // false when the whole log was undone
        QVector<RecordError> errors;
    };

    // checkStop is called before each record; what it throws ends the apply,
    // which is then undone.
    ChangeLogApplier(Database &db, const TableInfo &table, std::function<void()> checkStop = {});

    // fields: [{name, update, where, key}], records: [{kind, new:{...}, old:{...}}].
    // Throws ServerError for a malformed log or a failing transaction.
    Result apply(const QCborArray &fields, const QCborArray &records, int maxErrors);

    static QString notFoundMessage();

private:
    struct Field
    {
        QString name; // as the table spells it
        int column = -1;
        bool update = false;
        bool where = false;
    };

    void readFields(const QCborArray &fields);
    void applyRecord(const QCborMap &record, bool needsUndo);
    void insert(const QCborMap &record);
    void modifyOrDelete(bool isDelete,
                        const QCborMap &newRecord,
                        const QCborMap &oldRecord,
                        bool needsUndo);
    QVariant storedValue(const Field &field, const QCborValue &value) const;
    QVector<QCborValue> valuesByField(const QCborMap &values) const;

    Database &m_db;
    const TableInfo &m_table;
    QVector<Field> m_fields;
    QHash<QString, int> m_fieldIndex; // lower-case name -> index in m_fields
    QString m_quotedTable;
    std::function<void()> m_checkStop;
};
