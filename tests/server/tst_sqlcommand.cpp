// "qingsong-server sql": what operators and scripts read from it.
#include "ServerFixture.h"

#include <QTest>
#include <sqlite3.h>

namespace {

// Turns an account set back into what an earlier version made: Yes/No
// columns that may hold Null, text in code-point order, no schema version.
// Then gives item 9998 a Null.
bool makeEarlier(const QString &path)
{
    // makeEarlier returns true only if every step succeeded: each later step is joined with && to
    // done, so after a failure the steps that follow are skipped.
    sqlite3 *db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    // The whole script is one transaction. writable_schema lets it edit the stored CREATE
    // statements in sqlite_schema directly. The first replace applies only to tables and drops NOT
    // NULL DEFAULT 0 from the Yes/No columns. The second replace applies to every schema entry,
    // indexes included. user_version 0 reads as no schema version.
    const char *script
        = "BEGIN;"
          "PRAGMA writable_schema = ON;"
          "UPDATE sqlite_schema SET sql = replace(sql, 'BIT NOT NULL DEFAULT 0', 'BIT') "
          "WHERE type = 'table';"
          "UPDATE sqlite_schema SET sql = replace(sql, 'COLLATE ZH_NOCASE', 'COLLATE NOCASE');"
          "PRAGMA writable_schema = OFF;"
          "PRAGMA user_version = 0;"
          "COMMIT;";
    bool done = sqlite3_exec(db, script, nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close_v2(db);
    // A new connection reads the changed schema.
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    // REINDEX with a collation name rebuilds every index that uses NOCASE. This brings their
    // stored order into line with the collation their rewritten definitions now declare.
    done = done && sqlite3_exec(db, "REINDEX NOCASE", nullptr, nullptr, nullptr) == SQLITE_OK;
    // This Null in ZT is only accepted because the NOT NULL constraint was stripped above.
    done = done
           && sqlite3_exec(db,
                           "insert into HP (ID, BH, PM, HPLBID, ZT) values (9998, 'Z8', '旧', 3, "
                           "null)",
                           nullptr,
                           nullptr,
                           nullptr)
                  == SQLITE_OK;
    sqlite3_close_v2(db);
    return done;
}

} // namespace

// QtTest runs these private slots in declaration order, and all of them share m_server's data
// folder. Rows 9999 and 9998, the rewritten schema and the edited item name therefore stay in
// place for the slots that follow.
class tst_SqlCommand : public QObject
{
    Q_OBJECT
private:
    // sql(statement, account) runs the command against the folder and returns exitCode, out and
    // err. An empty account addresses the registry of account sets instead of one account set.
    ServerFixture m_server;

private Q_SLOTS:
    void initTestCase()
    {
        // init only; the sql command works on the files without a running server
        const auto init = ServerFixture::run({QStringLiteral("init"),
                                              QStringLiteral("--data"),
                                              m_server.dataDir(),
                                              QStringLiteral("--demo")});
        QVERIFY2(init.exitCode == 0, qPrintable(init.err));
    }

    void demoItemCount()
    {
        // The output is a header line plus one value line, so two lines remain once empty parts
        // are dropped. The demo's size is only checked against a range.
        const auto run = m_server.sql(QStringLiteral("select count(*) from HP"));
        QCOMPARE(run.exitCode, 0);
        const QStringList lines = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 2);
        const int items = lines.at(1).toInt();
        QVERIFY2(items >= 180 && items <= 260, qPrintable(run.out));
    }

    void formatsValues_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("output");
        // Columns are tab-separated under a header made of the aliases, Null is written as NULL,
        // and every row ends in a newline. Doubles print in shortest round-trip form, which is why
        // 0.1+0.2 shows as 0.30000000000000004.
        QTest::newRow("null, number and text")
            << QStringLiteral("select null as a, 0.1+0.2 as b, 1.5 as c, 'x' as d")
            << QStringLiteral("a\tb\tc\td\nNULL\t0.30000000000000004\t1.5\tx\n");
        // & and Chr are Jet-style. A tab or newline inside a value is written as a backslash
        // escape, so each row stays on one line and its columns stay split by tabs.
        QTest::newRow("tab and newline are escaped")
            << QStringLiteral("select 'a' & Chr(9) & 'b' & Chr(10) as t")
            << QStringLiteral("t\na\\tb\\n\n");
    }
    void formatsValues()
    {
        QFETCH(QString, statement);
        QFETCH(QString, output);
        const auto run = m_server.sql(statement);
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, output);
    }

    void datesAndBooleansFollowTheirColumns()
    {
        QVERIFY(m_server.sql(QStringLiteral("create table T_Fmt (RQ DATETIME, ZT BIT)")).exitCode
                == 0);
        // As a date serial, 46023.75 is 2026-01-01 plus 0.75 of a day, which is 18:00. The -1 is
        // Jet's true. The affected-row count is reported on err, leaving out free for results.
        const auto insert = m_server.sql(QStringLiteral("insert into T_Fmt values (46023.75, -1)"));
        QCOMPARE(insert.exitCode, 0);
        QVERIFY2(insert.err.contains(QStringLiteral("1 行受影响")), qPrintable(insert.err));
        const auto run = m_server.sql(QStringLiteral("select RQ, ZT from T_Fmt"));
        // Output follows the column type: the DATETIME value is printed as a date-time, and the
        // BIT value stays -1.
        QCOMPARE(run.out, QStringLiteral("RQ\tZT\n2026-01-01 18:00:00\t-1\n"));
    }

    void registry()
    {
        const auto run = m_server.sql(QStringLiteral(
                                          "select AccountNo, AccountName from Act_VXSys"),
                                      QString());
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, QStringLiteral("AccountNo\tAccountName\n001\t演示帐套\n"));
    }

    void errorsGoToStandardError_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("message");
        // The position counts characters from 1. In "select * from NoSuchTable" the first 14
        // characters are "select * from ", so the name starts at 15.
        QTest::newRow("sql error")
            << QStringLiteral("001") << QStringLiteral("select * from NoSuchTable")
            << QStringLiteral("找不到表或查询“NoSuchTable”（第 15 个字符处）");
        // In "select * form HP", "select * " is 9 characters, so "form" starts at character 10.
        QTest::newRow("syntax error, with its place")
            << QStringLiteral("001") << QStringLiteral("select * form HP")
            << QStringLiteral("语法错误：语句结束后还有多余的内容 “form”（第 10 个字符处）");
        // Reinserting the smallest existing ID duplicates the key, and the database's refusal is
        // reported as 记录重复.
        QTest::newRow("refused by the database")
            << QStringLiteral("001") << QStringLiteral("insert into HP (ID) select min(ID) from HP")
            << QStringLiteral("记录重复");
        QTest::newRow("unknown account set")
            << QStringLiteral("777") << QStringLiteral("select 1") << QStringLiteral("帐套 777");
    }
    void errorsGoToStandardError()
    {
        QFETCH(QString, account);
        QFETCH(QString, statement);
        QFETCH(QString, message);
        const auto run = m_server.sql(statement, account);
        // A failure gives a nonzero exit code, nothing on out, and its message on err.
        QVERIFY(run.exitCode != 0);
        QVERIFY(run.out.isEmpty());
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
    }

    void yesNoColumnsAreFalseUnlessSet()
    {
        // ZT is left out of the insert, so it takes its default of 0. Setting it to Null
        // afterwards must be refused.
        const auto insert = m_server.sql(
            QStringLiteral("insert into HP(ID,BH,PM,HPLBID) values (9999,'Z9','测试',3)"));
        QVERIFY2(insert.exitCode == 0, qPrintable(insert.err));
        QCOMPARE(m_server.sql(QStringLiteral("select ZT from HP where ID = 9999")).out,
                 QStringLiteral("ZT\n0\n"));
        const auto null = m_server.sql(QStringLiteral("update HP set ZT = null where ID = 9999"));
        QVERIFY(null.exitCode != 0);
        QVERIFY2(null.err.contains(QStringLiteral("不能为 Null")), qPrintable(null.err));
    }

    void accountSetOfAnEarlierVersionIsUpgradedWhenOpened()
    {
        // The file is rewritten directly, and the next sql call opens it. That call must restore
        // the current schema: the Null becomes 0 and NOT NULL applies again.
        QVERIFY(makeEarlier(m_server.dataDir() + QStringLiteral("/001/VxData.mdb")));
        QCOMPARE(m_server.sql(QStringLiteral("select ZT from HP where ID = 9998")).out,
                 QStringLiteral("ZT\n0\n"));
        // The item list's "使用中" tab finds it again.
        QCOMPARE(m_server
                     .sql(QStringLiteral("select count(*) from HP where ID = 9998 and ZT = false"))
                     .out,
                 QStringLiteral("Expr1000\n1\n"));
        const auto null = m_server.sql(QStringLiteral("update HP set ZT = null where ID = 9998"));
        QVERIFY2(null.err.contains(QStringLiteral("不能为 Null")), qPrintable(null.err));
    }

    void initKeepsExistingData()
    {
        // This renames the first item, and then init --demo runs again on the same folder. The
        // rename must survive, and the registry must still hold exactly one account set.
        QCOMPARE(m_server
                     .sql(QStringLiteral(
                         "update HP set PM = '改过的名称' where ID = (select min(ID) from HP)"))
                     .exitCode,
                 0);
        const auto again = ServerFixture::run({QStringLiteral("init"),
                                               QStringLiteral("--data"),
                                               m_server.dataDir(),
                                               QStringLiteral("--demo")});
        QCOMPARE(again.exitCode, 0);
        const auto run = m_server.sql(
            QStringLiteral("select count(*) from HP where PM = '改过的名称'"));
        QCOMPARE(run.out, QStringLiteral("Expr1000\n1\n"));
        QCOMPARE(m_server.sql(QStringLiteral("select count(*) from Act_VXSys"), QString()).out,
                 QStringLiteral("Expr1000\n1\n"));
    }
};

QTEST_GUILESS_MAIN(tst_SqlCommand)
#include "tst_sqlcommand.moc"
