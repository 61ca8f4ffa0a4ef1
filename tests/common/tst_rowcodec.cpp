// Rows as they travel: written by the server from the store's own values,
// each cell typed by its column, and read by the client into QVariants.
#include "common/FieldType.h"
#include "common/Protocol.h"
#include "common/RowCodec.h"

#include <QCborArray>
#include <QCborStreamReader>
#include <QDateTime>
#include <QTest>

using namespace Protocol;

namespace {

// The value a store hands over for one cell.
enum class Cell { Null, Integer, Real, Text, Blob };

// Writes one cell as a store of that kind would hand it over. The number is used for Integer (cast
// to qint64) and Real, the bytes for Text and Blob, and neither for Null.
void append(RowCodec::RowWriter &writer, Cell cell, double number, const QByteArray &bytes)
{
    switch (cell) {
    case Cell::Null:
        writer.appendNull();
        break;
    case Cell::Integer:
        writer.appendInteger(qint64(number));
        break;
    case Cell::Real:
        writer.appendReal(number);
        break;
    case Cell::Text:
        writer.appendText(bytes);
        break;
    case Cell::Blob:
        writer.appendBlob(bytes);
        break;
    }
}

// UTC keeps the expected times free of the machine's time zone.
QDateTime utc(int y, int m, int d, int h = 0, int n = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, n), Qt::UTC);
}

} // namespace

// Needed for QTest::addColumn and QFETCH to carry Cell values.
Q_DECLARE_METATYPE(Cell)

class tst_RowCodec : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cellsTravelTyped_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<Cell>("cell");
        QTest::addColumn<double>("number");
        QTest::addColumn<QByteArray>("bytes");
        // The row as another encoder may write it; empty: written by RowWriter.
        QTest::addColumn<QByteArray>("written");
        QTest::addColumn<QVariant>("expected");

        // Column kinds as ints, for the type column.
        const int boolean = int(FieldType::Boolean), date = int(FieldType::DateTime),
                  flt = int(FieldType::Float), integer = int(FieldType::Integer),
                  text = int(FieldType::Text), memo = int(FieldType::Memo),
                  blob = int(FieldType::Blob);
        // none fills bytes when the cell carries a number, and fills written when RowWriter should
        // encode the row.
        const QByteArray none;
        // A boolean column reads -1 as true and 0 as false. QVariant(true) makes the expected type
        // bool.
        QTest::newRow("True is -1")
            << boolean << Cell::Integer << -1.0 << none << none << QVariant(true);
        QTest::newRow("False is 0")
            << boolean << Cell::Integer << 0.0 << none << none << QVariant(false);
        // Serials count days from 1899-12-30, so 46023 is 2026-01-01 at midnight, and .75 of a day
        // is 18:00.
        QTest::newRow("a whole date")
            << date << Cell::Integer << 46023.0 << none << none << QVariant(utc(2026, 1, 1));
        QTest::newRow("a date with its time")
            << date << Cell::Real << 46023.75 << none << none << QVariant(utc(2026, 1, 1, 18));
        // The whole part counts back and the fraction forward: -1.25 is the day before the epoch,
        // 1899-12-29, plus a quarter day, which is 06:00.
        QTest::newRow("a date before 1899-12-30")
            << date << Cell::Real << -1.25 << none << none << QVariant(utc(1899, 12, 29, 6));
        // A date column also takes text it can parse. Text that does not parse comes back as a
        // string, not as null.
        QTest::newRow("a date stored as text")
            << date << Cell::Text << 0.0 << QByteArray("2026-01-01 08:30") << none
            << QVariant(utc(2026, 1, 1, 8, 30));
        QTest::newRow("text in a date column that is no date stays text")
            << date << Cell::Text << 0.0 << QStringLiteral("明天").toUtf8() << none
            << QVariant(QStringLiteral("明天"));
        // A Float column keeps whole numbers as double, so 12 arrives as 12.0, not as an integer.
        QTest::newRow("a whole float stays a float")
            << flt << Cell::Integer << 12.0 << none << none << QVariant(12.0);
        // In an Integer column a whole real becomes qlonglong. 2.5 cannot, and 1e16 is above 2^53,
        // past which doubles no longer hold every whole number, so both stay double.
        QTest::newRow("a whole real in an integer column")
            << integer << Cell::Real << 5.0 << none << none << QVariant(qlonglong(5));
        QTest::newRow("a fractional real in an integer column stays real")
            << integer << Cell::Real << 2.5 << none << none << QVariant(2.5);
        QTest::newRow("a whole real too large for an integer stays real")
            << integer << Cell::Real << 1.0e16 << none << none << QVariant(1.0e16);
        QTest::newRow("a negative integer")
            << integer << Cell::Integer << -7.0 << none << none << QVariant(qlonglong(-7));
        QTest::newRow("text") << text << Cell::Text << 0.0 << QByteArray("Tom's") << none
                              << QVariant(QStringLiteral("Tom's"));
        QTest::newRow("Chinese text")
            << text << Cell::Text << 0.0 << QStringLiteral("青松进销存").toUtf8() << none
            << QVariant(QStringLiteral("青松进销存"));
        // Twenty thousand repeats of 14 UTF-8 bytes make a text of 280,000 bytes.
        const QString longText = QStringLiteral("备注 remark ").repeated(20000);
        QTest::newRow("long text")
            << memo << Cell::Text << 0.0 << longText.toUtf8() << none << QVariant(longText);
        // [ "abc" "青" as an indefinite-length text string of two chunks ]
        QTest::newRow("text another encoder wrote in chunks") << text << Cell::Null << 0.0 << none
                                                              << QByteArray::fromHex("817f63616263"
                                                                                     "63e99d92"
                                                                                     "ff")
                                                              << QVariant(QStringLiteral("abc青"));
        // The length is given because the bytes hold a zero, where a plain C-string constructor
        // would stop.
        QTest::newRow("a blob") << blob << Cell::Blob << 0.0 << QByteArray("\x00\x01\xff", 3)
                                << none << QVariant(QByteArray("\x00\x01\xff", 3));
        // Blob cells stay QByteArray whatever the column kind.
        QTest::newRow("a blob in a text column stays bytes")
            << text << Cell::Blob << 0.0 << QByteArray("ab") << none << QVariant(QByteArray("ab"));
        // A null cell reads back as an invalid QVariant.
        QTest::newRow("null") << flt << Cell::Null << 0.0 << none << none << QVariant();
        // [ date tag around "x" ]
        QTest::newRow("a date that holds no number is null")
            << date << Cell::Null << 0.0 << none << QByteArray::fromHex("81d998596178")
            << QVariant();
    }
    // Either encodes a one-cell row with RowWriter or takes written as given. It then reads the
    // row back as a client would: a one-element array whose only cell readCell consumes.
    void cellsTravelTyped()
    {
        QFETCH(int, type);
        QFETCH(Cell, cell);
        QFETCH(double, number);
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, written);
        QFETCH(QVariant, expected);
        QByteArray row = written;
        if (row.isEmpty()) {
            // The writer is told the column kinds up front, one column here.
            RowCodec::RowWriter writer({FieldType(type)});
            writer.beginRow();
            append(writer, cell, number, bytes);
            writer.endRow();
            // Exactly one row must be written; rows(0, 1) yields its encoding, an array the reader
            // below enters.
            const RowCodec::EncodedRows rows = writer.written();
            QCOMPARE(rows.count(), 1);
            row = rows.rows(0, 1).toByteArray();
        }
        QCborStreamReader reader(row);
        QVERIFY(reader.isArray());
        QVERIFY(reader.enterContainer());
        const QVariant actual = RowCodec::readCell(reader);
        // readCell must take exactly one value, leaving nothing after it in the row.
        QVERIFY(!reader.hasNext());
        QVERIFY(reader.leaveContainer());
        // The reader must end without an error after leaving the row.
        QCOMPARE(reader.lastError(), QCborError::NoError);
        // Type comes first because QVariant equality compares numbers of different types by value,
        // so without it a qlonglong 5 would pass for 5.0.
        QCOMPARE(actual.typeId(), expected.typeId());
        QCOMPARE(actual, expected);
    }

    // A packet of rows inside the reply of an open or a fetch: the reply's own
    // entries survive, and exactly the packet's rows arrive, in order.
    void repliesCarryTheirPacket_data()
    {
        // first and count pick the packet. 300 with 0 is an empty packet just past the last row.
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("count");
        QTest::newRow("every row") << 0 << 300;
        QTest::newRow("a packet from the middle") << 10 << 25;
        QTest::newRow("the last row") << 299 << 1;
        QTest::newRow("nothing left") << 300 << 0;
    }
    void repliesCarryTheirPacket()
    {
        QFETCH(int, first);
        QFETCH(int, count);
        // Three hundred rows, each an integer and a text carrying its index, so any shift or loss
        // shows.
        RowCodec::RowWriter writer({FieldType::Integer, FieldType::Text});
        for (int i = 0; i < 300; ++i) {
            writer.beginRow();
            writer.appendInteger(i);
            writer.appendText(QStringLiteral("第%1行").arg(i).toUtf8());
            writer.endRow();
        }
        // Entries the reply must keep beside the rows.
        QCborMap result;
        result.insert(Key::Eof, false);
        result.insert(Key::Cursor, 7);
        // Only rows first to first + count - 1 are to be written; 42 is the request id.
        const QByteArray reply = RowCodec::encodeRowsReply(QCborValue(42),
                                                           result,
                                                           writer.written(),
                                                           first,
                                                           count);

        // readRowsReply hands rows back apart from result, which must not keep a Rows entry.
        const RowsReply read = readRowsReply(reply);
        QVERIFY2(read.ok, qPrintable(read.error));
        QCOMPARE(read.result.value(Key::Eof), QCborValue(false));
        QCOMPARE(read.result.value(Key::Cursor), QCborValue(7));
        QVERIFY(!read.result.contains(Key::Rows));
        QCOMPARE(read.rows.size(), count);
        for (int i = 0; i < count; ++i) {
            // Row i of the packet is row first + i of the writer.
            QCOMPARE(read.rows.at(i).value(0), QVariant(qlonglong(first + i)));
            QCOMPARE(read.rows.at(i).value(1), QVariant(QStringLiteral("第%1行").arg(first + i)));
        }
        // Any CBOR reader takes the same reply.
        QCborParserError error;
        // Decoding with QCborValue checks that the reply is ordinary CBOR, with the rows under
        // Result.
        const QCborMap whole = QCborValue::fromCbor(reply, &error).toMap();
        QCOMPARE(error.error, QCborError::NoError);
        QCOMPARE(whole.value(Key::Id), QCborValue(42));
        QCOMPARE(whole.value(Key::Result).toMap().value(Key::Rows).toArray().size(), count);
    }

    // Each payload here is one readRowsReply must refuse.
    void unreadableRepliesAreNotOk_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::newRow("nothing") << QByteArray();
        QTest::newRow("not a map") << QCborValue(QCborArray{1, 2}).toCbor();
        RowCodec::RowWriter writer({FieldType::Text});
        writer.beginRow();
        writer.appendText("abc");
        writer.endRow();
        // A valid one-row reply; dropping its last two bytes leaves it unfinished.
        const QByteArray whole = RowCodec::encodeRowsReply(QCborValue(1), {}, writer.written(), 0, 1);
        QTest::newRow("cut short") << whole.left(whole.size() - 2);
        // Lengths are claims the bytes cannot hold: nothing is made for them,
        // and a value Qt could not finish is never kept.
        QTest::newRow("rows claiming four billion")
            << QByteArray("\xa3\x62id\x01\x62ok\xf5\x66result\xa1\x64rows\x9a\xff\xff\xff\xff\x81",
                          29);
        QTest::newRow("a row claiming four billion cells") << QByteArray(
            "\xa3\x62id\x01\x62ok\xf5\x66result\xa1\x64rows\x81\x9a\xff\xff\xff\xff\x01", 30);
        QTest::newRow("the fuzzer's: a number for a key, then more claimed than there is")
            << QByteArray::fromHex("a362696401626f6bf566726573756c74a12c726f77739affffffff81");
        QTest::newRow("a cell claiming four billion") << QByteArray(
            "\xa3\x62id\x01\x62ok\xf5\x66result\xa1\x64rows\x81\x81\x9a\xff\xff\xff\xff\x01", 31);
    }
    // Every refusal gives ok false and an error opening with the same fixed prefix, whatever went
    // wrong.
    void unreadableRepliesAreNotOk()
    {
        QFETCH(QByteArray, payload);
        const RowsReply read = readRowsReply(payload);
        QVERIFY(!read.ok);
        QVERIFY(read.error.startsWith(QStringLiteral("服务器的应答无法解读")));
    }
};

// No GUI application is created. The moc include is needed because the QObject class is declared
// in this .cpp.
QTEST_GUILESS_MAIN(tst_RowCodec)
#include "tst_rowcodec.moc"
