/*
 * Keeps one blocking TCP connection to the server and turns calls into framed CBOR requests and
 * their replies. Each request takes the next id from a counter; readFrame feeds socket bytes into
 * the frame reader until a whole frame, an oversized one, a timeout or a closed connection ends
 * the wait. call decodes the reply into a map, while callEncoded keeps the bytes and only peeks at
 * the id. Calls go one at a time, as they share the socket and the reader's buffered bytes.
 */
#include "common/WireClient.h"

#include "common/Protocol.h"

#include <QCborStreamReader>
#include <QDeadlineTimer>

WireClient::WireClient() = default;
WireClient::~WireClient() = default;

bool WireClient::connectTo(const QString &host, quint16 port, int timeoutMs, QString *error)
{
    // Dropping any earlier connection and resetting the reader keeps half a frame from an old
    // connection from being joined to the new one's bytes.
    m_socket.abort();
    m_reader = Frame::Reader();
    m_socket.connectToHost(host, port);
    if (!m_socket.waitForConnected(timeoutMs)) {
        if (error)
            *error = m_socket.errorString();
        m_socket.abort();
        return false;
    }
    m_socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    // A server machine that went away is noticed instead of waited for.
    m_socket.setSocketOption(QAbstractSocket::KeepAliveOption, 1);
    return true;
}

void WireClient::disconnectFromServer()
{
    m_socket.disconnectFromHost();
    if (m_socket.state() != QAbstractSocket::UnconnectedState)
        m_socket.waitForDisconnected(1000);
}

bool WireClient::isConnected() const
{
    return m_socket.state() == QAbstractSocket::ConnectedState;
}

bool WireClient::checkConnection()
{
    // A zero wait lets the socket take in what arrived, including the server's close, without
    // blocking; it is skipped when bytes are already buffered, as those are left for the next
    // read.
    if (m_socket.state() == QAbstractSocket::ConnectedState && m_socket.bytesAvailable() == 0)
        m_socket.waitForReadyRead(0);
    return isConnected();
}

void WireClient::sendRaw(const QByteArray &bytes)
{
    m_socket.write(bytes);
    m_socket.flush();
}

bool WireClient::readFrame(QByteArray *payload, int timeoutMs)
{
    // A negative timeout means no deadline; remainingTime then gives -1, which waitForReadyRead
    // also takes as waiting forever.
    QDeadlineTimer deadline(timeoutMs < 0 ? QDeadlineTimer(QDeadlineTimer::Forever)
                                          : QDeadlineTimer(timeoutMs));
    for (;;) {
        // Frames already buffered are taken before the socket is touched, so one read that brought
        // two replies serves two calls.
        switch (m_reader.next(payload)) {
        case Frame::Reader::Status::Frame:
            return true;
        case Frame::Reader::Status::Oversized:
            return false;
        case Frame::Reader::Status::NeedMore:
            break;
        }
        // A closed socket may still hold the last reply's bytes, so the read fails only once
        // nothing is left to parse.
        if (m_socket.state() != QAbstractSocket::ConnectedState && m_socket.bytesAvailable() == 0)
            return false;
        if (m_socket.bytesAvailable() == 0
            && !m_socket.waitForReadyRead(int(qMin<qint64>(deadline.remainingTime(), INT_MAX)))) {
            if (deadline.hasExpired() || m_socket.state() != QAbstractSocket::ConnectedState)
                return false;
        }
        m_reader.append(m_socket.readAll());
    }
}

bool WireClient::readReply(QCborMap *reply, int timeoutMs)
{
    QByteArray payload;
    if (!readFrame(&payload, timeoutMs))
        return false;
    QString error;
    return Frame::decode(payload, reply, &error);
}

qint64 WireClient::sendRequest(QLatin1StringView op, const QCborMap &args)
{
    // Ids count up from 1 for the life of this object and are not reset on reconnecting.
    const qint64 id = m_nextId++;
    QCborMap request;
    request.insert(Protocol::Key::Op, QString(op));
    request.insert(Protocol::Key::Id, id);
    request.insert(Protocol::Key::Args, args);
    sendRaw(Frame::encode(request));
    return id;
}

QString WireClient::lostMessage() const
{
    // A socket still connected means the wait ran out; otherwise the connection dropped.
    return m_socket.state() == QAbstractSocket::ConnectedState
               ? QStringLiteral("服务器没有应答")
               : QStringLiteral("与服务器的连接已断开");
}

bool WireClient::callEncoded(
    QLatin1StringView op, const QCborMap &args, int timeoutMs, QByteArray *payload, QString *error)
{
    if (!isConnected()) {
        *error = QStringLiteral("与服务器的连接已断开");
        return false;
    }
    const qint64 id = sendRequest(op, args);
    for (;;) {
        if (!readFrame(payload, timeoutMs)) {
            *error = lostMessage();
            return false;
        }
        // The reply's id comes first in its map; replies to earlier, abandoned calls are skipped.
        QCborStreamReader reader(*payload);
        // Only the first key is read, so the rows after it are not parsed here; a reply whose
        // first key is not the id is skipped too.
        if (reader.isMap() && reader.enterContainer() && reader.isString()) {
            const QCborValue key = QCborValue::fromCbor(reader);
            if (key.toString() == Protocol::Key::Id) {
                const QCborValue answered = QCborValue::fromCbor(reader);
                // toInteger(-1) gives -1 for an id that is not an integer, and no request has that
                // id, since ids start at 1.
                if (answered.isNull() || answered.toInteger(-1) == id)
                    return true;
            }
        }
    }
}

WireClient::Reply WireClient::call(QLatin1StringView op, const QCborMap &args, int timeoutMs)
{
    Reply reply;
    if (!isConnected()) {
        reply.error = QStringLiteral("与服务器的连接已断开");
        return reply;
    }
    const qint64 id = sendRequest(op, args);
    QCborMap answer;
    for (;;) {
        if (!readReply(&answer, timeoutMs)) {
            reply.error = lostMessage();
            return reply;
        }
        // Replies to earlier, abandoned calls are skipped. One without an id
        // is the server refusing what it could not read, or this connection.
        const QCborValue answered = answer.value(Protocol::Key::Id);
        // Each skipped reply restarts the wait, so the next read again has the full timeout.
        if (answered.isNull() || answered.toInteger(-1) == id)
            break;
    }
    reply.ok = answer.value(Protocol::Key::Ok).toBool();
    reply.result = answer.value(Protocol::Key::Result);
    reply.error = answer.value(Protocol::Key::Error).toString();
    return reply;
}
