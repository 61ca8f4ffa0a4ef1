/*
 * Writes one row as a CBOR array of known length, choosing each cell's encoding from both the
 * column's declared type and the kind of raw value the store holds. appendCell first tries a form
 * specific to the type: a tagged date serial, a boolean, an integer taken from a whole real, or a
 * floating number. When the value does not suit that form, it falls back to encoding the raw kind
 * as it is.
 */
#include "server/RowEncoder.h"

#include "common/JetDate.h"
#include "common/WireValue.h"

#include <QCborStreamWriter>
#include <cmath>

namespace {

void appendText(QCborStreamWriter &writer, QByteArrayView utf8)
{
    writer.appendTextString(utf8.data(), utf8.size());
}

void appendDate(QCborStreamWriter &writer, double serial)
{
    writer.append(WireValue::DateTag);
    writer.append(serial);
}

void appendCell(QCborStreamWriter &writer, const ResultCursor::RawValue &v, FieldType type)
{
    using Raw = ResultCursor::RawValue;
    // Null is written as null for every column type.
    if (v.kind == Raw::Null) {
        writer.appendNull();
        return;
    }
    const bool numeric = v.kind == Raw::Integer || v.kind == Raw::Real;
    // An integer is widened to double here, so an integer 45000 in a date column is written as the
    // serial 45000.0.
    const double number = v.kind == Raw::Integer ? double(v.integer) : v.real;
    switch (type) {
    case FieldType::DateTime:
        if (numeric) {
            appendDate(writer, number);
            return;
        }
        if (v.kind == Raw::Text) {
            // Text in a date column is parsed as a Jet date; text that does not parse falls
            // through and is sent as plain text.
            if (const auto serial = JetDate::parse(QString::fromUtf8(v.bytes))) {
                appendDate(writer, *serial);
                return;
            }
        }
        break;
    case FieldType::Boolean:
        if (numeric) {
            // Any nonzero number is true: -1 and 1 both give true, 0 gives false.
            writer.append(number != 0);
            return;
        }
        break;
    case FieldType::TinyInt:
    case FieldType::SmallInt:
    case FieldType::Integer:
        if (v.kind == Raw::Real) {
            // A whole real below 9e15 in magnitude, within the range where a double holds integers
            // exactly, is sent as an integer: 42.0 becomes 42, while 42.5 and 1e16 stay reals.
            if (std::trunc(v.real) == v.real && std::fabs(v.real) < 9.0e15)
                writer.append(qint64(v.real));
            else
                writer.append(v.real);
            return;
        }
        break;
    case FieldType::Float:
    case FieldType::Currency:
        if (numeric) {
            writer.append(number);
            return;
        }
        break;
    default:
        break;
    }
    switch (v.kind) {
    case Raw::Integer:
        writer.append(v.integer);
        break;
    case Raw::Real:
        writer.append(v.real);
        break;
    case Raw::Blob:
        writer.appendByteString(v.bytes.data(), v.bytes.size());
        break;
    // Text and any other kind are sent as a UTF-8 text string straight from the raw bytes.
    default:
        appendText(writer, v.bytes);
        break;
    }
}

} // namespace

QByteArray encodeRow(const ResultCursor &cursor, const QVector<FieldType> &types)
{
    QByteArray bytes;
    QCborStreamWriter writer(&bytes);
    writer.startArray(quint64(types.size()));
    for (int i = 0; i < types.size(); ++i)
        appendCell(writer, cursor.raw(i), types.at(i));
    writer.endArray();
    return bytes;
}
