#pragma once

#include "server/DataFolder.h"
#include "server/ProviderCatalog.h"

#include <QList>
#include <QTcpServer>

class QThread;
class Connection;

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

    Server(const DataFolder &folder, const Options &options, QObject *parent = nullptr);
    ~Server() override;

    // Stops accepting, lets every connection finish its request in hand, then
    // closes them all.
    void shutdown();
    int connectionCount() const { return int(m_threads.size()); }

protected:
    void incomingConnection(qintptr socketDescriptor) override;

private:
    DataFolder m_folder;
    ProviderCatalog m_providers;
    Options m_options;
    QList<QThread *> m_threads;
};
