#include "server/Connection.h"

#include "common/Protocol.h"

#include <QElapsedTimer>
#include <QTextStream>
#include <QtEndian>
#include <cstdio>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

using namespace Protocol;

Connection::Connection(qintptr socketDescriptor,
                       const DataFolder &folder,
                       const ProviderCatalog &providers,
                       const Server::Options &options,
                       const std::atomic<bool> *serverStopping)
    : m_descriptor(socketDescriptor)
    , m_folder(folder)
    , m_providers(providers)
    , m_options(options)
    , m_serverStopping(serverStopping)
{
    m_idleTransaction.setSingleShot(true);
    connect(&m_idleTransaction, &QTimer::timeout, this, &Connection::rollBackIdleTransaction);
}

Connection::~Connection() = default;

void Connection::start()
{
    m_socket = new QTcpSocket(this);
    if (!m_socket->setSocketDescriptor(m_descriptor)) {
        finish();
        return;
    }
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    setKeepAlive();
    // What the client sends waits in the system's buffers, not in ours, until
    // it is read: a client cannot fill the server's memory faster than it is served.
    m_socket->setReadBufferSize(ReadBuffer);
    m_peer
        = QStringLiteral("%1:%2").arg(m_socket->peerAddress().toString()).arg(m_socket->peerPort());
    m_interruption = std::make_unique<Interruption>(m_options.requestTimeoutSeconds,
                                                    m_socket->socketDescriptor(),
                                                    m_serverStopping);
    m_session = std::make_unique<Session>(m_folder, m_providers, m_interruption.get());
    m_session->setMaxReplyBytes(m_options.maxReplyBytes);
    m_session->setPeer(m_peer);
    m_requests = std::make_unique<RequestStream>(*m_session);
    connect(m_socket, &QTcpSocket::readyRead, this, &Connection::readFrames);
    connect(m_socket, &QTcpSocket::disconnected, this, &Connection::finish);
    connect(m_socket, &QTcpSocket::bytesWritten, this, [this] {
        if (m_waitingForWrites && m_socket->bytesToWrite() <= WriteBacklog / 2) {
            m_waitingForWrites = false;
            readFrames();
        }
    });
    if (m_options.verbose)
        std::fprintf(stderr, "connection from %s\n", qPrintable(m_peer));
    readFrames();
}

void Connection::send(const QByteArray &cbor)
{
    if (!m_socket || m_socket->state() != QAbstractSocket::ConnectedState)
        return;
    // The length and the message go out apart: a large packet is not copied
    // once more to be framed.
    QByteArray length(4, Qt::Uninitialized);
    qToBigEndian<quint32>(quint32(cbor.size()), length.data());
    m_socket->write(length);
    m_socket->write(cbor);
}

void Connection::readFrames()
{
    while (m_socket && !m_finished) {
        // A client that sends requests without reading the answers is not
        // served until it has read them: its answers would pile up in memory.
        if (m_socket->bytesToWrite() > WriteBacklog) {
            m_waitingForWrites = true; // bytesWritten brings us back
            return;
        }
        m_requests->append(m_socket->readAll());
        if (!m_requests->hasPending())
            return;
        // What a client that has hung up left queued is not run: it would
        // change data for nobody, after the request it left running was
        // stopped for the same reason.
        if (m_interruption->clientGone()) {
            m_socket->abort();
            finish();
            return;
        }
        m_idleTransaction.stop();
        QElapsedTimer timer;
        timer.start();
        QByteArray reply;
        QCborMap request;
        if (!m_requests->next(&reply, &request))
            return;
        send(reply);
        if (m_options.idleTransactionSeconds > 0 && m_session->inClientTransaction())
            m_idleTransaction.start(std::chrono::seconds(m_options.idleTransactionSeconds));
        if (m_options.verbose && !request.isEmpty()) {
            std::fprintf(stderr,
                         "%s %s %s %lld ms\n",
                         qPrintable(m_peer),
                         qPrintable(request.value(Key::Op).toString()),
                         qPrintable(
                             request.value(Key::Args).toMap().value(Key::Provider).toString()),
                         static_cast<long long>(timer.elapsed()));
        }
    }
}

void Connection::setKeepAlive()
{
    m_socket->setSocketOption(QAbstractSocket::KeepAliveOption, 1);
    // The system's own timing waits two hours before the first probe.
    const int fd = int(m_socket->socketDescriptor());
    const int idle = m_options.keepAliveSeconds;
    const int interval = KeepAliveInterval;
    const int probes = KeepAliveProbes;
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &probes, sizeof probes);
}

void Connection::rollBackIdleTransaction()
{
    if (!m_session || !m_session->inClientTransaction())
        return;
    m_session->rollBackIdleTransaction(m_options.idleTransactionSeconds);
    if (m_options.verbose)
        std::fprintf(stderr,
                     "%s transaction idle for %d s rolled back\n",
                     qPrintable(m_peer),
                     m_options.idleTransactionSeconds);
}

void Connection::shutdown()
{
    if (m_socket) {
        m_socket->flush();
        m_socket->abort();
    }
    finish();
}

void Connection::finish()
{
    if (m_closed)
        return;
    m_closed = true;
    m_idleTransaction.stop();
    if (m_session && m_options.verbose)
        std::fprintf(stderr, "connection from %s closed\n", qPrintable(m_peer));
    m_requests.reset();
    m_session.reset(); // rolls back whatever the client left uncommitted
    m_finished = true;
    Q_EMIT finished();
}
