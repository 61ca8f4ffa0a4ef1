// "qingsong-server check" over an account set's bills and stock ledger: each
// kind of damage is found and named, and a consistent account set passes.
#include "ServerFixture.h"

#include <QTest>

// Each test runs the server's check command as a separate process over the fixture's data
// directory and account set 001. Rows are added and removed through the fixture's sql helper, and
// each test empties the bill tables again so the next one starts from the demo alone.
class tst_BillCheck : public QObject
{
    Q_OBJECT
private:
    ServerFixture m_server;

    // Exit code 0 means the account set passed, and 1 means findings were printed on out, one per
    // line. The unknownAccountSet test shows that an account set which cannot be opened gives 2.
    ServerFixture::Run check()
    {
        return ServerFixture::run({QStringLiteral("check"),
                                   QStringLiteral("--data"),
                                   m_server.dataDir(),
                                   QStringLiteral("--account"),
                                   QStringLiteral("001")});
    }
    void sql(const QString &statement)
    {
        const auto run = m_server.sql(statement);
        // On failure, the message carries the statement together with the sql run's error output.
        QVERIFY2(run.exitCode == 0, qPrintable(statement + QLatin1Char('\n') + run.err));
    }

    // A fully audited purchase receipt CS2024050001 with two lines and its rows.
    void auditedReceipt()
    {
        // The header has uFlag 1. The draft case's message ("审核级别 0 未到 1 级") shows that level 1 is
        // the audit level at which check expects stock ledger rows.
        sql(QStringLiteral("insert into CGSHZB(ID,DJBH,RQ,uFlag,GYSID,CKID,CGLX) values "
                           "(2024050001,'CS2024050001',#2024-05-02#,1,1,1,2)"));
        sql(QStringLiteral("insert into CGSH(ZBID,HH,HPID,SL,DJ,DJBH) values "
                           "(2024050001,1,1,3,2,'CS2024050001')"));
        sql(QStringLiteral("insert into CGSH(ZBID,HH,HPID,SL,DJ,DJBH) values "
                           "(2024050001,2,2,4,1,'CS2024050001')"));
        for (int line = 1; line <= 2; ++line)
            sql(QStringLiteral(
                    "insert into Inv_ItemList(RQ,BillType,Flag,DJBH,HPID,HH,SL,DJ,CBDJ,"
                    "JE,CKID) values (#2024-05-02#,'CS',1,'CS2024050001',%1,%1,%2,1,1,1,1)")
                    .arg(line)
                    .arg(line + 2));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_server.initialise(&error), qPrintable(error));
    }

    void demoIsConsistent()
    {
        const auto run = check();
        QVERIFY2(run.exitCode == 0, qPrintable(run.out + run.err));
        auditedReceipt();
        const auto withBill = check();
        QVERIFY2(withBill.exitCode == 0, qPrintable(withBill.out + withBill.err));
        // Empties the ledger, lines and header so the findings rows start from the demo alone.
        sql(QStringLiteral("delete from Inv_ItemList"));
        sql(QStringLiteral("delete from CGSH"));
        sql(QStringLiteral("delete from CGSHZB"));
    }

    void findings_data()
    {
        QTest::addColumn<QStringList>("damage");
        QTest::addColumn<QString>("finding");
        QTest::newRow("line without header")
            << QStringList{QStringLiteral("delete from CGSHZB")}
            << QStringLiteral("CGSH：2 行明细的主表（ID=2024050001）不存在");
        QTest::newRow("bill without lines")
            << QStringList{QStringLiteral("delete from CGSH")}
            << QStringLiteral("CGSHZB：单据 CS2024050001（ID=2024050001）没有明细");
        QTest::newRow("ledger differs from lines")
            << QStringList{QStringLiteral("update CGSH set SL=9 where HH=2")}
            << QStringLiteral(
                   "库存帐：已审核单据 CS2024050001 应有 2 行库存记录，实有 2 行，内容不符");
        QTest::newRow("ledger row missing")
            << QStringList{QStringLiteral("delete from Inv_ItemList where HH=1")}
            << QStringLiteral(
                   "库存帐：已审核单据 CS2024050001 应有 2 行库存记录，实有 1 行，内容不符");
        QTest::newRow("ledger of a draft")
            << QStringList{QStringLiteral("update CGSHZB set uFlag=0")}
            << QStringLiteral("库存帐：单据 CS2024050001 审核级别 0 未到 1 级，却有 2 行库存记录");
        QTest::newRow("ledger of a bill gone")
            << QStringList{QStringLiteral("delete from CGSH"), QStringLiteral("delete from CGSHZB")}
            << QStringLiteral("库存帐：单据 CS2024050001 已不存在，还有 2 行库存记录");
        QTest::newRow("number used twice")
            << QStringList{QStringLiteral("insert into CGTHZB(ID,DJBH,uFlag) values "
                                          "(1,'CS2024050001',0)")}
            << QStringLiteral("单号 CS2024050001 重复：CGSHZB 与 CGTHZB");
        QTest::newRow("line number used twice")
            << QStringList{QStringLiteral("update CGSH set HH=1")}
            << QStringLiteral("CGSH：单据 CS2024050001 的行号 1 出现 2 次");
    }
    void findings()
    {
        QFETCH(QStringList, damage);
        QFETCH(QString, finding);
        auditedReceipt();
        for (const QString &statement : std::as_const(damage))
            sql(statement);
        const auto run = check();
        QCOMPARE(run.exitCode, 1);
        // Splitting on newlines means the finding must match a whole output line, not a substring.
        QVERIFY2(run.out.split(QLatin1Char('\n')).contains(finding), qPrintable(run.out));
        // CGTHZB is cleared too, because the "number used twice" row inserts into it.
        for (const char *table : {"Inv_ItemList", "CGSH", "CGSHZB", "CGTHZB"})
            sql(QStringLiteral("delete from %1").arg(QLatin1String(table)));
        // Confirms the cleanup removed every trace of the damage, so the next data row starts from
        // a passing account set.
        QCOMPARE(check().exitCode, 0);
    }

    void unknownAccountSet()
    {
        const auto run = ServerFixture::run({QStringLiteral("check"),
                                             QStringLiteral("--data"),
                                             m_server.dataDir(),
                                             QStringLiteral("--account"),
                                             QStringLiteral("../001")});
        // An account set named with a parent segment is refused with exit code 2 and the message
        // on err.
        QCOMPARE(run.exitCode, 2);
        QVERIFY(run.err.contains(QStringLiteral("帐套 ../001 不存在或无法打开")));
    }
};

QTEST_GUILESS_MAIN(tst_BillCheck)
#include "tst_billcheck.moc"
