// The department tree window against a real server: the company's name on
// the root, a new department under the selected one with the next key, the
// key clash, the root and departments in use that cannot be deleted, and the
// pick in select mode.
#include "ClientFixture.h"
#include "ServerFixture.h"
#include "client/data/DataModule.h"
#include "client/data/MessageService.h"
#include "client/masterdata/DepartTree.h"
#include "client/security/SystemFunctionRight.h"
#include "client/ui/DBEdit.h"
#include "client/ui/DBTreeView.h"
#include "client/ui/ModalService.h"

#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

using Button = MessageService::Button;

// Test class for the department window. The server is started once for the whole class. Each test
// gets a fresh window from init, and cleanup deletes every BM row above ID 7, so each test starts
// from the same seven rows.
class tst_Departments : public QObject
{
    Q_OBJECT
private:
    // Started once in initTestCase. Its sql() reads and changes rows without going through the
    // window.
    ServerFixture m_server;
    QTemporaryDir m_home;
    std::unique_ptr<TData> m_data;
    TSystemFunctionRight m_rights;
    // Installed as the global message service, so the tests can read the texts shown and queue the
    // answers to questions.
    RecordingMessageService m_messages;
    // Rebuilt in init for every test. remove() replaces it after inserting a row, so that the new
    // window's tree loads that row.
    std::unique_ptr<TDepartFrm> m_win;

    QString value(const QString &statement)
    {
        // Drops the first line of the trimmed tool output and returns the rest. A one-row,
        // one-column result comes back as its bare value, e.g. "x\n3" gives "3".
        return m_server.sql(statement).out.trimmed().section(QLatin1Char('\n'), 1);
    }
    // Makes the tree node for key current and checks that the department data set followed it, so
    // later steps act on that record. A failed QVERIFY or QCOMPARE here returns only from this
    // helper, not from the calling test.
    void select(const QString &key)
    {
        QTreeWidgetItem *node = m_win->stDBTree1->NodeForKey(key);
        QVERIFY(node);
        m_win->stDBTree1->setCurrentItem(node);
        QCOMPARE(m_win->dsBm->FieldByName("ID")->AsString(), key);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_server.start(&error), qPrintable(error));
        // The message service and scripted modals are set up before any window is built, so no
        // real dialog ever blocks a test.
        MessageService::install(&m_messages);
        ModalService::setScripted(true);
        m_data = connectedData(m_home.path(), m_server.port());
        QVERIFY(m_data);
        m_rights.LoadSettings(*m_data);
    }
    void init()
    {
        // Both the recorded texts and any answers left unused by the previous test are cleared.
        m_messages.clear();
        m_messages.answers.clear();
        ModalService::reset();
        m_win = std::make_unique<TDepartFrm>(*m_data, m_rights);
        m_win->resize(900, 560);
        m_win->show();
        QVERIFY(m_win->dsBm->Active());
    }
    void cleanup()
    {
        // The window is destroyed before its rows are deleted behind it.
        m_win.reset();
        // Removes whatever a test added. Rows 1 to 7 are the ones every test expects to find.
        m_server.sql(QStringLiteral("delete from BM where ID > 7"));
    }
    void cleanupTestCase()
    {
        m_data.reset();
        ModalService::setScripted(false);
        MessageService::install(nullptr);
    }

    void rootShowsTheCompany()
    {
        // The company name comes from the rights loaded in initTestCase.
        const QString company = m_rights.CompanyName();
        QVERIFY(!company.isEmpty());
        QCOMPARE(m_win->stDBTree1->RootNode()->text(0), company);
        QCOMPARE(m_win->windowTitle(), QStringLiteral("部门资料"));
        // Seven rows, matching the cleanup rule that keeps IDs 1 to 7.
        QCOMPARE(m_win->dsBm->RecordCount(), 7);
    }

    void addUnderSelected_data()
    {
        QTest::addColumn<QString>("parent"); // empty: the root
        QTest::addColumn<QString>("parentCode");
        QTest::addColumn<QString>("parentName");
        QTest::newRow("under 销售部") << "4"
                                      << "4"
                                      << "销售部";
        // An empty parent selects the root node itself; a department added there gets ParentCode 0
        // and no parent name.
        QTest::newRow("under the root") << ""
                                        << "0"
                                        << "";
    }
    void addUnderSelected()
    {
        QFETCH(QString, parent);
        QFETCH(QString, parentCode);
        QFETCH(QString, parentName);
        if (parent.isEmpty())
            m_win->stDBTree1->setCurrentItem(m_win->stDBTree1->RootNode());
        else
            select(parent);
        // Inserting opens the detail tab and proposes ID 8, the key after the seven seeded rows.
        m_win->InsertRecord();
        QCOMPARE(m_win->RzPageTree->currentWidget(), m_win->TabSheetZL);
        QCOMPARE(m_win->dsBm->FieldByName("ID")->AsInteger(), 8);
        m_win->dsBm->FieldByName("MC")->SetAsString(QStringLiteral("华东销售组"));
        QVERIFY(m_win->Save());
        // The server's SQL joins strings with &, so one value carries both the name and the parent
        // code.
        QCOMPARE(value("select MC & '|' & ParentCode from BM where ID = 8"),
                 QStringLiteral("华东销售组|") + parentCode);
        QCOMPARE(m_win->dsBm->FieldByName("ParentName")->AsString(), parentName);
        // The parent's name is kept with the department too.
        QCOMPARE(value("select iif(isnull(ParentName), '', ParentName) from BM where ID = 8"),
                 parentName);
        QTreeWidgetItem *node = m_win->stDBTree1->NodeForKey(QStringLiteral("8"));
        QVERIFY(node);
        QCOMPARE(node->parent(),
                 parent.isEmpty() ? m_win->stDBTree1->RootNode()
                                  : m_win->stDBTree1->NodeForKey(parent));
        QVERIFY2(m_messages.texts().isEmpty(),
                 qPrintable(m_messages.texts().join(QLatin1Char('\n'))));
    }

    void keyClash()
    {
        select(QStringLiteral("4"));
        m_win->InsertRecord();
        // Key 3 already belongs to an existing department, so the save must fail.
        m_win->dsBm->FieldByName("ID")->SetAsInteger(3);
        m_win->dsBm->FieldByName("MC")->SetAsString(QStringLiteral("重复部门"));
        QVERIFY(!m_win->Save());
        QCOMPARE(m_messages.texts(),
                 QStringList{QStringLiteral("已有同名类型代码，请重新设置部门代码")});
        // After the refusal the record stays in edit mode, so the user can change the key;
        // CancelEdit then discards it.
        QVERIFY(m_win->IsEditing());
        m_win->CancelEdit();
        QCOMPARE(value("select MC from BM where ID = 3"), QStringLiteral("采购部"));
    }

    void remove_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("deleted");
        QTest::addColumn<QString>("message");
        QTest::newRow("root department") << "1" << false << "根节点不能删除！";
        QTest::newRow("department with warehouses and staff")
            << "5" << false << "部门可能被【仓库，员工，用户组】引用,不能删除！";
        QTest::newRow("department nobody uses") << "8" << true << "确定要删除吗?";
    }
    void remove()
    {
        QFETCH(QString, key);
        QFETCH(bool, deleted);
        QFETCH(QString, message);
        // Row 8 does not exist among the seeded rows. It is inserted on the server, and the window
        // is rebuilt so its tree shows the row. cleanup deletes it if the test does not.
        if (key == QLatin1String("8")) {
            QCOMPARE(m_server
                         .sql(QStringLiteral(
                             "insert into BM (ID, MC, ParentCode, ZT) values (8, '临时组', 4, 0)"))
                         .exitCode,
                     0);
            m_win = std::make_unique<TDepartFrm>(*m_data, m_rights);
            m_win->show();
        }
        select(key);
        // The queued Yes answers only the confirmation asked for the unused row. The other two
        // rows are refused before any question, so their first text is the refusal itself.
        m_messages.answers = {Button::Yes};
        QCOMPARE(m_win->DeleteRecord(), deleted);
        QVERIFY(!m_messages.texts().isEmpty());
        QCOMPARE(m_messages.texts().first(), message);
        QCOMPARE(value("select count(*) from BM where ID = " + key),
                 deleted ? QStringLiteral("0") : QStringLiteral("1"));
        // The node disappears from the tree exactly when the row is gone from the server.
        QCOMPARE(m_win->stDBTree1->NodeForKey(key) == nullptr, deleted);
    }

    void selectMode()
    {
        // Select mode enables the action that returns the current department to the caller.
        m_win->SetSelectMode(true);
        QCOMPARE(m_win->aSelectExit->text(), QStringLiteral("选中退出"));
        select(QStringLiteral("6"));
        m_win->SelectExit();
        QVERIFY(m_win->Selected);
        QCOMPARE(m_win->SelectedID, QStringLiteral("6"));
        QCOMPARE(m_win->SelectedName, QStringLiteral("财务部"));
    }
};

QTEST_MAIN(tst_Departments)
#include "tst_departments.moc"
