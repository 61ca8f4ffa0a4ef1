/*
 * Wraps one SQLite connection for the server. It registers the Jet functions and the Chinese
 * collation when the connection opens, prepares one statement at a time, binds parameters and
 * hands query results out through cursors. A write run with no transaction open gets a transaction
 * of its own. SQLite errors are turned into Chinese messages, and NOT NULL failures on Yes/No
 * columns are put in Jet's words. Four pieces of state are shared: m_stopReason (cleared by
 * prepare, set by progress, read by fail and by each cursor through a reference), a statement
 * cache keyed by SQL text, the authorizer hook, and table descriptions that forgetSchema drops
 * after every schema change.
 */
#include "server/store/SqliteDatabase.h"

#include "common/SqlText.h"
#include "server/jet/ColumnMessages.h"
#include "server/jet/JetFunctions.h"
#include "server/jet/TextCollation.h"

#include <QFileInfo>
#include <cmath>
#include <sqlite3.h>

// Matches the name without regard to case, as SQL identifiers are matched, and returns the first
// hit or nullptr. The pointer is into columns, so it stays good only while this TableInfo is
// unchanged.
const TableColumn *TableInfo::column(const QString &name) const
{
    for (const TableColumn &c : columns) {
        if (c.name.compare(name, Qt::CaseInsensitive) == 0)
            return &c;
    }
    return nullptr;
}

namespace {

// SQLite returns null for a missing decltype, table name or error message; each becomes a null
// QString.
QString fromUtf8(const char *text)
{
    return text ? QString::fromUtf8(text) : QString();
}

// SQLite's messages turned into what a user of the system can act on.
QString describeError(int code, const QString &message)
{
    // Extended result codes are on (see the constructor), so the primary code is the low byte. For
    // example, SQLITE_CONSTRAINT_UNIQUE is 2067 (0x813), and masking it gives 19, which is
    // SQLITE_CONSTRAINT.
    const int primary = code & 0xff;
    if (primary == SQLITE_CONSTRAINT) {
        static const QString unique = QStringLiteral("UNIQUE constraint failed: ");
        static const QString notNull = QStringLiteral("NOT NULL constraint failed: ");
        // What follows the prefix is SQLite's list of table.column names, shown to the user as it
        // stands.
        if (message.startsWith(unique))
            return QStringLiteral("记录重复：%1 已有相同的值").arg(message.mid(unique.size()));
        if (message.startsWith(notNull))
            return QStringLiteral("字段 %1 不能为空").arg(message.mid(notNull.size()));
        return QStringLiteral("违反数据约束：%1").arg(message);
    }
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
        return QStringLiteral("数据库正忙，请稍后再试（%1）").arg(message);
    if (primary == SQLITE_READONLY)
        return QStringLiteral("数据库是只读的：%1").arg(message);
    if (primary == SQLITE_FULL)
        return QStringLiteral("磁盘已满，数据未能写入");
    if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB)
        return QStringLiteral("数据库文件已损坏：%1").arg(message);
    // These are matched on text alone; 15 and 16 are the lengths of "no such table: " and "no such
    // column: ".
    if (message.startsWith(u"no such table: "))
        return QStringLiteral("找不到表 %1").arg(message.mid(15));
    if (message.startsWith(u"no such column: "))
        return QStringLiteral("找不到字段 %1").arg(message.mid(16));
    if (message == u"parser stack overflow" || message.startsWith(u"Expression tree is too large"))
        return QStringLiteral("表达式太复杂（运算或函数嵌套过深），请把语句拆成较简单的几步");
    return QStringLiteral("SQL 错误：%1").arg(message);
}

// True when all SQLite left after the first statement is spaces, tabs, line ends or semicolons, so
// "SELECT 1; ;" counts as one statement. Anything else left over makes it false, a comment
// included. A null tail counts as blank.
bool isBlank(const char *tail)
{
    if (!tail)
        return true;
    for (const char *p = tail; *p; ++p) {
        if (*p != ' ' && *p != '\t' && *p != '\r' && *p != '\n' && *p != ';')
            return false;
    }
    return true;
}

// The error of a step that failed: StoppedError when the statement was
// stopped for a reason, ServerError otherwise.
[[noreturn]] void throwStepError(sqlite3 *db, const QString &stopReason)
{
    // An interrupt becomes StoppedError only when the progress handler recorded a reason. An
    // interrupt without one is reported like any other error.
    const int code = sqlite3_extended_errcode(db);
    if ((code & 0xff) == SQLITE_INTERRUPT && !stopReason.isEmpty())
        throw StoppedError(stopReason);
    throw ServerError(describeError(code, fromUtf8(sqlite3_errmsg(db))));
}

// SQLite's arithmetic runs past the largest number into infinity where Jet
// stops with an overflow: a result never carries one to the client.
double finiteColumn(sqlite3_stmt *statement, int column)
{
    // For example, SELECT 1e308*10 gives infinity, and the message names the column 1-based
    // (column index 0 appears as 1).
    const double value = sqlite3_column_double(statement, column);
    if (!std::isfinite(value))
        throw ServerError(
            QStringLiteral("溢出：第 %1 列的计算结果超出了数字的范围").arg(column + 1));
    return value;
}

// Owns its statement and finalizes it when destroyed. Column names, declared types, source tables
// and primary-key flags are read once, when it is built.
class SqliteCursor : public ResultCursor
{
public:
    SqliteCursor(sqlite3 *db, sqlite3_stmt *statement, const QString &stopReason)
        : m_db(db)
        , m_statement(statement)
        , m_stopReason(stopReason)
    {
        const int count = sqlite3_column_count(statement);
        m_columns.reserve(count);
        for (int i = 0; i < count; ++i) {
            ResultColumn column;
            column.name = fromUtf8(sqlite3_column_name(statement, i));
            const DeclaredType declared = parseDeclaredType(
                fromUtf8(sqlite3_column_decltype(statement, i)));
            column.type = declared.type;
            column.size = declared.size;
            column.table = fromUtf8(sqlite3_column_table_name(statement, i));
            column.originName = fromUtf8(sqlite3_column_origin_name(statement, i));
            // Only a column taken straight from a table has a table name. For an expression, table
            // is empty and primaryKey keeps its default.
            if (!column.table.isEmpty()) {
                int notNull = 0, primaryKey = 0, autoInc = 0;
                // The raw UTF-8 names from SQLite go in directly. If the metadata lookup fails,
                // primaryKey is left unset rather than treated as an error.
                if (sqlite3_table_column_metadata(db,
                                                  sqlite3_column_database_name(statement, i),
                                                  sqlite3_column_table_name(statement, i),
                                                  sqlite3_column_origin_name(statement, i),
                                                  nullptr,
                                                  nullptr,
                                                  &notNull,
                                                  &primaryKey,
                                                  &autoInc)
                    == SQLITE_OK)
                    column.primaryKey = primaryKey != 0;
            }
            m_columns.append(column);
        }
    }
    ~SqliteCursor() override { sqlite3_finalize(m_statement); }

    const QVector<ResultColumn> &columns() const override { return m_columns; }

    // m_done stops further steps after SQLITE_DONE or an error, because stepping a finished
    // statement again would start it over.
    bool next() override
    {
        if (m_done)
            return false;
        const int rc = sqlite3_step(m_statement);
        if (rc == SQLITE_ROW)
            return true;
        // Set before the throw, so a caller that catches the error and calls next again gets
        // false, not a second error.
        m_done = true;
        if (rc != SQLITE_DONE)
            throwStepError(m_db, m_stopReason);
        return false;
    }

    // NULL, and any type not matched, comes back as an invalid QVariant. Text is decoded with its
    // byte count, so an embedded NUL does not cut it short. Blobs are copied into a QByteArray.
    QVariant value(int column) const override
    {
        switch (sqlite3_column_type(m_statement, column)) {
        case SQLITE_INTEGER:
            return QVariant(qlonglong(sqlite3_column_int64(m_statement, column)));
        case SQLITE_FLOAT:
            return QVariant(finiteColumn(m_statement, column));
        case SQLITE_TEXT: {
            const auto *text = reinterpret_cast<const char *>(
                sqlite3_column_text(m_statement, column));
            // The text pointer is fetched before the byte count, the order SQLite asks for, so the
            // count refers to the UTF-8 form.
            return QVariant(QString::fromUtf8(text, sqlite3_column_bytes(m_statement, column)));
        }
        case SQLITE_BLOB: {
            const auto *data = static_cast<const char *>(sqlite3_column_blob(m_statement, column));
            return QVariant(QByteArray(data, sqlite3_column_bytes(m_statement, column)));
        }
        default:
            return QVariant();
        }
    }

    // Unlike value, nothing is copied. The views point into SQLite's buffers and hold only until
    // the next step or reset of this statement.
    RawValue raw(int column) const override
    {
        RawValue v;
        switch (sqlite3_column_type(m_statement, column)) {
        case SQLITE_INTEGER:
            v.kind = RawValue::Integer;
            v.integer = sqlite3_column_int64(m_statement, column);
            break;
        case SQLITE_FLOAT:
            v.kind = RawValue::Real;
            v.real = finiteColumn(m_statement, column);
            break;
        case SQLITE_TEXT:
            v.kind = RawValue::Text;
            v.bytes = QByteArrayView(reinterpret_cast<const char *>(
                                         sqlite3_column_text(m_statement, column)),
                                     sqlite3_column_bytes(m_statement, column));
            break;
        case SQLITE_BLOB:
            v.kind = RawValue::Blob;
            v.bytes = QByteArrayView(static_cast<const char *>(
                                         sqlite3_column_blob(m_statement, column)),
                                     sqlite3_column_bytes(m_statement, column));
            break;
        default:
            break;
        }
        return v;
    }

private:
    sqlite3 *m_db;
    sqlite3_stmt *m_statement;
    // A reference to the database's own string, so the database must outlive every cursor. A stop
    // the progress handler records mid-query is then seen here when step fails.
    const QString &m_stopReason; // the database's
    QVector<ResultColumn> m_columns;
    bool m_done = false;
};

} // namespace

// OpenExisting checks for the file first, which gives a clearer message than SQLite would. NOMUTEX
// means the connection must not be used by two threads at once.
SqliteDatabase::SqliteDatabase(const QString &path, Mode mode)
    : m_path(path)
{
    if (mode == Mode::OpenExisting && !QFileInfo::exists(path))
        throw ServerError(QStringLiteral("数据库文件 %1 不存在").arg(path));
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
    if (mode == Mode::Create)
        flags |= SQLITE_OPEN_CREATE;
    // SQLite may hand back a handle even when the open fails. A null handle means it could not
    // allocate one, so the message falls back to "out of memory".
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &m_db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString message = m_db ? fromUtf8(sqlite3_errmsg(m_db)) : QStringLiteral("内存不足");
        // A throwing constructor never runs the destructor, so each failure path closes the handle
        // itself.
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        throw ServerError(QStringLiteral("无法打开数据库 %1：%2").arg(path, message));
    }
    sqlite3_extended_result_codes(m_db, 1);
    registerJetFunctions(m_db);
    // If the collation cannot be registered, the open is refused and the connection is closed.
    if (!Jet::registerTextCollation(m_db)) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        throw ServerError(
            QStringLiteral("无法建立中文排序规则（ICU 的中文排序数据不可用），数据库 %1 未打开")
                .arg(path));
    }
    // Makes SQLite wait up to this long for another connection's lock before giving SQLITE_BUSY.
    sqlite3_busy_timeout(m_db, busyTimeoutMs());
    try {
        // WAL lets readers go on while one writer commits; FULL makes every
        // commit durable before the client hears of it.
        executeScript(QStringLiteral("PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;"));
    } catch (...) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        throw;
    }
}

SqliteDatabase::~SqliteDatabase()
{
    // Cached statements are finalized before the close. Cursors still alive keep the connection
    // open, because sqlite3_close_v2 defers closing until their statements are finalized.
    for (sqlite3_stmt *statement : std::as_const(m_statementCache))
        sqlite3_finalize(statement);
    if (m_db) {
        // A transaction still open is rolled back, so uncommitted work is discarded rather than
        // committed.
        if (!sqlite3_get_autocommit(m_db))
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close_v2(m_db);
    }
}

// For "NOT NULL constraint failed: HP.ZT", names is ["HP","ZT"]. Only tables already in m_tables
// are searched; nothing is loaded here, so an undescribed table gives an empty result. A name
// containing a dot splits into more than two parts and is skipped as well.
QString SqliteDatabase::describeNotNull(const QString &message) const
{
    // "NOT NULL constraint failed: HP.ZT": a Yes/No column is refused in Jet's words.
    static const QString prefix = QStringLiteral("NOT NULL constraint failed: ");
    const QStringList names = message.mid(prefix.size()).split(QLatin1Char('.'));
    if (!message.startsWith(prefix) || names.size() != 2)
        return QString();
    const auto loaded = m_tables.value(names.at(0).toLower());
    const TableColumn *column = loaded ? loaded->info.column(names.at(1)) : nullptr;
    if (!column || column->type != FieldType::Boolean)
        return QString();
    return Jet::yesNoNullMessage(loaded->info.name + QLatin1Char('.') + column->name);
}

// Always throws. A recorded stop reason wins, then the Yes/No wording, then describeError.
// context, when given, is put in front of the message.
void SqliteDatabase::fail(const QString &context) const
{
    if ((sqlite3_extended_errcode(m_db) & 0xff) == SQLITE_INTERRUPT && !m_stopReason.isEmpty())
        throw StoppedError(m_stopReason);
    const QString yesNo = describeNotNull(fromUtf8(sqlite3_errmsg(m_db)));
    QString message = !yesNo.isEmpty() ? yesNo
                                       : describeError(sqlite3_extended_errcode(m_db),
                                                       fromUtf8(sqlite3_errmsg(m_db)));
    if (!context.isEmpty())
        message = context + message;
    throw ServerError(message);
}

// The handler runs every 1000 virtual-machine instructions. A non-zero return from progress
// interrupts the statement.
void SqliteDatabase::setStopCheck(std::function<QString()> check)
{
    m_stopCheck = std::move(check);
    // Every thousand steps of the virtual machine: often enough to stop within
    // a fraction of a second, rarely enough to cost nothing that shows.
    if (m_stopCheck)
        sqlite3_progress_handler(m_db, 1000, &SqliteDatabase::progress, this);
    else
        sqlite3_progress_handler(m_db, 0, nullptr, nullptr);
}

void SqliteDatabase::setAccessCheck(std::function<AccessDecision(const AccessRequest &)> check)
{
    m_accessCheck = std::move(check);
    // Installing an authorizer expires every prepared statement, the cached
    // ones included, so each is checked again before it runs next.
    if (m_accessCheck)
        sqlite3_set_authorizer(m_db, &SqliteDatabase::authorize, this);
    else
        sqlite3_set_authorizer(m_db, nullptr, nullptr);
}

// Turns SQLite's action codes into an AccessRequest. For most schema actions the name comes from
// the first argument. For ALTER TABLE it comes from the second, because the first is the database
// name there.
int SqliteDatabase::authorize(
    void *self, int action, const char *first, const char *second, const char *, const char *trigger)
{
    AccessRequest request;
    request.trigger = fromUtf8(trigger);
    switch (action) {
    // These carry no table or column of their own; the columns they touch each arrive as
    // SQLITE_READ.
    case SQLITE_SELECT:
    case SQLITE_FUNCTION:
    case SQLITE_RECURSIVE:
        return SQLITE_OK; // what they read is asked for column by column
    case SQLITE_READ:
        request.kind = AccessRequest::Kind::Read;
        request.table = fromUtf8(first);
        request.column = fromUtf8(second);
        break;
    case SQLITE_INSERT:
    case SQLITE_DELETE:
        request.kind = AccessRequest::Kind::Write;
        request.table = fromUtf8(first);
        break;
    case SQLITE_UPDATE:
        request.kind = AccessRequest::Kind::Write;
        request.table = fromUtf8(first);
        request.column = fromUtf8(second);
        break;
    case SQLITE_CREATE_INDEX:
    case SQLITE_CREATE_TABLE:
    case SQLITE_CREATE_TEMP_INDEX:
    case SQLITE_CREATE_TEMP_TABLE:
    case SQLITE_CREATE_TEMP_TRIGGER:
    case SQLITE_CREATE_TEMP_VIEW:
    case SQLITE_CREATE_TRIGGER:
    case SQLITE_CREATE_VIEW:
    case SQLITE_DROP_INDEX:
    case SQLITE_DROP_TABLE:
    case SQLITE_DROP_TEMP_INDEX:
    case SQLITE_DROP_TEMP_TABLE:
    case SQLITE_DROP_TEMP_TRIGGER:
    case SQLITE_DROP_TEMP_VIEW:
    case SQLITE_DROP_TRIGGER:
    case SQLITE_DROP_VIEW:
    case SQLITE_ALTER_TABLE:
    case SQLITE_REINDEX:
    case SQLITE_ANALYZE:
    case SQLITE_CREATE_VTABLE:
    case SQLITE_DROP_VTABLE:
        request.kind = AccessRequest::Kind::Schema;
        request.table = fromUtf8(action == SQLITE_ALTER_TABLE ? second : first);
        break;
    case SQLITE_ATTACH:
    case SQLITE_DETACH:
        request.kind = AccessRequest::Kind::Attach;
        break;
    default:
        request.kind = AccessRequest::Kind::Other;
        request.table = fromUtf8(first);
        break;
    }
    try {
        switch (static_cast<SqliteDatabase *>(self)->m_accessCheck(request)) {
        case AccessDecision::Allow:
            return SQLITE_OK;
        case AccessDecision::Ignore:
            // SQLITE_IGNORE on a read makes SQLite return NULL for that column instead of failing.
            // Other kinds have no such meaning here, so Ignore refuses them.
            return request.kind == AccessRequest::Kind::Read ? SQLITE_IGNORE : SQLITE_DENY;
        case AccessDecision::Deny:
            return SQLITE_DENY;
        }
    } catch (...) {
        // nothing may unwind through SQLite; what cannot be decided is refused
    }
    // Reached when the check throws or returns a value outside the three decisions; both are
    // refused.
    return SQLITE_DENY;
}

// Asks the stop check only until it gives a reason. After that the reason sticks, and every
// further call interrupts until prepare clears it.
int SqliteDatabase::progress(void *self)
{
    auto *db = static_cast<SqliteDatabase *>(self);
    if (db->m_stopReason.isEmpty())
        db->m_stopReason = db->m_stopCheck();
    return db->m_stopReason.isEmpty() ? 0 : 1;
}

// The cache is keyed by the exact SQL text, so any difference in spacing or case makes a separate
// entry. A cached statement is reset and its bindings cleared before reuse. An empty text, or one
// holding only a comment, prepares to no statement and is refused.
sqlite3_stmt *SqliteDatabase::prepare(const QString &sql, bool cache)
{
    m_stopReason.clear();
    if (cache) {
        if (sqlite3_stmt *cached = m_statementCache.value(sql)) {
            sqlite3_reset(cached);
            sqlite3_clear_bindings(cached);
            return cached;
        }
    }
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt *statement = nullptr;
    const char *tail = nullptr;
    const int rc = sqlite3_prepare_v3(m_db,
                                      utf8.constData(),
                                      int(utf8.size()),
                                      cache ? SQLITE_PREPARE_PERSISTENT : 0,
                                      &statement,
                                      &tail);
    // fail always throws, so a failed prepare never reaches the checks below.
    if (rc != SQLITE_OK)
        fail(QString());
    if (!statement)
        throw ServerError(QStringLiteral("命令文本是空的"));
    if (!isBlank(tail)) {
        sqlite3_finalize(statement);
        throw ServerError(QStringLiteral("一次只能执行一条 SQL 语句"));
    }
    if (cache) {
        // At 200 entries, every cached statement is finalized and the cache starts over empty,
        // rather than evicting them one by one.
        if (m_statementCache.size() >= 200) {
            for (sqlite3_stmt *old : std::as_const(m_statementCache))
                sqlite3_finalize(old);
            m_statementCache.clear();
        }
        m_statementCache.insert(sql, statement);
    }
    return statement;
}

// The parameter count must match exactly; SQLite numbers parameters from 1. Invalid and null
// values bind NULL, and bool binds as 0 or 1. SQLITE_TRANSIENT makes SQLite copy the bytes, which
// is needed because bytes and text are freed at the end of each case.
void SqliteDatabase::bind(sqlite3_stmt *statement, const QVariantList &params)
{
    if (params.size() != sqlite3_bind_parameter_count(statement))
        throw ServerError(QStringLiteral("参数个数不符：需要 %1 个，给出 %2 个")
                              .arg(sqlite3_bind_parameter_count(statement))
                              .arg(params.size()));
    for (int i = 0; i < params.size(); ++i) {
        const QVariant &v = params.at(i);
        int rc;
        if (!v.isValid() || v.isNull()) {
            rc = sqlite3_bind_null(statement, i + 1);
        } else {
            switch (v.typeId()) {
            case QMetaType::LongLong:
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::Bool:
                rc = sqlite3_bind_int64(statement, i + 1, v.toLongLong());
                break;
            case QMetaType::Double:
                rc = sqlite3_bind_double(statement, i + 1, v.toDouble());
                break;
            case QMetaType::QByteArray: {
                const QByteArray bytes = v.toByteArray();
                rc = sqlite3_bind_blob64(statement,
                                         i + 1,
                                         bytes.constData(),
                                         sqlite3_uint64(bytes.size()),
                                         SQLITE_TRANSIENT);
                break;
            }
            // Every other type goes through QVariant::toString and is bound as UTF-8 text.
            default: {
                const QByteArray text = v.toString().toUtf8();
                rc = sqlite3_bind_text64(statement,
                                         i + 1,
                                         text.constData(),
                                         sqlite3_uint64(text.size()),
                                         SQLITE_TRANSIENT,
                                         SQLITE_UTF8);
                break;
            }
            }
        }
        if (rc != SQLITE_OK)
            fail(QString());
    }
}

// Uncached, because the cursor takes ownership and finalizes the statement. A statement with no
// result columns is refused before any parameter is bound. A failed bind finalizes the statement,
// since no cursor exists yet to own it.
std::unique_ptr<ResultCursor> SqliteDatabase::query(const QString &sql, const QVariantList &params)
{
    sqlite3_stmt *statement = prepare(sql, false);
    if (sqlite3_column_count(statement) == 0) {
        sqlite3_finalize(statement);
        throw ServerError(noResultSetMessage());
    }
    try {
        bind(statement, params);
    } catch (...) {
        sqlite3_finalize(statement);
        throw;
    }
    return std::make_unique<SqliteCursor>(m_db, statement, m_stopReason);
}

// Prepares without running, so nothing is executed or changed.
bool SqliteDatabase::returnsRows(const QString &sql)
{
    sqlite3_stmt *statement = prepare(sql, false);
    const bool rows = sqlite3_column_count(statement) > 0;
    sqlite3_finalize(statement);
    return rows;
}

namespace {

// One run of a prepared statement. However the run ends, even by an exception
// from a function that unwinds through SQLite, the statement is reset (cached)
// or finalized, and a transaction the run opened for itself is rolled back
// unless it was committed.
class StatementRun
{
public:
    StatementRun(sqlite3 *db, sqlite3_stmt *statement, bool cached)
        : m_db(db)
        , m_statement(statement)
        , m_cached(cached)
    {}
    // The statement is ended before ROLLBACK, so it is not still mid-step when its transaction is
    // undone.
    ~StatementRun()
    {
        end();
        if (m_ownTransaction)
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    StatementRun(const StatementRun &) = delete;
    StatementRun &operator=(const StatementRun &) = delete;

    void end()
    {
        if (!m_statement)
            return;
        if (m_cached)
            sqlite3_reset(m_statement);
        else
            sqlite3_finalize(m_statement);
        m_statement = nullptr;
    }
    void ownTransaction() { m_ownTransaction = true; }
    // Ends the statement, then commits the run's own transaction.
    int commit()
    {
        // Ending the statement first means none is still running when COMMIT is issued. If COMMIT
        // fails, m_ownTransaction stays set and the destructor rolls back.
        end();
        if (!m_ownTransaction)
            return SQLITE_OK;
        const int rc = sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK)
            m_ownTransaction = false;
        return rc;
    }

private:
    sqlite3 *m_db;
    sqlite3_stmt *m_statement;
    bool m_cached;
    bool m_ownTransaction = false;
};

} // namespace

qint64 SqliteDatabase::execute(const QString &sql, const QVariantList &params)
{
    return run(sql, params, true);
}

// Only statements with parameters are cached; literal texts are prepared fresh and finalized after
// the run. The StatementRun exists before bind, so a failed bind still resets or finalizes the
// statement.
qint64 SqliteDatabase::run(const QString &sql, const QVariantList &params, bool mayOwnTransaction)
{
    const bool cache = !params.isEmpty();
    sqlite3_stmt *statement = prepare(sql, cache);
    StatementRun run(m_db, statement, cache);
    bind(statement, params);
    // A write outside a transaction gets one of its own, taken at once: a
    // statement abandoned halfway is then undone as a whole, never committed
    // up to where it stopped.
    if (mayOwnTransaction && !sqlite3_stmt_readonly(statement) && sqlite3_get_autocommit(m_db)) {
        if (sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
            fail(QString());
        run.ownTransaction();
    }
    int rc;
    // Result rows are stepped through and dropped; only the change count is returned.
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE)
        fail(QString());
    // Decided before commit ends the statement, because the statement cannot be asked anything
    // once it is finalized. Only writes starting with CREATE, DROP or ALTER count; for example, "
    // alter table T add X" does.
    const bool changesSchema = !sqlite3_stmt_readonly(statement)
                               && (sql.trimmed().startsWith(u"create", Qt::CaseInsensitive)
                                   || sql.trimmed().startsWith(u"drop", Qt::CaseInsensitive)
                                   || sql.trimmed().startsWith(u"alter", Qt::CaseInsensitive));
    const qint64 changed = sqlite3_changes64(m_db);
    // A failed COMMIT throws here, and the StatementRun destructor then rolls the transaction
    // back.
    if (run.commit() != SQLITE_OK)
        fail(QString());
    // Caches are dropped only after a successful commit.
    if (changesSchema)
        forgetSchema();
    return changed;
}

// Resets every statement on the connection that is still mid-run, cursors' statements included, so
// none is left holding a read open.
void SqliteDatabase::endStatements()
{
    for (sqlite3_stmt *statement = sqlite3_next_stmt(m_db, nullptr); statement;
         statement = sqlite3_next_stmt(m_db, statement)) {
        if (sqlite3_stmt_busy(statement))
            sqlite3_reset(statement);
    }
}

// sqlite3_exec runs every statement in the script, unlike prepare, which allows one. The message
// SQLite allocates is freed after it is copied. The schema is always forgotten, since any script
// may change it.
void SqliteDatabase::executeScript(const QString &script)
{
    char *message = nullptr;
    const int rc = sqlite3_exec(m_db, script.toUtf8().constData(), nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        const QString text = fromUtf8(message);
        sqlite3_free(message);
        throw ServerError(describeError(rc, text));
    }
    forgetSchema();
}

// false stops run from wrapping the transaction statement in a transaction of its own.
void SqliteDatabase::begin()
{
    run(QStringLiteral("BEGIN IMMEDIATE"), {}, false);
}

void SqliteDatabase::commit()
{
    run(QStringLiteral("COMMIT"), {}, false);
}

void SqliteDatabase::rollback()
{
    // Without an open transaction, ROLLBACK would be an error, so it is skipped.
    if (!sqlite3_get_autocommit(m_db))
        run(QStringLiteral("ROLLBACK"), {}, false);
}

bool SqliteDatabase::inTransaction() const
{
    return !sqlite3_get_autocommit(m_db);
}

// The name goes into the SQL unquoted, so it must be a valid identifier.
void SqliteDatabase::savepoint(const QString &name)
{
    run(QStringLiteral("SAVEPOINT ") + name, {}, false);
}

void SqliteDatabase::releaseSavepoint(const QString &name)
{
    run(QStringLiteral("RELEASE SAVEPOINT ") + name, {}, false);
}

void SqliteDatabase::rollbackToSavepoint(const QString &name)
{
    run(QStringLiteral("ROLLBACK TO SAVEPOINT ") + name, {}, false);
}

// Keys are lower-case and map to the name as spelled in the schema. The ESCAPE makes "_" literal,
// so "sqlite_sequence" is left out but a table named "sqliteX" is kept.
void SqliteDatabase::loadTableNames()
{
    if (m_tableNamesLoaded)
        return;
    m_tableNames.clear();
    auto cursor = query(
        QStringLiteral("SELECT name FROM sqlite_schema WHERE type IN ('table','view') "
                       "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'"));
    while (cursor->next()) {
        const QString name = cursor->value(0).toString();
        m_tableNames.insert(name.toLower(), name);
    }
    m_tableNamesLoaded = true;
}

// Returned pointers stay valid until forgetSchema clears m_tables. An unknown name gives nullptr,
// with no query run beyond the name list.
const SqliteDatabase::LoadedTable *SqliteDatabase::loadTable(const QString &name)
{
    const QString key = name.toLower();
    if (const auto found = m_tables.value(key))
        return found.get();
    loadTableNames();
    const QString spelled = m_tableNames.value(key);
    if (spelled.isEmpty())
        return nullptr;
    auto loaded = std::make_shared<LoadedTable>();
    loaded->info.name = spelled;
    loaded->schema.name = spelled;
    // table_info columns are cid, name, type, notnull, dflt_value and pk, read below at indexes 1
    // to 5.
    auto cursor = query(
        QStringLiteral("PRAGMA table_info(%1)").arg(SqlText::quoteIdentifier(spelled)));
    while (cursor->next()) {
        TableColumn column;
        column.name = cursor->value(1).toString();
        const DeclaredType declared = parseDeclaredType(cursor->value(2).toString());
        column.type = declared.type;
        column.size = declared.size;
        column.notNull = cursor->value(3).toLongLong() != 0;
        column.hasDefault = !cursor->value(4).isNull();
        // pk is the column's position in the primary key, counted from 1, or 0 when it is not part
        // of it; only non-zero is tested.
        column.primaryKey = cursor->value(5).toLongLong() != 0;
        loaded->info.columns.append(column);
        loaded->schema.columns.append({column.name, column.type, column.size});
    }
    m_tables.insert(key, loaded);
    return loaded.get();
}

const TableInfo *SqliteDatabase::table(const QString &name)
{
    const LoadedTable *loaded = loadTable(name);
    return loaded ? &loaded->info : nullptr;
}

const Jet::SchemaTable *SqliteDatabase::describeTable(const QString &name)
{
    const LoadedTable *loaded = loadTable(name);
    return loaded ? &loaded->schema : nullptr;
}

QStringList SqliteDatabase::tableNames()
{
    loadTableNames();
    QStringList names = m_tableNames.values();
    // The names keep their schema spelling and are sorted without regard to case.
    names.sort(Qt::CaseInsensitive);
    return names;
}

void SqliteDatabase::forgetSchema()
{
    m_tables.clear();
    m_tableNames.clear();
    m_tableNamesLoaded = false;
    // Callers that compare schemaGeneration see that the caches were dropped.
    ++m_schemaGeneration;
    // Cached statements may refer to what changed; SQLite re-prepares them itself.
}

// The target file is created if missing, and the backup replaces its contents. Pages are copied
// 256 at a time. After SQLITE_BUSY or SQLITE_LOCKED the copy sleeps 20 ms and retries; any other
// result ends the loop.
void SqliteDatabase::backupTo(const QString &targetPath)
{
    sqlite3 *target = nullptr;
    if (sqlite3_open_v2(targetPath.toUtf8().constData(),
                        &target,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr)
        != SQLITE_OK) {
        const QString message = target ? fromUtf8(sqlite3_errmsg(target)) : QString();
        sqlite3_close_v2(target);
        throw ServerError(QStringLiteral("无法创建备份文件 %1：%2").arg(targetPath, message));
    }
    sqlite3_backup *backup = sqlite3_backup_init(target, "main", m_db, "main");
    int rc = SQLITE_ERROR;
    if (backup) {
        do {
            rc = sqlite3_backup_step(backup, 256);
            if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
                sqlite3_sleep(20);
        } while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
        sqlite3_backup_finish(backup);
    }
    // Read from the target's handle before it is closed, so the failure text survives the close.
    const QString message = fromUtf8(sqlite3_errmsg(target));
    sqlite3_close_v2(target);
    if (rc != SQLITE_DONE)
        throw ServerError(QStringLiteral("备份失败：%1").arg(message));
}

// The first call only records the cookie, since m_schemaCookie starts at -1. Later, for example, a
// cookie of 7 becoming 8 after another connection adds a table drops the caches and raises the
// generation by one.
quint64 SqliteDatabase::schemaGeneration()
{
    // The schema cookie also moves when another connection changes the schema.
    sqlite3_stmt *statement = prepare(QStringLiteral("PRAGMA schema_version"), true);
    qint64 cookie = -1;
    if (sqlite3_step(statement) == SQLITE_ROW)
        cookie = sqlite3_column_int64(statement, 0);
    // Reset after the one row, so the cached statement does not keep a read open.
    sqlite3_reset(statement);
    if (cookie != m_schemaCookie) {
        if (m_schemaCookie != -1)
            forgetSchema();
        m_schemaCookie = cookie;
    }
    return m_schemaGeneration;
}
