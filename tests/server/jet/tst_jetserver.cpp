// Hostile statements sent to a real qingsong-server, before login and after:
// each is answered, with a result or a clear refusal, and the server goes on
// serving a bystander that was connected all along.
#include "ServerFixture.h"
#include "common/Protocol.h"

#include <QCborArray>
#include <QCborMap>
#include <QTest>

using namespace Protocol;

class tst_JetServer : public QObject
{
    Q_OBJECT

private:
    // Started once in initTestCase and checked with isRunning after each case, so a statement that
    // stopped the process fails the case that sent it.
    ServerFixture m_server;
    // Connected with "001" in initTestCase, unlike the bare connect() used before login; it
    // watches every case and, in refusedWrites, is also the writer.
    std::unique_ptr<WireClient> m_bystander;

    // The first row of a statement's result, its cells joined by "|", or
    // "error: " and the message.
    static QString firstRow(WireClient &client, const QString &provider, const QString &sql)
    {
        // The provider picks which database answers and the command carries the statement;
        // Op::Open is the call that returns rows.
        QCborMap arguments;
        arguments.insert(Key::Provider, provider);
        arguments.insert(Key::Command, sql);
        const WireClient::Reply reply = client.call(Op::Open, arguments);
        if (!reply.ok)
            return QStringLiteral("error: ") + reply.error;
        // The Rows entry is an array of rows, each an array of cells; only the first row is read,
        // so "select 1 + 1" becomes the single cell "2".
        const QCborArray rows = reply.result.toMap().value(Key::Rows).toArray();
        if (rows.isEmpty())
            return QStringLiteral("no rows");
        QStringList cells;
        for (const QCborValue &cell : rows.first().toArray())
            cells << (cell.isNull() ? QStringLiteral("NULL") : cell.toVariant().toString());
        return cells.join(QLatin1Char('|'));
    }

    // Sends the statement through Op::Execute to pTmp and reads no rows; the answer is "ok" or
    // "error: " plus the server's message.
    static QString executed(WireClient &client, const QString &sql)
    {
        QCborMap arguments;
        arguments.insert(Key::Provider, QStringLiteral("pTmp"));
        arguments.insert(Key::Command, sql);
        const WireClient::Reply reply = client.call(Op::Execute, arguments);
        return reply.ok ? QStringLiteral("ok") : QStringLiteral("error: ") + reply.error;
    }

    // An expected refusal only has to appear inside the answer (mid(7) drops the seven characters
    // of "error: "), so the server may add detail around it; any other answer must match exactly
    // after both are cut to 300 characters, keeping a long wrong answer out of the log.
    static void compareAnswer(const QString &answer, const QString &expected)
    {
        if (expected.startsWith(u"error: "))
            QVERIFY2(answer.startsWith(u"error: ") && answer.contains(expected.mid(7)),
                     qPrintable(answer.left(300)));
        else
            QCOMPARE(answer.left(300), expected);
    }

    // Run after each hostile statement: the process is still up and another session still gets a
    // correct answer, so the statement harmed neither the server nor a connection that had nothing
    // to do with it.
    void bystanderStillServed()
    {
        QVERIFY(m_server.isRunning());
        QCOMPARE(firstRow(*m_bystander, QStringLiteral("pTmp"), QStringLiteral("select 1 + 1")),
                 QStringLiteral("2"));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_server.start(&error), qPrintable(error));
        // Every later case uses this connection, so QtTest must run initTestCase first, which it
        // does.
        m_bystander = m_server.connect(QStringLiteral("001"));
        QVERIFY(m_bystander);
    }

    // Statements anyone may send before logging in, to the registry.
    void answeredBeforeLogin_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected");
        // "select 1" followed by 4,399 copies of "+1" adds 4,400 ones.
        QTest::newRow("4,400 ones added")
            << QStringLiteral("select 1") + QStringLiteral("+1").repeated(4399)
            << QStringLiteral("4400");
        // One "1 = 2", 98 more, then "or 1 = 1": 100 terms with only the last true, so the single
        // row has x = 1.
        QTest::newRow("an Or chain of 100 terms")
            << QStringLiteral("select 1 as x where 1 = 2")
                   + QStringLiteral(" or 1 = 2").repeated(98) + QStringLiteral(" or 1 = 1")
            << QStringLiteral("1");
        // The expected refusal is the one the translation tests give for an over-long chain, not
        // the syntax error at "from from" at the far end.
        QTest::newRow("a chain of 200,000 terms and a syntax error")
            << QStringLiteral("select 1") + QStringLiteral(" - 1").repeated(200000)
                   + QStringLiteral(" from from")
            << QStringLiteral("error: 语句太长");
        // 2 ^ 2000, 1e300 * 1e300, 1.7e308 + 1.7e308 and 1e308 * 10 all go past the largest
        // double, and all four rows expect the same refusal, whether or not a function such as
        // Round, Format or CStr receives the value.
        QTest::newRow("Round of a power too large for a number")
            << QStringLiteral("select Round(2 ^ 2000, 2) as x") << QStringLiteral("error: 溢出");
        QTest::newRow("Format of an infinite product")
            << QStringLiteral("select Format(1e300 * 1e300, '0.00') as x")
            << QStringLiteral("error: 溢出");
        QTest::newRow("CStr of an infinite sum")
            << QStringLiteral("select CStr(1.7e308 + 1.7e308) as x")
            << QStringLiteral("error: 溢出");
        QTest::newRow("a product past the largest number")
            << QStringLiteral("select 1e308 * 10 as x") << QStringLiteral("error: 溢出");
        // 1000 minus 300 ones leaves 700.
        QTest::newRow("300 subtractions")
            << QStringLiteral("select 1000") + QStringLiteral(" - 1").repeated(300)
            << QStringLiteral("700");
        // Unlike the 300 subtractions above, 200 divisions are refused, with the message the
        // translation tests give for an expression past what SQLite reads.
        QTest::newRow("divisions nested deeper than SQLite reads")
            << QStringLiteral("select 1") + QStringLiteral(" / 1").repeated(200)
            << QStringLiteral("error: 表达式太复杂");
    }
    void answeredBeforeLogin()
    {
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        // A new connection given no user, asking pAccountTemp, stands for a client that has not
        // logged in.
        auto client = m_server.connect();
        QVERIFY(client);
        compareAnswer(firstRow(*client, QStringLiteral("pAccountTemp"), sql), expected);
        bystanderStillServed();
    }

    // Writes Jet refuses, sent by a logged-in client through execute: refused
    // with the column named, and the rows stay as they were.
    void refusedWrites_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("message");
        QTest::newRow("ten thousand characters into a remark of forty")
            << QStringLiteral("update CK set BZ = Space(10000) where ID = 1")
            << QStringLiteral("字段“BZ”太小：最多容纳 40 个字符，要写入的内容有 10000 个字符");
        QTest::newRow("a long remark inserted")
            << QStringLiteral("insert into CK (ID, MC, BZ) values (99, '新仓', '%1')")
                   .arg(QString(41, QLatin1Char('x')))
            << QStringLiteral("字段“BZ”太小：最多容纳 40 个字符，要写入的内容有 41 个字符");
        QTest::newRow("thirty characters into a bill number of twelve")
            << QStringLiteral("insert into XSSKZB (ID, DJBH) values (99, String(30, 'X'))")
            << QStringLiteral("字段“DJBH”太小：最多容纳 12 个字符，要写入的内容有 30 个字符");
        QTest::newRow("Null into a Yes/No column")
            << QStringLiteral("update HP set ZT = Null where ID = 1")
            << QStringLiteral("是/否字段“ZT”不能为 Null");
        QTest::newRow("Null chosen for a Yes/No column")
            << QStringLiteral("update HP set ZT = iif(ID = 1, Null, 0) where ID = 1")
            << QStringLiteral("是/否字段“ZT”不能为 Null");
    }
    void refusedWrites()
    {
        QFETCH(QString, statement);
        QFETCH(QString, message);
        // Snapshot of the watched cells before the write, taken from the same connection that then
        // writes.
        const QString rowsBefore = firstRow(*m_bystander, QStringLiteral("pTmp"), watchedRows());
        compareAnswer(executed(*m_bystander, statement), QStringLiteral("error: ") + message);
        // Identical cells afterwards show the refused statement changed no row, not even part of
        // one.
        QCOMPARE(firstRow(*m_bystander, QStringLiteral("pTmp"), watchedRows()), rowsBefore);
        bystanderStillServed();
    }

    // A function that fails while a statement writes ends that statement in
    // SQLite's own way, its write lock released: the next writer goes on.
    void aFailedWriteLeavesNoLock()
    {
        // A second logged-in connection, so that one writer's failure can be tested against
        // another.
        auto writer = m_server.connect(QStringLiteral("001"));
        QVERIFY(writer);
        // Format of 2 ^ 2000 fails in the middle of the update, while the statement holds the
        // write.
        compareAnswer(executed(*writer,
                               QStringLiteral(
                                   "update HP set BZ = Format(2 ^ 2000, '0.00') where ID = 1")),
                      QStringLiteral("error: 溢出"));
        // The other connection writes the same row; this would stall or fail if the failed
        // statement had kept its lock.
        QCOMPARE(executed(*m_bystander, QStringLiteral("update HP set BZ = BZ where ID = 1")),
                 QStringLiteral("ok"));
        // The connection whose statement failed can write again too.
        QCOMPARE(executed(*writer, QStringLiteral("update HP set BZ = BZ where ID = 1")),
                 QStringLiteral("ok"));
    }

private:
    // One row of four cells covering what refusedWrites targets: BZ of CK row 1, the row counts of
    // CK and XSSKZB for the inserts, and ZT of HP row 1.
    static QString watchedRows()
    {
        return QStringLiteral("select (select BZ from CK where ID = 1), (select count(*) from CK), "
                              "(select count(*) from XSSKZB), (select ZT from HP where ID = 1)");
    }
};

QTEST_GUILESS_MAIN(tst_JetServer)
#include "tst_jetserver.moc"
