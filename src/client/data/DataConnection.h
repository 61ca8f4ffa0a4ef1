#pragma once

#include "common/FieldType.h"

#include <QString>
#include <QVariant>
#include <QVector>
#include <stdexcept>

// What a client dataset needs of the application server. The socket
// connection implements it; every call blocks until the server answers.
//
// Values are QVariants: invalid for Null, qlonglong, double, bool, QString,
// QByteArray, and QDateTime (zone-less, Qt::UTC) for dates.

// A failure of the server or of the connection; the message is the server's
// or a clear one of the client's, in the system's language.
class DataError : public std::runtime_error
{
public:
    explicit DataError(const QString &message)
        : std::runtime_error(message.toStdString())
        , m_message(message)
    {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

struct RemoteColumn
{
    QString name;
    FieldType type = FieldType::Unknown;
    int size = 0;          // width of text columns
    bool readOnly = false; // not from the table that applies write to
    bool key = false;      // part of the table's primary key
    QString table;         // the table the column comes from, empty for expressions
};

struct RemotePacket
{
    QVector<QVector<QVariant>> rows;
    qint64 cursor = 0; // where the next packet comes from; 0 when eof
    bool eof = true;
};

struct RemoteResult
{
    QVector<RemoteColumn> columns;
    RemotePacket first;
};

// One record of a change log as the server takes it.
struct ChangeRecord
{
    enum Kind { Insert, Modify, Delete };
    Kind kind = Insert;
    QVector<QPair<QString, QVariant>> newValues; // insert: assigned fields; modify: changed fields
    QVector<QPair<QString, QVariant>>
        oldValues; // modify, delete: the original values of the where fields (or all)
};

struct ChangeField
{
    QString name;
    bool update = false;
    bool where = false;
    bool key = false;
};

struct ApplyError
{
    int index = 0; // into the records sent
    QString message;
};

struct ApplyResult
{
    int errorCount = 0;
    bool applied = true; // false when the server undid the whole log
    QVector<ApplyError> errors;
};

class DataConnection
{
public:
    virtual ~DataConnection() = default;

    // packetSize <= 0: all rows at once. Throws DataError.
    virtual RemoteResult open(const QString &provider, const QString &commandText, int packetSize)
        = 0;
    virtual RemotePacket fetch(qint64 cursor, int packetSize) = 0;
    virtual void closeCursor(qint64 cursor) = 0;
    virtual qint64 execute(const QString &provider, const QString &commandText) = 0;
    virtual ApplyResult apply(const QString &provider,
                              const QString &commandText,
                              const QVector<ChangeField> &fields,
                              const QVector<ChangeRecord> &records,
                              int maxErrors)
        = 0;
};
