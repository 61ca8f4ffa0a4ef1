#pragma once

#include "server/store/Database.h"

#include <QHash>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;

// An SQLite database file in WAL mode, its text compared in Chinese order
// without regard to case (the collation of server/jet/TextCollation.h).
class SqliteDatabase : public Database
{
public:
    enum class Mode { OpenExisting, Create };

    // Throws ServerError when the file cannot be opened.
    SqliteDatabase(const QString &path, Mode mode = Mode::OpenExisting);
    ~SqliteDatabase() override;

    QString path() const override { return m_path; }
    std::unique_ptr<ResultCursor> query(const QString &sql,
                                        const QVariantList &params = {}) override;
    qint64 execute(const QString &sql, const QVariantList &params = {}) override;
    bool returnsRows(const QString &sql) override;
    void executeScript(const QString &script) override;

    void begin() override;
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

    sqlite3 *handle() const { return m_db; }

    // Copies the whole database into a new file, consistently even while others write.
    void backupTo(const QString &targetPath);

    static int busyTimeoutMs() { return 15000; }

private:
    sqlite3_stmt *prepare(const QString &sql, bool cache);
    // A statement run to its end; a write outside a transaction in one of its
    // own unless it is itself a transaction statement.
    qint64 run(const QString &sql, const QVariantList &params, bool mayOwnTransaction);
    void bind(sqlite3_stmt *statement, const QVariantList &params);
    [[noreturn]] void fail(const QString &context) const;
    QString describeNotNull(const QString &message) const;
    static int progress(void *self);
    static int authorize(void *self,
                         int action,
                         const char *first,
                         const char *second,
                         const char *database,
                         const char *trigger);
    void loadTableNames();

    // One table as the store and as the Jet engine see it. Held by pointer so
    // that a table stays where it is while others are loaded.
    struct LoadedTable
    {
        TableInfo info;
        Jet::SchemaTable schema;
    };
    const LoadedTable *loadTable(const QString &name);

    QString m_path;
    sqlite3 *m_db = nullptr;
    QHash<QString, sqlite3_stmt *> m_statementCache;
    QHash<QString, std::shared_ptr<const LoadedTable>> m_tables; // by lower-case name
    QHash<QString, QString> m_tableNames;                        // lower-case -> schema spelling
    bool m_tableNamesLoaded = false;
    quint64 m_schemaGeneration = 0;
    qint64 m_schemaCookie = -1;
    std::function<QString()> m_stopCheck;
    std::function<AccessDecision(const AccessRequest &)> m_accessCheck;
    QString m_stopReason; // why the statement in hand was stopped
};
