// The multi-select against a real server with the demo data: the kinds and
// their captions, "所有(0)" first and exclusive, pre-ticking from the passed
// list, the "GROUP" refusal of "所有(0)", the message when nothing is
// ticked, the result "(1,3)" with the names, and a list of 1,000 customers.
#include "ClientFixture.h"
#include "ServerFixture.h"
#include "client/data/DataModule.h"
#include "client/data/MessageService.h"
#include "client/masterdata/MultiSelect.h"

#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

class tst_MultiSelect : public QObject
{
    Q_OBJECT
private:
    ServerFixture m_server;
    QTemporaryDir m_home;
    std::unique_ptr<TData> m_data;
    // cleanup clears the recorded messages after each test, so each message count starts at zero.
    RecordingMessageService m_messages;

    // Reads one value from the server as text and is used to build the expected SelectedNames.
    QString name(const QString &sql) { return serverValue(*m_data, sql).toString(); }

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_server.start(&error), qPrintable(error));
        MessageService::install(&m_messages);
        m_data = connectedData(m_home.path(), m_server.port());
        QVERIFY(m_data);
    }

    // The count column holds SQL that counts the kind's table, so the expected list length follows
    // whatever data the server holds.
    void kinds_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("count");
        QTest::newRow("warehouses") << "STOCK"
                                    << "请选择仓库"
                                    << "select count(*) from CK";
        QTest::newRow("customers") << "CUST"
                                   << "请选择客户"
                                   << "select count(*) from KH";
        QTest::newRow("suppliers") << "GYS"
                                   << "请选择供应商"
                                   << "select count(*) from GYS";
        QTest::newRow("groups") << "GROUP"
                                << "请选择用户组"
                                << "select count(*) from AppUserGroup";
        QTest::newRow("members") << "VIP"
                                 << "请选择会员"
                                 << "select count(*) from VIP";
        QTest::newRow("items") << "ITEM"
                               << "请选择货品"
                               << "select count(*) from HP";
    }
    void kinds()
    {
        QFETCH(QString, kind);
        QFETCH(QString, caption);
        QFETCH(QString, count);
        TMultiSelectFrm dialog(*m_data, kind);
        QCOMPARE(dialog.windowTitle(), caption);
        // The list has one row more than the table because "所有(0)" sits at index 0, ahead of the
        // records.
        QCOMPARE(dialog.lstItems->count(), serverValue(*m_data, count).toInt() + 1);
        QCOMPARE(dialog.lstItems->item(0)->text(), QStringLiteral("所有(0)"));
        // With no list passed to the constructor, nothing starts ticked.
        QVERIFY(dialog.CheckedIDs().isEmpty());
    }

    void allIsExclusive()
    {
        TMultiSelectFrm dialog(*m_data, QStringLiteral("STOCK"), QStringLiteral("(1,3)"));
        QCOMPARE(dialog.CheckedIDs(), (QStringList{QStringLiteral("1"), QStringLiteral("3")}));
        // Entries read as name followed by the ID in brackets, and ID 1 sits at index 1.
        QCOMPARE(dialog.lstItems->item(1)->text(), QStringLiteral("总仓(1)"));
        // Ticking 0 clears the single entries, and ticking an entry clears 0: {1,3} becomes {0},
        // then {2}.
        dialog.SetChecked(QStringLiteral("0"), true);
        QCOMPARE(dialog.CheckedIDs(), QStringList{QStringLiteral("0")});
        dialog.SetChecked(QStringLiteral("2"), true);
        QCOMPARE(dialog.CheckedIDs(), QStringList{QStringLiteral("2")});
        // A previous choice of all with single entries keeps all.
        TMultiSelectFrm mixed(*m_data, QStringLiteral("STOCK"), QStringLiteral("(0,2)"));
        // The list "(0,2)" keeps only 0; the 2 is dropped.
        QCOMPARE(mixed.CheckedIDs(), QStringList{QStringLiteral("0")});
    }

    void result()
    {
        TMultiSelectFrm dialog(*m_data, QStringLiteral("CUST"));
        dialog.show();
        dialog.SetChecked(QStringLiteral("1"), true);
        dialog.SetChecked(QStringLiteral("3"), true);
        dialog.btnOk->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // IDs are joined with commas inside brackets. The names come from KH in the same order,
        // joined by a bare comma.
        QCOMPARE(dialog.SelectedIDs, QStringLiteral("(1,3)"));
        QCOMPARE(dialog.SelectedNames,
                 name(QStringLiteral("select MC from KH where ID = 1")) + QLatin1Char(',')
                     + name(QStringLiteral("select MC from KH where ID = 3")));
        QVERIFY(m_messages.messages.isEmpty());

        TMultiSelectFrm all(*m_data, QStringLiteral("GYS"));
        all.show();
        all.SetChecked(QStringLiteral("0"), true);
        all.btnOk->click();
        QCOMPARE(all.SelectedIDs, QStringLiteral("(0)"));
        // Choosing "所有(0)" alone gives "(0)" and the name without its bracketed ID.
        QCOMPARE(all.SelectedNames, QStringLiteral("所有"));
    }

    // Two ways Ok is refused: "所有(0)" for GROUP, with the dialog title as the caption, and nothing
    // ticked, where the title becomes the text and "信息" the caption.
    void refusals_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("tick");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("caption");
        QTest::newRow("all groups") << "GROUP"
                                    << "0"
                                    << "不能选择【所有(0)】"
                                    << "请选择用户组";
        QTest::newRow("nothing ticked") << "STOCK"
                                        << ""
                                        << "请选择仓库"
                                        << "信息";
    }
    void refusals()
    {
        QFETCH(QString, kind);
        QFETCH(QString, tick);
        QFETCH(QString, text);
        QFETCH(QString, caption);
        TMultiSelectFrm dialog(*m_data, kind);
        dialog.show();
        if (!tick.isEmpty())
            dialog.SetChecked(tick, true);
        dialog.btnOk->click();
        // A refused Ok leaves the dialog open with exactly one message and no result; reject then
        // closes it.
        QVERIFY(dialog.isVisible());
        QCOMPARE(m_messages.messages.size(), 1);
        QCOMPARE(m_messages.messages.first().text, text);
        QCOMPARE(m_messages.messages.first().caption, caption);
        QVERIFY(dialog.SelectedIDs.isEmpty());
        dialog.reject();
    }

    void thousandCustomers()
    {
        // Inserts IDs 5001 to 6000 with codes such as M5001. The rows are not removed afterwards.
        for (int i = 1; i <= 1000; ++i)
            QVERIFY(m_data->ExecSQL(
                QStringLiteral("insert into KH (ID, BH, MC, DQID) values (%1, 'M%1', '客户%1', 1)")
                    .arg(5000 + i)));
        const int customers = serverValue(*m_data, QStringLiteral("select count(*) from KH")).toInt();
        // More than 1000 because the existing customers are counted too.
        QVERIFY(customers > 1000);
        TMultiSelectFrm dialog(*m_data, QStringLiteral("CUST"), QStringLiteral("(5001,5200)"));
        QCOMPARE(dialog.lstItems->count(), customers + 1);
        // Both IDs are pre-ticked, including 5200 from the middle of the long list.
        QCOMPARE(dialog.CheckedIDs(), (QStringList{QStringLiteral("5001"), QStringLiteral("5200")}));
        dialog.SetChecked(QStringLiteral("0"), true);
        QCOMPARE(dialog.CheckedIDs(), QStringList{QStringLiteral("0")});
    }

    // Brackets and blanks are dropped and empty entries skipped, so " ( 1 , ,3 ) " gives 1 and 3.
    // Bare text without brackets is accepted, and an empty string gives an empty list.
    void ids_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("ids");
        QTest::newRow("two") << "(1,3)" << QStringList{"1", "3"};
        QTest::newRow("blanks") << " ( 1 , ,3 ) " << QStringList{"1", "3"};
        QTest::newRow("empty") << "" << QStringList{};
        QTest::newRow("no brackets") << "7" << QStringList{"7"};
    }
    void ids()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, ids);
        QCOMPARE(MultiSelectIDs(text), ids);
    }

    void cleanup() { m_messages.clear(); }
};

QTEST_MAIN(tst_MultiSelect)
#include "tst_multiselect.moc"
