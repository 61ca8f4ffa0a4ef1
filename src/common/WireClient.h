#pragma once

#include "common/Frame.h"

#include <QCborMap>
#include <QCborValue>
#include <QString>
#include <QTcpSocket>

// A blocking connection to the application server: each call sends one request
// and waits for its reply, as the client's user-interface thread does.
class WireClient
{
public:
    struct Reply
    {
        bool ok = false;
        QCborValue result;
        QString error;
    };

    WireClient();
    ~WireClient();

    bool connectTo(const QString &host, quint16 port, int timeoutMs, QString *error);
    void disconnectFromServer();
    bool isConnected() const;
    // Like isConnected, but first takes in what the socket has received, so
    // that a server which closed the connection since the last call is
    // noticed before a request is sent into the void.
    bool checkConnection();

    // timeoutMs < 0 waits as long as the server takes.
    Reply call(QLatin1StringView op, const QCborMap &args = {}, int timeoutMs = -1);

    // The same call, but the reply comes back as its encoded bytes, for the
    // caller to read with a CBOR stream reader (large row packets).
    bool callEncoded(QLatin1StringView op,
                     const QCborMap &args,
                     int timeoutMs,
                     QByteArray *payload,
                     QString *error);

    // For tests of the server's defences: raw bytes, and the next frame read
    // back, decoded or as it came.
    void sendRaw(const QByteArray &bytes);
    bool readReply(QCborMap *reply, int timeoutMs);
    bool readPayload(QByteArray *payload, int timeoutMs) { return readFrame(payload, timeoutMs); }

private:
    bool readFrame(QByteArray *payload, int timeoutMs);
    qint64 sendRequest(QLatin1StringView op, const QCborMap &args);
    QString lostMessage() const;

private:
    QTcpSocket m_socket;
    Frame::Reader m_reader;
    qint64 m_nextId = 1;
};
