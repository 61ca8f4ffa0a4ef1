#pragma once

#include "server/DataFolder.h"
#include "server/ProviderCatalog.h"

#include <QCborArray>
#include <QCborMap>
#include <QCborValue>
#include <QHash>
#include <QVector>
#include <memory>

class Database;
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
    Session(const DataFolder &folder, const ProviderCatalog &providers);
    ~Session();

    // Runs one request {op, id, args} and builds its reply {id, ok, result|error}.
    QCborMap handle(const QCborMap &request);
    // The same reply, encoded; rows go out as the store's bytes were encoded,
    // without a CBOR value tree (what the network connection sends).
    QByteArray handleEncoded(const QCborMap &request);

    // The operations; each throws ServerError on failure.
    QCborValue open(const QCborMap &args);
    QCborValue fetch(const QCborMap &args);
    QCborValue close(const QCborMap &args);
    QCborValue execute(const QCborMap &args);
    QCborValue apply(const QCborMap &args);
    QCborValue begin();
    QCborValue commit();
    QCborValue rollback();
    QCborValue connectAct(const QCborMap &args);
    static QCborValue serverDate();
    static QCborValue serverDateTime();

    QString accountNo() const { return m_accountNo; }
    int openCursorCount() const { return int(m_cursors.size()); }

    static constexpr int MaxPendingCursors = 64;

private:
    struct Target
    {
        Database *db = nullptr;
        QString table;   // the provider's own table
        QString command; // the statement to run
    };
    struct PendingRows
    {
        QVector<QByteArray> rows; // each an encoded CBOR array
        qsizetype position = 0;
    };
    // A result whose rows are already encoded.
    struct Packet
    {
        QCborMap result;
        QVector<QByteArray> rows;
    };
    Packet openPacket(const QCborMap &args);
    Packet fetchPacket(const QCborMap &args);
    static QCborValue withRows(const Packet &packet);

    Target resolve(const QCborMap &args, bool needCommand);
    Database &registry();
    Database &account();
    std::shared_ptr<const Jet::Translation> translate(Database &db, const QString &sql);
    QVector<QByteArray> takePacket(PendingRows &pending, qint64 packetSize);

    const DataFolder &m_folder;
    const ProviderCatalog &m_providers;
    std::unique_ptr<Database> m_registry;
    std::unique_ptr<Database> m_account;
    std::unique_ptr<Jet::Translator> m_registryTranslator;
    std::unique_ptr<Jet::Translator> m_accountTranslator;
    QString m_accountNo;
    QHash<qint64, PendingRows> m_cursors;
    QVector<qint64> m_cursorOrder;
    qint64 m_nextCursor = 1;
};
