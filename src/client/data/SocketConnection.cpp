/*
 * Wraps one WireClient socket as a blocking client to the application server: each request is sent
 * as a CBOR map, and each reply is decoded into rows, column lists, apply results or login
 * answers. Every public request first passes through ensureConnected, which makes the connection
 * again while it is wanted and replays the chosen account set and login. A connection lost inside
 * a transaction is not made again. The shared flags m_inTransaction and m_transactionLost tie
 * fail, Rollback and TransactionScope together. Open must come first, and ConnectAct must come
 * before Login, because logIn sends m_accountNo.
 */
#include "client/data/SocketConnection.h"

#include "common/Protocol.h"
#include "common/RowCodec.h"
#include "common/WireClient.h"
#include "common/WireValue.h"

#include <QCborArray>

using namespace Protocol;

namespace {

// Turns name/value pairs into a CBOR map; QCborMap::insert replaces an existing key, so with a
// duplicate name the last value is the one sent.
QCborMap valuesMap(const QVector<QPair<QString, QVariant>> &values)
{
    QCborMap map;
    for (const auto &entry : values)
        map.insert(entry.first, WireValue::fromVariant(entry.second));
    return map;
}

} // namespace

SocketConnection::SocketConnection() = default;
SocketConnection::~SocketConnection() = default;

void SocketConnection::Open()
{
    // Close drops any earlier client along with its account set, transaction flags and wanted
    // state, so Open always starts from nothing.
    Close();
    auto client = std::make_unique<WireClient>();
    QString error;
    if (!client->connectTo(m_host, m_port, 10000, &error))
        throw DataError(
            QStringLiteral("无法连接服务器 %1:%2：%3").arg(m_host).arg(m_port).arg(error));
    // The new client is kept only after it connects, so a failed Open leaves no client and
    // m_wanted false, and later calls throw instead of reconnecting.
    m_client = std::move(client);
    m_wanted = true;
}

void SocketConnection::Close()
{
    if (m_client)
        m_client->disconnectFromServer();
    // Clearing m_accountNo and m_wanted means a later ensureConnected throws rather than
    // reconnecting and selecting an account set again.
    m_client.reset();
    m_inTransaction = false;
    m_transactionLost = false;
    m_wanted = false;
    m_accountNo.clear();
}

bool SocketConnection::Connected() const
{
    // Reports only the stored socket state; unlike checkConnection in ensureConnected, it does not
    // probe the connection.
    return m_client && m_client->isConnected();
}

QString SocketConnection::LostMessage()
{
    return QStringLiteral("与服务器的连接已断开，刚才的操作没有得到服务器的确认。"
                          "请在服务器恢复后再试一次，程序会自动重新连接。");
}

void SocketConnection::ensureConnected()
{
    // Fast path: no transaction was lost and the live check passes. A lost transaction skips this
    // path even on a healthy socket, so every call fails until Rollback clears the flag.
    if (!m_transactionLost && m_client && m_client->checkConnection())
        return;
    if (m_inTransaction) {
        // The server undid the transaction with the connection; what follows
        // must not run outside it on a new one.
        m_inTransaction = false;
        m_transactionLost = true;
    }
    if (m_transactionLost)
        throw DataError(QStringLiteral("与服务器的连接在一组操作的中途断开了，"
                                       "服务器已撤销这组操作，请重新做一遍。"));
    if (!m_wanted)
        throw DataError(QStringLiteral("没有连接到服务器"));
    // Reached only when the connection is wanted and no transaction is involved.
    reconnect();
}

void SocketConnection::reconnect()
{
    auto client = std::make_unique<WireClient>();
    QString error;
    if (!client->connectTo(m_host, m_port, 10000, &error)) {
        // Dropping the dead client lets the next call try a fresh connection again rather than
        // reuse it.
        m_client.reset();
        throw DataError(QStringLiteral("与服务器的连接已断开，重新连接 %1:%2 没有成功（%3）。"
                                       "请确认服务器已经启动，稍后再试。")
                            .arg(m_host)
                            .arg(m_port)
                            .arg(error));
    }
    m_client = std::move(client);
    if (m_accountNo.isEmpty())
        return;
    // The new session knows no account set yet: the one chosen at login again.
    QString accountNo = m_accountNo;
    bool refused = true;
    QString reason;
    // selectAccount and logIn use m_client->call directly, not call(), so they neither re-enter
    // ensureConnected nor count in RequestCount. If selectAccount throws, refused stays true and
    // its message is kept as the reason.
    try {
        refused = selectAccount(accountNo);
    } catch (const DataError &e) {
        reason = e.message();
    }
    if (refused) {
        m_client.reset();
        throw DataError(
            QStringLiteral("重新连接服务器后，帐套 %1 没能再次打开%2")
                .arg(m_accountNo,
                     reason.isEmpty() ? QStringLiteral("。") : QStringLiteral("：") + reason));
    }
    // m_loggedIn is true only after a successful Login on the current account set, so the login is
    // replayed just in that case.
    if (!m_loggedIn)
        return;
    LoginResult again;
    try {
        again = logIn(m_userCode, m_password);
    } catch (const DataError &e) {
        reason = e.message();
    }
    // If logIn threw, again keeps its default refusal of Account, so a thrown error counts as a
    // refusal too.
    if (again.refusal != LoginResult::Refusal::None) {
        m_client.reset();
        throw DataError(QStringLiteral("重新连接服务器后，用户 %1 没能再次登录%2")
                            .arg(m_userCode,
                                 reason.isEmpty() ? QStringLiteral("（密码可能已被修改）。")
                                                  : QStringLiteral("：") + reason));
    }
}

void SocketConnection::fail(const QString &error)
{
    // A socket that is still up means the server answered with an error, which is passed on
    // unchanged; an empty message gets a default text.
    if (m_client && m_client->isConnected())
        throw DataError(error.isEmpty() ? QStringLiteral("服务器没有应答") : error);
    // The server has rolled back what was open; the scope must learn of it.
    if (m_inTransaction)
        m_transactionLost = true;
    m_inTransaction = false;
    throw DataError(LostMessage());
}

void SocketConnection::answered()
{
    // Counts every request the server answered, error replies included. The test switch fires
    // once; for example, after SetCloseAfterRequest(3) the socket closes right after the third
    // answer, and the next call's ensureConnected finds it dead.
    ++m_requestCount;
    if (m_closeAfter > 0 && m_requestCount == m_closeAfter && m_client) {
        m_closeAfter = 0;
        m_client->disconnectFromServer();
    }
}

RowsReply SocketConnection::callForRows(QLatin1StringView op, const QCborMap &args)
{
    ensureConnected();
    QByteArray payload;
    QString error;
    // The payload is decoded by readRowsReply rather than as a generic CBOR reply. A transport
    // failure goes to fail, which still reports a server error if the socket stayed up.
    if (!m_client->callEncoded(op, args, m_callTimeout, &payload, &error))
        fail(error);
    // Counted before decoding, so a reply that carries a server error still counts as answered.
    answered();
    RowsReply reply = readRowsReply(payload);
    if (!reply.ok)
        throw DataError(reply.error.isEmpty() ? QStringLiteral("服务器没有应答") : reply.error);
    return reply;
}

QCborValue SocketConnection::call(QLatin1StringView op, const QCborMap &args)
{
    ensureConnected();
    const WireClient::Reply reply = m_client->call(op, args, m_callTimeout);
    if (!reply.ok) {
        // Tells a lost connection, which fail reports and which may mark the transaction lost,
        // apart from a server refusal on a live socket.
        if (!m_client->isConnected())
            fail(reply.error);
        answered();
        throw DataError(reply.error.isEmpty() ? QStringLiteral("服务器没有应答") : reply.error);
    }
    answered();
    return reply.result;
}

RemoteResult SocketConnection::open(const QString &provider,
                                    const QString &commandText,
                                    int packetSize)
{
    QCborMap args;
    args.insert(Key::Provider, provider);
    args.insert(Key::Command, commandText);
    args.insert(Key::PacketSize, packetSize);
    RowsReply reply = callForRows(Op::Open, args);
    RemoteResult remote;
    for (const QCborValue &value : reply.result.value(Key::Columns).toArray()) {
        const QCborMap column = value.toMap();
        RemoteColumn c;
        c.name = column.value(Key::Name).toString();
        c.type = fieldTypeFromName(column.value(Key::Type).toString());
        c.size = int(column.value(Key::Size).toInteger());
        c.readOnly = column.value(Key::ReadOnly).toBool();
        c.key = column.value(Key::IsKey).toBool();
        c.table = column.value(Key::Table).toString();
        remote.columns.append(c);
    }
    remote.first.rows = std::move(reply.rows);
    // A missing Eof reads as true; a finished result gets cursor 0, which closeCursor treats as
    // nothing to close.
    remote.first.eof = reply.result.value(Key::Eof).toBool(true);
    remote.first.cursor = remote.first.eof ? 0 : reply.result.value(Key::Cursor).toInteger(0);
    return remote;
}

RemotePacket SocketConnection::fetch(qint64 cursor, int packetSize)
{
    QCborMap args;
    args.insert(Key::Cursor, cursor);
    args.insert(Key::PacketSize, packetSize);
    RowsReply reply = callForRows(Op::Fetch, args);
    RemotePacket packet;
    packet.rows = std::move(reply.rows);
    packet.eof = reply.result.value(Key::Eof).toBool(true);
    // Fetch replies carry no cursor; the one passed in stays valid until eof, after which it
    // becomes 0.
    packet.cursor = packet.eof ? 0 : cursor; // the same server cursor goes on
    return packet;
}

void SocketConnection::closeCursor(qint64 cursor)
{
    // A lost connection took its cursors with it: nothing to close, and no
    // reason to connect again.
    if (cursor == 0 || m_transactionLost || !m_client || !m_client->checkConnection())
        return;
    QCborMap args;
    args.insert(Key::Cursor, cursor);
    try {
        // call() may reconnect, but the check above already returned unless the connection is
        // live, so closing never triggers a reconnect.
        call(Op::Close, args);
    } catch (const DataError &) {
        // a cursor the server forgot is closed all the same
    }
}

qint64 SocketConnection::execute(const QString &provider, const QString &commandText)
{
    QCborMap args;
    args.insert(Key::Provider, provider);
    args.insert(Key::Command, commandText);
    // A reply without RowsAffected reads as 0.
    return call(Op::Execute, args).toMap().value(Key::RowsAffected).toInteger();
}

ApplyResult SocketConnection::apply(const QString &provider,
                                    const QString &commandText,
                                    const QVector<ChangeField> &fields,
                                    const QVector<ChangeRecord> &records,
                                    int maxErrors)
{
    QCborArray fieldList;
    for (const ChangeField &f : fields) {
        QCborMap field;
        field.insert(Key::Name, f.name);
        field.insert(Key::Update, f.update);
        field.insert(Key::Where, f.where);
        field.insert(Key::IsKey, f.key);
        fieldList.append(field);
    }
    QCborArray recordList;
    for (const ChangeRecord &r : records) {
        QCborMap record;
        // Any kind other than Insert or Modify is sent as Delete.
        record.insert(Key::Kind,
                      QString(r.kind == ChangeRecord::Insert   ? RecordKind::Insert
                              : r.kind == ChangeRecord::Modify ? RecordKind::Modify
                                                               : RecordKind::Delete));
        record.insert(Key::New, valuesMap(r.newValues));
        record.insert(Key::Old, valuesMap(r.oldValues));
        recordList.append(record);
    }
    QCborMap args;
    args.insert(Key::Provider, provider);
    args.insert(Key::Command, commandText);
    args.insert(Key::MaxErrors, maxErrors);
    args.insert(Key::Fields, fieldList);
    args.insert(Key::Records, recordList);
    const QCborMap result = call(Op::Apply, args).toMap();
    ApplyResult applied;
    applied.errorCount = int(result.value(Key::ErrorCount).toInteger());
    // A reply without Applied is taken as applied.
    applied.applied = result.value(Key::Applied).toBool(true);
    for (const QCborValue &value : result.value(Key::Errors).toArray()) {
        const QCborMap e = value.toMap();
        applied.errors.append(
            {int(e.value(Key::Index).toInteger()), e.value(Key::Message).toString()});
    }
    return applied;
}

QDateTime SocketConnection::GetServerDate()
{
    const QCborValue value = call(Op::GetServerDate, {});
    return WireValue::toVariant(value).toDateTime();
}

QDateTime SocketConnection::GetServerDateTime()
{
    const QCborValue value = call(Op::GetServerDateTime, {});
    return WireValue::toVariant(value).toDateTime();
}

bool SocketConnection::ConnectAct(QString &accountNo)
{
    ensureConnected();
    // Clearing the login first keeps a later reconnect from logging the old user into a different
    // account set.
    m_loggedIn = false; // a user belongs to one account set
    const bool refused = selectAccount(accountNo);
    if (!refused)
        m_accountNo = accountNo;
    return refused;
}

bool SocketConnection::selectAccount(QString &accountNo)
{
    QCborMap args;
    args.insert(Key::AccountNo, accountNo);
    const WireClient::Reply reply = m_client->call(Op::ConnectAct, args, m_callTimeout);
    if (!reply.ok)
        fail(reply.error);
    const QCborMap result = reply.result.toMap();
    // A reply without Refused counts as refused.
    const bool refused = result.value(Key::Refused).toBool(true);
    if (!refused) {
        accountNo = result.value(Key::AccountNo).toString();
        m_users.clear();
        for (const QCborValue &user : result.value(Key::Users).toArray())
            m_users.append({user.toArray().at(0).toString(), user.toArray().at(1).toString()});
    }
    return refused;
}

SocketConnection::LoginResult SocketConnection::Login(const QString &userCode,
                                                      const QString &password)
{
    ensureConnected();
    // Cleared before the attempt, so a refused login also stops replays of the earlier user.
    m_loggedIn = false;
    const LoginResult result = logIn(userCode, password);
    if (result.refusal == LoginResult::Refusal::None) {
        m_loggedIn = true;
        m_userCode = userCode;
        m_password = password;
    }
    return result;
}

SocketConnection::LoginResult SocketConnection::logIn(const QString &userCode,
                                                      const QString &password)
{
    QCborMap args;
    args.insert(Key::AccountNo, m_accountNo);
    args.insert(Key::UserCode, userCode);
    args.insert(Key::Password, password);
    const WireClient::Reply reply = m_client->call(Op::Login, args, m_callTimeout);
    if (!reply.ok)
        fail(reply.error);
    const QCborMap answer = reply.result.toMap();
    LoginResult result;
    if (!answer.value(Key::Refused).toBool(true)) {
        result.refusal = LoginResult::Refusal::None;
        result.user = answer.value(Key::User).toMap();
        return result;
    }
    const QString reason = answer.value(Key::Reason).toString();
    // Any reason other than the code or password refusal maps to Account.
    result.refusal = reason == LoginRefusal::Code       ? LoginResult::Refusal::Code
                     : reason == LoginRefusal::Password ? LoginResult::Refusal::Password
                                                        : LoginResult::Refusal::Account;
    return result;
}

void SocketConnection::ChangePassword(const QString &oldPassword, const QString &newPassword)
{
    QCborMap args;
    args.insert(Key::Password, oldPassword);
    args.insert(Key::NewPassword, newPassword);
    call(Op::ChangePassword, args);
    // Stored only after the server accepted the change, so a reconnect logs in with the password
    // that now works.
    m_password = newPassword;
}

void SocketConnection::BeginTransaction()
{
    call(Op::Begin, {});
    // Set only after the server acknowledged Begin, so a failed Begin leaves no transaction to
    // roll back.
    m_inTransaction = true;
}

void SocketConnection::Commit()
{
    call(Op::Commit, {});
    m_inTransaction = false;
}

void SocketConnection::Rollback()
{
    if (m_transactionLost) {
        // No request is sent: the server already discarded the transaction, and clearing the flag
        // lets calls and reconnects work again.
        m_transactionLost = false; // the server undid it when the connection went
        return;
    }
    if (!m_inTransaction)
        return;
    // Cleared before the request, so a rollback that fails does not leave the connection believing
    // it is still inside a transaction.
    m_inTransaction = false;
    call(Op::Rollback, {});
}

TransactionScope::TransactionScope(SocketConnection &connection)
    : m_connection(connection)
{
    // If Begin throws, the scope is never constructed and its destructor does not run.
    m_connection.BeginTransaction();
}

TransactionScope::~TransactionScope()
{
    if (m_done)
        return;
    // DataError is swallowed because a destructor that throws during stack unwinding would
    // terminate the program.
    try {
        m_connection.Rollback();
    } catch (const DataError &) {
        // the connection is gone; the server has rolled back already
    }
}

void TransactionScope::Commit()
{
    m_connection.Commit();
    // Set only after a successful commit; a failed Commit leaves m_done false, so the destructor
    // still rolls back.
    m_done = true;
}
