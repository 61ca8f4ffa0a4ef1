/*
 * Turns a connection's incoming bytes into replies: the frame reader cuts out whole frames, and
 * next() either refuses an oversized one or hands its payload to serve(). serve() decodes the
 * payload under limits that depend on login and passes it to the session. The reader's frame limit
 * is set from the session's account number at construction and again after each served request, so
 * a login or logout applies from the following frame. Every outcome of a whole frame becomes a
 * reply, exceptions included, so next() returns true exactly when the caller has a reply to send.
 */
#include "server/RequestStream.h"

#include "common/Protocol.h"
#include "server/RequestLimits.h"
#include "server/Session.h"

#include <new>

using namespace Protocol;

RequestStream::RequestStream(Session &session)
    : m_session(session)
    , m_reader(session.accountNo().isEmpty() ? RequestLimits::FrameBeforeLogin
                                             : RequestLimits::FrameAfterLogin)
{}

// The id is null because at this point the request's own id is not known to this class.
QByteArray RequestStream::refusal(const QString &message)
{
    QCborMap answer;
    answer.insert(Key::Id, QCborValue(QCborValue::Null));
    answer.insert(Key::Ok, false);
    answer.insert(Key::Error, message);
    return QCborValue(answer).toCbor();
}

bool RequestStream::next(QByteArray *reply, QCborMap *request)
{
    // Cleared first so that a refused or failed frame leaves the caller an empty map rather than a
    // previous request.
    if (request)
        *request = QCborMap();
    QByteArray payload;
    switch (m_reader.next(&payload)) {
    case Frame::Reader::Status::NeedMore:
        return false;
    case Frame::Reader::Status::Oversized:
        // Its bytes are dropped as they come, then the frames after it are
        // read: closing at once would lose this answer to a reset.
        *reply = refusal(QStringLiteral("请求过大（%1 字节，上限 %2 字节）")
                             .arg(m_reader.announcedSize())
                             .arg(m_reader.maxSize()));
        m_reader.skipFrame();
        return true;
    case Frame::Reader::Status::Frame:
        break;
    }
    try {
        *reply = serve(payload, request);
    } catch (const std::bad_alloc &) {
        // Releases the payload's buffer before the refusal is built, since memory has just run
        // out.
        payload.clear();
        *reply = refusal(Session::outOfMemoryMessage());
    } catch (...) {
        *reply = refusal(QStringLiteral("服务器内部错误，请求未能完成"));
    }
    return true;
}

QByteArray RequestStream::serve(const QByteArray &payload, QCborMap *request)
{
    const bool loggedIn = !m_session.accountNo().isEmpty();
    QCborMap decoded;
    QString error;
    if (!Frame::decode(payload,
                       &decoded,
                       &error,
                       loggedIn ? RequestLimits::DecodeAfterLogin
                                : RequestLimits::DecodeBeforeLogin))
        return refusal(error);
    QByteArray reply = m_session.handle(decoded);
    // Set after handle() because that request may have logged in or out; the next frame is read
    // under the matching limit.
    m_reader.setMaxSize(m_session.accountNo().isEmpty() ? RequestLimits::FrameBeforeLogin
                                                        : RequestLimits::FrameAfterLogin);
    if (request)
        *request = decoded;
    return reply;
}
