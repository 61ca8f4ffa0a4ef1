/*
 * Writes result rows straight into CBOR bytes as a query produces them, and reads them back on the
 * client one cell at a time. RowWriter takes cells in column order and converts each to the wire
 * form its column type asks for. It also records where each row ends, so EncodedRows can hand out
 * any run of rows as one byte slice. encodeRowsReply wraps such a slice in a reply map built by
 * hand. readRowsReply walks a reply with a stream reader, decoding rows through readCell and every
 * other entry whole.
 */
#include "common/RowCodec.h"

#include "common/JetDate.h"
#include "common/Protocol.h"
#include "common/WireValue.h"

#include <QCborStreamReader>
#include <QtEndian>
#include <cmath>
#include <limits>

using namespace Protocol;

namespace RowCodec {

QByteArrayView EncodedRows::rows(qsizetype first, qsizetype n) const
{
    // m_ends holds each row's end offset, so row i runs from the end of row i-1 (or 0) to its own
    // end. With ends 5, 12, 20, rows(1, 2) slices bytes 5 to 20. first + n must stay within the
    // recorded rows.
    if (n <= 0)
        return {};
    const qsizetype begin = first == 0 ? 0 : m_ends.at(first - 1);
    return QByteArrayView(m_bytes).sliced(begin, m_ends.at(first + n - 1) - begin);
}

// The stream writer appends straight into the rows' byte buffer, so encoded cells need no later
// copy.
RowWriter::RowWriter(const QVector<FieldType> &columnTypes)
    : m_types(columnTypes)
    , m_writer(&m_rows.m_bytes)
{}

void RowWriter::beginRow()
{
    m_column = 0;
    // The array head announces one element per column, so each row must receive exactly one append
    // per column before endRow.
    m_writer.startArray(quint64(m_types.size()));
}

void RowWriter::endRow()
{
    m_writer.endArray();
    // Recording the end offset after endArray is what lets rows() cut the buffer at row
    // boundaries.
    m_rows.m_ends.append(m_rows.m_bytes.size());
}

FieldType RowWriter::nextType()
{
    // Cells past the column list are treated as Unknown and so written in their plain form.
    return m_column < m_types.size() ? m_types.at(m_column++) : FieldType::Unknown;
}

void RowWriter::appendDate(double serial)
{
    // A date is sent as its serial under WireValue::DateTag, which readCell turns back into a
    // QDateTime.
    m_writer.append(WireValue::DateTag);
    m_writer.append(serial);
}

void RowWriter::appendNull()
{
    // A null still uses up its column, so the cells after it keep their types.
    nextType();
    m_writer.appendNull();
}

void RowWriter::appendInteger(qint64 value)
{
    switch (nextType()) {
    case FieldType::DateTime:
        // In a DateTime column an integer is taken as a day serial. In a Boolean column any
        // non-zero value is true. In Float and Currency columns it becomes a double.
        appendDate(double(value));
        return;
    case FieldType::Boolean:
        m_writer.append(value != 0);
        return;
    case FieldType::Float:
    case FieldType::Currency:
        m_writer.append(double(value));
        return;
    default:
        m_writer.append(value);
        return;
    }
}

void RowWriter::appendReal(double value)
{
    switch (nextType()) {
    case FieldType::DateTime:
        appendDate(value);
        return;
    case FieldType::Boolean:
        m_writer.append(value != 0);
        return;
    case FieldType::TinyInt:
    case FieldType::SmallInt:
    case FieldType::Integer:
        // A whole real in an integer column goes out as an integer when its magnitude is below
        // 9.0e15. 3.0 gives 3, while 3.5 and 1e16 stay doubles.
        if (std::trunc(value) == value && std::fabs(value) < 9.0e15)
            m_writer.append(qint64(value));
        else
            m_writer.append(value);
        return;
    default:
        m_writer.append(value);
        return;
    }
}

void RowWriter::appendText(QByteArrayView utf8)
{
    if (nextType() == FieldType::DateTime) {
        // Text in a DateTime column is parsed and sent as a serial. Text that does not parse goes
        // out as a string, as given.
        if (const auto serial = JetDate::parse(QString::fromUtf8(utf8))) {
            appendDate(*serial);
            return;
        }
    }
    m_writer.appendTextString(utf8.data(), utf8.size());
}

void RowWriter::appendBlob(QByteArrayView bytes)
{
    // The column type is used up but not checked: the bytes go out as a byte string whatever the
    // column.
    nextType();
    m_writer.appendByteString(bytes.data(), bytes.size());
}

namespace {

// The head of a CBOR map or array of a known size (RFC 8949, 3.1): the rows
// were encoded apart from the reply, so their container is written around them.
void appendHead(QByteArray &out, QCborStreamReader::Type type, quint64 count)
{
    // QCborStreamReader's type values are CBOR major types already shifted into the top three
    // bits, so they can be or-ed with the additional info. A map of 3 becomes the single byte
    // 0xA3, and an array of 300 becomes 0x99 followed by 01 2C.
    const char major = char(type);
    if (count < 24) {
        out.append(char(major | char(count)));
        return;
    }
    int bytes = 8;
    char additional = 27;
    if (count <= 0xff) {
        bytes = 1;
        additional = 24;
    } else if (count <= 0xffff) {
        bytes = 2;
        additional = 25;
    } else if (count <= 0xffffffffULL) {
        bytes = 4;
        additional = 26;
    }
    out.append(char(major | additional));
    char big[8];
    // The count is written as 8 big-endian bytes, and only the last `bytes` of them are kept.
    qToBigEndian<quint64>(count, big);
    out.append(big + (8 - bytes), bytes);
}

void appendValue(QByteArray &out, const QCborValue &value)
{
    out += value.toCbor();
}

} // namespace

QByteArray encodeRowsReply(const QCborValue &id,
                           const QCborMap &result,
                           const EncodedRows &rows,
                           qsizetype first,
                           qsizetype count)
{
    // count must match the slice, because the array head written later announces exactly that many
    // rows.
    return encodeRowsReply(id, result, rows.rows(first, count), count);
}

QByteArray encodeRowsReply(const QCborValue &id,
                           const QCborMap &result,
                           QByteArrayView rowBytes,
                           qsizetype count)
{
    QByteArray out;
    // The extra 256 bytes are room for the envelope around the row bytes.
    out.reserve(rowBytes.size() + 256);
    appendHead(out, QCborStreamReader::Map, 3);
    appendValue(out, QString(Key::Id));
    appendValue(out, id);
    appendValue(out, QString(Key::Ok));
    appendValue(out, true);
    appendValue(out, QString(Key::Result));
    // One entry more than result holds, for the rows array appended last. result must not hold a
    // rows entry of its own, or the map carries that key twice.
    appendHead(out, QCborStreamReader::Map, quint64(result.size() + 1));
    for (auto it = result.constBegin(); it != result.constEnd(); ++it) {
        appendValue(out, it.key());
        appendValue(out, it.value());
    }
    appendValue(out, QString(Key::Rows));
    appendHead(out, QCborStreamReader::Array, quint64(count));
    // The row bytes are copied as already encoded, each row one complete CBOR array.
    out.append(rowBytes);
    return out;
}

namespace {

// A whole value read from the stream, or Null when the stream went wrong in
// it: Qt may leave a value it could not finish (an array claiming more
// elements than it can hold) half made, and copying that one crashes.
QCborValue wholeValue(QCborStreamReader &reader)
{
    QCborValue value = QCborValue::fromCbor(reader);
    if (reader.lastError() != QCborError::NoError)
        return QCborValue();
    return value;
}

QVariant readText(QCborStreamReader &reader)
{
    // Read as UTF-8 and converted once, so the QString holds no spare room; a
    // string may come in several chunks.
    QByteArray utf8;
    for (;;) {
        // A negative chunk size, which the reader reports on an error, is taken as 0.
        const qsizetype size = qMax<qsizetype>(reader.currentStringChunkSize(), 0);
        const qsizetype at = utf8.size();
        utf8.resize(at + size);
        // Each round grows the buffer by the next chunk's size, reads into the new tail and then
        // trims the buffer to what was read.
        const auto chunk = reader.readStringChunk(utf8.data() + at, size);
        if (chunk.status == QCborStreamReader::Error)
            return QVariant();
        if (chunk.status == QCborStreamReader::EndOfString) { // the reader has moved past it
            utf8.resize(at);
            break;
        }
        utf8.resize(at + chunk.data);
    }
    return QVariant(QString::fromUtf8(utf8));
}

// The serial inside a date tag; NaN when the tag holds no number.
double readSerial(QCborStreamReader &reader)
{
    double serial = std::numeric_limits<double>::quiet_NaN();
    if (reader.isDouble())
        serial = reader.toDouble();
    else if (reader.isFloat())
        serial = double(reader.toFloat());
    else if (reader.isInteger())
        serial = double(reader.toInteger());
    else {
        wholeValue(reader); // whatever it is, past it
        return serial;
    }
    // Moves past the number, so the caller stands after the tagged value.
    reader.next();
    return serial;
}

} // namespace

QVariant readCell(QCborStreamReader &reader)
{
    // Common cell types are read directly from the stream. Anything else, such as byte strings,
    // Float, Float16, other tags or nested containers, is decoded whole and converted by
    // WireValue.
    switch (reader.type()) {
    case QCborStreamReader::UnsignedInteger:
    case QCborStreamReader::NegativeInteger: {
        const qint64 value = reader.toInteger();
        reader.next();
        return QVariant(qlonglong(value));
    }
    case QCborStreamReader::Double: {
        const double value = reader.toDouble();
        reader.next();
        return QVariant(value);
    }
    case QCborStreamReader::String:
        return readText(reader);
    case QCborStreamReader::SimpleType:
        if (reader.isBool()) {
            const bool value = reader.toBool();
            reader.next();
            return QVariant(value);
        }
        // Null, undefined and any other non-boolean simple value give an empty QVariant.
        reader.next(); // null, undefined
        return QVariant();
    case QCborStreamReader::Tag:
        if (reader.toTag() == WireValue::DateTag) {
            reader.next();
            // A date tag whose content is not a finite number gives an empty QVariant.
            const double serial = readSerial(reader);
            if (!std::isfinite(serial))
                return QVariant();
            return QVariant(JetDate::toDateTime(serial));
        }
        // Other tags fall through and are decoded whole.
        break;
    default:
        break;
    }
    return WireValue::toVariant(wholeValue(reader));
}

} // namespace RowCodec

// Reads the reply as a stream, so rows are converted cell by cell without building a QCborValue
// for the whole array. Top-level keys other than ok, error and result are read and dropped.
RowsReply readRowsReply(const QByteArray &payload)
{
    RowsReply reply;
    QCborStreamReader reader(payload);
    if (!reader.isMap() || !reader.enterContainer()) {
        reply.error = QStringLiteral("服务器的应答无法解读");
        return reply;
    }
    while (reader.hasNext() && reader.lastError() == QCborError::NoError) {
        const QString key = RowCodec::wholeValue(reader).toString();
        // A result that is not a map falls to the generic path below, which keeps nothing of it.
        if (key == Key::Result && reader.isMap()) {
            reader.enterContainer();
            while (reader.hasNext() && reader.lastError() == QCborError::NoError) {
                const QString name = RowCodec::wholeValue(reader).toString();
                // Every result entry except a rows array is kept whole in reply.result; a rows
                // entry that is not an array lands there too.
                if (name != Key::Rows || !reader.isArray()) {
                    reply.result.insert(name, RowCodec::wholeValue(reader));
                    continue;
                }
                // A length is only a claim: each row or cell takes at least one
                // byte, so no more are made room for than the bytes could hold.
                if (reader.isLengthKnown())
                    reply.rows.reserve(qsizetype(qMin<quint64>(reader.length(), payload.size())));
                reader.enterContainer();
                while (reader.hasNext() && reader.lastError() == QCborError::NoError) {
                    QVector<QVariant> row;
                    // A row that is not an array is read past but still added as an empty row, so
                    // the rows after it keep their indexes.
                    if (reader.isArray()) {
                        if (reader.isLengthKnown())
                            row.reserve(qsizetype(qMin<quint64>(reader.length(), payload.size())));
                        reader.enterContainer();
                        while (reader.hasNext() && reader.lastError() == QCborError::NoError)
                            row.append(RowCodec::readCell(reader));
                        reader.leaveContainer();
                    } else {
                        RowCodec::wholeValue(reader);
                    }
                    reply.rows.append(std::move(row));
                }
                reader.leaveContainer();
            }
            reader.leaveContainer();
            continue;
        }
        const QCborValue value = RowCodec::wholeValue(reader);
        if (key == Key::Ok)
            reply.ok = value.toBool();
        else if (key == Key::Error)
            reply.error = value.toString();
    }
    // A stream error anywhere overrides what was read so far, even an ok of true.
    if (reader.lastError() != QCborError::NoError) {
        reply.ok = false;
        reply.error = QStringLiteral("服务器的应答无法解读：%1").arg(reader.lastError().toString());
    }
    return reply;
}
