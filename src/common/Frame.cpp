#include "common/Frame.h"

#include <QCborParserError>
#include <QCborValue>
#include <QtEndian>

namespace Frame {

QByteArray encode(const QCborMap &message)
{
    return encodeBytes(QCborValue(message).toCbor());
}

QByteArray encodeBytes(const QByteArray &body)
{
    QByteArray frame(4, Qt::Uninitialized);
    qToBigEndian<quint32>(quint32(body.size()), frame.data());
    frame.append(body);
    return frame;
}

Reader::Status Reader::next(QByteArray *payload)
{
    if (m_buffer.size() < 4)
        return Status::NeedMore;
    m_announced = qFromBigEndian<quint32>(m_buffer.constData());
    if (m_announced > m_maxSize)
        return Status::Oversized;
    if (m_buffer.size() < 4 + m_announced)
        return Status::NeedMore;
    *payload = m_buffer.mid(4, m_announced);
    m_buffer.remove(0, 4 + m_announced);
    return Status::Frame;
}

bool decode(const QByteArray &payload, QCborMap *message, QString *error)
{
    QCborParserError parseError;
    const QCborValue value = QCborValue::fromCbor(payload, &parseError);
    if (parseError.error != QCborError::NoError) {
        *error = QStringLiteral("请求无法解码：%1").arg(parseError.errorString());
        return false;
    }
    if (!value.isMap()) {
        *error = QStringLiteral("请求格式错误：应为一个映射");
        return false;
    }
    *message = value.toMap();
    return true;
}

} // namespace Frame
