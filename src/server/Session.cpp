/*
 * Holds one client connection's state and answers its requests. handle() reads the op, refuses all
 * but a short list before login, and sends open and fetch to the row-packet path and everything
 * else to run(). Every exception is turned into an error reply. A RequestScope around each request
 * tells the interruption when the request begins and ends, then settles the databases, rolling
 * back any transaction the client did not begin. Statements the client supplies run inside
 * asClient(), which arms the access check installed by checkAccess() so that a denial's reason
 * replaces the store's error. Result sets are read to their end at open and kept in spools, all
 * charged to one session budget.
 */
#include "server/Session.h"

#include "common/JetDate.h"
#include "common/Protocol.h"
#include "common/WireValue.h"
#include "server/AccountStore.h"
#include "server/ChangeLogApplier.h"
#include "server/Interruption.h"
#include "server/RequestLimits.h"
#include "server/jet/JetError.h"
#include "server/jet/JetTranslator.h"
#include "server/store/PostgresDatabase.h"
#include "server/store/SchemaUpgrade.h"
#include "server/store/SqliteDatabase.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <cstdio>
#include <new>
#include <optional>

using namespace Protocol;

namespace {

// Unlike a refusal made before decoding, an error reply echoes the request's id so the client can
// match it.
QByteArray errorReply(const QCborValue &id, const QString &message)
{
    QCborMap reply;
    reply.insert(Key::Id, id);
    reply.insert(Key::Ok, false);
    reply.insert(Key::Error, message);
    return QCborValue(reply).toCbor();
}

// What a session may ask for before it has logged in; open and fetch are
// further held to the account-set list and the client versions by the
// registry's access check.
bool allowedBeforeLogin(const QString &op)
{
    // The comparison is case-sensitive, so an op spelled with different case is refused.
    for (QLatin1StringView allowed : {Op::Open,
                                      Op::Fetch,
                                      Op::Close,
                                      Op::ConnectAct,
                                      Op::Login,
                                      Op::GetServerDate,
                                      Op::GetServerDateTime,
                                      Op::Ping})
        if (op == allowed)
            return true;
    return false;
}

} // namespace

// Brackets each request that passes the lost-transaction check. Construction tells the
// interruption a request began; destruction, on every exit including an exception, ends it and
// calls endRequest() to settle statements and transactions.
class Session::RequestScope
{
public:
    explicit RequestScope(Session &session)
        : m_session(session)
    {
        if (m_session.m_interruption)
            m_session.m_interruption->beginRequest();
    }
    ~RequestScope()
    {
        if (m_session.m_interruption)
            m_session.m_interruption->endRequest();
        m_session.endRequest();
    }
    RequestScope(const RequestScope &) = delete;
    RequestScope &operator=(const RequestScope &) = delete;

private:
    Session &m_session;
};

Session::Session(const DataFolder &folder,
                 const ProviderCatalog &providers,
                 Interruption *interruption)
    : m_folder(folder)
    , m_providers(providers)
    , m_interruption(interruption)
{
    // The budget is per session: every open result of this connection shares ResultsInMemory bytes
    // of memory and ResultsOnDisk bytes of file.
    m_resultBudget.memoryLeft = RequestLimits::ResultsInMemory;
    m_resultBudget.fileLeft = m_resultBudget.fileLimit = RequestLimits::ResultsOnDisk;
}

Session::~Session() = default; // closing the databases rolls back an open transaction

QByteArray Session::handle(const QCborMap &request)
{
    const QCborValue id = request.value(Key::Id);
    const QString op = request.value(Key::Op).toString();
    const QCborMap args = request.value(Key::Args).toMap();
    // After an idle rollback, every op but rollback gets the stored reason. A commit gets it too
    // and clears it, since the transaction is over either way; other ops keep failing until a
    // commit or rollback arrives.
    if (!m_transactionLost.isEmpty() && op != Op::Rollback) {
        const QString why = m_transactionLost;
        if (op == Op::Commit)
            m_transactionLost.clear();
        return errorReply(id, why);
    }
    RequestScope scope(*this);
    try {
        if (!m_who.loggedIn && !allowedBeforeLogin(op)) {
            log(QStringLiteral("请求 %1 在登录之前，已拒绝").arg(op.left(40)));
            throw ServerError(SessionAccess::notLoggedInMessage());
        }
        // Row packets carry rows already encoded as bytes, so they are built by the row codec
        // rather than as the CBOR map used below.
        if (op == Op::Open || op == Op::Fetch) {
            const Packet packet = op == Op::Open ? open(args) : fetch(args);
            return RowCodec::encodeRowsReply(id, packet.result, packet.rows, packet.count);
        }
        const QCborValue result = run(op, args);
        QCborMap reply;
        reply.insert(Key::Id, id);
        reply.insert(Key::Ok, true);
        reply.insert(Key::Result, result);
        return QCborValue(reply).toCbor();
    } catch (const ServerError &error) {
        return errorReply(id, error.message());
    } catch (const std::bad_alloc &) {
        return errorReply(id, outOfMemoryMessage());
    } catch (const std::exception &error) {
        return errorReply(id,
                          QStringLiteral("服务器内部错误：%1")
                              .arg(QString::fromLocal8Bit(error.what())));
    } catch (...) {
        return errorReply(id, QStringLiteral("服务器内部错误"));
    }
}

QString Session::outOfMemoryMessage()
{
    return QStringLiteral("服务器内存不足，请求未能完成，请缩小查询范围后再试");
}

void Session::endRequest() noexcept
{
    // Ends the open statements on a database and rolls back a transaction the client did not begin
    // itself; the registry is always settled as not the client's, so nothing a request opened
    // there survives it.
    const auto settle = [](Database *db, bool clientTransaction) {
        if (!db)
            return;
        try {
            db->endStatements();
            if (db->inTransaction() && !clientTransaction)
                db->rollback();
        } catch (...) {
            // the connection is closed with the session, which rolls back as well
        }
    };
    settle(m_registry.get(), false);
    settle(m_account.get(), m_clientTransaction);
    // The flag lasts only while the account still has a transaction open; once it has none, a
    // later transaction not begun through begin() is rolled back at the end of its request.
    if (!m_account || !m_account->inTransaction())
        m_clientTransaction = false;
}

QCborValue Session::run(const QString &op, const QCborMap &args)
{
    if (op == Op::Close)
        return close(args);
    if (op == Op::Execute)
        return execute(args);
    if (op == Op::Apply)
        return apply(args);
    if (op == Op::Begin)
        return begin();
    if (op == Op::Commit)
        return commit();
    if (op == Op::Rollback)
        return rollback();
    if (op == Op::ConnectAct)
        return connectAct(args);
    if (op == Op::Login)
        return login(args);
    if (op == Op::ChangePassword)
        return changePassword(args);
    if (op == Op::GetServerDate)
        return serverDate();
    if (op == Op::GetServerDateTime)
        return serverDateTime();
    if (op == Op::Ping)
        return QCborValue(true);
    if (op.isEmpty())
        throw ServerError(QStringLiteral("请求中没有操作名"));
    throw ServerError(QStringLiteral("未知的操作：%1").arg(op));
}

// Resolves and translates without running anything, so it answers whether open would return rows.
bool Session::returnsRows(const QCborMap &args)
{
    const Target target = resolve(args, false);
    return translate(*target.db, target.command)->returnsRows;
}

Database &Session::registry()
{
    // The registry is opened on first use and kept only after its schema upgrade succeeds; if the
    // upgrade throws, the local pointer drops the connection and the next call tries again. The
    // stop check, access check and translator are all set up before any statement can reach it.
    if (!m_registry) {
        auto registry = std::make_unique<SqliteDatabase>(m_folder.registryPath());
        try {
            SchemaUpgrade::upgrade(*registry); // a registry made by an earlier version
        } catch (const ServerError &error) {
            throw ServerError(QStringLiteral("帐套登记库无法升级到本版本：%1").arg(error.message()));
        }
        m_registry = std::move(registry);
        watch(*m_registry);
        checkAccess(*m_registry);
        m_registryTranslator = std::make_unique<Jet::Translator>(*m_registry);
    }
    return *m_registry;
}

void Session::watch(Database &db)
{
    // Installs a stop check that reports the interruption's reason; a session without an
    // interruption installs none.
    if (Interruption *interruption = m_interruption)
        db.setStopCheck([interruption] { return interruption->reason(); });
}

void Session::checkAccess(Database &db)
{
    const bool isRegistry = &db == m_registry.get();
    // Statements the server runs for itself are allowed; only those run inside asClient() are
    // judged against m_who as it is at that moment. Only the first denial's reason is kept.
    db.setAccessCheck([this, isRegistry](const AccessRequest &request) {
        if (!m_clientStatement)
            return AccessDecision::Allow;
        const SessionAccess::Verdict verdict = isRegistry ? SessionAccess::registry(m_who, request)
                                                          : SessionAccess::account(m_who, request);
        if (verdict.decision == AccessDecision::Deny && m_refusal.isEmpty())
            m_refusal = verdict.refusal;
        return verdict.decision;
    });
}

template<typename Work>
auto Session::asClient(Work work) -> decltype(work())
{
    // Restores the previous flag on every exit, so nested asClient() calls and exceptions leave it
    // as they found it.
    struct Flag
    {
        bool &flag;
        bool was;
        ~Flag() { flag = was; }
    } restore{m_clientStatement, m_clientStatement};
    m_clientStatement = true;
    m_refusal.clear();
    try {
        return work();
    } catch (const StoppedError &) {
        throw;
    } catch (const ServerError &) {
        // A store error with no recorded denial passes through; one that followed a denial is
        // replaced by the denial's reason and logged with the user's code.
        if (m_refusal.isEmpty())
            throw;
        const QString refusal = m_refusal;
        m_refusal.clear();
        log(QStringLiteral("用户 %1 的语句被拒绝：%2")
                .arg(m_who.loggedIn ? m_userCode : QStringLiteral("（未登录）"), refusal));
        throw ServerError(refusal);
    }
}

void Session::log(const QString &what) const
{
    std::fprintf(stderr,
                 "%s: %s\n",
                 qPrintable(m_peer.isEmpty() ? QStringLiteral("-") : m_peer),
                 what.toUtf8().constData());
}

void Session::checkStop()
{
    if (m_interruption)
        m_interruption->check();
}

std::shared_ptr<const Jet::Translation> Session::translate(Database &db, const QString &sql)
{
    // Each database has its own translator; a database other than the registry is the account set,
    // which resolve() returns only once one is open.
    Jet::Translator &translator = &db == m_registry.get() ? *m_registryTranslator
                                                          : *m_accountTranslator;
    try {
        return translator.translate(sql);
    } catch (const JetError &error) {
        throw ServerError(error.message());
    }
}

Database &Session::account()
{
    if (!m_account)
        throw ServerError(QStringLiteral("尚未选择帐套，请先登录"));
    return *m_account;
}

// Named providers are looked up first; any other provider is looked up against the open account
// set, which must exist. A blank command falls back to the provider's own statement or to select *
// from its table. This fallback is refused when the caller needs a command or the provider has no
// table.
Session::Target Session::resolve(const QCborMap &args, bool needCommand)
{
    const QString name = args.value(Key::Provider).toString();
    if (name.isEmpty())
        throw ServerError(QStringLiteral("没有指定数据提供者"));
    auto provider = m_providers.named(name);
    if (!provider) {
        if (!m_account)
            throw ServerError(QStringLiteral("尚未选择帐套，数据提供者 %1 不可用").arg(name));
        provider = m_providers.find(name, m_account.get());
        if (!provider)
            throw ServerError(QStringLiteral("未知的数据提供者：%1").arg(name));
    }
    Target target;
    target.db = provider->target == ProviderCatalog::Target::Registry ? &registry() : &account();
    target.table = provider->table;
    target.command = args.value(Key::Command).toString();
    if (target.command.size() > RequestLimits::StatementLength)
        throw ServerError(QStringLiteral("SQL 语句太长：%1 个字符，一条语句最多 %2 个字符")
                              .arg(target.command.size())
                              .arg(RequestLimits::StatementLength));
    if (target.command.trimmed().isEmpty()) {
        if (needCommand || target.table.isEmpty())
            throw ServerError(QStringLiteral("数据提供者 %1 需要命令文本").arg(name));
        target.command = !provider->statement.isEmpty()
                             ? provider->statement
                             : QStringLiteral("select * from [%1]").arg(target.table);
    }
    return target;
}

Session::Packet Session::open(const QCborMap &args)
{
    const Target target = resolve(args, false);
    // True when the client sent no command, so the provider's own statement or table ran, and its
    // table is the one written back.
    const bool ownStatement = args.value(Key::Command).toString().trimmed().isEmpty();
    const auto translation = translate(*target.db, target.command);
    if (!translation->returnsRows)
        throw ServerError(noResultSetMessage());
    // Rows are written back to the provider's table, or to the first table the
    // command text reads; columns from anywhere else are read-only.
    const QString updated = ownStatement ? target.table : translation->updateTable;

    // Checked after resolving: before login only the registry may be read, even when an account
    // set has already been chosen by connectAct.
    if (!m_who.loggedIn && target.db != m_registry.get()) {
        log(QStringLiteral("登录之前读取帐套，已拒绝"));
        throw ServerError(SessionAccess::notLoggedInMessage());
    }
    auto cursor = asClient([&] { return target.db->query(translation->sql); });
    const QVector<ResultColumn> &columns = cursor->columns();
    QCborArray columnInfo;
    QVector<FieldType> types;
    types.reserve(columns.size());
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const ResultColumn &column = columns.at(i);
        // Jet's type of an expression (a date from max(RQ)) where the database knows none.
        FieldType type = column.type;
        // Translation columns are matched by position and used only when Jet knows the type, and
        // the store either gave none or names no source table for the column.
        if (i < translation->columns.size() && translation->columns.at(i).type != FieldType::Unknown
            && (type == FieldType::Unknown || column.table.isEmpty()))
            type = translation->columns.at(i).type;
        QCborMap info;
        info.insert(Key::Name, column.name);
        info.insert(Key::Type, fieldTypeName(type));
        info.insert(Key::Size, column.size);
        info.insert(Key::Table, column.table);
        // A column is writable only when its source table, compared without case, is the table
        // updates go to; with no update table, every column is read-only.
        info.insert(Key::ReadOnly,
                    column.table.isEmpty() || updated.isEmpty()
                        || column.table.compare(updated, Qt::CaseInsensitive) != 0);
        info.insert(Key::IsKey, column.primaryKey);
        columnInfo.append(info);
        types.append(type);
    }
    // The rows are read to the end at once and the statement finished before
    // the client sees any of them: it sees one consistent state, and no read
    // snapshot stays pinned (holding back the checkpoints of the database's
    // log) while it fetches. What it has not fetched waits in a spool whose
    // memory is bounded.
    // A packet carries the column list beside its rows.
    const qint64 columnBytes = QCborValue(columnInfo).toCbor().size();
    // The first packet shares its reply with the column list, so its rows get the reply's room
    // minus the columns' encoded size. The same figure caps any single row in the spool, since a
    // larger row could never be sent.
    const qint64 room = rowRoom() - columnBytes;
    auto spool = std::make_unique<ResultSpool>(m_resultBudget, qMin(RequestLimits::RowBytes, room));
    asClient([&] { readRows(*cursor, types, *spool); });
    // The cursor is released before any row is handed out, ending the statement.
    cursor.reset();

    Packet packet;
    packet.result.insert(Key::Columns, columnInfo);
    takePacket(*spool, args.value(Key::PacketSize).toInteger(0), room, packet);
    const bool eof = spool->rowsLeft() == 0;
    packet.result.insert(Key::Eof, eof);
    // A result not emptied by the first packet stays under a new id. Past MaxPendingCursors such
    // results, the one opened earliest is dropped, and its spool gives its budget back.
    if (!eof) {
        const qint64 id = m_nextCursor++;
        m_cursors.emplace(id, std::move(spool));
        m_cursorOrder.append(id);
        if (m_cursorOrder.size() > MaxPendingCursors) // forgets the longest-abandoned dataset
            m_cursors.erase(m_cursorOrder.takeFirst());
        packet.result.insert(Key::Cursor, id);
    }
    return packet;
}

void Session::readRows(ResultCursor &cursor, const QVector<FieldType> &types, ResultSpool &spool)
{
    // Each cell is written from the store's own value; the rows go to the
    // spool a chunk at a time.
    std::optional<RowCodec::RowWriter> writer(std::in_place, types);
    const int width = int(types.size());
    // Rows are counted from 1, so the stop check runs on rows 1024, 2048, and so on.
    for (quint32 row = 1; cursor.next(); ++row) {
        if (row % 1024 == 0)
            checkStop();
        writer->beginRow();
        for (int i = 0; i < width; ++i) {
            const ResultCursor::RawValue v = cursor.raw(i);
            switch (v.kind) {
            case ResultCursor::RawValue::Null:
                writer->appendNull();
                break;
            case ResultCursor::RawValue::Integer:
                writer->appendInteger(v.integer);
                break;
            case ResultCursor::RawValue::Real:
                writer->appendReal(v.real);
                break;
            case ResultCursor::RawValue::Text:
                writer->appendText(v.bytes);
                break;
            case ResultCursor::RawValue::Blob:
                writer->appendBlob(v.bytes);
                break;
            }
        }
        writer->endRow();
        // Once a writer holds ResultChunk bytes, its rows go to the spool as one chunk and a fresh
        // writer starts. The final append sends the rest, possibly no rows, which the spool
        // ignores.
        if (writer->bytesWritten() >= RequestLimits::ResultChunk) {
            spool.append(writer->written());
            writer.emplace(types);
        }
    }
    spool.append(writer->written());
}

qint64 Session::rowRoom() const
{
    // The room one reply leaves for rows after its fixed envelope.
    return m_maxReplyBytes - ReplyOverhead;
}

void Session::takePacket(ResultSpool &spool, qint64 packetSize, qint64 room, Packet &packet)
{
    // A packet holds at most packetSize rows (0 or less: no limit) and at most the smaller of
    // PacketBytes and the room, except that an oversized first row goes out alone.
    packet.count = spool.take(packetSize, qMin(RequestLimits::PacketBytes, room), packet.rows);
}

Session::Packet Session::fetch(const QCborMap &args)
{
    const qint64 id = args.value(Key::Cursor).toInteger(0);
    const auto found = m_cursors.find(id);
    if (found == m_cursors.end())
        throw ServerError(QStringLiteral("数据集已关闭或不存在（游标 %1）").arg(id));
    Packet packet;
    // A fetch reply carries no column list, so the whole room is given to rows.
    takePacket(*found->second, args.value(Key::PacketSize).toInteger(0), rowRoom(), packet);
    const bool eof = found->second->rowsLeft() == 0;
    packet.result.insert(Key::Eof, eof);
    // A spool drained to its end is dropped at once, freeing its budget; a later fetch of that id
    // gets the closed-or-missing error.
    if (eof) {
        m_cursors.erase(found);
        m_cursorOrder.removeOne(id);
    }
    return packet;
}

QCborValue Session::close(const QCborMap &args)
{
    const qint64 id = args.value(Key::Cursor).toInteger(0);
    // Closing an unknown or already closed id succeeds and does nothing.
    m_cursors.erase(id);
    m_cursorOrder.removeOne(id);
    return QCborValue(true);
}

QCborValue Session::execute(const QCborMap &args)
{
    const Target target = resolve(args, true);
    const auto translation = translate(*target.db, target.command);
    QCborMap result;
    result.insert(Key::RowsAffected, asClient([&] { return target.db->execute(translation->sql); }));
    // After a statement that changes the schema, the database's cached schema is dropped.
    if (translation->changesSchema)
        target.db->forgetSchema();
    return result;
}

QCborValue Session::apply(const QCborMap &args)
{
    const Target target = resolve(args, false);
    const bool ownStatement = args.value(Key::Command).toString().trimmed().isEmpty();
    // The table to update follows the same rule as open's writable columns: the provider's table
    // for its own statement, otherwise the translated command's update table.
    const QString tableName = ownStatement ? target.table
                                           : translate(*target.db, target.command)->updateTable;
    if (tableName.isEmpty())
        throw ServerError(QStringLiteral("无法确定要更新的表：命令文本没有从表中读取"));
    const TableInfo *table = target.db->table(tableName);
    if (!table)
        throw ServerError(QStringLiteral("找不到表 %1").arg(tableName));
    const int maxErrors = int(args.value(Key::MaxErrors).toInteger(0));
    // The applier reaches the session's stop check through this callback.
    ChangeLogApplier applier(*target.db, *table, [this] { checkStop(); });
    const ChangeLogApplier::Result applied = asClient([&] {
        return applier.apply(args.value(Key::Fields).toArray(),
                             args.value(Key::Records).toArray(),
                             maxErrors);
    });
    QCborMap result;
    result.insert(Key::ErrorCount, applied.errorCount);
    result.insert(Key::Applied, applied.applied);
    QCborArray errors;
    for (const ChangeLogApplier::RecordError &error : applied.errors) {
        QCborMap entry;
        entry.insert(Key::Index, error.index);
        entry.insert(Key::Kind, error.kind);
        entry.insert(Key::Message, error.message);
        errors.append(entry);
    }
    result.insert(Key::Errors, errors);
    return result;
}

QCborValue Session::begin()
{
    Database &db = account();
    // Only one client transaction at a time; a second begin is refused rather than nested.
    if (db.inTransaction())
        throw ServerError(QStringLiteral("事务已经开始，不能再次开始"));
    db.begin();
    m_clientTransaction = true;
    return QCborValue(true);
}

QCborValue Session::commit()
{
    Database &db = account();
    if (!db.inTransaction())
        throw ServerError(QStringLiteral("没有进行中的事务可以提交"));
    db.commit();
    m_clientTransaction = false;
    return QCborValue(true);
}

void Session::rollBackIdleTransaction(int seconds)
{
    // Does nothing unless the client began a transaction on an open account set. A failing
    // rollback is swallowed, and the stored message then answers the client's next requests.
    if (!m_clientTransaction || !m_account)
        return;
    m_clientTransaction = false;
    try {
        m_account->rollback();
    } catch (...) {
        // closing the database with the session rolls back all the same
    }
    m_transactionLost = QStringLiteral(
                            "事务空闲超过 %1 秒，服务器已将其回滚，其中的修改都没有保存；"
                            "请重新做一遍")
                            .arg(seconds);
}

QCborValue Session::rollback()
{
    if (!m_transactionLost.isEmpty()) {
        m_transactionLost.clear(); // the client ends what the server already undid
        return QCborValue(true);
    }
    Database &db = account();
    if (!db.inTransaction())
        throw ServerError(QStringLiteral("没有进行中的事务可以回滚"));
    // The flag is cleared before the rollback, so a rollback that throws still leaves no client
    // transaction recorded.
    m_clientTransaction = false;
    db.rollback();
    return QCborValue(true);
}

QCborValue Session::connectAct(const QCborMap &args)
{
    // Every failure path returns this result with Refused true and the requested number; only full
    // success overwrites both.
    const QString requested = args.value(Key::AccountNo).toString().trimmed();
    QCborMap result;
    result.insert(Key::AccountNo, requested);
    result.insert(Key::Refused, true);
    if (requested.isEmpty())
        return result;
    QString accountNo;
    {
        // The number must appear in the registry, and the registry's spelling of it is the one
        // used from here on.
        auto cursor = registry().query(QStringLiteral(
                                           "select AccountNo from Act_VXSys where AccountNo = ?"),
                                       {requested});
        if (!cursor->next())
            return result;
        accountNo = cursor->value(0).toString();
    }
    // The number names a folder: never let it point anywhere else.
    if (!DataFolder::isValidAccountNo(accountNo))
        return result;
    std::unique_ptr<Database> db;
    // An account set on another database server that cannot be reached now
    // is refused with the reason; a folder without an account set quietly.
    const bool elsewhere = QFileInfo::exists(
        QDir(m_folder.accountFolder(accountNo))
            .filePath(QString::fromLatin1(AccountStore::DescriptorFile)));
    try {
        db = AccountStore::open(m_folder, accountNo);
        if (!db->table(QStringLiteral("AppUser"))) // not an account set
            return result;
    } catch (const ServerError &) {
        if (elsewhere)
            throw;
        return result;
    }
    // A file database has its schema upgraded and a PostgreSQL one is set up; each failure is
    // reported with the account set's number.
    if (auto *file = dynamic_cast<SqliteDatabase *>(db.get())) {
        try {
            SchemaUpgrade::upgrade(*file); // an account set made by an earlier version
        } catch (const ServerError &error) {
            throw ServerError(
                QStringLiteral("帐套 %1 无法升级到本版本：%2").arg(accountNo, error.message()));
        }
    }
    if (auto *postgres = dynamic_cast<PostgresDatabase *>(db.get())) {
        try {
            postgres->ensureSetUp(); // set up by an earlier version of the server
        } catch (const ServerError &error) {
            throw ServerError(
                QStringLiteral("帐套 %1 无法升级到本版本：%2").arg(accountNo, error.message()));
        }
    }
    watch(*db);
    m_cursors.clear();
    m_cursorOrder.clear();
    m_clientTransaction = false;
    // The new translator replaces the old one before the old database is replaced, so the old
    // translator never outlives its database. Switching account sets also drops every open cursor
    // and the client-transaction flag.
    m_accountTranslator = std::make_unique<Jet::Translator>(*db);
    m_account = std::move(db);
    m_accountNo = accountNo;
    logOut(); // a user belongs to one account set
    result.insert(Key::AccountNo, accountNo);
    result.insert(Key::Refused, false);
    result.insert(Key::Users, userList());
    return result;
}

QCborArray Session::userList()
{
    // Codes and names only: what the login window lists before anyone logged in.
    QCborArray users;
    auto cursor = m_account->query(
        QStringLiteral(R"(select "uCode", "uName" from "AppUser" order by "ID")"));
    while (cursor->next())
        users.append(QCborArray{cursor->value(0).toString(), cursor->value(1).toString()});
    return users;
}

void Session::actAsOperator()
{
    // An operator session stays marked, so every later logout sets every field of m_who to true
    // instead of clearing them.
    m_operator = true;
    logOut();
}

void Session::logOut()
{
    m_who = {};
    if (m_operator)
        m_who = {true, true, true};
    m_userId.clear();
    m_userCode.clear();
    // What was compiled for the one before is checked again for no one.
    if (m_registry)
        checkAccess(*m_registry);
    if (m_account)
        checkAccess(*m_account);
}

QCborValue Session::login(const QCborMap &args)
{
    const QString accountNo = args.value(Key::AccountNo).toString().trimmed();
    const QString code = args.value(Key::UserCode).toString();
    const QString password = args.value(Key::Password).toString();
    // Logs out first, so a failed login leaves the session logged out even when it was logged in
    // before.
    logOut();
    QCborMap result;
    result.insert(Key::Refused, true);
    const auto refuse = [&](QLatin1StringView reason) {
        log(QStringLiteral("登录被拒绝（%1）：帐套 %2，用户代码 %3")
                .arg(reason, m_accountNo, code.left(20)));
        result.insert(Key::Reason, reason);
        return result;
    };
    // An account number differing from the current one, or given with none chosen, is selected
    // through connectAct(); an empty number keeps the account set already chosen.
    if (!accountNo.isEmpty() && (!m_account || accountNo != m_accountNo)) {
        QCborMap select;
        select.insert(Key::AccountNo, accountNo);
        if (connectAct(select).toMap().value(Key::Refused).toBool(true))
            return refuse(LoginRefusal::Account);
    }
    if (!m_account)
        return refuse(LoginRefusal::Account);
    // The code is compared without regard to case, the password exactly; the
    // first user by ID wins when two codes differ only in case.
    // (On PostgreSQL the column's own collation compares without regard to case.)
    const bool file = dynamic_cast<SqliteDatabase *>(m_account.get()) != nullptr;
    auto cursor = m_account->query(QStringLiteral(
                                       R"(select * from "AppUser" where "uCode" = ?%1 order by "ID")")
                                       .arg(file ? QStringLiteral(" collate nocase") : QString()),
                                   {code});
    if (!cursor->next())
        return refuse(LoginRefusal::Code);
    QCborMap user;
    QString stored;
    const QVector<ResultColumn> &columns = cursor->columns();
    for (int i = 0; i < columns.size(); ++i) {
        const QString &name = columns.at(i).name;
        // The password is kept out of the user map sent back to the client.
        if (name.compare(u"uPassword", Qt::CaseInsensitive) == 0)
            stored = cursor->value(i).toString(); // null is an empty password
        else
            user.insert(name, QCborValue::fromVariant(cursor->value(i)));
    }
    if (password != stored)
        return refuse(LoginRefusal::Password);
    // The first column serves as the id unless a column named ID is found; uCode gives the code
    // used for the administrator check and the log.
    m_userId = cursor->value(0);
    for (int i = 0; i < columns.size(); ++i) {
        if (columns.at(i).name.compare(u"ID", Qt::CaseInsensitive) == 0)
            m_userId = cursor->value(i);
        else if (columns.at(i).name.compare(u"uCode", Qt::CaseInsensitive) == 0)
            m_userCode = cursor->value(i).toString();
    }
    cursor.reset();
    m_who.loggedIn = true;
    m_who.administrator = SessionAccess::isAdministrator(m_userCode);
    // Which columns an insert writes the access check cannot see: a new
    // user's password is kept empty by a trigger of this connection alone.
    // (On PostgreSQL the access check itself refuses every statement that
    // names the password column.)
    if (file)
        m_account->execute(QStringLiteral("DROP TRIGGER IF EXISTS temp.%1")
                               .arg(SessionAccess::passwordGuardTrigger()));
    // The guard trigger was just dropped on every file login and is made again only for a
    // non-administrator, so an administrator logging in after a user on the same connection is not
    // held by it.
    if (file && !m_who.administrator)
        m_account->execute(QStringLiteral("CREATE TEMP TRIGGER %1 BEFORE INSERT ON main.AppUser "
                                          "WHEN coalesce(NEW.uPassword, '') <> '' "
                                          "BEGIN SELECT RAISE(ABORT, '%2'); END")
                               .arg(SessionAccess::passwordGuardTrigger(),
                                    SessionAccess::passwordChangeMessage()));
    // The access checks are reinstalled on both databases for the new user; registry() opens the
    // registry first if needed.
    checkAccess(registry());
    checkAccess(*m_account);
    result.insert(Key::Refused, false);
    result.insert(Key::AccountNo, m_accountNo);
    result.insert(Key::User, user);
    return result;
}

QCborValue Session::changePassword(const QCborMap &args)
{
    const QString oldPassword = args.value(Key::Password).toString();
    const QString newPassword = args.value(Key::NewPassword).toString();
    Database &db = account();
    QString stored;
    {
        // The stored password is read by the logged-in user's id, so a user deleted since login
        // cannot change it.
        auto cursor = db.query(QStringLiteral(R"(select "uPassword" from "AppUser" where "ID" = ?)"),
                               {m_userId});
        if (!cursor->next())
            throw ServerError(QStringLiteral("登录的用户已不存在，不能修改密码"));
        stored = cursor->value(0).toString();
    }
    if (oldPassword != stored) {
        log(QStringLiteral("用户 %1 修改密码时原密码不符").arg(m_userCode));
        throw ServerError(QStringLiteral("原口令输入错误，不能成功修改！"));
    }
    const TableInfo *users = db.table(QStringLiteral("AppUser"));
    // The limit is the password column's declared size, or 8 when the table or column gives none.
    int width = 8;
    if (users) {
        for (const TableColumn &column : users->columns)
            if (column.name.compare(u"uPassword", Qt::CaseInsensitive) == 0 && column.size > 0)
                width = column.size;
    }
    if (newPassword.size() > width)
        throw ServerError(QStringLiteral("新密码太长：最多 %1 个字符").arg(width));
    // Runs outside asClient(), so the access check allows it.
    db.execute(QStringLiteral(R"(update "AppUser" set "uPassword" = ? where "ID" = ?)"),
               {newPassword, m_userId});
    return QCborValue(true);
}

QCborValue Session::serverDate()
{
    return WireValue::fromDateSerial(JetDate::fromDate(QDate::currentDate()));
}

QCborValue Session::serverDateTime()
{
    QDateTime now = QDateTime::currentDateTime();
    // Milliseconds are dropped, so the serial names a whole second.
    now.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
    return WireValue::fromDateSerial(JetDate::fromDateTime(now));
}
