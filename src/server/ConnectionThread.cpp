#include "server/ConnectionThread.h"

#include "server/Connection.h"
#include "server/jet/JetTranslator.h"

#include <QMetaObject>
#include <unistd.h>

// A connection translates its statements on its own thread.
static_assert(Server::ConnectionStackSize >= Jet::Translator::ThreadStackSize,
              "a connection thread must have the stack a translation needs");

ConnectionThread::ConnectionThread(qintptr socketDescriptor,
                                   const DataFolder &folder,
                                   const ProviderCatalog &providers,
                                   const Server::Options &options,
                                   const std::atomic<bool> &stopping)
    : m_descriptor(socketDescriptor)
    , m_folder(folder)
    , m_providers(providers)
    , m_options(options)
    , m_stopping(stopping)
{
    setObjectName(QStringLiteral("connection"));
    setStackSize(Server::ConnectionStackSize);
}

void ConnectionThread::requestStop()
{
    QMutexLocker locker(&m_mutex);
    m_stopRequested = true;
    if (m_connection)
        QMetaObject::invokeMethod(m_connection, "shutdown", Qt::QueuedConnection);
}

void ConnectionThread::run()
{
    Connection connection(m_descriptor, m_folder, m_providers, m_options, &m_stopping);
    QObject::connect(&connection, &Connection::finished, this, &QThread::quit, Qt::DirectConnection);
    {
        QMutexLocker locker(&m_mutex);
        if (m_stopRequested) {
            // Stopped before it began: the client is let go unserved.
            ::close(int(m_descriptor));
            return;
        }
        m_connection = &connection;
    }
    connection.start();
    exec();
    QMutexLocker locker(&m_mutex);
    m_connection = nullptr;
    // The connection, its session and the session's databases end here, in
    // the thread that used them.
}
