// The connection when its server goes away and comes back: each request that
// cannot be carried fails with a message saying so, the next one connects
// again and selects the same account set, an unapplied change stays pending,
// and a transaction cut off by the loss is not continued on a new connection.
#include "ClientFixture.h"
#include "ServerFixture.h"
#include "client/data/DataModule.h"
#include "client/data/MessageService.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

// Closes the scratch dataset before setting new command text, so a query left open by an earlier
// call is not reused. Returns the first column as text. A failing Open propagates out of this
// function, which the reconnect tests catch as DataError.
QString valueOf(TData &data, const QString &sql)
{
    DataSet *scratch = data.GetTmpDataSet();
    scratch->Close();
    scratch->SetCommandText(sql);
    scratch->Open();
    const QString value = scratch->Fields().at(0)->AsString();
    scratch->Close();
    return value;
}

} // namespace

// One server and one client connection serve every test. A test may kill the server, and init
// restarts it before the next test begins.
class tst_Reconnect : public QObject
{
    Q_OBJECT
private:
    ServerFixture m_server;
    QTemporaryDir m_home;
    std::unique_ptr<TData> m_data;
    RecordingMessageService m_messages;

    // Each request kind as a window makes it; all need the account set.
    using Request = std::function<void(TData &)>;
    // Any kind other than "open" and "execute" asks for the server date. The update sets BZ to
    // itself, so it changes no stored value whether or not a row has ID 0.
    static Request request(const QString &kind)
    {
        if (kind == u"open")
            return [](TData &data) { valueOf(data, QStringLiteral("select count(*) from HP")); };
        if (kind == u"execute")
            return [](TData &data) {
                DataSet *scratch = data.GetTmpDataSet();
                scratch->Close();
                scratch->SetCommandText(QStringLiteral("update HP set BZ = BZ where ID = 0"));
                scratch->Execute();
            };
        return [](TData &data) { data.GetServerDate(); };
    }

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_server.start(&error), qPrintable(error));
        MessageService::install(&m_messages);
        m_data = connectedData(m_home.path(), m_server.port());
        QVERIFY(m_data);
    }
    void cleanupTestCase()
    {
        m_data.reset();
        MessageService::install(nullptr);
    }
    void init()
    {
        if (!m_server.isRunning()) {
            QString error;
            QVERIFY2(m_server.restart(&error), qPrintable(error));
        }
    }

    void requestsFailWhileTheServerIsGoneAndWorkWhenItIsBack_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("open") << "open";
        QTest::newRow("execute") << "execute";
        QTest::newRow("server date") << "date";
    }
    // The request runs once before the kill, to show it works. Both attempts while the server is
    // down must throw with the disconnect text, so a failed attempt to reconnect fails the same
    // way. After the restart, the same module runs the request again on account set 001.
    void requestsFailWhileTheServerIsGoneAndWorkWhenItIsBack()
    {
        QFETCH(QString, kind);
        const Request run = request(kind);
        run(*m_data);
        QVERIFY(m_server.kill());
        for (int attempt = 0; attempt < 2; ++attempt) {
            try {
                run(*m_data);
                QFAIL("a request without a server succeeded");
            } catch (const DataError &error) {
                QVERIFY2(error.message().contains(QStringLiteral("连接已断开")),
                         qPrintable(error.message()));
            }
        }
        QString error;
        QVERIFY2(m_server.restart(&error), qPrintable(error));
        // The new connection works on the account set chosen at login.
        run(*m_data);
        QCOMPARE(m_data->cn.AccountNo(), QStringLiteral("001"));
        QVERIFY(m_data->cn.Connected());
    }

    void aRestartBetweenRequestsGoesUnnoticed()
    {
        // The server restarts while no request is in flight, and the next query reconnects and
        // reads the same count without an error.
        const QString before = valueOf(*m_data, QStringLiteral("select count(*) from HP"));
        QString error;
        QVERIFY2(m_server.restart(&error), qPrintable(error));
        QCOMPARE(valueOf(*m_data, QStringLiteral("select count(*) from HP")), before);
    }

    // The edit is posted locally, then applied while the server is down: the apply throws, but the
    // change stays counted and the field keeps the new text. After the restart the same apply
    // returns 0, clears the change, and the text is stored in HP.
    void aFailedApplyKeepsTheChangePending()
    {
        DataSet *hp = m_data->dataSet(QStringLiteral("Hp"));
        hp->Close();
        hp->SetCommandText(
            QStringLiteral("select H.*, C.TypeName as aHPLBMC from HP H left join "
                           "Pub_ItemType C on H.HPLBID = C.ItemType where H.ID = 1"));
        hp->Open();
        QCOMPARE(hp->RecordCount(), 1);
        hp->Edit();
        hp->FieldByName(QStringLiteral("BZ"))->SetAsString(QStringLiteral("断线时改的"));
        hp->Post();
        QVERIFY(m_server.kill());
        QVERIFY_THROWS_EXCEPTION(DataError, hp->ApplyUpdates(0));
        QCOMPARE(hp->ChangeCount(), 1);
        QCOMPARE(hp->FieldByName(QStringLiteral("BZ"))->AsString(), QStringLiteral("断线时改的"));

        QString error;
        QVERIFY2(m_server.restart(&error), qPrintable(error));
        QCOMPARE(hp->ApplyUpdates(0), 0);
        QCOMPARE(hp->ChangeCount(), 0);
        hp->Close();
        QCOMPARE(valueOf(*m_data, QStringLiteral("select BZ from HP where ID = 1")),
                 QStringLiteral("断线时改的"));
    }

    // A restart inside the scope drops the first insert with the old connection. The second insert
    // is refused instead of running outside any transaction, the commit throws, and once the scope
    // ends no transaction is open and T_Cut is empty.
    void aTransactionCutOffIsNotContinued()
    {
        QVERIFY(m_data->ExecSQL(QStringLiteral("create table T_Cut (ID integer)")));
        {
            TransactionScope scope(m_data->cn);
            QVERIFY(m_data->ExecSQL(QStringLiteral("insert into T_Cut (ID) values (1)")));
            QString error;
            QVERIFY2(m_server.restart(&error), qPrintable(error));
            // The rest of the group would run on its own on a new connection.
            QVERIFY(!m_data->ExecSQL(QStringLiteral("insert into T_Cut (ID) values (2)")));
            QVERIFY_THROWS_EXCEPTION(DataError, scope.Commit());
        }
        QVERIFY(!m_data->cn.InTransaction());
        QCOMPARE(valueOf(*m_data, QStringLiteral("select count(*) from T_Cut")),
                 QStringLiteral("0"));
    }

    // A separate module on the same home folder: after an explicit Close, a request throws rather
    // than connecting again.
    void aClosedConnectionStaysClosed()
    {
        TData data(m_home.path());
        QVERIFY(data.ConnectServer(&data.cn));
        data.cn.Close();
        QVERIFY_THROWS_EXCEPTION(DataError, data.GetServerDate());
        QVERIFY(!data.cn.Connected());
    }
};

QTEST_GUILESS_MAIN(tst_Reconnect)
#include "tst_reconnect.moc"
