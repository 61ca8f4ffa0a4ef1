// What one client may take of the server: connections, time inside a
// transaction, a socket to a machine that went away, requests it left behind,
// the size of one reply. Past each limit that client is told, and everybody
// else is served as before.
#include "ServerFixture.h"
#include "common/Frame.h"
#include "common/Protocol.h"

#include <QCborArray>
#include <QCborMap>
#include <QDeadlineTimer>
#include <QFile>
#include <QTcpSocket>
#include <QTest>
#include <QThread>
#include <sqlite3.h>
#include <vector>

using namespace Protocol;

namespace {

// Args for one statement sent to provider pTmp.
QCborMap command(const QString &sql)
{
    QCborMap args;
    args.insert(Key::Provider, QStringLiteral("pTmp"));
    args.insert(Key::Command, sql);
    return args;
}

// Encodes a whole request frame, so several can be written to a bare socket in one go and reach
// the server pipelined.
QByteArray requestFrame(QLatin1StringView op, qint64 id, const QCborMap &args)
{
    QCborMap request;
    request.insert(Key::Op, QString(op));
    request.insert(Key::Id, id);
    request.insert(Key::Args, args);
    return Frame::encode(request);
}

// Opens its own connection and asks for the write lock with BEGIN IMMEDIATE and no busy wait.
// SQLITE_BUSY means another connection has it, and the ROLLBACK frees it if the probe took it.
bool writeLocked(const QString &path)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_busy_timeout(db, 0);
    const bool locked = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr)
                        == SQLITE_BUSY;
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close_v2(db);
    return locked;
}

// The keepalive timer of the server's end of a connection, in hundredths of a
// second until its next probe; -1 when the socket has no such timer running.
int keepAliveTimer(quint16 serverPort, quint16 clientPort)
{
    // The Linux table of IPv4 TCP sockets; -2 when it cannot be opened.
    QFile table(QStringLiteral("/proc/net/tcp"));
    if (!table.open(QIODevice::ReadOnly))
        return -2;
    // Ports appear as four upper-case hex digits after the address, so port 5432 becomes :1538.
    // Matching the local column to the server port and the remote column to the client port picks
    // the server's end, not the client's own line.
    const QString local = QStringLiteral(":%1").arg(serverPort, 4, 16, QLatin1Char('0')).toUpper();
    const QString remote = QStringLiteral(":%1").arg(clientPort, 4, 16, QLatin1Char('0')).toUpper();
    table.readLine(); // the heading
    while (!table.atEnd()) {
        const QStringList fields = QString::fromLatin1(table.readLine())
                                       .split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // sl local rem st queues tr:when …
        if (fields.size() < 6 || !fields.at(1).endsWith(local) || !fields.at(2).endsWith(remote))
            continue;
        // The sixth field holds the timer kind and the time left. For example, 02:000002BC is kind
        // 2 with 0x2BC = 700 hundredths, 7 seconds.
        const QStringList timer = fields.at(5).split(QLatin1Char(':'));
        // Timer kind 2 on an established socket is the keepalive timer.
        if (timer.value(0) != QLatin1String("02"))
            return -1;
        return int(timer.value(1).toUInt(nullptr, 16));
    }
    // -3 when no line matches the pair of ports.
    return -3;
}

// Statements that run for many minutes on the demo's 200 items, holding the
// write lock all the while and writing nothing.
const QString longWrite = QStringLiteral(
    "insert into HP (ID, BH) select a.ID + 100000, 'x' from HP a, HP b, HP c, HP d "
    "where a.ID + b.ID + c.ID + d.ID < 0");

} // namespace

class tst_ServerLimits : public QObject
{
    Q_OBJECT

private:
    ServerFixture m_server;

    // Each restart replaces the whole option list, so an earlier test's options do not carry over.
    void restartWith(const QStringList &options)
    {
        QVERIFY(m_server.stop());
        m_server.setServeOptions(options);
        QString error;
        QVERIFY2(m_server.start(&error), qPrintable(error));
    }
    // Reads BZ through the fixture's sql, outside any client session, and takes the second line of
    // the output. value gives an empty string when there is no such line.
    QString bz(int id)
    {
        const auto rows = m_server.sql(QStringLiteral("select BZ from HP where ID = %1").arg(id));
        return rows.out.split(QLatin1Char('\n')).value(1);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_server.start(&error), qPrintable(error));
    }

    void startLineSaysWhoIsServedAndThatPasswordsArePlain()
    {
        // The start output must name the local listening address, carry both notices and, once
        // trimmed, be a single line.
        const QString line = m_server.startOutput();
        QVERIFY2(line.contains(QStringLiteral("listening on 127.0.0.1:")), qPrintable(line));
        QVERIFY2(line.contains(QStringLiteral("只接受本机的连接")), qPrintable(line));
        QVERIFY2(line.contains(QStringLiteral("口令在网络上以明文传送")), qPrintable(line));
        QCOMPARE(line.trimmed().count(QLatin1Char('\n')), 0);
    }

    void connectionsPastTheLimitAreRefused()
    {
        // A limit of 3, so the fourth connection is the first one past it.
        restartWith({QStringLiteral("--max-connections"), QStringLiteral("3")});
        std::vector<std::unique_ptr<WireClient>> admitted;
        for (int i = 0; i < 3; ++i) {
            admitted.push_back(m_server.connect(QStringLiteral("001")));
            QVERIFY(admitted.back());
        }
        WireClient refused;
        // The TCP connection itself is accepted. The refusal comes as the reply to its first
        // request, and then the server closes the socket.
        QVERIFY(refused.connectTo(QStringLiteral("127.0.0.1"), m_server.port(), 10000, nullptr));
        const auto reply = refused.call(Op::Ping, {}, 30000);
        QVERIFY(!reply.ok);
        QVERIFY2(reply.error.contains(QStringLiteral("3 个连接，达到上限")),
                 qPrintable(reply.error));
        QDeadlineTimer closing(30000);
        // Polls for up to 30 seconds for the server to close its end.
        while (refused.checkConnection() && !closing.hasExpired())
            QThread::msleep(20);
        QVERIFY(!refused.isConnected());

        // Every admitted client still writes, so the refused one took nothing from them.
        for (const auto &client : admitted) {
            const auto served = client->call(Op::Execute,
                                             command(QStringLiteral(
                                                 "update HP set BZ = '有位' where ID = 1")));
            QVERIFY2(served.ok, qPrintable(served.error));
        }
        // One leaves, and its place is given to the next who comes.
        admitted.pop_back();
        // Popping the last client hangs it up. The server may notice only after a while, so
        // connecting is retried every 50 ms for up to 30 seconds.
        std::unique_ptr<WireClient> next;
        QDeadlineTimer freed(30000);
        while (!next && !freed.hasExpired()) {
            next = m_server.connect(QStringLiteral("001"));
            if (!next)
                QThread::msleep(50);
        }
        QVERIFY(next);
        QVERIFY(next->call(Op::Ping).ok);
    }

    void idleTransactionIsRolledBack_data()
    {
        QTest::addColumn<QString>("ending"); // how the stalled client ends it, when told
        QTest::addColumn<bool>("endingOk");
        // Rolling back after the timeout succeeds. Committing fails, its work having already been
        // thrown away.
        QTest::newRow("it rolls back") << QString(Op::Rollback) << true;
        QTest::newRow("it tries to commit") << QString(Op::Commit) << false;
    }
    void idleTransactionIsRolledBack()
    {
        QFETCH(QString, ending);
        QFETCH(bool, endingOk);
        // A transaction may sit idle for one second before the server rolls it back.
        restartWith({QStringLiteral("--idle-transaction-timeout"), QStringLiteral("1")});
        auto stalled = m_server.connect(QStringLiteral("001"));
        auto writer = m_server.connect(QStringLiteral("001"));
        QVERIFY(stalled && writer);
        QVERIFY(stalled->call(Op::Begin).ok);
        auto reply = stalled->call(Op::Execute,
                                   command(
                                       QStringLiteral("update HP set BZ = '停滞' where ID = 1")));
        QVERIFY2(reply.ok, qPrintable(reply.error));
        // The stalled client holds the write lock until the server gives up on it.
        QVERIFY(writer->call(Op::Begin).ok);
        reply = writer->call(Op::Execute,
                             command(QStringLiteral("update HP set BZ = '写入' where ID = 2")));
        QVERIFY2(reply.ok, qPrintable(reply.error));
        reply = writer->call(Op::Commit);
        QVERIFY2(reply.ok, qPrintable(reply.error));

        // Told on its next request, and on every one until it ends the transaction.
        for (int i = 0; i < 2; ++i) {
            // Refused with the idle text both times, so the refusal lasts until the client itself
            // ends the transaction.
            reply = stalled->call(Op::Execute,
                                  command(
                                      QStringLiteral("update HP set BZ = '事后' where ID = 3")));
            QVERIFY(!reply.ok);
            QVERIFY2(reply.error.contains(QStringLiteral("事务空闲超过 1 秒")),
                     qPrintable(reply.error));
        }
        const QByteArray endingOp = ending.toLatin1();
        reply = stalled->call(QLatin1StringView(endingOp));
        QCOMPARE(reply.ok, endingOk);
        QVERIFY(stalled->call(Op::Ping).ok);
        QVERIFY(!stalled->call(Op::Rollback).ok); // nothing is open any more

        // Row 1 keeps nothing of the rolled-back update, row 2 holds the writer's value, and row 3
        // never received the refused one.
        QVERIFY(bz(1) != QStringLiteral("停滞"));
        QCOMPARE(bz(2), QStringLiteral("写入"));
        QVERIFY(bz(3) != QStringLiteral("事后"));
    }

    void transactionsInUseAreNotRolledBack()
    {
        // Two seconds allowed. Eight requests 400 ms apart span about 3.2 seconds in all, yet no
        // single gap comes near the limit.
        restartWith({QStringLiteral("--idle-transaction-timeout"), QStringLiteral("2")});
        auto client = m_server.connect(QStringLiteral("001"));
        QVERIFY(client);
        QVERIFY(client->call(Op::Begin).ok);
        // Requests closer together than the limit, for longer than it in all.
        for (int i = 0; i < 8; ++i) {
            const auto reply = client->call(Op::Execute,
                                            command(QStringLiteral(
                                                        "update HP set BZ = '忙碌%1' where ID = 4")
                                                        .arg(i)));
            QVERIFY2(reply.ok, qPrintable(reply.error));
            QThread::msleep(400);
        }
        const auto reply = client->call(Op::Commit);
        QVERIFY2(reply.ok, qPrintable(reply.error));
        // BZ holds the value of the last update, i = 7, so none of the eight was rolled back.
        QCOMPARE(bz(4), QStringLiteral("忙碌7"));
    }

    void acceptedSocketsProbeTheirClients_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("seconds");
        // Without --keepalive the interval is 60 seconds, so the time left must be above 0 and at
        // most 6,000 hundredths.
        QTest::newRow("by default") << QStringList() << 60;
        QTest::newRow("--keepalive 7")
            << QStringList{QStringLiteral("--keepalive"), QStringLiteral("7")} << 7;
    }
    void acceptedSocketsProbeTheirClients()
    {
        QFETCH(QStringList, options);
        QFETCH(int, seconds);
        restartWith(options);
        // A bare QTcpSocket, so its local port is known and its line can be found in the kernel
        // table.
        QTcpSocket client;
        client.connectToHost(QStringLiteral("127.0.0.1"), m_server.port());
        QVERIFY(client.waitForConnected(10000));
        // Answered: the server has taken the socket in hand.
        client.write(requestFrame(Op::Ping, 1, {}));
        Frame::Reader reader;
        QByteArray payload;
        // Reads until one whole frame is assembled. A reply shows the server has set up the socket
        // before its timer is read.
        while (reader.next(&payload) != Frame::Reader::Status::Frame) {
            QVERIFY(client.waitForReadyRead(10000));
            reader.append(client.readAll());
        }
        const int timer = keepAliveTimer(m_server.port(), client.localPort());
        // The error values -1, -2 and -3 all fail this check, as does a timer longer than the
        // interval.
        QVERIFY2(timer > 0 && timer <= seconds * 100, qPrintable(QString::number(timer)));
    }

    void requestsLeftByAClientThatHungUpAreNotRun()
    {
        // With --verbose the server logs each closed connection, which the test waits for below.
        restartWith({QStringLiteral("--verbose")});
        const QString account = m_server.dataDir() + QStringLiteral("/001/VxData.mdb");
        QTcpSocket hasty;
        hasty.connectToHost(QStringLiteral("127.0.0.1"), m_server.port());
        QVERIFY(hasty.waitForConnected(10000));
        // The server's log names the client by this address and port.
        const QString peer = QStringLiteral("127.0.0.1:%1").arg(hasty.localPort());
        QCborMap login;
        login.insert(Key::AccountNo, QStringLiteral("001"));
        QCborMap user;
        user.insert(Key::AccountNo, QStringLiteral("001"));
        user.insert(Key::UserCode, QStringLiteral("SYS"));
        user.insert(Key::Password, QString());
        // ConnectAct and Login go out in one write. The loop counts frames as the reader completes
        // them and stops after both replies.
        hasty.write(requestFrame(Op::ConnectAct, 1, login) + requestFrame(Op::Login, 5, user));
        Frame::Reader reader;
        QByteArray payload;
        for (int answered = 0; answered < 2;) {
            if (reader.next(&payload) == Frame::Reader::Status::Frame) {
                ++answered;
                continue;
            }
            QVERIFY(hasty.waitForReadyRead(10000));
            reader.append(hasty.readAll());
        }
        // A slow write, and behind it writes that must not outlive their client.
        hasty.write(
            requestFrame(Op::Execute, 2, command(longWrite))
            + requestFrame(Op::Execute,
                           3,
                           command(QStringLiteral("update HP set BZ = '无人' where ID = 5")))
            + requestFrame(Op::Execute, 4, command(QStringLiteral("delete from HP where ID = 6"))));
        // Three executes are pipelined: the long write, then an update of row 5 and a delete of
        // row 6 queued behind it.
        QVERIFY(hasty.waitForBytesWritten(10000));
        QDeadlineTimer running(30000);
        // Waits at most 30 seconds for the long write to take the lock before hanging up.
        while (!writeLocked(account) && !running.hasExpired())
            QThread::msleep(20);
        QVERIFY(!running.hasExpired());
        // abort drops the connection at once, without flushing pending data.
        hasty.abort();

        const QString closed = QStringLiteral("connection from %1 closed").arg(peer);
        QDeadlineTimer ended(60000);
        // Allows up to a minute for the log line saying the hasty connection closed.
        while (!m_server.currentLog().contains(closed) && !ended.hasExpired())
            QThread::msleep(50);
        QVERIFY2(m_server.currentLog().contains(closed), qPrintable(m_server.currentLog()));
        // Neither queued write ran: row 5 lacks the update, and the count for row 6 on the second
        // output line is still 1.
        QVERIFY(bz(5) != QStringLiteral("无人"));
        const auto left = m_server.sql(QStringLiteral("select count(*) from HP where ID = 6"));
        QCOMPARE(left.out.split(QLatin1Char('\n')).value(1), QStringLiteral("1"));
    }

    void repliesPastTheLimitAreRefused_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("refusal"); // empty: answered
        // 300,000 characters fit under 1 MiB. A single row of 2,000,000 is refused. 200 rows of
        // 100,000 come to 20 million characters, yet the test expects an answer with at least one
        // row and a payload under 1 MiB.
        QTest::newRow("a row of 300,000 characters")
            << QStringLiteral("select ID, String(300000, 'x') as pad from HP where ID = 1")
            << QString();
        QTest::newRow("a row of 2,000,000 characters")
            << QStringLiteral("select ID, String(2000000, 'x') as pad from HP where ID = 1")
            << QStringLiteral("超过了一次能传送的");
        QTest::newRow("200 rows of 100,000 characters")
            << QStringLiteral("select ID, String(100000, 'x') as pad from HP") << QString();
    }
    void repliesPastTheLimitAreRefused()
    {
        QFETCH(QString, sql);
        QFETCH(QString, refusal);
        // --max-reply-size 1 bounds a reply to 1 MiB, as the size check below expects.
        restartWith({QStringLiteral("--max-reply-size"), QStringLiteral("1")});
        auto client = m_server.connect(QStringLiteral("001"));
        QVERIFY(client);
        QCborMap args = command(sql);
        args.insert(Key::PacketSize, 0); // as many rows as may come at once
        QByteArray payload;
        QString error;
        // callEncoded hands back the raw reply payload, so its size is checked before it is
        // decoded.
        QVERIFY2(client->callEncoded(Op::Open, args, 60000, &payload, &error), qPrintable(error));
        QVERIFY(payload.size() <= 1024 * 1024);
        QCborMap reply;
        QVERIFY(Frame::decode(payload, &reply, &error));
        if (refusal.isEmpty()) {
            QVERIFY2(reply.value(Key::Ok).toBool(), qPrintable(reply.value(Key::Error).toString()));
            QVERIFY(!reply.value(Key::Result).toMap().value(Key::Rows).toArray().isEmpty());
        } else {
            QCOMPARE(reply.value(Key::Ok).toBool(), false);
            QVERIFY2(reply.value(Key::Error).toString().contains(refusal),
                     qPrintable(reply.value(Key::Error).toString()));
        }
        // The session goes on.
        const auto after = client->call(Op::Open,
                                        command(QStringLiteral("select count(*) from HP")));
        QVERIFY2(after.ok, qPrintable(after.error));
    }
};

QTEST_GUILESS_MAIN(tst_ServerLimits)
#include "tst_serverlimits.moc"
