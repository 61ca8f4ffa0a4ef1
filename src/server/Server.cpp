#include "server/Server.h"

#include "common/Protocol.h"
#include "server/ConnectionThread.h"

#include <QCborMap>
#include <QTcpSocket>
#include <QTimer>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// How long a refused client is given to read why before its socket is closed,
// and how many are given that at once; past that they are only told.
constexpr int RefusalLingerMs = 5000;
constexpr int MaxLingeringRefusals = 64;

} // namespace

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
    if (m_threads.size() >= m_options.maxConnections) {
        refuse(socketDescriptor);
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

void Server::refuse(qintptr socketDescriptor)
{
    QCborMap answer;
    answer.insert(Protocol::Key::Id, QCborValue(QCborValue::Null));
    answer.insert(Protocol::Key::Ok, false);
    answer.insert(Protocol::Key::Error,
                  QStringLiteral("服务器已有 %1 个连接，达到上限，暂时不能再接受连接；请稍后再试")
                      .arg(m_options.maxConnections));
    const QByteArray frame = Frame::encode(answer);
    if (m_options.verbose)
        std::fprintf(stderr, "connection refused: %d connections\n", int(m_threads.size()));
    const int fd = int(socketDescriptor);
    // The answer fits in the socket's buffer; the client reads it, then the end.
    const bool sent = ::send(fd,
                             frame.constData(),
                             size_t(frame.size()),
                             MSG_DONTWAIT | MSG_NOSIGNAL)
                      == frame.size();
    ::shutdown(fd, SHUT_WR);
    if (!sent || m_refusing >= MaxLingeringRefusals) {
        ::close(fd);
        return;
    }
    // Closed at once, a socket with unread requests in it would be reset, and a
    // reset can take the answer with it: what the client sends is read and
    // dropped until it hangs up or its time is over.
    auto *socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(socketDescriptor)) {
        ::close(fd);
        delete socket;
        return;
    }
    ++m_refusing;
    auto *timer = new QTimer(socket);
    timer->setSingleShot(true);
    const auto done = [this, socket] {
        if (socket->property("done").toBool())
            return;
        socket->setProperty("done", true);
        --m_refusing;
        socket->abort();
        socket->deleteLater();
    };
    connect(socket, &QTcpSocket::readyRead, socket, [socket] { socket->readAll(); });
    connect(socket, &QTcpSocket::disconnected, this, done);
    connect(timer, &QTimer::timeout, this, done);
    timer->start(RefusalLingerMs);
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
