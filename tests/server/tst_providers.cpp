// Providers opened without command text run statements of their own: the
// joined and computed columns hold what the joins give, they are read-only,
// and the provider's own columns are written back to its table.
#include "ServerFixture.h"
#include "common/Protocol.h"

#include <QCborArray>
#include <QCborMap>
#include <QTest>

using namespace Protocol;

// One server and one client connected to account set 001 are shared by every test. The apply test
// renames a customer, so it comes after the join checks.
class tst_Providers : public QObject
{
    Q_OBJECT
private:
    ServerFixture m_server;
    std::unique_ptr<WireClient> m_client;

    // An empty command makes the server use the provider's own statement. On failure a warning is
    // logged and an empty map is returned, so later lookups yield nothing.
    QCborMap open(const QString &provider, const QString &command = QString())
    {
        QCborMap args;
        args.insert(Key::Provider, provider);
        args.insert(Key::Command, command);
        const auto reply = m_client->call(Op::Open, args);
        if (!reply.ok)
            qWarning() << provider << command << reply.error;
        return reply.result.toMap();
    }
    // Returns the first column of the first row. An empty result gives an undefined value, so
    // toInteger(-1) reads it as -1.
    QCborValue scalar(const QString &sql)
    {
        return open(QStringLiteral("pTmp"), sql).value(Key::Rows).toArray().at(0).toArray().at(0);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_server.start(&error), qPrintable(error));
        m_client = m_server.connect(QStringLiteral("001"));
        QVERIFY(m_client);
    }

    void joinedColumnsHoldWhatTheJoinsGive_data()
    {
        QTest::addColumn<QString>("provider");
        QTest::addColumn<QString>("key");    // a row of the provider's table
        QTest::addColumn<QString>("column"); // joined or computed
        QTest::addColumn<QString>("value");  // what it should hold for that row, %1 the key
        // In each row, key finds one demo row of the provider's table, and value, with %1 set to
        // that ID, computes what the joined or computed column should show.
        QTest::newRow("customer's area")
            << QStringLiteral("pKh") << QStringLiteral("select min(ID) from KH where DQID > 0")
            << QStringLiteral("aDQMC")
            << QStringLiteral("select D.MC from KH K, DQ D "
                              "where K.DQID = D.ID and K.ID = %1");
        QTest::newRow("customer's actual debt")
            << QStringLiteral("pKh") << QStringLiteral("select max(ID) from KH")
            << QStringLiteral("aSJJE")
            << QStringLiteral("select QMJE - YXJE from KH where ID = %1");
        QTest::newRow("supplier's area")
            << QStringLiteral("pGys") << QStringLiteral("select min(ID) from GYS where DQID > 0")
            << QStringLiteral("aDQMC")
            << QStringLiteral("select D.MC from GYS G, DQ D where G.DQID = D.ID and G.ID = %1");
        QTest::newRow("item's category")
            << QStringLiteral("pHp") << QStringLiteral("select min(ID) from HP")
            << QStringLiteral("aHPLBMC")
            << QStringLiteral("select C.TypeName from HP H, Pub_ItemType C "
                              "where H.HPLBID = C.ItemType and H.ID = %1");
        // aYHL turns the boolean YHL into text. The two rows check both outcomes, bank and cash.
        QTest::newRow("account's kind, a bank")
            << QStringLiteral("pZh") << QStringLiteral("select min(ID) from ZH where YHL = true")
            << QStringLiteral("aYHL")
            << QStringLiteral("select '银行存款类' from ZH where ID = %1");
        QTest::newRow("account's kind, cash")
            << QStringLiteral("pZh") << QStringLiteral("select min(ID) from ZH where YHL = false")
            << QStringLiteral("aYHL") << QStringLiteral("select '现金类' from ZH where ID = %1");
        QTest::newRow("settlement method's account")
            << QStringLiteral("pSfkfs")
            << QStringLiteral("select min(ID) from SFKFS where ZHID > 0") << QStringLiteral("aZHMC")
            << QStringLiteral("select Z.MC from SFKFS S, ZH Z where S.ZHID = Z.ID and S.ID = %1");
        QTest::newRow("category's kind")
            << QStringLiteral("pSrzclb") << QStringLiteral("select min(ID) from SRZCLB")
            << QStringLiteral("aSRL")
            << QStringLiteral("select iif(SRL, '收入类', '支出类') from SRZCLB where ID = %1");
        QTest::newRow("warehouse's department")
            << QStringLiteral("pCk") << QStringLiteral("select min(ID) from CK where BMID > 0")
            << QStringLiteral("bmmc")
            << QStringLiteral("select B.MC from CK C, BM B where C.BMID = B.ID and C.ID = %1");
    }
    void joinedColumnsHoldWhatTheJoinsGive()
    {
        QFETCH(QString, provider);
        QFETCH(QString, key);
        QFETCH(QString, column);
        QFETCH(QString, value);
        // For example, "customer's area" takes the smallest KH ID with an area and looks up that
        // area's MC. Both lookups must find a row, or the demo lacks data for the case.
        const qint64 id = scalar(key).toInteger(-1);
        QVERIFY2(id >= 0, "the demo has a row for the case");
        const QCborValue expected = scalar(value.arg(id));
        QVERIFY(!expected.isNull());

        const QCborMap result = open(provider);
        const QCborArray columns = result.value(Key::Columns).toArray();
        int idColumn = -1, wanted = -1;
        for (int i = 0; i < columns.size(); ++i) {
            const QCborMap info = columns.at(i).toMap();
            const QString name = info.value(Key::Name).toString();
            // The else-if below checks ID only when it is not the wanted column, so ID must stay
            // writable.
            if (name == u"ID")
                idColumn = i;
            if (name == column) {
                wanted = i;
                QVERIFY2(info.value(Key::ReadOnly).toBool(), "a joined column is never written");
            } else if (name == u"ID") {
                QVERIFY(!info.value(Key::ReadOnly).toBool());
            }
        }
        QVERIFY(idColumn >= 0 && wanted >= 0);
        bool found = false;
        // The provider's row whose ID matches must carry the value computed by the hand-written
        // join. found ensures the row was actually present.
        for (const QCborValue &row : result.value(Key::Rows).toArray()) {
            if (row.toArray().at(idColumn).toInteger() == id) {
                QCOMPARE(row.toArray().at(wanted).toVariant(), expected.toVariant());
                found = true;
            }
        }
        QVERIFY(found);
    }

    void applyThroughTheProviderWritesItsTable()
    {
        // Renames the first customer with an area. Fields marks ID as both updated and the where
        // key, and MC as updated.
        const qint64 id = scalar(QStringLiteral("select min(ID) from KH where DQID > 0")).toInteger();
        QCborMap field;
        field.insert(Key::Name, QStringLiteral("ID"));
        field.insert(Key::Update, true);
        field.insert(Key::Where, true);
        QCborMap name;
        name.insert(Key::Name, QStringLiteral("MC"));
        name.insert(Key::Update, true);
        QCborMap changed;
        changed.insert(QStringLiteral("MC"), QStringLiteral("改名客户"));
        QCborMap original;
        original.insert(QStringLiteral("ID"), id);
        QCborMap record;
        // A Modify record gives the new MC in New and the key's old value in Old. With MaxErrors
        // 0, the reply must report ErrorCount 0.
        record.insert(Key::Kind, QString(RecordKind::Modify));
        record.insert(Key::New, changed);
        record.insert(Key::Old, original);
        QCborMap args;
        args.insert(Key::Provider, QStringLiteral("pKh"));
        args.insert(Key::MaxErrors, 0);
        args.insert(Key::Fields, QCborArray{field, name});
        args.insert(Key::Records, QCborArray{record});
        const auto reply = m_client->call(Op::Apply, args);
        QVERIFY2(reply.ok, qPrintable(reply.error));
        QCOMPARE(reply.result.toMap().value(Key::ErrorCount).toInteger(), 0);
        // Reading KH directly confirms the change reached the provider's own table, not only its
        // result set.
        QCOMPARE(scalar(QStringLiteral("select MC from KH where ID = %1").arg(id)).toString(),
                 QStringLiteral("改名客户"));
    }
};

QTEST_GUILESS_MAIN(tst_Providers)
#include "tst_providers.moc"
