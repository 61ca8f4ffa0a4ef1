// The server on a machine with little memory: a result far larger than its
// address space still arrives, packet by packet, and a request that needs more
// memory than there is fails alone while everybody else is served.
#include "ServerFixture.h"
#include "common/Frame.h"
#include "common/Protocol.h"
#include "common/RowCodec.h"

#include <QCborArray>
#include <QCborMap>
#include <QTest>

using namespace Protocol;

namespace {

// 256 << 20 is 268,435,456 bytes (256 MB). The fixture starts the server under this address-space
// limit, so the roughly 320 MB large result can never be held at once.
constexpr qint64 AddressSpace = qint64(256) << 20;

// 40,000 rows of about 8 KB each: some 320 MB, more than the whole server may take.
const QString largeResult = QStringLiteral(
    "select a.ID, b.ID as ID2, String(8000, 'x') as pad from HP a, HP b");
// HP is joined with itself, and bystanderIsServed expects HP to hold 200 rows. That gives 200 ×
// 200 = 40,000 rows, the total that a full read must add up to.
constexpr int largeResultRows = 200 * 200;

// Builds the Open arguments for the pTmp provider. A packetSize of 0 is how these tests ask for
// every row at once.
QCborMap openArgs(const QString &sql, int packetSize)
{
    QCborMap args;
    args.insert(Key::Provider, QStringLiteral("pTmp"));
    args.insert(Key::Command, sql);
    args.insert(Key::PacketSize, packetSize);
    return args;
}

} // namespace

class tst_ServerMemory : public QObject
{
    Q_OBJECT

private:
    // A single server serves the whole test case, started once in initTestCase. Every test
    // therefore runs against the same limited process, and a server that died in one test fails
    // the checks in the next.
    ServerFixture m_server;
    // A logged-in connection that is opened once and kept. After each heavy request it proves that
    // other clients are still answered.
    std::unique_ptr<WireClient> m_bystander;

    // Fails if the server process has stopped. It then runs a small count over HP on the bystander
    // connection. Rows is an array of row arrays, so at(0).at(0) is the first column of the first
    // row, and it must be 200.
    void bystanderIsServed()
    {
        QVERIFY(m_server.isRunning());
        QCborMap args;
        args.insert(Key::Provider, QStringLiteral("pTmp"));
        args.insert(Key::Command, QStringLiteral("select count(*) from HP"));
        const auto reply = m_bystander->call(Op::Open, args);
        QVERIFY2(reply.ok, qPrintable(reply.error));
        QCOMPARE(reply.result.toMap().value(Key::Rows).toArray().at(0).toArray().at(0).toInteger(),
                 200);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The limit is set before start so that the server is started under it.
        m_server.setAddressSpaceLimit(AddressSpace);
        QString error;
        QVERIFY2(m_server.start(&error), qPrintable(error));
        m_bystander = m_server.connect(QStringLiteral("001"));
        QVERIFY(m_bystander);
    }

    // The first row fetches in packets of 2000 until Eof. The second asks for everything (0),
    // reads three packets, and then closes the cursor with rows left.
    void largeResultArrivesInPackets_data()
    {
        QTest::addColumn<int>("packetSize");
        QTest::addColumn<bool>("readToTheEnd");
        QTest::newRow("2000 rows a packet, read to the end") << 2000 << true;
        QTest::newRow("all rows asked for at once") << 0 << false;
    }
    void largeResultArrivesInPackets()
    {
        QFETCH(int, packetSize);
        QFETCH(bool, readToTheEnd);
        auto client = m_server.connect(QStringLiteral("001"));
        QVERIFY(client);
        auto reply = client->call(Op::Open, openArgs(largeResult, packetSize));
        QVERIFY2(reply.ok, qPrintable(reply.error));
        QCborMap result = reply.result.toMap();
        // The rows of the Open reply count as the first packet.
        qsizetype rows = result.value(Key::Rows).toArray().size();
        // However many rows were asked for, a packet stays far below the frame limit.
        QVERIFY(rows > 0);
        // With packetSize 0 the first packet must still hold no more than 2100 rows, about 2100 ×
        // 8 KB ≈ 17 MB, not all 40,000.
        QVERIFY(rows <= (packetSize > 0 ? packetSize : 2100));
        // 40,000 rows cannot fit in a packet of at most 2100, so Eof must still be false after
        // Open.
        QCOMPARE(result.value(Key::Eof).toBool(), false);
        // The cursor returned by Open is reused for every Fetch and for the final Close.
        const QCborValue cursor = result.value(Key::Cursor);
        int packets = 1;
        // Reads either to Eof or, when not reading to the end, stops after three packets (Open
        // plus two fetches), leaving the cursor open.
        while (!result.value(Key::Eof).toBool() && (readToTheEnd || packets < 3)) {
            QCborMap args;
            args.insert(Key::Cursor, cursor);
            args.insert(Key::PacketSize, packetSize);
            reply = client->call(Op::Fetch, args);
            QVERIFY2(reply.ok, qPrintable(reply.error));
            result = reply.result.toMap();
            const QCborArray packet = result.value(Key::Rows).toArray();
            QVERIFY(!packet.isEmpty());
            // Column 2 is pad. Its 8000 characters show that rows come whole in every fetched
            // packet.
            QCOMPARE(packet.first().toArray().at(2).toString().size(), 8000);
            rows += packet.size();
            ++packets;
        }
        if (readToTheEnd) {
            // The packets must add up to exactly 40,000, so no row is lost or repeated across
            // packets.
            QCOMPARE(rows, largeResultRows);
        } else {
            // Closing a cursor that still has unread rows must succeed.
            QCborMap args;
            args.insert(Key::Cursor, cursor);
            QVERIFY(client->call(Op::Close, args).ok);
        }
        bystanderIsServed();
    }

    // Forty answers of 8,000,000 characters each come to some 320 MB, more than the 256 MB limit.
    // They can only all be delivered if the server does not build them ahead of the reader.
    void clientThatDoesNotReadIsNotServedAhead()
    {
        // Forty requests sent at once, each answered with 8 MB, and none
        // read: the answers must not pile up in the server's memory.
        auto greedy = m_server.connect(QStringLiteral("001"));
        QVERIFY(greedy);
        QByteArray requests;
        // The requests are built by hand with ids 0 to 39 and framed with Frame::encode. All forty
        // then go out in one write, instead of one call waiting for each reply.
        for (int i = 0; i < 40; ++i) {
            QCborMap request;
            request.insert(Key::Op, QString(Op::Open));
            request.insert(Key::Id, i);
            request.insert(Key::Args,
                           openArgs(QStringLiteral("select String(8000000, 'x') as pad"), 0));
            requests += Frame::encode(request);
        }
        greedy->sendRaw(requests);
        // The bystander must be answered while the greedy client has read nothing.
        bystanderIsServed();
        // Every answer comes, whole, as the client reads.
        for (int i = 0; i < 40; ++i) {
            QByteArray payload;
            QVERIFY(greedy->readPayload(&payload, -1));
            // Each payload is decoded as a rows reply. Its first row's first column must be the
            // whole 8,000,000-character value.
            const RowsReply reply = readRowsReply(payload);
            QVERIFY2(reply.ok, qPrintable(reply.error));
            QCOMPARE(reply.rows.value(0).value(0).toString().size(), 8'000'000);
        }
        bystanderIsServed();
    }

    void requestsTooLargeFailAlone_data()
    {
        QTest::addColumn<QString>("sql");
        // Both rows leave refusal empty, so either a success or a failure with a message passes.
        QTest::addColumn<QString>("refusal"); // empty: answered, or refused with a message
        // Four columns of 16,000,000 characters make one row of 64 million characters.
        QTest::newRow("one row of 64 MB")
            << QStringLiteral("select String(16000000, 'a') as a, String(16000000, 'b') as b, "
                              "String(16000000, 'c') as c, String(16000000, 'd') as d")
            << QString();
        // Sorting in descending ID order over the 40,000 rows of about 8 KB needs the whole
        // result, some 320 MB, before the first row can be sent.
        QTest::newRow("a large result sorted")
            << QStringLiteral("select a.ID, String(8000, 'x') as pad from HP a, HP b "
                              "order by a.ID desc")
            << QString();
    }
    void requestsTooLargeFailAlone()
    {
        QFETCH(QString, sql);
        QFETCH(QString, refusal);
        auto client = m_server.connect(QStringLiteral("001"));
        QVERIFY(client);
        // A packet size of 2000 means that a success still comes in packets.
        const auto reply = client->call(Op::Open, openArgs(sql, 2000));
        // With a refusal given, the reply must fail and contain it. Without one, a failure is
        // accepted only if it carries a message.
        if (!refusal.isEmpty())
            QVERIFY2(!reply.ok && reply.error.contains(refusal), qPrintable(reply.error));
        else if (!reply.ok)
            QVERIFY(!reply.error.isEmpty());
        bystanderIsServed();
        // The same connection must still answer a Ping, so a failed request does not end its
        // session.
        QVERIFY(client->call(Op::Ping).ok);
    }
};

QTEST_GUILESS_MAIN(tst_ServerMemory)
#include "tst_servermemory.moc"
