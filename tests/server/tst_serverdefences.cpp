// What a client cannot do to the server: a request that fails in any way ends
// alone, and the server goes on answering everybody else.
#include "ServerFixture.h"
#include "common/Protocol.h"

#include <QCborArray>
#include <QCborMap>
#include <QTest>

using namespace Protocol;

namespace {

QCborMap command(const QString &provider, const QString &sql)
{
    QCborMap args;
    args.insert(Key::Provider, provider);
    args.insert(Key::Command, sql);
    return args;
}

} // namespace

class tst_ServerDefences : public QObject
{
    Q_OBJECT

private:
    ServerFixture m_server;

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
        auto other = m_server.connect(QStringLiteral("001"));
        QVERIFY(other);
        const auto reply = execute(*other, QStringLiteral("update HP set BZ = '可写' where ID = 1"));
        QVERIFY2(reply.ok, qPrintable(reply.error));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_server.start(&error), qPrintable(error));
    }

    void failedStatementLeavesTheAccountSetWritable_data()
    {
        QTest::addColumn<QString>("sql");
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
        const auto reply = execute(*client, sql);
        QVERIFY(!reply.ok);
        QVERIFY(!reply.error.isEmpty());
        othersCanStillWrite();
        // The client that failed goes on too.
        const auto after = open(*client, QStringLiteral("select BZ from HP where ID = 1"));
        QVERIFY2(after.ok, qPrintable(after.error));
    }
};

QTEST_GUILESS_MAIN(tst_ServerDefences)
#include "tst_serverdefences.moc"
