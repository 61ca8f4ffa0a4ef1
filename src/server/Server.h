#pragma once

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
    };
    static constexpr int DefaultRequestTimeoutSeconds = 300;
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
    DataFolder m_folder;
    ProviderCatalog m_providers;
    Options m_options;
    std::atomic<bool> m_stopping{false};
    QList<ConnectionThread *> m_threads;
};
