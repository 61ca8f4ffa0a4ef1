// The pick-and-copy window against a real server, over the items: the search
// boxes build the LIKE filter, an empty list cannot be picked from, and the
// chosen row's fields land in the target dataset.
#include "ServerFixture.h"
#include "client/data/DataModule.h"
#include "client/data/MessageService.h"
#include "client/masterdata/ComHelp.h"
#include "client/ui/DBGridEh.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString statement = QStringLiteral(
    "select H.*, T.TypeName as aHPLBMC from HP H left join Pub_ItemType T on H.HPLBID=T.ItemType");

// Items by number (BH, begins with) and name (PM, contains).
class TItemPick : public TfrmComHelp
{
public:
    // The two search boxes each carry a column in their tooltip, and the filter rows below show
    // the result: Edit1 with "BH" gives a begins-with match on BH, and Edit2 with "%PM" gives a
    // contains match on PM. The list runs on the data module's shared "Hp" dataset, which is
    // closed before its command text is replaced.
    explicit TItemPick(TData &data)
        : TfrmComHelp(data)
    {
        Edit1->setToolTip(QStringLiteral("BH"));
        Edit2->setToolTip(QStringLiteral("%PM"));
        dsList->SetDataSet(data.dataSet(QStringLiteral("Hp")));
        dsList->DataSet()->Close();
        dsList->DataSet()->SetCommandText(statement + QStringLiteral(" order by BH"));
    }
    // Rebuilds the statement on every open. "where 1=1" lets Filter be appended as it stands,
    // because each of its parts starts with " and"; an empty Filter lists every item, ordered by
    // number.
    void OpenData() override
    {
        DataSet *ds = dsList->DataSet();
        ds->Close();
        ds->SetCommandText(statement + QStringLiteral(" where 1=1") + Filter
                           + QStringLiteral(" order by BH"));
        ds->Open();
    }
};

} // namespace

class tst_ComHelp : public QObject
{
    Q_OBJECT
private:
    // The server, the temporary home folder and the data module live for the whole test case.
    // m_target is a client-only dataset parented to the test object, so Qt deletes it with the
    // test object.
    ServerFixture m_server;
    QTemporaryDir m_home;
    std::unique_ptr<TData> m_data;
    RecordingMessageService m_messages;
    DataSet *m_target = nullptr;

private Q_SLOTS:
    // The config file is written with the fixture's port before ConnectServer, so the data module
    // finds the local server. ConnectAct must return false here for the account to count as
    // opened. Logging in as SYS with an empty password must meet no refusal.
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_server.start(&error), qPrintable(error));
        MessageService::install(&m_messages);
        m_data = std::make_unique<TData>(m_home.path());
        QFile file(m_data->configPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("[login]\r\nhostname=127.0.0.1\r\nport=%1\r\n")
                       .arg(m_server.port())
                       .toUtf8());
        file.close();
        QVERIFY(m_data->ConnectServer(&m_data->cn));
        QString account = QStringLiteral("001");
        QVERIFY(!m_data->ConnectAct(account));
        QVERIFY(m_data->cn.Login(QStringLiteral("SYS"), QString()).refusal
                == SocketConnection::LoginResult::Refusal::None);

        // A bill line held on the client.
        m_target = new DataSet(this);
        // The target mimics a bill line. HPID and DJ get values only through explicit field pairs,
        // because the items carry ID and JJ instead.
        m_target->addField("HPID", FieldDataType::Integer);
        m_target->addField("BH", FieldDataType::String, 20);
        m_target->addField("PM", FieldDataType::String, 40);
        m_target->addField("DW", FieldDataType::String, 4);
        m_target->addField("DJ", FieldDataType::Float);
        m_target->CreateDataSet();
    }
    // Each test starts with exactly one posted target row. Its PM already holds the text of item
    // 0002, so pickCopiesChosenRow can check that copying an unchanged value fires no OnChange.
    void init()
    {
        m_messages.clear();
        m_target->EmptyDataSet();
        m_target->Append();
        m_target->FieldByName("PM")->SetAsString(QStringLiteral("夹心饼干"));
        m_target->Post();
    }
    void cleanupTestCase()
    {
        m_data.reset();
        MessageService::install(nullptr);
    }

    // Number text is matched at the start of BH and name text anywhere in PM. The parts follow box
    // order, and a quote typed in a box is doubled inside the SQL literal, so "a'b" becomes
    // '%a''b%'.
    void searchBoxesFilter_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("filter");
        QTest::newRow("empty boxes") << ""
                                     << ""
                                     << "";
        QTest::newRow("number begins with") << "01"
                                            << ""
                                            << " and BH like '01%'";
        QTest::newRow("name contains") << ""
                                       << "饼"
                                       << " and PM like '%饼%'";
        QTest::newRow("both, in box order") << "000"
                                            << "饼干"
                                            << " and BH like '000%' and PM like '%饼干%'";
        QTest::newRow("a quote is doubled") << ""
                                            << "a'b"
                                            << " and PM like '%a''b%'";
    }
    // A fresh window is built for each row, so Filter starts empty. The expected count is worked
    // out by the server from the same filter text, so the window has to list exactly those rows.
    // OK is enabled only when at least one row matches.
    void searchBoxesFilter()
    {
        QFETCH(QString, number);
        QFETCH(QString, name);
        QFETCH(QString, filter);
        TItemPick pick(*m_data);
        pick.show();
        pick.Edit1->setText(number);
        pick.Edit2->setText(name);
        QTest::keyClick(pick.Edit2, Qt::Key_Return); // Enter in a search box runs 查找
        QCOMPARE(pick.Filter, filter);
        // Drops the first line of the fixture's SQL output and trims the rest, which leaves the
        // count.
        const QString count = m_server.sql("select count(*) from HP where 1=1" + filter)
                                  .out.section('\n', 1)
                                  .trimmed();
        QCOMPARE(QString::number(pick.ListDataSet->RecordCount()), count);
        QCOMPARE(pick.btnOk->isEnabled(), count != "0");
    }

    // OK starts enabled because the unfiltered list has rows. "zzz" begins no item number, so the
    // list comes back empty and OK is disabled. Clicking the disabled button does nothing:
    // Selected stays false and the target is not put into Edit.
    void emptyListCannotBePicked()
    {
        TItemPick pick(*m_data);
        pick.show();
        QVERIFY(pick.btnOk->isEnabled());
        pick.Edit1->setText("zzz");
        pick.Find();
        QVERIFY(!pick.btnOk->isEnabled());
        pick.TargetDataSet = m_target;
        pick.btnOk->click();
        QVERIFY(!pick.Selected);
        QCOMPARE(m_target->State(), DataSetState::Browse);
    }

    // TargetFields and SourceFields are semicolon lists that pair up by position, and an empty
    // source entry means the field of the same name. So the first row copies ID into HPID and JJ
    // into DJ, which gives 7.5. With no pairs only fields sharing a name are copied, and DJ stays
    // empty.
    void pickCopiesChosenRow_data()
    {
        QTest::addColumn<QString>("targetFields");
        QTest::addColumn<QString>("sourceFields");
        QTest::addColumn<QString>("dj");
        QTest::newRow("pairs, same name when the source is missing") << "HPID;BH;PM;DW;DJ"
                                                                     << "ID;;;;JJ"
                                                                     << "7.5";
        QTest::newRow("no pairs: fields of the same name") << ""
                                                           << ""
                                                           << "";
    }
    // The pick is started through the grid's rowActivated signal. It must accept the dialog,
    // record the ID and number of item 0002, and leave the target in Edit, so the test itself has
    // to Post. HPID is checked only when pairs are given, because only the pairs map ID to it.
    void pickCopiesChosenRow()
    {
        QFETCH(QString, targetFields);
        QFETCH(QString, sourceFields);
        QFETCH(QString, dj);
        TItemPick pick(*m_data);
        pick.TargetDataSet = m_target;
        pick.TargetFields = targetFields;
        pick.SourceFields = sourceFields;
        pick.show();
        pick.Edit2->setText("饼干");
        pick.Find();
        QVERIFY(pick.ListDataSet->Locate("BH", "0002"));
        int pmChanges = 0;
        // The handler captures a local by reference, and the target outlives this function, so it
        // is removed right after the pick.
        m_target->FieldByName("PM")->SetOnChange([&](Field &) { ++pmChanges; });
        Q_EMIT pick.DBGrid1->rowActivated(); // what the grid reports on a double-click
        m_target->FieldByName("PM")->SetOnChange(nullptr);
        QVERIFY(pick.Selected);
        QCOMPARE(pick.result(), int(QDialog::Accepted));
        QCOMPARE(pick.SelectedID, QStringLiteral("2"));
        QCOMPARE(pick.SelectedBH, QStringLiteral("0002"));
        QCOMPARE(m_target->State(), DataSetState::Edit);
        m_target->Post();
        QCOMPARE(m_target->FieldByName("BH")->AsString(), QStringLiteral("0002"));
        QCOMPARE(m_target->FieldByName("PM")->AsString(), QStringLiteral("夹心饼干"));
        QCOMPARE(m_target->FieldByName("DW")->AsString(), QStringLiteral("袋"));
        QCOMPARE(m_target->FieldByName("DJ")->AsString(), dj);
        if (!targetFields.isEmpty()) {
            QCOMPARE(m_target->FieldByName("HPID")->AsString(), QStringLiteral("2"));
            QCOMPARE(pmChanges, 0); // it held the same text already
        }
        // The list dataset must be inactive once the pick has closed the window.
        QVERIFY(!pick.ListDataSet->Active()); // closed with the window
    }
};

QTEST_MAIN(tst_ComHelp)
#include "tst_comhelp.moc"
