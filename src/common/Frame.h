#pragma once

#include <QByteArray>
#include <QCborMap>
#include <QString>

class QIODevice;

// Messages travel as frames: a 4-byte big-endian length, then that many bytes
// of one CBOR map.
namespace Frame {

inline constexpr qint64 DefaultMaxSize = 64LL * 1024 * 1024;

QByteArray encode(const QCborMap &message);
// A frame around a message already encoded as CBOR.
QByteArray encodeBytes(const QByteArray &cbor);

// Collects bytes from a stream and cuts them into frames.
class Reader
{
public:
    explicit Reader(qint64 maxSize = DefaultMaxSize)
        : m_maxSize(maxSize)
    {}

    enum class Status { NeedMore, Frame, Oversized };

    void append(const QByteArray &bytes) { m_buffer.append(bytes); }
    void setMaxSize(qint64 maxSize) { m_maxSize = maxSize; }
    qint64 maxSize() const { return m_maxSize; }
    // Takes the next complete frame's payload out of the buffer.
    Status next(QByteArray *payload);
    // Drops the oversized frame just reported, as its bytes arrive, so that
    // the frames after it can be read.
    void skipFrame();
    qint64 announcedSize() const { return m_announced; }
    qint64 buffered() const { return m_buffer.size(); }

private:
    QByteArray m_buffer;
    qint64 m_maxSize;
    qint64 m_announced = 0;
    qint64 m_skipping = 0; // bytes still to drop
};

// How much a payload may decode to. A CBOR item of one byte becomes a value
// of many bytes in memory, and a container more, so the count of items and
// containers bounds the memory of a decoded message better than its size.
struct DecodeLimits
{
    qint64 maxItems = 0;      // every value, map keys and containers included
    qint64 maxContainers = 0; // arrays and maps
    int maxDepth = 0;         // containers inside containers
};

// Decodes a payload into a map; false with a message when it is not one.
bool decode(const QByteArray &payload, QCborMap *message, QString *error);
// The same, refusing a payload past the limits before decoding it.
bool decode(const QByteArray &payload,
            QCborMap *message,
            QString *error,
            const DecodeLimits &limits);

} // namespace Frame
