#pragma once

#include "server/Interruption.h"
#include "server/RequestStream.h"
#include "server/Server.h"
#include "server/Session.h"

#include <QObject>
#include <QTcpSocket>
#include <QTimer>
#include <memory>

// One client's socket, served in a thread of its own: frames in, requests run
// one after the other on the client's session, replies out.
class Connection : public QObject
{
    Q_OBJECT
public:
    Connection(qintptr socketDescriptor,
               const DataFolder &folder,
               const ProviderCatalog &providers,
               const Server::Options &options,
               const std::atomic<bool> *serverStopping = nullptr);
    ~Connection() override;

public Q_SLOTS:
    void start();
    // Finishes the request in hand (requests run to the end before this slot
    // can run), then closes the socket and the session.
    void shutdown();

Q_SIGNALS:
    void finished();

private:
    void readFrames();
    void send(const QByteArray &cbor);
    void finish();
    void setKeepAlive();
    void rollBackIdleTransaction();

    static constexpr qint64 ReadBuffer = 1024 * 1024;
    static constexpr qint64 WriteBacklog = 32 * 1024 * 1024;
    // After the first unanswered probe: a dead client is let go after
    // keepAliveSeconds and a minute more.
    static constexpr int KeepAliveInterval = 10;
    static constexpr int KeepAliveProbes = 6;

    qintptr m_descriptor;
    const DataFolder &m_folder;
    const ProviderCatalog &m_providers;
    Server::Options m_options;
    const std::atomic<bool> *m_serverStopping;
    std::unique_ptr<Interruption> m_interruption;
    QTcpSocket *m_socket = nullptr;
    std::unique_ptr<Session> m_session;
    std::unique_ptr<RequestStream> m_requests;
    QTimer m_idleTransaction; // runs while the client's transaction waits for it
    QString m_peer;
    bool m_finished = false;         // reads nothing more
    bool m_waitingForWrites = false; // until the client has read its answers
    bool m_closed = false;
};
