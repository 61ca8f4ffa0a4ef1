/*
 * Decides whether the request in hand must stop. beginRequest clears any old reason and arms the
 * time limit; endRequest makes reason() empty until the next request. reason() checks, in order,
 * the server's stop flag, then the deadline, then at most once per 200 ms whether the client's
 * socket has hung up. The first reason found is kept for the rest of the request, and check()
 * throws it as StoppedError.
 */
#include "server/Interruption.h"

#include "server/store/Database.h"

#include <poll.h>

namespace {
// How often the client's socket is looked at: a hung-up client is noticed
// within this many milliseconds, at the cost of one poll each time.
constexpr qint64 SocketLookInterval = 200;
} // namespace

Interruption::Interruption(int timeLimitSeconds, qintptr socket, const std::atomic<bool> *stopping)
    : m_timeLimitSeconds(timeLimitSeconds)
    , m_socket(socket)
    , m_stopping(stopping)
{}

void Interruption::beginRequest()
{
    m_running = true;
    m_reason.clear();
    // For example, a limit of 30 gives a 30000 ms deadline, while 0 or less never expires.
    m_deadline = m_timeLimitSeconds > 0 ? QDeadlineTimer(qint64(m_timeLimitSeconds) * 1000)
                                        : QDeadlineTimer(QDeadlineTimer::Forever);
    m_sinceSocketLook.start();
}

void Interruption::endRequest()
{
    m_running = false;
}

bool Interruption::clientGone() const
{
    if (m_socket < 0)
        return false;
    // A zero timeout makes poll return at once. POLLHUP and POLLERR are reported even though only
    // POLLRDHUP is asked for.
    pollfd watched{int(m_socket), POLLRDHUP, 0};
    return ::poll(&watched, 1, 0) > 0 && (watched.revents & (POLLRDHUP | POLLHUP | POLLERR));
}

QString Interruption::reason()
{
    // Outside a request the answer is always empty, even when a reason was stored during the last
    // one.
    if (!m_running)
        return QString();
    if (!m_reason.isEmpty())
        return m_reason;
    if (m_stopping && m_stopping->load(std::memory_order_relaxed)) {
        m_reason = QStringLiteral("服务器正在停止，请求已中止");
    } else if (m_deadline.hasExpired()) {
        m_reason = QStringLiteral("请求运行超过 %1 秒的时限，已中止；请缩小查询范围后再试")
                       .arg(m_timeLimitSeconds);
    } else if (m_sinceSocketLook.elapsed() >= SocketLookInterval) {
        m_sinceSocketLook.start();
        if (clientGone())
            m_reason = QStringLiteral("客户端已断开，请求已中止");
    }
    return m_reason;
}

void Interruption::check()
{
    const QString why = reason();
    if (!why.isEmpty())
        throw StoppedError(why);
}
