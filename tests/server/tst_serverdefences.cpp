// What a client cannot do to the server: a request that fails in any way ends
// alone, and the server goes on answering everybody else.
#include "ServerFixture.h"
#include "common/Frame.h"
#include "common/Protocol.h"

#include <QCborArray>
#include <QCborMap>
#include <QTest>
#include <QThread>
#include <QtEndian>
#include <sqlite3.h>

using namespace Protocol;

namespace {

// Builds the args of an Open or Execute request, the provider name and the statement text under
// their protocol keys; the two helpers in the test class always pass the provider pTmp.
QCborMap command(const QString &provider, const QString &sql)
{
    QCborMap args;
    args.insert(Key::Provider, provider);
    args.insert(Key::Command, sql);
    return args;
}

// The head of a CBOR array or map of n entries (RFC 8949, 3.1), four-byte form.
QByteArray head(char major, quint32 n)
{
    // Byte 0 is the major type ORed with 26, which in CBOR means a four-byte count follows. For
    // example, head(0x80, 3) gives 9a 00 00 00 03. The four-byte form is used for every n, so 3
    // and 60 million are written the same way.
    QByteArray bytes(5, Qt::Uninitialized);
    bytes[0] = char(major | 26);
    qToBigEndian<quint32>(n, bytes.data() + 1);
    return bytes;
}

// A ping whose arguments are the given CBOR bytes: {op: "ping", id: 7, args: …}.
QByteArray pingWith(const QByteArray &args)
{
    // Writes a map head of three entries and then each key and value by hand, so the args value
    // can be raw bytes that a QCborMap would never encode, such as 60 million items.
    QByteArray bytes = head(char(0xa0), 3);
    bytes += QCborValue(QStringLiteral("op")).toCbor()
             + QCborValue(QStringLiteral("ping")).toCbor();
    bytes += QCborValue(QStringLiteral("id")).toCbor() + QCborValue(7).toCbor();
    bytes += QCborValue(QStringLiteral("args")).toCbor();
    return bytes + args;
}

// Each item is the single byte 0x00, the integer 0, so the whole is 5 + n bytes. At 60,000,000
// that is about 60 MB, every byte a separate data item for the decoder to count.
QByteArray manyZeros(quint32 n)
{
    return head(char(0x80), n) + QByteArray(qsizetype(n), '\0');
}

// Each 0x81 opens an array of one element and the final 0 fills the innermost one, so nested(3) is
// the four bytes of [[[0]]].
QByteArray nested(int depth)
{
    return QByteArray(depth, char(0x81)) + QByteArray(1, '\0');
}

// Each small array is two bytes. A million of them come to about 2 MB, yet they make the decoder
// open a million and one containers, the outer array included.
QByteArray manySmallArrays(quint32 n)
{
    QByteArray bytes = head(char(0x80), n);
    for (quint32 i = 0; i < n; ++i)
        bytes += QByteArray("\x81\x00", 2);
    return bytes;
}

// Whether some connection holds the write lock of the database file.
bool writeLocked(const QString &path)
{
    // Asks for the write lock itself with BEGIN IMMEDIATE and a zero busy timeout, so the answer
    // comes at once: SQLITE_BUSY means another connection holds the lock.
    sqlite3 *db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_busy_timeout(db, 0);
    const bool locked = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr)
                        == SQLITE_BUSY;
    // Lets go of the lock if BEGIN IMMEDIATE did take it, so the probe never keeps what it tested
    // for.
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close_v2(db);
    return locked;
}

// Statements that run for many minutes on the demo's 200 items; the second
// holds the write lock all the while and writes nothing.
const QString longSelect = QStringLiteral("select count(*) from HP a, HP b, HP c, HP d");
// Both statements cross join HP four times, 200^4 = 1,600,000,000 combinations, and the insert
// keeps the write lock while its select scans them.
const QString longWrite = QStringLiteral(
    "insert into HP (ID, BH) select a.ID + 100000, 'x' from HP a, HP b, HP c, HP d "
    "where a.ID + b.ID + c.ID + d.ID < 0");

} // namespace

class tst_ServerDefences : public QObject
{
    Q_OBJECT

private:
    // One server process shared by every slot. From requestsStopAtTheTimeLimit on, the tests stop
    // it and start it again with their own options.
    ServerFixture m_server;

    // Returns the reply of a call, whose ok and error fields the tests check. Both helpers send to
    // provider pTmp.
    static WireClient::Reply execute(WireClient &client, const QString &sql)
    {
        return client.call(Op::Execute, command(QStringLiteral("pTmp"), sql));
    }
    static WireClient::Reply open(WireClient &client, const QString &sql)
    {
        return client.call(Op::Open, command(QStringLiteral("pTmp"), sql));
    }
    // Another client logs in and writes: nothing is left locked.
    void othersCanStillWrite()
    {
        // A fresh login on its own connection, so a lock or a broken state left behind by the
        // failing client shows up here as an error.
        auto other = m_server.connect(QStringLiteral("001"));
        QVERIFY(other);
        const auto reply = execute(*other, QStringLiteral("update HP set BZ = '可写' where ID = 1"));
        QVERIFY2(reply.ok, qPrintable(reply.error));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Little memory: a request that takes far more than it should ends the
        // server here instead of passing unnoticed.
        m_server.setAddressSpaceLimit(qint64(768) << 20);
        QString error;
        // Started once here. The tests up to failedStatementLeavesTheAccountSetWritable all use
        // this server, whose address space is capped at 768 << 20 = 805,306,368 bytes.
        QVERIFY2(m_server.start(&error), qPrintable(error));
    }

    // Logged in, 1,000 items and 20 levels pass, while 60 million items, a million arrays or 40
    // levels are refused. Before login, 1,000 items pass but 100,000 items or 10 levels are
    // refused, so the limits there are tighter.
    void framesDecodeWithinBounds_data()
    {
        QTest::addColumn<bool>("loggedIn");
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QString>("refusal"); // empty: answered
        QTest::newRow("60 million one-byte items")
            << true << pingWith(manyZeros(60'000'000)) << QStringLiteral("数据项过多");
        QTest::newRow("a million small arrays")
            << true << pingWith(manySmallArrays(1'000'000)) << QStringLiteral("数组和映射过多");
        QTest::newRow("nested 40 deep") << true << pingWith(nested(40)) << QStringLiteral("嵌套");
        QTest::newRow("a thousand items") << true << pingWith(manyZeros(1000)) << QString();
        QTest::newRow("nested 20 deep") << true << pingWith(nested(20)) << QString();
        QTest::newRow("before login: 100,000 items")
            << false << pingWith(manyZeros(100'000)) << QStringLiteral("数据项过多");
        QTest::newRow("before login: nested 10 deep")
            << false << pingWith(nested(10)) << QStringLiteral("嵌套");
        QTest::newRow("before login: a thousand items")
            << false << pingWith(manyZeros(1000)) << QString();
    }
    void framesDecodeWithinBounds()
    {
        QFETCH(bool, loggedIn);
        QFETCH(QByteArray, payload);
        QFETCH(QString, refusal);
        // Without an account the connection is not logged in, which puts the request under the
        // pre-login limits.
        auto client = loggedIn ? m_server.connect(QStringLiteral("001")) : m_server.connect();
        QVERIFY(client);
        // Frame::encodeBytes frames the hand-built CBOR as it stands, so the server receives bytes
        // that no QCborMap could produce.
        client->sendRaw(Frame::encodeBytes(payload));
        QCborMap reply;
        QVERIFY(client->readReply(&reply, -1));
        // An empty refusal column means the ping must be answered ok. Otherwise the reply must
        // fail with an error that contains the expected text.
        if (refusal.isEmpty()) {
            QVERIFY2(reply.value(Key::Ok).toBool(), qPrintable(reply.value(Key::Error).toString()));
        } else {
            QCOMPARE(reply.value(Key::Ok).toBool(), false);
            QVERIFY2(reply.value(Key::Error).toString().contains(refusal),
                     qPrintable(reply.value(Key::Error).toString()));
        }
        // The connection goes on.
        QVERIFY(client->call(Op::Ping).ok);
        othersCanStillWrite();
    }

    void framesBeforeLoginAreSmall_data()
    {
        QTest::addColumn<bool>("loggedIn");
        QTest::addColumn<bool>("refused");
        QTest::newRow("before login") << false << true;
        QTest::newRow("after login") << true << false;
    }
    void framesBeforeLoginAreSmall()
    {
        QFETCH(bool, loggedIn);
        QFETCH(bool, refused);
        auto client = loggedIn ? m_server.connect(QStringLiteral("001")) : m_server.connect();
        QVERIFY(client);
        // Two megabytes of text in one statement's place.
        QCborMap request;
        request.insert(Key::Op, QString(Op::Open));
        request.insert(Key::Id, 1);
        // 2 × 1024 × 1024 = 2,097,152 spaces, refused for size before login but read after it.
        request.insert(Key::Args,
                       command(QStringLiteral("pAccountTemp"),
                               QString(2 * 1024 * 1024, QLatin1Char(' '))));
        client->sendRaw(Frame::encode(request));
        QCborMap reply;
        QVERIFY(client->readReply(&reply, -1));
        // Both cases fail, since after login the blank statement still fails. Only whether the
        // error contains the too-large text tells the two apart.
        QCOMPARE(reply.value(Key::Ok).toBool(), false);
        QCOMPARE(reply.value(Key::Error).toString().contains(QStringLiteral("请求过大")), refused);
        // The refused frame is passed over and the connection goes on.
        QVERIFY(client->call(Op::Ping).ok);
    }

    void statementsHaveALengthLimit_data()
    {
        QTest::addColumn<int>("terms");
        QTest::addColumn<bool>("refused");
        QTest::newRow("within") << 1000 << false;
        QTest::newRow("past 64,000 characters") << 20'000 << true;
    }
    void statementsHaveALengthLimit()
    {
        QFETCH(int, terms);
        QFETCH(bool, refused);
        auto client = m_server.connect(QStringLiteral("001"));
        QVERIFY(client);
        QStringList keys;
        for (int i = 0; i < terms; ++i)
            keys << QString::number(i);
        // Terms 0 to n−1 joined by commas. For 1,000 terms that is 2,890 digits and 999 commas,
        // 3,889 characters. For 20,000 terms it is 88,890 digits and 19,999 commas, 108,889
        // characters, well past 64,000.
        const QString sql = QStringLiteral("select count(*) from HP where ID in (%1)")
                                .arg(keys.join(QLatin1Char(',')));
        const auto reply = open(*client, sql);
        QCOMPARE(reply.ok, !refused);
        if (refused)
            QVERIFY2(reply.error.contains(QStringLiteral("SQL 语句太长")), qPrintable(reply.error));
        // Refused or answered, the connection must still answer a ping.
        QVERIFY(client->call(Op::Ping).ok);
    }

    void applyNamingAFieldTwiceIsRefused()
    {
        // 20,000 deletions, each located by the key field named 20,000 times:
        // quadratic work under the write lock unless refused at once.
        QCborMap key;
        key.insert(Key::Name, QStringLiteral("ID"));
        key.insert(Key::Where, true);
        QCborArray fields;
        // Every entry is the same map, so ID is named 20,000 times. With 20,000 records that would
        // be 400 million lookups.
        for (int i = 0; i < 20'000; ++i)
            fields.append(key);
        QCborArray records;
        for (int i = 0; i < 20'000; ++i) {
            QCborMap old;
            // Keys 1,000,000 to 1,019,999, one per record.
            old.insert(QStringLiteral("ID"), 1'000'000 + i);
            QCborMap record;
            record.insert(Key::Kind, QString(RecordKind::Delete));
            record.insert(Key::Old, old);
            records.append(record);
        }
        QCborMap args;
        args.insert(Key::Provider, QStringLiteral("pHP"));
        // With MaxErrors set to -1, the test expects the refusal to come from the repeated field,
        // whatever happens to the records.
        args.insert(Key::MaxErrors, -1);
        args.insert(Key::Fields, fields);
        args.insert(Key::Records, records);
        auto client = m_server.connect(QStringLiteral("001"));
        QVERIFY(client);
        const auto reply = client->call(Op::Apply, args);
        QVERIFY(!reply.ok);
        QVERIFY2(reply.error.contains(QStringLiteral("出现了不止一次")), qPrintable(reply.error));
        othersCanStillWrite();
    }

    void failedStatementLeavesTheAccountSetWritable_data()
    {
        QTest::addColumn<QString>("sql");
        // 2 ^ 2000 lies far past the largest double, about 1.8e308, so Format and Round cannot
        // finish. The third row, as its name says, is to fail on a constraint.
        QTest::newRow("a function that overflows")
            << QStringLiteral("update HP set BZ = Format(2 ^ 2000, '0.00') where ID = 1");
        QTest::newRow("a rounding that overflows")
            << QStringLiteral("update HP set SX4 = Round(2 ^ 2000, 2) where ID = 1");
        QTest::newRow("a constraint") << QStringLiteral("update HP set ID = 2 where ID = 1");
    }
    void failedStatementLeavesTheAccountSetWritable()
    {
        QFETCH(QString, sql);
        auto client = m_server.connect(QStringLiteral("001"));
        QVERIFY(client);
        // Each statement must fail with a message, and nothing it touched may stay locked for the
        // next writer.
        const auto reply = execute(*client, sql);
        QVERIFY(!reply.ok);
        QVERIFY(!reply.error.isEmpty());
        othersCanStillWrite();
        // The client that failed goes on too.
        const auto after = open(*client, QStringLiteral("select BZ from HP where ID = 1"));
        QVERIFY2(after.ok, qPrintable(after.error));
    }

    // The tests below restart the server with options of their own.

    void requestsStopAtTheTimeLimit_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("sql");
        QTest::newRow("a select") << QString(Op::Open) << longSelect;
        QTest::newRow("a write") << QString(Op::Execute) << longWrite;
    }
    void requestsStopAtTheTimeLimit()
    {
        QFETCH(QString, op);
        QFETCH(QString, sql);
        // Restarted so that --request-timeout 1 takes effect. The option stays until a later
        // restart replaces it.
        QVERIFY(m_server.stop());
        m_server.setServeOptions({QStringLiteral("--request-timeout"), QStringLiteral("1")});
        QString error;
        QVERIFY2(m_server.start(&error), qPrintable(error));
        auto client = m_server.connect(QStringLiteral("001"));
        QVERIFY(client);
        // opName owns the Latin-1 bytes that the QLatin1StringView passed to call points at, so it
        // has to live through the call.
        const QByteArray opName = op.toLatin1();
        const auto reply = client->call(QLatin1StringView(opName),
                                        command(QStringLiteral("pTmp"), sql));
        QVERIFY(!reply.ok);
        // Both a read and a write must stop at one second. The write by another client afterwards
        // shows the lock was given back.
        QVERIFY2(reply.error.contains(QStringLiteral("超过 1 秒的时限")), qPrintable(reply.error));
        othersCanStillWrite();
        QVERIFY(client->call(Op::Ping).ok);
    }

    void requestOfAClientThatHungUpIsStopped()
    {
        QVERIFY(m_server.stop());
        // Clears the one-second timeout of the previous test, which would otherwise stop the
        // statement and hide whether the hang-up itself is noticed.
        m_server.setServeOptions({});
        QString error;
        QVERIFY2(m_server.start(&error), qPrintable(error));
        // Account 001's database file inside the server's data directory, opened directly by
        // writeLocked.
        const QString account = m_server.dataDir() + QStringLiteral("/001/VxData.mdb");
        {
            auto hasty = m_server.connect(QStringLiteral("001"));
            QVERIFY(hasty);
            QCborMap request;
            request.insert(Key::Op, QString(Op::Execute));
            request.insert(Key::Id, 1);
            request.insert(Key::Args, command(QStringLiteral("pTmp"), longWrite));
            // Sent raw without waiting for a reply, since the statement runs for minutes.
            hasty->sendRaw(Frame::encode(request));
            // Polls every 20 ms, with no deadline, until the long write holds the lock, so the
            // hang-up happens while it runs.
            while (!writeLocked(account))
                QThread::msleep(20);
        } // hangs up with its statement running
        // Without the hang-up noticed, this write would wait for the lock in
        // vain and fail with "数据库正忙".
        othersCanStillWrite();
    }
};

// QTest runs the slots in declaration order, so each restart takes the place of the options set by
// the test before it.
QTEST_GUILESS_MAIN(tst_ServerDefences)
#include "tst_serverdefences.moc"
