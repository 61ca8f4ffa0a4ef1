// Stopping the server: SIGTERM ends it cleanly (exit code 0) whatever its
// clients are doing, and what was committed stays while what was not is gone.
#include "ServerFixture.h"
#include "common/Frame.h"
#include "common/Protocol.h"

#include <QCborMap>
#include <QTest>
#include <sqlite3.h>
#include <vector>

using namespace Protocol;

namespace {

// Opens the database file directly and tries BEGIN IMMEDIATE with a busy timeout of 0. SQLITE_BUSY
// means another connection holds the write lock. The ROLLBACK undoes the transaction if the probe
// did get one, so the probe changes nothing.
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

// Builds a raw request map with id 1 for sendRaw. It is used when the test must not wait for the
// reply.
QCborMap request(QLatin1StringView op, const QString &sql)
{
    QCborMap args;
    args.insert(Key::Provider, QStringLiteral("pTmp"));
    args.insert(Key::Command, sql);
    QCborMap map;
    map.insert(Key::Op, QString(op));
    map.insert(Key::Id, 1);
    map.insert(Key::Args, args);
    return map;
}

} // namespace

class tst_ServerStop : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row gives the number of clients, whether they log in, and whether they hang up before
    // the stop.
    void stopsCleanly_data()
    {
        QTest::addColumn<int>("clients");
        QTest::addColumn<bool>("loggedIn");
        QTest::addColumn<bool>("hangUpFirst");
        QTest::newRow("right after 100 clients hung up") << 100 << true << true;
        QTest::newRow("with 100 clients connected") << 100 << true << false;
        QTest::newRow("with 50 clients that never logged in") << 50 << false << false;
    }
    void stopsCleanly()
    {
        QFETCH(int, clients);
        QFETCH(bool, loggedIn);
        QFETCH(bool, hangUpFirst);
        ServerFixture server;
        // Five start/stop cycles on one fixture, each with fresh clients. Anything one stop leaves
        // behind then shows on the next start.
        for (int run = 0; run < 5; ++run) {
            QString error;
            QVERIFY2(server.start(&error), qPrintable(error));
            std::vector<std::unique_ptr<WireClient>> connected;
            for (int i = 0; i < clients; ++i) {
                connected.push_back(loggedIn ? server.connect(QStringLiteral("001"))
                                             : server.connect());
                QVERIFY(connected.back());
            }
            // Clearing the vector destroys every client before the stop.
            if (hangUpFirst)
                connected.clear();
            int exitCode = -1;
            QVERIFY(server.stop(&exitCode));
            // On a nonzero exit code, the server log is printed.
            QVERIFY2(exitCode == 0, qPrintable(server.serverLog()));
        }
    }

    void runningRequestsAreStoppedAndUndone()
    {
        ServerFixture server;
        QString error;
        QVERIFY2(server.start(&error), qPrintable(error));
        auto client = server.connect(QStringLiteral("001"));
        QVERIFY(client);
        // A write that scans for many minutes, holding the write lock.
        client->sendRaw(Frame::encode(
            request(Op::Execute,
                    QStringLiteral("insert into HP (ID, BH) select a.ID + 100000, 'x' "
                                   "from HP a, HP b, HP c, HP d "
                                   "where a.ID + b.ID + c.ID + d.ID < 0"))));
        // The account database for 001 in the fixture's data directory, probed directly for the
        // write lock.
        const QString account = server.dataDir() + QStringLiteral("/001/VxData.mdb");
        QCborMap reply;
        // Polls until the server's write holds the lock. Each round briefly waits for a reply, and
        // any reply here means the write ended too early, which fails the test.
        while (!writeLocked(account))
            QVERIFY2(!client->readReply(&reply, 20),
                     "the write ended before the server was stopped");
        int exitCode = -1;
        QVERIFY(server.stop(&exitCode));
        QCOMPARE(exitCode, 0);
        // A timeout of 0 takes only a reply that has already arrived. If there is one, its error
        // must contain the expected stopping text.
        if (client->readReply(&reply, 0)) // answered before the connection closed
            QVERIFY2(reply.value(Key::Error).toString().contains(QStringLiteral("正在停止")),
                     qPrintable(reply.value(Key::Error).toString()));

        // Restarting on the same data directory shows what survived the stop.
        QVERIFY2(server.start(&error), qPrintable(error));
        const auto rows = server.sql(QStringLiteral("select count(*) from HP where BH = 'x'"));
        QCOMPARE(rows.exitCode, 0);
        QCOMPARE(rows.out.split(QLatin1Char('\n')).value(1), QStringLiteral("0"));
    }
};

QTEST_GUILESS_MAIN(tst_ServerStop)
#include "tst_serverstop.moc"
