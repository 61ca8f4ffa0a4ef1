#pragma once

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QString>
#include <atomic>

// Why the request in hand must stop before its end: it ran past its time
// limit, its client hung up, or the server is stopping. SQLite asks between
// steps of a statement and the server's own loops between rows and records,
// so no request runs on for nobody or holds a lock for ever.
class Interruption
{
public:
    // timeLimitSeconds 0: no limit. socket: the client's descriptor, watched
    // for a hang-up (-1: none). stopping: set when the server stops (may be null).
    Interruption(int timeLimitSeconds, qintptr socket, const std::atomic<bool> *stopping);

    void beginRequest();
    void endRequest();

    // Empty while the request may go on, otherwise what its client is told.
    // Cheap enough to be asked thousands of times a second.
    QString reason();
    // Throws StoppedError with the reason when the request must stop.
    void check();

    int timeLimitSeconds() const { return m_timeLimitSeconds; }
    // Whether the client has hung up (or its connection broke), asked now.
    bool clientGone() const;

private:
    int m_timeLimitSeconds;
    qintptr m_socket;
    const std::atomic<bool> *m_stopping;
    bool m_running = false;
    QDeadlineTimer m_deadline;
    QElapsedTimer m_sinceSocketLook;
    QString m_reason; // once a request must stop, it stays stopped
};
