#pragma once

#include "common/RowCodec.h"
#include "server/DataFolder.h"
#include "server/ProviderCatalog.h"
#include "server/RequestLimits.h"
#include "server/ResultSpool.h"
#include "server/SessionAccess.h"

#include <QCborArray>
#include <QCborMap>
#include <QCborValue>
#include <QHash>
#include <QVariant>
#include <QVector>
#include <map>
#include <memory>

class Database;
class Interruption;
class ResultCursor;
namespace Jet {
class Translator;
struct Translation;
} // namespace Jet

// One client's conversation with the server: the registry, the account set it
// chose with ConnectAct, the user it logged in as (which decides what its
// statements may read and change), the rows of its open datasets not yet fetched, and
// its transaction. A session is used by one thread at a time.
class Session
{
public:
    // interruption, when given, tells when a request must stop before its end.
    Session(const DataFolder &folder,
            const ProviderCatalog &providers,
            Interruption *interruption = nullptr);
    ~Session();

    // Runs one request {op, id, args} and returns its reply {id, ok,
    // result|error}, encoded as the connection sends it. The rows of an open
    // or a fetch go out as they were encoded when the statement ran.
    QByteArray handle(const QCborMap &request);

    // Whether the command of an open or an execute (args as for those)
    // returns rows. Throws ServerError when it cannot be translated.
    bool returnsRows(const QCborMap &args);

    QString accountNo() const { return m_accountNo; }

    // No reply is built larger than this many bytes: a row or a packet that
    // would make one is refused instead.
    void setMaxReplyBytes(qint64 bytes) { m_maxReplyBytes = bytes; }
    // Whether a transaction the client began is open, waiting for it.
    bool inClientTransaction() const { return m_clientTransaction; }
    // Rolls back the client's transaction, left idle for seconds; the client
    // learns of it from the answer to what it sends next, and every request
    // but commit and rollback is refused until it has ended the transaction
    // itself, so that the rest of it cannot run outside one.
    void rollBackIdleTransaction(int seconds);
    // The session of the operator's tools on the server machine: everything
    // allowed, the registry included, without a login.
    void actAsOperator();
    // Where the client is, for the log of refused requests.
    void setPeer(const QString &peer) { m_peer = peer; }
    int openCursorCount() const { return int(m_cursors.size()); }

    static constexpr int MaxPendingCursors = 64;
    // What a request that ran out of memory answers.
    static QString outOfMemoryMessage();

private:
    struct Target
    {
        Database *db = nullptr;
        QString table;   // the provider's own table
        QString command; // the statement to run
    };
    // The result of an open or a fetch and the rows it carries.
    struct Packet
    {
        QCborMap result;
        QByteArray rows; // count rows as they were encoded
        qsizetype count = 0;
    };

    // The operations; each throws ServerError on failure.
    QCborValue run(const QString &op, const QCborMap &args);
    Packet open(const QCborMap &args);
    Packet fetch(const QCborMap &args);
    QCborValue close(const QCborMap &args);
    QCborValue execute(const QCborMap &args);
    QCborValue apply(const QCborMap &args);
    QCborValue begin();
    QCborValue commit();
    QCborValue rollback();
    QCborValue connectAct(const QCborMap &args);
    QCborValue login(const QCborMap &args);
    QCborValue changePassword(const QCborMap &args);
    QCborArray userList();
    void logOut();
    void log(const QString &what) const;
    static QCborValue serverDate();
    static QCborValue serverDateTime();

    // However a request ends, what it left running is stopped and what it left
    // open is rolled back, unless the client began that transaction itself.
    class RequestScope;
    void endRequest() noexcept;

    Target resolve(const QCborMap &args, bool needCommand);
    Database &registry();
    void checkAccess(Database &db);
    // Runs work that compiles the client's statements under the session's
    // access check; a refusal of that check is what the client is told.
    template<typename Work>
    auto asClient(Work work) -> decltype(work());
    void watch(Database &db);
    void checkStop();
    Database &account();
    std::shared_ptr<const Jet::Translation> translate(Database &db, const QString &sql);
    // What a reply's rows may take: its limit less the id, flags and cursor.
    qint64 rowRoom() const;
    static constexpr qint64 ReplyOverhead = 1024;
    // room: what the packet's rows may take.
    static void takePacket(ResultSpool &spool, qint64 packetSize, qint64 room, Packet &packet);
    void readRows(ResultCursor &cursor, const QVector<FieldType> &types, ResultSpool &spool);

    const DataFolder &m_folder;
    const ProviderCatalog &m_providers;
    Interruption *m_interruption;
    std::unique_ptr<Database> m_registry;
    std::unique_ptr<Database> m_account;
    std::unique_ptr<Jet::Translator> m_registryTranslator;
    std::unique_ptr<Jet::Translator> m_accountTranslator;
    QString m_accountNo;
    QString m_peer;
    SessionAccess::Who m_who;
    bool m_operator = false;
    QVariant m_userId; // of the user logged in
    QString m_userCode;
    bool m_clientStatement = false;   // the statement being compiled is the client's
    QString m_refusal;                // why the access check refused the client's statement
    bool m_clientTransaction = false; // the client's begin, not yet committed or rolled back
    QString m_transactionLost; // why the client's transaction was rolled back behind its back
    qint64 m_maxReplyBytes = RequestLimits::RowBytes + 1024 * 1024;
    // Declared before the results that take from it, so that it outlives them.
    ResultSpool::Budget m_resultBudget;
    std::map<qint64, std::unique_ptr<ResultSpool>> m_cursors; // not yet read to the end
    QVector<qint64> m_cursorOrder;
    qint64 m_nextCursor = 1;
};
