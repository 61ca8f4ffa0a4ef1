#pragma once

#include "common/Frame.h"

#include <QByteArray>
#include <QCborMap>

class Session;

// What a connection does with the bytes its client sends, without the
// socket: cuts them into frames, refuses a frame that is too large or does
// not decode within the limits (smaller before login), runs each request on
// the session and gives back its reply. Nothing thrown gets past it.
class RequestStream
{
public:
    explicit RequestStream(Session &session);

    void append(const QByteArray &bytes) { m_reader.append(bytes); }
    // Whether bytes of a request wait to be served.
    bool hasPending() const { return m_reader.buffered() > 0; }

    // The reply (a CBOR message, to be framed) to the next whole frame;
    // false while the frame is not whole. request is the request served, or
    // empty when the frame was refused.
    bool next(QByteArray *reply, QCborMap *request = nullptr);

private:
    QByteArray serve(const QByteArray &payload, QCborMap *request);
    static QByteArray refusal(const QString &message);

    Session &m_session;
    Frame::Reader m_reader;
};
