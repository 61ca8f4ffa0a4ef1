#pragma once

#include "common/FieldType.h"
#include "server/jet/Schema.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>
#include <stdexcept>

// Raised for any failure of a request; the message is shown to the client as is.
class ServerError : public std::runtime_error
{
public:
    explicit ServerError(const QString &message)
        : std::runtime_error(message.toStdString())
        , m_message(message)
    {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

// Raised when a request was stopped before its end (its time limit, its client
// gone, the server stopping): never the failure of one record or statement.
class StoppedError : public ServerError
{
public:
    using ServerError::ServerError;
};

struct TableColumn
{
    QString name;
    FieldType type = FieldType::Unknown;
    int size = 0;
    bool primaryKey = false;
    bool notNull = false;
    bool hasDefault = false;
};

struct TableInfo
{
    QString name; // as the schema spells it
    QVector<TableColumn> columns;
    const TableColumn *column(const QString &name) const; // case-insensitive
};

struct ResultColumn
{
    QString name;
    FieldType type = FieldType::Unknown;
    int size = 0;
    QString table;      // the table the column comes from, empty for expressions
    QString originName; // the column's name in that table
    bool primaryKey = false;
};

// The rows of one query, read one after the other. Values come as the store
// holds them: null, qlonglong, double, QString or QByteArray; dates as day
// serials and booleans as -1/0.
class ResultCursor
{
public:
    virtual ~ResultCursor() = default;
    virtual const QVector<ResultColumn> &columns() const = 0;
    virtual bool next() = 0; // false at the end
    virtual QVariant value(int column) const = 0;

    // The same value without a QVariant, for encoding many rows quickly; the
    // bytes (UTF-8 text or a blob) stay valid until the next call of next().
    struct RawValue
    {
        enum Kind { Null, Integer, Real, Text, Blob };
        Kind kind = Null;
        qint64 integer = 0;
        double real = 0;
        QByteArrayView bytes;
    };
    virtual RawValue raw(int column) const = 0;
};

// What a statement being compiled would do, as the store reports it to the
// access check of the session that sent it.
struct AccessRequest
{
    enum class Kind {
        Read,   // a column of a table (column empty: the table as a whole)
        Write,  // insert, update (with its column) or delete
        Schema, // create, alter, drop, reindex, analyze
        Attach, // attach or detach another database file
        Other,  // pragma, transaction statements and the like
    };
    Kind kind = Kind::Other;
    QString table;
    QString column;
    QString trigger; // the trigger whose body asks, if any
};

enum class AccessDecision {
    Allow,
    Ignore, // a column read as null; anything else refused
    Deny,
};

// One connection to one database. Everything the server does to data goes
// through this interface, so another database engine can stand behind it. It
// describes its tables to the Jet engine, which translates for it.
class Database : public Jet::Schema
{
public:
    virtual ~Database() = default;

    virtual QString path() const = 0;

    // A statement that returns rows; refuses one that returns none.
    virtual std::unique_ptr<ResultCursor> query(const QString &sql, const QVariantList &params = {})
        = 0;
    // A statement that returns no rows; the number of rows it changed.
    virtual qint64 execute(const QString &sql, const QVariantList &params = {}) = 0;
    // Whether the statement returns rows, without running it.
    virtual bool returnsRows(const QString &sql) = 0;
    // Runs a script of several statements (schema creation).
    virtual void executeScript(const QString &script) = 0;

    // Writers are serialised: begin takes the write lock at once.
    virtual void begin() = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;
    virtual bool inTransaction() const = 0;
    // Asked now and then while a statement runs; when it answers with a
    // reason the statement stops and StoppedError carries the reason.
    virtual void setStopCheck(std::function<QString()> check) = 0;
    // Stops every statement still running on this connection (after a request
    // that ended in an exception), so that it holds no lock any longer.
    virtual void endStatements() = 0;
    // Asked while each statement is compiled, for everything it would read or
    // change; an empty check allows everything. Setting it makes statements
    // compiled before it compile again, so none escapes the new check.
    virtual void setAccessCheck(std::function<AccessDecision(const AccessRequest &)> check) = 0;
    virtual void savepoint(const QString &name) = 0;
    virtual void releaseSavepoint(const QString &name) = 0;
    virtual void rollbackToSavepoint(const QString &name) = 0;

    // Null when unknown. A table stays valid, where it is, until the schema is forgotten.
    virtual const TableInfo *table(const QString &name) = 0;
    virtual QStringList tableNames() = 0;
    virtual void forgetSchema() = 0; // after a statement that changed the schema
};

// The message of a query that returns no rows; callers that may run either
// kind of statement recognise it.
inline QString noResultSetMessage()
{
    return QStringLiteral("命令文本没有返回记录集");
}
