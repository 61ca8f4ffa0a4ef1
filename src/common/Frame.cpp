/*
 * Builds and splits length-prefixed frames and decodes their CBOR payloads into maps. Reader
 * buffers appended bytes, and next cuts one payload at a time off the front. After an Oversized
 * status the caller may call skipFrame, so that later next calls drop that frame's bytes as they
 * arrive. The limited decode first walks the payload with a stream reader, counting items,
 * containers and depth, and only then builds the value.
 */
#include "common/Frame.h"

#include <QCborParserError>
#include <QCborStreamReader>
#include <QCborValue>
#include <QtEndian>

namespace Frame {

QByteArray encode(const QCborMap &message)
{
    return encodeBytes(QCborValue(message).toCbor());
}

QByteArray encodeBytes(const QByteArray &body)
{
    // The 4-byte slot is filled with the body length in big-endian order before the body is
    // appended; a 300-byte body gets the prefix 00 00 01 2C.
    QByteArray frame(4, Qt::Uninitialized);
    qToBigEndian<quint32>(quint32(body.size()), frame.data());
    frame.append(body);
    return frame;
}

void Reader::skipFrame()
{
    // Uses the size read by the last next call, so it must follow an Oversized result. A frame
    // announced at 100 bytes sets 104 bytes to drop, the prefix included.
    m_skipping = 4 + m_announced;
}

Reader::Status Reader::next(QByteArray *payload)
{
    if (m_skipping > 0) {
        // Drops only what is buffered now; the rest is dropped by later calls as more bytes are
        // appended.
        const qint64 dropped = qMin<qint64>(m_skipping, m_buffer.size());
        m_buffer.remove(0, dropped);
        m_skipping -= dropped;
        if (m_skipping > 0)
            return Status::NeedMore;
    }
    if (m_buffer.size() < 4)
        return Status::NeedMore;
    // The prefix is read again on every call and left in the buffer until the whole frame is
    // there. So a partial frame stays buffered whole.
    m_announced = qFromBigEndian<quint32>(m_buffer.constData());
    if (m_announced > m_maxSize)
        return Status::Oversized;
    if (m_buffer.size() < 4 + m_announced)
        return Status::NeedMore;
    *payload = m_buffer.mid(4, m_announced);
    m_buffer.remove(0, 4 + m_announced);
    return Status::Frame;
}

namespace {

// Walks the payload without building anything; false with a message when it
// goes past a limit. A payload that is no CBOR passes: the decoder says why.
bool withinLimits(const QByteArray &payload, const DecodeLimits &limits, QString *error)
{
    QCborStreamReader reader(payload);
    qint64 items = 0;
    qint64 containers = 0;
    int depth = 0;
    for (;;) {
        // A stream error ends the walk as a pass, leaving the message to the full decoder.
        if (reader.lastError() != QCborError::NoError)
            return true;
        if (depth > 0 && !reader.hasNext()) {
            if (!reader.leaveContainer())
                return true;
            if (--depth == 0)
                return true;
            continue;
        }
        if (depth == 0 && items > 0)
            return true; // the one top-level value has been walked
        if (reader.type() == QCborStreamReader::Invalid)
            return true;
        // Every item counts, map keys and the containers themselves included. {"a":[1,2]} counts
        // five items and two containers and reaches depth 2. With the default limits of 0, the
        // first item is already over.
        if (++items > limits.maxItems) {
            *error = QStringLiteral("请求包含的数据项过多（上限 %1 项）").arg(limits.maxItems);
            return false;
        }
        if (reader.isArray() || reader.isMap()) {
            if (++containers > limits.maxContainers) {
                *error = QStringLiteral("请求包含的数组和映射过多（上限 %1 个）")
                             .arg(limits.maxContainers);
                return false;
            }
            if (depth + 1 > limits.maxDepth) {
                *error = QStringLiteral("请求的嵌套层次过深（上限 %1 层）").arg(limits.maxDepth);
                return false;
            }
            if (!reader.enterContainer())
                return true;
            ++depth;
            continue;
        }
        // Strings are skipped chunk by chunk; a tag moves on to what it tags.
        if (!reader.next())
            return true;
    }
}

} // namespace

// The walk builds nothing, so a payload past the limits is refused before any decoded value takes
// memory.
bool decode(const QByteArray &payload, QCborMap *message, QString *error, const DecodeLimits &limits)
{
    if (!withinLimits(payload, limits, error))
        return false;
    return decode(payload, message, error);
}

bool decode(const QByteArray &payload, QCborMap *message, QString *error)
{
    QCborParserError parseError;
    const QCborValue value = QCborValue::fromCbor(payload, &parseError);
    if (parseError.error != QCborError::NoError) {
        *error = QStringLiteral("请求无法解码：%1").arg(parseError.errorString());
        return false;
    }
    // Valid CBOR that is not a map, such as an array, is refused.
    if (!value.isMap()) {
        *error = QStringLiteral("请求格式错误：应为一个映射");
        return false;
    }
    *message = value.toMap();
    return true;
}

} // namespace Frame
