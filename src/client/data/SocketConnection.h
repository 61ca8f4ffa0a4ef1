#pragma once

#include "client/data/DataConnection.h"
#include "common/ProductInfo.h"

#include <QCborMap>
#include <QCborValue>
#include <QDateTime>
#include <QPair>
#include <QString>
#include <QVector>
#include <memory>

class WireClient;
struct RowsReply;

// The connection "cn" to the application server: one socket, every call
// blocking until the server answers (or the connection is found dead).
//
// A connection that was lost (the server stopped or restarted, the network
// went away) is made again by the next call, which also selects the same
// account set again; the call that found it lost fails with a message that
// says so. Inside a server transaction nothing is made again: the server has
// undone the transaction, so every call fails until it is rolled back.
class SocketConnection : public DataConnection
{
public:
    SocketConnection();
    ~SocketConnection() override;

    static constexpr char ServerName[] = "VuvE.datas";

    QString Host() const { return m_host; }
    void SetHost(const QString &host) { m_host = host; }
    quint16 Port() const { return m_port; }
    void SetPort(quint16 port) { m_port = port; }

    // Throws DataError when the server cannot be reached.
    void Open();
    // Ends the connection for good: later calls do not connect again.
    void Close();
    bool Connected() const;

    // How long a call may wait for its answer before the connection is
    // declared dead (milliseconds).
    void setCallTimeout(int ms) { m_callTimeout = ms; }

    RemoteResult open(const QString &provider, const QString &commandText, int packetSize) override;
    RemotePacket fetch(qint64 cursor, int packetSize) override;
    void closeCursor(qint64 cursor) override;
    qint64 execute(const QString &provider, const QString &commandText) override;
    ApplyResult apply(const QString &provider,
                      const QString &commandText,
                      const QVector<ChangeField> &fields,
                      const QVector<ChangeRecord> &records,
                      int maxErrors) override;

    // The server methods.
    QDateTime GetServerDate();
    QDateTime GetServerDateTime();
    // Selects the account set; true means refused. The server may rewrite the number.
    // The set selected is selected again whenever the connection is made again.
    bool ConnectAct(QString &accountNo);
    QString AccountNo() const { return m_accountNo; }
    // The codes and names of the selected account set's users, as
    // ConnectAct reported them: what the login window lists.
    QVector<QPair<QString, QString>> Users() const { return m_users; }

    // Logs in to the selected account set; the server checks the code
    // (without regard to case) and the password (exactly). A lost connection
    // logs in again as the same user.
    struct LoginResult
    {
        enum class Refusal { None, Account, Code, Password };
        Refusal refusal = Refusal::Account;
        QCborMap user; // the user's row, without the password
    };
    LoginResult Login(const QString &userCode, const QString &password);
    // Changes the logged-in user's own password; the server checks the old
    // one. Throws DataError with the server's reason when it refuses.
    void ChangePassword(const QString &oldPassword, const QString &newPassword);

    // Grouping: everything between BeginTransaction and Commit is one server
    // transaction (see TransactionScope).
    void BeginTransaction();
    void Commit();
    void Rollback();
    bool InTransaction() const { return m_inTransaction; }

    // What a call that found the connection lost reports.
    static QString LostMessage();

    // Requests answered by the server since the connection object was made.
    qint64 RequestCount() const { return m_requestCount; }
    // For tests of what a lost connection leaves behind: the socket is closed
    // right after the answer to the request that makes RequestCount() reach
    // count, as a pulled cable would close it; 0 turns the switch off.
    void SetCloseAfterRequest(qint64 count) { m_closeAfter = count; }

private:
    QCborValue call(QLatin1StringView op, const QCborMap &args);
    RowsReply callForRows(QLatin1StringView op, const QCborMap &args);
    void ensureConnected();
    void reconnect();
    bool selectAccount(QString &accountNo);
    LoginResult logIn(const QString &userCode, const QString &password);
    [[noreturn]] void fail(const QString &error);

    std::unique_ptr<WireClient> m_client;
    QString m_host = QStringLiteral("127.0.0.1");
    quint16 m_port = ProductInfo::DefaultPort;
    int m_callTimeout = 300000;
    bool m_inTransaction = false;
    bool m_wanted = false;          // opened and not closed: a lost connection is made again
    bool m_transactionLost = false; // lost inside a transaction, not yet rolled back
    QString m_accountNo;            // the account set selected, to select again
    QVector<QPair<QString, QString>> m_users;
    bool m_loggedIn = false; // as m_userCode with m_password, to log in again
    QString m_userCode;
    QString m_password;
    qint64 m_requestCount = 0;
    qint64 m_closeAfter = 0;
    void answered();
};

// Runs the work of one scope in one server transaction: commits when Commit()
// is called, rolls back when the scope is left any other way.
class TransactionScope
{
public:
    explicit TransactionScope(SocketConnection &connection);
    ~TransactionScope();
    void Commit();

private:
    SocketConnection &m_connection;
    bool m_done = false;
};
