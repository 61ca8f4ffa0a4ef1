// An account set placed on PostgreSQL by "init --postgres", served by a real
// server: the same demo rows as on SQLite, the same refusals, and a clear
// answer when its database cannot be reached.
#include "PostgresScratch.h"
#include "ServerFixture.h"
#include "common/Protocol.h"

#include <QCborArray>
#include <QCborMap>
#include <QFile>
#include <QTest>

using namespace Protocol;

// Two fixtures serve the same demo, one on PostgreSQL and one in SQLite. Each comparison reads
// through both and compares the CBOR row arrays exactly.
class tst_PostgresAccount : public QObject
{
    Q_OBJECT

private:
    // Held by pointer so the last test can drop the scratch database while the server keeps
    // running.
    std::unique_ptr<PostgresScratch> m_database;
    ServerFixture m_postgres; // account set 001 on PostgreSQL
    ServerFixture m_sqlite;   // the same demo in its SQLite file

    // Builds the argument map used by both Op::Open and Op::Execute: a provider name plus its
    // command text.
    static QCborMap args(const QString &provider, const QString &command)
    {
        QCborMap map;
        map.insert(Key::Provider, provider);
        map.insert(Key::Command, command);
        return map;
    }

    // The reply's error is copied out only when a pointer is given. If the reply has no Rows, the
    // array comes back empty.
    static QCborArray rows(WireClient &client, const QString &command, QString *error = nullptr)
    {
        const auto reply = client.call(Op::Open, args(QStringLiteral("pTmp"), command), 30000);
        if (error)
            *error = reply.error;
        return reply.result.toMap().value(Key::Rows).toArray();
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_database = std::make_unique<PostgresScratch>(QStringLiteral("pgaccount"));
        QVERIFY2(m_database->isValid(), qPrintable(m_database->error()));
        // The init options must be set before start, so that initialisation places account set 001
        // on PostgreSQL using the scratch database's conninfo.
        m_postgres.setInitOptions({QStringLiteral("--postgres"), m_database->conninfo()});
        QString error;
        QVERIFY2(m_postgres.start(&error), qPrintable(error));
        QVERIFY2(m_sqlite.start(&error), qPrintable(error));
    }

    void descriptorKeepsNoPassword()
    {
        // The PostgreSQL account set keeps only a descriptor with Kind=postgres and no password
        // entry. No VxData.mdb file is created beside it.
        QFile descriptor(m_postgres.dataDir() + QStringLiteral("/001/Store.ini"));
        QVERIFY(descriptor.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(descriptor.readAll());
        QVERIFY(text.contains(QStringLiteral("Kind=postgres")));
        QVERIFY(!text.contains(QStringLiteral("password"), Qt::CaseInsensitive));
        QVERIFY(!QFile::exists(m_postgres.dataDir() + QStringLiteral("/001/VxData.mdb")));
    }

    void passwordIsNeverWritten()
    {
        // Initialising into a separate directory keeps m_postgres untouched. A conninfo carrying a
        // password must fail before any descriptor is written.
        const auto run = ServerFixture::run(
            {QStringLiteral("init"),
             QStringLiteral("--data"),
             m_postgres.dataDir() + QStringLiteral("-other"),
             QStringLiteral("--postgres"),
             m_database->conninfo() + QStringLiteral(" password=secret")});
        QVERIFY(run.exitCode != 0);
        QVERIFY2(run.err.contains(QStringLiteral("连接串中不能写口令")), qPrintable(run.err));
        QVERIFY(!QFile::exists(m_postgres.dataDir() + QStringLiteral("-other/001/Store.ini")));
    }

    void demoRowsAreThoseOfSqlite_data()
    {
        QTest::addColumn<QString>("statement");
        // The rows cover plain text, a left join, binary picture data, member dates, company
        // settings and a bare count.
        QTest::newRow("items") << "select BH, PM, GG, ZJM from HP order by BH";
        QTest::newRow("users") << "select ID, uCode, uName from AppUser order by ID";
        QTest::newRow("customers by area")
            << "select K.BH, K.MC, D.MC from KH K left join DQ D on D.ID = K.DQID order by K.BH";
        QTest::newRow("item pictures") << "select ID, Ext, pict from hp_pict order by ID";
        QTest::newRow("members") << "select VIPName, dBirthDay, iBPile from VIP order by ID";
        QTest::newRow("company") << "select fCompanyName, fAuditNum, fBeginDate from CompanyInfo";
        QTest::newRow("rights") << "select count(*) from Sys_GroupFuncRight";
    }
    void demoRowsAreThoseOfSqlite()
    {
        QFETCH(QString, statement);
        auto onPostgres = m_postgres.connect(QStringLiteral("001"));
        auto onSqlite = m_sqlite.connect(QStringLiteral("001"));
        QVERIFY(onPostgres && onSqlite);
        QString error;
        const QCborArray expected = rows(*onSqlite, statement, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        const QCborArray actual = rows(*onPostgres, statement, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // Guards against both sides returning nothing, which would make the comparison pass
        // trivially.
        QVERIFY(!expected.isEmpty());
        QCOMPARE(actual, expected);
    }

    // Names PostgreSQL keeps for itself, text with backslashes and quotes,
    // dates far before and after today: written and read back alike.
    void awkwardNamesAndValuesComeBackAlike_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::newRow("names") << "select [User], [Send] from [Order] order by [Select]";
        // After C++ escaping, the SQL literal is 'a\b''c"', which stands for the value a\b'c"
        // inserted by the setup below. In the next row, 'a\%' puts a backslash before the
        // wildcard.
        QTest::newRow("backslash and quotes")
            << "select [Select] from [Order] where [User] = 'a\\b''c\"'";
        QTest::newRow("like over a backslash")
            << "select [Select] from [Order] where [User] like 'a\\%'";
        QTest::newRow("dates before 1900 and after 2100")
            << "select Year([Send]), Month([Send]), [Send] + 1 from [Order] order by [Send]";
        QTest::newRow("a date compared")
            << "select [Select] from [Order] where [Send] < #1900-01-01#";
    }
    void awkwardNamesAndValuesComeBackAlike()
    {
        QFETCH(QString, statement);
        auto onPostgres = m_postgres.connect(QStringLiteral("001"));
        auto onSqlite = m_sqlite.connect(QStringLiteral("001"));
        QVERIFY(onPostgres && onSqlite);
        // The table uses bracketed reserved names. Its two rows carry dates in 1850 and 2150, and
        // the user texts differ only in case and quotes.
        const QStringList setup{
            QStringLiteral(
                "create table [Order] ([User] text(20), [Send] datetime, [Select] integer)"),
            QStringLiteral("insert into [Order] values ('a\\b''c\"', #1850-03-01#, 1)"),
            QStringLiteral("insert into [Order] values ('A\\B', #2150-12-31 23:59:59#, 2)"),
        };
        for (WireClient *client : {onPostgres.get(), onSqlite.get()}) {
            for (const QString &sql : setup) {
                // The same setup runs on both back ends, so the expected rows come from SQLite's
                // answer to identical data.
                const auto reply = client->call(Op::Execute, args(QStringLiteral("pTmp"), sql));
                QVERIFY2(reply.ok, qPrintable(reply.error + QStringLiteral("\n") + sql));
            }
        }
        QString error;
        const QCborArray expected = rows(*onSqlite, statement, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        const QCborArray actual = rows(*onPostgres, statement, &error);
        // The table is dropped before the PostgreSQL error is checked. A failing QVERIFY returns
        // from the test, so checking first would leave [Order] behind for the next data row.
        for (WireClient *client : {onPostgres.get(), onSqlite.get()})
            client->call(Op::Execute,
                         args(QStringLiteral("pTmp"), QStringLiteral("drop table [Order]")));
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY(!expected.isEmpty());
        QCOMPARE(actual, expected);
    }

    // Only SYS reads or changes the passwords; PostgreSQL cannot read the
    // column as Null, so what names it is refused.
    void passwordsStayWithSys_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<bool>("query");
        // The query column chooses Op::Open for a select and Op::Execute for an update.
        QTest::newRow("read") << "select uPassword from AppUser where ID = 1" << true;
        QTest::newRow("change") << "update AppUser set uPassword = 'x' where ID = 1" << false;
    }
    void passwordsStayWithSys()
    {
        QFETCH(QString, statement);
        QFETCH(bool, query);
        // Connects as user 001 with password 123, who must be refused both the read and the
        // change.
        auto clerk = m_postgres.connect(QStringLiteral("001"),
                                        QStringLiteral("001"),
                                        QStringLiteral("123"));
        QVERIFY(clerk);
        const auto reply = clerk->call(query ? Op::Open : Op::Execute,
                                       args(QStringLiteral("pTmp"), statement));
        QVERIFY(!reply.ok);
        // connect with only the account set is the SYS connection, which must be allowed the same
        // statement.
        auto sys = m_postgres.connect(QStringLiteral("001"));
        QVERIFY(sys);
        const auto allowed = sys->call(query ? Op::Open : Op::Execute,
                                       args(QStringLiteral("pTmp"), statement));
        QVERIFY2(allowed.ok, qPrintable(allowed.error));
        // Clears the password written by the change row, so later connections on this fixture are
        // not affected by it.
        if (!query)
            sys->call(Op::Execute,
                      args(QStringLiteral("pTmp"),
                           QStringLiteral("update AppUser set uPassword = '' where ID = 1")));
    }

    // Last: the database goes away under the running server.
    void unreachableDatabaseIsToldAtConnectAct()
    {
        // Ends every other session on the scratch database, including the server's, so that it can
        // be dropped. Because m_database is null after the reset, this slot must stay last.
        QVERIFY(m_database->exec(
            QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                           "WHERE datname = current_database() AND pid <> pg_backend_pid()")));
        m_database.reset(); // dropped
        auto client = m_postgres.connect();
        QVERIFY(client);
        QCborMap select;
        select.insert(Key::AccountNo, QStringLiteral("001"));
        // Selecting the account set is where the missing database shows up: the reply fails with a
        // message naming account set 001.
        const auto reply = client->call(Op::ConnectAct, select);
        QVERIFY(!reply.ok);
        QVERIFY2(reply.error.startsWith(QStringLiteral("帐套 001 的数据库暂时无法使用")),
                 qPrintable(reply.error));
        // The server itself goes on serving.
        const auto date = client->call(Op::GetServerDate, {});
        // After the failure, a call that needs no account set still succeeds on the same client.
        QVERIFY2(date.ok, qPrintable(date.error));
    }
};

QTEST_GUILESS_MAIN(tst_PostgresAccount)
#include "tst_postgresaccount.moc"
