#pragma once

#include "server/Server.h"

#include <QMutex>
#include <QThread>

class Connection;

// The thread of one client. Its connection lives on the thread's own stack
// from start to end, so nothing outside can reach a connection that is gone:
// a stop asked for while the thread still runs reaches it under the lock.
class ConnectionThread : public QThread
{
    Q_OBJECT
public:
    ConnectionThread(qintptr socketDescriptor,
                     const DataFolder &folder,
                     const ProviderCatalog &providers,
                     const Server::Options &options,
                     const std::atomic<bool> &stopping);

    // Asks the connection to close once its request in hand has ended; the
    // thread then ends. Safe from any thread, at any time.
    void requestStop();

protected:
    void run() override;

private:
    qintptr m_descriptor;
    const DataFolder &m_folder;
    const ProviderCatalog &m_providers;
    Server::Options m_options;
    const std::atomic<bool> &m_stopping;
    QMutex m_mutex;
    Connection *m_connection = nullptr; // while run() holds one
    bool m_stopRequested = false;
};
