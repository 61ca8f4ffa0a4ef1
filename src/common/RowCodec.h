#pragma once

#include "common/FieldType.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QCborMap>
#include <QCborStreamWriter>
#include <QString>
#include <QVariant>
#include <QVector>

class QCborStreamReader;

// The rows of an open or a fetch as they travel. Each row is one CBOR array
// whose cells are typed by their column: a date column's numbers (and text
// that reads as a date) go as tagged day serials, a boolean column's -1/0 as
// CBOR booleans, a whole real in an integer column as an integer, a float
// column's integers as floats; everything else as the store holds it. The
// server writes the rows once, from the store's own values, and sends them in
// packets; the client reads them straight into QVariants.
namespace RowCodec {

// Rows written one after the other, as the server keeps them until fetched.
class EncodedRows
{
public:
    EncodedRows() = default;
    // Rows kept elsewhere and read back: their bytes and where each ends.
    EncodedRows(QByteArray bytes, QVector<qsizetype> ends)
        : m_bytes(std::move(bytes))
        , m_ends(std::move(ends))
    {}

    qsizetype count() const { return m_ends.size(); }
    qsizetype byteSize() const { return m_bytes.size(); }
    // The bytes of the rows [first, first + n).
    QByteArrayView rows(qsizetype first, qsizetype n) const;
    qsizetype rowSize(qsizetype row) const { return rows(row, 1).size(); }
    const QByteArray &bytes() const { return m_bytes; }
    const QVector<qsizetype> &ends() const { return m_ends; }

private:
    friend class RowWriter;
    QByteArray m_bytes;
    QVector<qsizetype> m_ends; // where each row ends in m_bytes
};

// Writes rows cell by cell from raw values (no QVariant per cell); the server's
// cursor drives it. Each append types the cell by the column it falls in.
class RowWriter
{
public:
    explicit RowWriter(const QVector<FieldType> &columnTypes);

    void beginRow();
    void appendNull();
    void appendInteger(qint64 value);
    void appendReal(double value);
    void appendText(QByteArrayView utf8);
    void appendBlob(QByteArrayView bytes);
    void endRow();

    // The rows written so far (shared, not copied).
    EncodedRows written() const { return m_rows; }
    qsizetype bytesWritten() const { return m_rows.byteSize(); }

private:
    FieldType nextType();
    void appendDate(double serial);

    QVector<FieldType> m_types;
    qsizetype m_column = 0;
    EncodedRows m_rows;
    QCborStreamWriter m_writer;
};

// The reply of an open or a fetch, {id, ok: true, result: {…, rows: [...]}},
// with the rows [first, first + count) copied as they were written.
QByteArray encodeRowsReply(const QCborValue &id,
                           const QCborMap &result,
                           const EncodedRows &rows,
                           qsizetype first,
                           qsizetype count);
// The same with count rows given as their bytes, one after the other.
QByteArray encodeRowsReply(const QCborValue &id,
                           const QCborMap &result,
                           QByteArrayView rowBytes,
                           qsizetype count);

// One cell as the client's dataset holds it: null as an invalid QVariant,
// qlonglong, double, QString, QByteArray, bool, a date as QDateTime.
QVariant readCell(QCborStreamReader &reader);

} // namespace RowCodec

// A reply as the client reads it: the rows of an open or a fetch straight
// into QVariants, everything else of the result into a map.
struct RowsReply
{
    bool ok = false;
    QString error;
    QCborMap result;
    QVector<QVector<QVariant>> rows;
};

// Reads any reply; one that cannot be read is not ok, with a message.
RowsReply readRowsReply(const QByteArray &payload);
