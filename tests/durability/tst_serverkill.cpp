// The server killed (SIGKILL) at random moments while clients save, audit
// and sell in a loop, and started again on the same data and port. Every
// save, audit and sale a client heard acknowledged is there afterwards,
// nothing is half-written, and the clients were told clearly that the
// connection was lost, reconnected and went on.
//
// QINGSONG_KILL_ROUNDS (3 unless told), QINGSONG_KILL_CLIENTS (4) and
// QINGSONG_KILL_INTERVAL_MS (the longest time between two kills, 1500) size
// the run; scripts/durability-run makes it long. The SQLite account set is
// written in WAL mode with synchronous=FULL: a commit is on disk before the
// client hears of it.
#include "LoadRun.h"
#include "ServerFixture.h"

#include <QRandomGenerator>
#include <QTest>
#include <QThread>

namespace {

int setting(const char *name, int otherwise)
{
    const int value = qEnvironmentVariableIntValue(name);
    return value > 0 ? value : otherwise;
}

// What a client may be told when the server went away under it: that the
// connection is lost. A till whose sale was being loaded again when the
// connection went may also say that its sale's dataset is not open.
bool clearLostConnection(const QString &text)
{
    return (text.contains(QStringLiteral("连接")) && text.contains(QStringLiteral("服务器")))
           || text == u"数据集 Lskdzb 未打开";
}

} // namespace

class tst_ServerKill : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void killedUnderLoad()
    {
        const int rounds = setting("QINGSONG_KILL_ROUNDS", 3);
        const int clientCount = setting("QINGSONG_KILL_CLIENTS", 4);
        const int interval = qMax(400, setting("QINGSONG_KILL_INTERVAL_MS", 1500));
        const quint32 seed = quint32(
            setting("QINGSONG_KILL_SEED", int(QRandomGenerator::global()->bounded(1 << 30))));
        qInfo("seed %u (QINGSONG_KILL_SEED repeats the moments)", seed);
        QRandomGenerator random(seed);

        ServerFixture server;
        QString error;
        QVERIFY2(server.start(&error), qPrintable(error));
        QCOMPARE(server.sql(QStringLiteral("update CompanyInfo set fBoolean3 = -1")).exitCode, 0);
        LoadClients clients;
        clients.start({server.port()}, clientCount, 0);
        for (int round = 0; round < rounds; ++round) {
            QThread::msleep(300 + random.bounded(interval - 300));
            QVERIFY(server.kill());
            QThread::msleep(random.bounded(500));
            QVERIFY2(server.restart(&error), qPrintable(error));
        }
        // Some more bills on the server as it now runs.
        QThread::msleep(1000);
        clients.stop();
        QVERIFY(clients.wait(-1));
        QVERIFY2(clients.failures().isEmpty(),
                 qPrintable(clients.failures().join(QLatin1Char('\n'))));

        const QVector<LoadLog::Record> records = clients.records();
        int applies = 0, errors = 0, reconnects = 0;
        for (const LoadLog::Record &record : records) {
            QCOMPARE(record.unreadable, QStringList());
            QVERIFY(record.done);
            for (const QString &text : record.errors)
                QVERIFY2(clearLostConnection(text), qPrintable(text));
            // A client whose request failed waited for the server and went on.
            QCOMPARE(record.reconnects, record.errors.size());
            applies += record.applies;
            errors += record.errors.size();
            reconnects += record.reconnects;
        }
        QVERIFY(errors > 0);
        QCOMPARE(LoadCheck::acknowledgedPresent(server, records).join(QLatin1Char('\n')), QString());
        QCOMPARE(LoadCheck::consistent(server).join(QLatin1Char('\n')), QString());
        qInfo("store %s: %d kills, %d saves and audits acknowledged, %d errors told, %d "
              "reconnections, findings: none",
              qEnvironmentVariable("QINGSONG_STORE", QStringLiteral("sqlite")).toUtf8().constData(),
              rounds,
              applies,
              errors,
              reconnects);
    }
};

QTEST_GUILESS_MAIN(tst_ServerKill)
#include "tst_serverkill.moc"
