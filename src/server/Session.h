#pragma once

#include "common/RowCodec.h"
#include "server/DataFolder.h"
#include "server/ProviderCatalog.h"

#include <QCborArray>
#include <QCborMap>
#include <QCborValue>
#include <QHash>
#include <QVector>
#include <memory>

class Database;
class Interruption;
namespace Jet {
class Translator;
struct Translation;
} // namespace Jet

// One client's conversation with the server: the registry, the account set it
// chose with ConnectAct, the rows of its open datasets not yet fetched, and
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
    struct PendingRows
    {
        RowCodec::EncodedRows rows;
        qsizetype position = 0;
    };
    // The result of an open or a fetch and the rows it carries.
    struct Packet
    {
        QCborMap result;
        RowCodec::EncodedRows rows;
        qsizetype first = 0;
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
    static QCborValue serverDate();
    static QCborValue serverDateTime();

    // However a request ends, what it left running is stopped and what it left
    // open is rolled back, unless the client began that transaction itself.
    class RequestScope;
    void endRequest() noexcept;

    Target resolve(const QCborMap &args, bool needCommand);
    Database &registry();
    void watch(Database &db);
    void checkStop();
    Database &account();
    std::shared_ptr<const Jet::Translation> translate(Database &db, const QString &sql);
    static void takePacket(PendingRows &pending, qint64 packetSize, Packet &packet);

    const DataFolder &m_folder;
    const ProviderCatalog &m_providers;
    Interruption *m_interruption;
    std::unique_ptr<Database> m_registry;
    std::unique_ptr<Database> m_account;
    std::unique_ptr<Jet::Translator> m_registryTranslator;
    std::unique_ptr<Jet::Translator> m_accountTranslator;
    QString m_accountNo;
    bool m_clientTransaction = false; // the client's begin, not yet committed or rolled back
    QHash<qint64, PendingRows> m_cursors;
    QVector<qint64> m_cursorOrder;
    qint64 m_nextCursor = 1;
};
