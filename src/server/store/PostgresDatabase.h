#pragma once

#include "server/store/Database.h"

#include <QHash>
#include <QPair>
#include <memory>

typedef struct pg_conn PGconn;
typedef struct pg_result PGresult;

// An account set in a PostgreSQL database, reached through libpq. It keeps
// the meaning the SQLite store gives every statement:
// - values are stored as there: dates as day serials (the domain "datetime"
//   over double precision), booleans as -1/0 (the domain "yesno" over
//   smallint), so the column types name the Jet types (PostgresTypes.h);
// - text columns compare through the collation zh_nocase: Chinese order,
//   letters without regard to case;
// - writers are serialised as SQLite's BEGIN IMMEDIATE serialises them: a
//   transaction, and a write outside one, first takes the database's writer
//   lock (a transaction-level advisory lock), so a read followed by a write
//   in one transaction sees no other writer in between, across every server
//   that uses the database; readers never wait;
// - a failed statement inside a transaction undoes that statement only, as
//   on SQLite, instead of leaving the whole transaction unusable;
// - a lost connection fails the request in hand with a clear message and is
//   made again by the next one.
class PostgresDatabase : public Database
{
public:
    // conninfo: a libpq connection string ("host=… port=… dbname=… user=…").
    // Throws ServerError when the database cannot be reached.
    explicit PostgresDatabase(const QString &conninfo);
    ~PostgresDatabase() override;

    QString path() const override { return m_conninfo; }
    std::unique_ptr<ResultCursor> query(const QString &sql,
                                        const QVariantList &params = {}) override;
    qint64 execute(const QString &sql, const QVariantList &params = {}) override;
    bool returnsRows(const QString &sql) override;
    void executeScript(const QString &script) override;

    void begin() override;
    // A transaction that reads one snapshot of the database, as it stood
    // when it began, and writes nothing; it does not take the writers' turn.
    void beginSnapshot();
    void commit() override;
    void rollback() override;
    bool inTransaction() const override;
    void setStopCheck(std::function<QString()> check) override;
    void endStatements() override;
    void setAccessCheck(std::function<AccessDecision(const AccessRequest &)> check) override;
    void savepoint(const QString &name) override;
    void releaseSavepoint(const QString &name) override;
    void rollbackToSavepoint(const QString &name) override;

    const TableInfo *table(const QString &name) override;
    QStringList tableNames() override;
    void forgetSchema() override;

    const Jet::SchemaTable *describeTable(const QString &name) override;
    quint64 schemaGeneration() override;
    Dialect dialect() const override { return Dialect::Postgres; }

    // Runs the setup script (PostgresTypes.h) when the database was set up
    // by another version of the server: its jet_ functions and the schema
    // watch are then this version's. One server at a time.
    void ensureSetUp();

    // The message of a request whose connection to PostgreSQL was lost.
    static QString lostConnectionMessage();
    // A connection string as it may be shown: without a password.
    static QString displayName(const QString &conninfo);

    struct Result;

private:
    friend class PostgresCursor;
    void configure();
    // Runs one statement and waits for its result, asking the stop check
    // while it waits; throws ServerError (StoppedError when stopped).
    std::shared_ptr<Result> run(const QString &sql, const QVariantList &params);
    // The same after making a lost connection again, inside a transaction
    // guarded by a savepoint.
    std::shared_ptr<Result> runGuarded(const QString &sql, const QVariantList &params);
    void command(const char *sql);
    void ensureConnected();
    [[noreturn]] void failed(PGresult *result);
    // mayAsk: the catalogue may be read (the connection is not inside a failed transaction).
    QString describeNotNull(const QString &table, const QString &column, bool mayAsk);
    // Inside a catch: the error in hand again, or a clearer one now that the
    // catalogue can be asked which column refused a Null.
    [[noreturn]] void rethrowClearer();
    void checkAccess(const QString &sql);
    void takeWriterLock();
    void loadTableNames();

    struct LoadedTable
    {
        TableInfo info;
        Jet::SchemaTable schema;
        quint32 oid = 0;
        QHash<int, int> columnByNumber; // PostgreSQL's column number -> index in columns
    };
    const LoadedTable *loadTable(const QString &name);
    const TableColumn *columnOf(quint32 tableOid, int columnNumber, QString *tableName);
    QString typeName(quint32 oid);

    QString m_conninfo;
    PGconn *m_conn = nullptr;
    bool m_inTransaction = false;
    bool m_transactionLost = false; // the connection was lost inside a transaction
    QHash<quint32, QString> m_typeNames;
    QPair<QString, QString> m_nullColumn; // table and column of the last Null refused
    QHash<QString, std::shared_ptr<const LoadedTable>> m_tables; // by lower-case name
    QHash<QString, QString> m_tableNames;                        // lower-case -> spelling
    QHash<quint32, QString> m_tableByOid;
    bool m_tableNamesLoaded = false;
    quint64 m_schemaGeneration = 0;
    QByteArray m_schemaFingerprint;
    // How this connection learns of changed tables (postgres_schema_watch.sql):
    // not yet asked, by the count the event trigger keeps, or by the catalogue.
    enum class SchemaWatch { Unknown, Count, Catalogue } m_schemaWatch = SchemaWatch::Unknown;
    std::function<QString()> m_stopCheck;
    std::function<AccessDecision(const AccessRequest &)> m_accessCheck;
};
