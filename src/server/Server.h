#pragma once

#include "common/Frame.h"
#include "server/DataFolder.h"
#include "server/ProviderCatalog.h"

#include <QList>
#include <QTcpServer>
#include <atomic>

class ConnectionThread;

// Accepts clients; each connection is served in a thread of its own, so one
// client's long statement does not hold up the others.
class Server : public QTcpServer
{
    Q_OBJECT
public:
    struct Options
    {
        bool verbose = false;
        // A request running longer is stopped (0: no limit). Long enough for
        // the largest reports.
        int requestTimeoutSeconds = DefaultRequestTimeoutSeconds;
        // Clients served at once; the next one is told so and let go.
        int maxConnections = DefaultMaxConnections;
        // A transaction the client began and left without a request for this
        // long is rolled back (0: never), so that a client stalled inside it
        // does not hold every other writer of the account set.
        int idleTransactionSeconds = DefaultIdleTransactionSeconds;
        // A connection quiet this long is probed, so that a client whose
        // machine went away is noticed and its session ended.
        int keepAliveSeconds = DefaultKeepAliveSeconds;
        // No single reply is built larger than this.
        qint64 maxReplyBytes = DefaultMaxReplyBytes;
    };
    static constexpr int DefaultRequestTimeoutSeconds = 300;
    static constexpr int DefaultMaxConnections = 200;
    static constexpr int DefaultIdleTransactionSeconds = 60;
    static constexpr int DefaultKeepAliveSeconds = 60;
    // What every client accepts in one frame: a larger reply could never arrive.
    static constexpr qint64 DefaultMaxReplyBytes = Frame::DefaultMaxSize;
    // Room for the Jet engine's deepest statements with a wide margin.
    static constexpr uint ConnectionStackSize = 8 * 1024 * 1024;

    Server(const DataFolder &folder, const Options &options, QObject *parent = nullptr);
    ~Server() override;

    // Stops in order: accepts no one more, stops the requests that are
    // running, closes every connection (and with it its account sets), and
    // returns when all connection threads have ended.
    void shutdown();
    int connectionCount() const { return int(m_threads.size()); }

protected:
    void incomingConnection(qintptr socketDescriptor) override;

private:
    void refuse(qintptr socketDescriptor);

    DataFolder m_folder;
    ProviderCatalog m_providers;
    Options m_options;
    std::atomic<bool> m_stopping{false};
    QList<ConnectionThread *> m_threads;
    int m_refusing = 0; // refused clients still being told why
};
