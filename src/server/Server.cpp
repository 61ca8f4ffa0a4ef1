#include "server/Server.h"

#include "server/Connection.h"

#include <QMetaObject>
#include <QThread>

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
    auto *thread = new QThread;
    auto *connection = new Connection(socketDescriptor,
                                      m_folder,
                                      m_providers,
                                      m_options.verbose,
                                      m_options.requestTimeoutSeconds);
    connection->moveToThread(thread);
    connect(thread, &QThread::started, connection, &Connection::start);
    // Direct: the main thread may be waiting for this thread in shutdown().
    connect(connection, &Connection::finished, thread, &QThread::quit, Qt::DirectConnection);
    connect(thread, &QThread::finished, connection, &QObject::deleteLater);
    connect(thread, &QThread::finished, this, [this, thread] {
        if (m_threads.removeOne(thread)) {
            thread->wait();
            thread->deleteLater();
        }
    });
    thread->setObjectName(QStringLiteral("connection"));
    thread->setProperty("connection", QVariant::fromValue(static_cast<QObject *>(connection)));
    m_threads.append(thread);
    thread->start();
}

void Server::shutdown()
{
    close();
    const QList<QThread *> threads = m_threads;
    m_threads.clear();
    for (QThread *thread : threads) {
        if (auto *connection = thread->property("connection").value<QObject *>())
            QMetaObject::invokeMethod(connection, "shutdown", Qt::QueuedConnection);
    }
    for (QThread *thread : threads) {
        thread->wait();
        delete thread;
    }
}
