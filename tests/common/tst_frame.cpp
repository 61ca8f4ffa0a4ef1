// Frames and their decoding: a payload is refused before it is decoded when
// it holds more items, containers or nesting than allowed.
#include "common/Frame.h"

#include <QCborArray>
#include <QCborValue>
#include <QTest>

namespace {

// Encodes a map with op "ping" and the given args, the message shape that decode expects.
QByteArray messageWith(const QCborValue &args)
{
    QCborMap map;
    map.insert(QStringLiteral("op"), QStringLiteral("ping"));
    map.insert(QStringLiteral("args"), args);
    return QCborValue(map).toCbor();
}

// Wraps 0 in depth arrays; for example, nested(3) is [[[0]]].
QCborValue nested(int depth)
{
    QCborValue value(0);
    for (int i = 0; i < depth; ++i)
        value = QCborArray{value};
    return value;
}

// An array of n integers: n+1 items and one container.
QCborArray numbers(int n)
{
    QCborArray array;
    for (int i = 0; i < n; ++i)
        array.append(i);
    return array;
}

// n one-element arrays inside one outer array: 2n+1 items and n+1 containers.
QCborArray arrays(int n)
{
    QCborArray array;
    for (int i = 0; i < n; ++i)
        array.append(QCborArray{i});
    return array;
}

} // namespace

class tst_Frame : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void limits_data()
    {
        // The message is 5 items before what args holds: the map, its two
        // keys, "ping" and the args value itself; the map is one container.
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QString>("refusal");
        // Against the limit of 100 items: 5 message items plus 95 numbers is exactly 100, and 96
        // numbers make 101.
        QTest::newRow("items at the limit") << messageWith(numbers(95)) << QString();
        QTest::newRow("one item past") << messageWith(numbers(96)) << QStringLiteral("数据项过多");
        // The map, the args array and 8 inner arrays make 10 containers, the limit; 9 inner arrays
        // make 11.
        QTest::newRow("containers at the limit") << messageWith(arrays(8)) << QString();
        QTest::newRow("one container past")
            << messageWith(arrays(9)) << QStringLiteral("数组和映射过多");
        // The map plus three nested arrays is four levels, the limit; nested(4) makes five.
        QTest::newRow("depth at the limit") << messageWith(nested(3)) << QString();
        QTest::newRow("one level past") << messageWith(nested(4)) << QStringLiteral("嵌套");
        // Keys and values are each counted as items: 5 plus 1 for the args map plus 6 is 12, well
        // under 100.
        QTest::newRow("map keys count")
            << messageWith(QCborMap{{1, 2}, {3, 4}, {5, 6}}) << QString();
        QTest::newRow("not cbor") << QByteArray("\xff\xfe\x01", 3) << QStringLiteral("无法解码");
        QTest::newRow("a length past the data")
            << QByteArray("\xa1\x61x\x9a\x7f\xff\xff\xff", 8) << QStringLiteral("无法解码");
        QTest::newRow("not a map") << QCborValue(QCborArray{1}).toCbor() << QStringLiteral("映射");
    }
    void limits()
    {
        QFETCH(QByteArray, payload);
        QFETCH(QString, refusal);
        // The fields are the item, container and depth limits, in the order the row arithmetic
        // above assumes.
        const Frame::DecodeLimits limits{100, 10, 4};
        QCborMap message;
        QString error;
        const bool decoded = Frame::decode(payload, &message, &error, limits);
        // Decoding must succeed exactly when the row expects no refusal. When it fails, the error
        // text must contain the row's fragment.
        QCOMPARE(decoded, refusal.isEmpty());
        if (!decoded)
            QVERIFY2(error.contains(refusal), qPrintable(error));
    }

    void readerCutsFrames()
    {
        Frame::Reader reader(100);
        const QByteArray one = Frame::encode(QCborMap{{QStringLiteral("a"), 1}});
        // One whole frame plus the first three bytes of the next: the first next() returns a
        // frame, and the second needs more data.
        reader.append(one + one.left(3));
        QByteArray payload;
        QCOMPARE(reader.next(&payload), Frame::Reader::Status::Frame);
        QCOMPARE(reader.next(&payload), Frame::Reader::Status::NeedMore);
        reader.append(one.mid(3));
        QCOMPARE(reader.next(&payload), Frame::Reader::Status::Frame);
        // An oversized frame is passed over as it arrives; the next one is read.
        reader.setMaxSize(one.size() - 4); // one fits, big does not
        const QByteArray big = Frame::encode(QCborMap{{QStringLiteral("big"), QString(50, u'x')}});
        reader.append(big.left(10));
        // The oversized frame is reported from its first 10 bytes. skipFrame discards it,
        // including the bytes still to come, so after the rest arrives the next frame read is one.
        QCOMPARE(reader.next(&payload), Frame::Reader::Status::Oversized);
        reader.skipFrame();
        QCOMPARE(reader.next(&payload), Frame::Reader::Status::NeedMore);
        reader.append(big.mid(10) + one);
        QCOMPARE(reader.next(&payload), Frame::Reader::Status::Frame);
        QCOMPARE(payload, one.mid(4));
    }
};

QTEST_GUILESS_MAIN(tst_Frame)
#include "tst_frame.moc"
