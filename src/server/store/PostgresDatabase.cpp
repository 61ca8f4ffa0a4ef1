/*
 * Wraps a libpq connection so PostgreSQL answers like the SQLite store. SQLite's "?" parameters
 * are renumbered as $n, and each statement run inside a transaction is wrapped in a savepoint so a
 * failure undoes only that statement. A write outside a transaction gets its own transaction
 * holding an advisory writer lock, and server errors become messages in the SQLite store's terms.
 * PostgresCursor turns a fully fetched result into Jet-typed values, finding each column's origin
 * table through the connection's lazily loaded catalogue cache. That cache is dropped by
 * forgetSchema after DDL, after a reconnect, or when schemaGeneration's fingerprint changes.
 * Running statements poll the socket, so a stop check can cancel them.
 */
#include "server/store/PostgresDatabase.h"

#include "server/jet/ColumnMessages.h"
#include "server/jet/PostgresTypes.h"

#include <QRegularExpression>
#include <QSet>
#include <cmath>
#include <libpq-fe.h>
#include <poll.h>
#include <utility>

namespace {

// The key of the writer lock: one per database, whatever server takes it.
constexpr qint64 WriterLockKey = 0x5153'0001;

// Type numbers of PostgreSQL's own types (pg_type.dat).
enum : Oid {
    BoolOid = 16,
    ByteaOid = 17,
    Int8Oid = 20,
    Int2Oid = 21,
    Int4Oid = 23,
    Float4Oid = 700,
    Float8Oid = 701,
    NumericOid = 1700,
};

// libpq returns null for an absent error field or value; that becomes a null QString rather than a
// crash.
QString fromUtf8(const char *text)
{
    return text ? QString::fromUtf8(text) : QString();
}

// The first word of a statement, lower-cased, past blanks and brackets.
QString firstWord(const QString &sql)
{
    // For "\n  (select 1)" this skips the blanks and bracket and gives "select"; text that starts
    // with no letter gives an empty word.
    qsizetype i = 0;
    while (i < sql.size() && (sql.at(i).isSpace() || sql.at(i) == u'('))
        ++i;
    qsizetype end = i;
    while (end < sql.size() && sql.at(end).isLetter())
        ++end;
    return sql.mid(i, end - i).toLower();
}

bool wordReturnsRows(const QString &word)
{
    // An empty word is not on the list, so unrecognised statements count as not returning rows.
    return word == u"select" || word == u"with" || word == u"values" || word == u"table"
           || word == u"show" || word == u"explain";
}

// The statement with SQLite's "?" parameters numbered as PostgreSQL's $1, $2,
// …; quoted texts, quoted names and comments are left as they are.
QByteArray numberParameters(const QString &sql)
{
    // "SELECT '?', b FROM t WHERE c = ? -- ?\nAND d = ?" becomes "SELECT '?', b FROM t WHERE c =
    // $1 -- ?\nAND d = $2": marks inside quotes and after -- are copied untouched.
    QString out;
    out.reserve(sql.size() + 16);
    int n = 0;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        if (c == u'\'' || c == u'"') {
            qsizetype j = i + 1;
            while (j < sql.size()) {
                if (sql.at(j) == c) {
                    // A doubled quote is an escaped quote inside the same literal or name, as in
                    // 'it''s', so scanning continues past it.
                    if (j + 1 < sql.size() && sql.at(j + 1) == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            // An unterminated quote runs to the end of the text; mid clamps the length, so the
            // rest is copied as is.
            out += QStringView(sql).mid(i, j - i + 1);
            i = j;
        } else if (c == u'-' && i + 1 < sql.size() && sql.at(i + 1) == u'-') {
            const qsizetype end = sql.indexOf(u'\n', i);
            const qsizetype stop = end < 0 ? sql.size() : end;
            out += QStringView(sql).mid(i, stop - i);
            // Stops just before the newline so the loop's ++i copies the newline as an ordinary
            // character.
            i = stop - 1;
        } else if (c == u'?') {
            out += QStringLiteral("$%1").arg(++n);
        } else {
            out += c;
        }
    }
    return out.toUtf8();
}

QString quoted(const QString &name)
{
    QString q = name;
    // a"b becomes "a""b", the standard SQL way of putting a quote inside a quoted name.
    q.replace(u'"', QStringLiteral("\"\""));
    return u'"' + q + u'"';
}

// The parameters of one statement in libpq's terms; the bytes live here.
struct Parameters
{
    // Values go as text except byte arrays, which go in binary; the values array holds pointers
    // into bytes, so this object must outlive the libpq call that reads it.
    explicit Parameters(const QVariantList &params)
    {
        for (const QVariant &v : params) {
            // An invalid or null QVariant is sent as SQL NULL with an unspecified type, letting
            // the server infer it.
            if (!v.isValid() || v.isNull()) {
                add(0, QByteArray(), false, true);
                continue;
            }
            switch (v.typeId()) {
            case QMetaType::LongLong:
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::Bool:
                // Integers and bools are sent as int8 text; true becomes "1" and false "0".
                add(Int8Oid, QByteArray::number(v.toLongLong()), false, false);
                break;
            case QMetaType::Double:
                // 17 significant digits are enough for any double to read back unchanged on the
                // server.
                add(Float8Oid, QByteArray::number(v.toDouble(), 'g', 17), false, false);
                break;
            case QMetaType::QByteArray:
                // Binary bytea needs no escaping; its length comes from lengths, so embedded zero
                // bytes are kept.
                add(ByteaOid, v.toByteArray(), true, false);
                break;
            default:
                // Everything else is sent as UTF-8 text with type 0, so the server types it from
                // where it is used.
                add(0, v.toString().toUtf8(), false, false);
                break;
            }
        }
        // Pointers are taken only after every value is appended; a null value gets a null pointer,
        // which libpq reads as SQL NULL.
        for (qsizetype i = 0; i < bytes.size(); ++i)
            values.append(isNull.at(i) ? nullptr : bytes.at(i).constData());
    }
    void add(Oid type, const QByteArray &value, bool binary, bool null)
    {
        types.append(type);
        bytes.append(value);
        lengths.append(int(value.size()));
        formats.append(binary ? 1 : 0);
        isNull.append(null);
    }
    QVector<Oid> types;
    QVector<QByteArray> bytes;
    QVector<const char *> values;
    QVector<int> lengths;
    QVector<int> formats;
    QVector<bool> isNull;
};

} // namespace

// Owns one PGresult and frees it on destruction; not copyable, so it is shared through shared_ptr
// between run's callers and cursors.
struct PostgresDatabase::Result
{
    explicit Result(PGresult *r)
        : result(r)
    {}
    ~Result() { PQclear(result); }
    Result(const Result &) = delete;
    Result &operator=(const Result &) = delete;
    PGresult *result;
};

// The rows of one result, held whole by libpq.
class PostgresCursor : public ResultCursor
{
public:
    // libpq holds every row before a cursor is made, so the cursor only indexes into the shared
    // result and never talks to the server again.
    PostgresCursor(PostgresDatabase &db, std::shared_ptr<PostgresDatabase::Result> result)
        : m_result(std::move(result))
    {
        PGresult *r = m_result->result;
        m_rows = PQntuples(r);
        const int count = PQnfields(r);
        m_columns.reserve(count);
        m_kinds.reserve(count);
        m_blobs.resize(count);
        for (int i = 0; i < count; ++i) {
            ResultColumn column;
            column.name = fromUtf8(PQfname(r, i));
            const Oid type = PQftype(r, i);
            const Oid table = PQftable(r, i);
            QString tableName;
            // A column read straight from a table takes its Jet type, size and key flag from that
            // table's cached definition; computed columns have no origin table.
            const TableColumn *origin = table != InvalidOid
                                            ? db.columnOf(table, PQftablecol(r, i), &tableName)
                                            : nullptr;
            if (origin) {
                column.type = origin->type;
                column.size = origin->size;
                column.table = tableName;
                column.originName = origin->name;
                column.primaryKey = origin->primaryKey;
            } else {
                const int modifier = PQfmod(r, i);
                // A varchar's type modifier carries a 4-byte header: varchar(50) reports 54,
                // giving size 50; a modifier of 4 or less gives size 0.
                column.type = PostgresTypes::fromTypeName(db.typeName(type),
                                                          modifier > 4 ? modifier - 4 : 0)
                                  .type;
            }
            // kindOf records numeric columns at index m_kinds.size(), so it must run before this
            // append.
            m_kinds.append(kindOf(type, column.type));
            m_columns.append(column);
        }
    }

    const QVector<ResultColumn> &columns() const override { return m_columns; }

    bool next() override
    {
        // m_row starts at -1; with 0 rows the first call already returns false, and after the end
        // m_row stays at m_rows so raw() yields Null.
        if (m_row + 1 >= m_rows) {
            m_row = m_rows;
            return false;
        }
        ++m_row;
        return true;
    }

    QVariant value(int column) const override
    {
        const RawValue v = raw(column);
        switch (v.kind) {
        case RawValue::Integer:
            return QVariant(qlonglong(v.integer));
        case RawValue::Real:
            return QVariant(v.real);
        case RawValue::Text:
            return QVariant(QString::fromUtf8(v.bytes.data(), v.bytes.size()));
        case RawValue::Blob:
            return QVariant(v.bytes.toByteArray());
        case RawValue::Null:
            break;
        }
        return QVariant();
    }

    RawValue raw(int column) const override
    {
        RawValue v;
        PGresult *r = m_result->result;
        // Before the first next(), after the last row, or on SQL NULL the default RawValue, of
        // kind Null, is returned.
        if (m_row < 0 || m_row >= m_rows || PQgetisnull(r, m_row, column))
            return v;
        const char *text = PQgetvalue(r, m_row, column);
        const int length = PQgetlength(r, m_row, column);
        switch (m_kinds.at(column)) {
        case Kind::Integer:
            v.kind = RawValue::Integer;
            // Results come in text format, so integers are parsed from their digits.
            v.integer = QByteArrayView(text, length).toLongLong();
            break;
        case Kind::Boolean:
            v.kind = RawValue::Integer;
            // PostgreSQL's text boolean is "t" or "f"; true is given as -1 and false as 0.
            v.integer = text[0] == 't' ? -1 : 0;
            break;
        case Kind::Real: {
            bool ok = false;
            const double d = QByteArrayView(text, length).toDouble(&ok);
            // Text that does not parse to a finite double ends the read with an overflow error
            // naming the column, counted from 1.
            if (!ok || !std::isfinite(d))
                throw ServerError(
                    QStringLiteral("溢出：第 %1 列的计算结果超出了数字的范围").arg(column + 1));
            // A whole number of arbitrary precision (a sum of integers) stays whole.
            const bool whole = m_wholeNumeric.contains(column)
                               && !QByteArrayView(text, length).contains('.');
            // sum() over integers returns numeric "12345", read as Integer 12345; "12.50" stays
            // Real. Values of 9e15 or more stay Real because a double cannot hold every integer
            // that large exactly.
            if (whole && std::fabs(d) < 9.0e15) {
                v.kind = RawValue::Integer;
                v.integer = qint64(d);
            } else {
                v.kind = RawValue::Real;
                v.real = d;
            }
            break;
        }
        case Kind::Blob: {
            // Text results give bytea as "\x" and hexadecimal digits.
            QByteArray &bytes = m_blobs[column];
            // "\x4142" becomes the bytes "AB". They are kept in m_blobs so the returned view stays
            // valid until this column is read again.
            bytes = QByteArray::fromHex(QByteArray(text + 2, length > 2 ? length - 2 : 0));
            v.kind = RawValue::Blob;
            v.bytes = QByteArrayView(bytes);
            break;
        }
        case Kind::Text:
            v.kind = RawValue::Text;
            // The view points into libpq's buffer, valid as long as the shared result lives.
            v.bytes = QByteArrayView(text, length);
            break;
        }
        return v;
    }

private:
    enum class Kind { Integer, Boolean, Real, Blob, Text };
    Kind kindOf(Oid type, FieldType field)
    {
        switch (type) {
        case Int2Oid:
        case Int4Oid:
        case Int8Oid:
            return Kind::Integer;
        case BoolOid:
            return Kind::Boolean;
        case Float4Oid:
        case Float8Oid:
            return Kind::Real;
        case NumericOid:
            m_wholeNumeric.insert(int(m_kinds.size()));
            return Kind::Real;
        case ByteaOid:
            return Kind::Blob;
        default:
            break;
        }
        // Domains: their Jet type says how their values read.
        switch (field) {
        case FieldType::TinyInt:
        case FieldType::SmallInt:
        case FieldType::Integer:
        case FieldType::Boolean:
            return Kind::Integer;
        case FieldType::Float:
        case FieldType::Currency:
        case FieldType::DateTime:
            return Kind::Real;
        case FieldType::Blob:
            return Kind::Blob;
        default:
            return Kind::Text;
        }
    }

    // Holding the shared result keeps its rows alive for as long as the cursor exists.
    std::shared_ptr<PostgresDatabase::Result> m_result;
    QVector<ResultColumn> m_columns;
    QVector<Kind> m_kinds;
    QSet<int> m_wholeNumeric;
    // Mutable because raw() is const yet must keep decoded bytea bytes somewhere for the views it
    // returns.
    mutable QVector<QByteArray> m_blobs;
    int m_rows = 0;
    int m_row = -1;
};

PostgresDatabase::PostgresDatabase(const QString &conninfo)
    : m_conninfo(conninfo)
{
    // PQconnectdb always returns a connection object, even on failure, so it is finished before
    // throwing; the message shows the connection string without its password.
    m_conn = PQconnectdb(conninfo.toUtf8().constData());
    if (PQstatus(m_conn) != CONNECTION_OK) {
        const QString message = fromUtf8(PQerrorMessage(m_conn)).trimmed();
        PQfinish(m_conn);
        m_conn = nullptr;
        throw ServerError(QStringLiteral("无法连接 PostgreSQL 数据库（%1）：%2")
                              .arg(displayName(conninfo), message));
    }
    // Session settings are applied once per connection; ensureConnected applies them again after a
    // reset.
    configure();
}

PostgresDatabase::~PostgresDatabase()
{
    if (m_conn)
        PQfinish(m_conn);
}

QString PostgresDatabase::lostConnectionMessage()
{
    return QStringLiteral("与 PostgreSQL 数据库的连接已断开，本次操作未完成；下次操作时将重新连接");
}

QString PostgresDatabase::displayName(const QString &conninfo)
{
    // Everything a connection string says but a password.
    static const QRegularExpression password(QStringLiteral("password\\s*=\\s*('[^']*'|\\S*)"));
    QString shown = conninfo;
    shown.replace(password, QStringLiteral("password=…"));
    return shown;
}

void PostgresDatabase::configure()
{
    // A writer waits for the writer lock as long as SQLite's busy timeout.
    command("SET client_encoding = 'UTF8'; SET lock_timeout = '15s'; "
            "SET client_min_messages = 'error'");
}

void PostgresDatabase::ensureConnected()
{
    if (PQstatus(m_conn) == CONNECTION_OK)
        return;
    // PQreset reopens with the same parameters; the new session starts with default settings and
    // knows nothing of earlier transactions.
    PQreset(m_conn);
    if (PQstatus(m_conn) != CONNECTION_OK)
        throw ServerError(lostConnectionMessage() + QStringLiteral("（")
                          + fromUtf8(PQerrorMessage(m_conn)).trimmed() + QStringLiteral("）"));
    m_transactionLost = false;
    // The catalogue caches and the schema-watch mode are dropped and worked out again on this
    // session.
    m_schemaWatch = SchemaWatch::Unknown;
    forgetSchema();
    configure();
}

void PostgresDatabase::command(const char *sql)
{
    // PQexec may run several statements separated by semicolons; failed() frees the result and
    // throws, so the PQclear below runs only on success.
    PGresult *r = PQexec(m_conn, sql);
    const ExecStatusType status = PQresultStatus(r);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        failed(r);
    PQclear(r);
}

std::shared_ptr<PostgresDatabase::Result> PostgresDatabase::run(const QString &sql,
                                                                const QVariantList &params)
{
    const QByteArray text = numberParameters(sql);
    const Parameters p(params);
    // The final 0 asks for text-format results, which PostgresCursor::raw parses.
    if (!PQsendQueryParams(m_conn,
                           text.constData(),
                           int(p.types.size()),
                           p.types.constData(),
                           p.values.constData(),
                           p.lengths.constData(),
                           p.formats.constData(),
                           0))
        failed(nullptr);
    QString stopReason;
    // Waits at most 100 ms at a time, so the stop check is asked several times a second; an
    // interrupted poll is retried. When reading input fails, the loop ends and PQgetResult reports
    // the trouble.
    while (PQisBusy(m_conn)) {
        pollfd fd{PQsocket(m_conn), POLLIN, 0};
        // Often enough to stop within a fraction of a second.
        if (poll(&fd, 1, 100) < 0 && errno != EINTR)
            break;
        if (!PQconsumeInput(m_conn))
            break;
        // The check is asked only until it first gives a reason; cancel is then sent once, over
        // libpq's separate cancel connection.
        if (stopReason.isEmpty() && m_stopCheck) {
            stopReason = m_stopCheck();
            if (!stopReason.isEmpty()) {
                if (PGcancel *cancel = PQgetCancel(m_conn)) {
                    char error[256];
                    PQcancel(cancel, error, sizeof error);
                    PQfreeCancel(cancel);
                }
            }
        }
    }
    PGresult *last = nullptr;
    // Several statements in one text give several results. The last is kept unless one failed, in
    // which case the first failure is kept: OK, error, OK leaves the error.
    while (PGresult *r = PQgetResult(m_conn)) {
        if (last && PQresultStatus(last) != PGRES_FATAL_ERROR) {
            PQclear(last);
            last = r;
        } else if (last) {
            PQclear(r); // the first failure is the one to tell
        } else {
            last = r;
        }
    }
    // No result at all counts as a failure.
    const ExecStatusType status = last ? PQresultStatus(last) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)
        return std::make_shared<Result>(last);
    // Only a cancellation this call asked for, SQLSTATE 57014, becomes StoppedError with the stop
    // check's reason; any other failure goes to failed().
    if (last && !stopReason.isEmpty()
        && fromUtf8(PQresultErrorField(last, PG_DIAG_SQLSTATE)) == u"57014") {
        PQclear(last);
        throw StoppedError(stopReason);
    }
    failed(last);
}

std::shared_ptr<PostgresDatabase::Result> PostgresDatabase::runGuarded(const QString &sql,
                                                                       const QVariantList &params)
{
    ensureConnected();
    if (m_transactionLost)
        throw ServerError(lostConnectionMessage());
    // PostgreSQL gives up the whole transaction after a failed statement;
    // SQLite undoes that statement only. A savepoint around it keeps SQLite's way.
    const bool guard = inTransaction();
    // Outside a transaction the statement is its own implicit transaction, so a failure already
    // undoes only it.
    if (!guard) {
        try {
            return run(sql, params);
        } catch (const ServerError &) {
            rethrowClearer();
        }
    }
    // The savepoint is released after every statement, so the same name can be reused each time.
    command("SAVEPOINT jet_statement");
    try {
        auto result = run(sql, params);
        command("RELEASE SAVEPOINT jet_statement");
        return result;
    } catch (const ServerError &) {
        // Undoing to the savepoint keeps the caller's transaction usable; over a broken connection
        // there is nothing left to undo.
        if (PQstatus(m_conn) == CONNECTION_OK)
            command("ROLLBACK TO SAVEPOINT jet_statement; RELEASE SAVEPOINT jet_statement");
        rethrowClearer();
    }
}

void PostgresDatabase::failed(PGresult *result)
{
    // The guard frees the result on every throw below; PQclear does nothing with a null result.
    struct Clear
    {
        PGresult *r;
        ~Clear() { PQclear(r); }
    } clear{result};
    if (PQstatus(m_conn) != CONNECTION_OK) {
        // The server is gone or restarted: what this connection had begun is lost.
        m_transactionLost = m_transactionLost || m_inTransaction;
        m_inTransaction = false;
        throw ServerError(lostConnectionMessage());
    }
    const QString state = result ? fromUtf8(PQresultErrorField(result, PG_DIAG_SQLSTATE))
                                 : QString();
    const QString message = result ? fromUtf8(PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY))
                                   : fromUtf8(PQerrorMessage(m_conn)).trimmed();
    const QString table = result ? fromUtf8(PQresultErrorField(result, PG_DIAG_TABLE_NAME))
                                 : QString();
    // Unique violation: detail "Key (code, kind)=(A1, 3) already exists." on table bill gives
    // "bill.code, bill.kind". With no match the table name alone is given.
    if (state == u"23505") {
        // "Key (a, b)=(…) already exists.": the columns named as SQLite names them.
        const QString detail = fromUtf8(PQresultErrorField(result, PG_DIAG_MESSAGE_DETAIL));
        static const QRegularExpression key(QStringLiteral("^Key \\((.*)\\)=\\("));
        QStringList columns;
        const QRegularExpressionMatch match = key.match(detail);
        for (const QString &column : match.captured(1).split(QStringLiteral(", "))) {
            if (!column.isEmpty())
                columns << table + u'.' + QString(column).remove(u'"');
        }
        throw ServerError(QStringLiteral("记录重复：%1 已有相同的值")
                              .arg(columns.isEmpty() ? table : columns.join(QStringLiteral(", "))));
    }
    // The transaction is in an error state here and cannot be queried, so only already-cached
    // tables are consulted; rethrowClearer may ask again once the savepoint is undone.
    if (state == u"23502") {
        // Which column refused Null is told once the connection can be asked again.
        m_nullColumn = {table, fromUtf8(PQresultErrorField(result, PG_DIAG_COLUMN_NAME))};
        throw ServerError(describeNotNull(m_nullColumn.first, m_nullColumn.second, false));
    }
    if (state.startsWith(u"23"))
        throw ServerError(QStringLiteral("违反数据约束：%1").arg(message));
    // Serialization failure, deadlock and lock timeout all become the busy message, asking the
    // user to retry.
    if (state == u"40001" || state == u"40P01" || state == u"55P03")
        throw ServerError(QStringLiteral("数据库正忙，请稍后再试（%1）").arg(message));
    if (state == u"53100")
        throw ServerError(QStringLiteral("磁盘已满，数据未能写入"));
    if (state == u"54001")
        throw ServerError(
            QStringLiteral("表达式太复杂（运算或函数嵌套过深），请把语句拆成较简单的几步"));
    static const QRegularExpression name(QStringLiteral("\"([^\"]*)\""));
    // The table or column name is the first double-quoted word of the server's message.
    if (state == u"42P01")
        throw ServerError(QStringLiteral("找不到表 %1").arg(name.match(message).captured(1)));
    if (state == u"42703")
        throw ServerError(QStringLiteral("找不到字段 %1").arg(name.match(message).captured(1)));
    throw ServerError(QStringLiteral("SQL 错误：%1").arg(message));
}

// A Yes/No column refusing Null gets Jet's own message for that case; the table is looked up
// lower-cased, loading it from the server only when mayAsk is true.
QString PostgresDatabase::describeNotNull(const QString &table, const QString &column, bool mayAsk)
{
    const LoadedTable *loaded = table.isEmpty() ? nullptr
                                : mayAsk        ? loadTable(table)
                                                : m_tables.value(table.toLower()).get();
    const TableColumn *c = loaded ? loaded->info.column(column) : nullptr;
    if (c && c->type == FieldType::Boolean)
        return Jet::yesNoNullMessage(loaded->info.name + u'.' + c->name);
    return QStringLiteral("字段 %1.%2 不能为空").arg(table, column);
}

// Must be called inside a catch block, since the bare throw rethrows the current exception. The
// stored column is cleared first so a later error never reuses it. The clearer message is tried
// only when the connection can still answer.
void PostgresDatabase::rethrowClearer()
{
    const QPair<QString, QString> column = std::exchange(m_nullColumn, {});
    if (!column.first.isEmpty() && PQstatus(m_conn) == CONNECTION_OK
        && PQtransactionStatus(m_conn) != PQTRANS_INERROR)
        throw ServerError(describeNotNull(column.first, column.second, true));
    throw;
}

void PostgresDatabase::checkAccess(const QString &sql)
{
    if (!m_accessCheck)
        return;
    AccessRequest request;
    // A first word outside these lists leaves request.kind at its default.
    const QString word = firstWord(sql);
    if (wordReturnsRows(word))
        request.kind = AccessRequest::Kind::Read;
    else if (word == u"insert" || word == u"update" || word == u"delete")
        request.kind = AccessRequest::Kind::Write;
    else if (word == u"create" || word == u"drop" || word == u"alter")
        request.kind = AccessRequest::Kind::Schema;
    const auto refuse = [] { throw ServerError(QStringLiteral("没有权限执行这条语句")); };
    if (m_accessCheck(request) == AccessDecision::Deny)
        refuse();
    // Column by column: every quoted name of the statement that is a column
    // of a table the statement may use. PostgreSQL cannot read a column as
    // Null as SQLite's check can, so what may not be read whole is refused.
    static const QRegularExpression name(QStringLiteral("\"((?:[^\"]|\"\")+)\""));
    QSet<QString> asked;
    for (auto it = name.globalMatch(sql); it.hasNext();) {
        const QString column
            = it.next().captured(1).replace(QStringLiteral("\"\""), QStringLiteral("\"")).toLower();
        if (asked.contains(column))
            continue;
        asked.insert(column);
        for (const auto &loaded : std::as_const(m_tables)) {
            if (const TableColumn *c = loaded->info.column(column)) {
                AccessRequest columnRequest = request;
                columnRequest.table = loaded->info.name;
                columnRequest.column = c->name;
                if (m_accessCheck(columnRequest) != AccessDecision::Allow)
                    refuse();
            }
        }
    }
}

std::unique_ptr<ResultCursor> PostgresDatabase::query(const QString &sql, const QVariantList &params)
{
    // Only a statement that returns rows is run here: another would be done
    // before anyone knew it returned none.
    if (!returnsRows(sql))
        throw ServerError(noResultSetMessage());
    checkAccess(sql);
    // The cursor shares the result with nothing else, so the rows live as long as the cursor.
    return std::make_unique<PostgresCursor>(*this, runGuarded(sql, params));
}

qint64 PostgresDatabase::execute(const QString &sql, const QVariantList &params)
{
    if (sql.trimmed().isEmpty())
        throw ServerError(QStringLiteral("命令文本是空的"));
    checkAccess(sql);
    std::shared_ptr<Result> result;
    // A lost transaction also goes through runGuarded, which refuses with the lost-connection
    // message.
    if (inTransaction() || m_transactionLost) {
        result = runGuarded(sql, params);
    } else {
        // A write outside a transaction gets one of its own with the writer lock.
        begin();
        try {
            result = run(sql, params);
            commit();
        } catch (...) {
            // A failed rollback is ignored so the statement's own error, or the clearer Null
            // message, is the one rethrown.
            try {
                rollback();
            } catch (...) {
                // the connection is gone; so is the transaction
            }
            rethrowClearer();
        }
    }
    const QString word = firstWord(sql);
    // DDL changes what the cached catalogue describes.
    if (word == u"create" || word == u"drop" || word == u"alter")
        forgetSchema();
    // PQcmdTuples is empty for statements with no row count, which reads as 0.
    return QByteArrayView(PQcmdTuples(result->result)).toLongLong();
}

bool PostgresDatabase::returnsRows(const QString &sql)
{
    return wordReturnsRows(firstWord(sql));
}

void PostgresDatabase::executeScript(const QString &script)
{
    ensureConnected();
    // The whole script runs in one PQexec, with no parameters, savepoint or access check; outside
    // an explicit transaction PostgreSQL runs its statements as one transaction.
    PGresult *r = PQexec(m_conn, script.toUtf8().constData());
    const ExecStatusType status = PQresultStatus(r);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        failed(r);
    PQclear(r);
    forgetSchema();
}

void PostgresDatabase::takeWriterLock()
{
    // A transaction-scoped advisory lock: held until commit or rollback, and waited for by every
    // connection to this database taking the same key, up to lock_timeout.
    command(QByteArray("SELECT pg_advisory_xact_lock(" + QByteArray::number(WriterLockKey) + ")")
                .constData());
}

void PostgresDatabase::begin()
{
    ensureConnected();
    if (inTransaction())
        throw ServerError(QStringLiteral("已有进行中的事务"));
    m_transactionLost = false;
    command("BEGIN");
    try {
        takeWriterLock();
    } catch (...) {
        if (PQstatus(m_conn) == CONNECTION_OK)
            command("ROLLBACK");
        throw;
    }
    m_inTransaction = true;
}

void PostgresDatabase::beginSnapshot()
{
    ensureConnected();
    if (inTransaction())
        throw ServerError(QStringLiteral("已有进行中的事务"));
    m_transactionLost = false;
    // No writer lock: a reader's snapshot never blocks writers, and READ ONLY makes any write in
    // it fail.
    command("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
    m_inTransaction = true;
    // Cached descriptions may predate the snapshot; reloading them inside it keeps them consistent
    // with the rows read.
    forgetSchema(); // the tables as the snapshot has them
}

void PostgresDatabase::commit()
{
    if (m_transactionLost) {
        // The flag is cleared while reporting, so the caller learns the work is gone and the next
        // begin() starts cleanly.
        m_transactionLost = false;
        throw ServerError(lostConnectionMessage());
    }
    if (!inTransaction())
        throw ServerError(QStringLiteral("没有进行中的事务可以提交"));
    PGresult *r = PQexec(m_conn, "COMMIT");
    // Cleared before the status is checked, so a failed COMMIT also leaves no transaction open.
    m_inTransaction = false;
    if (PQresultStatus(r) != PGRES_COMMAND_OK)
        failed(r);
    // A transaction that had failed ends in a rollback even when asked to commit.
    const bool rolledBack = qstrcmp(PQcmdStatus(r), "ROLLBACK") == 0;
    PQclear(r);
    if (rolledBack)
        throw ServerError(QStringLiteral("事务未能提交，已全部撤销"));
}

void PostgresDatabase::rollback()
{
    // Flags are cleared first so rollback works even over a lost connection; ROLLBACK is sent only
    // when the server has a transaction open.
    m_transactionLost = false;
    m_inTransaction = false;
    if (PQstatus(m_conn) == CONNECTION_OK && PQtransactionStatus(m_conn) != PQTRANS_IDLE)
        command("ROLLBACK");
}

bool PostgresDatabase::inTransaction() const
{
    // Reads libpq's view of the session, not m_inTransaction; a statement still running counts as
    // inside a transaction.
    const PGTransactionStatusType status = PQtransactionStatus(m_conn);
    return status == PQTRANS_INTRANS || status == PQTRANS_INERROR || status == PQTRANS_ACTIVE;
}

void PostgresDatabase::setStopCheck(std::function<QString()> check)
{
    m_stopCheck = std::move(check);
}

void PostgresDatabase::endStatements()
{
    // Every statement is read to its end before its call returns: none is left running.
}

void PostgresDatabase::setAccessCheck(std::function<AccessDecision(const AccessRequest &)> check)
{
    m_accessCheck = std::move(check);
}

void PostgresDatabase::savepoint(const QString &name)
{
    ensureConnected();
    // The name is quoted, so any text, including one with quotes, is usable as a savepoint name.
    command(("SAVEPOINT " + quoted(name)).toUtf8().constData());
}

void PostgresDatabase::releaseSavepoint(const QString &name)
{
    command(("RELEASE SAVEPOINT " + quoted(name)).toUtf8().constData());
}

void PostgresDatabase::rollbackToSavepoint(const QString &name)
{
    command(("ROLLBACK TO SAVEPOINT " + quoted(name)).toUtf8().constData());
}

void PostgresDatabase::loadTableNames()
{
    if (m_tableNamesLoaded)
        return;
    m_tableNames.clear();
    m_tableByOid.clear();
    // Views and materialized views are included, so cursors can trace their columns too; names are
    // keyed lower-cased, and by oid for PostgresCursor's origin lookup.
    auto result = runGuarded(QStringLiteral("SELECT c.oid, c.relname FROM pg_class c "
                                            "WHERE c.relnamespace = 'public'::regnamespace "
                                            "AND c.relkind IN ('r', 'v', 'p', 'm')"),
                             {});
    for (int i = 0; i < PQntuples(result->result); ++i) {
        const QString name = fromUtf8(PQgetvalue(result->result, i, 1));
        m_tableNames.insert(name.toLower(), name);
        m_tableByOid.insert(QByteArrayView(PQgetvalue(result->result, i, 0)).toUInt(), name);
    }
    m_tableNamesLoaded = true;
}

const PostgresDatabase::LoadedTable *PostgresDatabase::loadTable(const QString &name)
{
    const QString key = name.toLower();
    // Each table is loaded once and kept until forgetSchema; an unknown name is not cached and is
    // looked up again next time.
    if (const auto found = m_tables.value(key))
        return found.get();
    loadTableNames();
    const QString spelled = m_tableNames.value(key);
    if (spelled.isEmpty())
        return nullptr;
    auto loaded = std::make_shared<LoadedTable>();
    loaded->info.name = spelled;
    loaded->schema.name = spelled;
    // Reverse lookup of the oid by name in the map loadTableNames filled.
    loaded->oid = m_tableByOid.key(spelled);
    auto result = runGuarded(
        QStringLiteral(
            "SELECT a.attnum, a.attname, t.typname, a.atttypmod, a.attnotnull, a.atthasdef, "
            "EXISTS (SELECT 1 FROM pg_index i WHERE i.indrelid = a.attrelid "
            "AND i.indisprimary AND a.attnum = ANY (i.indkey)) "
            "FROM pg_attribute a JOIN pg_type t ON t.oid = a.atttypid "
            "WHERE a.attrelid = ? AND a.attnum > 0 AND NOT a.attisdropped ORDER BY a.attnum"),
        {qlonglong(loaded->oid)});
    PGresult *r = result->result;
    for (int i = 0; i < PQntuples(r); ++i) {
        TableColumn column;
        column.name = fromUtf8(PQgetvalue(r, i, 1));
        const int modifier = QByteArrayView(PQgetvalue(r, i, 3)).toInt();
        const DeclaredType declared = PostgresTypes::fromTypeName(fromUtf8(PQgetvalue(r, i, 2)),
                                                                  modifier > 4 ? modifier - 4 : 0);
        column.type = declared.type;
        column.size = declared.size;
        column.notNull = PQgetvalue(r, i, 4)[0] == 't';
        column.hasDefault = PQgetvalue(r, i, 5)[0] == 't';
        column.primaryKey = PQgetvalue(r, i, 6)[0] == 't';
        // Maps PostgreSQL's column number to the index in columns; with column 2 dropped, columns
        // 1 and 3 map to 0 and 1.
        loaded->columnByNumber.insert(QByteArrayView(PQgetvalue(r, i, 0)).toInt(),
                                      int(loaded->info.columns.size()));
        loaded->info.columns.append(column);
        // schema mirrors info's name, type and size for callers that want the Jet schema form.
        loaded->schema.columns.append({column.name, column.type, column.size});
    }
    m_tables.insert(key, loaded);
    return loaded.get();
}

// The returned pointer and name point into the cache and are valid only until forgetSchema.
const TableColumn *PostgresDatabase::columnOf(quint32 tableOid, int columnNumber, QString *tableName)
{
    loadTableNames();
    const QString name = m_tableByOid.value(tableOid);
    if (name.isEmpty())
        return nullptr;
    const LoadedTable *loaded = loadTable(name);
    const int index = loaded ? loaded->columnByNumber.value(columnNumber, -1) : -1;
    if (index < 0)
        return nullptr;
    *tableName = loaded->info.name;
    return &loaded->info.columns.at(index);
}

QString PostgresDatabase::typeName(quint32 oid)
{
    // All of pg_type is read once into the cache; an oid it lacks gives an empty name.
    if (m_typeNames.isEmpty()) {
        auto result = runGuarded(QStringLiteral("SELECT oid, typname FROM pg_type"), {});
        for (int i = 0; i < PQntuples(result->result); ++i)
            m_typeNames.insert(QByteArrayView(PQgetvalue(result->result, i, 0)).toUInt(),
                               fromUtf8(PQgetvalue(result->result, i, 1)));
    }
    return m_typeNames.value(oid);
}

const TableInfo *PostgresDatabase::table(const QString &name)
{
    const LoadedTable *loaded = loadTable(name);
    return loaded ? &loaded->info : nullptr;
}

const Jet::SchemaTable *PostgresDatabase::describeTable(const QString &name)
{
    const LoadedTable *loaded = loadTable(name);
    return loaded ? &loaded->schema : nullptr;
}

QStringList PostgresDatabase::tableNames()
{
    loadTableNames();
    QStringList names = m_tableNames.values();
    // Sorted case-insensitively, whatever the order the catalogue returned.
    names.sort(Qt::CaseInsensitive);
    return names;
}

// Every pointer handed out by table(), describeTable() or columnOf() must not be used after this.
// The generation count rises so schemaGeneration's callers can tell their descriptions are stale.
void PostgresDatabase::forgetSchema()
{
    m_tables.clear();
    m_tableNames.clear();
    m_tableByOid.clear();
    m_typeNames.clear();
    m_tableNamesLoaded = false;
    ++m_schemaGeneration;
}

void PostgresDatabase::ensureSetUp()
{
    const QString wanted = PostgresTypes::setupRevision();
    // The revision is looked for inside the source text of jet.setup_revision; a missing function
    // gives an empty string, which contains no revision.
    auto recorded = [this] {
        auto result
            = runGuarded(QStringLiteral(
                             "SELECT p.prosrc FROM pg_proc p WHERE p.proname = "
                             "'setup_revision' AND p.pronamespace = to_regnamespace('jet')"),
                         {});
        return PQntuples(result->result) > 0 ? fromUtf8(PQgetvalue(result->result, 0, 0))
                                             : QString();
    };
    if (recorded().contains(wanted))
        return;
    // Checked again under a transaction-scoped advisory lock, so of several connections starting
    // together, only the first runs the setup script.
    begin();
    try {
        // Two servers starting together: the second finds the work done.
        runGuarded(QStringLiteral("SELECT pg_advisory_xact_lock(hashtext('qingsong setup'))"), {});
        if (!recorded().contains(wanted))
            executeScript(PostgresTypes::setupScript());
        commit();
    } catch (...) {
        rollback();
        throw;
    }
    // The script may have created types and functions, so the caches and the watch mode are worked
    // out again.
    forgetSchema();
    m_schemaWatch = SchemaWatch::Unknown;
}

quint64 PostgresDatabase::schemaGeneration()
{
    // Decided once per session: an enabled jet_schema_changed event trigger plus the counter table
    // means a single counter can be read; otherwise the catalogue is fingerprinted.
    if (m_schemaWatch == SchemaWatch::Unknown) {
        auto watch = runGuarded(QStringLiteral(
                                    "SELECT EXISTS (SELECT 1 FROM pg_event_trigger WHERE evtname "
                                    "= 'jet_schema_changed' AND evtenabled <> 'D') "
                                    "AND to_regclass('jet.schema_generation') IS NOT NULL"),
                                {});
        m_schemaWatch = PQgetvalue(watch->result, 0, 0)[0] == 't' ? SchemaWatch::Count
                                                                  : SchemaWatch::Catalogue;
    }
    QByteArray fingerprint;
    if (m_schemaWatch == SchemaWatch::Count) {
        // One row by itself, without the savepoint runGuarded would wrap it in:
        // the table is the server's own and the read cannot fail.
        ensureConnected();
        if (m_transactionLost)
            throw ServerError(lostConnectionMessage());
        // run without the savepoint of runGuarded; connection and lost-transaction checks are
        // still done first.
        auto count = run(QStringLiteral("SELECT n FROM jet.schema_generation"), {});
        fingerprint = QByteArray("count:") + PQgetvalue(count->result, 0, 0);
    } else {
        // Every change of a table, here or through another server, writes
        // the catalogue rows of its relations and columns anew: their row
        // versions tell that something changed.
        auto result = runGuarded(
            QStringLiteral(
                "SELECT (SELECT count(*) || ':' || coalesce(sum(c.xmin::text::bigint), 0) "
                "FROM pg_class c WHERE c.relnamespace = 'public'::regnamespace) || '/' || "
                "(SELECT count(*) || ':' || coalesce(sum(a.xmin::text::bigint), 0) "
                "FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid "
                "WHERE c.relnamespace = 'public'::regnamespace)"),
            {});
        fingerprint = PQgetvalue(result->result, 0, 0);
    }
    if (fingerprint != m_schemaFingerprint) {
        // The first fingerprint of a session is only recorded; later differences drop the caches
        // and raise the generation.
        if (!m_schemaFingerprint.isEmpty())
            forgetSchema();
        m_schemaFingerprint = fingerprint;
    }
    return m_schemaGeneration;
}
