// Ten users entering bills at once on one server: purchase receipts of five
// lines (every other one audited) and sales at the till, each through its
// window. Nothing that must be unique is handed out twice, every bill is
// whole, the ledger holds exactly the rows of the fully audited bills and
// every item's stock is what the acknowledged bills add up to.
//
// QINGSONG_LOAD_BILLS sets the bills per client (20 unless told, which keeps
// ./test short; scripts/durability-run enters 100 each).
#include "LoadRun.h"
#include "ServerFixture.h"

#include <QTest>

class tst_ConcurrentBills : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void tenClientsAtOnce_data()
    {
        // Numbers drawn when a bill is created, or only at its save inside
        // the save's transaction ("单号连续"); the till always draws at once.
        QTest::addColumn<bool>("gapFree");
        QTest::newRow("number at creation") << false;
        QTest::newRow("number at save") << true;
    }
    void tenClientsAtOnce()
    {
        QFETCH(bool, gapFree);
        ServerFixture server;
        QString error;
        QVERIFY2(server.start(&error), qPrintable(error));
        QCOMPARE(server
                     .sql(QStringLiteral("update CompanyInfo set fBoolean3 = %1")
                              .arg(gapFree ? -1 : 0))
                     .exitCode,
                 0);
        const int bills = qEnvironmentVariableIntValue("QINGSONG_LOAD_BILLS") > 0
                              ? qEnvironmentVariableIntValue("QINGSONG_LOAD_BILLS")
                              : 20;
        LoadClients clients;
        clients.start({server.port()}, 10, bills);
        QVERIFY(clients.wait(-1));
        QVERIFY2(clients.failures().isEmpty(),
                 qPrintable(clients.failures().join(QLatin1Char('\n'))));

        const QVector<LoadLog::Record> records = clients.records();
        int applies = 0;
        for (const LoadLog::Record &record : records) {
            QCOMPARE(record.unreadable, QStringList());
            QVERIFY(record.done);
            QCOMPARE(record.attempted, bills);
            QCOMPARE(record.bills.size(), bills);
            applies += record.applies;
        }
        QCOMPARE(LoadCheck::exactlyAcknowledged(server, records).join(QLatin1Char('\n')), QString());
        const QStringList problems = LoadCheck::consistent(server);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.mid(0, 8).join(QLatin1Char('\n'))));
        qInfo("10 clients, %d bills, %d saves and audits acknowledged", 10 * bills, applies);
    }
};

QTEST_GUILESS_MAIN(tst_ConcurrentBills)
#include "tst_concurrentbills.moc"
