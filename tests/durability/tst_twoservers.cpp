// Two application servers side by side over one account set on PostgreSQL,
// as a company that outgrew one server machine runs them. Half the clients
// work through each: numbers and keys are decided by the database, never in
// one server's memory, so the run ends as it does on one server. A server
// killed leaves the other serving its clients.
#include "LoadRun.h"
#include "ServerFixture.h"

#include <QTest>
#include <QThread>

class tst_TwoServers : public QObject
{
    Q_OBJECT

private:
    static int applies(const QVector<LoadLog::Record> &records)
    {
        int count = 0;
        for (const LoadLog::Record &record : records)
            count += record.applies;
        return count;
    }

    // The second server serves the first one's data folder: the same
    // registry and the same account set's connection.
    bool startBoth(ServerFixture &first, ServerFixture &second, QString *error)
    {
        return first.initialise(error) && (second.serveDataOf(first), first.start(error))
               && second.start(error);
    }

private Q_SLOTS:
    void tenClientsOverTwoServers()
    {
        ServerFixture first, second;
        QString error;
        QVERIFY2(startBoth(first, second, &error), qPrintable(error));
        QCOMPARE(first.sql(QStringLiteral("update CompanyInfo set fBoolean3 = -1")).exitCode, 0);
        const int bills = qEnvironmentVariableIntValue("QINGSONG_LOAD_BILLS") > 0
                              ? qEnvironmentVariableIntValue("QINGSONG_LOAD_BILLS")
                              : 20;
        LoadClients clients;
        clients.start({first.port(), second.port()}, 10, bills);
        QVERIFY(clients.wait(-1));
        QVERIFY2(clients.failures().isEmpty(),
                 qPrintable(clients.failures().join(QLatin1Char('\n'))));
        const QVector<LoadLog::Record> records = clients.records();
        for (const LoadLog::Record &record : records) {
            QVERIFY(record.done);
            QCOMPARE(record.bills.size(), bills);
        }
        qInfo("two servers, 10 clients, %d bills, %d saves and audits acknowledged",
              10 * bills,
              applies(records));
        QCOMPARE(LoadCheck::exactlyAcknowledged(first, records).join(QLatin1Char('\n')), QString());
        QCOMPARE(LoadCheck::consistent(first).join(QLatin1Char('\n')), QString());
    }

    void oneKilledTheOtherServes()
    {
        ServerFixture first, second;
        QString error;
        QVERIFY2(startBoth(first, second, &error), qPrintable(error));
        LoadClients onFirst, onSecond;
        onFirst.start({first.port()}, 2, 0);
        onSecond.start({second.port()}, 3, 0);
        QThread::msleep(1500);
        QVERIFY(first.kill());
        const int beforeKill = applies(onSecond.records());
        QThread::msleep(1500);
        onFirst.stop();
        onSecond.stop();
        QVERIFY(onSecond.wait(-1));
        QVERIFY2(onSecond.failures().isEmpty(),
                 qPrintable(onSecond.failures().join(QLatin1Char('\n'))));
        // The first server comes back, for its clients to finish their bill.
        QVERIFY2(first.restart(&error), qPrintable(error));
        QVERIFY(onFirst.wait(-1));
        QVERIFY2(onFirst.failures().isEmpty(),
                 qPrintable(onFirst.failures().join(QLatin1Char('\n'))));

        // The second server's clients never noticed and went on after the kill.
        const QVector<LoadLog::Record> served = onSecond.records();
        for (const LoadLog::Record &record : served) {
            QCOMPARE(record.errors, QStringList());
            QVERIFY(record.done);
        }
        QVERIFY(applies(served) > beforeKill);
        QVector<LoadLog::Record> all = onFirst.records() + served;
        QCOMPARE(LoadCheck::acknowledgedPresent(second, all).join(QLatin1Char('\n')), QString());
        QCOMPARE(LoadCheck::consistent(second).join(QLatin1Char('\n')), QString());
    }
};

QTEST_GUILESS_MAIN(tst_TwoServers)
#include "tst_twoservers.moc"
