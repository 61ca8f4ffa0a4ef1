#include "server/Server.h"

#include "server/ConnectionThread.h"

#include <unistd.h>

Server::Server(const DataFolder &folder, const Options &options, QObject *parent)
    : QTcpServer(parent)
    , m_folder(folder)
    , m_options(options)
{}

Server::~Server()
{
    shutdown();
}

void Server::incomingConnection(qintptr socketDescriptor)
{
    if (m_stopping.load()) {
        ::close(int(socketDescriptor));
        return;
    }
    auto *thread = new ConnectionThread(socketDescriptor,
                                        m_folder,
                                        m_providers,
                                        m_options,
                                        m_stopping);
    connect(thread, &QThread::finished, this, [this, thread] {
        // Not found once shutdown() has taken the threads over.
        if (m_threads.removeOne(thread)) {
            thread->wait();
            delete thread;
        }
    });
    m_threads.append(thread);
    thread->start();
}

void Server::shutdown()
{
    m_stopping.store(true);
    close();
    const QList<ConnectionThread *> threads = m_threads;
    m_threads.clear();
    for (ConnectionThread *thread : threads)
        thread->requestStop();
    for (ConnectionThread *thread : threads) {
        thread->wait();
        delete thread;
    }
}
